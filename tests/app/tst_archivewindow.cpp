/*
 * Tests the archive search window against both database engines by filling an archive with
 * invoices, driving the window through typed keys, clicks and mnemonics, and checking what is
 * listed, summed, painted and reported through a recording messages object. Each test takes a
 * fresh database URL from the shared BothEngines fixture, opens a Database, wraps it in an Archive
 * and builds an ArchiveWindow, or the main window, over it. Entries are filed either directly,
 * with a checksum of their path, or from disk, with a checksum of the file's bytes. The open test
 * relies on the second kind to notice a file that changed after filing. Files live under one
 * temporary folder, and their names carry m_engines.count().
 */
#include "app/ArchiveResultsDelegate.h"
#include "app/ArchiveWindow.h"
#include "app/TfrmTolvexMain.h"
#include "app/VoidEntryDialog.h"
#include "archive/Archive.h"
#include "archive/Database.h"
#include "invoice/InvoiceFile.h"
#include "invoice/Totals.h"
#include "services/ArchiveImport.h"
#include "support/BothEngines.h"
#include "support/KeyTyping.h"
#include "support/MainWindowOptions.h"
#include "support/RecordingMessages.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <sys/stat.h>

using Totals::kScale;
using Row = std::array<QString, 5>;

namespace {

// Builds invoice content with a fixed address and zero discount and costs. The rows are copied
// exactly as given, including any blank total cells.
InvoiceContent invoice(const QString &number, const QString &date, const QString &customer,
                       const QString &company, const QList<Row> &rows)
{
    InvoiceContent content;
    content.number = number;
    content.date = date;
    content.customerName = customer;
    content.company = company;
    content.address = "تهران";
    content.discount = "0";
    content.costs = "0";
    content.items = rows;
    return content;
}

// The search fixture: Arabic and Persian letter forms, Persian digits in a number.
struct Filed
{
    InvoiceContent content;
    // Final amount in whole units; every filing multiplies it by kScale before storing it.
    qint64 amount;
};
// Filed in this order, so 101 is oldest and 2001 newest. The amounts sum to 1500 + 300 + 120 +
// 5000000 = 5,001,920, the figure in the unfiltered totals line.
const QList<Filed> kInvoices{
    {invoice("101", "1402/01/05", "علي رضايي", "شركت نور", {{"میز چوبی", "1", "1500", "1500", ""}}), 1500},
    {invoice("102", "1402/02/10", "مینا کریمی", "پارس", {{"کتاب", "3", "100", "300", ""}}), 300},
    {invoice("۱۰۳", "1402/03/01", "رضا احمدی", "نور گستر", {{"دفتر", "1", "120", "120", "جلد سخت"}}), 120},
    {invoice("2001", "1403/01/01", "سارا", "", {{"قلم طلایی", "1", "5000000", "5000000", ""}}), 5000000},
};

// Reads the model's invoices in list order, so comparisons against this list check both order and
// membership.
QStringList shownNumbers(ArchiveWindow &window)
{
    QStringList numbers;
    for (const ArchivedInvoice &found : window.results()->invoices())
        numbers.append(found.number);
    return numbers;
}

// The line edit a user types into: the date fields hold one inside.
QLineEdit *typingField(ArchiveWindow &window, const QString &name)
{
    // A name that finds a QLineEdit directly is a plain field. Otherwise the named widget is a
    // date field and its inner "txtDate" edit is returned. When neither exists the result is
    // nullptr, which callers check.
    if (auto *edit = window.findChild<QLineEdit *>(name))
        return edit;
    QWidget *field = window.findChild<QWidget *>(name);
    return field ? field->findChild<QLineEdit *>("txtDate") : nullptr;
}

bool save(const QString &path, const InvoiceContent &content)
{
    // The failure reason is dropped; callers only test the returned bool.
    QString reason;
    return InvoiceFile::saveToFile(path, content, &reason);
}

// Files the invoice file at path as a save would: the checksum of the bytes it holds now.
bool fileFromDisk(Archive &archive, const QString &path, qint64 amount)
{
    // Opened before loading, but read only after loadFromFile succeeds. The checksum therefore
    // covers the whole file as it now stands, and rewriting the file later gives different bytes
    // than those filed. It returns false when the file cannot be opened or parsed.
    QFile file(path);
    InvoiceContent content;
    int records = 0;
    QString reason;
    if (!file.open(QIODevice::ReadOnly) || !InvoiceFile::loadFromFile(path, content, &records, &reason))
        return false;
    ArchiveEntry entry;
    entry.content = content;
    entry.finalAmount = amount * kScale;
    entry.filePath = path;
    entry.checksum = Archive::checksumOf(file.readAll());
    return archive.fileInvoice(entry);
}

qsizetype filedCount(Archive &archive)
{
    // An empty filter lists every entry. A failed search gives -1, which keeps it apart from an
    // empty archive's 0.
    const auto found = archive.search({});
    return found ? found->size() : -1;
}

} // namespace

