#pragma once

#include "assets/Assets.h"
#include "assets/Fonts.h"
#include "support/KeyTyping.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace TestSupport {

// Every window test runs with the bundled fonts, its own settings folders and a fixed locale.
inline void prepare()
{
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Assets::initialise();
    Fonts::install();
}

// A settings file of its own for each window a test builds, in a folder removed at the end.
inline QString freshSettingsPath()
{
    static QTemporaryDir folder;
    static int count = 0;
    return folder.filePath(QStringLiteral("settings-%1/Quarnel/Tolvex2/options.ini").arg(++count));
}

} // namespace TestSupport
