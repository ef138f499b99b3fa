// Any bytes as the settings file.
#include "core/IniFile.h"
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    IniFile file(QStringLiteral("/nonexistent/options.ini"));
    file.parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    (void)file.value(QStringLiteral("Defaults"), QStringLiteral("edtAdr.Text"));
    (void)file.hasKey(QStringLiteral("Recents"), QStringLiteral("lstRecents.Items_Count"));
    // Written and read again, the same values come back, and nothing of it is lost.
    const QByteArray written = IniFile::serialise(file);
    IniFile again(QStringLiteral("/nonexistent/options.ini"));
    again.parse(written);
    if (!again.readCleanly()) {
        fprintf(stderr, "NOT CLEAN:\n%s\n", written.toHex(' ').constData());
        __builtin_trap();
    }
    if (IniFile::serialise(again) != written) {
        fprintf(stderr, "FIRST:\n%s\nSECOND:\n%s\n", written.toHex(' ').constData(),
                IniFile::serialise(again).toHex(' ').constData());
        __builtin_trap();
    }
    return 0;
}
