#include "archive/Customers.h"

#include "archive/SqlText.h"

#include "archive/Archive.h"
#include "archive/Database.h"
#include "core/PersianText.h"

#include <algorithm>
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
    return QStringLiteral("مشتری دیگری با همین نام و همین شرکت ثبت شده است");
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

bool Customers::fail()
{
    m_error = m_db.errorString();
    return false;
}

std::optional<QList<Customer>> Customers::find(const QString &text, int limit)
{
    m_error.clear();
    const QString key = SqlText::likeEscaped(Archive::searchKey(text.trimmed()));
    QString sql = QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM customers");
    QVariantList values;
    if (!key.isEmpty()) {
        sql += QStringLiteral(" WHERE name_key LIKE ? ESCAPE '\\' OR company_key LIKE ? ESCAPE '\\'"
                              " ORDER BY CASE WHEN name_key LIKE ? ESCAPE '\\' THEN 0 ELSE 1 END,");
        const QString anywhere = QLatin1Char('%') + key + QLatin1Char('%');
        values = {anywhere, anywhere, key + QLatin1Char('%')};
    } else {
        sql += QStringLiteral(" ORDER BY");
    }
    sql += QStringLiteral(" name_key, company_key, id");
    if (limit > 0) {
        sql += QStringLiteral(" LIMIT ?");
        values.append(limit);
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
    QList<Customer> found;
    while (select.next())
        found.append(customerFrom(select));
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
    // pair means the same to the unique index and to the user.
    customer.name = customer.name.trimmed();
    customer.company = customer.company.trimmed();
    // Said in words before the index says it in the engine's: a clash is the common case.
    QSqlQuery statement = m_db.query();
    statement.prepare(QStringLiteral("SELECT 1 FROM customers WHERE name = ? AND company = ? AND id <> ?"));
    statement.addBindValue(SqlText::value(customer.name));
    statement.addBindValue(SqlText::value(customer.company));
    statement.addBindValue(qlonglong(customer.id));
    if (!m_db.exec(statement))
        return fail();
    if (statement.next()) {
        m_error = sameCustomerProblem();
        return false;
    }
    statement.finish();

    const QVariantList values{SqlText::value(customer.name),       SqlText::value(customer.company),
                              SqlText::value(customer.address),    SqlText::value(customer.phone),
                              SqlText::value(customer.nationalId), SqlText::value(customer.economicCode),
                              SqlText::value(customer.postalCode), Archive::searchKey(customer.name),
                              Archive::searchKey(customer.company)};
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
        // Another counter stored the same pair between the check and now.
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
