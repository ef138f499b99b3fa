/*
 * Keeps the goods catalogue in a database table, with m_goods and m_ids as parallel in-memory
 * lists where m_ids[i] is the row id of m_goods[i]. Every edit or delete goes through changeSeen,
 * whose statement only matches the row if it still holds the values last read. After each change,
 * reload re-reads the table in id order, carries order counts across by row id, and sets
 * m_reloaded when the result differs from what the change alone should have produced. buy deducts
 * all ordered goods in one transaction, while importFile and exportFile move the catalogue to and
 * from the goods file format.
 */
#include "archive/DatabaseGoodsStore.h"

#include "archive/Database.h"
#include "archive/SqlStatement.h"
#include "core/PersianText.h"
#include "core/SafeFile.h"
#include "core/WholeNumber.h"
#include "core/Windows1256.h"
#include "warehouse/GoodsStore.h"

#include <algorithm>
#include <QBuffer>
#include <QHash>
#include <QLockFile>
#include <QVariant>

namespace {

// Set as the error when a guarded update or delete matched no row, after the list has already been
// re-read to show the other program's version.
const QString kGone = QStringLiteral(
    "این کالا در این میان در برنامه دیگری تغییر کرده یا پاک شده است. فهرست تازه شد و چیزی تغییر نکرد.");
// As long as the goods file's own store waits for another copy's write.
constexpr int kLockWaitMs = 10000;

// Wraps each name in guillemets and joins them, so {"a","b"} gives «a»، «b»; an empty list gives
// «».
QString quotedList(const QStringList &names)
{
    return QStringLiteral("«%1»").arg(names.join(QStringLiteral("»، «")));
}

// The name as the goods file keeps it: at most 20 code-page bytes.
QString fileName(const QString &name)
{
    // Round-trips the name through the code page with the 20-byte cap, giving what a goods file
    // would hold for it; importFile compares stored names with file names in this form.
    return Windows1256::decode(Windows1256::encode(name, GoodsStore::NameSize));
}

qsizetype characters(const QString &text)
{
    // Counts code points rather than UTF-16 units, so a character outside the Basic Multilingual
    // Plane counts as one toward NameLimit.
    return text.toUcs4().size();
}

// Shared by appendGoods and importFile; the id column is left for the database to assign.
const QString kInsert =
    QStringLiteral("INSERT INTO goods (code, name, price, stock) VALUES (:code, :name, :price, :stock)");

// The goods' own columns, bound by their names.
SqlStatement &bindGoods(SqlStatement &statement, const TDataMem &goods)
{
    // Returns the statement so callers can chain exec or further binds. Count, the order count, is
    // not bound because it lives only in memory.
    return statement.bind(QStringLiteral("code"), qlonglong(goods.Code))
        .bind(QStringLiteral("name"), goods.Name)
        .bind(QStringLiteral("price"), qlonglong(goods.Price))
        .bind(QStringLiteral("stock"), qlonglong(goods.CountEx));
}

} // namespace

DatabaseGoodsStore::DatabaseGoodsStore(Database &database, QLocale locale)
    : GoodsCatalogue(std::move(locale)), m_db(database)
{
}

// Appends the database's last error text, so it must be built before anything that could replace
// that error; buy builds it before its rollback for this reason.
QString DatabaseGoodsStore::failure(const QString &what) const
{
    return QStringLiteral("کالاها در پایگاه داده %1: %2.").arg(what, m_db.errorString());
}

// ORDER BY id gives the order in which the goods were added. Rows are appended to *rows, and Count
// keeps its default because the table has no order column.
bool DatabaseGoodsStore::readRows(QList<Row> *rows, QString *error)
{
    SqlStatement select(m_db, QStringLiteral("SELECT id, code, name, price, stock FROM goods ORDER BY id"));
    if (!select.exec()) {
        *error = failure(QStringLiteral("خوانده نشد"));
        return false;
    }
    while (select.next()) {
        Row row;
        row.id = select.value(QStringLiteral("id")).toLongLong();
        // The code column is read as a 64-bit value and narrowed back to the 32-bit Code.
        row.goods.Code = quint32(select.value(QStringLiteral("code")).toLongLong());
        row.goods.Name = select.value(QStringLiteral("name")).toString();
        row.goods.Price = select.value(QStringLiteral("price")).toLongLong();
        row.goods.CountEx = select.value(QStringLiteral("stock")).toLongLong();
        rows->append(row);
    }
    return true;
}

