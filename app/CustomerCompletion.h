#pragma once

#include "archive/Customers.h"

#include <functional>
#include <QDeadlineTimer>
#include <QObject>

class QCompleter;
class QLineEdit;
class QStandardItemModel;

// Completes a customer field from the archived customers while the user types: the database
// is asked for the few customers whose name or company holds the text (letter forms folded),
// and a completer shows them in Persian order. Choosing one puts the name in the field and
// reports the customer; nothing else of the invoice is the customer's to fill.
class CustomerCompletion : public QObject
{
    Q_OBJECT
public:
    // The database, or null when there is none now; asked at each edit.
    using DatabaseSource = std::function<Database *()>;

    CustomerCompletion(QLineEdit *edit, DatabaseSource source, QObject *parent = nullptr);

    QCompleter *completer() const { return m_completer; }
    // The customers offered for the text last typed.
    const QList<Customer> &offered() const { return m_offered; }

    static constexpr int kLimit = 12;

Q_SIGNALS:
    void customerChosen(const Customer &customer);

private:
    void textEdited(const QString &text);
    void activated(const QModelIndex &index);

    QLineEdit *m_edit;
    DatabaseSource m_source;
    QCompleter *m_completer;
    QStandardItemModel *m_model;
    QList<Customer> m_offered;
    // After a database that did not open, typing is left alone for a while: opening a server
    // that does not answer would hold every key.
    QDeadlineTimer m_pause{0};
};
