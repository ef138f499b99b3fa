#pragma once

#include "UserMessages.h"

class QWidget;

// Message boxes in Persian, right to left, over the given window.
class MessageBoxMessages : public UserMessages
{
public:
    explicit MessageBoxMessages(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void showError(const QString &message) override;
    void showInformation(const QString &message) override;
    Answer askYesNoCancel(const QString &question) override;

private:
    QWidget *m_parent;
};
