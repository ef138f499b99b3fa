/*
 * Keeps the catalogue in a file of 48-byte records and routes every write through change. change
 * takes the lock file, rereads the file, merges another copy's edits into the list, applies the
 * edit, writes the whole file, and records those bytes in m_knownContent. reloadIfChanged compares
 * the reread bytes with m_knownContent to detect a foreign write, moving order counts onto the
 * fresh records and listing the ones it cannot place in m_lostOrders, which blocks buy.
 * changeRecord and locate find the record the user saw by its content and nearness to its old
 * position. Order counts are never written to the file.
 */
#include "warehouse/GoodsStore.h"

#include "core/PersianText.h"
#include "core/SafeFile.h"
#include "core/WholeNumber.h"
#include "core/Windows1256.h"

#include <cstdlib>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QtEndian>
#include <utility>

namespace {

const QString kNotRead = QStringLiteral("خوانده نشد");
const QString kNotSaved = QStringLiteral("ذخیره نشد");
const QString kGone = QStringLiteral(
    "این کالا در این میان در برنامه دیگری تغییر کرده یا پاک شده است. فهرست تازه شد و چیزی تغییر نکرد.");
// Long enough for the other copy's write, short enough that a user is not left waiting.
constexpr int kLockWaitMs = 10000;

} // namespace

GoodsStore::GoodsStore(QString path, QLocale locale)
    : GoodsCatalogue(std::move(locale)), m_path(std::move(path))
{
}

QByteArray GoodsStore::encode(const QList<TDataMem> &goods)
{
    QByteArray bytes;
    bytes.reserve(goods.size() * RecordSize);
    for (const TDataMem &item : goods) {
        // Zero-filled, so bytes 25 to 31 and 42 to 47 and unused name bytes are written as zeros.
        QByteArray record(RecordSize, '\0');
        qToLittleEndian<quint32>(item.Code, record.data());
        const QByteArray name = Windows1256::encode(item.Name, NameSize);
        // Byte 4 holds the encoded name's length; the name bytes start at 5.
        record[4] = char(name.size());
        record.replace(5, name.size(), name);
        qToLittleEndian<qint64>(item.Price, record.data() + 32);
        // Only the stock goes to the file, narrowed to 16 bits; storedCount keeps entered values
        // in that range.
        qToLittleEndian<qint16>(qint16(item.CountEx), record.data() + 40);
        bytes += record;
    }
    return bytes;
}

bool GoodsStore::decode(QIODevice *device, QList<TDataMem> &goods, QString *error)
{
    while (true) {
        const QByteArray record = device->read(RecordSize);
        // An empty read ends the loop. Example: a 100-byte file gives two records, then a 4-byte
        // read that fails with the two records kept.
        if (record.isEmpty())
            return true;
        if (record.size() < RecordSize) {
            *error = QStringLiteral("رکورد آخر آن ناقص است");
            return false;
        }
        TDataMem item;
        item.Code = qFromLittleEndian<quint32>(record.constData());
        // The length byte is capped at NameSize, so a stray value such as 200 reads 20 bytes and
        // never reaches the price at 32.
        const int length = qMin(int(static_cast<unsigned char>(record.at(4))), NameSize);
        item.Name = Windows1256::decode(record.mid(5, length));
        item.Price = qFromLittleEndian<qint64>(record.constData() + 32);
        // The 16-bit stock is sign-extended into the 64-bit field.
        item.CountEx = qFromLittleEndian<qint16>(record.constData() + 40);
        goods.append(item);
    }
}

QString GoodsStore::fileError(const QString &what, const QString &reason) const
{
    return QStringLiteral("پرونده کالاها «%1» %2: %3.").arg(PersianText::displayPath(m_path), what, reason);
}

bool GoodsStore::load(QString *error)
{
    // Cleared first, so after a failure the list holds only the records decoded before the fault.
    m_goods.clear();
    m_knownContent.clear();
    QByteArray bytes;
    QString reason;
    const SafeFile::ReadResult result = SafeFile::read(m_path, MaxFileSize, &bytes, &reason);
    // A missing file is an empty catalogue with no known content, and counts as success.
    if (result == SafeFile::ReadResult::Missing)
        return true;
    if (result != SafeFile::ReadResult::Read) {
        *error = fileError(kNotRead, reason);
        return false;
    }
    // Set to the raw bytes before decoding, so even a partly decoded file counts as known and a
    // later change compares against it.
    m_knownContent = bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (!decode(&buffer, m_goods, &reason)) {
        *error = fileError(kNotRead, reason);
        return false;
    }
    return true;
}