// Rebuilds both lists from the table. Order counts follow their row id, so a row deleted elsewhere
// drops its count and a row new to this list starts at 0. An empty expected list against a
// non-empty table sets m_reloaded. A failed read leaves both lists and m_reloaded untouched.
bool DatabaseGoodsStore::reload(const QList<TDataMem> &expected, QString *error)
{
    QList<Row> rows;
    if (!readRows(&rows, error))
        return false;
    QHash<qint64, qint64> counts;
    for (int i = 0; i < m_goods.size() && i < m_ids.size(); ++i)
        counts.insert(m_ids.at(i), m_goods.at(i).Count);
    QList<TDataMem> fresh;
    QList<qint64> ids;
    for (Row &row : rows) {
        row.goods.Count = counts.value(row.id, 0);
        fresh.append(row.goods);
        ids.append(row.id);
    }
    // std::equal is only reached once the sizes match, so it never reads past the end of expected.
    const bool asExpected = fresh.size() == expected.size() &&
                            std::equal(fresh.cbegin(), fresh.cend(), expected.cbegin(),
                                       [](const TDataMem &a, const TDataMem &b) { return sameGoods(a, b); });
    if (!asExpected)
        m_reloaded = true;
    m_goods = fresh;
    m_ids = ids;
    return true;
}

// The lists are cleared first so no stale counts carry over. The empty expected list would mark
// any non-empty table as changed, so m_reloaded is cleared afterwards: a first load is not another
// counter's change.
bool DatabaseGoodsStore::load(QString *error)
{
    m_goods.clear();
    m_ids.clear();
    const bool loaded = reload({}, error);
    m_reloaded = false;
    return loaded;
}

bool DatabaseGoodsStore::refresh(QString *error)
{
    // With the current list as expected, m_reloaded is set only when the table now differs from
    // what is shown.
    return reload(m_goods, error);
}

std::optional<QString> DatabaseGoodsStore::storedName(const QString &name, QString *error) const
{
    // The limit is in code points, so a 100-character name passes and a 101-character one is
    // refused, with both numbers in the message.
    if (characters(name) > NameLimit) {
        *error =
            QStringLiteral(
                "نام کالا %1 نویسه است؛ بیش از %2 نویسه پذیرفته نمی‌شود.")
                .arg(characters(name))
                .arg(NameLimit);
        return std::nullopt;
    }
    return name;
}

std::optional<qint64> DatabaseGoodsStore::storedCount(const QString &text, const QString &field,
                                                      QString *error) const
{
    // Accepts the 64-bit range that the stock column holds, without the goods file's 16-bit limit;
    // a failure takes the base class's conversionError text.
    const auto value = WholeNumber::readWide(text);
    if (!value)
        *error = conversionError(text, field);
    return value;
}

// Once the insert succeeds the result is true even if the re-read fails. The expected list ends
// with the new item, so rows added meanwhile by other counters set m_reloaded.
bool DatabaseGoodsStore::appendGoods(const TDataMem &item, QString *error)
{
    SqlStatement insert(m_db, kInsert);
    if (!bindGoods(insert, item).exec()) {
        *error = failure(QStringLiteral("ذخیره نشد"));
        return false;
    }
    QList<TDataMem> expected = m_goods;
    expected.append(item);
    reload(expected, error); // the goods are saved; a failed reading shows at the next change
    return true;
}

// index must be valid in both m_goods and m_ids. With item null, only the id and seen_ parameters
// are bound, which suits a DELETE. A row edited or deleted elsewhere since the last read no longer
// matches the seen values, so it is left alone.
bool DatabaseGoodsStore::changeSeen(const QString &statement, const TDataMem *item, int index, bool *touched,
                                    QString *error)
{
    const TDataMem &seen = m_goods.at(index);
    SqlStatement change(m_db, statement +
                                  QStringLiteral(" WHERE id = :id AND code = :seen_code AND name = :seen_name"
                                                 " AND price = :seen_price AND stock = :seen_stock"));
    if (item)
        bindGoods(change, *item);
    change.bind(QStringLiteral("id"), m_ids.at(index))
        .bind(QStringLiteral("seen_code"), qlonglong(seen.Code))
        .bind(QStringLiteral("seen_name"), seen.Name)
        .bind(QStringLiteral("seen_price"), qlonglong(seen.Price))
        .bind(QStringLiteral("seen_stock"), qlonglong(seen.CountEx));
    if (!change.exec()) {
        *error = failure(QStringLiteral("ذخیره نشد"));
        return false;
    }
    *touched = change.rowsAffected() == 1;
    return true;
}

