#include "archive/Archive.h"

#include "archive/ColumnValues.h"
#include "archive/Customers.h"
#include "archive/Database.h"
#include "archive/SqlStatement.h"
#include "archive/SqlText.h"
#include "calendar/SolarCalendar.h"
#include "core/PersianText.h"
#include "core/TextFolding.h"
#include "invoice/InvoiceFields.h"
#include "invoice/Totals.h"

#include <limits>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtNumeric>
#include <QVariant>

namespace {

QVariant amountValue(const std::optional<qint64> &amount)
{
    return amount ? QVariant(qlonglong(*amount)) : QVariant(QMetaType(QMetaType::LongLong));
}

std::optional<qint64> amountFrom(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

// The user's text matched literally anywhere: LIKE's own wildcards in it are escaped.
QString containsPattern(const QString &text)
{
    return QLatin1Char('%') + SqlText::likeEscaped(Archive::searchKey(text)) + QLatin1Char('%');
}

// The values of a statement whose text is put together from parts, by name.
void bindAll(SqlStatement &statement, const QVariantHash &values)
{
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        statement.bind(value.key(), value.value());
}

QString badPeriodDate()
{
    return QStringLiteral("تاریخ درست نیست؛ به شکل ۱۴۰۳/۰۱/۳۱ بنویسید");
}

// Where a file filed in a batch starts, to go back to when it fails.
const QString kFileSavepoint = QStringLiteral("file_invoice");

const QString kEscape = QStringLiteral(" ESCAPE '\\'");

// What a search reads of each invoice; Archive::invoiceFrom takes it by name.
const QString kInvoiceColumns = QStringLiteral(
    "i.id, i.number, i.invoice_date, i.customer, i.company, i.discount, i.costs, i.final_amount,"
    " i.rows_total, (SELECT COUNT(*) FROM invoice_rows r WHERE r.invoice_id = i.id) AS row_count,"
    " i.file_path, i.checksum, i.filed_at, i.date_text, i.damaged, i.voided_at, i.void_reason");

} // namespace

// What the archive keeps of an invoice: each header field in its column (and its search key),
// then what the archive knows of the save.
ColumnValues Archive::invoiceColumns(const ArchiveEntry &entry, const QString &path, const QDateTime &filedAt)
{
    ColumnValues columns;
    for (const InvoiceFields::HeaderField &field : InvoiceFields::header()) {
        if (!field.member)
            continue;
        const QString &text = entry.content.*field.member;
        if (field.column)
            columns.append(field.column, text);
        if (field.keyColumn)
            columns.append(field.keyColumn, searchKey(text));
    }
    columns.append("invoice_date", normalDate(entry.content.date));
    columns.append("final_amount", amountValue(entry.finalAmount));
    columns.append("rows_total", amountValue(entry.rowsTotal));
    columns.append("file_path", path);
    columns.append("checksum", entry.checksum);
    columns.append("filed_at", filedAt.toUTC().toString(Qt::ISODateWithMs));
    columns.append("damaged", QVariant(entry.damaged ? 1 : 0));
    return columns;
}

ColumnValues Archive::rowColumns(const QVariant &invoiceId, int position, const std::array<QString, 5> &cells)
{
    ColumnValues columns;
    columns.append("invoice_id", invoiceId);
    columns.append("position", position);
    for (const InvoiceFields::RowField &field : InvoiceFields::rows()) {
        const QString &text = cells[size_t(field.cell)];
        columns.append(field.column, text);
        if (field.keyColumn)
            columns.append(field.keyColumn, searchKey(text));
    }
    return columns;
}

QString Archive::checksumOf(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString Archive::searchKey(const QString &text)
{
    return ::searchKey(text);
}

QString Archive::normalDate(const QString &text)
{
    const QStringList parts = PersianText::withAsciiDigits(text.trimmed()).split(QLatin1Char('/'));
    if (parts.size() != 3 || parts.at(0).size() != 4)
        return {};
    TDateParts date;
    int *fields[] = {&date.year, &date.month, &date.day};
    for (int i = 0; i < 3; ++i) {
        const QString &part = parts.at(i);
        if (part.isEmpty() || part.size() > 4 ||
            !std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return {};
        *fields[i] = part.toInt();
    }
    return SolarCalendar::inRange(date) ? SolarCalendar::PartsToText(date) : QString();
}

// Adds "column within from..to" to a statement (typed Solar dates, inclusive; an empty bound
// does not restrict). An invoice without a readable date is outside every range. False, with
// badDate as the reason, when a bound is typed but is not a date.
bool Archive::restrictToDates(const QString &column, const QString &from, const QString &to,
                              const QString &badDate, QString *sql, QVariantHash *values)
{
    const QString first = normalDate(from);
    const QString last = normalDate(to);
    if ((!from.trimmed().isEmpty() && first.isEmpty()) || (!to.trimmed().isEmpty() && last.isEmpty())) {
        m_error = badDate;
        return false;
    }
    if (!first.isEmpty() || !last.isEmpty())
        *sql += QStringLiteral(" AND %1 <> ''").arg(column);
    if (!first.isEmpty()) {
        *sql += QStringLiteral(" AND %1 >= :date_from").arg(column);
        values->insert(QStringLiteral("date_from"), first);
    }
    if (!last.isEmpty()) {
        *sql += QStringLiteral(" AND %1 <= :date_to").arg(column);
        values->insert(QStringLiteral("date_to"), last);
    }
    return true;
}

// Sales and top goods count the live invoices with a readable date within from..to; the
// columns of the invoice are read through prefix ("i." or none).
bool Archive::restrictToSales(const QString &prefix, const QString &from, const QString &to, QString *sql,
                              QVariantHash *values)
{
    *sql += QStringLiteral(" AND %1invoice_date <> '' AND %1voided_at IS NULL").arg(prefix);
    return restrictToDates(prefix + QStringLiteral("invoice_date"), from, to, badPeriodDate(), sql, values);
}

bool Archive::fail()
{
    m_error = m_db.errorString();
    m_refusedForContent = m_db.refusedForContent();
    return false;
}

bool Archive::fileInvoice(const ArchiveEntry &entry, bool *alreadyFiled)
{
    m_error.clear();
    m_refusedForContent = false;
    if (alreadyFiled)
        *alreadyFiled = false;
    if (!m_db.isOpen()) {
        m_error = QStringLiteral("پایگاه داده باز نیست");
        return false;
    }
    if (entry.filePath.isEmpty()) {
        m_error =
            QStringLiteral("صورتحساب بی‌نام پرونده بایگانی نمی‌شود");
        return false;
    }
    const InvoiceContent &content = entry.content;
    const QDateTime filedAt = entry.filedAt.isValid() ? entry.filedAt : QDateTime::currentDateTimeUtc();
    // In a batch the file gets a savepoint of its own inside the batch's transaction.
    if (m_inBatch ? !m_db.savepoint(kFileSavepoint) : !m_db.begin())
        return fail();

    // Outside the body, so that on PostgreSQL their prepared statements are freed after the
    // failed part is rolled back, not while the transaction refuses every command.
    const QString path = QFileInfo(entry.filePath).absoluteFilePath();
    // One statement for new and known paths, so two counters filing the same file at once
    // cannot make two entries.
    const ColumnValues columns = invoiceColumns(entry, path, filedAt);
    SqlStatement upsert(m_db, columns.upsertInto(QStringLiteral("invoices"), QStringLiteral("file_path")) +
                                  QStringLiteral(" RETURNING id"));
    SqlStatement addRow(m_db, rowColumns(QVariant(), 0, {}).insertInto(QStringLiteral("invoice_rows")));
    SqlStatement removeRows(m_db, QStringLiteral("DELETE FROM invoice_rows WHERE invoice_id = :invoice"));
    SqlStatement addCustomer(
        m_db, QStringLiteral(
                  "INSERT INTO customers (name, company, address, phone, national_id, economic_code,"
                  " postal_code, name_key, company_key) VALUES (:name, '', '', '', '', '', '', :name_key, '')"
                  " ON CONFLICT (name_key) DO NOTHING"));
    // The same bytes under another name are the invoice already filed (a Save As of an
    // unchanged invoice, a backup copy of a folder).
    bool known = false;
    const auto body = [&]() -> bool {
        const std::optional<bool> elsewhere = filedElsewhere(entry.checksum, path);
        if (!elsewhere)
            return false;
        if (*elsewhere) {
            known = true;
            return false;
        }
        if (!columns.bindTo(upsert).exec()) {
            // Another counter filed the same bytes since the look above: the index on the
            // checksum of live entries refused this copy.
            known = m_db.lastFailure() == Database::Failure::UniqueViolation;
            return false;
        }
        if (!upsert.next()) {
            m_db.setError(QStringLiteral("پایگاه داده شماره ردیف بایگانی را برنگرداند"));
            return false;
        }
        const QVariant id = upsert.value(QStringLiteral("id"));
        upsert.finish();

        if (!removeRows.bind(QStringLiteral("invoice"), id).exec())
            return false;
        for (int position = 0; position < content.items.size(); ++position) {
            if (!rowColumns(id, position, content.items.at(position)).bindTo(addRow).exec())
                return false;
        }

        const QString customerName = content.customerName.trimmed();
        if (customerName.isEmpty())
            return true;
        // The customer is added by name only: the header's company and address are the
        // seller's, and the customer's own are typed in the customers window. A customer
        // already known keeps what the customers window holds for them.
        return addCustomer.bind(QStringLiteral("name"), customerName)
            .bind(QStringLiteral("name_key"), Customers::nameKey(customerName))
            .exec();
    };
    const auto filedAlready = [&] {
        m_error.clear();
        m_refusedForContent = false;
        if (alreadyFiled)
            *alreadyFiled = true;
        return true;
    };
    if (m_inBatch) {
        if (body() && m_db.releaseSavepoint(kFileSavepoint))
            return true;
        fail();
        // What this file wrote goes; the batch and the files before it stay.
        m_db.rollbackToSavepoint(kFileSavepoint);
        return known ? filedAlready() : false;
    }
    if (!body() || !m_db.commit()) {
        m_db.rollback();
        return known ? filedAlready() : fail();
    }
    return true;
}

bool Archive::beginBatch()
{
    m_error.clear();
    if (m_inBatch)
        return true;
    if (!m_db.isOpen()) {
        m_error = QStringLiteral("پایگاه داده باز نیست");
        return false;
    }
    if (!m_db.begin())
        return fail();
    m_inBatch = true;
    return true;
}

bool Archive::commitBatch()
{
    if (!m_inBatch)
        return true;
    m_inBatch = false;
    if (m_db.commit())
        return true;
    m_db.rollback();
    return fail();
}

void Archive::rollbackBatch()
{
    if (!m_inBatch)
        return;
    m_inBatch = false;
    m_db.rollback();
}

std::optional<bool> Archive::filedElsewhere(const QString &checksum, const QString &path)
{
    SqlStatement select(m_db, QStringLiteral("SELECT 1 AS filed FROM invoices WHERE checksum = :checksum"
                                             " AND file_path <> :path LIMIT 1"));
    if (!select.bind(QStringLiteral("checksum"), checksum).bind(QStringLiteral("path"), path).exec()) {
        fail();
        return std::nullopt;
    }
    return select.next();
}

std::optional<bool> Archive::isFiled(const QString &checksum)
{
    m_error.clear();
    SqlStatement select(m_db,
                        QStringLiteral("SELECT 1 AS filed FROM invoices WHERE checksum = :checksum LIMIT 1"));
    if (!select.bind(QStringLiteral("checksum"), checksum).exec()) {
        fail();
        return std::nullopt;
    }
    return select.next();
}

bool Archive::searchCondition(const ArchiveCriteria &criteria, QString *sql, QVariantHash *values)
{
    *sql += QStringLiteral(" WHERE 1 = 1");
    const auto like = [&](const QString &column, const QString &name, const QString &text) {
        if (text.isEmpty())
            return;
        *sql += QStringLiteral(" AND %1 LIKE :%2").arg(column, name) + kEscape;
        values->insert(name, containsPattern(text));
    };
    like(QStringLiteral("i.number_key"), QStringLiteral("number"), criteria.number);
    like(QStringLiteral("i.customer_key"), QStringLiteral("customer"), criteria.customer);
    like(QStringLiteral("i.company_key"), QStringLiteral("company"), criteria.company);
    if (!criteria.rowText.isEmpty()) {
        *sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM invoice_rows r WHERE r.invoice_id = i.id AND"
                               " (r.description_key LIKE :row_text%1 OR r.remarks_key LIKE :row_text%1))")
                    .arg(kEscape);
        values->insert(QStringLiteral("row_text"), containsPattern(criteria.rowText));
    }
    if (!restrictToDates(QStringLiteral("i.invoice_date"), criteria.dateFrom, criteria.dateTo,
                         QStringLiteral("تاریخ جستجو درست نیست؛ به شکل ۱۴۰۳/۰۱/۳۱ بنویسید"), sql, values))
        return false;
    if (criteria.amountFrom) {
        *sql += QStringLiteral(" AND i.final_amount >= :amount_from");
        values->insert(QStringLiteral("amount_from"), qlonglong(*criteria.amountFrom));
    }
    if (criteria.amountTo) {
        *sql += QStringLiteral(" AND i.final_amount <= :amount_to");
        values->insert(QStringLiteral("amount_to"), qlonglong(*criteria.amountTo));
    }
    if (!criteria.includeVoid)
        *sql += QStringLiteral(" AND i.voided_at IS NULL");
    if (criteria.onlyFlagged)
        *sql += QStringLiteral(" AND (i.damaged <> 0 OR i.invoice_date = '')");
    return true;
}

std::optional<QList<ArchivedInvoice>> Archive::search(const ArchiveCriteria &criteria, int limit, Order order)
{
    m_error.clear();
    QString sql = QStringLiteral("SELECT %1 FROM invoices i").arg(kInvoiceColumns);
    QVariantHash values;
    if (!searchCondition(criteria, &sql, &values))
        return std::nullopt;
    // Numbers are mostly figures: a shorter one is a smaller one.
    sql += order == Order::OldestFirst
               ? QStringLiteral(" ORDER BY i.invoice_date, LENGTH(i.number_key), i.number_key, i.id")
               : QStringLiteral(" ORDER BY i.invoice_date DESC, LENGTH(i.number_key) DESC, i.number_key DESC,"
                                " i.id DESC");
    if (limit > 0) {
        sql += QStringLiteral(" LIMIT :limit");
        values.insert(QStringLiteral("limit"), limit);
    }
    SqlStatement select(m_db, sql);
    bindAll(select, values);
    return invoicesFrom(select);
}

std::optional<QList<ArchivedInvoice>> Archive::invoicesFrom(SqlStatement &select)
{
    if (!select.exec()) {
        fail();
        return std::nullopt;
    }
    QList<ArchivedInvoice> found;
    while (select.next())
        found.append(invoiceFrom(select));
    return found;
}

ArchivedInvoice Archive::invoiceFrom(const SqlStatement &select)
{
    const auto value = [&](const char *name) { return select.value(QLatin1String(name)); };
    ArchivedInvoice invoice;
    invoice.id = value("id").toLongLong();
    invoice.number = value("number").toString();
    invoice.date = value("invoice_date").toString();
    invoice.customer = value("customer").toString();
    invoice.company = value("company").toString();
    invoice.discount = value("discount").toString();
    invoice.costs = value("costs").toString();
    invoice.finalAmount = amountFrom(value("final_amount"));
    invoice.rowsTotal = amountFrom(value("rows_total"));
    invoice.rowCount = value("row_count").toInt();
    invoice.filePath = value("file_path").toString();
    invoice.checksum = value("checksum").toString();
    invoice.filedAt = QDateTime::fromString(value("filed_at").toString(), Qt::ISODateWithMs);
    invoice.dateText = value("date_text").toString();
    invoice.damaged = value("damaged").toInt() != 0;
    const QVariant voidedAt = value("voided_at");
    if (!voidedAt.isNull())
        invoice.voidedAt = QDateTime::fromString(voidedAt.toString(), Qt::ISODateWithMs);
    invoice.voidReason = value("void_reason").toString();
    return invoice;
}

std::optional<ArchiveSummary> Archive::summary(const ArchiveCriteria &criteria)
{
    m_error.clear();
    // Whole units and the rest added up apart: SQLite fails a whole query when SUM overflows,
    // and no single amount makes either part overflow.
    QString sql = QStringLiteral("SELECT COUNT(*) AS invoices, COUNT(i.final_amount) AS amounts,"
                                 " SUM(i.final_amount / 10000) AS whole, SUM(i.final_amount % 10000) AS rest"
                                 " FROM invoices i");
    QVariantHash values;
    if (!searchCondition(criteria, &sql, &values))
        return std::nullopt;
    SqlStatement select(m_db, sql);
    bindAll(select, values);
    // PostgreSQL adds up BIGINTs as NUMERIC: read as text, not as a double that rounds.
    select.readExact();
    if (!select.exec() || !select.next()) {
        fail();
        return std::nullopt;
    }
    ArchiveSummary summary;
    summary.invoices = select.value(QStringLiteral("invoices")).toLongLong();
    if (select.value(QStringLiteral("amounts")).toLongLong() != summary.invoices)
        return summary;
    if (summary.invoices == 0) {
        summary.total = 0;
        return summary;
    }
    bool wholeRead = false;
    bool restRead = false;
    const qint64 whole = select.value(QStringLiteral("whole")).toString().toLongLong(&wholeRead);
    const qint64 rest = select.value(QStringLiteral("rest")).toString().toLongLong(&restRead);
    qint64 scaled = 0;
    qint64 total = 0;
    if (wholeRead && restRead && !qMulOverflow(whole, Totals::kScale, &scaled) &&
        !qAddOverflow(scaled, rest, &total))
        summary.total = total;
    return summary;
}

std::optional<InvoiceContent> Archive::content(qint64 invoiceId)
{
    m_error.clear();
    QStringList columns;
    for (const InvoiceFields::HeaderField &field : InvoiceFields::header()) {
        if (field.column)
            columns.append(QString::fromLatin1(field.column));
    }
    SqlStatement select(
        m_db,
        QStringLiteral("SELECT %1 FROM invoices WHERE id = :id").arg(columns.join(QStringLiteral(", "))));
    if (!select.bind(QStringLiteral("id"), qlonglong(invoiceId)).exec()) {
        fail();
        return std::nullopt;
    }
    if (!select.next()) {
        m_error = QStringLiteral("این صورتحساب دیگر در بایگانی نیست");
        return std::nullopt;
    }
    InvoiceContent content;
    for (const InvoiceFields::HeaderField &field : InvoiceFields::header()) {
        if (field.column)
            content.*field.member = select.value(QString::fromLatin1(field.column)).toString();
    }
    select.finish();
    std::optional<QList<std::array<QString, 5>>> items = rows(invoiceId);
    if (!items)
        return std::nullopt;
    content.items = *items;
    return content;
}

std::optional<QList<std::array<QString, 5>>> Archive::rows(qint64 invoiceId)
{
    m_error.clear();
    QStringList columns;
    for (const InvoiceFields::RowField &field : InvoiceFields::rows())
        columns.append(QString::fromLatin1(field.column));
    SqlStatement select(
        m_db, QStringLiteral("SELECT %1 FROM invoice_rows WHERE invoice_id = :invoice ORDER BY position")
                  .arg(columns.join(QStringLiteral(", "))));
    if (!select.bind(QStringLiteral("invoice"), qlonglong(invoiceId)).exec()) {
        fail();
        return std::nullopt;
    }
    QList<std::array<QString, 5>> rows;
    while (select.next()) {
        std::array<QString, 5> cells;
        for (const InvoiceFields::RowField &field : InvoiceFields::rows())
            cells[size_t(field.cell)] = select.value(QString::fromLatin1(field.column)).toString();
        rows.append(cells);
    }
    return rows;
}

std::optional<QList<SalesLine>> Archive::sales(const QString &from, const QString &to, SalesPeriod by)
{
    m_error.clear();
    // Each amount is rounded to whole units as the invoice prints it (halves away from zero;
    // both engines divide and take the remainder toward zero). The units are added in two
    // parts, the billions and the rest, so that neither sum can overflow on either engine
    // (SQLite would fail the whole query, PostgreSQL widen to numeric) and the exact total
    // is put together and checked here. A NULL amount shows as a count short of COUNT(*).
    QString sql =
        QStringLiteral(
            "SELECT SUBSTR(invoice_date, 1, %1) AS period, COUNT(*) AS invoices, COUNT(units) AS amounts,"
            " CAST(SUM(units / 1000000000) AS BIGINT) AS billions, CAST(SUM(units % 1000000000) AS BIGINT) AS rest"
            " FROM (SELECT invoice_date, final_amount / %2 + CASE WHEN final_amount % %2 >= %3 THEN 1"
            " WHEN final_amount % %2 <= -%3 THEN -1 ELSE 0 END AS units"
            " FROM invoices WHERE 1 = 1")
            .arg(by == SalesPeriod::Year    ? 4
                 : by == SalesPeriod::Month ? 7
                                            : 10)
            .arg(Totals::kScale)
            .arg(Totals::kScale / 2);
    QVariantHash values;
    if (!restrictToSales(QString(), from, to, &sql, &values))
        return std::nullopt;
    sql += QStringLiteral(") amounts GROUP BY 1 ORDER BY 1");
    SqlStatement select(m_db, sql);
    bindAll(select, values);
    if (!select.exec()) {
        fail();
        return std::nullopt;
    }
    QList<SalesLine> lines;
    while (select.next()) {
        SalesLine line{select.value(QStringLiteral("period")).toString(),
                       select.value(QStringLiteral("invoices")).toLongLong(), std::nullopt};
        qint64 billions = 0;
        qint64 total = 0;
        // Checked steps rather than a wider integer type, which not every compiler has.
        if (select.value(QStringLiteral("amounts")).toLongLong() == line.invoices &&
            !qMulOverflow(select.value(QStringLiteral("billions")).toLongLong(), qint64(1000000000),
                          &billions) &&
            !qAddOverflow(billions, select.value(QStringLiteral("rest")).toLongLong(), &total))
            line.total = total;
        lines.append(line);
    }
    return lines;
}

std::optional<QList<GoodsSales>> Archive::topGoods(const QString &from, const QString &to, int count)
{
    m_error.clear();
    // Quantities and row totals are the invoice's own texts ("2.5", "۳", "1,200", "یک جعبه"),
    // which neither engine reads as numbers the way the invoice does; they are read here.
    QString sql = QStringLiteral("SELECT r.description_key, r.description, r.quantity, r.row_total"
                                 " FROM invoice_rows r JOIN invoices i ON i.id = r.invoice_id"
                                 " WHERE r.description_key <> ''");
    QVariantHash values;
    if (!restrictToSales(QStringLiteral("i."), from, to, &sql, &values))
        return std::nullopt;
    sql += QStringLiteral(" ORDER BY i.invoice_date, i.id, r.position");
    SqlStatement select(m_db, sql);
    bindAll(select, values);
    if (!select.exec()) {
        fail();
        return std::nullopt;
    }

    struct Sum
    {
        GoodsSales goods;
        bool amountOverflow = false;
        bool quantityOverflow = false;
        bool anyQuantity = false;
    };
    QHash<QString, Sum> sums;
    const auto add = [](const QString &text, std::optional<qint64> *sum, bool *overflow) {
        // Only a plain number counts ("یک دست" is not read as 0, as a column sum would).
        QString ascii = PersianText::withAsciiDigits(text).trimmed();
        ascii.replace(QChar(0x066B), QLatin1Char('.')); // the Arabic decimal separator
        ascii.remove(QChar(0x066C)).remove(QLatin1Char(','));
        static const QRegularExpression plainNumber(QStringLiteral("^[-+]?([0-9]+([.][0-9]*)?|[.][0-9]+)$"));
        if (!plainNumber.match(ascii).hasMatch())
            return false;
        const std::optional<long double> value = Totals::lenientValue(ascii, QLocale::c());
        if (!value)
            return false;
        const std::optional<qint64> fixed = Totals::toFixed(*value * Totals::kScale);
        qint64 result = 0;
        if (!fixed || *overflow || qAddOverflow(sum->value_or(0), *fixed, &result)) {
            *overflow = true;
            sum->reset();
        } else {
            *sum = result;
        }
        return true;
    };
    while (select.next()) {
        const QString key = select.value(QStringLiteral("description_key")).toString().trimmed();
        if (key.isEmpty())
            continue;
        Sum &sum = sums[key];
        // The first way the goods were written names them.
        if (sum.goods.rows == 0)
            sum.goods.description = select.value(QStringLiteral("description")).toString().trimmed();
        ++sum.goods.rows;
        sum.anyQuantity |= add(select.value(QStringLiteral("quantity")).toString(), &sum.goods.quantity,
                               &sum.quantityOverflow);
        add(select.value(QStringLiteral("row_total")).toString(), &sum.goods.amount, &sum.amountOverflow);
    }
    // Most money first: an amount beyond the range is more than any other, and goods none of
    // whose row totals is a number come last.
    const auto rank = [](const Sum &sum) -> long double {
        if (sum.amountOverflow)
            return std::numeric_limits<long double>::infinity();
        return sum.goods.amount ? static_cast<long double>(*sum.goods.amount)
                                : -std::numeric_limits<long double>::infinity();
    };
    QList<Sum> ranked = sums.values();
    std::sort(ranked.begin(), ranked.end(), [&](const Sum &a, const Sum &b) {
        if (rank(a) != rank(b))
            return rank(a) > rank(b);
        if (a.goods.rows != b.goods.rows)
            return a.goods.rows > b.goods.rows;
        return a.goods.description < b.goods.description;
    });
    QList<GoodsSales> goods;
    goods.reserve(ranked.size());
    for (const Sum &sum : std::as_const(ranked)) {
        goods.append(sum.goods);
        if (!sum.anyQuantity)
            goods.last().quantity.reset();
    }
    if (count >= 0 && goods.size() > count)
        goods.resize(count);
    return goods;
}

QString Archive::duplicateReason()
{
    return Database::duplicateReason();
}

bool Archive::voidInvoice(qint64 invoiceId, const QString &reason, const QDateTime &at)
{
    m_error.clear();
    const QDateTime when = at.isValid() ? at : QDateTime::currentDateTimeUtc();
    SqlStatement update(m_db, QStringLiteral("UPDATE invoices SET voided_at = :at, void_reason = :reason"
                                             " WHERE id = :id AND voided_at IS NULL"));
    update.bind(QStringLiteral("at"), when.toUTC().toString(Qt::ISODateWithMs))
        .bind(QStringLiteral("reason"), reason.trimmed())
        .bind(QStringLiteral("id"), qlonglong(invoiceId));
    if (!update.exec())
        return fail();
    if (update.rowsAffected() != 1) {
        m_error = QStringLiteral(
            "این صورتحساب در بایگانی نیست یا پیش‌تر باطل شده است");
        return false;
    }
    return true;
}

bool Archive::restoreInvoice(qint64 invoiceId)
{
    m_error.clear();
    SqlStatement update(m_db, QStringLiteral("UPDATE invoices SET voided_at = NULL, void_reason = ''"
                                             " WHERE id = :id AND voided_at IS NOT NULL"));
    if (!update.bind(QStringLiteral("id"), qlonglong(invoiceId)).exec()) {
        if (m_db.lastFailure() == Database::Failure::UniqueViolation) {
            m_error = QStringLiteral(
                "همین صورتحساب (همان پرونده، بایت به بایت) هم‌اکنون در بایگانی "
                "است؛ تا آن باطل نشود، این یکی بازگردانده نمی‌شود");
            return false;
        }
        return fail();
    }
    if (update.rowsAffected() != 1) {
        m_error = QStringLiteral("این صورتحساب در بایگانی نیست یا باطل نشده است");
        return false;
    }
    return true;
}

std::optional<QList<ArchivedInvoice>> Archive::sameNumber(const QString &number, const QString &date,
                                                          const QString &path, const QString &checksum)
{
    m_error.clear();
    const QString day = normalDate(date);
    const QString key = searchKey(number).trimmed();
    if (day.isEmpty() || key.isEmpty())
        return QList<ArchivedInvoice>();
    SqlStatement select(
        m_db, QStringLiteral("SELECT %1 FROM invoices i WHERE i.voided_at IS NULL"
                             " AND TRIM(i.number_key) = :number AND SUBSTR(i.invoice_date, 1, 4) = :year"
                             " AND i.file_path <> :path AND i.checksum <> :checksum"
                             " ORDER BY i.invoice_date, i.id")
                  .arg(kInvoiceColumns));
    select.bind(QStringLiteral("number"), key)
        .bind(QStringLiteral("year"), day.left(4))
        .bind(QStringLiteral("path"), path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath())
        .bind(QStringLiteral("checksum"), checksum);
    return invoicesFrom(select);
}
