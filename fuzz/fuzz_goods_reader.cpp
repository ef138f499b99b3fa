// Any bytes as a goods file.
#include "warehouse/GoodsStore.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QList<TDataMem> goods;
    QString error;
    // Whether decoding succeeds is not checked: whatever records it yields, even none, must still
    // format their prices and encode back.
    GoodsStore::decode(&buffer, goods, &error);
    const GoodsStore store(QString(), QLocale(QLocale::English, QLocale::UnitedStates));
    for (const TDataMem &item : goods)
        (void)store.priceText(item.Price);
    // Each record encodes to exactly RecordSize bytes, so three goods must give three times
    // RecordSize.
    if (GoodsStore::encode(goods).size() != goods.size() * GoodsStore::RecordSize)
        __builtin_trap();
    return 0;
}