// One test object shares a temporary folder and one pair of engines across every slot. Each slot
// still works on its own fresh database.
class TestArchiveWindow : public QObject
{
    Q_OBJECT

private:
    QString freshUrl(QString *error) { return m_engines.freshUrl(error); }

    void addEngines() { TestSupport::BothEngines::addEngines(); }

    QTemporaryDir m_folder;
    // Started once in initTestCase and stopped in cleanupTestCase; every test asks it for a new
    // URL.
    TestSupport::BothEngines m_engines{"tolvex"};

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::prepare();
        QVERIFY(m_folder.isValid());
        m_engines.start();
    }

    void cleanupTestCase() { m_engines.stop(); }

    // Slots whose _data only calls addEngines run once per engine. The two with their own _data
    // build the engine rows themselves.
    void typingNarrowsResults_data();
    void typingNarrowsResults();
    void longResultsAreCut_data() { addEngines(); }
    void longResultsAreCut();
    void openChoosesFileOrArchiveCopy_data();
    void openChoosesFileOrArchiveCopy();
    void exportGoesThroughMainWindow_data() { addEngines(); }
    void exportGoesThroughMainWindow();
    void importWithCancel_data() { addEngines(); }
    void importWithCancel();
    void voidAndRestoreByKeys_data() { addEngines(); }
    void voidAndRestoreByKeys();
    void flaggedEntriesAreMarked_data() { addEngines(); }
    void flaggedEntriesAreMarked();
    void importSummaryNamesLinksAndWarnings_data() { addEngines(); }
    void importSummaryNamesLinksAndWarnings();
};

void TestArchiveWindow::typingNarrowsResults_data()
{
    QTest::addColumn<QString>("engine");
    // "field=typed" pairs, typed key by key in that order.
    QTest::addColumn<QStringList>("typing");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("totals");
    // Expected whenever nothing narrows the list; a date still being typed counts as nothing.
    const QString all = "4 صورتحساب، جمع مبلغ نهایی: 5,001,920";
    // Worked examples: "customer part" matches 101 (1500) and ۱۰۳ (120), total 1,620. The date
    // range keeps 102 (300) and ۱۰۳ (120), total 420. Amount 200 to 2000 keeps 102 and 101. Amount
    // to 300 keeps 300 and 120, which shows both bounds are inclusive.
    const QList<std::tuple<const char *, QStringList, QStringList, QString>> cases{
        {"nothing typed", {}, {"2001", "۱۰۳", "102", "101"}, all},
        {"customer, Persian yeh finds Arabic",
         {"archiveCustomer=رضای"},
         {"101"},
         "1 صورتحساب، جمع مبلغ نهایی: 1,500"},
        {"customer part", {"archiveCustomer=رضا"}, {"۱۰۳", "101"}, "2 صورتحساب، جمع مبلغ نهایی: 1,620"},
        {"company, Persian kaf finds Arabic", {"archiveCompany=شرکت"}, {"101"}, ""},
        {"number, ASCII digits find Persian", {"archiveNumber=10"}, {"۱۰۳", "102", "101"}, ""},
        {"number, Persian digits", {"archiveNumber=۱۰۳"}, {"۱۰۳"}, ""},
        {"text in rows", {"archiveRowText=طلا"}, {"2001"}, ""},
        {"text in remarks", {"archiveRowText=سخت"}, {"۱۰۳"}, ""},
        {"date from", {"archiveDateFrom=1402/02/01"}, {"2001", "۱۰۳", "102"}, ""},
        {"date range, Persian digits",
         {"archiveDateFrom=۱۴۰۲/۰۲/۰۱", "archiveDateTo=1402/12/29"},
         {"۱۰۳", "102"},
         "2 صورتحساب، جمع مبلغ نهایی: 420"},
        {"a date not yet complete keeps the list",
         {"archiveDateFrom=1402/0"},
         {"2001", "۱۰۳", "102", "101"},
         all},
        {"amount from, grouped", {"archiveAmountFrom=1,000"}, {"2001", "101"}, ""},
        {"amount to, Persian digits", {"archiveAmountTo=۳۰۰"}, {"۱۰۳", "102"}, ""},
        {"amount range", {"archiveAmountFrom=200", "archiveAmountTo=2000"}, {"102", "101"}, ""},
        {"two fields", {"archiveCustomer=رضا", "archiveDateFrom=1402/02/01"}, {"۱۰۳"}, ""},
        {"nothing found", {"archiveCustomer=ناشناس"}, {}, "0 صورتحساب، جمع مبلغ نهایی: 0"},
        {"wildcards are letters", {"archiveCustomer=%"}, {}, ""},
    };
    // Every case is added once for each engine, with row names such as "sqlite: customer part".
    for (const char *engine : {"sqlite", "postgresql"}) {
        for (const auto &[name, typing, numbers, totals] : cases)
            QTest::addRow("%s: %s", engine, name) << QString(engine) << typing << numbers << totals;
    }
}

