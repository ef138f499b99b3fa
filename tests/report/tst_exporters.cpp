#include "core/PersianText.h"
#include "report/Exporters.h"
#include "report/LayoutEngine.h"
#include "support/PdfWords.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

using namespace Report;

namespace {

using PdfWords::notoInstalled;
using PdfWords::output;
using PdfWords::withoutNoto;

Prepared invoice(bool a4, int rows, const QString &description = QString())
{
    const Resolver resolve = [rows, description](const QString &name, int record) -> std::optional<QString> {
        if (name == "C0")
            return QString::number(record + 1);
        if (name == "C1")
            return description.isEmpty() ? QString("خودکار آبی شماره %1").arg(record + 1) : description;
        if (name.startsWith('C'))
            return QString::number(1500 + record);
        if (name == "memNote")
            return QStringLiteral("يك هزار و پانصد ريال\r\nتحویل فوری\r\n");
        if (name == "edtCompany")
            return QStringLiteral("شرکت بازرگانی نمونه");
        if (name == "Page" || name == "TotalPages#")
            return std::nullopt;
        Q_UNUSED(rows);
        return QStringLiteral("متن {نمونه} \\ 12");
    };
    return LayoutEngine::prepare(a4 ? a4Invoice() : a5Invoice(), rows, resolve);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of an RTF document: groups and control words dropped, \uN? and escapes decoded.
QString rtfText(const QByteArray &rtf, int *depthError)
{
    QString text;
    int depth = 0;
    *depthError = 0;
    for (int i = 0; i < rtf.size(); ++i) {
        const char c = rtf.at(i);
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth < 0)
                *depthError = 1;
        } else if (c == '\\') {
            const char next = i + 1 < rtf.size() ? rtf.at(i + 1) : '\0';
            if (next == '\\' || next == '{' || next == '}') {
                text += QChar(next);
                ++i;
                continue;
            }
            int j = i + 1;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf.at(j))))
                ++j;
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            int k = j;
            if (k < rtf.size() && (rtf.at(k) == '-' || std::isdigit(static_cast<unsigned char>(rtf.at(k))))) {
                ++k;
                while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf.at(k))))
                    ++k;
            }
            const int number = rtf.mid(j, k - j).toInt();
            // One blank ends a control word; after \uN the replacement character does.
            if (word == "u") {
                text += QChar(ushort(qint16(number)));
                if (k < rtf.size() && rtf.at(k) == '?')
                    ++k;
            } else {
                if (word == "line" || word == "par")
                    text += '\n';
                if (k < rtf.size() && rtf.at(k) == ' ')
                    ++k;
            }
            // Picture data is no text.
            if (word == "pict") {
                int level = 1;
                while (k < rtf.size() && level > 0) {
                    if (rtf.at(k) == '{')
                        ++level;
                    else if (rtf.at(k) == '}')
                        --level;
                    ++k;
                }
                --depth;
            }
            i = k - 1;
        } else if (c != '\n' && c != '\r') {
            text += QChar(c);
        }
    }
    if (depth != 0)
        *depthError = 1;
    return text;
}

// The src of every picture in an HTML page, as a browser reads the attribute.
QStringList pictureLinks(const QString &html)
{
    QStringList links;
    QXmlStreamReader reader(html);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("img"))
            links.append(reader.attributes().value("src").toString());
    }
    return links;
}

// A page with the picture in its top corner.
Page pageWithPicture(const QImage &image)
{
    Page page;
    page.width = 210;
    page.height = 297;
    PictureItem picture;
    picture.frame = picture.drawn = QRectF(3, 1, 34, 26);
    picture.image = image;
    page.pictures.append(picture);
    return page;
}

