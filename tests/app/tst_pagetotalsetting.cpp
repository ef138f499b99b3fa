/*
 * Tests the page-total setting of the main window: the checkable action, its key tip and ribbon
 * button, how it is kept with the defaults in the settings file, and the figures it adds to
 * prepared report pages and to the PDFs from the window and from the command-line export. Each
 * test gets a fresh settings path and a new, shown and active window from init, and cleanup clears
 * the document's modified flag before destroying it. The data-driven test saves an invoice file
 * and sets the page size, digits and totals through the UI. It then recomputes each page's sum
 * from the row totals on the prepared pages and checks the printed labels and figures against it.
 * Finally it checks that both PDFs hold the same words and that each page holds those labels and
 * figures.
 */
#include "app/TfrmTolvexMain.h"
#include "core/PersianText.h"
#include "invoice/InvoiceFile.h"
#include "report/ReportPreview.h"
#include "support/MainWindowOptions.h"
#include "support/RecordingMessages.h"
#include "support/TestSupport.h"
#include "widgets/KeyTips.h"
#include "widgets/Ribbon.h"

#include <memory>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

// «جمع هر صفحه» on the print tab, as the user sets it, and what it puts on the pages of the
// preview, the window's PDF and the command line's export.

namespace {

// Each label is looked up by exact text on the prepared pages and as a whole-word phrase in the
// PDF text.
const QString kPageTotal = QStringLiteral("جمع این صفحه");
const QString kCarriedForward = QStringLiteral("نقل به صفحه بعد");
const QString kBroughtForward = QStringLiteral("نقل از صفحه قبل");

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file reads as empty, so a later contains() check fails instead of the test
    // stopping here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A figure as printed, read back: grouped, in either kind of digits; -1 for anything else.
qint64 valueOf(const QString &figure)
{
    // Each digit is mapped to its ASCII digit through digitValue(), and both separators are
    // dropped; for example "2,500,000" gives 2500000. Any other character, including a minus or a
    // decimal point, gives -1.
    QString digits;
    for (const QChar c : figure) {
        if (c.isDigit())
            digits += QChar(u'0' + c.digitValue());
        else if (c != ',' && c != u'٬')
            return -1;
    }
    // An empty figure leaves digits empty, which toLongLong rejects, so it also gives -1, as does
    // a value too large for qint64.
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : -1;
}

// Grouped by thousands as the locale groups the row totals, in the digits of the setting.
QString grouped(qint64 amount, bool persianDigits)
{
    // Separators are inserted from the right every three digits: 2500000 becomes "2500,000", then
    // "2,500,000". Numbers of three digits or fewer get none.
    QString text = QString::number(amount);
    for (qsizetype i = text.size() - 3; i > 0; i -= 3)
        text.insert(i, QLocale::system().groupSeparator());
    // The grouped text is passed to shownFigure with the digit setting, so the result can be
    // compared with the preview's text as is.
    return PersianText::shownFigure(text, persianDigits);
}

// Returns the first item on the page whose whole text equals the given text, or null; the pointer
// stays valid only while the page does.
const Report::TextItem *findText(const Report::Page &page, const QString &text)
{
    for (const Report::TextItem &item : page.texts) {
        if (item.text() == text)
            return &item;
    }
    return nullptr;
}

// Finds the item on the same printed row, meaning an equal top, whose left edge is at the given x,
// for example the row total beside a row number.
const Report::TextItem *beside(const Report::Page &page, const Report::TextItem &other, double left)
{
    for (const Report::TextItem &item : page.texts) {
        if (qFuzzyCompare(item.rect.top(), other.rect.top()) && qFuzzyCompare(item.rect.left(), left))
            return &item;
    }
    return nullptr;
}

// Gives the page x of a master-data object as the template's left margin plus the object's left,
// or -1 when no object has that text; this assumes the template has a master-data band.
double memoLeft(const Report::Template &report, const QString &text)
{
    for (const Report::Object &object : report.band(Report::BandKind::MasterData)->objects) {
        if (object.text == text)
            return report.leftMargin + object.left;
    }
    return -1;
}

// The words of each page of a PDF as pdftotext gives them, direction marks set apart.
QList<QStringList> pdfPages(const QString &pdf)
{
    QProcess extract;
    // pdftotext writes the text to standard output and ends each page with a form feed, which is
    // what the split below relies on.
    extract.start("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    extract.waitForFinished(30000);
    // NFKC folds compatibility forms, such as presentation-form letters, so the words compare with
    // the strings in this test.
    QString text =
        QString::fromUtf8(extract.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    text.replace(QRegularExpression("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"), " ");
    QList<QStringList> pages;
    for (const QString &page : text.split('\f'))
        pages.append(page.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts));
    // The last form feed leaves an empty final piece, which is dropped. When pdftotext fails,
    // there is no output and the result is an empty list.
    if (!pages.isEmpty() && pages.last().isEmpty())
        pages.removeLast();
    return pages;
}

bool hasPhrase(const QStringList &words, const QString &phrase)
{
    // Padding both sides with spaces makes the phrase match whole consecutive words only, so "12"
    // does not match inside "120".
    return (' ' + words.join(' ') + ' ').contains(' ' + phrase + ' ');
}

} // namespace

class TestPageTotalSetting : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void offUntilTheUserTurnsItOn();
    void keptWithTheDefaults();
    void everyOutputCarriesTheTotals_data();
    void everyOutputCarriesTheTotals();

private:
    std::unique_ptr<TfrmTolvexMain> start();

