#include "core/PersianText.h"
#include "report/Exporters.h"
#include "report/LayoutEngine.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTest>

using namespace Report;

// The totals carried from page to page, read back from the laid-out pages as every output
// draws them.

namespace {

const QString kPageTotal = QStringLiteral("جمع این صفحه");
const QString kCarriedForward = QStringLiteral("نقل به صفحه بعد");
const QString kBroughtForward = QStringLiteral("نقل از صفحه قبل");

QString grouped(qint64 amount)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(amount);
}

// Large, uneven amounts, so that a row counted on the wrong page or twice changes a sum.
qint64 amountOf(int record)
{
    return 1000000007LL * (record % 9 + 1) + 1000LL * record + 13;
}

// Rows of an invoice; every seventh has a description long enough to take several lines, so
// pages hold different numbers of rows.
Resolver invoiceRows()
{
    return [](const QString &name, int record) -> std::optional<QString> {
        if (name == "C0")
            return QString::number(record + 1);
        if (name == "C1")
            return record % 7 == 3 ? QString("خودکار آبی با جوهر روان و بدنه شفاف ").repeated(4)
                                   : QString("دفتر صد برگ");
        if (name == "C4")
            return grouped(amountOf(record));
        if (name.startsWith('C'))
            return QStringLiteral("1");
        if (name == "Page" || name == "TotalPages#")
            return std::nullopt;
        return QStringLiteral("x");
    };
}

// The sum the layout is given, by record number.
RangeTotal sumOfAmounts()
{
    return [](int first, int end) {
        qint64 sum = 0;
        for (int record = first; record < end; ++record)
            sum += amountOf(record);
        return grouped(sum);
    };
}

// A figure as printed, read back: grouped, in either kind of digits.
qint64 valueOf(const QString &figure)
{
    QString digits;
    for (const QChar c : figure) {
        if (c.isDigit())
            digits += QChar(u'0' + c.digitValue());
        else if (c != ',' && c != u'٬')
            return -1;
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : -1;
}

const Object &memoOf(const Template &report, const QString &text)
{
    for (const Object &object : report.band(BandKind::MasterData)->objects) {
        if (object.text == text)
            return object;
    }
    Q_UNREACHABLE();
}

const TextItem *findText(const Page &page, const QString &text)
{
    for (const TextItem &item : page.texts) {
        if (item.text() == text)
            return &item;
    }
    return nullptr;
}

// The text on the same line as another at the given left edge.
const TextItem *beside(const Page &page, const TextItem &other, double left)
{
    for (const TextItem &item : page.texts) {
        if (qFuzzyCompare(item.rect.top(), other.rect.top()) && qFuzzyCompare(item.rect.left(), left))
            return &item;
    }
    return nullptr;
}

struct Row
{
    int number;
    qint64 total;
    QRectF box; // the row's cells, from the row number's right edge to the total's left
};

// The item rows of a page: a figure in the row-number column with its total beside it.
QList<Row> rowsOn(const Page &page, double numberLeft, double totalLeft)
{
    QList<Row> rows;
    for (const TextItem &number : page.texts) {
        if (!qFuzzyCompare(number.rect.left(), numberLeft) || !PersianText::isFigure(number.text()))
            continue;
        const TextItem *total = beside(page, number, totalLeft);
        rows.append({number.text().toInt(), total ? valueOf(total->text()) : -1,
                     QRectF(QPointF(totalLeft, number.rect.top()), number.rect.bottomRight())});
    }
    return rows;
}

// Everything a page shows, one line an item, for comparing pages as a whole.
QStringList described(const Prepared &report)
{
    QStringList out;
    const auto rect = [](const QRectF &r) {
        return QString("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
    };
    for (const Page &page : report.pages) {
        out.append(QString("page %1x%2").arg(page.width).arg(page.height));
        for (const TextItem &text : page.texts)
            out.append("text " + rect(text.rect) + QString(" %1 ").arg(text.font.pointSize) + text.text());
        for (const QRectF &box : page.rectangles)
            out.append("box " + rect(box));
        for (const LineItem &line : page.lines)
            out.append(QString("line %1,%2 %3,%4")
                           .arg(line.from.x())
                           .arg(line.from.y())
                           .arg(line.to.x())
                           .arg(line.to.y()));
        for (const PictureItem &picture : page.pictures)
            out.append("picture " + rect(picture.frame));
    }
    return out;
}

// The band texts (labels and figures) of each page.
QList<QStringList> bandTexts(const Prepared &report)
{
    QList<QStringList> pages;
    for (const Page &page : report.pages) {
        QStringList texts;
        for (const QString &label : {kBroughtForward, kPageTotal, kCarriedForward}) {
            if (const TextItem *item = findText(page, label)) {
                texts.append(label);
                for (const TextItem &figure : page.texts) {
                    if (qFuzzyCompare(figure.rect.top(), item->rect.top()) &&
                        PersianText::isFigure(figure.text()))
                        texts.append(figure.text());
                }
            }
        }
        pages.append(texts);
    }
    return pages;
}

// Text as the RTF writer spells it: everything outside ASCII as \uN?.
QByteArray rtfSpelling(const QString &text)
{
    QByteArray out;
    for (const QChar c : text)
        out += c.unicode() < 0x80 ? QByteArray(1, char(c.unicode()))
                                  : "\\u" + QByteArray::number(qint16(c.unicode())) + '?';
    return out;
}

} // namespace

class TestPageTotals : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void carriedFromPageToPage_data();
    void carriedFromPageToPage();
    void withoutTheBandsThePagesAreAsBefore_data();
    void withoutTheBandsThePagesAreAsBefore();
    void htmlAndRtfCarryThem_data();
    void htmlAndRtfCarryThem();
};

