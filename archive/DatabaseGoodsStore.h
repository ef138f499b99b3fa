#pragma once

#include "warehouse/GoodsCatalogue.h"

#include <QList>
#include <QStringList>

class Database;

// The goods catalogue in the database, for shops whose counters share one catalogue: stock
// as a 64-bit number, names up to 100 characters, codes as in the goods file (duplicates
// allowed). The list holds the goods in the order they were added.
//
// Every change is checked against the row as the user saw it, so a change another counter
// made meanwhile is never overwritten; the list is read afresh after every change. A purchase
// deducts all ordered goods in one transaction, each only while its stock covers the order:
// two counters buying at once never lose a deduction, and a purchase that would leave any
// stock below zero changes nothing.
class DatabaseGoodsStore : public GoodsCatalogue
{
public:
    static constexpr int NameLimit = 100;

    explicit DatabaseGoodsStore(Database &database, QLocale locale = QLocale::system());

    bool load(QString *error) override;
    // Every change is already in the database: the list is read afresh.
    bool refresh(QString *error) override;
    bool remove(int index, QString *error) override;
    bool buy(QString *error) override;
    int nameLimit() const override { return NameLimit; }
    QString lostCharacters(const QString &) const override { return {}; }

    // The goods of a goods file: goods with the same code are updated (a name the export cut
    // stays whole), others added, in one transaction.
    struct ImportCounts
    {
        int added = 0;
        int updated = 0;
    };
    bool importFile(const QString &path, ImportCounts *counts, QString *error);
    // Writes the catalogue as a goods file. Refused, with nothing written, when a stock does
    // not fit the file's 16 bits; names longer than the file's 20 bytes are cut and listed
    // in cutNames.
    bool exportFile(const QString &path, QStringList *cutNames, QString *error);

protected:
    bool appendGoods(const TDataMem &item, QString *error) override;
    bool updateGoods(int index, const TDataMem &item, QString *error) override;
    // Names up to NameLimit characters, kept whole.
    std::optional<QString> storedName(const QString &name, QString *error) const override;
    std::optional<qint64> storedCount(const QString &text, const QString &field,
                                      QString *error) const override;

private:
    struct Row
    {
        qint64 id = 0;
        TDataMem goods;
    };
    bool readRows(QList<Row> *rows, QString *error);
    // Takes the table's goods into the list, order counts following their goods; a list
    // other than expected means another counter changed something.
    bool reload(const QList<TDataMem> &expected, QString *error);
    // Runs a statement bound to the row as seen (and to item's columns when it names them),
    // true when it touched that row.
    bool changeSeen(const QString &statement, const TDataMem *item, int index, bool *touched, QString *error);
    QString failure(const QString &what) const;

    Database &m_db;
    QList<qint64> m_ids; // the row of each goods in the list
};