bool DatabaseGoodsStore::updateGoods(int index, const TDataMem &item, QString *error)
{
    bool touched = false;
    if (!changeSeen(
            QStringLiteral("UPDATE goods SET code = :code, name = :name, price = :price, stock = :stock"),
            &item, index, &touched, error))
        return false;
    // The empty expected list makes reload set m_reloaded whenever the table has rows, and the
    // list now shows the current row; any reload error is then replaced by kGone.
    if (!touched) {
        reload({}, error);
        *error = kGone;
        return false;
    }
    // The item's Count is kept as typed, and reload carries it over by row id, so expected matches
    // unless another row changed.
    m_goods[index] = item; // its order count as typed
    reload(m_goods, error);
    return true;
}

bool DatabaseGoodsStore::remove(int index, QString *error)
{
    // An index out of range returns false without writing *error.
    if (index < 0 || index >= m_goods.size())
        return false;
    bool touched = false;
    if (!changeSeen(QStringLiteral("DELETE FROM goods"), nullptr, index, &touched, error))
        return false;
    if (!touched) {
        reload({}, error);
        *error = kGone;
        return false;
    }
    // The expected list is the current one without the removed goods; differences from other
    // counters set m_reloaded.
    QList<TDataMem> expected = m_goods;
    expected.removeAt(index);
    reload(expected, error);
    return true;
}

