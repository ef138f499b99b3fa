#include "report/Exporters.h"

#include "core/PersianText.h"
#include "core/SafeFile.h"
#include "report/PrintFont.h"

#include <algorithm>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRawFont>
#include <QUrl>

namespace Report {

namespace {

QString mm(double value)
{
    return QString::number(value, 'f', 2) + QStringLiteral("mm");
}

QString box(const QRectF &rect)
{
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
        .arg(mm(rect.left()), mm(rect.top()), mm(rect.width()), mm(rect.height()));
}

// The bundled faces the printed page falls back on. They go into the page itself, so that a
// browser without them draws the letters the layout measured instead of wider ones of its own,
// which the boxes would cut.
struct BundledFace
{
    QLatin1StringView family;
    bool bold;
    QLatin1StringView resource;
};

constexpr BundledFace kBundledFaces[] = {
    {QLatin1StringView("Noto Sans Arabic"), false, QLatin1StringView(":/fonts/NotoSansArabic-Regular.ttf")},
    {QLatin1StringView("Noto Sans Arabic"), true, QLatin1StringView(":/fonts/NotoSansArabic-Bold.ttf")},
    {QLatin1StringView("Noto Sans"), false, QLatin1StringView(":/fonts/NotoSans-Regular.ttf")},
    {QLatin1StringView("Noto Sans"), true, QLatin1StringView(":/fonts/NotoSans-Bold.ttf")},
};

const BundledFace *bundledFace(const QString &family, bool bold)
{
    for (const BundledFace &face : kBundledFaces) {
        if (face.bold == bold && family == face.family)
            return &face;
    }
    return nullptr;
}

// The families a text is drawn in: those the printed page used, then the bundled ones, which
// the page carries, for what the first do not have on the reader's machine.
QStringList pageFamilies(const QString &family)
{
    QStringList families = printFamilies(family);
    for (const BundledFace &face : kBundledFaces) {
        if (!families.contains(face.family))
            families.append(face.family);
    }
    return families;
}

QString fontFamily(const QString &family)
{
    return QLatin1Char('\'') + pageFamilies(family).join(QStringLiteral("','")) +
           QStringLiteral("',sans-serif");
}

struct LoadedFace
{
    QByteArray data;
    QRawFont font;
};

// The @font-face rules of the bundled faces that draw some letter of the report: each letter
// goes to the first bundled face of its text's families that has it, as in the browser. False
// with a reason when a face cannot be read.
bool embedFaces(const Prepared &report, QString *rules, QString *error)
{
    QHash<const BundledFace *, LoadedFace> loaded;
    for (const BundledFace &face : kBundledFaces) {
        QFile file(face.resource);
        LoadedFace entry;
        if (file.open(QIODevice::ReadOnly))
            entry.data = file.readAll();
        entry.font.loadFromData(entry.data, 12, QFont::PreferDefaultHinting);
        if (!entry.font.isValid()) {
            *error = QStringLiteral("قلم چاپ «%1» در برنامه پیدا نشد").arg(face.family);
            return false;
        }
        loaded.insert(&face, entry);
    }
    QMap<int, const BundledFace *> used; // in the table's order
    for (const Page &page : report.pages) {
        for (const TextItem &text : page.texts) {
            QList<const BundledFace *> faces;
            for (const QString &family : pageFamilies(text.font.family)) {
                if (const BundledFace *face = bundledFace(family, text.font.bold))
                    faces.append(face);
            }
            for (const QString &line : text.lines) {
                for (const char32_t letter : line.toUcs4()) {
                    const auto drawing =
                        std::find_if(faces.cbegin(), faces.cend(), [&](const BundledFace *face) {
                            return loaded.find(face)->font.supportsCharacter(letter);
                        });
                    if (drawing != faces.cend())
                        used.insert(int(*drawing - kBundledFaces), *drawing);
                }
            }
        }
    }
    for (const BundledFace *face : std::as_const(used)) {
        *rules += QStringLiteral("@font-face{font-family:'%1';font-weight:%2;font-style:normal;"
                                 "src:url(data:font/ttf;base64,%3) format('truetype');}\n")
                      .arg(face->family, face->bold ? QStringLiteral("700") : QStringLiteral("400"),
                           QString::fromLatin1(loaded.find(face)->data.toBase64()));
    }
    return true;
}

} // namespace

bool writeHtml(const Prepared &report, const QString &path, const QString &title, QString *error,
               const Progress &progress)
{
    const QFileInfo target(path);
    const QString folderName = target.completeBaseName() + QStringLiteral("_files");
    // The pictures' links are relative URLs, which a '#', '?' or '%' in the name would cut
    // short or change.
    const QString folderLink = QString::fromLatin1(QUrl::toPercentEncoding(folderName));
    QString faces;
    if (!embedFaces(report, &faces, error))
        return false;
    const QSizeF sheet = report.pages.isEmpty()
                             ? QSizeF(report.pageWidth, report.pageHeight)
                             : QSizeF(report.pages.first().width, report.pages.first().height);
    // Each page prints on a sheet of its size with no margin of the browser's, which would
    // shrink it, and starts a sheet of its own; on screen the pages stand apart on grey.
    QString html =
        QStringLiteral("<!DOCTYPE html>\n<html dir=\"rtl\"><head><meta charset=\"utf-8\"/><title>%1</title>\n"
                       "<style>\n%2@page{size:%3 %4;margin:0;}\n"
                       "body{margin:0;background:#808080;}"
                       ".page{position:relative;background:#fff;margin:0 auto 4mm auto;overflow:hidden;"
                       "break-after:page;}"
                       ".page:last-of-type{break-after:auto;}"
                       "@media print{body{background:none;}.page{margin:0;}}"
                       ".page div{position:absolute;box-sizing:border-box;}"
                       ".t{overflow:hidden;white-space:pre;color:#000;}"
                       ".page img{position:absolute;}</style></head>\n<body>\n")
            .arg(title.toHtmlEscaped(), faces, mm(sheet.width()), mm(sheet.height()));
    // The page and its pictures are written as one; the pictures' folder is made only in a
    // folder that exists, and taken away again when the export fails.
    const QString folder = target.dir().filePath(folderName);
    SafeFile::WriteBatch batch;
    bool madeFolder = false;
    auto failWith = [&](const QString &reason) {
        *error = reason;
        if (madeFolder) {
            batch.discard();
            QDir().rmdir(folder);
        }
        return false;
    };
    // A picture on several pages (the logo) is written once and linked from each.
    QHash<qint64, QString> namesByImage;
    QHash<QByteArray, QString> namesByContent;
    int pictureCount = 0;
    for (qsizetype p = 0; p < report.pages.size(); ++p) {
        const Page &page = report.pages.at(p);
        html += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2;\">\n")
                    .arg(mm(page.width), mm(page.height));
        for (const PictureItem &picture : page.pictures) {
            if (picture.image.isNull())
                continue;
            QString name = namesByImage.value(picture.image.cacheKey());
            if (name.isEmpty()) {
                QBuffer png;
                png.open(QIODevice::WriteOnly);
                if (!picture.image.save(&png, "PNG"))
                    return failWith(QStringLiteral("یکی از تصویرهای آن به PNG تبدیل نشد"));
                name = namesByContent.value(png.data());
                if (name.isEmpty()) {
                    name = QStringLiteral("picture%1.png").arg(++pictureCount);
                    if (!QFileInfo(folder).isDir()) {
                        if (!target.dir().exists())
                            return failWith(SafeFile::placeProblem(path));
                        if (!QDir().mkdir(folder))
                            return failWith(QStringLiteral("پوشه تصویرهای آن در «%1» ساخته نشد")
                                                .arg(PersianText::displayPath(folder)));
                        madeFolder = true;
                    }
                    if (!batch.add(QDir(folder).filePath(name), png.data()))
                        return failWith(batch.reason());
                    namesByContent.insert(png.data(), name);
                }
                namesByImage.insert(picture.image.cacheKey(), name);
            }
            html += QStringLiteral("<img src=\"%1/%2\" alt=\"\" style=\"%3\"/>\n")
                        .arg(folderLink, name, box(picture.drawn));
        }
        for (const QRectF &rect : page.rectangles)
            html += QStringLiteral("<div style=\"%1border:0.26mm solid #000;\"></div>\n").arg(box(rect));
        for (const LineItem &line : page.lines) {
            const bool vertical = qFuzzyCompare(line.from.x(), line.to.x());
            const QRectF rect(line.from, line.to);
            html += vertical ? QStringLiteral("<div style=\"%1border-left:0.26mm solid #000;\"></div>\n")
                                   .arg(box(QRectF(rect.left(), rect.top(), 0, rect.height())))
                             : QStringLiteral("<div style=\"%1border-top:0.26mm solid #000;\"></div>\n")
                                   .arg(box(QRectF(rect.left(), rect.top(), rect.width(), 0)));
        }
        for (const TextItem &text : page.texts) {
            QStringList lines;
            for (const QString &line : text.lines)
                lines.append(line.toHtmlEscaped());
            const QString align = text.align == HAlign::Left    ? QStringLiteral("left")
                                  : text.align == HAlign::Right ? QStringLiteral("right")
                                                                : QStringLiteral("center");
            html +=
                QStringLiteral("<div class=\"t\" dir=\"%1\" style=\"%2padding:%3 %4 0 %4;font-family:%5;"
                               "font-size:%6pt;font-weight:%7;text-align:%8;line-height:%9;\">%10</div>\n")
                    .arg(text.rightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr"), box(text.rect),
                         mm(text.gapY), mm(text.gapX), fontFamily(text.font.family).toHtmlEscaped(),
                         QString::number(text.font.pointSize),
                         text.font.bold ? QStringLiteral("bold") : QStringLiteral("normal"), align,
                         mm(text.lineHeight), lines.join(QStringLiteral("<br/>")));
        }
        html += QStringLiteral("</div>\n");
        if (progress && !progress(int(p + 1), int(report.pages.size())))
            return failWith(cancelledReason());
    }
    html += QStringLiteral("</body></html>\n");

    if (!batch.add(path, html.toUtf8()) || !batch.commit())
        return failWith(batch.reason());
    return true;
}

} // namespace Report