void TestArchiveWindow::typingNarrowsResults()
{
    QFETCH(QStringList, typing);
    QFETCH(QStringList, numbers);
    QFETCH(QString, totals);
    QString error;
    const QString url = freshUrl(&error);
    QVERIFY2(!url.isEmpty(), qPrintable(error));
    Database db;
    QVERIFY2(db.open(url), qPrintable(db.errorString()));
    Archive archive(db);
    // The counter gives each entry its own path, and hashing that path gives each its own
    // checksum.
    int n = 0;
    for (const Filed &filed : kInvoices) {
        ArchiveEntry entry;
        entry.content = filed.content;
        entry.finalAmount = filed.amount * kScale;
        entry.filePath = QString("/shop/%1.KVT").arg(++n);
        entry.checksum = Archive::checksumOf(entry.filePath.toUtf8());
        QVERIFY2(archive.fileInvoice(entry), qPrintable(archive.errorString()));
    }

    RecordingMessages messages;
    ArchiveWindow window(archive, &messages, QLocale(QLocale::English, QLocale::UnitedStates));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Newest first.
    QCOMPARE(shownNumbers(window), QStringList({"2001", "۱۰۳", "102", "101"}));
    // Each pair is split at its first '='; section(..., 1) returns everything after it, and that
    // is typed key by key into the named field.
    for (const QString &pair : typing) {
        const QString field = pair.section('=', 0, 0);
        QLineEdit *edit = typingField(window, field);
        QVERIFY2(edit, qPrintable(field));
        edit->setFocus();
        TestSupport::typeText(edit, pair.section('=', 1));
    }
    // Answered while typing: no Enter, no button.
    QTRY_COMPARE(shownNumbers(window), numbers);
    // An empty expected totals string means the row does not check the totals line.
    if (!totals.isEmpty())
        QTRY_COMPARE(window.totalsLabel()->text(), totals);
    QVERIFY(messages.errors.isEmpty());
    // The first result is selected, so Enter opens it.
    QCOMPARE(window.selectedInvoice().has_value(), !numbers.isEmpty());
    // Open is enabled exactly when there is a result to open.
    QCOMPARE(window.findChild<QPushButton *>("archiveOpen")->isEnabled(), !numbers.isEmpty());
}

void TestArchiveWindow::longResultsAreCut()
{
    QString error;
    const QString url = freshUrl(&error);
    QVERIFY2(!url.isEmpty(), qPrintable(error));
    Database db;
    QVERIFY2(db.open(url), qPrintable(db.errorString()));
    Archive archive(db);
    // 507 entries of 10 each sum to 5,070. The totals line covers all of them while the list stops
    // at kListLimit, which this arithmetic puts at 500 and the note must mention.
    const int count = ArchiveWindow::kListLimit + 7;
    // All the filings sit between beginBatch and commitBatch, and the commit must succeed before
    // the window reads the archive.
    QVERIFY(archive.beginBatch());
    for (int i = 0; i < count; ++i) {
        ArchiveEntry entry;
        entry.content = invoice(QString::number(i + 1), "1403/05/01", "حسن", "", {});
        entry.finalAmount = 10 * kScale;
        entry.filePath = QString("/many/%1.KVT").arg(i);
        // The checksum only has to differ per entry, so the path string itself serves.
        entry.checksum = entry.filePath;
        QVERIFY2(archive.fileInvoice(entry), qPrintable(archive.errorString()));
    }
    QVERIFY(archive.commitBatch());
    RecordingMessages messages;
    ArchiveWindow window(archive, &messages, QLocale(QLocale::English, QLocale::UnitedStates));
    // The window is never shown, so the rows and labels checked here come from construction alone.
    QCOMPARE(window.results()->rowCount(), ArchiveWindow::kListLimit);
    // Count and sum cover every match, and the user is told the list is not all of them.
    QCOMPARE(window.totalsLabel()->text(), QString("%1 صورتحساب، جمع مبلغ نهایی: 5,070").arg(count));
    QVERIFY2(window.noteLabel()->text().contains("500"), qPrintable(window.noteLabel()->text()));
    // Narrowed below the limit: all listed, no note.
    TestSupport::typeText(typingField(window, "archiveNumber"), "50");
    // Of 1 to 507, the numbers containing "50" are 50, 150, 250, 350, 450 and 500 to 507, giving
    // 13 rows.
    QTRY_COMPARE(window.results()->rowCount(), 13); // 50, 150, 250, 350, 450 and 500 to 507
    QCOMPARE(window.noteLabel()->text(), QString());
}

