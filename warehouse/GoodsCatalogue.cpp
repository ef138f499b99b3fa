/*
 * Turns the window's entry texts into goods records and formats prices back, leaving storage to a
 * subclass. append and update convert every field through convert first, which reads the code and
 * price here and asks the subclass's storedName and storedCount for the name and counts. Only a
 * fully converted item reaches appendGoods or updateGoods. Prices are whole ten-thousandths:
 * readPrice parses the locale's decimal form and priceText writes it back. setOrderCount only
 * touches the list in memory.
 */
#include "warehouse/GoodsCatalogue.h"

#include "core/WholeNumber.h"
#include "invoice/Totals.h"

#include <charconv>
#include <QRegularExpression>
#include <utility>

bool sameGoods(const TDataMem &a, const TDataMem &b)
{
    return a.Code == b.Code && a.Name == b.Name && a.Price == b.Price && a.CountEx == b.CountEx &&
           a.Count == b.Count;
}

GoodsCatalogue::GoodsCatalogue(QLocale locale) : m_locale(std::move(locale)) {}

GoodsCatalogue::~GoodsCatalogue() = default;

bool GoodsCatalogue::takeReloaded()
{
    // std::exchange hands back the flag and clears it, so a reload is reported to one caller only;
    // later calls return false until a subclass sets m_reloaded again.
    return std::exchange(m_reloaded, false);
}

void GoodsCatalogue::setOrderCount(int position, qint64 count)
{
    // Positions outside the list are ignored and the count is not checked against stock here.
    if (position >= 0 && position < m_goods.size())
        m_goods[position].Count = count;
}

std::optional<TDataMem> GoodsCatalogue::convert(const Entry &entry, QString *error) const
{
    TDataMem item;
    const auto code = WholeNumber::read(entry.code);
    // Each failure fills error and returns before later fields are read, so the message names the
    // first bad field.
    if (!code) {
        *error = conversionError(entry.code, QStringLiteral("کد"));
        return std::nullopt;
    }
    item.Code = quint32(*code);
    // storedName writes its own reason into error.
    const auto name = storedName(entry.name, error);
    if (!name)
        return std::nullopt;
    item.Name = *name;
    const auto price = readPrice(entry.price);
    if (!price) {
        *error = conversionError(entry.price, QStringLiteral("قیمت"));
        return std::nullopt;
    }
    item.Price = *price;
    const auto stock = storedCount(entry.countEx, QStringLiteral("موجودی"), error);
    if (!stock)
        return std::nullopt;
    item.CountEx = *stock;
    const auto count = storedCount(entry.count, QStringLiteral("تعداد سفارش"), error);
    if (!count)
        return std::nullopt;
    item.Count = *count;
    return item;
}

bool GoodsCatalogue::append(const Entry &entry, QString *error)
{
    Entry withoutOrder = entry;
    // New goods never carry an order count, whatever the count field holds.
    withoutOrder.count = QStringLiteral("0");
    const auto item = convert(withoutOrder, error);
    return item && appendGoods(*item, error);
}

bool GoodsCatalogue::update(int index, const Entry &entry, QString *error)
{
    // A bad index fails without a message.
    if (index < 0 || index >= m_goods.size())
        return false;
    const auto item = convert(entry, error);
    return item && updateGoods(index, *item, error);
}

QString GoodsCatalogue::conversionError(const QString &text, const QString &field)
{
    return QStringLiteral("«%1» برای «%2» عدد معتبری نیست.").arg(text, field);
}

std::optional<qint64> GoodsCatalogue::readPrice(const QString &text) const
{
    QString canonical = text.trimmed();
    if (canonical.isEmpty())
        return std::nullopt;
    const QString point = m_locale.decimalPoint();
    // Every occurrence of the separator is replaced, so "1,2,3" with a comma separator becomes
    // "1.2.3", which the pattern then refuses.
    canonical.replace(point, QStringLiteral("."));
    // Accepts forms such as "5", "5." and ".5" with an optional sign; exponents and group
    // separators are refused.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!number.match(canonical).hasMatch())
        return std::nullopt;
    const std::string ascii = canonical.toStdString();
    // from_chars accepts a leading '-' but not '+', so a '+' is stepped over.
    const char *first = ascii.data() + (ascii.front() == '+' ? 1 : 0);
    long double value = 0;
    if (std::from_chars(first, ascii.data() + ascii.size(), value).ec != std::errc())
        return std::nullopt;
    return Totals::toFixed(value * Totals::kScale);
}

QString GoodsCatalogue::priceText(qint64 price) const
{
    const bool negative = price < 0;
    // Adding one before negating and one after keeps the most negative qint64 from overflowing.
    const quint64 magnitude = negative ? quint64(-(price + 1)) + 1 : quint64(price);
    QString text = QString::number(magnitude / 10000);
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    // Example: -12500 gives whole part 1 and fraction "2500", trimmed to "25", so the text is
    // "-1.25" with the locale's point; 30000 gives "3" with no point.
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += m_locale.decimalPoint() + fraction;
    return negative ? QLatin1Char('-') + text : text;
}
