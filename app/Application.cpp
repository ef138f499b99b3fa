#include "Application.h"

#include "Fonts.h"
#include "Localization.h"
#include "MessageBoxMessages.h"
#include "TfrmTolvexMain.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QTextStream>

void tolvexInitAssets();

namespace {

// Messages of a run without windows: errors go to the error output, questions answer No,
// file dialogs are cancelled.
class ConsoleMessages : public UserMessages
{
public:
    void showError(const QString &message) override
    {
        errors.append(message);
        QTextStream(stderr) << "tolvex: " << QString(message).replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
    }
    void showInformation(const QString &message) override { QTextStream(stderr) << "tolvex: " << message << '\n'; }
    Answer askYesNoCancel(const QString &) override { return Answer::No; }
    QString askSaveFile(const QString &, const QString &, const QString &) override { return {}; }
    QString askOpenFile(const QString &, const QString &) override { return {}; }
    QString askPictureFile(const QString &, const QString &) override { return {}; }

    QStringList errors;
};

struct ExportRequest {
    QString format;
    QString page = QStringLiteral("A4");
    QString input;
    QString output;
};

const QStringList kFormats{QStringLiteral("pdf")};

// "--export FORMAT [--page A4|A5] IN OUT"; an empty error means the request is complete.
ExportRequest parseExport(const QStringList &arguments, QString *error)
{
    ExportRequest request;
    QStringList rest = arguments.mid(1);  // after --export
    if (rest.isEmpty()) {
        *error = QStringLiteral("--export needs a format: pdf");
        return request;
    }
    request.format = rest.takeFirst().toLower();
    if (!kFormats.contains(request.format)) {
        *error = QStringLiteral("unknown export format '%1' (known: %2)").arg(request.format, kFormats.join(", "));
        return request;
    }
    if (!rest.isEmpty() && rest.first() == QLatin1String("--page")) {
        rest.removeFirst();
        request.page = rest.isEmpty() ? QString() : rest.takeFirst().toUpper();
        if (request.page != QLatin1String("A4") && request.page != QLatin1String("A5")) {
            *error = QStringLiteral("--page takes A4 or A5");
            return request;
        }
    }
    if (rest.size() != 2) {
        *error = QStringLiteral("usage: tolvex --export pdf [--page A4|A5] IN.KVT OUT");
        return request;
    }
    request.input = rest.at(0);
    request.output = rest.at(1);
    return request;
}

void setUpApplication(QApplication &app)
{
    QApplication::setOrganizationName(QStringLiteral("Quarnel"));
    QApplication::setApplicationName(QStringLiteral("Tolvex2"));
    QApplication::setApplicationVersion(QStringLiteral("2.5.0.175"));
    QApplication::setApplicationDisplayName(QStringLiteral("KVTolvex"));
    QApplication::setDesktopFileName(QStringLiteral("tolvex"));
    tolvexInitAssets();
    Fonts::install();
    Localization::installPersianQtTexts(app);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    QApplication::setFont(font);
}

// Opens the invoice as the window does, lays it out and writes the file; no window shows
// and nothing is written to the settings.
int runExport(const ExportRequest &request)
{
    ConsoleMessages messages;
    TfrmTolvexMain::Options options;
    options.showSplash = false;
    options.readOnlySettings = true;
    TfrmTolvexMain window(&messages, options);
    if (!QFileInfo::exists(request.input)) {
        QTextStream(stderr) << "tolvex: no such invoice file: " << request.input << '\n';
        return 1;
    }
    window.OpenTolvex(request.input);
    if (!messages.errors.isEmpty())
        return 1;
    if (request.page == QLatin1String("A5"))
        window.action(QStringLiteral("actPageA5"))->trigger();
    if (!window.prepareReport())
        return 1;
    QString error;
    if (!window.exportPdf(request.output, &error)) {
        QTextStream(stderr) << "tolvex: cannot write " << request.output << ": " << error << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int runTolvex(int argc, char *argv[])
{
    const bool exporting = argc > 1 && QByteArray(argv[1]) == "--export";
    // A batch export needs no display; without one it draws offscreen.
    if (exporting && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    setUpApplication(app);
    // Logos and report pictures may be PNG files; without the decoder nothing would show.
    if (!QImageReader::supportedImageFormats().contains("png")) {
        QTextStream(stderr) << "tolvex: this Qt cannot read PNG pictures\n";
        return 1;
    }

    const QStringList arguments = QApplication::arguments().mid(1);
    if (exporting) {
        QString error;
        const ExportRequest request = parseExport(arguments, &error);
        if (!error.isEmpty()) {
            QTextStream(stderr) << "tolvex: " << error << '\n';
            return 2;
        }
        return runExport(request);
    }

    MessageBoxMessages messages;
    TfrmTolvexMain::Options options;
    options.arguments = arguments;
    TfrmTolvexMain window(&messages, options);
    messages.setParent(&window);
    window.show();
    return app.exec();
}