void TestArchiveWindow::openChoosesFileOrArchiveCopy_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("fileAfterFiling"); // unchanged, changed, gone
    for (const char *engine : {"sqlite", "postgresql"}) {
        for (const char *state : {"unchanged", "changed", "gone"})
            QTest::addRow("%s: %s", engine, state) << QString(engine) << QString(state);
    }
}

void TestArchiveWindow::openChoosesFileOrArchiveCopy()
{
    QFETCH(QString, fileAfterFiling);
    QString error;
    const QString url = freshUrl(&error);
    QVERIFY2(!url.isEmpty(), qPrintable(error));
    Database db;
    QVERIFY2(db.open(url), qPrintable(db.errorString()));
    Archive archive(db);
    const QString path = m_folder.filePath(QString("open-%1.KVT").arg(m_engines.count()));
    const InvoiceContent filed =
        invoice("77", "1403/02/02", "کاوه", "آهن",
                {{"میلگرد", "2", "500", "", "شاخه"}, {"تیرآهن", "1", "900", "", ""}});
    QVERIFY(save(path, filed));
    // Filed with the checksum of the bytes just saved. "changed" rewrites the same path with other
    // content and "gone" deletes it, so only "unchanged" still matches what was filed.
    QVERIFY2(fileFromDisk(archive, path, 1900), qPrintable(archive.errorString()));
    if (fileAfterFiling == "changed")
        QVERIFY(save(path, invoice("77", "1403/02/02", "کاوه نو", "آهن", {{"پیچ", "9", "1", "", ""}})));
    else if (fileAfterFiling == "gone")
        QVERIFY(QFile::remove(path));

    // The window the home tab's command opens, on the archive the main window was given.
    RecordingMessages messages;
    TfrmTolvexMain::Options options = TestSupport::options();
    options.databaseUrl = url;
    // The main window is given the database URL, so its archive command opens this same archive.
    TfrmTolvexMain main(&messages, options);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QAction *command = main.command(TfrmTolvexMain::Command::acArchive);
    // The archive command is bound to Ctrl+B.
    QCOMPARE(command->shortcut(), QKeySequence("Ctrl+B"));
    command->trigger();
    // On failure the recorded error messages are printed, showing why no archive window was
    // created.
    auto *window = main.findChild<ArchiveWindow *>();
    QVERIFY2(window, qPrintable(messages.errors.join('\n')));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_COMPARE(shownNumbers(*window), QStringList{"77"});
    window->resultsView()->setFocus();
    // Return on the results view opens the selected row, the first one, into the main window's
    // document.
    QTest::keyClick(window->resultsView(), Qt::Key_Return);

    InvoiceDocument *document = main.document();
    // Opened as filed, whichever way it came.
    QCOMPARE(document->text(InvoiceDocument::Field::CustomerName), QString("کاوه"));
    QCOMPARE(document->items()->rowCount() >= 2, true);
    QCOMPARE(document->items()->data(document->items()->index(1, 1)).toString(), QString("تیرآهن"));
    // 1900 is 2 × 500 + 1 × 900 from the filed rows. The changed file's single row of 9 × 1 would
    // give another amount, so this confirms the filed copy was opened.
    QCOMPARE(document->totals().finalAmount, std::optional<qint64>(1900 * kScale));
    QVERIFY(!document->isModified());
    if (fileAfterFiling == "unchanged") {
        QCOMPARE(document->currentFile(), path);
        QVERIFY2(messages.informations.isEmpty(), qPrintable(messages.informations.join('\n')));
        return;
    }
    // From the archive's copy: no file of its own, and the user knows why.
    QCOMPARE(document->currentFile(), QString());
    QCOMPARE(messages.informations.size(), 1);
    QVERIFY2(messages.informations.first().contains(fileAfterFiling == "gone" ? "دیگر در جای خود نیست"
                                                                              : "تغییر کرده است"),
             qPrintable(messages.informations.first()));
    // Save asks for a new name rather than writing over the changed file.
    const QString copy = m_folder.filePath(QString("copy-%1.KVT").arg(m_engines.count()));
    // The answer is queued before Save; exactly one file dialog must be recorded, which proves
    // Save asked for a name.
    messages.saveAnswers = {copy};
    main.command(TfrmTolvexMain::Command::acSave)->trigger();
    QCOMPARE(messages.dialogs.size(), 1);
    QCOMPARE(document->currentFile(), copy);
    InvoiceContent saved;
    int records = 0;
    QVERIFY(InvoiceFile::loadFromFile(copy, saved, &records, &error));
    QCOMPARE(saved.customerName, QString("کاوه"));
    // The changed file on disk still holds its own customer, so saving did not write over it.
    if (fileAfterFiling == "changed") {
        QVERIFY(InvoiceFile::loadFromFile(path, saved, &records, &error));
        QCOMPARE(saved.customerName, QString("کاوه نو"));
    }
}

