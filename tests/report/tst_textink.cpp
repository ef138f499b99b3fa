#include "report/Exporters.h"
#include "report/LayoutEngine.h"
#include "report/Output.h"
#include "report/ReportPreview.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <climits>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Report;

// Every output draws every letter of a laid-out text: the ink of each text, in the preview at
// several zooms, in each image format at several resolutions and in the exported and the
// printed PDF as poppler shows them, reaches as far as the same text drawn with nothing to cut
// it, and no further than its box allows.
namespace {

enum class Fixture { A5LongUnitPrice, A5PersianUnitPrice, A4FifteenDigits, A5SampleDate, A4SampleDate };

// A small invoice of one row whose figures are the fixture's.
Resolver fixtureValues(Fixture fixture)
{
    QString figure = QStringLiteral("25000");
    if (fixture == Fixture::A5LongUnitPrice)
        figure = QStringLiteral("3292181070329");
    else if (fixture == Fixture::A5PersianUnitPrice)
        figure = QStringLiteral("۳۲۹۲۱۸۱۰۷۰۳۲۹");
    else if (fixture == Fixture::A4FifteenDigits)
        figure = QStringLiteral("333333333333333");
    return [figure](const QString &name, int record) -> std::optional<QString> {
        if (name == "C0")
            return QString::number(record + 1);
        if (name == "C1")
            return QStringLiteral("خودکار آبی");
        if (name == "C2")
            return QStringLiteral("1");
        if (name == "C3" || name == "C4" || name == "S4" || name == "MN")
            return figure;
        if (name == "S2")
            return QStringLiteral("1");
        if (name == "R1" || name == "R2")
            return QStringLiteral("0");
        if (name == "edtDate")
            return QStringLiteral("1405/09/21"); // the sample's
        if (name == "edtNumber")
            return QStringLiteral("12");
        if (name == "edtCompany")
            return QStringLiteral("شرکت بازرگانی نمونه");
        if (name == "edtCustName")
            return QStringLiteral("فروشگاه مرکزی");
        if (name == "memNote")
            return QStringLiteral("تحویل در محل");
        if (name == "Page" || name == "TotalPages#")
            return std::nullopt;
        return QString();
    };
}

Prepared fixtureReport(Fixture fixture)
{
    const bool a4 = fixture == Fixture::A4FifteenDigits || fixture == Fixture::A4SampleDate;
    return LayoutEngine::prepare(a4 ? a4Invoice() : a5Invoice(), 1, fixtureValues(fixture));
}

// Where a text's ink is looked for: its box and this much around it, in millimetres. Texts
// drawn on one page are at least this far apart, so no other text's ink is seen there.
constexpr double kLookAround = 2.5;
// How far past its box a letter may reach: into the next box's own margin at most.
// How much further than the painter's a text drawn by the PDF writer may reach on a side.
constexpr double kOtherShaping = 0.5;
constexpr double kInkPastBox = LayoutEngine::GapX;

QRectF lookedAt(const TextItem &text)
{
    return text.rect.adjusted(-kLookAround, -kLookAround, kLookAround, kLookAround);
}

struct Placed
{
    TextItem text;
    int page = 0; // of the report whose pages hold the texts apart
};

// The texts of the report on pages of the report's size, in their places, with nothing else:
// each page holds texts far enough apart that each one's ink is its own.
Prepared textsApart(const Prepared &report, QList<Placed> *placed)
{
    Prepared apart;
    apart.pageWidth = report.pageWidth;
    apart.pageHeight = report.pageHeight;
    for (const Page &page : report.pages) {
        const qsizetype first = apart.pages.size();
        for (const TextItem &text : page.texts) {
            if (text.text().trimmed().isEmpty())
                continue;
            qsizetype chosen = first;
            for (; chosen < apart.pages.size(); ++chosen) {
                const QList<TextItem> &there = apart.pages.at(chosen).texts;
                if (std::none_of(there.begin(), there.end(), [&](const TextItem &other) {
                        return lookedAt(other).intersects(lookedAt(text));
                    }))
                    break;
            }
            if (chosen == apart.pages.size())
                apart.pages.append({page.width, page.height, {}, {}, {}, {}});
            apart.pages[chosen].texts.append(text);
            placed->append({text, int(chosen)});
        }
    }
    return apart;
}

// The bounds of the pixels at least a quarter dark inside an area; null where there are none.
// The dots of a small letter are grey at a low resolution.
QRect inkIn(const QImage &image, const QRect &area)
{
    const QRect inside = area & image.rect();
    int left = INT_MAX;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const uchar *row = image.constScanLine(y);
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (row[x] < 192) {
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

// The ink of a text as it needs to be, in millimetres from its box's top-left corner: drawn
// alone at the resolution the layout measures at, its box widened on both sides with its
// margins, so that it is placed as in its box and nothing cuts it sideways.
QRectF wholeInk(const TextItem &text)
{
    constexpr double room = 20;
    constexpr double dotsPerInch = LayoutEngine::MeasuringDpi;
    TextItem free = text;
    free.rect = QRectF(room, room, text.rect.width(), text.rect.height()).adjusted(-room, 0, room, 0);
    free.gapX += room;
    Page page{text.rect.width() + 2 * room, text.rect.height() + 2 * room, {}, {}, {}, {free}};
    const QImage image = renderPageImage(page, int(dotsPerInch)).convertToFormat(QImage::Format_Grayscale8);
    const QRect ink = inkIn(image, image.rect());
    if (ink.isNull())
        return QRectF();
    const double pxPerMm = image.width() / page.width;
    return QRectF(ink.left() / pxPerMm - room, ink.top() / pxPerMm - room, ink.width() / pxPerMm,
                  ink.height() / pxPerMm);
}

QImage greyOf(const QImage &image)
{
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// The pages as the preview shows them at a zoom, each with its place in the grabbed view.
QList<QImage> previewPages(const Prepared &report, int percent)
{
    ReportPreview preview;
    preview.resize(800, 600);
    preview.setReport(report);
    preview.setZoom(percent / 100.0);
    preview.show();
    QList<QImage> pages;
    if (!QTest::qWaitForWindowExposed(&preview))
        return pages;
    auto *canvas = preview.findChild<QWidget *>("pages");
    if (!canvas)
        return pages;
    for (int i = 0; i < preview.pageCount(); ++i)
        pages.append(greyOf(canvas->grab(preview.pageRect(i)).toImage()));
    return pages;
}

QList<QImage> imagePages(const Prepared &report, const QString &format, int dotsPerInch, QString *error)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("page." + format);
    QList<QImage> pages;
    if (!writeImages(report, path, format, dotsPerInch, error))
        return pages;
    for (const QString &name : imageFileNames(path, int(report.pages.size())))
        pages.append(greyOf(QImage(name)));
    return pages;
}

// The PDF export, or the pages printed to a PDF file through the printer's path, as poppler
// shows them.
QList<QImage> pdfPages(const Prepared &report, int dotsPerInch, bool printed, QString *error)
{
    QTemporaryDir folder;
    QFile file(folder.filePath("pages.pdf"));
    QList<QImage> pages;
    if (printed) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file.fileName());
        setUpPrinter(report, &printer);
        if (!print(report, &printer, error))
            return pages;
    } else {
        if (!file.open(QIODevice::WriteOnly) || !writePdf(report, &file, "ink", error))
            return pages;
        file.close();
    }
    QProcess poppler;
    poppler.start("pdftoppm",
                  {"-r", QString::number(dotsPerInch), "-gray", file.fileName(), folder.filePath("page")});
    if (!poppler.waitForFinished(120000) || poppler.exitCode() != 0) {
        *error = QString::fromUtf8(poppler.readAllStandardError());
        return pages;
    }
    // Numbered with leading zeros: in page order by name.
    for (const QString &name : QDir(folder.path()).entryList({"page-*.pgm"}, QDir::Files, QDir::Name))
        pages.append(greyOf(QImage(folder.filePath(name))));
    return pages;
}

} // namespace

