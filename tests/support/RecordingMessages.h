/*
 * A test double for UserMessages that records every call and answers from fields the test sets
 * beforehand. Errors and informations go to their own lists, questions go to questions with the
 * preferred answer in the parallel preferredAnswers, and each dialog's arguments are joined with
 * "|" into one dialogs entry. Save, open, folder and picture dialogs each take the front of their
 * own queue, so names must be queued in the order the code asks. An empty queue returns an empty
 * string. Every question gets the single answer field (Cancel unless changed), and every
 * resolution prompt gets resolution.
 */
#pragma once

#include "core/UserMessages.h"

#include <QStringList>

// Records every message, question and file dialog, and answers them: questions with a preset
// answer, file dialogs with the next queued name (none left: cancelled).
class RecordingMessages : public UserMessages
{
public:
    void showError(const QString &message) override { errors.append(message); }
    void showInformation(const QString &message) override { informations.append(message); }
    Answer askYesNoCancel(const QString &question, Answer preferred = Answer::Yes) override
    {
        questions.append(question);
        preferredAnswers.append(preferred);
        return answer;
    }
    QString askSaveFile(const QString &title, const QString &filter, const QString &proposedName) override
    {
        dialogs.append(title + "|" + filter + "|" + proposedName);
        // takeFirst consumes the name, so two save dialogs in one test need two queued names, and
        // a third gets the empty string.
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
    QString askOpenFile(const QString &title, const QString &filter) override
    {
        dialogs.append(title + "|" + filter);
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    QString askFolder(const QString &title) override
    {
        dialogs.append(title);
        return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
    }
    QString askPictureFile(const QString &title, const QString &filter) override
    {
        dialogs.append(title + "|" + filter);
        return pictureAnswers.isEmpty() ? QString() : pictureAnswers.takeFirst();
    }

    int askResolution(const QString &note) override
    {
        dialogs.append(note);
        return resolution;
    }

    QStringList errors;
    QStringList informations;
    QStringList questions;
    QList<Answer> preferredAnswers; // the answer Enter would give, one per question
    QStringList dialogs;
    QStringList saveAnswers;
    QStringList openAnswers;
    QStringList pictureAnswers;
    QStringList folderAnswers;
    Answer answer = Answer::Cancel;
    int resolution = 150;
};
