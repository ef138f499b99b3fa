#pragma once

#include "Fonts.h"
#include "KeyTyping.h"
#include "TfrmTolvexMain.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

void tolvexInitAssets();

namespace TestSupport {

// Every window test runs with the bundled fonts, its own settings folders and a fixed locale.
inline void prepare()
{
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    tolvexInitAssets();
    Fonts::install();
}

// A settings file of its own for each window a test builds, in a folder removed at the end.
inline QString freshSettingsPath()
{
    static QTemporaryDir folder;
    static int count = 0;
    return folder.filePath(QStringLiteral("settings-%1/Quarnel/Tolvex2/options.ini").arg(++count));
}

inline TfrmTolvexMain::Options options(const QStringList &arguments = {}, bool splash = false,
                                       const QString &settingsPath = freshSettingsPath())
{
    TfrmTolvexMain::Options result;
    result.arguments = arguments;
    result.showSplash = splash;
    result.settingsPath = settingsPath;
    return result;
}

} // namespace TestSupport
