// Any text as the digits of an amount.
#include "invoice/NumberToStr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString digits = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        (void)NumberToStr(digits);
    } catch (const NumberConversionError &) {
    }
    return 0;
}
