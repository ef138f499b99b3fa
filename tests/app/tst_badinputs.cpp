/*
 * Checks that the main window and the goods window survive inputs a user can produce by mistake.
 * The cases are logo paths that are missing, huge, not pictures or not regular files; invoices and
 * goods data opened from pipes, devices and folders; the widest texts on paper; a settings file of
 * random bytes; and a settings location that cannot be written. initTestCase builds the fixture
 * files once in a temporary folder that every test row shares. Each test creates its window
 * through start, which resets the recorded messages, and cleanup destroys it. Most tests end by
 * checking what m_messages recorded: either no error, or exactly one that names the path and the
 * reason.
 */
#include "app/TfrmBank.h"
#include "app/TfrmTolvexMain.h"
#include "core/IniFile.h"
#include "core/PersianText.h"
#include "core/SafeFile.h"
#include "invoice/InvoiceFile.h"
#include "report/ReportPreview.h"
#include "support/MainWindowOptions.h"
#include "support/RecordingMessages.h"
#include "support/TestSupport.h"

#include <memory>
#include <QAction>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Report;

// Inputs a user can produce by mistake: the program goes on and loses nothing.
class TestBadInputs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void logoFiles_data();
    void logoFiles();
    void filesThatAreNotFiles_data();
    void filesThatAreNotFiles();
    void widestTexts();
    void settingsOfRandomBytes_data();
    void settingsOfRandomBytes();
    void settingsCannotBeSaved_data();
    void settingsCannotBeSaved();

private:
    // Builds a window over the given settings path with a fresh message recorder and the English
    // (United States) number locale; the caller stores it in m_window so cleanup can tear it down.
    std::unique_ptr<TfrmTolvexMain> start(const QString &settings);
    QLineEdit *edit(const char *name) { return m_window->findChild<QLineEdit *>(name); }

    // Receives the window's messages: errors collects every reported error, and saveAnswers
    // supplies the path a save asks for.
    RecordingMessages m_messages;
    std::unique_ptr<TfrmTolvexMain> m_window;
    // One temporary folder for the whole run; its fixture files are made in initTestCase and
    // shared by every test row.
    QTemporaryDir m_folder;
};

