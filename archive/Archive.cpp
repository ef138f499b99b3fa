#include "archive/Archive.h"

#include "archive/ColumnValues.h"
#include "archive/Customers.h"
#include "archive/Database.h"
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
#include <QSqlRecord>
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

// Adds "column within from..to" to a statement (typed Solar dates, inclusive; an empty bound
// does not restrict). An invoice without a readable date is outside every range. False when a
// bound is typed but is not a date.
bool restrictToDates(const QString &column, const QString &from, const QString &to, QString *sql,
                     QVariantList *values)
{
    const QString first = Archive::normalDate(from);
    const QString last = Archive::normalDate(to);
    if ((!from.trimmed().isEmpty() && first.isEmpty()) || (!to.trimmed().isEmpty() && last.isEmpty()))
        return false;
    if (!first.isEmpty() || !last.isEmpty())
        *sql += QStringLiteral(" AND %1 <> ''").arg(column);
    if (!first.isEmpty()) {
        *sql += QStringLiteral(" AND %1 >= ?").arg(column);
        values->append(first);
    }
    if (!last.isEmpty()) {
        *sql += QStringLiteral(" AND %1 <= ?").arg(column);
        values->append(last);
    }
    return true;
}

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
    // Never null, which would bind as NULL.
    const QString key = foldForSearch(text).toCaseFolded();
    return key.isNull() ? QStringLiteral("") : key;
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

std::optional<QSqlQuery> Archive::run(const QString &sql, const QVariantList &values)
{
    QSqlQuery select = m_db.query();
    select.setForwardOnly(true);
    select.prepare(sql);
    for (const QVariant &value : values)
        select.addBindValue(SqlText::bindable(value));
    if (!m_db.exec(select)) {
        fail();
        return std::nullopt;
    }
    return select;
}

