#include "assets/Fonts.h"
#include "core/PersianText.h"
#include "report/Exporters.h"
#include "report/LayoutEngine.h"
#include "report/Output.h"
#include "report/PrintFont.h"
#include "report/Zoom.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Report;

namespace {

// Variables of a small invoice: rows of descriptions, everything else fixed texts.
Resolver invoiceValues(const QStringList &descriptions)
{
    return [descriptions](const QString &name, int record) -> std::optional<QString> {
        if (name == "C0")
            return QString::number(record + 1);
        if (name == "C1")
            return descriptions.value(record);
        if (name.startsWith('C'))
            return QStringLiteral("12");
        if (name == "memNote")
            return QStringLiteral("يك هزار ريال\r\nتحویل فوری\r\n");
        if (name == "edtCompany")
            return QStringLiteral("شرکت بازرگانی نمونه");
        if (name == "edtNumber")
            return QStringLiteral("57");
        if (name == "Page" || name == "TotalPages#")
            return std::nullopt;
        return QStringLiteral("x");
    };
}

const TextItem *findText(const Page &page, const QString &text)
{
    for (const TextItem &item : page.texts) {
        if (item.text() == text)
            return &item;
    }
    return nullptr;
}

QString pageLine(int page, int pages)
{
    return QStringLiteral("صفحه %1 از %2").arg(page).arg(pages);
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Pages are looked at as the image exports draw them and as poppler shows the PDF export, at a
// resolution where a cut-off tail is many pixels high.
constexpr int kInkDpi = 600;
constexpr double kInkPxPerMm = kInkDpi / 25.4;

QList<QImage> drawnPages(const Prepared &report, bool pdf)
{
    QList<QImage> images;
    if (!pdf) {
        for (const Page &page : report.pages)
            images.append(renderPageImage(page, kInkDpi).convertToFormat(QImage::Format_Grayscale8));
        return images;
    }
    QTemporaryDir folder;
    QFile file(folder.filePath("pages.pdf"));
    QString error;
    if (!file.open(QIODevice::WriteOnly) || !writePdf(report, &file, "ink", &error))
        return images;
    file.close();
    // Plain grey maps: many pages, quickly written and read.
    run("pdftoppm", {"-r", QString::number(kInkDpi), "-gray", file.fileName(), folder.filePath("page")});
    // Numbered with leading zeros: in page order by name.
    for (const QString &name : QDir(folder.path()).entryList({"page-*.pgm"}, QDir::Files, QDir::Name))
        images.append(QImage(folder.filePath(name)).convertToFormat(QImage::Format_Grayscale8));
    return images;
}

// The bounds of the pixels at least half black; null on a blank image.
QRect inkBounds(const QImage &image)
{
    int left = image.width();
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                bottom = y;
                if (top < 0)
                    top = y;
            }
        }
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Every line of every text of a report on a page of its own, the text's box moved so that the
// line is in the same place near the page's top, its other lines left empty: the page's ink is
// that line's.
constexpr double kInkRoom = 4; // mm above and below the line, and beside the box

struct LoneLine
{
    TextItem text; // in its place on its own page
    qsizetype line;
};

Prepared loneLines(const Prepared &report, QList<LoneLine> *lines)
{
    double width = 0;
    double height = 0;
    for (const Page &page : report.pages) {
        for (const TextItem &item : page.texts) {
            width = std::max(width, item.rect.width());
            height = std::max(height, item.lineHeight);
        }
    }
    Prepared out;
    out.pageWidth = width + 2 * kInkRoom;
    out.pageHeight = height + 2 * kInkRoom;
    for (const Page &page : report.pages) {
        for (const TextItem &item : page.texts) {
            for (qsizetype i = 0; i < item.lines.size(); ++i) {
                if (item.lines.at(i).trimmed().isEmpty())
                    continue;
                LoneLine lone{item, i};
                lone.text.rect.moveTopLeft(QPointF(kInkRoom, kInkRoom - item.gapY - i * item.lineHeight));
                for (qsizetype other = 0; other < item.lines.size(); ++other) {
                    if (other != i)
                        lone.text.lines[other].clear();
                }
                Page single;
                single.width = out.pageWidth;
                single.height = out.pageHeight;
                single.texts.append(lone.text);
                out.pages.append(single);
                lines->append(lone);
            }
        }
    }
    return out;
}

// A line drawn in the printing font with its baseline where the layout puts it, nothing
// around it to cut it.
QImage unclippedLine(const QSize &size, const LoneLine &lone)
{
    QImage image(size, QImage::Format_RGB32);
    const int dotsPerMeter = int(std::lround(kInkDpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(printFont(lone.text.font));
    painter.setLayoutDirection(lone.text.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    const TextItem &text = lone.text;
    const double baseline = text.rect.top() + text.gapY + lone.line * text.lineHeight + text.ascent;
    painter.drawText(QPointF(text.rect.left() * kInkPxPerMm, baseline * kInkPxPerMm),
                     text.lines.at(lone.line));
    painter.end();
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// The frame lines of a page: its lines and the sides of its rectangles.
QList<LineItem> frameLines(const Page &page)
{
    QList<LineItem> frames = page.lines;
    for (const QRectF &rect : page.rectangles) {
        frames.append({rect.topLeft(), rect.topRight()});
        frames.append({rect.bottomLeft(), rect.bottomRight()});
        frames.append({rect.topLeft(), rect.bottomLeft()});
        frames.append({rect.topRight(), rect.bottomRight()});
    }
    return frames;
}

// Where a page drawn at kInkDpi has ink, at least half black, under the stroke of a frame line
// (a pixel at 96 dots per inch wide), in millimetres; nothing when the stroke is clear.
std::optional<QPointF> inkUnder(const QImage &image, const LineItem &line)
{
    const int reach = int(std::ceil(25.4 / 96 / 2 * kInkPxPerMm));
    const QPoint from = (line.from * kInkPxPerMm).toPoint();
    const QPoint to = (line.to * kInkPxPerMm).toPoint();
    const bool across = from.y() == to.y();
    const QRect stroke = QRect(from, to).normalized().adjusted(across ? 0 : -reach, across ? -reach : 0,
                                                               across ? 0 : reach, across ? reach : 0) &
                         image.rect();
    for (int y = stroke.top(); y <= stroke.bottom(); ++y) {
        const uchar *row = image.constScanLine(y);
        for (int x = stroke.left(); x <= stroke.right(); ++x) {
            if (row[x] < 128)
                return QPointF(x, y) / kInkPxPerMm;
        }
    }
    return std::nullopt;
}

} // namespace

class TestLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void templatesMatchTheirTables();
    void headerObjectsInPlace();
    void longDescriptionGrowsTheRow();
    void pagesAndPageLines_data();
    void pagesAndPageLines();
    void marginsMoveEverything();
    void logoPicture();
    void zoomSteps_data();
    void zoomSteps();
    void zoomListText_data();
    void zoomListText();
    void pdfOfTheInvoice_data();
    void pdfOfTheInvoice();
    void printingOnPaper_data();
    void printingOnPaper();
    void figuresAreNeverBroken_data();
    void figuresAreNeverBroken();
    void pdfGivesBackEveryWordWhole_data();
    void pdfGivesBackEveryWordWhole();
    void invoicePdfGivesBackWordsAsTyped_data();
    void invoicePdfGivesBackWordsAsTyped();
    void lettersAreWholeOnPaper_data();
    void lettersAreWholeOnPaper();
    void textsStayInTheirBoxes_data();
    void textsStayInTheirBoxes();
    void noTextCrossesAFrameLine_data();
    void noTextCrossesAFrameLine();
    void longCustomerNameKeepsApart_data();
    void longCustomerNameKeepsApart();
};

void TestLayout::initTestCase()
{
    TestSupport::prepare();
}

void TestLayout::templatesMatchTheirTables()
{
    const Template a4 = a4Invoice();
    QCOMPARE(a4.name, QString("Report1"));
    QCOMPARE(a4.paperCode, 9);
    QCOMPARE(QSizeF(a4.pageWidth, a4.pageHeight), QSizeF(210, 297));
    QCOMPARE(a4.band(BandKind::PageHeader)->height, 35.0);
    QCOMPARE(a4.band(BandKind::MasterData)->objects.size(), 7);
    QCOMPARE(a4.band(BandKind::ReportSummary)->objects.size(), 26);
    QVERIFY(!a4.band(BandKind::ReportSummary)->stretch);
    const Template a5 = a5Invoice();
    QCOMPARE(a5.paperCode, 256);
    QCOMPARE(QSizeF(a5.pageWidth, a5.pageHeight), QSizeF(145, 210));
    QCOMPARE(a5.band(BandKind::PageHeader)->height, 24.0);
    QVERIFY(a5.band(BandKind::ReportSummary)->stretch);
    QVERIFY(!const_cast<Template &>(a5).findObject("imgArm"));
    QCOMPARE(const_cast<Template &>(a4).findObject("imgArm")->picture.size(), QSize(237, 189));
}

void TestLayout::headerObjectsInPlace()
{
    const Prepared report = LayoutEngine::prepare(a4Invoice(), 1, invoiceValues({"Pen"}));
    QCOMPARE(report.pages.size(), 1);
    const Page &page = report.pages.first();
    // Left-aligned and as wide as its text: keeps its left edge.
    const TextItem *number = findText(page, "شماره :");
    QVERIFY(number);
    QCOMPARE(number->rect.left(), 5 + 182.0);
    QCOMPARE(number->align, HAlign::Left);
    // Right-aligned: keeps its right edge.
    const TextItem *value = findText(page, "57");
    QVERIFY(value);
    QCOMPARE(value->rect.right(), 5 + 148.0 + 33.0);
    QVERIFY(value->rect.width() < 33);
    // Centred on the band, on one line however long.
    const TextItem *company = findText(page, "شرکت بازرگانی نمونه");
    QVERIFY(company);
    QCOMPARE(company->rect.center().x(), 5 + 100.0);
    QCOMPARE(company->font.pointSize, 14.0);
    QVERIFY(company->font.bold);
    QVERIFY(findText(page, pageLine(1, 1)));
    // The head row's frame and the first row's top line.
    QVERIFY(page.rectangles.contains(QRectF(7, 33, 196, 6)));
    QVERIFY(std::any_of(page.lines.begin(), page.lines.end(), [](const LineItem &line) {
        return line.from == QPointF(7, 40) && line.to == QPointF(203, 40);
    }));
}

void TestLayout::longDescriptionGrowsTheRow()
{
    const QString longText = QString("خودکار آبی با جوهر روان و بدنه شفاف ").repeated(6);
    const Prepared report = LayoutEngine::prepare(a4Invoice(), 2, invoiceValues({longText, "Ink"}));
    const Page &page = report.pages.first();
    const TextItem *description = nullptr;
    for (const TextItem &item : page.texts) {
        if (item.lines.size() > 1 && item.text().contains("خودکار"))
            description = &item;
    }
    QVERIFY(description);
    QVERIFY(description->lines.size() >= 3);
    const double grown = description->rect.height();
    QVERIFY(grown > 6.0);
    // Every cell of the row takes the grown height, and the frame lines run over it.
    const double top = description->rect.top();
    int frames = 0;
    for (const LineItem &line : page.lines) {
        if (line.from.y() == top && line.to.x() == line.from.x() && qFuzzyCompare(line.to.y(), top + grown))
            ++frames;
    }
    QCOMPARE(frames, 7); // left edges of six cells and the right edge of the row-number cell
    const TextItem *rowNumber = findText(page, "1");
    QVERIFY(rowNumber);
    QCOMPARE(rowNumber->rect.height(), grown);
    // The second row starts under the grown one.
    const TextItem *ink = findText(page, "Ink");
    QVERIFY(ink);
    QCOMPARE(ink->rect.top(), top + grown);
}

void TestLayout::pagesAndPageLines_data()
{
    QTest::addColumn<bool>("a4");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    // A4: 42 rows of 6 mm under a 35 mm header; the 43 mm summary needs room after them.
    QTest::newRow("A4, no rows") << true << 0 << 1;
    QTest::newRow("A4, one row") << true << 1 << 1;
    QTest::newRow("A4, 40 rows: the summary moves on") << true << 40 << 2;
    QTest::newRow("A4, 200 rows") << true << 200 << 5;
    // A5: 29 rows under a 24 mm header; 37 mm of summary.
    QTest::newRow("A5, no rows") << false << 0 << 1;
    QTest::newRow("A5, one row") << false << 1 << 1;
    QTest::newRow("A5, 40 rows") << false << 40 << 2;
    QTest::newRow("A5, 200 rows") << false << 200 << 8;
}

void TestLayout::pagesAndPageLines()
{
    QFETCH(bool, a4);
    QFETCH(int, rows);
    QFETCH(int, pages);
    QStringList descriptions;
    for (int i = 0; i < rows; ++i)
        descriptions.append(QString("row %1").arg(i + 1));
    const Prepared report =
        LayoutEngine::prepare(a4 ? a4Invoice() : a5Invoice(), rows, invoiceValues(descriptions));
    QCOMPARE(report.pages.size(), pages);
    int printed = 0;
    for (int p = 0; p < pages; ++p) {
        const Page &page = report.pages.at(p);
        QVERIFY2(findText(page, pageLine(p + 1, pages)), qPrintable(QString("page %1").arg(p + 1)));
        // Every page has the full header with the column heads.
        QVERIFY(findText(page, "شرح"));
        for (const TextItem &item : page.texts) {
            if (item.text().startsWith("row "))
                ++printed;
        }
    }
    QCOMPARE(printed, rows);
    // The summary once, on the last page.
    int summaries = 0;
    for (const Page &page : report.pages)
        summaries += findText(page, "مبلغ نهایی :") ? 1 : 0;
    QCOMPARE(summaries, 1);
    QVERIFY(findText(report.pages.last(), "مبلغ نهایی :"));
}

void TestLayout::marginsMoveEverything()
{
    Template report = a5Invoice();
    report.leftMargin = 0;
    report.topMargin = 12;
    const Prepared prepared = LayoutEngine::prepare(report, 0, invoiceValues({}));
    const TextItem *number = findText(prepared.pages.first(), "شماره :");
    QCOMPARE(number->rect.left(), 120.0);
    QCOMPARE(number->rect.top(), 12.5);
}

void TestLayout::logoPicture()
{
    QTemporaryDir folder;
    Template report = a4Invoice();
    QCOMPARE(LayoutEngine::prepare(report, 0, {}).pages.first().pictures.first().image.size(),
             QSize(237, 189));

    // A huge picture is read at the size the frame needs, its aspect ratio kept.
    const QString huge = folder.filePath("huge.png");
    QImage big(4000, 2000, QImage::Format_RGB32);
    big.fill(Qt::red);
    QVERIFY(big.save(huge));
    report.findObject("imgArm")->fileLink = huge;
    const PictureItem picture = LayoutEngine::prepare(report, 0, {}).pages.first().pictures.first();
    QVERIFY(picture.image.width() <= 404);
    QCOMPARE(picture.drawn.topLeft(), picture.frame.topLeft());
    QCOMPARE(picture.drawn.width(), picture.frame.width());
    QVERIFY(qAbs(picture.drawn.height() - picture.frame.width() / 2) < 0.1);

    // A missing file or one that is no picture: no logo, no error.
    for (const QString &link : {folder.filePath("missing.png"), QString(QFINDTESTDATA("tst_layout.cpp"))}) {
        report.findObject("imgArm")->fileLink = link;
        QVERIFY(LayoutEngine::prepare(report, 0, {}).pages.first().pictures.first().image.isNull());
    }
}

void TestLayout::zoomSteps_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<QString>("steps"); // i in, o out
    QTest::addColumn<QString>("shown");
    QTest::newRow("five steps in from 100 %") << 1.0 << "iiiii"
                                              << "150 %";
    QTest::newRow("395 % once in") << 3.95 << "i"
                                   << "405 %";
    QTest::newRow("nothing above 400 %") << 4.05 << "i"
                                         << "405 %";
    QTest::newRow("30 % out stops at 25 %") << 0.30 << "o"
                                            << "25 %";
    QTest::newRow("nothing below 25 %") << 0.25 << "o"
                                        << "25 %";
    QTest::newRow("out from 100 %") << 1.0 << "o"
                                    << "90 %";
    QTest::newRow("in and out") << 2.0 << "io"
                                << "200 %";
}

void TestLayout::zoomSteps()
{
    QFETCH(double, start);
    QFETCH(QString, steps);
    QFETCH(QString, shown);
    double factor = start;
    for (const QChar step : steps)
        factor = step == 'i' ? Zoom::stepIn(factor) : Zoom::stepOut(factor);
    // A whole percent may land one below the decimal result; either is right.
    const QString text = Zoom::listText(factor + 1e-9);
    QCOMPARE(text, shown);
}

void TestLayout::zoomListText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("factor");
    QTest::newRow("25 %") << "25 %" << true << 0.25;
    QTest::newRow("100 %") << "100 %" << true << 1.0;
    QTest::newRow("400 %") << "400 %" << true << 4.0;
    QTest::newRow("first three characters only") << "1000" << true << 1.0;
    QTest::newRow("blanks trimmed") << " 75 %" << true << 0.75;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("emptied") << "" << false << 0.0;
}

void TestLayout::zoomListText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, factor);
    const auto parsed = Zoom::fromListText(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, factor);
    QCOMPARE(Zoom::listText(0.8734), QString("87 %"));
}