class TestTextInk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void lettersAreWholeInEveryOutput_data();
    void lettersAreWholeInEveryOutput();
};

void TestTextInk::initTestCase()
{
    TestSupport::prepare();
}

void TestTextInk::lettersAreWholeInEveryOutput_data()
{
    QTest::addColumn<int>("fixture"); // Fixture
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("resolution"); // dots per inch; the preview's zoom in per cent
    const QList<std::pair<Fixture, const char *>> fixtures{
        {Fixture::A5LongUnitPrice, "A5, 13-digit unit price"},
        {Fixture::A5PersianUnitPrice, "A5, 13-digit unit price in Persian digits"},
        {Fixture::A4FifteenDigits, "A4, 15-digit amounts"},
        {Fixture::A5SampleDate, "A5, the sample's date"},
        {Fixture::A4SampleDate, "A4, the sample's date"},
    };
    for (const auto &[fixture, name] : fixtures) {
        for (const int percent : {50, 75, 100, 150, 200, 300, 400})
            QTest::addRow("%s, preview at %d %%", name, percent) << int(fixture) << "preview" << percent;
        for (const char *format : {"jpg", "gif", "bmp"}) {
            for (const int dots : {72, 96, 150, 300})
                QTest::addRow("%s, %s at %d dpi", name, format, dots) << int(fixture) << format << dots;
        }
        for (const int dots : {72, 150, 300})
            QTest::addRow("%s, PDF through poppler at %d dpi", name, dots) << int(fixture) << "pdf" << dots;
        for (const int dots : {96, 300})
            QTest::addRow("%s, printed to a PDF file, at %d dpi", name, dots)
                << int(fixture) << "printer" << dots;
    }
}