void TestArchiveWindow::exportGoesThroughMainWindow()
{
    QString error;
    const QString url = freshUrl(&error);
    QVERIFY2(!url.isEmpty(), qPrintable(error));
    Database db;
    QVERIFY2(db.open(url), qPrintable(db.errorString()));
    Archive archive(db);
    const QString path = m_folder.filePath(QString("export-%1.KVT").arg(m_engines.count()));
    QVERIFY(save(path, invoice("5", "1403/03/03", "نرگس", "", {{"چای", "2", "40", "", ""}})));
    // Filed from disk, so the archive entry points at this path.
    QVERIFY2(fileFromDisk(archive, path, 80), qPrintable(archive.errorString()));

    RecordingMessages messages;
    TfrmTolvexMain main(&messages, TestSupport::options());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // No database URL is configured here; showArchive is given a factory that returns the test's
    // own archive.
    ArchiveWindow *window = main.showArchive([&archive] { return &archive; });
    QTRY_COMPARE(shownNumbers(*window), QStringList{"5"});
    const QString pdf = m_folder.filePath(QString("export-%1.pdf").arg(m_engines.count()));
    messages.saveAnswers = {pdf};
    QAction *asPdf = window->findChild<QAction *>("archiveExport_pdf");
    QVERIFY(asPdf);
    asPdf->trigger();
    QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.join('\n')));
    // Exporting goes through the main window, which opens the filed file as its current document.
    QCOMPARE(main.document()->currentFile(), path);
    QFile written(pdf);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // A written PDF begins with the bytes "%PDF-".
    QVERIFY(written.read(5) == "%PDF-");
}

void TestArchiveWindow::importWithCancel()
{
    QString error;
    const QString url = freshUrl(&error);
    QVERIFY2(!url.isEmpty(), qPrintable(error));
    Database db;
    QVERIFY2(db.open(url), qPrintable(db.errorString()));
    Archive archive(db);
    const QString top = m_folder.filePath(QString("import-%1").arg(m_engines.count()));
    QVERIFY(QDir().mkpath(top + "/sub"));
    constexpr int kFiles = 24;
    for (int i = 1; i <= kFiles; ++i)
        QVERIFY(save(QString("%1/%2%3.KVT").arg(top, i % 2 ? "sub/" : "").arg(i, 2, 10, QChar('0')),
                     invoice(QString::number(i), "1403/04/04", "مشتری", "", {{"کالا", "1", "10", "", ""}})));
    // Skipped, each with its reason in the summary.
    QFile broken(top + "/sub/zz-broken.KVT");
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // 300 bytes of 0xff, which the invoice loader is expected to reject.
    broken.write(QByteArray(300, '\xff'));
    broken.close();
    QVERIFY(QDir().mkpath(top + "/zz-folder.KVT"));
    // A named pipe with a lowercase .kvt suffix; together with the broken file and the folder it
    // brings the total to kFiles + 3 = 27.
    QCOMPARE(::mkfifo(QFile::encodeName(top + "/zz-pipe.kvt").constData(), 0600), 0);

    RecordingMessages messages;
    ArchiveWindow window(archive, &messages, QLocale(QLocale::English, QLocale::UnitedStates));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Cancel pressed while the eleventh file is next.
    constexpr int kCancelAt = 10;
    bool pressed = false;
    // Runs on each progress step. Once 10 files are done it clicks the progress dialog's Cancel
    // button a single time, and the pressed flag stops any repeat.
    connect(&window, &ArchiveWindow::importProgress, this, [&](int done, int total) {
        QCOMPARE(total, kFiles + 3);
        if (done != kCancelAt || pressed)
            return;
        auto *progress = window.findChild<QProgressDialog *>("archiveImportProgress");
        QVERIFY(progress && progress->isVisible());
        auto *cancel = progress->findChild<QPushButton *>();
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        pressed = true;
    });
    messages.folderAnswers = {top};
    QTest::mouseClick(window.findChild<QPushButton *>("archiveImport"), Qt::LeftButton);
    // The flag and count are checked right after the click, so the whole import, Cancel included,
    // has run by the time mouseClick returns.
    QVERIFY(pressed);
    // What was filed before Cancel stays filed, and the summary says so.
    QCOMPARE(filedCount(archive), kCancelAt);
    QCOMPARE(messages.informations.size(), 1);
    // This summary expects nothing skipped, which holds while the three zz- entries are reached
    // after the tenth file.
    QVERIFY2(messages.informations.first().startsWith(
                 QString("بایگانی شد: %1، از پیش در بایگانی: 0، رد شد: 0").arg(kCancelAt)),
             qPrintable(messages.informations.first()));
    QVERIFY(messages.informations.first().contains("پیش از پایان متوقف شد"));
    QTRY_COMPARE(window.results()->rowCount(), kCancelAt);

    // Again to the end: the rest filed, nothing twice, the skipped ones named with reasons.
    pressed = true;
    messages.folderAnswers = {top};
    QTest::mouseClick(window.findChild<QPushButton *>("archiveImport"), Qt::LeftButton);
    // 14 newly filed plus the 10 already there makes 24; the three skipped entries add nothing.
    QCOMPARE(filedCount(archive), kFiles);
    QCOMPARE(messages.informations.size(), 2);
    const QString summary = messages.informations.at(1);
    QVERIFY2(summary.startsWith(QString("بایگانی شد: %1، از پیش در بایگانی: %2، رد شد: 3")
                                    .arg(kFiles - kCancelAt)
                                    .arg(kCancelAt)),
             qPrintable(summary));
    for (const auto &[name, reason] : {std::pair<QString, QString>{"zz-broken.KVT", "خوانده نشد"},
                                       {"zz-folder.KVT", "نام یک پوشه است"},
                                       {"zz-pipe.kvt", "پرونده معمولی نیست"}}) {
        // Each skipped name must appear on exactly one summary line, and that line must carry its
        // reason.
        const QStringList lines = summary.split('\n').filter(name);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(reason), qPrintable(lines.first()));
    }
    QTRY_COMPARE(window.results()->rowCount(), kFiles);
}