QImage filled(QColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A device that takes no byte, as a full disk would.
class RefusingDevice : public QIODevice
{
protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

// A sales invoice as a shop would print it: every row the same quantity, unit price and
// total, every tenth row a description of two lines, the sums grouped by thousands; with
// Persian digits, its figures and page numbers in them as the program prints them.
Prepared salesInvoice(bool a4, int rows, const QString &price, const QString &total,
                      bool persianDigits = false, const QString &customer = "فروشگاه لوازم التحریر مهر")
{
    const QLocale grouping(QLocale::English);
    const qint64 sum = QString(total).remove(',').toLongLong() * rows;
    const QHash<QString, QString> fields = {
        {"edtNumber", "1024"},
        {"edtDate", "1405/09/21"},
        {"edtCustName", customer},
        {"edtCompany", "شرکت بازرگانی نمونه"},
        {"edtAdr", "تهران، خیابان آزادی، پلاک 12"},
        {"memNote", "مبلغ به حروف\r\nتحویل در محل فروشگاه\r\n"},
        {"S2", QString::number(3 * rows)},
        {"S4", grouping.toString(sum)},
        {"R1", "0"},
        {"R2", "50,000"},
        {"R3", "پرداخت شد"},
        {"MN", grouping.toString(sum + 50000)},
    };
    const Resolver plain = [=](const QString &name, int record) -> std::optional<QString> {
        if (name == "C0")
            return QString::number(record + 1);
        if (name == "C1" && record % 10 == 4)
            return QString("دفتر یادداشت جلد سخت صد برگ با کاغذ سفید شماره %1").arg(record + 1);
        if (name == "C1")
            return QString("خودکار آبی شماره %1").arg(record + 1);
        if (name == "C2")
            return QStringLiteral("3");
        if (name == "C3")
            return price;
        if (name == "C4")
            return total;
        if (name == "C5")
            return QStringLiteral("بسته 12 عددی");
        if (fields.contains(name))
            return fields.value(name);
        return std::nullopt;
    };
    const Resolver resolve = [=](const QString &name, int record) {
        std::optional<QString> value = plain(name, record);
        if (value && persianDigits && PersianText::isFigure(*value))
            value = PersianText::withPersianDigits(*value);
        return value;
    };
    Template layout = a4 ? a4Invoice() : a5Invoice();
    layout.persianDigits = persianDigits;
    return LayoutEngine::prepare(layout, rows, resolve);
}

// A word as pdftotext -bbox gives it: glyph by glyph from left to right, so a word in Arabic
// letters comes last letter first, and in the letters' presentation forms. Figures, in Persian
// digits too, read from left to right.
QString pdfWord(const QString &glyphs)
{
    static const QRegularExpression marks("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]");
    static const QRegularExpression arabic("[\\x{0600}-\\x{065F}\\x{066D}-\\x{06EF}\\x{06FA}-\\x{06FF}]");
    QString word = glyphs.normalized(QString::NormalizationForm_KC).remove(marks);
    if (word.contains(arabic))
        std::reverse(word.begin(), word.end());
    return word;
}

// Whether a word of ours is what pdftotext found. Lam-alef is one glyph, which read backwards
// gives alef-lam. A figure wider than its column is broken after a comma, and a line of a
// right-to-left text shows a comma at its end on its other side, apart from the digits.
bool sameWord(const QString &ours, const QString &found)
{
    const QString plain = ours.normalized(QString::NormalizationForm_KC);
    if (found == plain || found == QString(plain).replace("لا", "ال"))
        return true;
    static const QRegularExpression edgeCommas("^,|,$");
    return plain.contains(edgeCommas) &&
           QString(plain).remove(edgeCommas) == QString(found).remove(edgeCommas);
}

struct FoundWord
{
    QString text;
    QRectF box;   // millimetres from the page's top-left corner
    int line = 0; // pdftotext's line on the page
    bool taken = false;
};

// pdftotext ends a word where the font changes, so a word printed in two fonts (digits from one,
// a slash from a fallback) comes as runs whose boxes touch on one line. They are one word on the
// page: the runs are joined, in their order from left to right, before the word is read. Runs
// apart by a space's width or overlapping stay apart.
QList<FoundWord> joinedRuns(QList<FoundWord> runs)
{
    constexpr double touching = 0.05; // mm
    std::stable_sort(runs.begin(), runs.end(), [](const FoundWord &a, const FoundWord &b) {
        return a.line != b.line ? a.line < b.line : a.box.left() < b.box.left();
    });
    QList<FoundWord> words;
    for (const FoundWord &run : std::as_const(runs)) {
        if (!words.isEmpty() && words.last().line == run.line &&
            std::abs(run.box.left() - words.last().box.right()) <= touching) {
            words.last().text += run.text;
            words.last().box |= run.box;
        } else {
            words.append(run);
        }
    }
    for (FoundWord &word : words)
        word.text = pdfWord(word.text);
    return words;
}

// The words on each page of a PDF, with the lines pdftotext reads them in.
QList<QList<FoundWord>> wordsOnPages(const QString &pdf)
{
    QList<QList<FoundWord>> pages;
    QXmlStreamReader reader(output("pdftotext", {"-bbox-layout", pdf, "-"}));
    constexpr double mm = 25.4 / 72;
    int line = 0;
    QList<FoundWord> runs;
    const auto endPage = [&] {
        if (!pages.isEmpty())
            pages.last() = joinedRuns(runs);
        runs.clear();
    };
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("page")) {
            endPage();
            pages.append(QList<FoundWord>());
        } else if (reader.isStartElement() && reader.name() == QLatin1String("line")) {
            ++line;
        } else if (reader.isStartElement() && reader.name() == QLatin1String("word") && !pages.isEmpty()) {
            const QXmlStreamAttributes a = reader.attributes();
            const QRectF box(QPointF(a.value("xMin").toDouble() * mm, a.value("yMin").toDouble() * mm),
                             QPointF(a.value("xMax").toDouble() * mm, a.value("yMax").toDouble() * mm));
            runs.append({reader.readElementText(), box, line});
        }
    }
    endPage();
    return pages;
}

// pdftotext's lines of a page, each its words in reading order: from the right for a
// right-to-left text.
QList<QList<FoundWord>> linesOf(const QList<FoundWord> &words, bool rightToLeft)
{
    QMap<int, QList<FoundWord>> lines;
    for (const FoundWord &word : words)
        lines[word.line].append(word);
    QList<QList<FoundWord>> ordered;
    for (QList<FoundWord> &line : lines) {
        std::sort(line.begin(), line.end(), [rightToLeft](const FoundWord &a, const FoundWord &b) {
            return rightToLeft ? a.box.center().x() > b.box.center().x()
                               : a.box.center().x() < b.box.center().x();
        });
        ordered.append(line);
    }
    return ordered;
}

// Whether a line of ours is in one of pdftotext's lines, word after word.
bool inOneLine(const QStringList &ours, const QList<QList<FoundWord>> &lines)
{
    for (const QList<FoundWord> &line : lines) {
        for (qsizetype start = 0; start + ours.size() <= line.size(); ++start) {
            qsizetype k = 0;
            while (k < ours.size() && sameWord(ours.at(k), line.at(start + k).text))
                ++k;
            if (k == ours.size())
                return true;
        }
    }
    return false;
}