bool GoodsStore::change(const std::function<bool(QString *)> &apply, QString *error)
{
    const QString lockPath = m_path + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    // Waits up to kLockWaitMs for the lock; LockFailedError means another holder has it. QLockFile
    // releases the lock when it is destroyed at return.
    if (!lock.tryLock(kLockWaitMs)) {
        *error = fileError(
            kNotSaved, lock.error() == QLockFile::LockFailedError
                           ? QStringLiteral("برنامه دیگری در حال نوشتن آن است؛ کمی بعد دوباره امتحان کنید")
                           : SafeFile::placeProblem(lockPath));
        return false;
    }
    QByteArray current;
    QString reason;
    const SafeFile::ReadResult result = SafeFile::read(m_path, MaxFileSize, &current, &reason);
    // An unreadable file stops the change before apply runs.
    if (result != SafeFile::ReadResult::Read && result != SafeFile::ReadResult::Missing) {
        *error = fileError(kNotRead, reason);
        return false;
    }
    // A file that has gone is not another copy's change (that copy writes an empty file for
    // an empty catalogue): the list is written back rather than dropped.
    if (result == SafeFile::ReadResult::Read)
        reloadIfChanged(current);
    else
        m_lostOrders.clear();
    // Taken after the reload, so a failed write restores the reloaded list rather than the one
    // held before this call.
    const QList<TDataMem> before = m_goods;
    // A refused change writes nothing, but any reload above remains in the list.
    if (!apply(error))
        return false;
    const QByteArray bytes = encode(m_goods);
    if (!SafeFile::write(m_path, bytes, &reason)) {
        m_goods = before;
        *error = fileError(kNotSaved, reason);
        return false;
    }
    // The written bytes become the known content, so this copy's own write is not taken as a
    // foreign change next time.
    m_knownContent = bytes;
    return true;
}

void GoodsStore::reloadIfChanged(const QByteArray &current)
{
    // Cleared on every reread, so it reflects only the latest one.
    m_lostOrders.clear();
    // Identical bytes mean no other copy wrote, so the list and its order counts stay as they are.
    if (current == m_knownContent)
        return;
    QList<TDataMem> fresh;
    QByteArray bytes = current;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QString ignored;
    decode(&buffer, fresh, &ignored); // a broken last record is left out, as on loading
    // Order counts live only here: they follow their goods into the fresh list.
    QList<bool> taken(fresh.size(), false);
    for (int position = 0; position < m_goods.size(); ++position) {
        const TDataMem &ordered = m_goods.at(position);
        if (ordered.Count <= 0)
            continue;
        // Stock is ignored because another copy's sale changes it without making the goods
        // different. Example: goods ordered at position 3 that the fresh file holds at 2 take
        // their count to 2.
        const int at = locate(fresh, ordered, position, Match::IgnoringStock, taken);
        if (at < 0) {
            m_lostOrders.append(ordered.Name);
            continue;
        }
        taken[at] = true;
        fresh[at].Count = ordered.Count;
    }
    m_goods = fresh;
    m_knownContent = current;
    // Tells the window through takeReloaded that the list must be shown afresh.
    m_reloaded = true;
}

int GoodsStore::locate(const QList<TDataMem> &goods, const TDataMem &seen, int position, Match match,
                       const QList<bool> &taken)
{
    const auto same = [&](int i) {
        const TDataMem &item = goods.at(i);
        // taken.value gives false past its end, so the default empty list leaves every record
        // available.
        return !taken.value(i) && item.Code == seen.Code && item.Name == seen.Name &&
               item.Price == seen.Price && (match == Match::IgnoringStock || item.CountEx == seen.CountEx);
    };
    // Where it was, else the nearest record that is the same goods.
    int best = -1;
    for (int i = 0; i < goods.size(); ++i) {
        // The strict comparison keeps the earlier of two equally near matches: seen at 4 with
        // matches at 3 and 5, 3 wins.
        if (same(i) && (best < 0 || std::abs(i - position) < std::abs(best - position)))
            best = i;
    }
    return best;
}