// The list's cell as the user reads it.
QString shownCell(ArchiveWindow &window, int row, int column)
{
    // Display role of the model's cell, with no view involved.
    return window.results()->index(row, column).data().toString();
}

// A row's first cell as the list paints it: its font, colours and ground.
QStyleOptionViewItem paintedCell(ArchiveWindow &window, int row)
{
    QStyleOptionViewItem option;
    // Starts from the view's own font and palette. If the delegate is not an
    // ArchiveResultsDelegate, the option stays as the view would paint a plain cell.
    option.initFrom(window.resultsView());
    const auto *delegate = qobject_cast<ArchiveResultsDelegate *>(window.resultsView()->itemDelegate());
    if (delegate)
        delegate->initStyleOption(&option, window.results()->index(row, 0));
    return option;
}

void TestArchiveWindow::voidAndRestoreByKeys()
{
    QString error;
    const QString url = freshUrl(&error);
    QVERIFY2(!url.isEmpty(), qPrintable(error));
    Database db;
    QVERIFY2(db.open(url), qPrintable(db.errorString()));
    Archive archive(db);
    int n = 0;
    for (const Filed &filed : kInvoices) {
        ArchiveEntry entry;
        entry.content = filed.content;
        entry.finalAmount = filed.amount * kScale;
        entry.filePath = QString("/void/%1.KVT").arg(++n);
        entry.checksum = Archive::checksumOf(entry.filePath.toUtf8());
        QVERIFY2(archive.fileInvoice(entry), qPrintable(archive.errorString()));
    }
    RecordingMessages messages;
    ArchiveWindow window(archive, &messages, QLocale(QLocale::English, QLocale::UnitedStates));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTableView *view = window.resultsView();
    // Row 2 in newest-first order is invoice 102; clicking its customer cell selects it.
    const QRect second = view->visualRect(window.results()->index(2, ArchiveResultsModel::Customer));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(window.selectedInvoice()->number, QString("102"));

    // Delete asks why; Escape leaves the entry as it was.
    QTest::keyClick(view, Qt::Key_Delete);
    VoidEntryDialog *dialog = nullptr;
    // The dialog may appear after the key press, so the test polls for it.
    QTRY_VERIFY((dialog = window.findChild<VoidEntryDialog *>()) && dialog->isVisible());
    QTest::keyClick(dialog->reasonEdit(), Qt::Key_Escape);
    QTRY_VERIFY(!window.findChild<VoidEntryDialog *>());
    QCOMPARE(shownNumbers(window), QStringList({"2001", "۱۰۳", "102", "101"}));

    // No reason, no voiding: Enter does nothing until one is typed.
    QTest::keyClick(view, Qt::Key_Delete);
    QTRY_VERIFY((dialog = window.findChild<VoidEntryDialog *>()) && dialog->isVisible());
    QVERIFY(dialog->findChild<QLabel *>() &&
            dialog->findChildren<QLabel *>().first()->text().contains("«102»"));
    QVERIFY(!dialog->findChild<QPushButton *>("voidConfirm")->isEnabled());
    QTest::keyClick(dialog->reasonEdit(), Qt::Key_Return);
    QVERIFY(dialog->isVisible());
    TestSupport::typeText(dialog->reasonEdit(), "فروش لغو شد");
    QTest::keyClick(dialog->reasonEdit(), Qt::Key_Return);
    QTRY_VERIFY(!window.findChild<VoidEntryDialog *>());
    QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.join('\n')));
    // Voiding hides 102 and takes its 300 out of the sum: 5,001,920 − 300 = 5,001,620.
    QCOMPARE(shownNumbers(window), QStringList({"2001", "۱۰۳", "101"}));
    QCOMPARE(window.totalsLabel()->text(), QString("3 صورتحساب، جمع مبلغ نهایی: 5,001,620"));

    // Shown when asked for, marked, and restored after a question.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Alt+S is the checkbox's mnemonic, and toggling it lists voided entries again.
    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(window.findChild<QCheckBox *>("archiveShowVoid")->isChecked());
    QTRY_COMPARE(shownNumbers(window), QStringList({"2001", "۱۰۳", "102", "101"}));
    // Listed, but still out of the count and the sum.
    QCOMPARE(
        window.totalsLabel()->text(),
        QString(
            "3 صورتحساب، جمع مبلغ نهایی: 5,001,620 (باطل‌شده‌ها در شمار و جمع نیستند)"));
    QCOMPARE(shownCell(window, 2, ArchiveResultsModel::Mark), QString("باطل: فروش لغو شد"));
    QCOMPARE(shownCell(window, 0, ArchiveResultsModel::Mark), QString());
    QVERIFY(window.results()->index(2, 0).data(Qt::ToolTipRole).toString().contains("فروش لغو شد"));
    // The void entry faded and struck out, the others as they were.
    QVERIFY(paintedCell(window, 2).font.strikeOut());
    // Voided rows are painted in grey (0x80, 0x80, 0x80) with a struck-out font.
    QCOMPARE(paintedCell(window, 2).palette.color(QPalette::Text), QColor(0x80, 0x80, 0x80));
    QVERIFY(!paintedCell(window, 0).font.strikeOut());
    QCOMPARE(paintedCell(window, 0).palette.color(QPalette::Text),
             window.resultsView()->palette().color(QPalette::Text));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(window.selectedInvoice()->number, QString("102"));
    QVERIFY(!window.findChild<QPushButton *>("archiveVoid")->isEnabled());
    QVERIFY(window.findChild<QPushButton *>("archiveRestore")->isEnabled());
    // Answering No to the restore question leaves the entry voided; the Yes below clears its mark.
    messages.answer = UserMessages::Answer::No;
    QTest::keyClick(&window, Qt::Key_U, Qt::AltModifier);
    QTRY_COMPARE(messages.questions.size(), 1);
    QCOMPARE(shownCell(window, 2, ArchiveResultsModel::Mark), QString("باطل: فروش لغو شد"));
    messages.answer = UserMessages::Answer::Yes;
    QTest::keyClick(&window, Qt::Key_U, Qt::AltModifier);
    QTRY_COMPARE(messages.questions.size(), 2);
    QTRY_COMPARE(shownCell(window, 2, ArchiveResultsModel::Mark), QString());
    // Hiding voided entries again still lists all four, since 102 is restored, and its 300 is back
    // in the sum.
    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(!window.findChild<QCheckBox *>("archiveShowVoid")->isChecked());
    QCOMPARE(shownNumbers(window), QStringList({"2001", "۱۰۳", "102", "101"}));
    QCOMPARE(window.totalsLabel()->text(), QString("4 صورتحساب، جمع مبلغ نهایی: 5,001,920"));
    QVERIFY(messages.errors.isEmpty());
}