void TestBadInputs::initTestCase()
{
    TestSupport::prepare();
    // 20000 x 20000 pixels, one bit each: 50 MB to build once, a few kilobytes on disk.
    QImage huge(20000, 20000, QImage::Format_Mono);
    // Index 0 is the red and index 1 the black, so fill(0) makes the whole picture red before the
    // left half is set.
    huge.setColorTable({qRgb(200, 30, 40), qRgb(0, 0, 0)});
    huge.fill(0);
    // Left half black, right half red: the reduced logo must keep the two apart.
    for (int y = 0; y < huge.height(); ++y)
        memset(huge.scanLine(y), 0xFF, size_t(huge.width() / 16));
    QVERIFY(huge.save(m_folder.filePath("huge.png")));
    // Named pipes carrying the extensions used below for a logo, an invoice and a goods file;
    // nothing ever writes to them, so opening one for reading would wait for a writer.
    QVERIFY(::mkfifo(QFile::encodeName(m_folder.filePath("pipe.png")).constData(), 0600) == 0);
    QVERIFY(::mkfifo(QFile::encodeName(m_folder.filePath("pipe.KVT")).constData(), 0600) == 0);
    QVERIFY(::mkfifo(QFile::encodeName(m_folder.filePath("Data.kvdf")).constData(), 0600) == 0);
    // A folder with an invoice extension, for the folder row of filesThatAreNotFiles.
    QVERIFY(QDir(m_folder.path()).mkdir("directory.KVT"));
    // Plain text under a picture name; the file is closed when text leaves scope at the end of the
    // function.
    QFile text(m_folder.filePath("notes.png"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("This is a text file, only named like a picture.\n");
}

void TestBadInputs::cleanup()
{
    // Clears the modified flag so destroying the window meets no unsaved edits left by the test;
    // the check covers a test that returned before creating a window.
    if (m_window)
        m_window->document()->setModified(false);
    m_window.reset();
}

std::unique_ptr<TfrmTolvexMain> TestBadInputs::start(const QString &settings)
{
    // A fresh recorder per window, so errors from an earlier row or window never count against
    // this one.
    m_messages = RecordingMessages();
    auto window = std::make_unique<TfrmTolvexMain>(&m_messages, TestSupport::options({}, false, settings));
    window->setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    return window;
}

void TestBadInputs::logoFiles_data()
{
    QTest::addColumn<QString>("file");
    // shown tells whether the first picture of the preview must hold an image; the unreadable rows
    // still expect one page with an empty picture.
    QTest::addColumn<bool>("shown");
    QTest::newRow("missing file") << "missing.png" << false;
    QTest::newRow("text file named .png") << "notes.png" << false;
    QTest::newRow("20000 x 20000 picture") << "huge.png" << true;
    // Read as a picture, a pipe blocks the window and a device never ends.
    QTest::newRow("named pipe") << "pipe.png" << false;
    // A path outside the test folder: QDir::filePath returns an absolute path unchanged.
    QTest::newRow("endless device") << "/dev/zero" << false;
}

void TestBadInputs::logoFiles()
{
    QFETCH(QString, file);
    QFETCH(bool, shown);
    m_window = start(TestSupport::freshSettingsPath());
    m_window->show();
    // txtimgArm takes the logo path the preview reads.
    edit("txtimgArm")->setText(QDir(m_folder.path()).filePath(file));
    edit("edtCustName")->setText("Sara");
    m_window->action("acPreview")->trigger();
    // A logo that cannot be read is not reported as an error, and the page is still prepared.
    QVERIFY(m_messages.errors.isEmpty());
    QCOMPARE(m_window->preview()->pageCount(), 1);
    // The first picture of the first page is the one checked as the logo.
    const PictureItem logo = m_window->preview()->report().pages.first().pictures.first();
    QCOMPARE(!logo.image.isNull(), shown);
    if (shown) {
        // Read at the size its frame needs at print resolution, not at 1.6 GB.
        QVERIFY2(qint64(logo.image.width()) * logo.image.height() <= 600 * 600,
                 qPrintable(QString("%1 x %2").arg(logo.image.width()).arg(logo.image.height())));
        const int w = logo.image.width();
        const int h = logo.image.height();
        // The sample points follow the fixture: a quarter across lies in the black left half,
        // while three quarters across and the last pixel lie in the red right half, so a reduction
        // that blended the halves or lost the palette fails here.
        QCOMPARE(logo.image.pixelColor(w / 4, h / 2), QColor(0, 0, 0));
        QCOMPARE(logo.image.pixelColor(3 * w / 4, h / 2), QColor(200, 30, 40));
        QCOMPARE(logo.image.pixelColor(w - 1, h - 1), QColor(200, 30, 40));
        // drawn is where the image lands inside frame; the 1e-6 allows for rounding in the scaled
        // rectangle.
        QVERIFY(logo.drawn.width() <= logo.frame.width() + 1e-6);
        QVERIFY(logo.drawn.height() <= logo.frame.height() + 1e-6);
    }
    // The preview paints the page with the logo, and the window goes back to editing.
    QVERIFY(!m_window->preview()->grab().isNull());
    // Leaving the preview must enable acPreview again, showing the window is back in its editing
    // state.
    m_window->action("acExitPreview")->trigger();
    QVERIFY(m_window->action("acPreview")->isEnabled());
}

void TestBadInputs::filesThatAreNotFiles_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("path");
    // reason is a fragment of the expected error text; the pipe and device rows share one wording
    // and the folder row has its own.
    QTest::addColumn<QString>("reason");
    QTest::newRow("invoice from an endless device") << "invoice"
                                                    << "/dev/zero"
                                                    << "پرونده معمولی نیست";
    QTest::newRow("invoice from a named pipe") << "invoice"
                                               << "pipe.KVT"
                                               << "پرونده معمولی نیست";
    QTest::newRow("invoice from a folder") << "invoice"
                                           << "directory.KVT"
                                           << "پوشه";
    // The goods row opens a TfrmBank on the path instead of going through the main window.
    QTest::newRow("goods from a named pipe") << "goods"
                                             << "Data.kvdf"
                                             << "پرونده معمولی نیست";
}

void TestBadInputs::filesThatAreNotFiles()
{
    QFETCH(QString, what);
    QFETCH(QString, path);
    QFETCH(QString, reason);
    // /dev/zero stays as it is, and the other paths resolve inside the test folder.
    const QString full = QDir(m_folder.path()).filePath(path);
    m_window = start(TestSupport::freshSettingsPath());
    m_window->show();
    if (what == "invoice") {
        // From the command line, as a file manager would pass it.
        m_window->OpenTolvex(full);
        // A failed open leaves the window with no current file.
        QVERIFY(m_window->document()->currentFile().isEmpty());
    } else {
        // The goods window is constructed straight on the path; whatever it reads, memData must
        // stay empty.
        TfrmBank bank(&m_messages, full, QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(bank.memData().isEmpty());
    }
    // Exactly one error, holding the path in the form PersianText::displayPath gives it and the
    // expected reason.
    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY2(m_messages.errors.first().contains(PersianText::displayPath(full)) &&
                 m_messages.errors.first().contains(reason),
             qPrintable(m_messages.errors.first()));
}

void TestBadInputs::widestTexts()
{
    // 70 W letters, a wide glyph, fill the description, name and address fields.
    const QString ws(70, QLatin1Char('W'));
    m_window = start(TestSupport::freshSettingsPath());
    m_window->show();
    QList<InvoiceItem> items(3);
    for (InvoiceItem &item : items)
        item.cells = {ws, "2", "1500", ws, ""};
    m_window->document()->items()->setItems(items);
    for (const char *name : {"edtNumber", "edtCustName", "edtCompany", "edtAdr"})
        edit(name)->setText(ws);
    // CalcAll computes the totals before saving, as typing would.
    m_window->CalcAll();

    // Saved and read back, nothing is cut.
    const QString path = m_folder.filePath("wide.KVT");
    // saveAnswers supplies the path the save asks the user for.
    m_messages.saveAnswers.append(path);
    QVERIFY(m_window->SaveTolvex(true));
    InvoiceContent content;
    int records = 0;
    QString error;
    // The file is read back through InvoiceFile and not through the window, so the check covers
    // what was written.
    QVERIFY2(InvoiceFile::loadFromFile(path, content, &records, &error), qPrintable(error));
    QCOMPARE(content.customerName, ws);
    QCOMPARE(content.address, ws);
    QCOMPARE(content.items.first()[0], ws);

    // On paper every text stays inside the page, and long texts wrap rather than vanish.
    for (const char *page : {"actPageA4", "actPageA5"}) {
        m_window->action(page)->trigger();
        m_window->action("acPreview")->trigger();
        QVERIFY(m_messages.errors.isEmpty());
        const Prepared &report = m_window->preview()->report();
        QVERIFY(report.pages.size() >= 1);
        int wOnPaper = 0;
        for (const Page &sheet : report.pages) {
            for (const TextItem &text : sheet.texts) {
                // Each text rectangle must lie between 0 and the sheet width, with 1e-6 of slack
                // for rounding; a failure prints the page, both edges and the start of the text.
                QVERIFY2(text.rect.left() >= -1e-6 && text.rect.right() <= sheet.width + 1e-6,
                         qPrintable(QString("%1 %2..%3 %4")
                                        .arg(page)
                                        .arg(text.rect.left())
                                        .arg(text.rect.right())
                                        .arg(text.text().left(20))));
                // Counting W across all texts and pages tolerates wrapping: a text split over
                // lines still contributes all its letters.
                wOnPaper += int(text.text().count(QLatin1Char('W')));
            }
        }
        // Customer, and each row's description: all their letters are printed.
        QVERIFY2(wOnPaper >= 4 * 70, qPrintable(QString::number(wOnPaper)));
        // Leaves the preview before the next pass switches the page size.
        m_window->action("acExitPreview")->trigger();
    }
}

void TestBadInputs::settingsOfRandomBytes_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds make every row reproducible, giving the same bytes on every run.
    for (quint32 seed : {1u, 2u, 3u, 20261212u})
        QTest::newRow(qPrintable(QString("seed %1").arg(seed))) << seed;
}

void TestBadInputs::settingsOfRandomBytes()
{
    QFETCH(quint32, seed);
    const QString settings = TestSupport::freshSettingsPath();
    QDir().mkpath(QFileInfo(settings).absolutePath());
    QRandomGenerator random(seed);
    // bounded(1, 8192) yields a length from 1 to 8191, so there is always some noise before the
    // appended lines.
    QByteArray bytes(int(random.bounded(1, 8192)), '\0');
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    // A few lines that look like ours, with nonsense values.
    bytes +=
        "\n[Defaults]\nspnTop.Value=\xFF\xFE\nedtCompany.Text=\x01\x02\n[Recents]\nlstRecents.Items_Count=99999999\n";
    {
        // The block closes the file before the window opens it.
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    m_window = start(settings);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(m_messages.errors.isEmpty());
    // The recents count of 99999999 must not be taken at face value; the list may hold no more
    // than 10 entries.
    QVERIFY(m_window->recentFiles().size() <= 10);

    // The program works on, and what it writes next is its own again.
    m_window->AddtoRecent("/invoices/a.KVT");
    // actSetDefault writes the settings after the new recent entry, and the second start must find
    // that entry first, proving the file was rewritten in a form the program reads.
    m_window->action("actSetDefault")->trigger();
    QVERIFY(m_messages.errors.isEmpty());
    // The first window is destroyed before the second one reads the same file.
    m_window.reset();
    m_window = start(settings);
    QCOMPARE(m_window->recentFiles().value(0), QString("/invoices/a.KVT"));
}

void TestBadInputs::settingsCannotBeSaved_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("read-only folder") << "read-only";
    // Two ways the write fails: the folder refuses new files, or the settings path is itself a
    // folder.
    QTest::newRow("a folder stands where the file goes") << "folder";
}

void TestBadInputs::settingsCannotBeSaved()
{
    QFETCH(QString, how);
    const QString settings = TestSupport::freshSettingsPath();
    const QString folder = QFileInfo(settings).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    {
        // A readable settings file exists before the folder is locked, so the read-only row can
        // prove that loading still works.
        IniFile earlier(settings);
        earlier.setValue("Defaults", "edtCompany.Text", "Mehr");
        QVERIFY(earlier.save());
    }
    if (how == "read-only") {
        // Permission bits do not stop the superuser, so the write would succeed and the row would
        // prove nothing.
        if (geteuid() == 0)
            QSKIP("file permissions do not bind the superuser");
        // The owner may read and enter the folder but not create files in it.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    } else {
        QVERIFY(QFile::remove(settings));
        // mkpath creates a folder under the settings file's own name.
        QVERIFY(QDir().mkpath(settings));
    }
    // Runs on every exit from the test, a failed QVERIFY included, so the folder is writable again
    // afterwards.
    auto restore = qScopeGuard([&] {
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });

    m_window = start(settings);
    m_window->show();
    // Only the read-only row can read the earlier company value back; in the folder row there is
    // no file to read.
    if (how == "read-only")
        QCOMPARE(edit("edtCompany")->text(), QString("Mehr"));

    // Saving an invoice works; the settings that go with it fail, and say so once.
    edit("edtCustName")->setText("Sara");
    const QString invoice = m_folder.filePath(how + ".KVT");
    m_messages.saveAnswers.append(invoice);
    // The invoice goes to m_folder, which stays writable, so the save must succeed even though the
    // settings cannot be written.
    QVERIFY(m_window->SaveTolvex(true));
    QVERIFY(QFileInfo::exists(invoice));
    m_window->AddtoRecent(m_folder.filePath("b.KVT"));
    m_window->action("actSetDefault")->trigger();
    // One error over the whole sequence, and it names the settings file.
    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY(m_messages.errors.first().contains("options.ini"));
    // Why, in the user's language.
    QVERIFY2(m_messages.errors.first().contains(SafeFile::placeProblem(settings)),
             qPrintable(m_messages.errors.first()));
    // The recents held in memory keep both entries even though writing them failed, and the
    // customer name typed earlier is untouched.
    QCOMPARE(m_window->recentFiles(), (QStringList{invoice, m_folder.filePath("b.KVT")}));
    QCOMPARE(edit("edtCustName")->text(), QString("Sara"));
}

QTEST_MAIN(TestBadInputs)
#include "tst_badinputs.moc"
