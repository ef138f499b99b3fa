/*
 * Turns a template font into a QFont: its own family if the font database has it, otherwise Noto
 * Sans Arabic then Noto Sans, with the template's point size and boldness.
 */
#include "report/PrintFont.h"

#include <QFontDatabase>
#include <QHash>

namespace Report {

QStringList printFamilies(const QString &family)
{
    // Each family is asked about once, then the answer is cached.
    static QHash<QString, bool> installed;
    auto found = installed.find(family);
    if (found == installed.end())
        found = installed.insert(family, QFontDatabase::hasFamily(family));
    if (found.value())
        return {family};
    return {QStringLiteral("Noto Sans Arabic"), QStringLiteral("Noto Sans")};
}

QFont printFont(const Font &font)
{
    QFont result;
    result.setFamilies(printFamilies(font.family));
    result.setPointSizeF(font.pointSize);
    result.setBold(font.bold);
    return result;
}

} // namespace Report
