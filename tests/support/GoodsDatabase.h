#pragma once

#include "archive/Database.h"
#include "warehouse/GoodsCatalogue.h"

#include <memory>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>

namespace TestSupport {

// An open database at url holding the goods given, written past the store; null after a warning.
inline std::unique_ptr<Database> goodsDatabase(const QString &url, const QList<TDataMem> &goods)
{
    auto db = std::make_unique<Database>();
    if (!db->open(url)) {
        qWarning("%s", qPrintable(db->errorString()));
        return nullptr;
    }
    for (const TDataMem &item : goods) {
        QSqlQuery insert = db->query();
        insert.prepare("INSERT INTO goods (code, name, price, stock) VALUES (?, ?, ?, ?)");
        insert.addBindValue(qlonglong(item.Code));
        insert.addBindValue(item.Name);
        insert.addBindValue(qlonglong(item.Price));
        insert.addBindValue(qlonglong(item.CountEx));
        if (!insert.exec()) {
            qWarning("%s", qPrintable(insert.lastError().text()));
            return nullptr;
        }
    }
    return db;
}

// The stock of every goods row, in the order they were added.
inline QList<qint64> goodsStocks(Database &db)
{
    QList<qint64> result;
    QSqlQuery select = db.query();
    select.exec("SELECT stock FROM goods ORDER BY id");
    while (select.next())
        result.append(select.value(0).toLongLong());
    return result;
}

} // namespace TestSupport