// The pictures on each page of a PDF, from pdfimages -list; soft masks are no pictures.
QList<int> picturesOnPages(const QString &pdf, int pages)
{
    QList<int> count(pages, 0);
    const QStringList lines = QString::fromUtf8(output("pdfimages", {"-list", pdf})).split('\n').mid(2);
    for (const QString &line : lines) {
        const QStringList fields = line.simplified().split(' ');
        if (fields.size() > 2 && fields.at(2) == "image" && fields.at(0).toInt() >= 1 &&
            fields.at(0).toInt() <= pages)
            ++count[fields.at(0).toInt() - 1];
    }
    return count;
}

// Whether a word is printed all along its box: each of as many slices as it has letters
// has an inked pixel, so a word that another cell or its own cell covers in part fails. The
// dot of a Persian zero in a small figure comes out light grey at this resolution.
bool inked(const QImage &image, double pixelsPerMm, const QRectF &box, int letters)
{
    const QRect pixels(QPoint(int(box.left() * pixelsPerMm), int(box.top() * pixelsPerMm)),
                       QPoint(int(box.right() * pixelsPerMm), int(box.bottom() * pixelsPerMm)));
    const int slices = std::max(1, std::min(letters, pixels.width()));
    for (int slice = 0; slice < slices; ++slice) {
        bool dark = false;
        for (int x = pixels.left() + pixels.width() * slice / slices;
             x <= pixels.left() + pixels.width() * (slice + 1) / slices && !dark; ++x) {
            for (int y = pixels.top(); y <= pixels.bottom() && !dark; ++y)
                dark = image.valid(x, y) && qGray(image.pixel(x, y)) < 192;
        }
        if (!dark)
            return false;
    }
    return true;
}

// How much of a line is drawn on a page image: the share of points along it, a millimetre
// apart, that have a dark pixel within about half a millimetre across the line.
double drawnShare(const QImage &image, double pixelsPerMm, QPointF from, QPointF to)
{
    const bool across = std::abs(from.y() - to.y()) < 0.01;
    const double length = across ? std::abs(to.x() - from.x()) : std::abs(to.y() - from.y());
    int points = 0;
    int dark = 0;
    for (double along = 0.75; along <= length - 0.75; along += 1.0) {
        const QPointF at = across ? QPointF(std::min(from.x(), to.x()) + along, from.y())
                                  : QPointF(from.x(), std::min(from.y(), to.y()) + along);
        ++points;
        for (int off = -2; off <= 2; ++off) {
            const int x = int(at.x() * pixelsPerMm) + (across ? 0 : off);
            const int y = int(at.y() * pixelsPerMm) + (across ? off : 0);
            if (image.valid(x, y) && qGray(image.pixel(x, y)) < 160) {
                ++dark;
                break;
            }
        }
    }
    return points ? double(dark) / points : 1.0;
}

// The pixels of a picture's colours, not grey, inside a box of a page image.
int colouredPixels(const QImage &image, double pixelsPerMm, const QRectF &box)
{
    int count = 0;
    for (int y = int(box.top() * pixelsPerMm); y < int(box.bottom() * pixelsPerMm); ++y) {
        for (int x = int(box.left() * pixelsPerMm); x < int(box.right() * pixelsPerMm); ++x) {
            const QColor colour = image.valid(x, y) ? QColor(image.pixel(x, y)) : QColor(Qt::white);
            count += colour.saturation() > 80 && colour.value() > 60;
        }
    }
    return count;
}

} // namespace

class TestExporters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void formats_data();
    void html();
    void html_data() { formats_data(); }
    void images();
    void images_data();
    void rtf();
    void rtf_data() { formats_data(); }
    void htmlEscapesEverything();
    void htmlTitle();
    void htmlWritesEachPictureOnce_data();
    void htmlWritesEachPictureOnce();
    void htmlLinksSurviveAnyFileName_data();
    void htmlLinksSurviveAnyFileName();
    void htmlPagesCentredInTheBrowser();
    void reasonsArePersian_data();
    void reasonsArePersian();
    void gifIsCloseToThePage();
    void rtfThroughLibreOffice_data();
    void rtfThroughLibreOffice();
    void rtfTextIsPersianToLibreOffice_data();
    void rtfTextIsPersianToLibreOffice();
    void failedWritesLeaveNothing();
    void lateFailuresReplaceNothing_data();
    void lateFailuresReplaceNothing();
};

void TestExporters::initTestCase()
{
    TestSupport::prepare();
}

void TestExporters::formats_data()
{
    QTest::addColumn<bool>("a4");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::newRow("A4, 3 rows") << true << 3 << 1;
    QTest::newRow("A4, 60 rows") << true << 60 << 2;
    QTest::newRow("A5, 3 rows") << false << 3 << 1;
    QTest::newRow("A5, 60 rows") << false << 60 << 3;
}

void TestExporters::html()
{
    QFETCH(bool, a4);
    QFETCH(int, rows);
    QFETCH(int, pages);
    const Prepared report = invoice(a4, rows);
    QCOMPARE(report.pages.size(), pages);
    QTemporaryDir folder;
    const QString path = folder.filePath("invoice.html");
    QString error;
    QVERIFY2(writeHtml(report, path, "t", &error), qPrintable(error));
    const QString html = QString::fromUtf8(readAll(path));

    // Well formed, one block per page of the page's size.
    QXmlStreamReader reader(html);
    int blocks = 0;
    int images = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("div") &&
            reader.attributes().value("class") == QLatin1String("page")) {
            ++blocks;
            QVERIFY(reader.attributes().value("style").toString().contains(
                QString("width:%1mm").arg(report.pageWidth, 0, 'f', 2)));
        }
        if (reader.isStartElement() && reader.name() == QLatin1String("img")) {
            ++images;
            QVERIFY(QFile::exists(folder.filePath(reader.attributes().value("src").toString())));
        }
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(blocks, pages);
    QCOMPARE(images, a4 ? pages : 0);
    for (const Page &page : report.pages) {
        for (const TextItem &item : page.texts) {
            for (const QString &line : item.lines)
                QVERIFY2(html.contains(line.toHtmlEscaped()), qPrintable(line));
        }
    }
    QVERIFY(!html.contains("<script"));
}

