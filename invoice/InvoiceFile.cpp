/*
 * Converts an invoice's content to and from the fixed-size records of the .KVT file, and reads and
 * writes whole files. records() lays the content out as TInvoiceRec values guided by the field
 * tables, and encodeRecord packs each one into RecordSize bytes of length-prefixed Windows-1256
 * text; encode joins the packed records together. Going the other way, decodeRecord and
 * Reader::read take the header record first, then the amounts record, then one record per item.
 * lostCharacters walks the same layout to report text the code page cannot hold. saveToFile builds
 * the whole file in memory before handing it to SafeFile, and loadFromFile reads it through
 * SafeFile before parsing.
 */
#include "invoice/InvoiceFile.h"

#include "core/SafeFile.h"
#include "core/Windows1256.h"
#include "invoice/InvoiceFields.h"

#include <QBuffer>
#include <QStringList>

namespace InvoiceFile {

namespace {

// Offsets of the five texts, each a length byte followed by its capacity: 0+1+70=71, 71+71=142,
// 142+1+40=183, 183+41=224, and 224+41=265, which is RecordSize.
constexpr int kLong1 = 0;
constexpr int kLong2 = 71;
constexpr int kShort1 = 142;
constexpr int kShort2 = 183;
constexpr int kShort3 = 224;

void putText(QByteArray &record, int offset, int capacity, const QString &text)
{
    // The length byte goes first and the encoded bytes follow it. Bytes past the text keep what
    // the record held before: zeros, or the tail of the blank's spaces. For example, 5 bytes
    // written over a 20-space blank leave the spaces in bytes 6 to 20, behind a length byte of 5.
    const QByteArray bytes = Windows1256::encode(text, capacity);
    record[offset] = char(bytes.size());
    for (int i = 0; i < bytes.size(); ++i)
        record[offset + 1 + i] = bytes.at(i);
}

QString getText(const char *record, int offset, int capacity)
{
    // The length byte is read unsigned and capped at the field's capacity. A byte of 200 in a long
    // field reads 70 bytes, so a read never runs into the next field.
    const int length = qMin(int(static_cast<unsigned char>(record[offset])), capacity);
    return Windows1256::decode(QByteArray(record + offset + 1, length));
}

} // namespace

QByteArray encodeRecord(const TInvoiceRec &record, bool first)
{
    // Bytes start as zeros, so a null slot in the first record keeps a zero length byte and reads
    // back as an empty text.
    QByteArray bytes(RecordSize, '\0');
    if (!first) {
        // The blank record every record but the first starts from.
        putText(bytes, kLong1, LongSize, QString(20, QLatin1Char(' ')));
        putText(bytes, kLong2, LongSize, QString(20, QLatin1Char(' ')));
        putText(bytes, kShort1, ShortSize, QString(10, QLatin1Char(' ')));
        putText(bytes, kShort2, ShortSize, QString(10, QLatin1Char(' ')));
        putText(bytes, kShort3, ShortSize, QString(10, QLatin1Char(' ')));
    }
    // A null text leaves the field as the blank record has it.
    if (!record.Long1.isNull())
        putText(bytes, kLong1, LongSize, record.Long1);
    if (!record.Long2.isNull())
        putText(bytes, kLong2, LongSize, record.Long2);
    if (!record.Short1.isNull())
        putText(bytes, kShort1, ShortSize, record.Short1);
    if (!record.Short2.isNull())
        putText(bytes, kShort2, ShortSize, record.Short2);
    if (!record.Short3.isNull())
        putText(bytes, kShort3, ShortSize, record.Short3);
    return bytes;
}

TInvoiceRec decodeRecord(const char *bytes)
{
    // All five texts are decoded, and the braces fill TInvoiceRec's members in their declaration
    // order: Long1, Long2, Short1, Short2, Short3.
    return TInvoiceRec{getText(bytes, kLong1, LongSize), getText(bytes, kLong2, LongSize),
                       getText(bytes, kShort1, ShortSize), getText(bytes, kShort2, ShortSize),
                       getText(bytes, kShort3, ShortSize)};
}

namespace {

QString nonNull(const QString &text)
{
    // Turns a null text into an empty one, so encodeRecord writes the slot with length zero
    // instead of keeping the blank record's spaces. For example, an empty remarks cell saves as
    // empty, not as 20 blanks.
    return text.isNull() ? QStringLiteral("") : text;
}

// The records of the file, the header first. A slot no field fills stays as the blank record
// has it (Long2 of the amounts record: 20 blanks, never read).
QList<TInvoiceRec> records(const InvoiceContent &content)
{
    // Both leading records exist from the start, so each header field can be stored by its record
    // number at index record - 1, whatever the table's order.
    QList<TInvoiceRec> all(2);
    all.reserve(2 + content.items.size());
    for (const InvoiceFields::HeaderField &field : InvoiceFields::header()) {
        // Settings have record 0 and neither a slot nor a member, so they are skipped here.
        if (field.record > 0)
            all[field.record - 1].*field.slot = nonNull(InvoiceFields::toFile(field, content.*field.member));
    }
    for (const auto &item : content.items) {
        TInvoiceRec record;
        for (const InvoiceFields::RowField &field : InvoiceFields::rows())
            record.*field.slot = nonNull(item[size_t(field.cell)]);
        all.append(record);
    }
    return all;
}

// A field of a record, by the name the user knows it by.
struct Slot
{
    QString TInvoiceRec::*text;
    QString name;
};

int capacity(QString TInvoiceRec::*slot)
{
    // Long slots hold 70 bytes and the three short ones 40, the same capacities encodeRecord uses
    // for them.
    return slot == &TInvoiceRec::Long1 || slot == &TInvoiceRec::Long2 ? LongSize : ShortSize;
}

} // namespace

QByteArray encode(const InvoiceContent &content)
{
    // Only record 0 is encoded from zeros; the amounts record and every item start from the blank
    // record. For example, three items give five records, which is 1325 bytes.
    const QList<TInvoiceRec> all = records(content);
    QByteArray bytes;
    bytes.reserve(RecordSize * all.size());
    for (qsizetype i = 0; i < all.size(); ++i)
        bytes += encodeRecord(all.at(i), i == 0);
    return bytes;
}

QList<LostCharacters> lostCharacters(const InvoiceContent &content)
{
    // The header and amounts records' fields, then a row's, in the order of their tables.
    std::array<QList<Slot>, 3> slots;
    // slots[0] and slots[1] hold the fields of the header and amounts records, and slots[2] holds
    // the row columns that every item record shares.
    for (const InvoiceFields::HeaderField &field : InvoiceFields::header()) {
        if (field.record > 0)
            slots[size_t(field.record - 1)].append({field.slot, InvoiceFields::title(field)});
    }
    for (const InvoiceFields::RowField &field : InvoiceFields::rows())
        slots[2].append({field.slot, InvoiceFields::title(field)});
    const QList<TInvoiceRec> all = records(content);
    QList<LostCharacters> lost;
    for (qsizetype i = 0; i < all.size(); ++i) {
        // Every record from index 2 on is an item row, so min(i, 2) picks their shared slot list.
        for (const Slot &slot : slots[size_t(std::min<qsizetype>(i, 2))]) {
            // Checked on the texts as records() lays them out for the file, so Notes is checked in
            // its CR LF form and a date already cut to ten characters.
            const QString characters = Windows1256::unmappable(all.at(i).*slot.text, capacity(slot.text));
            if (characters.isEmpty())
                continue;
            const QString field =
                i < 2 ? slot.name : QStringLiteral("ردیف %1، %2").arg(QString::number(i - 1), slot.name);
            lost.append({field, characters});
        }
    }
    return lost;
}

QString lostCharactersNotice(const QList<LostCharacters> &lost)
{
    // A null string tells the caller there is nothing to show.
    if (lost.isEmpty())
        return QString();
    QStringList lines{QStringLiteral(
        "فاکتور ذخیره شد، ولی این نویسه‌ها در پرونده فاکتور جایی ندارند و به جای هر یک «?» نوشته شد:")};
    for (const LostCharacters &field : lost)
        lines.append(QStringLiteral("%1: %2").arg(field.field, Windows1256::listed(field.characters)));
    return lines.join(QLatin1Char('\n'));
}

// Loops because a device may accept fewer bytes than asked. A write of zero or less stops with the
// device's error text, or a fixed text when the device gives none; bytes already written stay on
// the device.
bool Writer::write(QIODevice *device, const InvoiceContent &content)
{
    const QByteArray bytes = encode(content);
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 chunk = device->write(bytes.constData() + written, bytes.size() - written);
        if (chunk <= 0) {
            m_error =
                device->errorString().isEmpty() ? QStringLiteral("write failed") : device->errorString();
            return false;
        }
        written += chunk;
    }
    return true;
}