std::optional<QSqlQuery> Archive::run(const QString &sql, const ColumnValues &values)
{
    QSqlQuery select = m_db.query();
    select.setForwardOnly(true);
    select.prepare(sql);
    values.bindTo(select);
    if (!m_db.exec(select)) {
        fail();
        return std::nullopt;
    }
    return select;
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
    if (m_inBatch ? !m_db.exec(QStringLiteral("SAVEPOINT file_invoice")) : !m_db.begin())
        return fail();

    // Outside the body, so that on PostgreSQL their prepared statements are freed after the
    // failed part is rolled back, not while the transaction refuses every command.
    QSqlQuery upsert = m_db.query();
    QSqlQuery statement = m_db.query();
    const QString path = QFileInfo(entry.filePath).absoluteFilePath();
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
        // One statement for new and known paths, so two counters filing the same file at once
        // cannot make two entries.
        const ColumnValues columns = invoiceColumns(entry, path, filedAt);
        upsert.prepare(columns.upsertInto(QStringLiteral("invoices"), QStringLiteral("file_path")) +
                       QStringLiteral(" RETURNING id"));
        columns.bindTo(upsert);
        if (!m_db.exec(upsert)) {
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

        statement.prepare(QStringLiteral("DELETE FROM invoice_rows WHERE invoice_id = ?"));
        statement.addBindValue(id);
        if (!m_db.exec(statement))
            return false;
        for (int position = 0; position < content.items.size(); ++position) {
            const ColumnValues columns = rowColumns(id, position, content.items.at(position));
            if (position == 0)
                statement.prepare(columns.insertInto(QStringLiteral("invoice_rows")));
            columns.bindTo(statement);
            if (!m_db.exec(statement))
                return false;
        }

        const QString customerName = content.customerName.trimmed();
        if (customerName.isEmpty())
            return true;
        // The customer is added by name only: the header's company and address are the
        // seller's, and the customer's own are typed in the customers window. A customer
        // already known keeps what the customers window holds for them.
        statement.prepare(QStringLiteral(
            "INSERT INTO customers (name, company, address, phone, national_id, economic_code, postal_code,"
            " name_key, company_key) VALUES (?, '', '', '', '', '', '', ?, '')"
            " ON CONFLICT (name_key) DO NOTHING"));
        statement.addBindValue(SqlText::value(customerName));
        statement.addBindValue(SqlText::value(Customers::nameKey(customerName)));
        return m_db.exec(statement);
    };
    const auto filedAlready = [&] {
        m_error.clear();
        m_refusedForContent = false;
        if (alreadyFiled)
            *alreadyFiled = true;
        return true;
    };
    if (m_inBatch) {
        if (body() && m_db.exec(QStringLiteral("RELEASE SAVEPOINT file_invoice")))
            return true;
        fail();
        // What this file wrote goes; the batch and the files before it stay.
        QSqlQuery undo = m_db.query();
        undo.exec(QStringLiteral("ROLLBACK TO SAVEPOINT file_invoice"));
        undo.exec(QStringLiteral("RELEASE SAVEPOINT file_invoice"));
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
    std::optional<QSqlQuery> select =
        run(QStringLiteral("SELECT 1 FROM invoices WHERE checksum = ? AND file_path <> ? LIMIT 1"),
            {SqlText::value(checksum), SqlText::value(path)});
    if (!select)
        return std::nullopt;
    return select->next();
}

std::optional<bool> Archive::isFiled(const QString &checksum)
{
    m_error.clear();
    std::optional<QSqlQuery> select =
        run(QStringLiteral("SELECT 1 FROM invoices WHERE checksum = ? LIMIT 1"), {checksum});
    if (!select)
        return std::nullopt;
    return select->next();
}

bool Archive::searchCondition(const ArchiveCriteria &criteria, QString *sql, QVariantList *values)
{
    *sql += QStringLiteral(" WHERE 1 = 1");
    const auto like = [&](const QString &column, const QString &text) {
        if (text.isEmpty())
            return;
        *sql += QStringLiteral(" AND ") + column + QStringLiteral(" LIKE ?") + kEscape;
        values->append(containsPattern(text));
    };
    like(QStringLiteral("i.number_key"), criteria.number);
    like(QStringLiteral("i.customer_key"), criteria.customer);
    like(QStringLiteral("i.company_key"), criteria.company);
    if (!criteria.rowText.isEmpty()) {
        *sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM invoice_rows r WHERE r.invoice_id = i.id AND"
                               " (r.description_key LIKE ?%1 OR r.remarks_key LIKE ?%1))")
                    .arg(kEscape);
        values->append(containsPattern(criteria.rowText));
        values->append(containsPattern(criteria.rowText));
    }
    if (!restrictToDates(QStringLiteral("i.invoice_date"), criteria.dateFrom, criteria.dateTo, sql, values)) {
        m_error = QStringLiteral("تاریخ جستجو درست نیست؛ به شکل ۱۴۰۳/۰۱/۳۱ بنویسید");
        return false;
    }
    if (criteria.amountFrom) {
        *sql += QStringLiteral(" AND i.final_amount >= ?");
        values->append(qlonglong(*criteria.amountFrom));
    }
    if (criteria.amountTo) {
        *sql += QStringLiteral(" AND i.final_amount <= ?");
        values->append(qlonglong(*criteria.amountTo));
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
    QVariantList values;
    if (!searchCondition(criteria, &sql, &values))
        return std::nullopt;
    // Numbers are mostly figures: a shorter one is a smaller one.
    sql += order == Order::OldestFirst
               ? QStringLiteral(" ORDER BY i.invoice_date, LENGTH(i.number_key), i.number_key, i.id")
               : QStringLiteral(" ORDER BY i.invoice_date DESC, LENGTH(i.number_key) DESC, i.number_key DESC,"
                                " i.id DESC");
    if (limit > 0) {
        sql += QStringLiteral(" LIMIT ?");
        values.append(limit);
    }

    std::optional<QSqlQuery> answer = run(sql, values);
    if (!answer)
        return std::nullopt;
    QList<ArchivedInvoice> found;
    const QSqlRecord columns = answer->record();
    while (answer->next())
        found.append(invoiceFrom(*answer, columns));
    return found;
}

ArchivedInvoice Archive::invoiceFrom(const QSqlQuery &select, const QSqlRecord &columns)
{
    const auto value = [&](const char *name) { return select.value(columns.indexOf(QLatin1String(name))); };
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
    QString sql = QStringLiteral("SELECT COUNT(*), COUNT(i.final_amount), SUM(i.final_amount / 10000),"
                                 " SUM(i.final_amount % 10000) FROM invoices i");
    QVariantList values;
    if (!searchCondition(criteria, &sql, &values))
        return std::nullopt;
    QSqlQuery select = m_db.query();
    select.setForwardOnly(true);
    // PostgreSQL adds up BIGINTs as NUMERIC: read as text, not as a double that rounds.
    select.setNumericalPrecisionPolicy(QSql::HighPrecision);
    select.prepare(sql);
    for (const QVariant &value : std::as_const(values))
        select.addBindValue(SqlText::bindable(value));
    if (!m_db.exec(select) || !select.next()) {
        fail();
        return std::nullopt;
    }
    ArchiveSummary summary;
    summary.invoices = select.value(0).toLongLong();
    if (select.value(1).toLongLong() != summary.invoices)
        return summary;
    if (summary.invoices == 0) {
        summary.total = 0;
        return summary;
    }
    bool wholeRead = false;
    bool restRead = false;
    const qint64 whole = select.value(2).toString().toLongLong(&wholeRead);
    const qint64 rest = select.value(3).toString().toLongLong(&restRead);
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
    ColumnValues id;
    id.append("id", qlonglong(invoiceId));
    std::optional<QSqlQuery> answer = run(
        QStringLiteral("SELECT %1 FROM invoices WHERE id = :id").arg(columns.join(QStringLiteral(", "))), id);
    if (!answer)
        return std::nullopt;
    QSqlQuery &select = *answer;
    if (!select.next()) {
        m_error = QStringLiteral("این صورتحساب دیگر در بایگانی نیست");
        return std::nullopt;
    }
    InvoiceContent content;
    const QSqlRecord record = select.record();
    for (const InvoiceFields::HeaderField &field : InvoiceFields::header()) {
        if (field.column)
            content.*field.member =
                select.value(record.indexOf(QString::fromLatin1(field.column))).toString();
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
    ColumnValues id;
    id.append("invoice_id", qlonglong(invoiceId));
    std::optional<QSqlQuery> answer =
        run(QStringLiteral("SELECT %1 FROM invoice_rows WHERE invoice_id = :invoice_id ORDER BY position")
                .arg(columns.join(QStringLiteral(", "))),
            id);
    if (!answer)
        return std::nullopt;
    QSqlQuery &select = *answer;
    const QSqlRecord record = select.record();
    QList<std::array<QString, 5>> rows;
    while (select.next()) {
        std::array<QString, 5> cells;
        for (const InvoiceFields::RowField &field : InvoiceFields::rows())
            cells[size_t(field.cell)] =
                select.value(record.indexOf(QString::fromLatin1(field.column))).toString();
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
            "SELECT SUBSTR(invoice_date, 1, %1), COUNT(*), COUNT(units),"
            " CAST(SUM(units / 1000000000) AS BIGINT), CAST(SUM(units % 1000000000) AS BIGINT)"
            " FROM (SELECT invoice_date, final_amount / %2 + CASE WHEN final_amount % %2 >= %3 THEN 1"
            " WHEN final_amount % %2 <= -%3 THEN -1 ELSE 0 END AS units"
            " FROM invoices WHERE invoice_date <> '' AND voided_at IS NULL")
            .arg(by == SalesPeriod::Year    ? 4
                 : by == SalesPeriod::Month ? 7
                                            : 10)
            .arg(Totals::kScale)
            .arg(Totals::kScale / 2);
    QVariantList values;
    if (!restrictToDates(QStringLiteral("invoice_date"), from, to, &sql, &values)) {
        m_error = QStringLiteral("تاریخ درست نیست؛ به شکل ۱۴۰۳/۰۱/۳۱ بنویسید");
        return std::nullopt;
    }
    sql += QStringLiteral(") amounts GROUP BY 1 ORDER BY 1");
    std::optional<QSqlQuery> answer = run(sql, values);
    if (!answer)
        return std::nullopt;
    QSqlQuery &select = *answer;
    QList<SalesLine> lines;
    while (select.next()) {
        SalesLine line{select.value(0).toString(), select.value(1).toLongLong(), std::nullopt};
        qint64 billions = 0;
        qint64 total = 0;
        // Checked steps rather than a wider integer type, which not every compiler has.
        if (select.value(2).toLongLong() == line.invoices &&
            !qMulOverflow(select.value(3).toLongLong(), qint64(1000000000), &billions) &&
            !qAddOverflow(billions, select.value(4).toLongLong(), &total))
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
                                 " WHERE i.invoice_date <> '' AND r.description_key <> ''"
                                 " AND i.voided_at IS NULL");
    QVariantList values;
    if (!restrictToDates(QStringLiteral("i.invoice_date"), from, to, &sql, &values)) {
        m_error = QStringLiteral("تاریخ درست نیست؛ به شکل ۱۴۰۳/۰۱/۳۱ بنویسید");
        return std::nullopt;
    }
    sql += QStringLiteral(" ORDER BY i.invoice_date, i.id, r.position");
    std::optional<QSqlQuery> answer = run(sql, values);
    if (!answer)
        return std::nullopt;
    QSqlQuery &select = *answer;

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
        const QString key = select.value(0).toString().trimmed();
        if (key.isEmpty())
            continue;
        Sum &sum = sums[key];
        // The first way the goods were written names them.
        if (sum.goods.rows == 0)
            sum.goods.description = select.value(1).toString().trimmed();
        ++sum.goods.rows;
        sum.anyQuantity |= add(select.value(2).toString(), &sum.goods.quantity, &sum.quantityOverflow);
        add(select.value(3).toString(), &sum.goods.amount, &sum.amountOverflow);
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
    return QStringLiteral("تکراری");
}

bool Archive::voidInvoice(qint64 invoiceId, const QString &reason, const QDateTime &at)
{
    m_error.clear();
    const QDateTime when = at.isValid() ? at : QDateTime::currentDateTimeUtc();
    QSqlQuery update = m_db.query();
    update.prepare(QStringLiteral("UPDATE invoices SET voided_at = ?, void_reason = ? WHERE id = ?"
                                  " AND voided_at IS NULL"));
    update.addBindValue(SqlText::value(when.toUTC().toString(Qt::ISODateWithMs)));
    update.addBindValue(SqlText::value(reason.trimmed()));
    update.addBindValue(qlonglong(invoiceId));
    if (!m_db.exec(update))
        return fail();
    if (update.numRowsAffected() != 1) {
        m_error = QStringLiteral(
            "این صورتحساب در بایگانی نیست یا پیش‌تر باطل شده است");
        return false;
    }
    return true;
}

bool Archive::restoreInvoice(qint64 invoiceId)
{
    m_error.clear();
    QSqlQuery update = m_db.query();
    update.prepare(QStringLiteral("UPDATE invoices SET voided_at = NULL, void_reason = '' WHERE id = ?"
                                  " AND voided_at IS NOT NULL"));
    update.addBindValue(qlonglong(invoiceId));
    if (!m_db.exec(update)) {
        if (m_db.lastFailure() == Database::Failure::UniqueViolation) {
            m_error = QStringLiteral(
                "همین صورتحساب (همان پرونده، بایت به بایت) هم‌اکنون در بایگانی "
                "است؛ تا آن باطل نشود، این یکی بازگردانده نمی‌شود");
            return false;
        }
        return fail();
    }
    if (update.numRowsAffected() != 1) {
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
    std::optional<QSqlQuery> answer =
        run(QStringLiteral("SELECT %1 FROM invoices i WHERE i.voided_at IS NULL AND TRIM(i.number_key) = ?"
                           " AND SUBSTR(i.invoice_date, 1, 4) = ? AND i.file_path <> ? AND i.checksum <> ?"
                           " ORDER BY i.invoice_date, i.id")
                .arg(kInvoiceColumns),
            {SqlText::value(key), SqlText::value(day.left(4)),
             SqlText::value(path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath()),
             SqlText::value(checksum)});
    if (!answer)
        return std::nullopt;
    QList<ArchivedInvoice> found;
    const QSqlRecord columns = answer->record();
    while (answer->next())
        found.append(invoiceFrom(*answer, columns));
    return found;
}
