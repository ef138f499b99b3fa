/*
 * Holds archive entries waiting to be filed in the filing_queue table, each stored as compact JSON
 * and keyed by absolute file path, so a newer save of the same file replaces the waiting one.
 * toJson and fromJson convert an ArchiveEntry field by field through the header and row field
 * tables of InvoiceFields. flushInto reads the waiting rows in id order, files each into the
 * Archive, and deletes a row only while its JSON is unchanged. An entry that can never be filed is
 * set aside instead. Each public call clears m_error and sets it from the database on failure.
 */
#include "archive/FilingQueue.h"

#include "archive/Database.h"
#include "archive/SqlStatement.h"
#include "invoice/InvoiceFields.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

namespace {

// Amounts as decimal text: a JSON number would lose digits beyond 2^53.
QJsonValue amountJson(const std::optional<qint64> &amount)
{
    // A missing amount becomes JSON null; 12345678901234567 becomes the text "12345678901234567".
    return amount ? QJsonValue(QString::number(*amount)) : QJsonValue();
}

// An outer nullopt means unreadable, while an inner nullopt means the amount was absent. A number
// or other non-string value reads as empty text, fails toLongLong and counts as unreadable.
std::optional<std::optional<qint64>> amountFrom(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return std::optional<qint64>();
    bool ok = false;
    const qint64 amount = value.toString().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return std::optional<qint64>(amount);
}

} // namespace

QByteArray FilingQueue::toJson(const ArchiveEntry &entry)
{
    QJsonObject object;
    // Only header fields that have a queue key are written, each under that key.
    for (const InvoiceFields::HeaderField &field : InvoiceFields::header()) {
        if (field.queueKey)
            object.insert(QLatin1String(field.queueKey), entry.content.*field.member);
    }
    // A row is an array of its texts in the order of the row fields.
    QJsonArray rows;
    for (const auto &row : entry.content.items) {
        QJsonArray cells;
        for (const InvoiceFields::RowField &field : InvoiceFields::rows())
            cells.append(row[size_t(field.cell)]);
        rows.append(cells);
    }
    object.insert(QLatin1String("rows"), rows);
    object.insert(QLatin1String("finalAmount"), amountJson(entry.finalAmount));
    object.insert(QLatin1String("rowsTotal"), amountJson(entry.rowsTotal));
    object.insert(QLatin1String("path"), entry.filePath);
    object.insert(QLatin1String("checksum"), entry.checksum);
    // Written in UTC with milliseconds, so fromJson reads back the same instant.
    object.insert(QLatin1String("filedAt"), entry.filedAt.toUTC().toString(Qt::ISODateWithMs));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ArchiveEntry> FilingQueue::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    ArchiveEntry entry;
    for (const InvoiceFields::HeaderField &field : InvoiceFields::header()) {
        if (field.queueKey)
            entry.content.*field.member = object.value(QLatin1String(field.queueKey)).toString();
    }
    const std::span<const InvoiceFields::RowField> rowFields = InvoiceFields::rows();
    // A missing "rows" reads as an empty array and gives no items. A row with the wrong number of
    // cells rejects the whole entry.
    for (const QJsonValue &rowValue : object.value(QLatin1String("rows")).toArray()) {
        const QJsonArray cells = rowValue.toArray();
        if (cells.size() != qsizetype(rowFields.size()))
            return std::nullopt;
        std::array<QString, 5> row;
        // Array position i goes into the cell named by the i-th row field, which reverses toJson's
        // order.
        for (size_t i = 0; i < rowFields.size(); ++i)
            row[size_t(rowFields[i].cell)] = cells.at(qsizetype(i)).toString();
        entry.content.items.append(row);
    }
    const auto finalAmount = amountFrom(object.value(QLatin1String("finalAmount")));
    const auto rowsTotal = amountFrom(object.value(QLatin1String("rowsTotal")));
    if (!finalAmount || !rowsTotal)
        return std::nullopt;
    entry.finalAmount = *finalAmount;
    entry.rowsTotal = *rowsTotal;
    entry.filePath = object.value(QLatin1String("path")).toString();
    entry.checksum = object.value(QLatin1String("checksum")).toString();
    entry.filedAt =
        QDateTime::fromString(object.value(QLatin1String("filedAt")).toString(), Qt::ISODateWithMs);
    // A time whose UTC form falls outside the years 1 to 9999 could not be written back.
    if (entry.filePath.isEmpty() || !entry.filedAt.isValid() ||
        entry.filedAt.toUTC().toString(Qt::ISODateWithMs).isEmpty())
        return std::nullopt;
    return entry;
}