void TestLayout::pdfOfTheInvoice_data()
{
    QTest::addColumn<bool>("a4");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("size");
    QTest::newRow("A4, three rows") << true << 3 << "595 x 842 pts (A4)";
    QTest::newRow("A5, three rows") << false << 3 << "411 x 595 pts";
    QTest::newRow("A4, 100 rows") << true << 100 << "595 x 842 pts (A4)";
}

void TestLayout::pdfOfTheInvoice()
{
    QFETCH(bool, a4);
    QFETCH(int, rows);
    QFETCH(QString, size);
    QVERIFY2(!QStandardPaths::findExecutable("pdfinfo").isEmpty(),
             "poppler-utils comes with scripts/setup.sh");
    QStringList descriptions;
    for (int i = 0; i < rows; ++i)
        descriptions.append(i % 2 ? QString("دفتر ۱۰۰ برگ شماره %1").arg(i) : QString("خودکار آبی"));
    const Prepared report =
        LayoutEngine::prepare(a4 ? a4Invoice() : a5Invoice(), rows, invoiceValues(descriptions));
    QTemporaryDir folder;
    const QString path = folder.filePath("invoice.pdf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString error;
    QVERIFY2(writePdf(report, &file, "تولوکس57", &error), qPrintable(error));
    file.close();

    const QString info = run("pdfinfo", {path});
    QVERIFY2(info.contains(QRegularExpression(QString("Pages:\\s+%1\\n").arg(report.pages.size()))),
             qPrintable(info));
    QVERIFY2(info.contains("Page size:       " + size), qPrintable(info));
    QVERIFY(info.contains("Creator:         Tolvex"));

    // Every font embedded.
    const QStringList fonts = run("pdffonts", {path}).split('\n', Qt::SkipEmptyParts).mid(2);
    QVERIFY(!fonts.isEmpty());
    for (const QString &font : fonts)
        QVERIFY2(font.contains(QRegularExpression("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$")),
                 qPrintable(font));

    // Every word of every page comes back whole, letter for letter, in any order: spaces
    // count, so a word split in two is missing. pdftotext sets figures apart with direction
    // marks and may move the space beside a figure to its other side, so a word is found
    // when it stands inside one extracted word; a figure, set apart by its marks, must be a
    // whole extracted word of its own, so that two amounts run together are caught.
    const QString raw =
        run("pdftotext", {"-enc", "UTF-8", path, "-"}).normalized(QString::NormalizationForm_KC);
    const QRegularExpression marks("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]");
    const QRegularExpression blanks("\\s+");
    const QStringList found = QString(raw).remove(marks).split(blanks, Qt::SkipEmptyParts);
    const QStringList apart = QString(raw).replace(marks, " ").split(blanks, Qt::SkipEmptyParts);
    const auto wholeIn = [&found](const QString &word) {
        return std::any_of(found.begin(), found.end(),
                           [&](const QString &piece) { return piece.contains(word); });
    };
    for (const Page &page : report.pages) {
        for (const TextItem &item : page.texts) {
            for (const QString &line : item.lines) {
                for (QString word : line.split(' ', Qt::SkipEmptyParts)) {
                    word = word.normalized(QString::NormalizationForm_KC);
                    if (PersianText::isFigure(word))
                        QVERIFY2(apart.contains(word), qPrintable("missing figure " + word));
                    else
                        QVERIFY2(wholeIn(word), qPrintable("missing " + word));
                }
            }
        }
    }
}

// Where pdftotext finds a word on the first page: its box in points.
QRectF wordBox(const QString &pdf, const QString &word)
{
    const QString html = run("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    const QRegularExpression box(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">" +
        QRegularExpression::escape(word) + "</word>");
    const QRegularExpressionMatch match = box.match(html);
    if (!match.hasMatch())
        return {};
    return QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                  QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()));
}

