#include "archive/Customers.h"

#include "archive/SqlText.h"

#include "archive/Archive.h"
#include "archive/Database.h"
#include "core/PersianText.h"

#include <algorithm>
#include <QCollator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QString kColumns =
    QStringLiteral("id, name, company, address, phone, national_id, economic_code, postal_code");

Customer customerFrom(const QSqlQuery &select)
{
    Customer customer;
    customer.id = select.value(0).toLongLong();
    customer.name = select.value(1).toString();
    customer.company = select.value(2).toString();
    customer.address = select.value(3).toString();
    customer.phone = select.value(4).toString();
    customer.nationalId = select.value(5).toString();
    customer.economicCode = select.value(6).toString();
    customer.postalCode = select.value(7).toString();
    return customer;
}

bool allDigits(const QString &text)
{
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
    int group = 0;
    Customer customer;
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

bool isUniqueViolation(const QSqlError &error)
{
    const QString text = (error.databaseText() + QLatin1Char(' ') + error.driverText()).toLower();
    return error.nativeErrorCode() == QLatin1String("23505") || text.contains(QLatin1String("unique")) ||
           text.contains(QLatin1String("duplicate key"));
}

} // namespace

QString Customers::problem(const Customer &customer)
{
    if (customer.name.trimmed().isEmpty())
        return QStringLiteral("نام مشتری را بنویسید");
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
    return Archive::searchKey(name.trimmed());
}

bool Customers::fail()
{
    m_error = m_db.errorString();
    return false;
}

std::optional<QList<Customer>> Customers::find(const QString &text, int limit)
{
    m_error.clear();
    const QString key = SqlText::likeEscaped(Archive::searchKey(text.trimmed()));
    // Sorted here rather than by the engine: neither SQLite nor a PostgreSQL server without
    // ICU sorts Persian names as a reader does, and both must list them alike.
    QString sql = QStringLiteral("SELECT ") + kColumns;
    QVariantList values;
    if (!key.isEmpty()) {
        sql += QStringLiteral(", CASE WHEN name_key LIKE ? ESCAPE '\\' THEN 0 ELSE 1 END FROM customers"
                              " WHERE name_key LIKE ? ESCAPE '\\' OR company_key LIKE ? ESCAPE '\\'");
        const QString anywhere = QLatin1Char('%') + key + QLatin1Char('%');
        values = {key + QLatin1Char('%'), anywhere, anywhere};
    } else {
        sql += QStringLiteral(", 0 FROM customers");
    }
    QSqlQuery select = m_db.query();
    select.setForwardOnly(true);
    select.prepare(sql);
    for (const QVariant &value : std::as_const(values))
        select.addBindValue(SqlText::bindable(value));
    if (!m_db.exec(select)) {
        fail();
        return std::nullopt;
    }
    const QCollator collator = nameCollator();
    QList<Listed> listed;
    while (select.next()) {
        Customer customer = customerFrom(select);
        const QCollatorSortKey name = collator.sortKey(customer.name);
        const QCollatorSortKey company = collator.sortKey(customer.company);
        listed.append({select.value(8).toInt(), std::move(customer), name, company});
    }
    sortListed(listed);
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
    QSqlQuery select = m_db.query();
    select.setForwardOnly(true);
    select.prepare(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM customers WHERE id = ?"));
    select.addBindValue(qlonglong(id));
    if (!m_db.exec(select)) {
        fail();
        return std::nullopt;
    }
    if (!select.next()) {
        m_error = QStringLiteral("این مشتری دیگر در فهرست نیست؛ شاید از جای دیگری حذف شده است");
        return std::nullopt;
    }
    return customerFrom(select);
}

bool Customers::save(Customer &customer)
{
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
    QSqlQuery statement = m_db.query();
    statement.prepare(QStringLiteral("SELECT 1 FROM customers WHERE name_key = ? AND id <> ?"));
    statement.addBindValue(SqlText::value(nameKey(customer.name)));
    statement.addBindValue(qlonglong(customer.id));
    if (!m_db.exec(statement))
        return fail();
    if (statement.next()) {
        m_error = sameCustomerProblem();
        return false;
    }
    statement.finish();

    const QVariantList values{SqlText::value(customer.name),
                              SqlText::value(customer.company),
                              SqlText::value(customer.address),
                              SqlText::value(customer.phone),
                              SqlText::value(customer.nationalId),
                              SqlText::value(customer.economicCode),
                              SqlText::value(customer.postalCode),
                              SqlText::value(nameKey(customer.name)),
                              SqlText::value(Archive::searchKey(customer.company))};
    if (customer.id == 0) {
        statement.prepare(QStringLiteral(
            "INSERT INTO customers (name, company, address, phone, national_id, economic_code,"
            " postal_code, name_key, company_key) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"));
    } else {
        statement.prepare(QStringLiteral(
            "UPDATE customers SET name = ?, company = ?, address = ?, phone = ?, national_id = ?,"
            " economic_code = ?, postal_code = ?, name_key = ?, company_key = ? WHERE id = ?"));
    }
    for (const QVariant &value : values)
        statement.addBindValue(SqlText::bindable(value));
    if (customer.id != 0)
        statement.addBindValue(qlonglong(customer.id));
    if (!statement.exec()) {
        // Another counter stored the same name between the check and now.
        if (isUniqueViolation(statement.lastError()))
            m_error = sameCustomerProblem();
        else
            m_error = m_db.reason(statement.lastError());
        return false;
    }
    if (customer.id == 0) {
        if (!statement.next()) {
            m_error = QStringLiteral("پایگاه داده شماره مشتری تازه را برنگرداند");
            return false;
        }
        customer.id = statement.value(0).toLongLong();
    } else if (statement.numRowsAffected() == 0) {
        m_error = QStringLiteral("این مشتری دیگر در فهرست نیست؛ شاید از جای دیگری حذف شده است");
        return false;
    }
    return true;
}

bool Customers::remove(qint64 id)
{
    m_error.clear();
    QSqlQuery statement = m_db.query();
    statement.prepare(QStringLiteral("DELETE FROM customers WHERE id = ?"));
    statement.addBindValue(qlonglong(id));
    if (!m_db.exec(statement))
        return fail();
    return true;
}
