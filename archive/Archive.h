#pragma once

#include "archive/Database.h"
#include "invoice/InvoiceFile.h"

#include <optional>
#include <QDateTime>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariantHash>
#include <QVariantList>

class SqlStatement;

// One save of an invoice, as the archive files it.
struct ArchiveEntry
{
    InvoiceContent content;
    // Ten-thousandths (Totals::kScale), as the document's totals give them; empty when beyond
    // the fixed-point range.
    std::optional<qint64> finalAmount;
    std::optional<qint64> rowsTotal; // the sum of the row totals
    QString filePath;
    QString checksum; // Archive::checksumOf the file's bytes
    QDateTime filedAt;
    // The file had bytes after its last whole record (cut short): only the whole rows are here.
    bool damaged = false;
};

// What a search gives back for one invoice: enough for the result list and its totals.
struct ArchivedInvoice
{
    qint64 id = 0;
    QString number;
    QString date;     // YYYY/MM/DD, or empty when the invoice's date was not a date
    QString dateText; // the date as the invoice holds it
    QString customer;
    QString company;
    QString discount;
    QString costs;
    std::optional<qint64> finalAmount;
    std::optional<qint64> rowsTotal;
    int rowCount = 0;
    QString filePath;
    QString checksum;
    QDateTime filedAt;
    bool damaged = false;
    QDateTime voidedAt; // invalid: not void
    QString voidReason;

    bool isVoid() const { return voidedAt.isValid(); }
    // Filed from a file cut short, or without a date sales can count it under.
    bool isFlagged() const { return damaged || date.isEmpty(); }
};

class ColumnValues;

// Empty texts and unset bounds do not restrict. Texts match anywhere in the field, letter
// forms and digits folded (Archive::searchKey); the bounds are inclusive.
struct ArchiveCriteria
{
    QString number;
    QString customer;
    QString company;
    QString rowText; // in a row's description or remarks
    QString dateFrom;
    QString dateTo;
    std::optional<qint64> amountFrom;
    std::optional<qint64> amountTo;
    bool includeVoid = false; // void entries are left out unless asked for
    bool onlyFlagged = false; // only entries filed from a cut file or without a valid date
};

// How many invoices a search matches and what their final amounts add up to.
struct ArchiveSummary
{
    qint64 invoices = 0;
    // Ten-thousandths. Empty when a matching invoice has no final amount (beyond the
    // fixed-point range) or the sum is beyond 64 bits: a sum that leaves one out would look
    // right and be wrong.
    std::optional<qint64> total;
};

// How sales are grouped: by the day, the month or the year of the invoice's Solar date.
enum class SalesPeriod { Day, Month, Year };

// The sales of one period that has invoices.
struct SalesLine
{
    QString period; // 1405, 1405/09 or 1405/09/21
    qint64 invoices = 0;
    // Whole units: each invoice's final amount rounded as the invoice prints it (halves away
    // from zero), then added up. Empty when one of the invoices has a final amount beyond the
    // fixed-point range, or the sum is beyond 64 bits: a total that leaves an invoice out
    // would look right and be wrong.
    std::optional<qint64> total;

    bool operator==(const SalesLine &) const = default;
};

// What the rows of the invoices in a range say about one kind of goods: rows whose
// descriptions are the same once letter forms, digits and case are folded.
struct GoodsSales
{
    QString description; // as the first of its rows writes it
    qint64 rows = 0;
    // Ten-thousandths, summed over the rows whose quantity (row total) is a number; empty when
    // no quantity is a number, or a sum is beyond the fixed-point range.
    std::optional<qint64> quantity;
    std::optional<qint64> amount;

    bool operator==(const GoodsSales &) const = default;
};

// Filed invoices and the customers met on them, over an open Database. Every statement binds
// its values; text from the user or a file never becomes part of the SQL.
class Archive
{
public:
    explicit Archive(Database &database) : m_db(database) {}

