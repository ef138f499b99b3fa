#pragma once

#include "archive/Archive.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QLocale>

// The invoices one search found, as the archive window lists them. Plain data only: how a
// void or flagged entry looks is the view's choice (entryStateRole tells which it is).
class ArchiveResultsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Number, Date, Customer, Company, Rows, FinalAmount, Mark, ColumnCount };
    // What sets an entry apart, for the view to show it so: void (faded, struck out) before
    // flagged (cut short or without a valid date).
    enum class EntryState { Plain, Flagged, Void };
    static constexpr int EntryStateRole = Qt::UserRole + 1;

    // What the mark column says of an entry: void, cut short, without a valid date; empty
    // for an entry that is none of these.
    static QString markOf(const ArchivedInvoice &invoice);
    static EntryState stateOf(const ArchivedInvoice &invoice);

    explicit ArchiveResultsModel(QObject *parent = nullptr);

    // Kept in the order last asked for (sort), newest first until then.
    void setInvoices(const QList<ArchivedInvoice> &invoices);
    const QList<ArchivedInvoice> &invoices() const { return m_invoices; }
    void setLocale(const QLocale &locale) { m_locale = locale; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Figures and dates by their value, texts in Persian order; ties by date and number.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void sortInvoices();
    bool lessThan(const ArchivedInvoice &a, const ArchivedInvoice &b) const;
    int compareBy(int column, const ArchivedInvoice &a, const ArchivedInvoice &b) const;
    QVariant shownText(const ArchivedInvoice &invoice, int column) const;

    QList<ArchivedInvoice> m_invoices;
    QLocale m_locale;
    QCollator m_collator;
    int m_sortColumn = Date;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
};
