// Any bytes as an entry of the filing queue: what reads back writes out again, and what it
// writes reads back as the same entry.
#include "archive/FilingQueue.h"

#include <cstdio>

namespace {

// Compares the invoice's header fields, its items and the filing data member by member; a field
// not named here could differ between the two reads without the check noticing.
bool sameEntry(const ArchiveEntry &a, const ArchiveEntry &b)
{
    const InvoiceContent &x = a.content;
    const InvoiceContent &y = b.content;
    return x.customerName == y.customerName && x.address == y.address && x.number == y.number &&
           x.date == y.date && x.company == y.company && x.discount == y.discount && x.costs == y.costs &&
           x.status == y.status && x.notes == y.notes && x.items == y.items &&
           a.finalAmount == b.finalAmount && a.rowsTotal == b.rowsTotal && a.filePath == b.filePath &&
           a.checksum == b.checksum && a.filedAt == b.filedAt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<ArchiveEntry> entry = FilingQueue::fromJson(json);
    // Bytes that do not read as an entry are no failure; only an entry that was read is written
    // and checked further.
    if (!entry)
        return 0;
    const QByteArray written = FilingQueue::toJson(*entry);
    const std::optional<ArchiveEntry> again = FilingQueue::fromJson(written);
    if (!again) {
        fprintf(stderr, "written, not read back:\n%s\n", written.constData());
        __builtin_trap();
    }
    // The second read must give the same entry, and writing it again must give the very same
    // bytes, so a field lost, changed or written unstably traps.
    if (!sameEntry(*entry, *again) || FilingQueue::toJson(*again) != written) {
        fprintf(stderr, "read back otherwise:\n%s\n%s\n", written.constData(),
                FilingQueue::toJson(*again).constData());
        __builtin_trap();
    }
    return 0;
}
