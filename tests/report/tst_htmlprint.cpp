#include "core/PersianText.h"
#include "report/Exporters.h"
#include "report/LayoutEngine.h"
#include "support/PdfWords.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Report;

namespace {

// A sales invoice with the texts that a reader's own fonts cut: «تجاری», the colon of
// «شماره :», a date with slashes, Latin words and long figures.
Prepared salesInvoice(bool a4, int rows, bool persianDigits)
{
    const QLocale grouping(QLocale::English);
    const QHash<QString, QString> fields = {
        {"edtNumber", "1024"},
        {"edtDate", "1405/09/21"},
        {"edtCustName", "فروشگاه لوازم التحریر مهر"},
        {"edtCompany", "شرکت بازرگانی تجاری نمونه"},
        {"edtAdr", "تهران، خیابان آزادی، پلاک 12"},
        {"memNote", "یک میلیون و پانصد هزار ریال\r\nتحویل در محل فروشگاه\r\n"},
        {"S2", QString::number(3 * rows)},
        {"S4", grouping.toString(qint64(9876543210) * rows)},
        {"R1", "0"},
        {"R2", "50,000"},
        {"R3", "پرداخت شد"},
        {"MN", grouping.toString(qint64(9876543210) * rows + 50000)},
    };
    const Resolver plain = [=](const QString &name, int record) -> std::optional<QString> {
        if (name == "C0")
            return QString::number(record + 1);
        if (name == "C1" && record % 10 == 4)
            return QString("دفتر یادداشت جلد سخت صد برگ با کاغذ سفید شماره %1").arg(record + 1);
        if (name == "C1")
            return QString("کاغذ A4 تجاری (Copy) شماره %1").arg(record + 1);
        if (name == "C2")
            return QStringLiteral("3");
        if (name == "C3")
            return QStringLiteral("3,292,181,070");
        if (name == "C4")
            return QStringLiteral("9,876,543,210");
        if (name == "C5")
            return QStringLiteral("بسته 12 عددی");
        return fields.contains(name) ? std::optional<QString>(fields.value(name)) : std::nullopt;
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

// A line by its letters: two PDF writers may give the runs of a line in different orders
// (a row number that touches its description, the two letters of lam-alef), but a letter cut
// off or a colon lost changes them.
QString letters(const QString &line)
{
    QString sorted = line;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// The lines of one page that the other lacks, or has in another order.
QStringList differences(const QStringList &ours, const QStringList &printed)
{
    QStringList problems;
    QStringList left;
    for (const QString &line : printed)
        left.append(letters(line));
    for (const QString &line : ours) {
        if (!left.removeOne(letters(line)))
            problems.append(QString("«%1» is not printed").arg(line));
    }
    for (const QString &line : printed) {
        if (left.contains(letters(line)))
            problems.append(QString("«%1» is not on our page").arg(line));
    }
    if (problems.isEmpty()) {
        for (qsizetype i = 0; i < ours.size(); ++i) {
            if (letters(ours.at(i)) != letters(printed.at(i)))
                return {QString("«%1» comes where ours has «%2»").arg(printed.at(i), ours.at(i))};
        }
    }
    return problems;
}

} // namespace

// The HTML export as a browser prints it, against our own PDF of the same pages.
class TestHtmlPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void printsAsOurPdf_data();
    void printsAsOurPdf();

private:
    QString m_chromium;
};

void TestHtmlPrint::initTestCase()
{
    TestSupport::prepare();
    m_chromium = QStandardPaths::findExecutable("chromium");
    if (m_chromium.isEmpty())
        m_chromium = QStandardPaths::findExecutable("chromium-browser");
    for (const char *tool : {"pdftotext", "pdfinfo"})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
                 "poppler-utils comes with scripts/setup.sh");
}

void TestHtmlPrint::printsAsOurPdf_data()
{
    QTest::addColumn<bool>("a4");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("persianDigits");
    QTest::addColumn<bool>("hideNoto");
    struct Case
    {
        const char *name;
        bool a4;
        int rows;
        bool persianDigits;
    };
    const Case cases[] = {
        {"A4, 3 rows", true, 3, false},
        {"A4, 2 pages", true, 60, false},
        {"A5, 3 rows", false, 3, false},
        {"A5, 3 pages", false, 60, false},
        {"A4, 3 rows, Persian digits", true, 3, true},
        {"A5, 3 pages, Persian digits", false, 60, true},
    };
    // With the system's fonts, and, where the Noto fonts are installed, once more without them:
    // what the browser has of its own must not change a word.
    const bool noto = PdfWords::notoInstalled();
    for (const Case &c : cases) {
        for (const bool hide : {false, true}) {
            if (hide && !noto)
                continue;
            QTest::newRow(qPrintable(QString::fromUtf8(c.name) + (hide ? ", fonts without Noto" : "")))
                << c.a4 << c.rows << c.persianDigits << hide;
        }
    }
}

// Chromium prints the HTML as it comes, with its own margins and headers unless the page says
// otherwise: the same number of sheets of the same size as our PDF, and on each the same lines
// with the same letters, none cut by its box.
void TestHtmlPrint::printsAsOurPdf()
{
    QFETCH(bool, a4);
    QFETCH(int, rows);
    QFETCH(bool, persianDigits);
    QFETCH(bool, hideNoto);
    if (m_chromium.isEmpty())
        QSKIP("Chromium is not installed here (scripts/setup.sh installs it)");
    const Prepared report = salesInvoice(a4, rows, persianDigits);
    QTemporaryDir folder;
    if (!qEnvironmentVariableIsEmpty("TOLVEX_KEEP_OUTPUT")) {
        folder.setAutoRemove(false);
        qInfo("%s", qPrintable(folder.path()));
    }
    QString error;
    QVERIFY2(writeReport(report, "pdf", folder.filePath("ours.pdf"), 100, "t", &error), qPrintable(error));
    QVERIFY2(writeHtml(report, folder.filePath("invoice.html"), "t", &error), qPrintable(error));
    // Only Chromium sees the fonts without Noto; poppler reads what it wrote.
    PdfWords::output(
        m_chromium,
        {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--user-data-dir=" + folder.filePath("profile"),
         "--print-to-pdf=" + folder.filePath("printed.pdf"),
         QUrl::fromLocalFile(folder.filePath("invoice.html")).toString()},
        folder.path(),
        hideNoto ? PdfWords::withoutNoto(folder.path()) : QProcessEnvironment::systemEnvironment());
    const QList<QSizeF> printedSheets = PdfWords::pageSizes(folder.filePath("printed.pdf"));
    const QList<QSizeF> ourSheets = PdfWords::pageSizes(folder.filePath("ours.pdf"));
    QVERIFY2(!printedSheets.isEmpty(), "Chromium printed nothing");
    QCOMPARE(ourSheets.size(), report.pages.size());
    QCOMPARE(printedSheets.size(), ourSheets.size());
    for (qsizetype p = 0; p < ourSheets.size(); ++p) {
        const QSizeF apart = printedSheets.at(p) - ourSheets.at(p);
        QVERIFY2(std::abs(apart.width()) < 1 && std::abs(apart.height()) < 1,
                 qPrintable(QString("sheet %1: %2 x %3 pt printed, %4 x %5 pt ours")
                                .arg(p + 1)
                                .arg(printedSheets.at(p).width())
                                .arg(printedSheets.at(p).height())
                                .arg(ourSheets.at(p).width())
                                .arg(ourSheets.at(p).height())));
    }

    const QList<QStringList> ours = PdfWords::linesOnPages(folder.filePath("ours.pdf"));
    const QList<QStringList> printed = PdfWords::linesOnPages(folder.filePath("printed.pdf"));
    QCOMPARE(ours.size(), report.pages.size());
    QCOMPARE(printed.size(), ours.size());
    QStringList problems;
    for (qsizetype p = 0; p < ours.size(); ++p) {
        QVERIFY(ours.at(p).size() > 5);
        for (const QString &problem : differences(ours.at(p), printed.at(p)))
            problems.append(QString("page %1: %2").arg(p + 1).arg(problem));
    }
    for (const QString &problem : problems.mid(0, 20))
        qWarning("%s", qPrintable(problem));
    QVERIFY2(problems.isEmpty(), qPrintable(QString("%1 problems").arg(problems.size())));
}

QTEST_MAIN(TestHtmlPrint)
#include "tst_htmlprint.moc"