void TestExporters::images_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("a4");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("dots");
    QTest::addColumn<int>("pages");
    for (const char *format : {"jpg", "gif", "bmp"}) {
        QTest::addRow("%s, A4, 3 rows", format) << QString(format) << true << 3 << 150 << 1;
        QTest::addRow("%s, A4, 60 rows", format) << QString(format) << true << 60 << 96 << 2;
        QTest::addRow("%s, A5, 3 rows", format) << QString(format) << false << 3 << 150 << 1;
        QTest::addRow("%s, A5, 60 rows", format) << QString(format) << false << 60 << 96 << 3;
    }
}

void TestExporters::images()
{
    QFETCH(QString, format);
    QFETCH(bool, a4);
    QFETCH(int, rows);
    QFETCH(int, dots);
    QFETCH(int, pages);
    const Prepared report = invoice(a4, rows);
    QTemporaryDir folder;
    const QString path = folder.filePath("invoice." + format);
    QString error;
    QVERIFY2(writeImages(report, path, format, dots, &error), qPrintable(error));
    const QStringList names = imageFileNames(path, pages);
    QCOMPARE(names.size(), pages);
    if (pages > 1)
        QCOMPARE(names.at(1), folder.filePath("invoice.2." + format));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), pages);
    const QSize size(int(std::lround(report.pageWidth / 25.4 * dots)),
                     int(std::lround(report.pageHeight / 25.4 * dots)));
    for (const QString &name : names) {
        QImage image;
        QVERIFY2(image.load(name), qPrintable(name));
        QCOMPARE(image.size(), size);
        QCOMPARE(QColor(image.pixel(1, 1)).lightness() > 240, true);
    }
}

void TestExporters::rtf()
{
    QFETCH(bool, a4);
    QFETCH(int, rows);
    QFETCH(int, pages);
    const Prepared report = invoice(a4, rows);
    const QByteArray document = rtfDocument(report);
    QVERIFY(document.startsWith("{\\rtf1\\ansi\\ansicpg1256"));
    QVERIFY(document.contains("\\fcharset178 Tahoma;"));
    QVERIFY(document.contains(a4 ? "\\paperw11906\\paperh16838" : "\\paperw8220\\paperh11906"));
    QVERIFY(document.contains("\\rtlpar"));
    QCOMPARE(int(document.count("\\pagebb")), pages - 1);
    // Plain ASCII: everything else is written as \uN?.
    for (const char byte : document)
        QVERIFY(static_cast<unsigned char>(byte) < 0x80);
    int unbalanced = 0;
    const QString text = rtfText(document, &unbalanced);
    QCOMPARE(unbalanced, 0);
    for (const Page &page : report.pages) {
        for (const TextItem &item : page.texts) {
            for (const QString &line : item.lines)
                QVERIFY2(text.contains(line), qPrintable(line));
        }
    }
    QVERIFY(text.contains("متن {نمونه} \\ 12"));
    QCOMPARE(int(document.count("\\pngblip")), a4 ? pages : 0);
}

void TestExporters::htmlEscapesEverything()
{
    const Prepared report = invoice(true, 1, "<script>alert('x')</script> & co");
    QTemporaryDir folder;
    QString error;
    QVERIFY(writeHtml(report, folder.filePath("x.html"), "t", &error));
    const QString html = QString::fromUtf8(readAll(folder.filePath("x.html")));
    QVERIFY(!html.contains("<script>"));
    QVERIFY(html.contains("&lt;script&gt;alert('x')&lt;/script&gt; &amp; co"));
}

void TestExporters::htmlTitle()
{
    QTemporaryDir folder;
    QString error;
    QVERIFY(writeReport(invoice(true, 1), "html", folder.filePath("x.html"), 0, "تولوکس57 <&>", &error));
    const QString html = QString::fromUtf8(readAll(folder.filePath("x.html")));
    QVERIFY2(html.contains("<title>تولوکس57 &lt;&amp;&gt;</title>"), qPrintable(html.left(200)));
}

void TestExporters::htmlWritesEachPictureOnce_data()
{
    QTest::addColumn<Prepared>("report");
    QTest::addColumn<int>("pictures"); // files in the pictures' folder
    QTest::addColumn<int>("links");
    const Prepared logo = invoice(true, 60);
    QTest::newRow("the logo on every page") << logo << 1 << int(logo.pages.size());
    Prepared apart;
    apart.pages = {pageWithPicture(filled(Qt::red)), pageWithPicture(filled(Qt::red))};
    QTest::newRow("equal pictures read apart") << apart << 1 << 2;
    Prepared different;
    different.pages = {pageWithPicture(filled(Qt::red)), pageWithPicture(filled(Qt::blue)),
                       pageWithPicture(filled(Qt::red))};
    QTest::newRow("different pictures") << different << 2 << 3;
}

void TestExporters::htmlWritesEachPictureOnce()
{
    QFETCH(Prepared, report);
    QFETCH(int, pictures);
    QFETCH(int, links);
    QTemporaryDir folder;
    QString error;
    QVERIFY2(writeHtml(report, folder.filePath("x.html"), "t", &error), qPrintable(error));
    QCOMPARE(QDir(folder.filePath("x_files")).entryList(QDir::Files).size(), pictures);
    const QStringList found = pictureLinks(QString::fromUtf8(readAll(folder.filePath("x.html"))));
    QCOMPARE(found.size(), links);
    QCOMPARE(QSet<QString>(found.begin(), found.end()).size(), pictures);
    for (const QString &link : found)
        QVERIFY2(QFile::exists(folder.filePath(link)), qPrintable(link));
}

void TestExporters::htmlLinksSurviveAnyFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("hash") << "invoice #57.html";
    QTest::newRow("question mark") << "what?.html";
    QTest::newRow("percent that reads as an escape") << "off 100%25.html";
    QTest::newRow("persian and spaces") << "فاکتور ۵۷ مهر.html";
}

void TestExporters::htmlLinksSurviveAnyFileName()
{
    QFETCH(QString, name);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QString error;
    QVERIFY2(writeHtml(invoice(true, 1), path, "t", &error), qPrintable(error));
    const QStringList links = pictureLinks(QString::fromUtf8(readAll(path)));
    QCOMPARE(links.size(), 1);
    // Resolved against the page as a browser does.
    const QUrl link(links.first(), QUrl::StrictMode);
    QVERIFY2(link.isValid(), qPrintable(links.first()));
    const QString resolved = QUrl::fromLocalFile(path).resolved(link).toLocalFile();
    QCOMPARE(resolved,
             QFileInfo(path).dir().filePath(QFileInfo(path).completeBaseName() + "_files/picture1.png"));
    QVERIFY(QFile::exists(resolved));
}

void TestExporters::htmlPagesCentredInTheBrowser()
{
    QString chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty())
        chromium = QStandardPaths::findExecutable("chromium-browser");
    if (chromium.isEmpty())
        QSKIP("Chromium is not installed here");
    QTemporaryDir folder;
    QString error;
    QVERIFY(writeHtml(invoice(true, 3), folder.filePath("x.html"), "t", &error));
    // A window much wider than the 794-pixel page.
    const QSize window(1400, 700);
    QProcess browser;
    browser.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                             "--disable-background-networking", "--disable-component-update",
                             "--disable-sync", "--user-data-dir=" + folder.filePath("profile"),
                             "--hide-scrollbars", "--force-device-scale-factor=1",
                             QString("--window-size=%1,%2").arg(window.width()).arg(window.height()),
                             "--screenshot=" + folder.filePath("shot.png"),
                             QUrl::fromLocalFile(folder.filePath("x.html")).toString()});
    QVERIFY(browser.waitForFinished(120000));
    QImage shot(folder.filePath("shot.png"));
    QVERIFY2(!shot.isNull(), browser.readAllStandardError().constData());
    QCOMPARE(shot.size(), window);
    // The white page's edges on a row through the middle of the window.
    const int y = window.height() / 2;
    int left = -1;
    int right = -1;
    for (int x = 0; x < shot.width(); ++x) {
        if (QColor(shot.pixel(x, y)).lightness() > 250) {
            if (left < 0)
                left = x;
            right = x;
        }
    }
    QVERIFY(left >= 0);
    QVERIFY2(qAbs(right - left + 1 - 794) <= 2, qPrintable(QString("%1..%2").arg(left).arg(right)));
    const int rightMargin = shot.width() - 1 - right;
    QVERIFY2(qAbs(left - rightMargin) <= 2,
             qPrintable(QString("%1 left, %2 right").arg(left).arg(rightMargin)));
}

void TestExporters::reasonsArePersian_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("reason");
    QTest::newRow("GIF to a device that takes nothing") << "gif device"
                                                        << "تصویر GIF نوشته نشد";
    // A page whose image cannot be made (here: no size; otherwise no memory for it).
    QTest::newRow("JPG page without an image") << "jpg"
                                               << "تصویر صفحه 1 ساخته نشد";
    QTest::newRow("BMP page without an image") << "bmp"
                                               << "تصویر صفحه 1 ساخته نشد";
    QTest::newRow("GIF page without an image") << "gif"
                                               << "تصویر صفحه 1 ساخته نشد";
    // Printed to a file, the PDF is written as an export is, and the reason names the file.
    QTest::newRow("printer to a file in no folder") << "printer"
                                                    << "پوشه آن وجود ندارد";
}

void TestExporters::reasonsArePersian()
{
    QFETCH(QString, route);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QString error;
    if (route == "gif device") {
        RefusingDevice device;
        QVERIFY(device.open(QIODevice::WriteOnly));
        QVERIFY(!writeGif(filled(Qt::red), &device, &error));
    } else if (route == "printer") {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath("no/such/folder/x.pdf"));
        QVERIFY(!print(invoice(true, 1), &printer, &error));
        QCOMPARE(error, printer.outputFileName() + ": " + reason);
        QVERIFY(QDir(folder.path()).isEmpty());
        return;
    } else {
        Prepared empty;
        empty.pages.append(Page());
        QVERIFY(!writeImages(empty, folder.filePath("x." + route), route, 96, &error));
        QVERIFY(QDir(folder.path()).isEmpty());
    }
    QCOMPARE(error, reason);
}

void TestExporters::gifIsCloseToThePage()
{
    const Prepared report = invoice(true, 3);
    const QImage page = renderPageImage(report.pages.first(), 150);
    QTemporaryDir folder;
    QString error;
    QVERIFY(writeImages(report, folder.filePath("x.gif"), "gif", 150, &error));
    QImage gif;
    QVERIFY(gif.load(folder.filePath("x.gif"), "GIF"));
    QCOMPARE(gif.size(), page.size());
    // Antialiased grey text stays smooth: every pixel close to the true page.
    qint64 total = 0;
    int worst = 0;
    const QImage a = page.convertToFormat(QImage::Format_RGB32);
    const QImage b = gif.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int difference = qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
            total += difference;
            worst = std::max(worst, difference);
        }
    }
    const double mean = double(total) / (a.width() * a.height());
    QVERIFY2(mean < 1.0, qPrintable(QString::number(mean)));
    QVERIFY2(worst < 40, qPrintable(QString::number(worst)));
}

