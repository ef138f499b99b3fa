/*
 * Folds text for matching: digits become ASCII through PersianText, Persian yeh and kaf become
 * Arabic, and searchKey case-folds the result and turns null into empty.
 */
#include "core/TextFolding.h"

#include "core/PersianText.h"

QString foldForSearch(const QString &text)
{
    QString folded = PersianText::withAsciiDigits(text);
    for (QChar &c : folded) {
        const ushort code = c.unicode();
        if (code == 0x06CC)
            c = QChar(0x064A);
        else if (code == 0x06A9)
            c = QChar(0x0643);
    }
    return folded;
}

QString searchKey(const QString &text)
{
    const QString key = foldForSearch(text).toCaseFolded();
    return key.isNull() ? QStringLiteral("") : key;
}
