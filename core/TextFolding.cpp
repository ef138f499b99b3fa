#include "TextFolding.h"

QString foldForSearch(const QString &text)
{
    QString folded = text;
    for (QChar &c : folded) {
        const ushort code = c.unicode();
        if (code == 0x06CC)
            c = QChar(0x064A);
        else if (code == 0x06A9)
            c = QChar(0x0643);
        else if (code >= 0x06F0 && code <= 0x06F9)
            c = QChar(u'0' + (code - 0x06F0));
        else if (code >= 0x0660 && code <= 0x0669)
            c = QChar(u'0' + (code - 0x0660));
    }
    return folded;
}
