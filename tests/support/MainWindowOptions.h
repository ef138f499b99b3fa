#pragma once

#include "app/TfrmTolvexMain.h"
#include "support/TestSupport.h"

namespace TestSupport {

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
