#pragma once

#include "app/TfrmBank.h"
#include "warehouse/GoodsStore.h"

#include <memory>
#include <QFile>
#include <QLocale>
#include <QTest>

namespace TestSupport {

// A goods file holding these goods, as the warehouse writes it.
inline bool writeCatalogue(const QString &path, const QList<TDataMem> &goods)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(GoodsStore::encode(goods)) >= 0;
}

// The warehouse window on a goods file, shown and active as a user would find it.
inline std::unique_ptr<TfrmBank> openWarehouse(UserMessages *messages, const QString &path,
                                               const QLocale &locale)
{
    auto bank = std::make_unique<TfrmBank>(messages, path, locale);
    bank->show();
    if (!QTest::qWaitForWindowActive(bank.get()))
        qWarning("the warehouse window did not become active");
    return bank;
}

} // namespace TestSupport