void TestArchiveWindow::flaggedEntriesAreMarked()
{
    QString error;
    const QString url = freshUrl(&error);
    QVERIFY2(!url.isEmpty(), qPrintable(error));
    Database db;
    QVERIFY2(db.open(url), qPrintable(db.errorString()));
    Archive archive(db);
    const QList<std::tuple<QString, QString, bool>> filed{
        {"1", "1404/02/02", false}, {"2", "1404/02/03", true}, {"3", "1404/12/30", false}, {"4", "", false}};
    for (const auto &[number, date, damaged] : filed) {
        ArchiveEntry entry;
        entry.content = invoice(number, date, "مشتری", "", {});
        entry.finalAmount = 10 * kScale;
        entry.filePath = "/flagged/" + number + ".KVT";
        entry.checksum = entry.filePath;
        entry.damaged = damaged;
        QVERIFY2(archive.fileInvoice(entry), qPrintable(archive.errorString()));
    }
    RecordingMessages messages;
    ArchiveWindow window(archive, &messages, QLocale(QLocale::English, QLocale::UnitedStates));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Newest first; those without a date last.
    QCOMPARE(shownNumbers(window), QStringList({"2", "1", "3", "4"}));
    // The date the invoice holds, and why it counts in no period.
    QCOMPARE(shownCell(window, 2, ArchiveResultsModel::Date), QString("1404/12/30"));
    QCOMPARE(shownCell(window, 3, ArchiveResultsModel::Mark), QString("بی‌تاریخ"));
    QCOMPARE(shownCell(window, 2, ArchiveResultsModel::Mark), QString("بی‌تاریخ"));
    QCOMPARE(shownCell(window, 1, ArchiveResultsModel::Mark), QString());
    QCOMPARE(shownCell(window, 0, ArchiveResultsModel::Mark), QString("ناقص"));
    // The damaged entry, first in the list, gets a light orange ground; the others keep the
    // default brush.
    QCOMPARE(paintedCell(window, 0).backgroundBrush, QBrush(QColor(0xfd, 0xe6, 0xc8)));
    QCOMPARE(paintedCell(window, 1).backgroundBrush, QBrush());
    // A mnemonic presses its button as a click the user sees: the search follows.
    QTest::keyClick(&window, Qt::Key_D, Qt::AltModifier);
    // The search behind Alt+D leaves three entries of 10 each, totalling 30.
    QTRY_COMPARE(shownNumbers(window), QStringList({"2", "3", "4"}));
    QCOMPARE(window.totalsLabel()->text(), QString("3 صورتحساب، جمع مبلغ نهایی: 30"));
}

