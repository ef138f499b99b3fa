#pragma once

#include "archive/Archive.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks why an archived invoice is voided, naming the invoice, and is itself the confirmation:
// the entry is voided only when the user types a reason and presses «باطل شود». Shown with
// open(), so the archive window keeps answering while it is up.
class VoidEntryDialog : public QDialog
{
    Q_OBJECT
public:
    VoidEntryDialog(const ArchivedInvoice &invoice, QWidget *parent = nullptr);

    QString reason() const;
    QLineEdit *reasonEdit() const { return m_reason; }

private:
    QLineEdit *m_reason = nullptr;
    QPushButton *m_confirm = nullptr;
};