bool FilingQueue::add(const ArchiveEntry &entry)
{
    m_error.clear();
    ArchiveEntry waiting = entry;
    // An absolute path means the same file reached through different relative paths shares one
    // queue row under the ON CONFLICT key.
    waiting.filePath = QFileInfo(entry.filePath).absoluteFilePath();
    // The time of the save, not of the later filing.
    if (!waiting.filedAt.isValid())
        waiting.filedAt = QDateTime::currentDateTimeUtc();
    // Replacing a row also clears set_aside, so a file set aside earlier is tried again with its
    // new content.
    SqlStatement statement(
        m_db, QStringLiteral("INSERT INTO filing_queue (file_path, entry, queued_at)"
                             " VALUES (:path, :entry, :at) ON CONFLICT (file_path)"
                             " DO UPDATE SET entry = excluded.entry, queued_at = excluded.queued_at,"
                             " set_aside = '', set_aside_at = ''"));
    statement.bind(QStringLiteral("path"), waiting.filePath)
        .bind(QStringLiteral("entry"), QString::fromUtf8(toJson(waiting)))
        .bind(QStringLiteral("at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    if (!statement.exec()) {
        m_error = m_db.errorString();
        return false;
    }
    return true;
}

std::optional<qint64> FilingQueue::count()
{
    m_error.clear();
    // Set-aside rows are not counted; nullopt means the query failed and m_error holds the reason.
    SqlStatement select(m_db,
                        QStringLiteral("SELECT COUNT(*) AS waiting FROM filing_queue WHERE set_aside = ''"));
    if (!select.exec() || !select.next()) {
        m_error = m_db.errorString();
        return std::nullopt;
    }
    return select.value(QStringLiteral("waiting")).toLongLong();
}

std::optional<QList<FilingQueue::SetAside>> FilingQueue::setAside()
{
    m_error.clear();
    SqlStatement select(
        m_db,
        QStringLiteral("SELECT file_path, set_aside FROM filing_queue WHERE set_aside <> '' ORDER BY id"));
    if (!select.exec()) {
        m_error = m_db.errorString();
        return std::nullopt;
    }
    QList<SetAside> result;
    while (select.next())
        result.append({select.value(QStringLiteral("file_path")).toString(),
                       select.value(QStringLiteral("set_aside")).toString()});
    return result;
}

// Also matching the entry text means a row replaced by a newer save meanwhile is not marked. The
// result is true even when no row matched.
bool FilingQueue::markSetAside(const QVariant &id, const QString &json, const QString &reason)
{
    SqlStatement mark(m_db, QStringLiteral("UPDATE filing_queue SET set_aside = :reason, set_aside_at = :at"
                                           " WHERE id = :id AND entry = :entry"));
    mark.bind(QStringLiteral("reason"), reason)
        .bind(QStringLiteral("at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
        .bind(QStringLiteral("id"), id)
        .bind(QStringLiteral("entry"), json);
    if (mark.exec())
        return true;
    m_error = m_db.errorString();
    return false;
}

FilingQueue::Flushed FilingQueue::flushInto(Archive &archive, const std::function<bool()> &stopped)
{
    m_error.clear();
    Flushed result;
    struct Waiting
    {
        QVariant id;
        QString path;
        QString json;
    };
    QList<Waiting> waiting;
    {
        // The select ends with its scope, before any entry is filed.
        SqlStatement select(
            m_db,
            QStringLiteral("SELECT id, file_path, entry FROM filing_queue WHERE set_aside = '' ORDER BY id"));
        if (!select.exec()) {
            m_error = result.error = m_db.errorString();
            return result;
        }
        while (select.next())
            waiting.append({select.value(QStringLiteral("id")),
                            select.value(QStringLiteral("file_path")).toString(),
                            select.value(QStringLiteral("entry")).toString()});
    }
    for (const Waiting &item : waiting) {
        // Stopping leaves the remaining rows waiting and complete at its default, with no error
        // set.
        if (stopped && stopped())
            return result;
        const std::optional<ArchiveEntry> entry = fromJson(item.json.toUtf8());
        // Refused for what it holds, or unreadable: it would be refused again and hold up the
        // rest for ever, so it is kept aside for a person to see.
        QString refusal;
        if (!entry) {
            refusal = QStringLiteral("نوشته نوبت بایگانی خوانده نشد");
        } else if (!archive.fileInvoice(*entry)) {
            // A failure that is not about the content, such as the database being unreachable,
            // stops the flush and keeps the entry waiting for the next attempt.
            if (!archive.refusedForContent()) {
                result.error = archive.errorString();
                return result;
            }
            refusal = archive.errorString();
        }
        if (!refusal.isEmpty()) {
            if (!markSetAside(item.id, item.json, refusal)) {
                result.error = m_error;
                return result;
            }
            result.setAside.append({item.path, refusal});
            continue;
        }
        // Only the entry filed: a newer save of the same file that came meanwhile stays.
        SqlStatement remove(m_db,
                            QStringLiteral("DELETE FROM filing_queue WHERE id = :id AND entry = :entry"));
        // If a newer save replaced the row meanwhile, the delete matches nothing, the newer row
        // stays, and this entry still counts as filed.
        if (!remove.bind(QStringLiteral("id"), item.id).bind(QStringLiteral("entry"), item.json).exec()) {
            m_error = result.error = m_db.errorString();
            return result;
        }
        ++result.filed;
    }
    // complete holds only if the count succeeds and finds no waiting row; a save added during the
    // flush makes it false.
    const std::optional<qint64> left = count();
    result.complete = left && *left == 0;
    return result;
}