void TestLayout::printingOnPaper_data()
{
    QTest::addColumn<bool>("a4");
    QTest::addColumn<int>("paper"); // QPageSize::PageSizeId the printer was given; -1: as set up for the page
    QTest::addColumn<QSizeF>("size");  // the printed PDF's paper in millimetres
    QTest::addColumn<double>("scale"); // of the page on the paper
    QTest::newRow("A5 page, set up") << false << -1 << QSizeF(148, 210) << 1.0;
    QTest::newRow("A5 page on Letter") << false << int(QPageSize::Letter) << QSizeF(215.9, 279.4) << 1.0;
    QTest::newRow("A4 page, set up") << true << -1 << QSizeF(210, 297) << 1.0;
    QTest::newRow("A4 page on Letter")
        << true << int(QPageSize::Letter) << QSizeF(215.9, 279.4) << 279.4 / 297;
    QTest::newRow("A4 page on A5") << true << int(QPageSize::A5) << QSizeF(148, 210) << 148.0 / 210;
}

void TestLayout::printingOnPaper()
{
    QFETCH(bool, a4);
    QFETCH(int, paper);
    QFETCH(QSizeF, size);
    QFETCH(double, scale);
    QTemporaryDir folder;
    const Prepared report = LayoutEngine::prepare(a4 ? a4Invoice() : a5Invoice(), 60, invoiceValues({}));
    // The page itself, as the PDF export writes it.
    QFile exact(folder.filePath("exact.pdf"));
    QVERIFY(exact.open(QIODevice::WriteOnly));
    QString error;
    QVERIFY(writePdf(report, &exact, "t", &error));
    exact.close();

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath("printed.pdf"));
    setUpPrinter(report, &printer);
    if (paper >= 0)
        printer.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
    QVERIFY(print(report, &printer, &error));
    const QString info = run("pdfinfo", {folder.filePath("printed.pdf")});
    QVERIFY2(info.contains(QString("Pages:           %1").arg(report.pages.size())), qPrintable(info));
    const QRegularExpressionMatch paperSize =
        QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(info);
    QVERIFY2(paperSize.hasMatch(), qPrintable(info));
    const QSizeF paperPoints(paperSize.captured(1).toDouble(), paperSize.captured(2).toDouble());
    QCOMPARE_LE(std::abs(paperPoints.width() - size.width() / 25.4 * 72), 1.0);
    QCOMPARE_LE(std::abs(paperPoints.height() - size.height() / 25.4 * 72), 1.0);

    // The invoice number: as large as on the page times the scale, the same in both
    // directions, and where the page's middle meets the paper's middle.
    const QRectF onPage = wordBox(exact.fileName(), "57");
    const QRectF printed = wordBox(folder.filePath("printed.pdf"), "57");
    QVERIFY(!onPage.isNull() && !printed.isNull());
    QCOMPARE_LE(std::abs(printed.width() / onPage.width() - scale), 0.01);
    QCOMPARE_LE(std::abs(printed.height() / onPage.height() - scale), 0.01);
    const QSizeF pagePoints(report.pageWidth / 25.4 * 72, report.pageHeight / 25.4 * 72);
    const QPointF offset((paperPoints.width() - pagePoints.width() * scale) / 2,
                         (paperPoints.height() - pagePoints.height() * scale) / 2);
    QCOMPARE_LE(std::abs(printed.left() - (offset.x() + onPage.left() * scale)), 1.0);
    QCOMPARE_LE(std::abs(printed.top() - (offset.y() + onPage.top() * scale)), 1.0);
}

