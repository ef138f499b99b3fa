#include "app/CustomerCompletion.h"

#include "core/PersianText.h"
#include "widgets/IsolatedTextDelegate.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QStandardItemModel>

namespace {

constexpr int kPauseMs = 30'000;
constexpr int kNameRole = Qt::UserRole + 1;

// «name (company)» read right to left whatever the letters of each: the two are isolated
// inside a right-to-left run, so a Latin name beside a Persian company keeps both orders.
QString shownText(const Customer &customer)
{
    if (customer.company.isEmpty())
        return customer.name;
    return QChar(0x2067) /* right-to-left isolate */ + PersianText::isolated(customer.name) +
           QStringLiteral(" (") + PersianText::isolated(customer.company) + QStringLiteral(")") +
           QChar(0x2069) /* pop directional isolate */;
}

} // namespace

CustomerCompletion::CustomerCompletion(QLineEdit *edit, DatabaseSource source, QObject *parent)
    : QObject(parent), m_edit(edit), m_source(std::move(source)), m_completer(new QCompleter(this)),
      m_model(new QStandardItemModel(this))
{
    m_completer->setObjectName(edit->objectName() + QStringLiteral("Completer"));
    m_completer->setModel(m_model);
    // The database has already matched with letter forms folded and anywhere in the name or
    // company; the completer's own prefix match would drop those.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCompletionRole(kNameRole);
    m_completer->setMaxVisibleItems(kLimit);
    m_completer->setWidget(edit);
    m_completer->popup()->setLayoutDirection(Qt::RightToLeft);
    m_completer->popup()->setItemDelegate(new IsolatedPopupDelegate(m_completer->popup()));
    m_completer->popup()->setObjectName(edit->objectName() + QStringLiteral("Popup"));
    connect(edit, &QLineEdit::textEdited, this, &CustomerCompletion::textEdited);
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            &CustomerCompletion::activated);
}

void CustomerCompletion::textEdited(const QString &text)
{
    m_offered.clear();
    m_model->clear();
    Database *database = nullptr;
    if (!text.trimmed().isEmpty() && m_pause.hasExpired()) {
        database = m_source();
        if (!database)
            m_pause = QDeadlineTimer(kPauseMs);
    }
    if (database) {
        Customers customers(*database);
        if (const auto found = customers.find(text, kLimit))
            m_offered = *found;
    }
    for (const Customer &customer : std::as_const(m_offered)) {
        auto *item = new QStandardItem(shownText(customer));
        item->setData(customer.name, kNameRole);
        item->setData(customer.id, Qt::UserRole);
        item->setEditable(false);
        m_model->appendRow(item);
    }
    if (m_offered.isEmpty()) {
        m_completer->popup()->hide();
        return;
    }
    m_completer->setCompletionPrefix(QString());
    m_completer->complete();
}

void CustomerCompletion::activated(const QModelIndex &index)
{
    const int row = index.row();
    if (row < 0 || row >= m_offered.size())
        return;
    const Customer customer = m_offered.at(row);
    // The completer has written the name already; said again in case it wrote the shown text.
    if (m_edit->text() != customer.name)
        m_edit->setText(customer.name);
    Q_EMIT customerChosen(customer);
}
