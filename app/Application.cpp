#include "Application.h"

#include "Fonts.h"
#include "Localization.h"
#include "MessageBoxMessages.h"
#include "TfrmTolvexMain.h"

#include <QApplication>
#include <QImageReader>
#include <QTextStream>

void tolvexInitAssets();

int runTolvex(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quarnel"));
    QApplication::setApplicationName(QStringLiteral("Tolvex2"));
    QApplication::setApplicationVersion(QStringLiteral("2.5.0.175"));
    QApplication::setApplicationDisplayName(QStringLiteral("KVTolvex"));
    QApplication::setDesktopFileName(QStringLiteral("tolvex"));
    tolvexInitAssets();

    // Logos and report pictures may be PNG files; without the decoder nothing would show.
    if (!QImageReader::supportedImageFormats().contains("png")) {
        QTextStream(stderr) << "Tolvex: this Qt cannot read PNG pictures\n";
        return 1;
    }
    Fonts::install();
    Localization::installPersianQtTexts(app);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    QApplication::setFont(font);

    MessageBoxMessages messages;
    TfrmTolvexMain::Options options;
    options.arguments = QApplication::arguments().mid(1);
    TfrmTolvexMain window(&messages, options);
    messages.setParent(&window);
    window.show();
    return app.exec();
}
