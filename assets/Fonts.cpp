/*
 * Registers the bundled Noto fonts from the resources. For Tahoma and Arial, when the system lacks
 * them, it makes Qt substitute Noto Sans Arabic UI and then Noto Sans; install returns the
 * families it replaced.
 */
#include "assets/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

namespace Fonts {

QStringList install()
{
    static const char *const files[] = {
        ":/fonts/NotoSansArabicUI-Regular.ttf", ":/fonts/NotoSansArabicUI-Bold.ttf",
        ":/fonts/NotoSansArabic-Regular.ttf",   ":/fonts/NotoSansArabic-Bold.ttf",
        ":/fonts/NotoSans-Regular.ttf",         ":/fonts/NotoSans-Bold.ttf"};
    for (const char *file : files)
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));

    // Noto Sans Arabic UI has no Latin letters; Noto Sans follows it for those.
    const QStringList standIns{QStringLiteral("Noto Sans Arabic UI"), QStringLiteral("Noto Sans")};
    QStringList replaced;
    for (const QString &family : {QStringLiteral("Tahoma"), QStringLiteral("Arial")}) {
        if (QFontDatabase::hasFamily(family))
            continue;
        QFont::insertSubstitutions(family, standIns);
        replaced.append(family);
    }
    return replaced;
}

QString resolvedFamily(const QString &family)
{
    // QFontInfo reports the family actually matched after substitutions, not the name that was
    // asked for.
    return QFontInfo(QFont(family)).family();
}

} // namespace Fonts
