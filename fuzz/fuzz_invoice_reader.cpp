// Any bytes as an invoice file: the reader must never crash, hang or read past its data.
#include "invoice/InvoiceFile.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    InvoiceContent content;
    InvoiceFile::Reader reader;
    if (reader.read(&buffer, content)) {
        // What was read writes back without trouble.
        const QByteArray again = InvoiceFile::encode(content);
        if (again.size() != (2 + content.items.size()) * InvoiceFile::RecordSize)
            __builtin_trap();
    }
    return 0;
}
