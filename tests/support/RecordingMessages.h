#pragma once

#include "UserMessages.h"

#include <QStringList>

// Records every message and question, and answers questions with a preset answer.
class RecordingMessages : public UserMessages
{
public:
    void showError(const QString &message) override { errors.append(message); }
    void showInformation(const QString &message) override { informations.append(message); }
    Answer askYesNoCancel(const QString &question) override
    {
        questions.append(question);
        return answer;
    }

    QStringList errors;
    QStringList informations;
    QStringList questions;
    Answer answer = Answer::Cancel;
};
