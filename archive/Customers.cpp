/*
 * Validates, searches, reads, stores and deletes rows of the customers table over one Database,
 * keeping the last failure in m_error for errorString. Searches and name clashes both go through
 * folded keys (name_key, company_key) written beside the texts on every save, so the key a row is
 * stored under and the key looked for must be built the same way. find lets the engine only
 * filter, then sorts every match in memory with a Persian collator and cuts to the limit
 * afterwards. save runs problem, trims, checks for a name clash, and only then inserts or updates.
 */
#include "archive/Customers.h"

#include "archive/Database.h"
#include "archive/SqlStatement.h"
#include "archive/SqlText.h"
#include "core/PersianText.h"
#include "core/TextFolding.h"

#include <algorithm>
#include <QCollator>
#include <QVariant>

namespace {

// Shared by find and customer; customerFrom reads each of these by name, so a column added here
// must be read there too.
const QString kColumns =
    QStringLiteral("id, name, company, address, phone, national_id, economic_code, postal_code");

// Reads the row the select is on; the select must have listed every column of kColumns.
Customer customerFrom(const SqlStatement &select)
{
    Customer customer;
    customer.id = select.value(QStringLiteral("id")).toLongLong();
    customer.name = select.value(QStringLiteral("name")).toString();
    customer.company = select.value(QStringLiteral("company")).toString();
    customer.address = select.value(QStringLiteral("address")).toString();
    customer.phone = select.value(QStringLiteral("phone")).toString();
    customer.nationalId = select.value(QStringLiteral("national_id")).toString();
    customer.economicCode = select.value(QStringLiteral("economic_code")).toString();
    customer.postalCode = select.value(QStringLiteral("postal_code")).toString();
    return customer;
}

// The texts a customer is stored with, bound by their column names.
void bindTexts(SqlStatement &statement, const Customer &customer)
{
    // name_key must be built by nameKey, as the clash check in save builds it, or the check and
    // the unique index would judge names differently.
    statement.bind(QStringLiteral("name"), customer.name)
        .bind(QStringLiteral("company"), customer.company)
        .bind(QStringLiteral("address"), customer.address)
        .bind(QStringLiteral("phone"), customer.phone)
        .bind(QStringLiteral("national_id"), customer.nationalId)
        .bind(QStringLiteral("economic_code"), customer.economicCode)
        .bind(QStringLiteral("postal_code"), customer.postalCode)
        .bind(QStringLiteral("name_key"), Customers::nameKey(customer.name))
        .bind(QStringLiteral("company_key"), searchKey(customer.company));
}

bool allDigits(const QString &text)
{
    // Persian digits count once made ASCII, so «۰۱۲۳۴۵۶۷۸۹» passes; an empty text is not all
    // digits.
    const QString ascii = PersianText::withAsciiDigits(text);
    return !ascii.isEmpty() &&
           std::all_of(ascii.begin(), ascii.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString sameCustomerProblem()
{
    return QStringLiteral("مشتری دیگری با همین نام ثبت شده است");
}

// A customer in the order the lists show: those whose name begins with the search text
// first (group 0), then by name as a Persian reader sorts names, then company, then id.
struct Listed
{
    // 0 when the name begins with the search text, 1 when the match is elsewhere.
    int group = 0;
    Customer customer;
    // Built once per customer so the sort does not collate the same texts at each comparison.
    QCollatorSortKey nameKey;
    QCollatorSortKey companyKey;
};

QCollator nameCollator()
{
    QCollator collator{QLocale(QLocale::Persian, QLocale::Iran)};
    // «شعبه 2» before «شعبه 10», whatever the digits.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

void sortListed(QList<Listed> &listed)
{
    // The id breaks the last tie, so two entries alike in name and company still list in one fixed
    // order despite std::sort not being stable.
    std::sort(listed.begin(), listed.end(), [](const Listed &a, const Listed &b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (const int byName = a.nameKey.compare(b.nameKey))
            return byName < 0;
        if (const int byCompany = a.companyKey.compare(b.companyKey))
            return byCompany < 0;
        return a.customer.id < b.customer.id;
    });
}

} // namespace

QString Customers::problem(const Customer &customer)
{
    // A name of only blanks is refused, since save trims it away.
    if (customer.name.trimmed().isEmpty())
        return QStringLiteral("نام مشتری را بنویسید");
    // Checked only when given: «12345» fails on length, «12345678ab» on digits.
    if (!customer.nationalId.isEmpty() &&
        (!allDigits(customer.nationalId) || customer.nationalId.size() != 10))
        return QStringLiteral("شناسه ملی باید ده رقم باشد");
    if (!customer.economicCode.isEmpty() && !allDigits(customer.economicCode))
        return QStringLiteral("کد اقتصادی فقط رقم است");
    if (!customer.postalCode.isEmpty() &&
        (!allDigits(customer.postalCode) || customer.postalCode.size() != 10))
        return QStringLiteral("کد پستی باید ده رقم باشد");
    return {};
}

QString Customers::nameKey(const QString &name)
{
    return searchKey(name.trimmed());
}

bool Customers::fail()
{
    m_error = m_db.errorString();
    return false;
}

std::optional<QList<Customer>> Customers::find(const QString &text, int limit)
{
    m_error.clear();
    // Escaped after folding so that a typed % or _ matches itself; a text of only blanks gives an
    // empty key, which lists every customer.
    const QString key = SqlText::likeEscaped(searchKey(text.trimmed()));
    // Sorted here rather than by the engine: neither SQLite nor a PostgreSQL server without
    // ICU sorts Persian names as a reader does, and both must list them alike.
    QString sql = QStringLiteral("SELECT ") + kColumns;
    if (!key.isEmpty()) {
        // A match only in the company lands in group 1 after every name that begins with the key.
        sql += QStringLiteral(", CASE WHEN name_key LIKE :start ESCAPE '\\' THEN 0 ELSE 1 END AS listed_group"
                              " FROM customers WHERE name_key LIKE :anywhere ESCAPE '\\'"
                              " OR company_key LIKE :anywhere ESCAPE '\\'");
    } else {
        sql += QStringLiteral(", 0 AS listed_group FROM customers");
    }
    SqlStatement select(m_db, sql);
    if (!key.isEmpty()) {
        // start finds the key at the beginning of name_key, anywhere finds it at any place in name
        // or company.
        select.bind(QStringLiteral("start"), key + QLatin1Char('%'))
            .bind(QStringLiteral("anywhere"), QLatin1Char('%') + key + QLatin1Char('%'));
    }
    if (!select.exec()) {
        fail();
        return std::nullopt;
    }
    const QCollator collator = nameCollator();
    QList<Listed> listed;
    while (select.next()) {
        Customer customer = customerFrom(select);
        const QCollatorSortKey name = collator.sortKey(customer.name);
        const QCollatorSortKey company = collator.sortKey(customer.company);
        listed.append(
            {select.value(QStringLiteral("listed_group")).toInt(), std::move(customer), name, company});
    }
    sortListed(listed);
    // A limit of 0 or less keeps all; limit 5 with 12 matches keeps the first 5 after sorting.
    const qsizetype count = limit > 0 ? std::min<qsizetype>(limit, listed.size()) : listed.size();
    QList<Customer> found;
    found.reserve(count);
    for (qsizetype index = 0; index < count; ++index)
        found.append(std::move(listed[index].customer));
    return found;
}

std::optional<Customer> Customers::customer(qint64 id)
{
    m_error.clear();
    SqlStatement select(m_db, QStringLiteral("SELECT ") + kColumns +
                                  QStringLiteral(" FROM customers WHERE id = :id"));
    if (!select.bind(QStringLiteral("id"), qlonglong(id)).exec()) {
        fail();
        return std::nullopt;
    }
    // A statement that ran but found no row means the customer is gone, told apart from a database
    // failure.
    if (!select.next()) {
        m_error = QStringLiteral("این مشتری دیگر در فهرست نیست؛ شاید از جای دیگری حذف شده است");
        return std::nullopt;
    }
    return customerFrom(select);
}

bool Customers::save(Customer &customer)
{
    // An empty problem also clears any earlier error.
    m_error = problem(customer);
    if (!m_error.isEmpty())
        return false;
    if (!m_db.isOpen()) {
        m_error = QStringLiteral("پایگاه داده باز نیست");
        return false;
    }
    // The name and company are stored as typed, without the blanks around them, so that the
    // name means the same to the unique index and to the user.
    customer.name = customer.name.trimmed();
    customer.company = customer.company.trimmed();
    // Said in words before the index says it in the engine's: a clash is the common case.
    {
        // The customer's own id is left out, so saving a customer under its own name, even in
        // other letter forms, is not a clash.
        SqlStatement clash(
            m_db, QStringLiteral("SELECT 1 AS taken FROM customers WHERE name_key = :key AND id <> :id"));
        if (!clash.bind(QStringLiteral("key"), nameKey(customer.name))
                 .bind(QStringLiteral("id"), qlonglong(customer.id))
                 .exec())
            return fail();
        if (clash.next()) {
            m_error = sameCustomerProblem();
            return false;
        }
    }

    // The insert hands back the id the database assigned; the update is aimed at the stored id.
    SqlStatement statement(
        m_db,
        customer.id == 0
            ? QStringLiteral(
                  "INSERT INTO customers (name, company, address, phone, national_id, economic_code,"
                  " postal_code, name_key, company_key) VALUES (:name, :company, :address, :phone,"
                  " :national_id, :economic_code, :postal_code, :name_key, :company_key) RETURNING id")
            : QStringLiteral("UPDATE customers SET name = :name, company = :company, address = :address,"
                             " phone = :phone, national_id = :national_id, economic_code = :economic_code,"
                             " postal_code = :postal_code, name_key = :name_key, company_key = :company_key"
                             " WHERE id = :id"));
    bindTexts(statement, customer);
    if (customer.id != 0)
        statement.bind(QStringLiteral("id"), qlonglong(customer.id));
    if (!statement.exec()) {
        // Another counter stored the same name between the check and now.
        if (m_db.lastFailure() == Database::Failure::UniqueViolation)
            m_error = sameCustomerProblem();
        else
            m_error = m_db.errorString();
        return false;
    }
    if (customer.id == 0) {
        if (!statement.next()) {
            m_error = QStringLiteral("پایگاه داده شماره مشتری تازه را برنگرداند");
            return false;
        }
        // Set on the caller's customer, so a second save of it updates rather than inserts.
        customer.id = statement.value(QStringLiteral("id")).toLongLong();
    } else if (statement.rowsAffected() == 0) {
        m_error = QStringLiteral("این مشتری دیگر در فهرست نیست؛ شاید از جای دیگری حذف شده است");
        return false;
    }
    return true;
}

bool Customers::remove(qint64 id)
{
    m_error.clear();
    SqlStatement statement(m_db, QStringLiteral("DELETE FROM customers WHERE id = :id"));
    // Deleting an id that is not there still succeeds.
    if (!statement.bind(QStringLiteral("id"), qlonglong(id)).exec())
        return fail();
    return true;
}
