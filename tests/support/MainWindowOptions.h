/*
 * Builds the options a test hands to the main window, keeping the arguments, splash choice and
 * settings path as given and putting both SQLite stores in the settings file's folder.
 */
#pragma once

#include "app/TfrmTolvexMain.h"
#include "support/TestSupport.h"

#include <QFileInfo>

namespace TestSupport {

inline TfrmTolvexMain::Options options(const QStringList &arguments = {}, bool splash = false,
                                       const QString &settingsPath = freshSettingsPath())
{
    TfrmTolvexMain::Options result;
    result.arguments = arguments;
    result.showSplash = splash;
    result.settingsPath = settingsPath;
    // Each window files into an archive of its own, beside its settings.
    const QString folder = QFileInfo(settingsPath).absolutePath();
    // For a settings path of /tmp/a/settings.ini this gives sqlite:/tmp/a/archive.sqlite, and the
    // queue below gets sqlite:/tmp/a/queue.sqlite.
    result.databaseUrl = QStringLiteral("sqlite:") + folder + QStringLiteral("/archive.sqlite");
    result.queueUrl = QStringLiteral("sqlite:") + folder + QStringLiteral("/queue.sqlite");
    return result;
}

} // namespace TestSupport
