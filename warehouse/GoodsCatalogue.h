#pragma once

#include <optional>
#include <QList>
#include <QLocale>
#include <QString>

// One goods item of the catalogue. Count is the order count picked in the warehouse window;
// it lives only in memory. Stock and order count are wide enough for the database; the goods
// file holds 16-bit ones, and its store keeps them in that range.
struct TDataMem
{
    quint32 Code = 0;
    QString Name;
    qint64 Price = 0; // ten-thousandths
    qint64 CountEx = 0;
    qint64 Count = 0;
};

bool sameGoods(const TDataMem &a, const TDataMem &b);

// Where the warehouse window keeps its goods: the goods file or the database. The window sees
// the catalogue as a list (goods()) in a fixed order, addresses goods by their position in it,
// and makes every change through these operations, each saved at once. A change made by
// another counter meanwhile is taken into the list first; takeReloaded then tells the window
// to show the list afresh.
class GoodsCatalogue
{
public:
    // The texts of the window's entry fields.
    struct Entry
    {
        QString code;
        QString name;
        QString price;
        QString countEx;
        QString count;
    };

    explicit GoodsCatalogue(QLocale locale);
    virtual ~GoodsCatalogue();
    GoodsCatalogue(const GoodsCatalogue &) = delete;
    GoodsCatalogue &operator=(const GoodsCatalogue &) = delete;

    const QList<TDataMem> &goods() const { return m_goods; }
    // The order count of the goods at position, kept in memory only until a purchase.
    void setOrderCount(int position, qint64 count);

    // False with a message when the catalogue could not be read whole; the goods read before
    // the fault stay in the list.
    virtual bool load(QString *error) = 0;
    // Brings the list and what is stored together after the user looked at the list without
    // changing it: another counter's changes come into the list.
    virtual bool refresh(QString *error) = 0;
    // Every entered value is converted before anything changes: a refused entry changes
    // neither the list nor what is stored. New goods come with no order count.
    bool append(const Entry &entry, QString *error);
    bool update(int index, const Entry &entry, QString *error);
    virtual bool remove(int index, QString *error) = 0;
    // Deducts the order counts from the stock, all or nothing.
    virtual bool buy(QString *error) = 0;
    // The goods an entry describes, as this store can keep them; nothing, with the reason,
    // when a value is not a number or does not fit.
    std::optional<TDataMem> convert(const Entry &entry, QString *error) const;

    // The most characters a name may have; 0 when longer names are cut instead.
    virtual int nameLimit() const = 0;
    // The characters of name that the store cannot keep and writes as "?".
    virtual QString lostCharacters(const QString &name) const = 0;

    // True once after a change found the catalogue changed by another counter and reloaded
    // it: the window shows the list afresh.
    bool takeReloaded();

    QString priceText(qint64 price) const;
    const QLocale &locale() const { return m_locale; }

protected:
    // The converted goods stored at the end of the list, and over the goods at index.
    virtual bool appendGoods(const TDataMem &item, QString *error) = 0;
    virtual bool updateGoods(int index, const TDataMem &item, QString *error) = 0;
    // The name as the store keeps it; nothing, with the reason, when it cannot.
    virtual std::optional<QString> storedName(const QString &name, QString *error) const = 0;
    // A stock or an order count as the store keeps it; nothing, with the reason, when the text
    // is not a whole number or does not fit.
    virtual std::optional<qint64> storedCount(const QString &text, const QString &field,
                                              QString *error) const = 0;
    // A decimal number with the locale's decimal separator, as ten-thousandths.
    std::optional<qint64> readPrice(const QString &text) const;
    static QString conversionError(const QString &text, const QString &field);

    QList<TDataMem> m_goods;
    bool m_reloaded = false;

private:
    QLocale m_locale;
};