void TestExporters::rtfThroughLibreOffice_data()
{
    QTest::addColumn<bool>("a4");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("total");
    QTest::addColumn<int>("pages"); // at least
    QTest::addColumn<bool>("persianDigits");
    QTest::addColumn<bool>("hideNoto");
    QTest::addColumn<QString>("customer");
    struct Case
    {
        const char *name;
        bool a4;
        int rows;
        const char *price;
        const char *total;
        int pages;
        bool persianDigits;
        QString customer = "فروشگاه لوازم التحریر مهر";
    };
    const QString widest(70, QChar(0x0645)); // م, as many as the field holds
    const QString company = "شرکت تولیدی و بازرگانی صنایع غذایی پارس گستر آریا (سهامی خاص)";
    const Case cases[] = {
        {"A4, 3 rows", true, 3, "25,000", "75,000", 1, false},
        {"A5, 3 rows", false, 3, "25,000", "75,000", 1, false},
        // Figures as wide as their columns, beside each other on every row.
        {"A4, 13-digit figures, pages", true, 100, "3,292,181,070,329", "9,876,543,210,987", 3, false},
        {"A5, 9-digit figures, pages", false, 50, "45,000,000", "135,000,000", 3, false},
        // Persian digits, narrow in our fonts, are printed in wider ones.
        {"A4, 3 rows, Persian digits", true, 3, "25,000", "75,000", 1, true},
        {"A5, 3 rows, Persian digits", false, 3, "25,000", "75,000", 1, true},
        {"A4, 13-digit figures, pages, Persian digits", true, 100, "3,292,181,070,329", "9,876,543,210,987",
         3, true},
        {"A5, 9-digit figures, pages, Persian digits", false, 50, "45,000,000", "135,000,000", 3, true},
        // A customer's name as long as the field holds, beside the page line.
        {"A5, the longest name", false, 50, "45,000,000", "135,000,000", 3, false, widest},
        {"A5, a long company name", false, 50, "45,000,000", "135,000,000", 3, false, company},
        {"A4, the longest name", true, 3, "25,000", "75,000", 1, false, widest},
    };
    // With the system's fonts, and, where the Noto fonts are installed, once more without them:
    // what a reader falls back on must not change a word.
    const bool noto = notoInstalled();
    for (const Case &c : cases) {
        for (const bool hide : {false, true}) {
            if (hide && !noto)
                continue;
            QTest::newRow(qPrintable(QString::fromUtf8(c.name) + (hide ? ", fonts without Noto" : "")))
                << c.a4 << c.rows << QString::fromUtf8(c.price) << QString::fromUtf8(c.total) << c.pages
                << c.persianDigits << hide << c.customer;
        }
    }
}

