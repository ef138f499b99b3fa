#pragma once

#include "app/Localization.h"
#include "assets/Assets.h"
#include "assets/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QFont>

// What the screen-rendering tools share: the application as the program sets it up (bundled
// fonts, Persian Qt texts, its base font) and the folder the pictures go to.
namespace ScreenTool {

inline void setUp(QApplication &app)
{
    Assets::initialise();
    Fonts::install();
    Localization::installPersianQtTexts(app);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    QApplication::setFont(font);
}

// The first argument, else the current folder; made when missing.
inline QString outputFolder(int argc, char *argv[])
{
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    return out;
}

} // namespace ScreenTool
