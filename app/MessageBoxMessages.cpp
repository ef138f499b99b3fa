#include "MessageBoxMessages.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

QString title()
{
    return QStringLiteral("تولوکس");
}

void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &message)
{
    QMessageBox box(icon, title(), message, QMessageBox::Ok, parent);
    box.setLayoutDirection(Qt::RightToLeft);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("تائید"));
    box.exec();
}

} // namespace

void MessageBoxMessages::showError(const QString &message)
{
    showBox(m_parent, QMessageBox::Critical, message);
}

void MessageBoxMessages::showInformation(const QString &message)
{
    showBox(m_parent, QMessageBox::Information, message);
}

UserMessages::Answer MessageBoxMessages::askYesNoCancel(const QString &question)
{
    QMessageBox box(QMessageBox::Question, title(), question,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_parent);
    box.setLayoutDirection(Qt::RightToLeft);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("بله"));
    box.button(QMessageBox::No)->setText(QStringLiteral("خیر"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("انصراف"));
    box.setDefaultButton(QMessageBox::Yes);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}
