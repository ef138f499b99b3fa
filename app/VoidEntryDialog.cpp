/*
 * Builds the dialog that names the archived invoice and asks for a reason. The confirm button is
 * enabled only while the trimmed reason has text, and the accept path checks it again. After the
 * dialog is accepted, callers read the trimmed text with reason().
 */
#include "app/VoidEntryDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

VoidEntryDialog::VoidEntryDialog(const ArchivedInvoice &invoice, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVoidEntry"));
    setWindowTitle(QStringLiteral("باطل کردن صورتحساب"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(460);

    auto *layout = new QVBoxLayout(this);
    // The invoice's date is shown when it has one; otherwise the date as it was typed.
    const QString date = invoice.date.isEmpty() ? invoice.dateText : invoice.date;
    auto *question = new QLabel(
        QStringLiteral(
            "صورتحساب شماره «%1»، تاریخ «%2»، مشتری «%3» باطل شود؟\n"
            "در بایگانی می‌ماند، اما در جستجو، جمع‌ها و فروش شمرده نمی‌شود "
            "و می‌توان آن را بازگرداند.")
            .arg(invoice.number, date, invoice.customer),
        this);
    question->setWordWrap(true);
    layout->addWidget(question);

    auto *caption = new QLabel(QStringLiteral("دلیل(&R):"), this);
    m_reason = new QLineEdit(this);
    m_reason->setObjectName(QStringLiteral("voidReason"));
    m_reason->setPlaceholderText(QStringLiteral("مثلاً: فروش لغو شد"));
    // The buddy ties the caption's &R key letter to the reason field, so Alt+R focuses it.
    caption->setBuddy(m_reason);
    layout->addWidget(caption);
    layout->addWidget(m_reason);

    auto *buttons = new QDialogButtonBox(this);
    m_confirm = buttons->addButton(QStringLiteral("باطل شود"), QDialogButtonBox::AcceptRole);
    m_confirm->setObjectName(QStringLiteral("voidConfirm"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("انصراف"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("voidCancel"));
    layout->addWidget(buttons);
    // No entry is voided without a reason someone can read later.
    m_confirm->setEnabled(false);
    m_confirm->setDefault(true);
    // A reason of spaces only, for example "   ", trims to empty and leaves the confirm button
    // disabled.
    connect(m_reason, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_confirm->setEnabled(!text.trimmed().isEmpty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The accept path checks the reason again, so an accept with a blank reason leaves the
        // dialog open.
        if (!reason().isEmpty())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_reason->setFocus();
}

QString VoidEntryDialog::reason() const
{
    // The text is trimmed here, the same test that enables the confirm button.
    return m_reason->text().trimmed();
}