void TestPageTotals::initTestCase()
{
    TestSupport::prepare();
}

void TestPageTotals::carriedFromPageToPage_data()
{
    QTest::addColumn<bool>("a4");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::newRow("A4, 3 rows") << true << 3 << 1;
    QTest::newRow("A4, 60 rows") << true << 60 << 3;
    QTest::newRow("A4, 110 rows") << true << 110 << 4;
    // The rows fill the first page down to its carried totals; the summary has a page of its own.
    QTest::newRow("A4, 30 rows: the summary on a page of its own") << true << 30 << 2;
    QTest::newRow("A5, 3 rows") << false << 3 << 1;
    QTest::newRow("A5, 60 rows") << false << 60 << 4;
    QTest::newRow("A5, 110 rows") << false << 110 << 6;
}

void TestPageTotals::carriedFromPageToPage()
{
    QFETCH(bool, a4);
    QFETCH(int, rows);
    QFETCH(int, pages);
    Template report = a4 ? a4Invoice() : a5Invoice();
    addPageTotals(report, a4);
    const Prepared prepared = LayoutEngine::prepare(report, rows, invoiceRows(), sumOfAmounts());
    QCOMPARE(prepared.pages.size(), pages);

    const double numberLeft = report.leftMargin + memoOf(report, "[C0]").left;
    const double totalLeft = report.leftMargin + memoOf(report, "[C4]").left;
    const double bottom = report.pageHeight - report.bottomMargin;
    qint64 before = 0; // the rows of the pages before, summed here from the printed rows
    int nextRow = 1;
    for (int p = 0; p < pages; ++p) {
        const Page &page = prepared.pages.at(p);
        const QString where = QString("page %1: ").arg(p + 1);
        const QList<Row> printed = rowsOn(page, numberLeft, totalLeft);
        qint64 pageSum = 0;
        for (const Row &row : printed) {
            QCOMPARE(row.number, nextRow++);
            QVERIFY(row.total > 0);
            pageSum += row.total;
        }
        const bool last = p == pages - 1;

        const TextItem *broughtLabel = findText(page, kBroughtForward);
        QCOMPARE(broughtLabel != nullptr, p > 0);
        if (broughtLabel) {
            const TextItem *brought = beside(page, *broughtLabel, totalLeft);
            QVERIFY2(brought, qPrintable(where));
            QCOMPARE(valueOf(brought->text()), before);
            // Under the page header, above the first row.
            QVERIFY(broughtLabel->rect.top() >= findText(page, "شرح")->rect.bottom());
            if (!printed.isEmpty())
                QVERIFY2(brought->rect.bottom() <= printed.first().box.top() + 1e-9, qPrintable(where));
        }

        const TextItem *pageLabel = findText(page, kPageTotal);
        const TextItem *carriedLabel = findText(page, kCarriedForward);
        QCOMPARE(pageLabel != nullptr, !last);
        QCOMPARE(carriedLabel != nullptr, !last);
        if (!last) {
            const TextItem *pageTotal = beside(page, *pageLabel, totalLeft);
            const TextItem *carried = beside(page, *carriedLabel, totalLeft);
            QVERIFY2(pageTotal && carried, qPrintable(where));
            QCOMPARE(valueOf(pageTotal->text()), pageSum);
            QCOMPARE(valueOf(carried->text()), before + pageSum);
            // Under the last row, inside the page's margin.
            QVERIFY(carried->rect.top() > pageTotal->rect.top());
            if (!printed.isEmpty())
                QVERIFY2(pageTotal->rect.top() >= printed.last().box.bottom() - 1e-9, qPrintable(where));
            QVERIFY2(carried->rect.bottom() <= bottom + 1e-9, qPrintable(where));
            for (const QRectF &box : page.rectangles)
                QVERIFY2(box.bottom() <= bottom + 1e-9, qPrintable(where));
        }
        before += pageSum;
    }
    QCOMPARE(nextRow, rows + 1);
    // The summary is the last page's, under its rows.
    const TextItem *finalLabel = findText(prepared.pages.last(), "مبلغ نهایی :");
    QVERIFY(finalLabel);
    QVERIFY(finalLabel->rect.bottom() <= bottom);
}

