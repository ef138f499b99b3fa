#include "GoodsStore.h"

#include "Totals.h"
#include "Windows1256.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QtEndian>
#include <charconv>

namespace {

QString conversionError(const QString &text, const QString &field)
{
    return QStringLiteral("«%1» برای «%2» عدد معتبری نیست.").arg(text, field);
}

// A decimal number with the locale's decimal separator, as ten-thousandths.
std::optional<qint64> readPrice(const QString &text, const QLocale &locale)
{
    QString canonical = text.trimmed();
    if (canonical.isEmpty())
        return std::nullopt;
    const QString point = locale.decimalPoint();
    canonical.replace(point, QStringLiteral("."));
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!number.match(canonical).hasMatch())
        return std::nullopt;
    const std::string ascii = canonical.toStdString();
    const char *first = ascii.data() + (ascii.front() == '+' ? 1 : 0);
    long double value = 0;
    if (std::from_chars(first, ascii.data() + ascii.size(), value).ec != std::errc())
        return std::nullopt;
    return Totals::toFixed(value * Totals::kScale);
}

} // namespace

GoodsStore::GoodsStore(QString path, QLocale locale) : DataPath(std::move(path)), m_locale(std::move(locale)) {}

QByteArray GoodsStore::encode(const QList<TDataMem> &goods)
{
    QByteArray bytes;
    bytes.reserve(goods.size() * RecordSize);
    for (const TDataMem &item : goods) {
        QByteArray record(RecordSize, '\0');
        qToLittleEndian<quint32>(item.Code, record.data());
        const QByteArray name = Windows1256::encode(item.Name).left(NameSize);
        record[4] = char(name.size());
        record.replace(5, name.size(), name);
        qToLittleEndian<qint64>(item.Price, record.data() + 32);
        qToLittleEndian<qint16>(item.CountEx, record.data() + 40);
        bytes += record;
    }
    return bytes;
}

bool GoodsStore::decode(QIODevice *device, QList<TDataMem> &goods, QString *error)
{
    while (true) {
        const QByteArray record = device->read(RecordSize);
        if (record.isEmpty())
            return true;
        if (record.size() < RecordSize) {
            *error = QStringLiteral("the last record is incomplete");
            return false;
        }
        TDataMem item;
        item.Code = qFromLittleEndian<quint32>(record.constData());
        const int length = qMin(int(static_cast<unsigned char>(record.at(4))), NameSize);
        item.Name = Windows1256::decode(record.mid(5, length));
        item.Price = qFromLittleEndian<qint64>(record.constData() + 32);
        item.CountEx = qFromLittleEndian<qint16>(record.constData() + 40);
        goods.append(item);
    }
}

bool GoodsStore::LoadDataFile(QString *error)
{
    memData.clear();
    QFile file(DataPath);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("پرونده کالاها «%1» خوانده نشد: %2").arg(DataPath, file.errorString());
        return false;
    }
    QString reason;
    if (!decode(&file, memData, &reason)) {
        *error = QStringLiteral("پرونده کالاها «%1» خوانده نشد: %2").arg(DataPath, reason);
        return false;
    }
    return true;
}

bool GoodsStore::SaveDataFile(QString *error)
{
    QSaveFile file(DataPath);
    const QByteArray bytes = encode(memData);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("پرونده کالاها «%1» ذخیره نشد: %2").arg(DataPath, file.errorString());
        return false;
    }
    return true;
}

std::optional<TDataMem> GoodsStore::convert(const Entry &entry, QString *error) const
{
    TDataMem item;
    const auto code = Totals::intTextValue(entry.code);
    if (!code) {
        *error = conversionError(entry.code, QStringLiteral("کد"));
        return std::nullopt;
    }
    item.Code = quint32(*code);
    item.Name = Windows1256::decode(Windows1256::encode(entry.name).left(NameSize));
    const auto price = readPrice(entry.price, m_locale);
    if (!price) {
        *error = conversionError(entry.price, QStringLiteral("قیمت"));
        return std::nullopt;
    }
    item.Price = *price;
    // Stock and order count are 16-bit numbers in the file: larger ones are refused rather
    // than stored wrapped.
    const std::pair<const QString *, QString> counts[] = {{&entry.countEx, QStringLiteral("موجودی")},
                                                          {&entry.count, QStringLiteral("تعداد سفارش")}};
    qint16 values[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const auto value = Totals::intTextValue(*counts[i].first);
        if (!value) {
            *error = conversionError(*counts[i].first, counts[i].second);
            return std::nullopt;
        }
        if (*value < -32768 || *value > 32767) {
            *error = QStringLiteral("«%1» باید عددی از 32768- تا 32767 باشد.").arg(counts[i].second);
            return std::nullopt;
        }
        values[i] = qint16(*value);
    }
    item.CountEx = values[0];
    item.Count = values[1];
    return item;
}

bool GoodsStore::append(const Entry &entry, QString *error)
{
    Entry withCount = entry;
    withCount.count = QStringLiteral("0");
    const auto item = convert(withCount, error);
    if (!item)
        return false;
    memData.append(*item);
    return SaveDataFile(error);
}

bool GoodsStore::update(int index, const Entry &entry, QString *error)
{
    if (index < 0 || index >= memData.size())
        return false;
    const auto item = convert(entry, error);
    if (!item)
        return false;
    memData[index] = *item;
    return SaveDataFile(error);
}

void GoodsStore::DeleteMem(int Index)
{
    if (Index >= 0 && Index < memData.size())
        memData.removeAt(Index);
}

bool GoodsStore::DoBuy(QString *error)
{
    for (TDataMem &item : memData)
        item.CountEx = qint16(item.CountEx - item.Count);
    return SaveDataFile(error);
}

QString GoodsStore::priceText(qint64 price) const
{
    const bool negative = price < 0;
    const quint64 magnitude = negative ? quint64(-(price + 1)) + 1 : quint64(price);
    QString text = QString::number(magnitude / 10000);
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += m_locale.decimalPoint() + fraction;
    return negative ? QLatin1Char('-') + text : text;
}

QString GoodsStore::defaultPath(const QString &programFolder)
{
    const QString beside = QDir(programFolder).filePath(QStringLiteral("Data.kvdf"));
    if (QFileInfo(programFolder).isWritable())
        return beside;
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quarnel/Tolvex2");
    const QString own = QDir(folder).filePath(QStringLiteral("Data.kvdf"));
    if (!QFile::exists(own) && QFile::exists(beside)) {
        QDir().mkpath(folder);
        QFile::copy(beside, own);
        QFile(own).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    return own;
}

QString foldForSearch(const QString &text)
{
    QString folded = text;
    for (QChar &c : folded) {
        const ushort code = c.unicode();
        if (code == 0x06CC)
            c = QChar(0x064A);
        else if (code == 0x06A9)
            c = QChar(0x0643);
        else if (code >= 0x06F0 && code <= 0x06F9)
            c = QChar(u'0' + (code - 0x06F0));
        else if (code >= 0x0660 && code <= 0x0669)
            c = QChar(u'0' + (code - 0x0660));
    }
    return folded;
}