// Where a text item's lines are drawn: each line as wide as its text, placed by the item's
// alignment inside its box, and cut by the box.
QList<QRectF> inkOf(const TextItem &item)
{
    QList<QRectF> ink;
    for (qsizetype i = 0; i < item.lines.size(); ++i) {
        const QString line = item.lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const double width = LayoutEngine::layoutText(line, item.font, 1000, NoWrap).naturalWidth;
        const double inner = item.rect.width() - 2 * item.gapX;
        const double left = item.align == HAlign::Left ? item.rect.left() + item.gapX
                            : item.align == HAlign::Right
                                ? item.rect.right() - item.gapX - width
                                : item.rect.left() + item.gapX + (inner - width) / 2;
        const QRectF drawn(left, item.rect.top() + item.gapY + i * item.lineHeight, width, item.lineHeight);
        ink.append(drawn.intersected(item.rect));
    }
    return ink;
}

// Where a text item's lines leave ink: across, as inkOf finds; up and down, the bounds of the
// line's glyphs in the printing font, from the line's baseline.
QList<QRectF> inkBoxesOf(const TextItem &item)
{
    QImage device(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = int(std::lround(kInkDpi / 0.0254));
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    const QFontMetricsF metrics(printFont(item.font), &device);
    QList<QRectF> boxes;
    for (qsizetype i = 0; i < item.lines.size(); ++i) {
        const QString line = item.lines.at(i).trimmed();
        const double baseline = item.rect.top() + item.gapY + i * item.lineHeight + item.ascent;
        if (line.isEmpty() || baseline > item.rect.bottom())
            continue;
        const double width = LayoutEngine::layoutText(line, item.font, 1000, NoWrap).naturalWidth;
        const double inner = item.rect.width() - 2 * item.gapX;
        const double left = item.align == HAlign::Left ? item.rect.left() + item.gapX
                            : item.align == HAlign::Right
                                ? item.rect.right() - item.gapX - width
                                : item.rect.left() + item.gapX + (inner - width) / 2;
        const QRectF glyphs = metrics.tightBoundingRect(line);
        const QRectF ink(left, baseline + glyphs.top() / kInkPxPerMm, width, glyphs.height() / kInkPxPerMm);
        // Cut at the box's sides.
        boxes.append(ink & QRectF(item.rect.left(), ink.top(), item.rect.width(), ink.height()));
    }
    return boxes;
}

void TestLayout::figuresAreNeverBroken_data()
{
    QTest::addColumn<bool>("a4");
    QTest::addColumn<QString>("figure"); // every amount of the invoice
    for (const bool a4 : {true, false}) {
        const char *page = a4 ? "A4" : "A5";
        QTest::addRow("%s, 13 digits", page) << a4 << "9,876,543,210,987";
        QTest::addRow("%s, 14 digits", page) << a4 << "98,765,432,109,876";
        QTest::addRow("%s, 15 digits", page) << a4 << "987,654,321,098,765";
        QTest::addRow("%s, 15 digits ungrouped", page) << a4 << "987654321098765";
        QTest::addRow("%s, 8 digits", page) << a4 << "12,345,678";
        QTest::addRow("%s, a total beyond the figures", page) << a4 << "9.99999998E17";
    }
}

void TestLayout::figuresAreNeverBroken()
{
    QFETCH(bool, a4);
    QFETCH(QString, figure);
    const QStringList amounts{"C2", "C3", "C4", "S2", "S4", "R1", "R2", "MN"};
    const Resolver values = [&](const QString &name, int record) -> std::optional<QString> {
        if (amounts.contains(name))
            return figure;
        return invoiceValues({"خودکار آبی"})(name, record);
    };
    const Template chosen = a4 ? a4Invoice() : a5Invoice();
    const Prepared report = LayoutEngine::prepare(chosen, 3, values);
    const Page &page = report.pages.last();
    int figures = 0;
    for (const TextItem &item : page.texts) {
        if (item.text() != figure && !item.text().startsWith(figure.left(3)) && !item.text().startsWith('#'))
            continue;
        ++figures;
        // Whole, on one line, no smaller than 6 pt, and inside its box; or, where even 6 pt
        // is too wide (a 15-figure count in the narrow count column), marks that cannot be
        // taken for a figure.
        QVERIFY2(item.lines == QStringList{figure} || item.text().count('#') == item.text().size(),
                 qPrintable(item.text()));
        QVERIFY2(item.font.pointSize >= 6, qPrintable(QString::number(item.font.pointSize)));
        const double width = LayoutEngine::layoutText(item.text(), item.font, 1000, NoWrap).naturalWidth;
        QVERIFY2(width <= item.rect.width() - 2 * item.gapX + 0.01,
                 qPrintable(QString("%1 mm in %2 mm").arg(width).arg(item.rect.width())));
        // No other text is drawn where its digits are.
        for (const TextItem &other : page.texts) {
            if (&other == &item)
                continue;
            for (const QRectF &digits : inkOf(item)) {
                for (const QRectF &ink : inkOf(other)) {
                    const QRectF shared = digits.intersected(ink);
                    QVERIFY2(shared.width() < 0.01 || shared.height() < 0.01,
                             qPrintable(QString("%1 over %2").arg(item.text(), other.text())));
                }
            }
        }
    }
    QVERIFY(figures >= 3 * 3 + 5);
}

// Each word the description of a row of the invoice: it comes back from the PDF whole and
// apart from its row number, in pdftotext's reading order and in its layout, which places
// texts by where they stand on the page.
void wordsOfRowsComeBackWhole(const Template &invoice, const QStringList &words)
{
    const Prepared prepared = LayoutEngine::prepare(invoice, int(words.size()), invoiceValues(words));
    QTemporaryDir folder;
    QFile file(folder.filePath("rows.pdf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString error;
    QVERIFY(writePdf(prepared, &file, "rows", &error));
    file.close();
    QStringList problems;
    for (const QString &mode : {QString("-nopgbrk"), QString("-layout")}) {
        QString extracted = run("pdftotext", {mode, "-enc", "UTF-8", file.fileName(), "-"});
        // Direction marks set nothing apart: a reader that copies the text drops them.
        extracted.remove(QRegularExpression("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
        const QStringList found = extracted.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        QStringList missing;
        for (const QString &word : words) {
            if (!found.contains(word))
                missing.append(word);
        }
        if (!missing.isEmpty())
            problems.append(QString("%1: %2 of %3 words not whole: %4")
                                .arg(mode)
                                .arg(missing.size())
                                .arg(words.size())
                                .arg(missing.join(' ')));
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

void TestLayout::pdfGivesBackEveryWordWhole_data()
{
    // A letter that joins nothing after it, then each letter of the alphabet: where fonts
    // kern such pairs, text extraction is apt to see a gap and split the word.
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("invoice"); // "A4" or "A5": each word the description of a row
    for (const char *first : {"ا", "د", "ذ", "ر", "ز", "ژ", "و"}) {
        QTest::addRow("%s", first) << QString::fromUtf8(first) << false << QString();
        QTest::addRow("%s bold", first) << QString::fromUtf8(first) << true << QString();
        // Beside the row number, as the first word of a row.
        for (const char *page : {"A4", "A5"})
            QTest::addRow("%s, %s rows", first, page) << QString::fromUtf8(first) << false << QString(page);
    }
}

void TestLayout::pdfGivesBackEveryWordWhole()
{
    QFETCH(QString, first);
    QFETCH(bool, bold);
    QFETCH(QString, invoice);
    const QString alphabet = "ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی";
    QStringList words;
    for (const QChar second : alphabet)
        words.append(QStringLiteral("ش") + first + second);
    if (!invoice.isEmpty())
        return wordsOfRowsComeBackWhole(invoice == "A4" ? a4Invoice() : a5Invoice(), words);
    Template report;
    report.name = "pairs";
    Object memo;
    memo.name = "Words";
    memo.width = 200;
    memo.height = 10;
    memo.text = words.join(' ');
    memo.font.pointSize = 12;
    memo.font.bold = bold;
    report.bands.append({BandKind::ReportSummary, 10, true, {memo}});
    const Prepared prepared =
        LayoutEngine::prepare(report, 0, [](const QString &, int) { return std::nullopt; });

    QTemporaryDir folder;
    QFile file(folder.filePath("pairs.pdf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString error;
    QVERIFY(writePdf(prepared, &file, "pairs", &error));
    file.close();
    // Spaces kept: a word split in two shows as two words here. The letters are compared as
    // typed, so a joined letter given back as its presentation form is a fault too.
    QString extracted = run("pdftotext", {"-enc", "UTF-8", file.fileName(), "-"});
    extracted.remove(QRegularExpression("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    QStringList found = extracted.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    QStringList expected = words;
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);
}

void TestLayout::invoicePdfGivesBackWordsAsTyped_data()
{
    QTest::addColumn<bool>("a4");
    QTest::addColumn<bool>("printed");
    for (const bool a4 : {true, false}) {
        QTest::addRow("%s, exported", a4 ? "A4" : "A5") << a4 << false;
        QTest::addRow("%s, printed to a PDF file", a4 ? "A4" : "A5") << a4 << true;
    }
}

// Searching the PDF for a word as typed finds it: joined letters come back as the letters
// themselves, and the rewritten file, exported or printed to a file, still reads as a PDF.
void TestLayout::invoicePdfGivesBackWordsAsTyped()
{
    QFETCH(bool, a4);
    QFETCH(bool, printed);
    const Prepared report =
        LayoutEngine::prepare(a4 ? a4Invoice() : a5Invoice(), 2, invoiceValues({"طلا و کالا", "لاک"}));
    QTemporaryDir folder;
    const QString path = folder.filePath("invoice.pdf");
    QString error;
    if (printed) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        setUpPrinter(report, &printer);
        QVERIFY2(print(report, &printer, &error), qPrintable(error));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY2(writePdf(report, &file, "invoice", &error), qPrintable(error));
    }

    QProcess info;
    info.start("pdfinfo", {path});
    QVERIFY(info.waitForFinished(60000));
    const QString problems = QString::fromUtf8(info.readAllStandardError());
    QVERIFY2(info.exitCode() == 0 && problems.isEmpty(), qPrintable(problems));
    QVERIFY(QString::fromUtf8(info.readAllStandardOutput())
                .contains(QString("Pages:           %1").arg(report.pages.size())));

    const QString text = run("pdftotext", {"-enc", "UTF-8", path, "-"});
    for (const QString &word : {QString("شرح"), QString("تاریخ"), QString("شرکت بازرگانی نمونه")})
        QVERIFY2(text.contains(word), qPrintable(word + " in " + text));
    // Lam-alef keeps its ligature's code (poppler reads a glyph's two letters back reversed in
    // right-to-left text): found once compatibility forms are folded, not as typed.
    const QString folded = QString(text).normalized(QString::NormalizationForm_KC);
    for (const QString &word : {QString("طلا"), QString("کالا"), QString("لاک")}) {
        QVERIFY2(folded.contains(word), qPrintable(word));
        QEXPECT_FAIL("", "lam-alef is given back as its ligature", Continue);
        QVERIFY2(text.contains(word), qPrintable(word));
    }
    // Every other letter is itself.
    static const QRegularExpression forms("[\\x{FB50}-\\x{FDFF}\\x{FE70}-\\x{FEF4}\\x{FEFD}-\\x{FEFF}]");
    QVERIFY2(!text.contains(forms), qPrintable(text));
}

void TestLayout::lettersAreWholeOnPaper_data()
{
    QTest::addColumn<bool>("a4");
    QTest::addColumn<bool>("pdf");
    for (const bool a4 : {true, false}) {
        QTest::addRow("%s, page images", a4 ? "A4" : "A5") << a4 << false;
        QTest::addRow("%s, PDF", a4 ? "A4" : "A5") << a4 << true;
    }
}

// The printing font reaches further below the baseline than the screen font the lines are
// measured in: the tails of final ح, ج, ع, خ and غ must still be printed whole, as must
// everything above the line.
void TestLayout::lettersAreWholeOnPaper()
{
    QFETCH(bool, a4);
    QFETCH(bool, pdf);
    if (pdf)
        QVERIFY2(!QStandardPaths::findExecutable("pdftoppm").isEmpty(),
                 "poppler-utils comes with scripts/setup.sh");
    // The head row's «شرح», «تاریخ», «جمع تولوکس», «مبلغ نهایی» come from the templates;
    // the rows add tails at every line of a wrapped description.
    const QString tails = "برنج و گچ و شمع و مرغ و نخ و صمغ ";
    const Prepared report =
        LayoutEngine::prepare(a4 ? a4Invoice() : a5Invoice(), 2, invoiceValues({tails.repeated(4), "کاخ"}));
    QList<LoneLine> lines;
    const Prepared alone = loneLines(report, &lines);
    const QList<QImage> drawn = drawnPages(alone, pdf);
    QCOMPARE(drawn.size(), lines.size());
    QStringList problems;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LoneLine &lone = lines.at(i);
        const QString line = lone.text.lines.at(lone.line);
        // Every line here lies in its box: none is one the box shows only the top of.
        const double baseline = lone.text.gapY + lone.line * lone.text.lineHeight + lone.text.ascent;
        QVERIFY2(baseline <= lone.text.rect.height(), qPrintable(line));
        const QRect ink = inkBounds(drawn.at(i));
        const QRect whole = inkBounds(unclippedLine(drawn.at(i).size(), lone));
        QVERIFY2(!whole.isNull(), qPrintable(line));
        // Within a pixel or two of rounding between the renderers.
        if (std::abs(ink.top() - whole.top()) > 2 || std::abs(ink.bottom() - whole.bottom()) > 2)
            problems.append(QString("«%1»: ink from row %2 to %3, whole from %4 to %5 (box %6 to %7)")
                                .arg(line)
                                .arg(ink.top())
                                .arg(ink.bottom())
                                .arg(whole.top())
                                .arg(whole.bottom())
                                .arg(std::lround(lone.text.rect.top() * kInkPxPerMm))
                                .arg(std::lround(lone.text.rect.bottom() * kInkPxPerMm)));
    }
    for (const QString &problem : problems.mid(0, 12))
        qWarning("%s", qPrintable(problem));
    QVERIFY2(problems.isEmpty(),
             qPrintable(QString("%1 of %2 lines cut").arg(problems.size()).arg(lines.size())));
}

void TestLayout::textsStayInTheirBoxes_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("align"); // HAlign
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<double>("width");     // of the box, mm
    QTest::addColumn<double>("shortfall"); // of the box's height under its lines, mm
    const QStringList wide{"خودکار آبی با جوهر مرغوب و بدنه شفاف"};
    for (const bool pdf : {false, true}) {
        const char *how = pdf ? "PDF" : "page image";
        // A text wider than its cell is cut at the cell's sides, not printed over the next cell.
        QTest::addRow("too wide, right, %s", how) << pdf << wide << int(HAlign::Right) << true << 20.0 << 0.0;
        QTest::addRow("too wide, centred, %s", how)
            << pdf << wide << int(HAlign::Center) << true << 20.0 << 0.0;
        QTest::addRow("too wide, left, %s", how) << pdf << wide << int(HAlign::Left) << true << 20.0 << 0.0;
        QTest::addRow("too wide, Latin, %s", how) << pdf << QStringList{"Ballpoint pen, blue ink, clear body"}
                                                  << int(HAlign::Left) << false << 20.0 << 0.0;
        // A line that starts inside a box of fixed height but has its baseline below it shows
        // only what is inside, rather than running over what lies under the box.
        QTest::addRow("last line at the box's foot, %s", how)
            << pdf << QStringList{"شرح", "جمع تولوکس"} << int(HAlign::Right) << true << 40.0 << 2.3;
    }
}

void TestLayout::textsStayInTheirBoxes()
{
    QFETCH(bool, pdf);
    QFETCH(QStringList, lines);
    QFETCH(int, align);
    QFETCH(bool, rightToLeft);
    QFETCH(double, width);
    QFETCH(double, shortfall);
    if (pdf)
        QVERIFY2(!QStandardPaths::findExecutable("pdftoppm").isEmpty(),
                 "poppler-utils comes with scripts/setup.sh");
    const Font font{"Tahoma", 10, false};
    const LayoutEngine::TextLayout layout = LayoutEngine::layoutText(lines.join('\n'), font, 1000, NoWrap);
    TextItem text;
    text.lines = lines;
    text.lineHeight = layout.lineHeight;
    text.ascent = layout.ascent;
    text.gapX = LayoutEngine::GapX;
    text.gapY = LayoutEngine::GapY;
    text.font = font;
    text.align = HAlign(align);
    text.rightToLeft = rightToLeft;
    const double height = lines.size() * layout.lineHeight + 2 * LayoutEngine::GapY - shortfall;
    text.rect = QRectF(kInkRoom, kInkRoom, width, height);
    QVERIFY(layout.naturalWidth > width || shortfall > 0);
    Prepared report;
    // In steps of 3 points, which are whole pixels here: the PDF's page, in whole points, is
    // then this page, neither scaled nor moved, and the box is where the image shows it.
    auto wholeSteps = [](double mm) { return std::ceil(mm / (25.4 / 24)) * (25.4 / 24); };
    report.pageWidth = wholeSteps(std::max(width, layout.naturalWidth) + 2 * kInkRoom);
    report.pageHeight = wholeSteps(height + 2 * kInkRoom + 10);
    report.pages.append({report.pageWidth, report.pageHeight, {}, {}, {}, {text}});
    const QList<QImage> drawn = drawnPages(report, pdf);
    QCOMPARE(drawn.size(), 1);
    const QRect ink = inkBounds(drawn.first());
    QVERIFY(!ink.isNull());
    // A pixel of antialiasing either side.
    QCOMPARE_GE(ink.left(), int(text.rect.left() * kInkPxPerMm) - 1);
    QCOMPARE_LE(ink.right(), int(text.rect.right() * kInkPxPerMm) + 1);
    if (shortfall > 0) {
        QCOMPARE_LE(ink.bottom(), int(text.rect.bottom() * kInkPxPerMm) + 1);
        // Not left out either: the second line is there down to the box's foot.
        QCOMPARE_GE(ink.bottom(), int((text.rect.bottom() - 0.3) * kInkPxPerMm));
    }
}

void TestLayout::noTextCrossesAFrameLine_data()
{
    QTest::addColumn<bool>("a4");
    QTest::addColumn<bool>("pdf");
    for (const bool a4 : {true, false}) {
        QTest::addRow("%s, page images", a4 ? "A4" : "A5") << a4 << false;
        QTest::addRow("%s, PDF", a4 ? "A4" : "A5") << a4 << true;
    }
}

// The frame lines are looked at in pages drawn with their texts alone: wherever a line would be
// drawn, no text may have ink, or the line would cross a letter (the tails of ع and ی reach
// far below the baseline).
void TestLayout::noTextCrossesAFrameLine()
{
    QFETCH(bool, a4);
    QFETCH(bool, pdf);
    if (pdf)
        QVERIFY2(!QStandardPaths::findExecutable("pdftoppm").isEmpty(),
                 "poppler-utils comes with scripts/setup.sh");
    const QString tails = "برنج و گچ و شمع و مرغ و نخ و صمغ ";
    const Resolver values = [&](const QString &name, int record) -> std::optional<QString> {
        if (name == "R3")
            return QStringLiteral("جمع شد");
        if (name == "edtCustName")
            return QStringLiteral("شرکت صنایع جمع");
        return invoiceValues({tails.repeated(4), "کاخ", "شمع"})(name, record);
    };
    const Prepared report = LayoutEngine::prepare(a4 ? a4Invoice() : a5Invoice(), 3, values);
    Prepared textsAlone = report;
    for (Page &page : textsAlone.pages) {
        page.lines.clear();
        page.rectangles.clear();
        page.pictures.clear();
    }
    // A whole A4 page at this resolution is more than Qt reads by default.
    QImageReader::setAllocationLimit(512);
    const QList<QImage> drawn = drawnPages(textsAlone, pdf);
    QCOMPARE(drawn.size(), report.pages.size());
    for (const QImage &image : drawn)
        QVERIFY(!image.isNull());
    QStringList problems;
    for (qsizetype p = 0; p < report.pages.size(); ++p) {
        const Page &page = report.pages.at(p);
        for (const LineItem &frame : frameLines(page)) {
            const std::optional<QPointF> ink = inkUnder(drawn.at(p), frame);
            if (!ink)
                continue;
            // The texts whose ink may reach there.
            QStringList texts;
            for (const TextItem &item : page.texts) {
                if (item.rect.adjusted(-1, -2, 1, 2).contains(*ink))
                    texts.append(item.text().simplified());
            }
            problems.append(QString("page %1: «%2» on the line from (%3, %4) to (%5, %6) mm")
                                .arg(p + 1)
                                .arg(texts.join("» or «"))
                                .arg(frame.from.x())
                                .arg(frame.from.y())
                                .arg(frame.to.x())
                                .arg(frame.to.y()));
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

void TestLayout::longCustomerNameKeepsApart_data()
{
    QTest::addColumn<bool>("a4");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rows");
    const QString widest(70, QChar(0x0645)); // م, as many as the field holds
    const QString company = "شرکت تولیدی و بازرگانی صنایع غذایی پارس گستر آریا (سهامی خاص)";
    const QString medium = "فروشگاه لوازم التحریر امید نوین"; // reaches the page line at full size
    for (const bool a4 : {false, true}) {
        const char *page = a4 ? "A4" : "A5";
        QTest::addRow("%s, 70 wide letters", page) << a4 << widest << 3;
        QTest::addRow("%s, 70 wide letters, 60 rows", page) << a4 << widest << 60;
        QTest::addRow("%s, a long company name", page) << a4 << company << 60;
        QTest::addRow("%s, a name of 31 letters", page) << a4 << medium << 3;
        QTest::addRow("%s, a short name", page) << a4 << QString("علی رضایی") << 3;
    }
    QTest::addRow("A5, a long company name, 12 pages") << false << company << 330;
}

// A customer's name as long as the field holds is printed whole, beside the page line and
// apart from every other text, on every page; what a PDF reader takes from the page keeps
// the page line whole.
void TestLayout::longCustomerNameKeepsApart()
{
    QFETCH(bool, a4);
    QFETCH(QString, name);
    QFETCH(int, rows);
    const Resolver values = [&](const QString &variable, int record) -> std::optional<QString> {
        if (variable == "edtCustName")
            return name;
        if (variable == "edtDate")
            return QStringLiteral("1403/12/29");
        return invoiceValues(QStringList(rows, QStringLiteral("خودکار آبی")))(variable, record);
    };
    const Prepared report = LayoutEngine::prepare(a4 ? a4Invoice() : a5Invoice(), rows, values);
    const int pages = int(report.pages.size());
    const QString customer = "صورتحساب : " + name;
    QStringList problems;
    for (int p = 0; p < pages; ++p) {
        const Page &page = report.pages.at(p);
        const QString where = QString("page %1: ").arg(p + 1);
        QVERIFY2(findText(page, pageLine(p + 1, pages)), qPrintable(where + "no page line"));
        // The whole name, on lines that all lie in the box, no smaller than the page line.
        const TextItem *named = nullptr;
        for (const TextItem &item : page.texts) {
            if (item.text().startsWith("صورتحساب"))
                named = &item;
        }
        QVERIFY2(named, qPrintable(where + "no customer"));
        QCOMPARE(named->lines.join(QString()).remove(' '), QString(customer).remove(' '));
        QCOMPARE_GE(named->font.pointSize, 8.0);
        const double lastBaseline =
            named->gapY + (named->lines.size() - 1) * named->lineHeight + named->ascent;
        QCOMPARE_LE(lastBaseline, named->rect.height());
        // The logo is ink too.
        QList<QList<QRectF>> ink;
        QStringList names;
        for (const TextItem &item : page.texts) {
            ink.append(inkBoxesOf(item));
            names.append(item.text().simplified());
        }
        for (const PictureItem &picture : page.pictures) {
            ink.append({picture.drawn});
            names.append("the logo");
        }
        for (qsizetype i = 0; i < ink.size(); ++i) {
            for (qsizetype j = i + 1; j < ink.size(); ++j) {
                for (const QRectF &one : ink.at(i)) {
                    for (const QRectF &other : ink.at(j)) {
                        const QRectF shared = one & other;
                        if (shared.width() > 0.01 && shared.height() > 0.01)
                            problems.append(where + QString("«%1» over «%2»").arg(names.at(i), names.at(j)));
                    }
                }
            }
        }
    }
    problems.removeDuplicates();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));

    QTemporaryDir folder;
    QFile file(folder.filePath("invoice.pdf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString error;
    QVERIFY2(writePdf(report, &file, "invoice", &error), qPrintable(error));
    file.close();
    // pdftotext sets figures apart with direction marks, and may move the space beside a figure
    // to its other side.
    static const QRegularExpression marks("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]");
    for (int p = 1; p <= pages; ++p) {
        const QString number = QString::number(p);
        const QString text =
            run("pdftotext", {"-f", number, "-l", number, "-enc", "UTF-8", file.fileName(), "-"})
                .replace(marks, " ")
                .simplified();
        QVERIFY2(text.contains(pageLine(p, pages)), qPrintable(QString("page %1: %2").arg(p).arg(text)));
    }
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