void TestPageTotals::withoutTheBandsThePagesAreAsBefore_data()
{
    QTest::addColumn<bool>("a4");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("rowsPerPage");
    // As the pages were before the bands: the tall rows (4, 11, 18, ...) take room of their
    // own, and the summary of 60 rows on A4 has a page of its own.
    QTest::newRow("A4, 3 rows") << true << 3 << QList<int>{3};
    QTest::newRow("A4, 60 rows") << true << 60 << QList<int>{31, 29, 0};
    QTest::newRow("A4, 110 rows") << true << 110 << QList<int>{31, 30, 32, 17};
    QTest::newRow("A5, 3 rows") << false << 3 << QList<int>{3};
    QTest::newRow("A5, 60 rows") << false << 60 << QList<int>{22, 22, 16};
    QTest::newRow("A5, 110 rows") << false << 110 << QList<int>{22, 22, 22, 21, 21, 2};
}

void TestPageTotals::withoutTheBandsThePagesAreAsBefore()
{
    QFETCH(bool, a4);
    QFETCH(int, rows);
    QFETCH(QList<int>, rowsPerPage);
    const Template plain = a4 ? a4Invoice() : a5Invoice();
    const Prepared before = LayoutEngine::prepare(plain, rows, invoiceRows());
    // A sum given to a template without the bands changes nothing.
    QCOMPARE(described(LayoutEngine::prepare(plain, rows, invoiceRows(), sumOfAmounts())), described(before));
    QList<int> counted;
    const double numberLeft = plain.leftMargin + memoOf(plain, "[C0]").left;
    const double totalLeft = plain.leftMargin + memoOf(plain, "[C4]").left;
    for (const Page &page : before.pages) {
        counted.append(int(rowsOn(page, numberLeft, totalLeft).size()));
        QVERIFY(!findText(page, kPageTotal) && !findText(page, kCarriedForward) &&
                !findText(page, kBroughtForward));
    }
    QCOMPARE(counted, rowsPerPage);

    // One page: the bands have no place, and the page is as it was.
    if (rowsPerPage.size() == 1) {
        Template withTotals = plain;
        addPageTotals(withTotals, a4);
        QCOMPARE(described(LayoutEngine::prepare(withTotals, rows, invoiceRows(), sumOfAmounts())),
                 described(before));
    }
}

void TestPageTotals::htmlAndRtfCarryThem_data()
{
    QTest::addColumn<bool>("a4");
    QTest::newRow("A4") << true;
    QTest::newRow("A5") << false;
}

void TestPageTotals::htmlAndRtfCarryThem()
{
    QFETCH(bool, a4);
    Template report = a4 ? a4Invoice() : a5Invoice();
    addPageTotals(report, a4);
    const Prepared prepared = LayoutEngine::prepare(report, 110, invoiceRows(), sumOfAmounts());
    const QList<QStringList> texts = bandTexts(prepared);
    // A label and a figure for each band line: one line on the first page, three on the pages
    // between, two on the last.
    QCOMPARE(texts.first().size(), 4);
    QCOMPARE(texts.last().size(), 2);
    for (qsizetype p = 1; p + 1 < texts.size(); ++p)
        QCOMPARE(texts.at(p).size(), 6);

    QTemporaryDir folder;
    QString error;
    QVERIFY2(writeHtml(prepared, folder.filePath("invoice.html"), "t", &error), qPrintable(error));
    QFile file(folder.filePath("invoice.html"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    const QByteArray rtf = rtfDocument(prepared);
    // Every text of a page after those of the page before.
    qsizetype htmlPage = 0;
    qsizetype rtfPage = 0;
    for (const QStringList &page : texts) {
        qsizetype htmlEnd = htmlPage;
        qsizetype rtfEnd = rtfPage;
        for (const QString &text : page) {
            const qsizetype inHtml = html.indexOf(text.toHtmlEscaped(), htmlPage);
            QVERIFY2(inHtml >= 0, qPrintable("HTML: " + text));
            const qsizetype inRtf = rtf.indexOf(rtfSpelling(text), rtfPage);
            QVERIFY2(inRtf >= 0, qPrintable("RTF: " + text));
            htmlEnd = std::max(htmlEnd, inHtml);
            rtfEnd = std::max(rtfEnd, inRtf);
        }
        htmlPage = htmlEnd;
        rtfPage = rtfEnd;
    }
}

QTEST_MAIN(TestPageTotals)
#include "tst_pagetotals.moc"
