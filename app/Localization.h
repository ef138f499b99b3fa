#pragma once

class QCoreApplication;

namespace Localization {

// Qt's own dialogs and buttons (file dialogs, message boxes) speak Persian, as the rest of
// the program does, whatever the machine's language.
void installPersianQtTexts(QCoreApplication &app);

} // namespace Localization
