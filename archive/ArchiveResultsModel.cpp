/*
 * Holds the invoices a search returned as a table for a view and keeps them sorted by the column
 * the view asks for. Both setInvoices and sort reorder the list through sortInvoices, which uses
 * lessThan: the chosen column first, then the date, then the number, and finally the id. data
 * turns each invoice into its shown text, its alignment, a tooltip with its path (plus the void
 * time and reason when void) and its entry state. The mark column joins the void, damaged and
 * undated marks into one text.
 */
#include "archive/ArchiveResultsModel.h"

#include "core/PersianText.h"
#include "invoice/Totals.h"

ArchiveResultsModel::ArchiveResultsModel(QObject *parent)
    : QAbstractTableModel(parent), m_collator(QLocale(QLocale::Persian, QLocale::Iran))
{
    // Numbers inside texts by their value: "صورتحساب 9" before "صورتحساب 10".
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

void ArchiveResultsModel::setInvoices(const QList<ArchivedInvoice> &invoices)
{
    // The whole list is replaced, so this is a reset rather than row inserts. Sorting happens
    // before endResetModel, so the view never sees the unsorted order.
    beginResetModel();
    m_invoices = invoices;
    sortInvoices();
    endResetModel();
}

void ArchiveResultsModel::sort(int column, Qt::SortOrder order)
{
    // An unknown column is ignored, and the previous sort column and order stay in effect.
    if (column < 0 || column >= ColumnCount)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The selection follows its invoice to its new row.
    const QModelIndexList before = persistentIndexList();
    QList<qint64> ids;
    for (const QModelIndex &index : before)
        ids.append(m_invoices.at(index.row()).id);
    sortInvoices();
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        // Sorting only reorders the list, so each id is still present. For example, an invoice
        // moved from row 0 to row 3 gets its persistent index moved to row 3, in the same column.
        const auto found =
            std::find_if(m_invoices.cbegin(), m_invoices.cend(),
                         [&](const ArchivedInvoice &invoice) { return invoice.id == ids.at(i); });
        after.append(index(int(found - m_invoices.cbegin()), before.at(i).column()));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ArchiveResultsModel::sortInvoices()
{
    std::sort(m_invoices.begin(), m_invoices.end(),
              [this](const ArchivedInvoice &a, const ArchivedInvoice &b) {
                  // Descending order swaps the arguments instead of negating the result, which
                  // keeps the comparison a strict weak ordering for std::sort.
                  return m_sortOrder == Qt::AscendingOrder ? lessThan(a, b) : lessThan(b, a);
              });
}

bool ArchiveResultsModel::lessThan(const ArchivedInvoice &a, const ArchivedInvoice &b) const
{
    // Columns that tie fall through to the date, then the number, then the id. For example, when
    // sorting by customer, two invoices for the same customer are ordered by date. When the sort
    // column is already Date, it is simply compared twice.
    for (const int column : {m_sortColumn, int(Date), int(Number)}) {
        if (const int order = compareBy(column, a, b))
            return order < 0;
    }
    return a.id < b.id;
}

int ArchiveResultsModel::compareBy(int column, const ArchivedInvoice &a, const ArchivedInvoice &b) const
{
    // Yields -1, 0 or 1 using only operator<, for any comparable type.
    const auto compare = [](const auto &x, const auto &y) { return x < y ? -1 : y < x ? 1 : 0; };
    switch (column) {
    case Number:
        // Persian digits are the same figures as ASCII ones.
        return m_collator.compare(PersianText::withAsciiDigits(a.number),
                                  PersianText::withAsciiDigits(b.number));
    case Date:
        // Invoices without a valid date come before every dated one, by what they hold.
        if (const int byDate = compare(a.date, b.date))
            return byDate;
        // Two undated invoices are ordered by the text they hold. Two equal dated ones return 0,
        // so the next column in lessThan decides.
        return a.date.isEmpty() ? compare(a.dateText, b.dateText) : 0;
    case Customer:
        return m_collator.compare(a.customer, b.customer);
    case Company:
        return m_collator.compare(a.company, b.company);
    case Rows:
        return compare(a.rowCount, b.rowCount);
    case FinalAmount:
        // An amount beyond the fixed-point range is larger than any other.
        if (a.finalAmount.has_value() != b.finalAmount.has_value())
            return a.finalAmount ? -1 : 1;
        return a.finalAmount ? compare(*a.finalAmount, *b.finalAmount) : 0;
    case Mark:
        return m_collator.compare(markOf(a), markOf(b));
    default:
        return 0;
    }
}

int ArchiveResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_invoices.size());
}

int ArchiveResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ArchiveResultsModel::data(const QModelIndex &index, int role) const
{
    // A row beyond the list yields an empty QVariant rather than reading out of range.
    if (!index.isValid() || index.row() >= m_invoices.size())
        return {};
    const ArchivedInvoice &invoice = m_invoices.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return shownText(invoice, index.column());
    case Qt::TextAlignmentRole:
        // Figures line up on their last digit (at the right, as digits run left to right),
        // texts start where the reader starts.
        if (index.column() == FinalAmount)
            return int(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        if (index.column() == Customer || index.column() == Company)
            return int(Qt::AlignLeading | Qt::AlignVCenter);
        return int(Qt::AlignCenter);
    case Qt::ToolTipRole:
        if (invoice.isVoid())
            return QStringLiteral("%1\nباطل شده در %2 به این دلیل: %3")
                .arg(invoice.filePath,
                     QLocale(QLocale::English)
                         .toString(invoice.voidedAt.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm")),
                     invoice.voidReason);
        return invoice.filePath;
    case EntryStateRole:
        return int(stateOf(invoice));
    default:
        return {};
    }
}

QVariant ArchiveResultsModel::shownText(const ArchivedInvoice &invoice, int column) const
{
    switch (column) {
    case Number:
        return invoice.number;
    case Date:
        // What the invoice holds when it is not a date, so the user sees why it has no period.
        return invoice.date.isEmpty() ? invoice.dateText : invoice.date;
    case Customer:
        return invoice.customer;
    case Company:
        return invoice.company;
    case Rows:
        return invoice.rowCount;
    case FinalAmount:
        // Amounts are in ten-thousandths and are formatted with m_locale. An amount beyond range
        // shows the out-of-range figures instead.
        return invoice.finalAmount ? Totals::formatThousands(*invoice.finalAmount, m_locale)
                                   : Totals::outOfRangeFigures();
    case Mark:
        return markOf(invoice);
    default:
        return {};
    }
}

ArchiveResultsModel::EntryState ArchiveResultsModel::stateOf(const ArchivedInvoice &invoice)
{
    // Void takes precedence: a void invoice that is also damaged or undated reports Void.
    if (invoice.isVoid())
        return EntryState::Void;
    return invoice.isFlagged() ? EntryState::Flagged : EntryState::Plain;
}

QString ArchiveResultsModel::markOf(const ArchivedInvoice &invoice)
{
    QStringList marks;
    if (invoice.isVoid())
        marks.append(QStringLiteral("باطل: %1").arg(invoice.voidReason));
    if (invoice.damaged)
        marks.append(QStringLiteral("ناقص"));
    if (invoice.date.isEmpty())
        marks.append(QStringLiteral("بی‌تاریخ"));
    // The marks are joined with the Persian comma. The result is an empty text when there is no
    // mark.
    return marks.join(QStringLiteral("، "));
}

QVariant ArchiveResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList titles{
        QStringLiteral("شماره"), QStringLiteral("تاریخ"),           QStringLiteral("مشتری"),
        QStringLiteral("شرکت"),  QStringLiteral("ردیف‌ها"), QStringLiteral("مبلغ نهایی"),
        QStringLiteral("وضعیت")};
    // A section with no title yields an empty string.
    return titles.value(section);
}