// Only goods with a positive order count take part. Each deduction needs the row's code, name and
// price unchanged and stock at least the order, so stock never goes below zero. A shortfall, a
// changed row or a failed statement rolls back every deduction.
bool DatabaseGoodsStore::buy(QString *error)
{
    // In the order of the rows, so that two counters lock shared goods in the same order and
    // never wait for each other in a circle.
    QList<int> ordered;
    for (int i = 0; i < m_goods.size(); ++i) {
        if (m_goods.at(i).Count > 0)
            ordered.append(i);
    }
    // Sorts list positions by row id; for example, positions 0, 1 and 2 with ids 7, 3 and 5 are
    // deducted in the order 1, 2, 0.
    std::sort(ordered.begin(), ordered.end(), [this](int a, int b) { return m_ids.at(a) < m_ids.at(b); });
    if (!m_db.begin()) {
        *error = failure(QStringLiteral("ذخیره نشد"));
        return false;
    }
    QStringList changed;
    QStringList notEnoughStock;
    bool failed = false;
    for (const int i : ordered) {
        const TDataMem &item = m_goods.at(i);
        // The deduction holds the row until the end of the transaction; a second counter's
        // deduction of the same goods waits and then sees this one's stock.
        SqlStatement deduct(m_db, QStringLiteral("UPDATE goods SET stock = stock - :count WHERE id = :id"
                                                 " AND code = :code AND name = :name AND price = :price"
                                                 " AND stock >= :count"));
        deduct.bind(QStringLiteral("count"), qlonglong(item.Count))
            .bind(QStringLiteral("id"), m_ids.at(i))
            .bind(QStringLiteral("code"), qlonglong(item.Code))
            .bind(QStringLiteral("name"), item.Name)
            .bind(QStringLiteral("price"), qlonglong(item.Price));
        if (!deduct.exec()) {
            failed = true;
            break;
        }
        // No affected row means either the stock fell short or the row changed; the following
        // SELECT tells the two apart.
        if (deduct.rowsAffected() == 1)
            continue;
        SqlStatement now(m_db, QStringLiteral("SELECT code, name, price, stock FROM goods WHERE id = :id"));
        if (!now.bind(QStringLiteral("id"), m_ids.at(i)).exec()) {
            failed = true;
            break;
        }
        // A missing row, or a different code, name or price, counts as changed. Otherwise only the
        // stock fell short, and the message shows the current stock beside the order.
        if (now.next() && quint32(now.value(QStringLiteral("code")).toLongLong()) == item.Code &&
            now.value(QStringLiteral("name")).toString() == item.Name &&
            now.value(QStringLiteral("price")).toLongLong() == item.Price)
            notEnoughStock.append(QStringLiteral("«%1» (موجودی %2، سفارش %3)")
                                      .arg(item.Name)
                                      .arg(now.value(QStringLiteral("stock")).toLongLong())
                                      .arg(item.Count));
        else
            changed.append(item.Name);
    }
    // Only a failed statement breaks the loop; shortfalls and changes keep being collected, so the
    // message names every goods at fault.
    if (failed || !changed.isEmpty() || !notEnoughStock.isEmpty()) {
        const QString reason = failed ? failure(QStringLiteral("ذخیره نشد")) : QString();
        m_db.rollback();
        QString ignored;
        // The empty expected list sets m_reloaded so the list shows current stock; the reload's
        // own error is dropped in favour of the purchase's.
        reload({}, &ignored);
        if (failed) {
            *error = reason;
            return false;
        }
        QStringList parts;
        if (!notEnoughStock.isEmpty())
            parts.append(QStringLiteral("موجودی این کالاها برای این خرید کافی نیست: %1.")
                             .arg(notEnoughStock.join(QStringLiteral("، "))));
        if (!changed.isEmpty())
            parts.append(
                QStringLiteral("این کالاهای سفارش داده شده در این میان در برنامه دیگری تغییر کرده یا "
                               "پاک شده‌اند: %1.")
                    .arg(quotedList(changed)));
        parts.append(QStringLiteral("چیزی از موجودی کم نشد؛ سفارش را دوباره بررسی کنید."));
        *error = parts.join(QLatin1Char('\n'));
        return false;
    }
    // If the commit fails, the rollback leaves no deduction in place and the user is told nothing
    // was saved.
    if (!m_db.commit()) {
        *error = failure(QStringLiteral("ذخیره نشد"));
        m_db.rollback();
        return false;
    }
    // Each order is subtracted from the shown stock, so stock 10 with order 3 expects 7; another
    // counter's purchase of the same goods makes the read differ and sets m_reloaded.
    QList<TDataMem> expected = m_goods;
    for (const int i : ordered)
        expected[i].CountEx -= expected.at(i).Count;
    QString ignored;
    reload(expected, &ignored); // the purchase stands; the list shows it when next read
    return true;
}