// What LibreOffice prints of our RTF: every word whole, apart from its neighbours and inside
// its box on its page (a line cut off by its cell lands below it), every line with a figure
// read as one line with the same words, every line and rectangle drawn, the logo on every
// page at its place.
void TestExporters::rtfThroughLibreOffice()
{
    QFETCH(bool, a4);
    QFETCH(int, rows);
    QFETCH(QString, price);
    QFETCH(QString, total);
    QFETCH(int, pages);
    QFETCH(bool, persianDigits);
    QFETCH(bool, hideNoto);
    QFETCH(QString, customer);
    const QString office = QStandardPaths::findExecutable("soffice");
    if (office.isEmpty())
        QSKIP("LibreOffice is not installed here (scripts/setup.sh installs it)");
    for (const char *tool : {"pdftotext", "pdftoppm", "pdfimages"})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
                 "poppler-utils comes with scripts/setup.sh");
    const Prepared report = salesInvoice(a4, rows, price, total, persianDigits, customer);
    QVERIFY(report.pages.size() >= pages);
    QTemporaryDir folder;
    QString error;
    // TOLVEX_KEEP_OUTPUT=1 keeps the RTF, LibreOffice's PDF and its page images to look at,
    // beside our own PDF of the same report.
    if (!qEnvironmentVariableIsEmpty("TOLVEX_KEEP_OUTPUT")) {
        folder.setAutoRemove(false);
        qInfo("%s", qPrintable(folder.path()));
        QVERIFY(writeReport(report, "pdf", folder.filePath("ours.pdf"), 100, "t", &error));
    }
    QVERIFY2(writeRtf(report, folder.filePath("invoice.rtf"), &error), qPrintable(error));
    // Only LibreOffice sees the fonts without Noto; pdftotext reads what it wrote.
    output(office,
           {"--headless",
            "-env:UserInstallation=" + QUrl::fromLocalFile(folder.filePath("profile")).toString(),
            "--convert-to", "pdf", "invoice.rtf"},
           folder.path(), hideNoto ? withoutNoto(folder.path()) : QProcessEnvironment::systemEnvironment());
    const QString pdf = folder.filePath("invoice.pdf");
    QVERIFY2(QFile::exists(pdf), "LibreOffice wrote no PDF");

    const QList<QList<FoundWord>> found = wordsOnPages(pdf);
    QCOMPARE(found.size(), report.pages.size());
    const QList<int> pictures = picturesOnPages(pdf, int(report.pages.size()));
    constexpr int dotsPerInch = 100;
    constexpr double pixelsPerMm = dotsPerInch / 25.4;
    QStringList problems;
    for (int p = 0; p < report.pages.size(); ++p) {
        const Page &page = report.pages.at(p);
        const QString where = QString("page %1: ").arg(p + 1);
        const QString image = folder.filePath(QString("page-%1").arg(p + 1));
        output("pdftoppm", {"-r", QString::number(dotsPerInch), "-png", "-singlefile", "-f",
                            QString::number(p + 1), "-l", QString::number(p + 1), pdf, image});
        QImage printed;
        QVERIFY2(printed.load(image + ".png"), qPrintable(image));
        QList<FoundWord> words = found.at(p);
        for (const TextItem &item : page.texts) {
            // Some room on the open side for the wider fonts LibreOffice prints in.
            const double wider = item.rect.width() * 0.25 + 1;
            const QRectF room = item.rect.adjusted(-wider, -0.5, wider, 0.5);
            for (const QString &line : item.lines) {
                for (const QString &word : line.split(' ', Qt::SkipEmptyParts)) {
                    const auto match =
                        std::find_if(words.begin(), words.end(), [&](const FoundWord &candidate) {
                            return !candidate.taken && sameWord(word, candidate.text) &&
                                   room.contains(candidate.box.center());
                        });
                    if (match != words.end()) {
                        match->taken = true;
                        if (!inked(printed, pixelsPerMm, match->box, int(match->text.size())))
                            problems.append(where +
                                            QString("«%1» of «%2» is covered in part").arg(word, line));
                        continue;
                    }
                    QStringList there;
                    for (const FoundWord &candidate : std::as_const(words)) {
                        if (candidate.box.intersects(room))
                            there.append("«" + candidate.text + "»");
                    }
                    problems.append(where + QString("«%1» of «%2» is not whole in its box; there: %3")
                                                .arg(word, line, there.join(' ')));
                }
            }
        }

        // A figure that wraps in its cell reads as two lines: "صفحه ۱ از" and "۱", or the
        // invoice number without its last digit and that digit beside the next text below.
        static const QRegularExpression digit("[0-9\\x{06F0}-\\x{06F9}]");
        const QList<QList<FoundWord>> rightToLeft = linesOf(found.at(p), true);
        const QList<QList<FoundWord>> leftToRight = linesOf(found.at(p), false);
        for (const TextItem &item : page.texts) {
            for (const QString &line : item.lines) {
                if (!line.contains(digit))
                    continue;
                const QList<QList<FoundWord>> &lines = item.rightToLeft ? rightToLeft : leftToRight;
                if (inOneLine(line.split(' ', Qt::SkipEmptyParts), lines))
                    continue;
                const QRectF near = item.rect.adjusted(-item.rect.width() * 0.25 - 1, -0.5,
                                                       item.rect.width() * 0.25 + 1, item.lineHeight + 0.5);
                QStringList there;
                for (const QList<FoundWord> &found : lines) {
                    QStringList words;
                    for (const FoundWord &word : found)
                        words.append(word.text);
                    if (std::any_of(found.cbegin(), found.cend(),
                                    [&](const FoundWord &word) { return near.intersects(word.box); }))
                        there.append("«" + words.join(' ') + "»");
                }
                problems.append(
                    where +
                    QString("«%1» is not one line of the text; there: %2").arg(line, there.join(' ')));
            }
        }

        // Words printed over each other, as two figures of neighbouring cells, read as one.
        for (qsizetype i = 0; i < words.size(); ++i) {
            for (qsizetype j = i + 1; j < words.size(); ++j) {
                const QRectF both = words.at(i).box & words.at(j).box;
                if (words.at(i).taken && words.at(j).taken && both.width() > 0.3 && both.height() > 0.5) {
                    problems.append(where +
                                    QString("«%1» and «%2» overlap").arg(words.at(i).text, words.at(j).text));
                }
            }
        }

        QList<LineItem> lines = page.lines;
        for (const QRectF &rect : page.rectangles) {
            lines.append({rect.topLeft(), rect.topRight()});
            lines.append({rect.bottomLeft(), rect.bottomRight()});
            lines.append({rect.topLeft(), rect.bottomLeft()});
            lines.append({rect.topRight(), rect.bottomRight()});
        }
        for (const LineItem &line : std::as_const(lines)) {
            const double share = drawnShare(printed, pixelsPerMm, line.from, line.to);
            if (share < 0.9) {
                problems.append(where + QString("line (%1, %2)-(%3, %4) mm drawn along %5 %")
                                            .arg(line.from.x())
                                            .arg(line.from.y())
                                            .arg(line.to.x())
                                            .arg(line.to.y())
                                            .arg(std::lround(share * 100)));
            }
        }

        int logos = 0;
        const QImage ours = renderPageImage(page, dotsPerInch);
        for (const PictureItem &picture : page.pictures) {
            if (picture.image.isNull())
                continue;
            ++logos;
            const int expected = colouredPixels(ours, pixelsPerMm, picture.drawn);
            const int there = colouredPixels(printed, pixelsPerMm, picture.drawn);
            if (there < expected * 0.8)
                problems.append(
                    where +
                    QString("%1 of the logo's %2 coloured pixels in its place").arg(there).arg(expected));
        }
        if (pictures.at(p) != logos)
            problems.append(where + QString("%1 pictures instead of %2").arg(pictures.at(p)).arg(logos));
    }
    // The first of each kind, as the message of a failure is cut short.
    for (const char *kind :
         {"is not whole", "is not one line", "is covered", "overlap", "drawn along", "logo", "pictures"}) {
        const QStringList some = problems.filter(kind);
        for (const QString &problem : some.mid(0, 12))
            qWarning("%s", qPrintable(problem));
    }
    QVERIFY2(problems.isEmpty(), qPrintable(QString("%1 problems").arg(problems.size())));
}