void TestTextInk::lettersAreWholeInEveryOutput()
{
    QFETCH(int, fixture);
    QFETCH(QString, output);
    QFETCH(int, resolution);
    if (output == "pdf" || output == "printer")
        QVERIFY2(!QStandardPaths::findExecutable("pdftoppm").isEmpty(),
                 "poppler-utils comes with scripts/setup.sh");
    QList<Placed> placed;
    const Prepared report = textsApart(fixtureReport(Fixture(fixture)), &placed);
    QString error;
    const QList<QImage> pages = output == "preview" ? previewPages(report, resolution)
                                : output == "pdf" || output == "printer"
                                    ? pdfPages(report, resolution, output == "printer", &error)
                                    : imagePages(report, output, resolution, &error);
    QVERIFY2(pages.size() == report.pages.size(), qPrintable(error));

    // The same for every output of a fixture: drawn once.
    static QHash<int, QList<QRectF>> wholeInks;
    if (!wholeInks.contains(fixture)) {
        for (const Placed &at : placed)
            wholeInks[fixture].append(wholeInk(at.text).translated(at.text.rect.topLeft()));
    }
    QStringList problems;
    for (qsizetype i = 0; i < placed.size(); ++i) {
        const Placed &at = placed.at(i);
        const TextItem &text = at.text;
        const QImage &image = pages.at(at.page);
        // Printed, the page is at its true size in the middle of the paper.
        const bool onPaper = output == "printer";
        const double pxPerMm = onPaper ? resolution / 25.4 : image.width() / report.pageWidth;
        const QPointF origin = onPaper ? QPointF(image.width() / pxPerMm - report.pageWidth,
                                                 image.height() / pxPerMm - report.pageHeight) /
                                             2
                                       : QPointF();
        auto toPixels = [&](const QRectF &mm) {
            return QRectF((mm.topLeft() + origin) * pxPerMm, (mm.bottomRight() + origin) * pxPerMm)
                .toAlignedRect();
        };
        const QRect ink = inkIn(image, toPixels(lookedAt(text)));
        const QRectF whole = wholeInks.value(fixture).at(i);
        QVERIFY2(!whole.isNull(), qPrintable(text.text()));
        // Antialiasing and rounding to the output's pixels, and the shapes of letters drawn
        // small, or by poppler: a pixel and a half and a tenth of a millimetre either way. A
        // cut letter is shorter by more: the dot of ت is half a millimetre, a digit more.
        const double slack = 1.5 / pxPerMm + 0.1;
        const QRectF allowed = text.rect.adjusted(-kInkPastBox, -kLookAround, kInkPastBox, kLookAround);
        QString fault;
        if (ink.isNull()) {
            fault = "no ink";
        } else {
            const QRectF drawn(ink.left() / pxPerMm - origin.x(), ink.top() / pxPerMm - origin.y(),
                               ink.width() / pxPerMm, ink.height() / pxPerMm);
            // The PDF writer shapes with HarfBuzz from the font's own advances and keeps every
            // line on the layout's baseline, where the painter moves a line that mixes fonts
            // down to the tallest of them: its text may reach a little further, never less far,
            // as a cut one would.
            const bool ownShaping = output == "pdf" || output == "printer";
            const double further = ownShaping ? kOtherShaping + slack : slack;
            if (drawn.left() < allowed.left() - slack || drawn.right() > allowed.right() + slack)
                fault = "past its box";
            else if (drawn.left() - whole.left() > slack || whole.left() - drawn.left() > further ||
                     whole.right() - drawn.right() > slack || drawn.right() - whole.right() > further ||
                     drawn.top() - whole.top() > slack || whole.top() - drawn.top() > further ||
                     whole.bottom() - drawn.bottom() > slack || drawn.bottom() - whole.bottom() > further)
                fault = "not as it needs to be";
            if (!fault.isEmpty())
                fault += QString(": ink %1 to %2 mm across, %3 to %4 mm down; whole %5 to %6, %7 to %8")
                             .arg(drawn.left(), 0, 'f', 2)
                             .arg(drawn.right(), 0, 'f', 2)
                             .arg(drawn.top(), 0, 'f', 2)
                             .arg(drawn.bottom(), 0, 'f', 2)
                             .arg(whole.left(), 0, 'f', 2)
                             .arg(whole.right(), 0, 'f', 2)
                             .arg(whole.top(), 0, 'f', 2)
                             .arg(whole.bottom(), 0, 'f', 2);
        }
        if (!whole.isNull() && (whole.left() < allowed.left() || whole.right() > allowed.right()))
            fault += QString(" (needs more room than its box: %1 to %2 mm in %3 to %4)")
                         .arg(whole.left(), 0, 'f', 2)
                         .arg(whole.right(), 0, 'f', 2)
                         .arg(text.rect.left(), 0, 'f', 2)
                         .arg(text.rect.right(), 0, 'f', 2);
        if (!fault.isEmpty())
            problems.append(QString("«%1» in %2 to %3 mm: %4")
                                .arg(text.text(), QString::number(text.rect.left(), 'f', 2),
                                     QString::number(text.rect.right(), 'f', 2), fault));
    }
    for (const QString &problem : problems)
        qWarning("%s", qPrintable(problem));
    QVERIFY2(problems.isEmpty(),
             qPrintable(QString("%1 of %2 texts not whole").arg(problems.size()).arg(placed.size())));
}

QTEST_MAIN(TestTextInk)
#include "tst_textink.moc"
