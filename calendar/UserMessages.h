#pragma once

#include <QString>

// How core code talks to the user: the window shows message boxes, tests record what was
// shown and answer the questions. Core code never opens a dialog itself.
class UserMessages
{
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~UserMessages() = default;
    virtual void showError(const QString &message) = 0;
    virtual void showInformation(const QString &message) = 0;
    virtual Answer askYesNoCancel(const QString &question) = 0;
};
