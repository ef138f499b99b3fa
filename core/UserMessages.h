#pragma once

#include <QString>

// How core code talks to the user: the window shows message boxes and file dialogs, tests
// record what was shown and give the answers. Core code never opens a dialog itself.
class UserMessages
{
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~UserMessages() = default;
    virtual void showError(const QString &message) = 0;
    virtual void showInformation(const QString &message) = 0;
    // preferred is the answer Enter gives: a question whose Yes loses something prefers No.
    virtual Answer askYesNoCancel(const QString &question, Answer preferred = Answer::Yes) = 0;

    // File dialogs; an empty answer means the user cancelled. Filters are written
    // "description|pattern;pattern".
    virtual QString askSaveFile(const QString &title, const QString &filter, const QString &proposedName) = 0;
    virtual QString askOpenFile(const QString &title, const QString &filter) = 0;
    // A folder that exists; empty when cancelled.
    virtual QString askFolder(const QString &title) = 0;
    // Opens pictures, showing a preview of the one under the cursor.
    virtual QString askPictureFile(const QString &title, const QString &filter) = 0;
    // The resolution of an image export: 96, 150 or 300 dots per inch; 0 when cancelled.
    // note tells which files will be written.
    virtual int askResolution(const QString &note) = 0;
};