void TestExporters::rtfTextIsPersianToLibreOffice_data()
{
    QTest::addColumn<bool>("a4");
    QTest::newRow("A4") << true;
    QTest::newRow("A5") << false;
}

// A right-to-left run that names no language takes LibreOffice's default for complex text,
// Hindi under the C locale, and with it a Devanagari font for spaces and digits. Read back
// as LibreOffice keeps it, every span or paragraph with Persian letters must say Persian.
void TestExporters::rtfTextIsPersianToLibreOffice()
{
    QFETCH(bool, a4);
    const QString office = QStandardPaths::findExecutable("soffice");
    if (office.isEmpty())
        QSKIP("LibreOffice is not installed here (scripts/setup.sh installs it)");
    QTemporaryDir folder;
    QString error;
    QVERIFY2(writeRtf(salesInvoice(a4, 3, "25,000", "75,000", false), folder.filePath("invoice.rtf"), &error),
             qPrintable(error));
    output(office,
           {"--headless",
            "-env:UserInstallation=" + QUrl::fromLocalFile(folder.filePath("profile")).toString(),
            "--convert-to", "fodt", "invoice.rtf"},
           folder.path());
    QFile document(folder.filePath("invoice.fodt"));
    QVERIFY2(document.open(QIODevice::ReadOnly), "LibreOffice wrote no document");

    static const QRegularExpression persianLetter("[\\x{0621}-\\x{064A}\\x{067E}-\\x{06CC}]");
    QMap<QString, QString> languageOfStyle; // automatic style -> its complex text's language
    QString currentStyle;
    QStringList styleStack; // of the open paragraphs and spans
    QStringList unnamed;
    int persianRuns = 0;
    QXmlStreamReader xml(&document);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QXmlStreamAttributes attributes = xml.attributes();
            if (xml.qualifiedName() == u"style:style")
                currentStyle = attributes.value("style:name").toString();
            else if (xml.qualifiedName() == u"style:text-properties" && !currentStyle.isEmpty() &&
                     attributes.hasAttribute("style:language-complex"))
                languageOfStyle[currentStyle] = attributes.value("style:language-complex").toString();
            if (xml.qualifiedName() == u"text:p" || xml.qualifiedName() == u"text:span") {
                const QString style = attributes.value("text:style-name").toString();
                // A span without a language of its own speaks its paragraph's.
                styleStack.append(
                    languageOfStyle.contains(style) || styleStack.isEmpty() ? style : styleStack.last());
            }
        } else if (xml.isEndElement()) {
            if (xml.qualifiedName() == u"style:style")
                currentStyle.clear();
            if (xml.qualifiedName() == u"text:p" || xml.qualifiedName() == u"text:span")
                styleStack.removeLast();
        } else if (xml.isCharacters() && !styleStack.isEmpty() && xml.text().contains(persianLetter)) {
            ++persianRuns;
            if (languageOfStyle.value(styleStack.last()) != u"fa")
                unnamed.append(QString("«%1» in %2 (%3)")
                                   .arg(xml.text().toString(), styleStack.last(),
                                        languageOfStyle.value(styleStack.last(), "default")));
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(persianRuns > 5);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.mid(0, 8).join("; ")));
}

void TestExporters::failedWritesLeaveNothing()
{
    const Prepared report = invoice(true, 60);
    QTemporaryDir folder;
    QFile blocker(folder.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    for (const QString &format :
         {QString("pdf"), QString("html"), QString("jpg"), QString("gif"), QString("rtf")}) {
        error.clear();
        QVERIFY(!writeReport(report, format, folder.filePath("blocker/x." + format), 96, "t", &error));
        QVERIFY2(!error.isEmpty(), qPrintable(format));
    }
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{"blocker"});
}

void TestExporters::lateFailuresReplaceNothing_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("blocked"); // a folder standing where this output file goes
    QTest::addColumn<QString>("reason");
    // The pictures are written before the page that links them.
    QTest::newRow("html page after its pictures") << "html"
                                                  << "x.html"
                                                  << "نام یک پوشه است";
    QTest::newRow("second of several pages") << "jpg"
                                             << "x.2.jpg"
                                             << "نام یک پوشه است";
    QTest::newRow("html in a missing folder") << "html"
                                              << ""
                                              << "پوشه آن وجود ندارد";
}

void TestExporters::lateFailuresReplaceNothing()
{
    QFETCH(QString, format);
    QFETCH(QString, blocked);
    QFETCH(QString, reason);
    const Prepared report = invoice(true, 60);
    QVERIFY(report.pages.size() > 1);
    QTemporaryDir folder;
    QDir dir(folder.path());
    // An earlier export of the same name, which a failed one must leave as it was.
    QFile earlier(dir.filePath("x.1.jpg"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier page");
    earlier.close();
    if (!blocked.isEmpty())
        QVERIFY(dir.mkdir(blocked));
    const QStringList before = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QString target = blocked.isEmpty() ? dir.filePath("no/such/x.html") : dir.filePath("x." + format);
    QString error;
    QVERIFY(!writeReport(report, format, target, 96, "t", &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    QVERIFY(!dir.exists("no"));
    earlier.open(QIODevice::ReadOnly);
    QCOMPARE(earlier.readAll(), QByteArray("earlier page"));
}

QTEST_MAIN(TestExporters)
#include "tst_exporters.moc"