void TestArchiveWindow::importSummaryNamesLinksAndWarnings()
{
    QString error;
    const QString url = freshUrl(&error);
    QVERIFY2(!url.isEmpty(), qPrintable(error));
    Database db;
    QVERIFY2(db.open(url), qPrintable(db.errorString()));
    Archive archive(db);
    const QString top = m_folder.filePath(QString("summary-%1").arg(m_engines.count()));
    QVERIFY(QDir().mkpath(top));
    QVERIFY(save(top + "/1.KVT", invoice("1", "1404/01/01", "الف", "", {{"کالا", "1", "10", "", ""}})));
    QVERIFY(save(top + "/2.KVT", invoice("2", "1404/01/01", "ب", "", {{"کالا", "1", "10", "", ""}})));
    // Two whole records plus 7 extra bytes; the 7 reappears in the warning.
    QVERIFY(QFile::resize(top + "/2.KVT", 2 * InvoiceFile::RecordSize + 7));
    // Month 13 makes the date one the warning rejects, yet the file is still filed.
    QVERIFY(save(top + "/3.KVT", invoice("3", "1405/13/01", "پ", "", {})));
    // A symbolic link from the folder to itself, which the import must report and not follow.
    QVERIFY(QFile::link(top, top + "/loop"));

    RecordingMessages messages;
    ArchiveWindow window(archive, &messages, QLocale(QLocale::English, QLocale::UnitedStates));
    // Imports directly, with no folder dialog and no window shown.
    window.importFolder(top);
    QCOMPARE(messages.informations.size(), 1);
    const QString summary = messages.informations.first();
    QVERIFY2(
        summary.startsWith(
            "بایگانی شد: 3، از پیش در بایگانی: 0، رد شد: 0، پیوند دنبال‌نشده: 1، "
            "بایگانی‌شده با هشدار: 2\n"),
        qPrintable(summary));
    for (const auto &[name, reason] : {std::pair<QString, QString>{"loop", ArchiveImport::linkReason()},
                                       {"2.KVT", "پرونده ناقص است (7 بایت پس از آخرین رکورد کامل)"},
                                       {"3.KVT", "تاریخ «1405/13/01» تاریخ درستی نیست"}}) {
        // Paths are shown isolated left to right, with a mark after each separator.
        const QStringList lines =
            summary.split('\n').filter(QString("/") + QChar(0x200E) + name + QChar(0x2069));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(reason), qPrintable(lines.first()));
    }
}

// Builds the application object and runs every private slot in declaration order. The moc include
// is needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestArchiveWindow)
#include "tst_archivewindow.moc"