    RecordingMessages m_messages;
    // This settings file is shared by every window start() builds, so a restarted window reads
    // what the previous one wrote.
    QString m_settings;
    std::unique_ptr<TfrmTolvexMain> m_window;
};

void TestPageTotalSetting::initTestCase()
{
    TestSupport::prepare();
}

void TestPageTotalSetting::init()
{
    // Reset per test so that errors recorded in one test are not counted in the next.
    m_messages = RecordingMessages();
    m_settings = TestSupport::freshSettingsPath();
    m_window = start();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestPageTotalSetting::cleanup()
{
    m_window->document()->setModified(false);
    m_window.reset();
}

std::unique_ptr<TfrmTolvexMain> TestPageTotalSetting::start()
{
    return std::make_unique<TfrmTolvexMain>(&m_messages, TestSupport::options({}, false, m_settings));
}

void TestPageTotalSetting::offUntilTheUserTurnsItOn()
{
    QAction *setting = m_window->action("actPageTotals");
    QVERIFY(setting);
    QVERIFY(setting->isCheckable());
    QVERIFY(!setting->isChecked());
    QVERIFY(setting->toolTip().contains(kPageTotal));

    // Its key tip on the print tab, beside the page size: Alt, 2, T.
    KeyTips *tips = m_window->ribbon()->keyTips();
    // Pressing and releasing Alt alone shows the ribbon's key tips. The key 2 then chooses the
    // print tab, where T must be shown.
    QTest::keyPress(m_window.get(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(m_window.get(), Qt::Key_Alt);
    QTest::keyClick(m_window.get(), Qt::Key_2);
    QVERIFY(tips->shownTips().contains("T"));
    QTest::keyClick(m_window.get(), Qt::Key_T);
    // Using the tip both hides the tips and toggles the action.
    QVERIFY(!tips->isShown());
    QVERIFY(setting->isChecked());
    // Its button turns it off again.
    auto *button = m_window->findChild<QToolButton *>("btn_actPageTotals");
    QVERIFY(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!setting->isChecked());
    QVERIFY(m_messages.errors.isEmpty());
}

void TestPageTotalSetting::keptWithTheDefaults()
{
    m_window->action("actPageTotals")->trigger();
    m_window->action("actSetDefault")->trigger();
    // The setting is written as a CRLF-terminated line, so the check fails if the line is missing
    // or written in another form.
    QVERIFY(readFile(m_settings).contains("\r\nactPageTotals.Checked=True\r\n"));
    m_window.reset();
    m_window = start();
    QVERIFY(m_window->action("actPageTotals")->isChecked());

    // A settings file written before the setting existed leaves it off.
    QFile file(m_settings);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // An older file, with a BOM and a section that has only the digit setting: the page-total
    // setting must be read as off, while the digit setting still being on shows that the file was
    // read.
    file.write("\xEF\xBB\xBF[Defaults]\r\nactPersianDigits.Checked=True\r\n\r\n");
    file.close();
    m_window.reset();
    m_window = start();
    QVERIFY(!m_window->action("actPageTotals")->isChecked());
    QVERIFY(m_window->action("actPersianDigits")->isChecked());
    QVERIFY(m_messages.errors.isEmpty());
}

void TestPageTotalSetting::everyOutputCarriesTheTotals_data()
{
    QTest::addColumn<bool>("a4");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("persianDigits");
    QTest::addColumn<int>("pages");
    // 110 rows on A4 and 60 on A5 are both expected to fill three pages, so each case has a middle
    // page with figures brought forward and carried forward.
    QTest::newRow("A4, 110 rows") << true << 110 << false << 3;
    QTest::newRow("A5, 60 rows, Persian digits") << false << 60 << true << 3;
}

void TestPageTotalSetting::everyOutputCarriesTheTotals()
{
    QFETCH(bool, a4);
    QFETCH(int, rows);
    QFETCH(bool, persianDigits);
    QFETCH(int, pages);
    QTemporaryDir folder;
    // TOLVEX_KEEP_OUTPUT=1 keeps the invoice and both PDFs to look at.
    if (!qEnvironmentVariableIsEmpty("TOLVEX_KEEP_OUTPUT")) {
        folder.setAutoRemove(false);
        qInfo("%s", qPrintable(folder.path()));
    }
    InvoiceContent content;
    content.number = "57";
    content.customerName = "فروشگاه مرکزی";
    content.discount = "0";
    content.costs = "0";
    // Quantities cycle from 1 to 4 and prices rise by 10007 from 2500000, so every row total
    // differs and is positive.
    for (int i = 0; i < rows; ++i)
        content.items.append({QString("کالای %1").arg(i + 1), QString::number(i % 4 + 1),
                              QString::number(2500000 + 10007 * i), "", ""});
    const QString input = folder.filePath("invoice.KVT");
    QString error;
    QVERIFY(InvoiceFile::saveToFile(input, content, &error));

    // The settings as the user sets them; the invoice in the number form the command line reads.
    m_window->setNumberLocale(QLocale::system());
    m_window->action(a4 ? "actPageA4" : "actPageA5")->trigger();
    if (persianDigits)
        m_window->action("actPersianDigits")->trigger();
    // The print tab is shown so that the button is visible to the click.
    m_window->ribbon()->setCurrentPage(1);
    QTest::mouseClick(m_window->findChild<QToolButton *>("btn_actPageTotals"), Qt::LeftButton);
    QVERIFY(m_window->action("actPageTotals")->isChecked());
    m_window->OpenTolvex(input);
    QVERIFY(m_window->prepareReport());
    const Report::Prepared &prepared = m_window->preview()->report();
    QCOMPARE(prepared.pages.size(), pages);

    // On the prepared pages every output draws: each figure is the sum of the row totals
    // printed on its page, or on the pages before it.
    const Report::Template layout = m_window->chosenTemplate();
    // The [C0] column holds the row numbers and [C4] holds the row totals. A row is taken to be
    // any figure in the number column, and its total is read beside it.
    const double numberLeft = memoLeft(layout, "[C0]");
    const double totalLeft = memoLeft(layout, "[C4]");
    QList<QStringList> bandTexts; // per page: labels and figures, as printed
    qint64 before = 0;
    for (int p = 0; p < pages; ++p) {
        const Report::Page &page = prepared.pages.at(p);
        qint64 sum = 0;
        for (const Report::TextItem &number : page.texts) {
            if (!qFuzzyCompare(number.rect.left(), numberLeft) || !PersianText::isFigure(number.text()))
                continue;
            const Report::TextItem *total = beside(page, number, totalLeft);
            QVERIFY(total);
            QVERIFY(valueOf(total->text()) > 0);
            sum += valueOf(total->text());
        }
        QStringList texts;
        const auto figure = [&](const QString &label, qint64 expected) {
            const Report::TextItem *item = findText(page, label);
            QVERIFY2(item, qPrintable(QString("page %1: %2").arg(p + 1).arg(label)));
            const Report::TextItem *value = beside(page, *item, totalLeft);
            QVERIFY(value);
            QCOMPARE(value->text(), grouped(expected, persianDigits));
            texts << label << value->text();
        };
        // With page sums S1, S2 and S3, page 2 shows S1 brought forward, S2 as its page total and
        // S1+S2 carried forward. Page 3 shows only S1+S2 brought forward.
        if (p > 0)
            figure(kBroughtForward, before);
        else
            QVERIFY(!findText(page, kBroughtForward));
        if (p < pages - 1) {
            figure(kPageTotal, sum);
            figure(kCarriedForward, before + sum);
        } else {
            QVERIFY(!findText(page, kPageTotal));
            QVERIFY(!findText(page, kCarriedForward));
        }
        bandTexts.append(texts);
        before += sum;
    }
    // With discount and costs at zero, the sum of every row total must equal the document's final
    // amount divided by 10000, or 0 when there is none.
    QCOMPARE(before, m_window->document()->totals().finalAmount.value_or(0) / 10000);

    // The window's PDF, and the command line's with the settings made the defaults.
    QVERIFY(m_window->exportPdf(folder.filePath("window.pdf"), &error));
    // The current settings become the defaults and are copied to where the command line reads its
    // options, under the config folder set for it below.
    m_window->action("actSetDefault")->trigger();
    QVERIFY(QDir().mkpath(folder.filePath("config/Quarnel/Tolvex2")));
    QVERIFY(QFile::copy(m_settings, folder.filePath("config/Quarnel/Tolvex2/options.ini")));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // DISPLAY is removed so the export runs without a display.
    environment.remove("DISPLAY");
    environment.insert("XDG_CONFIG_HOME", folder.filePath("config"));
    process.setProcessEnvironment(environment);
    QStringList arguments{"--export", "pdf"};
    // A5 is passed on the command line, while A4 is left to the default.
    if (!a4)
        arguments << "--page"
                  << "A5";
    process.start(TOLVEX_BINARY, arguments << input << folder.filePath("batch.pdf"));
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);

    const QList<QStringList> fromWindow = pdfPages(folder.filePath("window.pdf"));
    QCOMPARE(fromWindow.size(), pages);
    // Both exports must yield the same words page by page, not only the same page count.
    QCOMPARE(pdfPages(folder.filePath("batch.pdf")), fromWindow);
    for (int p = 0; p < pages; ++p) {
        const QStringList &words = fromWindow.at(p);
        const QString where = QString("page %1: ").arg(p + 1);
        // Each label and figure recorded from the prepared pages must appear as a phrase on the
        // same PDF page; labels can span several words.
        for (const QString &text : bandTexts.at(p))
            QVERIFY2(hasPhrase(words, text), qPrintable(where + text + " in " + words.join(' ')));
        QCOMPARE(hasPhrase(words, kBroughtForward), p > 0);
        QCOMPARE(hasPhrase(words, kPageTotal), p < pages - 1);
        QCOMPARE(hasPhrase(words, kCarriedForward), p < pages - 1);
    }
}

QTEST_MAIN(TestPageTotalSetting)
#include "tst_pagetotalsetting.moc"