// Reads the whole file up to MaxFileSize and decodes all goods or none. Then, in one transaction,
// each file goods takes an unused row with the same code, or is inserted if none is left.
bool DatabaseGoodsStore::importFile(const QString &path, ImportCounts *counts, QString *error)
{
    const auto fileFailure = [&path](const QString &reason) {
        return QStringLiteral("پرونده کالاها «%1» خوانده نشد: %2.")
            .arg(PersianText::displayPath(path), reason);
    };
    QByteArray bytes;
    QString reason;
    const SafeFile::ReadResult read = SafeFile::read(path, GoodsStore::MaxFileSize, &bytes, &reason);
    if (read != SafeFile::ReadResult::Read) {
        *error = fileFailure(read == SafeFile::ReadResult::Missing
                                 ? QStringLiteral("چنین پرونده‌ای نیست")
                                 : reason);
        return false;
    }
    QList<TDataMem> goods;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // A file cut short is not taken in part: the user would not know which goods are missing.
    if (!GoodsStore::decode(&buffer, goods, &reason)) {
        *error = fileFailure(reason) + QStringLiteral(" چیزی وارد نشد.");
        return false;
    }
    *counts = {};
    QList<Row> rows;
    // If begin fails, done is false and *error is still unset; the check after the loop writes the
    // generic failure.
    bool done = m_db.begin() && readRows(&rows, error);
    QList<bool> taken(rows.size(), false);
    // Both statements are prepared once and bound again for each goods.
    SqlStatement update(m_db, QStringLiteral("UPDATE goods SET name = :name, price = :price, stock = :stock"
                                             " WHERE id = :id"));
    SqlStatement insert(m_db, kInsert);
    for (int g = 0; done && g < goods.size(); ++g) {
        const TDataMem &item = goods.at(g);
        int match = -1;
        // With rows of code 5 named "A" and "B" and a file goods of code 5 named "B", "A" is held
        // first and then replaced by the exact match "B". Two file goods with the same code take
        // different rows because taken marks each row used.
        for (int r = 0; r < rows.size(); ++r) {
            if (taken.at(r) || rows.at(r).goods.Code != item.Code)
                continue;
            if (match < 0)
                match = r;
            if (fileName(rows.at(r).goods.Name) == item.Name) {
                match = r;
                break;
            }
        }
        if (match >= 0) {
            taken[match] = true;
            // A name the file had to cut keeps its whole form.
            const QString &known = rows.at(match).goods.Name;
            // If the stored full name cuts down to the file's name, the full name stays; otherwise
            // the file's name replaces it.
            done = update.bind(QStringLiteral("name"), fileName(known) == item.Name ? known : item.Name)
                       .bind(QStringLiteral("price"), qlonglong(item.Price))
                       .bind(QStringLiteral("stock"), qlonglong(item.CountEx))
                       .bind(QStringLiteral("id"), rows.at(match).id)
                       .exec();
            // The counts also rise for a statement that failed, but the failure path resets them
            // to zero.
            ++counts->updated;
        } else {
            done = bindGoods(insert, item).exec();
            ++counts->added;
        }
    }
    if (!done || !m_db.commit()) {
        // When done is true the commit failed, so the generic message is written; when done is
        // false, a message that readRows already set is kept.
        if (error->isEmpty() || done)
            *error = failure(QStringLiteral("ذخیره نشد"));
        m_db.rollback();
        *counts = {};
        return false;
    }
    QString ignored;
    reload({}, &ignored);
    // m_reloaded is forced on, because the list now shows the imported goods.
    m_reloaded = true;
    return true;
}

// Reads the table afresh rather than using m_goods. Stock must fit signed 16 bits, -32768 to
// 32767; a stock of 40000 is listed and nothing is written. Names longer than NameSize bytes in
// the code page are still written, cut by encode, and reported in cutNames.
bool DatabaseGoodsStore::exportFile(const QString &path, QStringList *cutNames, QString *error)
{
    QList<Row> rows;
    if (!readRows(&rows, error))
        return false;
    QList<TDataMem> goods;
    QStringList tooMuch;
    cutNames->clear();
    for (const Row &row : rows) {
        if (row.goods.CountEx < -32768 || row.goods.CountEx > 32767)
            tooMuch.append(QStringLiteral("«%1» (%2)").arg(row.goods.Name).arg(row.goods.CountEx));
        if (Windows1256::encode(row.goods.Name).size() > GoodsStore::NameSize)
            cutNames->append(row.goods.Name);
        goods.append(row.goods);
    }
    if (!tooMuch.isEmpty()) {
        *error =
            QStringLiteral(
                "موجودی این کالاها در پرونده کالاها (از 32768- تا 32767) جا نمی‌شود و چیزی "
                "نوشته نشد: %1.")
                .arg(tooMuch.join(QStringLiteral("، ")));
        cutNames->clear();
        return false;
    }
    // Counters that keep their goods in this file may be writing it.
    const auto writeFailure = [&path](const QString &reason) {
        return QStringLiteral("پرونده کالاها «%1» ذخیره نشد: %2.")
            .arg(PersianText::displayPath(path), reason);
    };
    // The lock file sits beside the goods file. LockFailedError means another holder kept it past
    // kLockWaitMs; any other error points at the lock's location. The lock is released when lock
    // goes out of scope after the write.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) {
        *error =
            writeFailure(lock.error() == QLockFile::LockFailedError
                             ? QStringLiteral("برنامه دیگری در حال نوشتن آن است؛ کمی بعد دوباره امتحان کنید")
                             : SafeFile::placeProblem(path + QStringLiteral(".lock")));
        cutNames->clear();
        return false;
    }
    QString reason;
    if (!SafeFile::write(path, GoodsStore::encode(goods), &reason)) {
        *error = writeFailure(reason);
        cutNames->clear();
        return false;
    }
    return true;
}