namespace {

void readFields(const TInvoiceRec &record, int number, InvoiceContent &content)
{
    for (const InvoiceFields::HeaderField &field : InvoiceFields::header()) {
        if (field.record == number)
            content.*field.member = InvoiceFields::fromFile(field, record.*field.slot);
    }
}

} // namespace

bool Reader::read(QIODevice *device, InvoiceContent &content)
{
    // Counters and the error are reset on each call, so one Reader can read several devices.
    m_records = 0;
    m_cutBytes = 0;
    m_error.clear();
    // A device whose reported size is over the limit is refused before anything is read, leaving
    // content untouched.
    if (device->size() > MaxFileSize) {
        m_error = QStringLiteral(
            "بزرگ‌تر از 64 مگابایت است و فاکتور تولوکس نیست");
        return false;
    }
    // Reads one record. A short read stores its length in cutBytes and a whole one resets it to
    // zero, so cutBytes describes the last read. For example, a 630-byte file reads two records,
    // then gets 100 bytes, stops the loop with cutBytes 100, and returns true with no items.
    auto next = [&](QByteArray &record) {
        record = device->read(RecordSize);
        m_cutBytes = record.size() == RecordSize ? 0 : record.size();
        return record.size() == RecordSize;
    };
    QByteArray record;
    if (!next(record)) {
        m_error = QStringLiteral(
            "کوتاه‌تر از دو رکورد است و فاکتور تولوکس نیست");
        return false;
    }
    // Header fields go into content as soon as their record is read, so a failure on the second
    // record leaves them there with recordsRead 1.
    readFields(decodeRecord(record.constData()), 1, content);
    m_records = 1;
    if (!next(record)) {
        m_error = QStringLiteral(
            "کوتاه‌تر از دو رکورد است و فاکتور تولوکس نیست");
        return false;
    }
    readFields(decodeRecord(record.constData()), 2, content);
    m_records = 2;
    // Items are cleared only once both leading records are read, so a read that fails earlier
    // keeps the caller's previous items.
    content.items.clear();
    // A last record that is not whole is not read; cutBytes tells it was there.
    // Devices that report no size (a pipe, a device) are held to the same limit as files.
    while (next(record)) {
        // Checked before the record is added. Since 253,240 × 265 = 67,108,600 still fits in 64
        // MiB and one more record does not, at most 253,240 records, that is 253,238 items, are
        // read.
        if (qint64(m_records + 1) * RecordSize > MaxFileSize) {
            m_error = QStringLiteral(
                "بزرگ‌تر از 64 مگابایت است و فاکتور تولوکس نیست");
            return false;
        }
        const TInvoiceRec item = decodeRecord(record.constData());
        std::array<QString, 5> cells;
        for (const InvoiceFields::RowField &field : InvoiceFields::rows())
            cells[size_t(field.cell)] = item.*field.slot;
        content.items.append(cells);
        ++m_records;
    }
    return true;
}

bool saveToFile(const QString &path, const InvoiceContent &content, QString *error, const WriteStep &write)
{
    // The whole file is first produced in a memory buffer, and SafeFile::write is reached only
    // when the write step succeeded. A failed write step therefore never opens the file on disk.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString writeError;
    // A supplied WriteStep replaces the Writer entirely; without one, the Writer's error text is
    // carried out through writeError.
    const bool written = write ? write(&buffer, content, &writeError) : [&] {
        Writer writer;
        const bool ok = writer.write(&buffer, content);
        writeError = writer.errorString();
        return ok;
    }();
    if (!written) {
        *error = writeError;
        return false;
    }
    return SafeFile::write(path, buffer.data(), error);
}

bool loadFromFile(const QString &path, InvoiceContent &content, int *recordsRead, QString *error)
{
    *recordsRead = 0;
    QByteArray bytes;
    // Any result other than Read returns false, with error left as SafeFile set it.
    if (SafeFile::read(path, MaxFileSize, &bytes, error) != SafeFile::ReadResult::Read)
        return false;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Reader reader;
    const bool ok = reader.read(&buffer, content);
    *recordsRead = reader.recordsRead();
    *error = reader.errorString();
    return ok;
}

} // namespace InvoiceFile
