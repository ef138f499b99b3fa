#pragma once

#include "core/UserMessages.h"

class QWidget;

// Message boxes and file dialogs in Persian, right to left, over the given window.
class MessageBoxMessages : public UserMessages
{
public:
    explicit MessageBoxMessages(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void showError(const QString &message) override;
    void showInformation(const QString &message) override;
    Answer askYesNoCancel(const QString &question, Answer preferred = Answer::Yes) override;
    QString askSaveFile(const QString &title, const QString &filter, const QString &proposedName) override;
    QString askOpenFile(const QString &title, const QString &filter) override;
    QString askFolder(const QString &title) override;
    QString askPictureFile(const QString &title, const QString &filter) override;
    int askResolution(const QString &note) override;

    // "description|*.a;*.b" as a file dialog takes it: "description (*.a *.b)".
    static QString dialogFilter(const QString &filter);

private:
    QWidget *m_parent;
};