bool GoodsStore::save(QString *error)
{
    // An edit that changes nothing, so saving only merges the file's current content and writes
    // the list back; refresh uses this.
    return change([](QString *) { return true; }, error);
}

std::optional<QString> GoodsStore::storedName(const QString &name, QString *) const
{
    // Round-tripping through the file's encoding gives the list the same name a later read of the
    // file would return; it never fails.
    return Windows1256::decode(Windows1256::encode(name, NameSize));
}

std::optional<qint64> GoodsStore::storedCount(const QString &text, const QString &field, QString *error) const
{
    const auto value = WholeNumber::read(text);
    if (!value) {
        *error = conversionError(text, field);
        return std::nullopt;
    }
    // Stock and order count are 16-bit numbers in the file: larger ones are refused rather
    // than stored wrapped.
    if (*value < -32768 || *value > 32767) {
        *error = QStringLiteral("«%1» باید عددی از 32768- تا 32767 باشد.").arg(field);
        return std::nullopt;
    }
    return *value;
}

bool GoodsStore::appendGoods(const TDataMem &item, QString *error)
{
    return change(
        [&](QString *) {
            // Appended after the reload, so the new goods go at the end of the file's current
            // list.
            m_goods.append(item);
            return true;
        },
        error);
}

bool GoodsStore::updateGoods(int index, const TDataMem &item, QString *error)
{
    return changeRecord(
        index, [&](int at) { m_goods[at] = item; }, error);
}

bool GoodsStore::remove(int index, QString *error)
{
    // A bad index fails without a message.
    if (index < 0 || index >= m_goods.size())
        return false;
    return changeRecord(
        index, [this](int at) { m_goods.removeAt(at); }, error);
}

bool GoodsStore::changeRecord(int index, const std::function<void(int)> &apply, QString *error)
{
    // Copied before change reloads, because afterwards index may hold a different record.
    const TDataMem seen = m_goods.at(index);
    return change(
        [&](QString *why) {
            // The whole record must match, stock included, so goods whose stock another copy
            // changed are refused with kGone.
            const int at = locate(m_goods, seen, index, Match::WholeRecord);
            if (at < 0) {
                *why = kGone;
                return false;
            }
            apply(at);
            return true;
        },
        error);
}

bool GoodsStore::buy(QString *error)
{
    return change(
        [this](QString *why) {
            // Checked after the reload inside change, so orders lost in this very reread block the
            // purchase.
            if (!m_lostOrders.isEmpty()) {
                *why =
                    QStringLiteral(
                        "این کالاهای سفارش داده شده در این میان در برنامه دیگری تغییر کرده یا پاک شده‌اند: "
                        "«%1». فهرست تازه شد و چیزی از موجودی کم نشد؛ سفارش را دوباره بررسی کنید.")
                        .arg(m_lostOrders.join(QStringLiteral("»، «")));
                return false;
            }
            for (TDataMem &item : m_goods)
                item.CountEx = qint16(item.CountEx - item.Count);
            return true;
        },
        error);
}

QString GoodsStore::lostCharacters(const QString &name) const
{
    return Windows1256::unmappable(name, NameSize);
}

QString GoodsStore::defaultPath(const QString &programFolder)
{
    const QString beside = QDir(programFolder).filePath(QStringLiteral("Data.kvdf"));
    // The file beside the program is used whenever that folder can be written.
    if (QFileInfo(programFolder).isWritable())
        return beside;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Quarnel/Tolvex2");
    const QString own = QDir(folder).filePath(QStringLiteral("Data.kvdf"));
    // Seeding runs only when the user's copy is missing and a shipped one exists.
    if (!QFile::exists(own) && QFile::exists(beside)) {
        // The shipped catalogue becomes the user's own, whole or not at all: a copy cut short
        // by a full disk would be read as a catalogue with goods missing.
        QByteArray shipped;
        QString reason;
        // If any step fails, the user's copy is not created, so the returned path names no file,
        // load finds it missing, and seeding is tried again on the next call.
        if (SafeFile::read(beside, MaxFileSize, &shipped, &reason) == SafeFile::ReadResult::Read &&
            QDir().mkpath(folder) && SafeFile::write(own, shipped, &reason))
            QFile(own).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    return own;
}
