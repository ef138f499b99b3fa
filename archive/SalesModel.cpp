/*
 * Shows per-period sales lines as a three-column table. setLines replaces the list inside a model
 * reset, and data turns each cell into text through text. Totals are written in whole units
 * grouped by the stored locale, or with Totals::outOfRangeFigures when a period has no total.
 */
#include "archive/SalesModel.h"

#include "invoice/Totals.h"

SalesModel::SalesModel(const QLocale &numberLocale, QObject *parent)
    : QAbstractTableModel(parent), m_locale(numberLocale)
{
}

void SalesModel::setLines(const QList<SalesLine> &lines)
{
    beginResetModel();
    m_lines = lines;
    endResetModel();
}

// Shared with GoodsSalesModel, so both tables write amounts alike; it only forwards to
// Totals::groupedUnits.
QString SalesModel::amountText(qint64 units, const QLocale &locale)
{
    return Totals::groupedUnits(units, locale);
}

int SalesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int SalesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SalesModel::data(const QModelIndex &index, int role) const
{
    // Keeps at() from reading a row beyond the current list.
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text(m_lines.at(index.row()), index.column());
    case Qt::TextAlignmentRole:
        // Figures line up on their last digit, as the amounts beside them do.
        return int(index.column() == Period ? Qt::AlignRight | Qt::AlignVCenter
                                            : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QString SalesModel::text(const SalesLine &line, int column) const
{
    switch (column) {
    case Period:
        return line.period;
    case Invoices:
        return QString::number(line.invoices);
    case Total:
        // An empty optional total is shown with Totals::outOfRangeFigures, not with a number or
        // «-».
        return line.total ? amountText(*line.total, m_locale) : Totals::outOfRangeFigures();
    default:
        return {};
    }
}

QVariant SalesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList titles{QStringLiteral("دوره"), QStringLiteral("صورتحساب"),
                                    QStringLiteral("جمع فروش")};
    // A section past the three titles yields an empty string.
    return titles.value(section);
}
