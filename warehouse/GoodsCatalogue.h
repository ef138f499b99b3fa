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
// the catalogue as a list (memData) in a fixed order, addresses goods by their position in it,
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

    QList<TDataMem> memData;

    // False with a message when the catalogue could not be read whole; the goods read before
    // the fault stay in the list.
    virtual bool LoadDataFile(QString *error) = 0;
    // Brings the stored catalogue and the list together after the user looked at it without
    // changing it.
    virtual bool SaveDataFile(QString *error) = 0;
    // Every entered value is converted before anything changes: a refused entry changes
    // neither the list nor what is stored.
    virtual bool append(const Entry &entry, QString *error) = 0;
    virtual bool update(int index, const Entry &entry, QString *error) = 0;
    virtual bool deleteRecord(int index, QString *error) = 0;
    // Deducts the order counts from the stock, all or nothing.
    virtual bool DoBuy(QString *error) = 0;
    virtual std::optional<TDataMem> convert(const Entry &entry, QString *error) const = 0;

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
    // A decimal number with the locale's decimal separator, as ten-thousandths.
    std::optional<qint64> readPrice(const QString &text) const;
    static QString conversionError(const QString &text, const QString &field);

    bool m_reloaded = false;

private:
    QLocale m_locale;
};