    // Saving the same path again replaces its entry and rows (a void entry stays void); another
    // path with the same number is an entry of its own. Bytes already filed under another path
    // are the same invoice: nothing changes, the entry keeps its path, and alreadyFiled is set.
    // The database holds that rule too, so two counters filing the same bytes at once make one
    // entry. All of it or nothing.
    bool fileInvoice(const ArchiveEntry &entry, bool *alreadyFiled = nullptr);
    // Between beginBatch and commitBatch every fileInvoice shares one transaction (far fewer
    // waits for the disk when many files are filed) and is still all or nothing on its own:
    // a failed one is rolled back to where it started and leaves the others in.
    bool beginBatch();
    bool commitBatch();
    void rollbackBatch();
    bool inBatch() const { return m_inBatch; }
    // Whether a file with these bytes is already filed (void or not); empty on a database error.
    std::optional<bool> isFiled(const QString &checksum);
    // Voiding keeps the entry with the time and the reason and leaves it out of searches,
    // summaries, sales and top goods; restoring undoes that. Restoring fails when the same
    // bytes are filed again in the meantime (one live entry per content).
    bool voidInvoice(qint64 invoiceId, const QString &reason, const QDateTime &at = {});
    bool restoreInvoice(qint64 invoiceId);
    // Live invoices of the same Solar year as date whose number is the same once letter forms and
    // digits are folded, other than the file at path and other than files with these bytes (the
    // same invoice again). Empty list when date is not a date; empty on a database error.
    std::optional<QList<ArchivedInvoice>> sameNumber(const QString &number, const QString &date,
                                                     const QString &path, const QString &checksum);
    // Sorted by date, then number (invoices without a valid date before every dated one), or
    // the other way round; empty on a database error (an invalid date bound included). A
    // limit above 0 gives only the first that many.
    enum class Order { OldestFirst, NewestFirst };
    std::optional<QList<ArchivedInvoice>> search(const ArchiveCriteria &criteria, int limit = 0,
                                                 Order order = Order::OldestFirst);
    // Counted and added up by the database over every match, however many there are.
    std::optional<ArchiveSummary> summary(const ArchiveCriteria &criteria);
    // The invoice as it was filed: header fields as the file held them, and its rows.
    std::optional<InvoiceContent> content(qint64 invoiceId);
    // Invoices dated from..to (typed Solar dates, inclusive; an empty bound does not restrict),
    // grouped by period, sorted. Invoices without a readable date belong to no period. Empty on
    // a database error or an invalid date.
    std::optional<QList<SalesLine>> sales(const QString &from, const QString &to, SalesPeriod by);
    // The goods of the rows of invoices dated from..to (as sales), the most money first (then
    // the most rows, then by description); at most count of them (a negative count: all).
    std::optional<QList<GoodsSales>> topGoods(const QString &from, const QString &to, int count);
    // The rows of one filed invoice, in their order.
    std::optional<QList<std::array<QString, 5>>> rows(qint64 invoiceId);

    QString errorString() const { return m_error; }
    // Whether the last failure was the database refusing what an entry held (Database::
    // refusedForContent): filing the same entry again would fail again.
    bool refusedForContent() const { return m_refusedForContent; }
    // What the last failed statement met, as the engine's code tells it.
    Database::Failure lastFailure() const { return m_db.lastFailure(); }

    // SHA-256 of a file's bytes, lower-case hex.
    static QString checksumOf(const QByteArray &bytes);
    // The form texts are stored and searched in: Persian and Arabic letter forms and digits
    // as one, and Latin letters in either case (SQLite and PostgreSQL would otherwise differ).
    static QString searchKey(const QString &text);
    // A typed Solar date as YYYY/MM/DD with ASCII digits; empty when it is not a date.
    static QString normalDate(const QString &text);
    // The reason entries voided as copies of an earlier entry are given.
    static QString duplicateReason();

private:
    bool fail();
    // The WHERE clause of a search, its values appended; false (with the reason) when a date
    // bound is not a date.
    bool searchCondition(const ArchiveCriteria &criteria, QString *sql, QVariantHash *values);
    bool restrictToDates(const QString &column, const QString &from, const QString &to,
                         const QString &badDate, QString *sql, QVariantHash *values);
    bool restrictToSales(const QString &prefix, const QString &from, const QString &to, QString *sql,
                         QVariantHash *values);
    // The invoices a search statement finds, each read by invoiceFrom; empty (and the error
    // kept) when it failed.
    std::optional<QList<ArchivedInvoice>> invoicesFrom(SqlStatement &select);
    // Whether bytes are filed under a path other than path; empty on a database error.
    std::optional<bool> filedElsewhere(const QString &checksum, const QString &path);
    static ArchivedInvoice invoiceFrom(const SqlStatement &select);
    // The columns an invoice's entry and one of its rows are filed with.
    static ColumnValues invoiceColumns(const ArchiveEntry &entry, const QString &path,
                                       const QDateTime &filedAt);
    static ColumnValues rowColumns(const QVariant &invoiceId, int position,
                                   const std::array<QString, 5> &cells);

    Database &m_db;
    QString m_error;
    bool m_refusedForContent = false;
    bool m_inBatch = false;
};
