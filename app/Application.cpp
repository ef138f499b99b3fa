#include "app/Application.h"

#include "app/ArchiveCommands.h"
#include "app/BatchExport.h"
#include "app/CommandLine.h"
#include "app/Localization.h"
#include "app/MessageBoxMessages.h"
#include "app/TfrmTolvexMain.h"
#include "assets/Assets.h"
#include "assets/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTextStream>

namespace {

void setUpApplication(QGuiApplication &app)
{
    QGuiApplication::setOrganizationName(QStringLiteral("Quarnel"));
    QGuiApplication::setApplicationName(QStringLiteral("Tolvex2"));
    QGuiApplication::setApplicationVersion(QStringLiteral(TOLVEX_VERSION));
    // No display name: the platform would append it to every window title.
    QGuiApplication::setDesktopFileName(QStringLiteral("tolvex"));
    Assets::initialise();
    Fonts::install();
    Localization::installPersianQtTexts(app);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    QGuiApplication::setFont(font);
}

} // namespace

int runTolvex(int argc, char *argv[])
{
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine::Decision decision = CommandLine::classify(raw);
    switch (decision.kind) {
    case CommandLine::Kind::Help:
        QTextStream(stdout) << CommandLine::helpText();
        return 0;
    case CommandLine::Kind::Version:
        QTextStream(stdout) << CommandLine::versionText();
        return 0;
    case CommandLine::Kind::Error:
        QTextStream(stderr) << "tolvex: " << decision.message << '\n';
        return 2;
    case CommandLine::Kind::Archive: {
        QString error;
        const ArchiveCommands::Request request = ArchiveCommands::parse(raw, &error);
        if (!error.isEmpty()) {
            QTextStream(stderr) << "tolvex: " << error << '\n';
            return 2;
        }
        // Neither a display nor a window: the database, the files and the totals.
        QCoreApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Quarnel"));
        QCoreApplication::setApplicationName(QStringLiteral("Tolvex2"));
        return ArchiveCommands::run(request, TfrmTolvexMain::defaultSettingsPath());
    }
    case CommandLine::Kind::Window:
    case CommandLine::Kind::Export:
        break;
    }
    const bool exporting = decision.kind == CommandLine::Kind::Export;
    if (exporting) {
        // A usage error is told before any platform starts up and adds its own warnings.
        QString error;
        BatchExport::parse(raw, &error);
        if (!error.isEmpty()) {
            QTextStream(stderr) << "tolvex: " << error << '\n';
            return 2;
        }
    }
    // A batch export needs no display; without one it draws offscreen.
    if (exporting && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    if (exporting) {
        // Without a desktop session there is no runtime folder, and Qt would say so on
        // standard error: a batch job's log is for the program's own lines. The folder Qt
        // would fall back to is made here, private to the user, as it expects it.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const QString runtime = QDir::tempPath() + QStringLiteral("/runtime-") +
                                    qEnvironmentVariable("USER", QStringLiteral("tolvex"));
            if (QDir().mkpath(runtime) &&
                QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner))
                qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        }
        // No window is built: only what laying out and writing the pages needs.
        QGuiApplication app(argc, argv);
        setUpApplication(app);
        QString error;
        const BatchExport::Request request = BatchExport::parse(QGuiApplication::arguments().mid(1), &error);
        if (!error.isEmpty()) {
            QTextStream(stderr) << "tolvex: " << error << '\n';
            return 2;
        }
        return BatchExport::run(request, TfrmTolvexMain::defaultSettingsPath());
    }

    QApplication app(argc, argv);
    setUpApplication(app);
    // Logos and report pictures may be PNG files; without the decoder nothing would show.
    if (!QImageReader::supportedImageFormats().contains("png")) {
        QTextStream(stderr) << "tolvex: this Qt cannot read PNG pictures\n";
        return 1;
    }
    QStringList arguments = QApplication::arguments().mid(1);

    MessageBoxMessages messages;
    TfrmTolvexMain::Options options;
    if (arguments.value(0) == QLatin1String("--database")) {
        options.databaseUrl = arguments.value(1);
        arguments = arguments.mid(2);
    }
    options.arguments = arguments;
    TfrmTolvexMain window(&messages, options);
    messages.setParent(&window);
    window.show();
    return app.exec();
}
