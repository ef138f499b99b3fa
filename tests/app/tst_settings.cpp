/*
 * Tests the settings file at two levels. IniFile's byte form: UTF-8 with a BOM, CRLF line ends,
 * sections and keys matched without regard to case, and values quoted only when they hold line
 * breaks, control characters or a leading quote. The main window's use of it: the reads at start,
 * the writes on actSetDefault, on saving an invoice and on adding a recent file, and the handling
 * of an unwritable folder, a path that is not a regular file, and a damaged file set aside under a
 * ".damaged" name. init gives each row a fresh settings path. start() builds a window on that
 * path, and a second start() after the first window is gone stands in for the next launch.
 */
#include "app/TfrmTolvexMain.h"
#include "core/IniFile.h"
#include "core/PersianText.h"
#include "invoice/InvoiceFile.h"
#include "support/MainWindowOptions.h"
#include "support/RecordingMessages.h"
#include "support/TestSupport.h"
#include "widgets/InvoiceGrid.h"
#include "widgets/Ribbon.h"
#include "widgets/RibbonAppMenu.h"

#include <memory>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTest>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file equals an expected empty
// result.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folder first. A failed open fails the row, but returns only from this helper.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void iniFileForm();
    void iniFileReadsAnyCaseAndKeepsValues();
    void joinedFilesKeepTheirKeys();
    void firstStartWritesNothing();
    void setDefaultWritesTheDefaultsSection();
    void defaultsComeBackAtTheNextStart();
    void unreadableValues_data();
    void unreadableValues();
    void invoiceNumberCarriesOver_data();
    void invoiceNumberCarriesOver();
    void numberStoredWithPersianDigitsCountsOn();
    void recentFilesInOrder();
    void recentFilesKeepTen();
    void recentFilesAreCaseSensitive();
    void unwritableSettingsAreReportedOnce();
    void settingsPathIsNoFile_data();
    void settingsPathIsNoFile();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void valuesOfEarlierFiles_data();
    void valuesOfEarlierFiles();
    void customerNameWithLineBreakStaysOneValue();
    void recentPathWithLineBreakStaysOneValue();
    void damagedFileIsKeptAside_data();
    void damagedFileIsKeptAside();

private:
    // Builds a window that reads and writes m_settings. Rows destroy the first window before
    // calling this again, to act out a restart.
    std::unique_ptr<TfrmTolvexMain> start();
    // Queues the path as the answer to the save dialog, then saves and requires the save to
    // succeed.
    void saveInvoice(TfrmTolvexMain &window, const QString &name);

    RecordingMessages m_messages;
    QString m_settings;
    // One folder for the whole run, so an invoice name such as first.KVT can already exist from an
    // earlier test.
    QTemporaryDir m_invoices;
};

void TestSettings::initTestCase()
{
    TestSupport::prepare();
}

void TestSettings::init()
{
    m_messages = RecordingMessages();
    // A fresh path for every row, so no row reads a file written by another.
    m_settings = TestSupport::freshSettingsPath();
}

std::unique_ptr<TfrmTolvexMain> TestSettings::start()
{
    return std::make_unique<TfrmTolvexMain>(&m_messages, TestSupport::options({}, false, m_settings));
}

void TestSettings::saveInvoice(TfrmTolvexMain &window, const QString &name)
{
    m_messages.saveAnswers.append(m_invoices.filePath(name));
    QVERIFY(window.SaveTolvex(true));
}

void TestSettings::iniFileForm()
{
    IniFile file(m_settings);
    file.ensureLoaded();
    // ensureLoaded makes the settings folder even though there is no file yet.
    QVERIFY(QFileInfo(QFileInfo(m_settings).absolutePath()).isDir());
    file.setValue("Defaults", "edtAdr.Text", "  خیابان آزادی ");
    file.setValue("Recents", "lstRecents.Items_Count", "1");
    // Differs from the first call only in case, so it replaces that value instead of adding a key.
    // The written file keeps the first spelling and the second value, spaces included.
    file.setValue("defaults", "EDTADR.TEXT", " تهران ");
    QVERIFY(file.save());
    // Expected form: a BOM, then each section with its keys, CRLF line ends, and a blank line
    // after every section.
    QCOMPARE(readFile(m_settings), QByteArray("\xEF\xBB\xBF[Defaults]\r\nedtAdr.Text= ") +
                                       QString("تهران").toUtf8() +
                                       " \r\n\r\n[Recents]\r\nlstRecents.Items_Count=1\r\n\r\n");
}

void TestSettings::iniFileReadsAnyCaseAndKeepsValues()
{
    // BOM, comment line, upper-case section, mixed LF and CRLF line ends, and a value that holds
    // '=' and spaces.
    writeFile(m_settings, "\xEF\xBB\xBF; comment\n[DEFAULTS]\r\nEdtAdr.Text= a = b \r\n[Other]\nx=1\n");
    IniFile file(m_settings);
    file.ensureLoaded();
    QVERIFY(file.hasKey("defaults", "edtadr.text"));
    // Everything after the first '=' is the value, spaces included: " a = b ".
    QCOMPARE(file.value("Defaults", "edtAdr.Text"), QString(" a = b "));
    QCOMPARE(file.value("other", "X"), QString("1"));
    QVERIFY(!file.hasKey("Defaults", "missing"));
}

void TestSettings::joinedFilesKeepTheirKeys()
{
    // Two saved files joined: the second mark sits mid-file, once after a blank.
    writeFile(m_settings, "\xEF\xBB\xBF[Defaults]\r\nedtAdr.Text=a\r\n"
                          "\xEF\xBB\xBF[Recents]\r\n\r\xEF\xBB\xBFlstRecents.Items_Count=2\r\n");
    IniFile file(m_settings);
    file.ensureLoaded();
    // Both keys are found under their plain names, so the BOMs in mid-file were not taken as part
    // of a section or key name.
    QCOMPARE(file.value("Defaults", "edtAdr.Text"), QString("a"));
    QCOMPARE(file.value("Recents", "lstRecents.Items_Count"), QString("2"));
    QVERIFY(file.save());
    IniFile again(m_settings);
    again.ensureLoaded();
    // A second load of the saved file serialises the same as the first, so nothing was gained or
    // lost on the way.
    QCOMPARE(IniFile::serialise(again), IniFile::serialise(file));
}

void TestSettings::firstStartWritesNothing()
{
    auto window = start();
    QVERIFY(QFileInfo(QFileInfo(m_settings).absolutePath()).isDir());
    // Only the folder exists after the first start; no settings file is written until something is
    // saved.
    QVERIFY(!QFile::exists(m_settings));
    QVERIFY(window->findChild<QLineEdit *>("edtNumber")->text().isEmpty());
    // Defaults on first start: an empty number, a top margin of 5, actAutoMulti checked and no
    // recent files.
    QCOMPARE(window->findChild<QSpinBox *>("spnTop")->value(), 5);
    QVERIFY(window->action("actAutoMulti")->isChecked());
    QVERIFY(window->recentFiles().isEmpty());
    QVERIFY(m_messages.errors.isEmpty());
}

void TestSettings::setDefaultWritesTheDefaultsSection()
{
    auto window = start();
    window->findChild<QLineEdit *>("txtimgArm")->setText("/home/sara/logo.png");
    window->findChild<QLineEdit *>("edtAdr")->setText("تهران، خیابان آزادی");
    window->findChild<QLineEdit *>("edtCustName")->setText("Sara");
    window->findChild<QLineEdit *>("edtCompany")->setText("Mehr");
    window->findChild<QComboBox *>("cmbPriceUnit")->setEditText("ریال");
    window->findChild<QSpinBox *>("spnBotton")->setValue(12);
    window->findChild<QSpinBox *>("spnLeft")->setValue(-3);
    // Turns actAutoMulti off, so the file records it as False.
    window->action("actAutoMulti")->trigger();
    window->action("actSetDefault")->trigger();
    // Keys are expected in this fixed order. spnRight keeps its default of 5, and checked states
    // are written as True or False.
    const QByteArray expected = "\xEF\xBB\xBF[Defaults]\r\n"
                                "txtimgArm.Text=/home/sara/logo.png\r\n"
                                "edtAdr.Text=" +
                                QString("تهران، خیابان آزادی").toUtf8() +
                                "\r\n"
                                "edtCustName.Text=Sara\r\n"
                                "edtCompany.Text=Mehr\r\n"
                                "cmbPriceUnit.Text=" +
                                QString("ریال").toUtf8() +
                                "\r\n"
                                "spnBotton.Value=12\r\n"
                                "spnLeft.Value=-3\r\n"
                                "spnRight.Value=5\r\n"
                                "spnTop.Value=5\r\n"
                                "actAutoCorrect.Checked=True\r\n"
                                "actAutoMulti.Checked=False\r\n"
                                "actPersianLetters.Checked=True\r\n"
                                "actPersianDigits.Checked=False\r\n"
                                "actPageTotals.Checked=False\r\n"
                                "\r\n";
    QCOMPARE(readFile(m_settings), expected);
    // Cleared so the window is destroyed with an unmodified document.
    window->document()->setModified(false);
}

void TestSettings::defaultsComeBackAtTheNextStart()
{
    {
        auto window = start();
        window->findChild<QLineEdit *>("edtCompany")->setText("Mehr");
        window->findChild<QSpinBox *>("spnTop")->setValue(9);
        window->action("actAutoCorrect")->trigger();
        window->action("actSetDefault")->trigger();
        // Changed after the defaults were set: not kept.
        window->findChild<QLineEdit *>("edtCompany")->setText("Other");
        window->action("actAutoMulti")->trigger();
        // Cleared so that ending this first window leaves nothing unsaved.
        window->document()->setModified(false);
    }
    auto window = start();
    QCOMPARE(window->findChild<QLineEdit *>("edtCompany")->text(), QString("Mehr"));
    QCOMPARE(window->findChild<QSpinBox *>("spnTop")->value(), 9);
    QVERIFY(!window->action("actAutoCorrect")->isChecked());
    // Turning actAutoCorrect off also turns off the grid's auto-completion once the defaults are
    // loaded.
    QVERIFY(!window->grid()->autoCompletion());
    QVERIFY(window->action("actAutoMulti")->isChecked());
    // Loading the defaults does not mark the document modified.
    QVERIFY(!window->document()->isModified());
}

void TestSettings::unreadableValues_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("top");
    QTest::addColumn<bool>("autoMulti");
    // "abc" reads as 0. Lower-case "false" is accepted, but "yes" leaves the default of true, and
    // a missing key leaves both defaults as they are.
    QTest::newRow("not an integer gives 0") << QByteArray("spnTop.Value=abc") << 0 << true;
    QTest::newRow("lower-case false") << QByteArray("actAutoMulti.Checked=false") << 5 << false;
    QTest::newRow("neither true nor false leaves it") << QByteArray("actAutoMulti.Checked=yes") << 5 << true;
    QTest::newRow("missing key leaves it") << QByteArray("other=1") << 5 << true;
}

void TestSettings::unreadableValues()
{
    QFETCH(QByteArray, line);
    QFETCH(int, top);
    QFETCH(bool, autoMulti);
    // Written with no BOM, which the window accepts.
    writeFile(m_settings, "[Defaults]\r\n" + line + "\r\n");
    auto window = start();
    QCOMPARE(window->findChild<QSpinBox *>("spnTop")->value(), top);
    QCOMPARE(window->action("actAutoMulti")->isChecked(), autoMulti);
    // None of these values counts as an error.
    QVERIFY(m_messages.errors.isEmpty());
}

void TestSettings::invoiceNumberCarriesOver_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("next");
    // Rows: "57" becomes "58". "57a" stays as it is. 2147483647 becomes 2147483648, so counting
    // goes past the 32-bit limit. Persian and Arabic-Indic digits are read, and the next number is
    // shown in ASCII digits.
    QTest::newRow("57 gives 58") << "57"
                                 << "58";
    QTest::newRow("not a whole number stays") << "57a"
                                              << "57a";
    QTest::newRow("the largest 32-bit number") << "2147483647"
                                               << "2147483648";
    QTest::newRow("Persian digits") << "۵۷"
                                    << "58";
    QTest::newRow("Arabic-Indic digits") << "٥٧"
                                         << "58";
}

void TestSettings::invoiceNumberCarriesOver()
{
    QFETCH(QString, saved);
    QFETCH(QString, next);
    {
        // Typed key by key, as on a Persian keyboard.
        auto window = start();
        auto *number = window->findChild<QLineEdit *>("edtNumber");
        number->clear();
        TestSupport::typeText(number, saved);
        // Saving an invoice stores its number, and the next start shows the following number.
        saveInvoice(*window, "number.KVT");
    }
    auto window = start();
    QCOMPARE(window->findChild<QLineEdit *>("edtNumber")->text(), next);
    // Showing the next number does not mark the new document modified.
    QVERIFY(!window->document()->isModified());
}

void TestSettings::numberStoredWithPersianDigitsCountsOn()
{
    // A number an earlier version stored as typed, with Persian digits.
    IniFile earlier(m_settings);
    // Saved without ensureLoaded, so the file holds only this key.
    earlier.setValue("Actives", "edtNumber.Text", "۵۷");
    QVERIFY(earlier.save());
    auto window = start();
    QCOMPARE(window->findChild<QLineEdit *>("edtNumber")->text(), QString("58"));
}

void TestSettings::recentFilesInOrder()
{
    auto window = start();
    for (const char *name : {"a.KVT", "b.KVT", "c.KVT"})
        saveInvoice(*window, name);
    const QString a = m_invoices.filePath("a.KVT");
    const QString b = m_invoices.filePath("b.KVT");
    const QString c = m_invoices.filePath("c.KVT");
    // The menu lists the newest file first, while recentFiles keeps the oldest first.
    QCOMPARE(window->ribbon()->applicationMenu()->recentItems(), (QStringList{c, b, a}));
    QCOMPARE(window->recentFiles(), (QStringList{a, b, c}));
    // The file holds Actives with the number as saved (empty here), then Recents with its count
    // and the items numbered from 0, oldest first.
    auto expected = [](const QStringList &items) {
        QByteArray bytes =
            "\xEF\xBB\xBF[Actives]\r\nedtNumber.Text=\r\n\r\n[Recents]\r\nlstRecents.Items_Count=" +
            QByteArray::number(items.size()) + "\r\n";
        for (int i = 0; i < items.size(); ++i)
            bytes += "lstRecents.Items[" + QByteArray::number(i) + "]=" + items.at(i).toUtf8() + "\r\n";
        return bytes + "\r\n";
    };
    QCOMPARE(readFile(m_settings), expected({a, b, c}));

    // Opening a listed file moves it to the front: the menu becomes a, c, b and the file b, c, a.
    window->OpenTolvex(a);
    QCOMPARE(window->ribbon()->applicationMenu()->recentItems(), (QStringList{a, c, b}));
    QCOMPARE(readFile(m_settings), expected({b, c, a}));

    // The list comes back at the next start.
    window.reset();
    auto again = start();
    // The order is kept across the restart.
    QCOMPARE(again->ribbon()->applicationMenu()->recentItems(), (QStringList{a, c, b}));
}

void TestSettings::recentFilesKeepTen()
{
    auto window = start();
    // Eleven files added; the oldest falls out, so the menu runs from 11 down to 2.
    for (int i = 1; i <= 11; ++i)
        window->AddtoRecent(QString("/invoices/%1.KVT").arg(i));
    const QStringList shown = window->ribbon()->applicationMenu()->recentItems();
    QCOMPARE(shown.size(), 10);
    QCOMPARE(shown.first(), QString("/invoices/11.KVT"));
    QCOMPARE(shown.last(), QString("/invoices/2.KVT"));
}

void TestSettings::recentFilesAreCaseSensitive()
{
    auto window = start();
    window->AddtoRecent("/invoices/a.KVT");
    // Paths that differ only in case are kept as two files.
    window->AddtoRecent("/invoices/A.KVT");
    QCOMPARE(window->recentFiles(), (QStringList{"/invoices/a.KVT", "/invoices/A.KVT"}));
}

void TestSettings::unwritableSettingsAreReportedOnce()
{
    // The settings folder cannot be made: a file stands where it should be.
    QTemporaryDir folder;
    writeFile(folder.filePath("blocked"), "x");
    // Lies under a regular file, so its folder can never be made.
    m_settings = folder.filePath("blocked/Quarnel/Tolvex2/options.ini");
    auto window = start();
    window->AddtoRecent("/invoices/a.KVT");
    window->AddtoRecent("/invoices/b.KVT");
    window->action("actSetDefault")->trigger();
    // Despite three actions that change the settings, exactly one error is recorded, and it names
    // options.ini.
    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY(m_messages.errors.first().contains("options.ini"));
    // Everything else goes on.
    QCOMPARE(window->recentFiles(), (QStringList{"/invoices/a.KVT", "/invoices/b.KVT"}));
}

void TestSettings::settingsPathIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("named pipe") << "pipe"
                                << "پرونده معمولی نیست";
    QTest::newRow("link to a device") << "device"
                                      << "پرونده معمولی نیست";
    QTest::newRow("larger than 16 MiB") << "large"
                                        << "بزرگ‌تر از 16 مگابایت";
}

void TestSettings::settingsPathIsNoFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // The path as bytes, for the POSIX calls below.
    const QByteArray settings = QFile::encodeName(m_settings);
    // If this content were read it would set the number to 41. The empty number checked below
    // shows that it was not taken.
    const QByteArray content = "[Actives]\r\nedtNumber.Text=41\r\n";
    QVERIFY(QDir().mkpath(QFileInfo(m_settings).absolutePath()));
    std::thread writer;
    if (kind == "pipe") {
        QCOMPARE(::mkfifo(settings.constData(), 0600), 0);
        // Should the window open the pipe, this writer lets the open and the read return
        // (with a number it must not take) rather than hang the test.
        writer = std::thread([settings, content] {
            // Opening for writing blocks until a reader opens the pipe.
            const int handle = ::open(settings.constData(), O_WRONLY | O_CLOEXEC);
            if (handle >= 0) {
                [[maybe_unused]] const ssize_t written =
                    ::write(handle, content.constData(), size_t(content.size()));
                ::close(handle);
            }
        });
    } else if (kind == "device") {
        QVERIFY(QFile::link("/dev/null", m_settings));
    } else {
        writeFile(m_settings, content);
        // One byte over the limit: 16 * 1024 * 1024 + 1 = 16777217.
        QVERIFY(QFile::resize(m_settings, 16 * 1024 * 1024 + 1));
    }
    // Runs when the scope ends, even after a failed check, so the writer thread is always joined.
    // A std::thread destroyed while still joinable calls std::terminate.
    auto release = qScopeGuard([&] {
        if (!writer.joinable())
            return;
        // A reader that does not wait lets a writer still waiting for one go on.
        const int handle = ::open(settings.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        writer.join();
        if (handle >= 0)
            ::close(handle);
    });

    auto window = start();
    // Exactly one error, naming the displayed path and the reason given in the row.
    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY(m_messages.errors.first().contains(PersianText::displayPath(m_settings)));
    QVERIFY2(m_messages.errors.first().contains(reason), qPrintable(m_messages.errors.first()));
    QVERIFY(window->findChild<QLineEdit *>("edtNumber")->text().isEmpty());

    // The program goes on; what it could not read, it does not write over, and says no more.
    window->AddtoRecent("/invoices/a.KVT");
    window->action("actSetDefault")->trigger();
    // Still a single error after further changes, while the recent list is kept in memory.
    QCOMPARE(m_messages.errors.size(), 1);
    QCOMPARE(window->recentFiles(), QStringList{"/invoices/a.KVT"});
    struct stat status
    {
    };
    // lstat inspects the link itself rather than /dev/null.
    QCOMPARE(::lstat(settings.constData(), &status), 0);
    if (kind == "pipe")
        QVERIFY(S_ISFIFO(status.st_mode));
    else if (kind == "device")
        QCOMPARE(QFileInfo(m_settings).symLinkTarget(), QString("/dev/null"));
    else
        QCOMPARE(qint64(status.st_size), qint64(16 * 1024 * 1024 + 1));
    const QDir folder = QFileInfo(m_settings).absoluteDir();
    // Nothing else was made in the folder, whether a temporary file or a kept-aside copy.
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"options.ini"});
}

void TestSettings::valuesRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("written");
    // Values that need no quoting are written as they are, with backslashes, spaces, inner quotes
    // and section-like text unchanged. Values that hold CR, LF or other control characters, or
    // that start with a quote, are wrapped in quotes with backslash escapes. For example, NUL
    // becomes \x00 and a quote becomes \".
    QTest::newRow("plain text as it is") << " خیابان آزادی = 12 " << QString(" خیابان آزادی = 12 ").toUtf8();
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("backslash path stays plain") << R"(C:\new\x)" << QByteArray(R"(C:\new\x)");
    QTest::newRow("quotes not at the start stay plain") << R"(Mehr "Co")" << QByteArray(R"(Mehr "Co")");
    QTest::newRow("looks like a section") << "[Actives]" << QByteArray("[Actives]");
    QTest::newRow("CR LF with a section and key")
        << "Sara\r\n[Actives]\r\nedtNumber.Text=999000"
        << QByteArray(R"("Sara\r\n[Actives]\r\nedtNumber.Text=999000")");
    QTest::newRow("lone LF, lone CR") << "a\nb\rc" << QByteArray(R"("a\nb\rc")");
    QTest::newRow("TAB, NUL, ESC, DEL")
        << QString("a\tb") + QChar(0) + "c\x1b\x7f" << QByteArray(R"("a\tb\x00c\x1b\x7f")");
    QTest::newRow("backslash beside a line break") << "C:\\new\n" << QByteArray(R"("C:\\new\n")");
    QTest::newRow("starts with a quote") << R"("Mehr")" << QByteArray(R"("\"Mehr\"")");
    QTest::newRow("escapes as text in quotes") << R"("a\nb")" << QByteArray(R"("\"a\\nb\"")");
}

void TestSettings::valuesRoundTrip()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, written);
    IniFile file(m_settings);
    file.ensureLoaded();
    file.setValue("Defaults", "edtCustName.Text", value);
    QVERIFY(file.save());
    // The exact bytes, with the value between "=" and the CRLF.
    QCOMPARE(readFile(m_settings), "\xEF\xBB\xBF[Defaults]\r\nedtCustName.Text=" + written + "\r\n\r\n");
    IniFile again(m_settings);
    again.ensureLoaded();
    QCOMPARE(again.value("Defaults", "edtCustName.Text"), value);
    // Exactly one key in Defaults and none in Actives, so the line breaks in the value did not
    // open a new section.
    QCOMPARE(again.keyCount("Defaults"), 1);
    QCOMPARE(again.keyCount("Actives"), 0);
}

void TestSettings::valuesOfEarlierFiles_data()
{
    // Files written before values were quoted: only a quoted value that stands for a line
    // break, a control character or a leading quote is read as quoted.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("value");
    // Each of the first seven rows fails the quoted form in some way, and the value is read back
    // byte for byte, quotes included.
    QTest::newRow("name in quotes") << QByteArray(R"("Mehr")") << R"("Mehr")";
    QTest::newRow("doubled backslashes in quotes") << QByteArray(R"("C:\\new")") << R"("C:\\new")";
    QTest::newRow("unknown escape") << QByteArray(R"("a\qb\n")") << R"("a\qb\n")";
    QTest::newRow("short hex escape") << QByteArray(R"("a\x1")") << R"("a\x1")";
    QTest::newRow("no closing quote") << QByteArray(R"("a\n)") << R"("a\n)";
    QTest::newRow("bare quote inside") << QByteArray(R"("a"b\n")") << R"("a"b\n")";
    QTest::newRow("one quote") << QByteArray(R"(")") << R"(")";
    // Only a well-formed quoted value with a known escape is unquoted.
    QTest::newRow("escaped line break") << QByteArray(R"("a\nb")") << "a\nb";
}

void TestSettings::valuesOfEarlierFiles()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, value);
    // Given to the window at start through edtCompany.Text in Defaults.
    writeFile(m_settings, "\xEF\xBB\xBF[Defaults]\r\nedtCompany.Text=" + line + "\r\n");
    auto window = start();
    QCOMPARE(window->findChild<QLineEdit *>("edtCompany")->text(), value);
}

void TestSettings::customerNameWithLineBreakStaysOneValue()
{
    // An invoice file can bring a customer name with a line break into the window.
    const QString name = "Sara\r\n[Actives]\r\nedtNumber.Text=999000";
    InvoiceContent content;
    content.customerName = name;
    content.number = "7";
    const QString crafted = m_invoices.filePath("crafted.KVT");
    QString error;
    // Written as an invoice file, so the name reaches the window only by opening it.
    QVERIFY2(InvoiceFile::saveToFile(crafted, content, &error), qPrintable(error));
    {
        auto window = start();
        // 57 is saved, so the next start should show 58 and not the 999000 hidden in the name.
        window->findChild<QLineEdit *>("edtNumber")->setText("57");
        saveInvoice(*window, "first.KVT");
        window->OpenTolvex(crafted);
        QCOMPARE(window->findChild<QLineEdit *>("edtCustName")->text(), name);
        // Stores the multi-line name in Defaults.
        window->action("actSetDefault")->trigger();
    }
    auto window = start();
    QCOMPARE(window->findChild<QLineEdit *>("edtNumber")->text(), QString("58"));
    QCOMPARE(window->findChild<QLineEdit *>("edtCustName")->text(), name);
    QVERIFY(m_messages.errors.isEmpty());
}

void TestSettings::recentPathWithLineBreakStaysOneValue()
{
    const QString odd = m_invoices.filePath("b\n[Actives]\nedtNumber.Text=424241\n.KVT");
    const QString first = m_invoices.filePath("first.KVT");
    {
        auto window = start();
        window->findChild<QLineEdit *>("edtNumber")->setText("57");
        saveInvoice(*window, "first.KVT");
        // QFile::copy does not overwrite, so a file left by an earlier test is removed first.
        QFile::remove(odd);
        // A copy of a good invoice under the odd name, so it opens and enters the recent list.
        QVERIFY(QFile::copy(first, odd));
        window->OpenTolvex(odd);
        QCOMPARE(window->recentFiles(), (QStringList{first, odd}));
    }
    auto window = start();
    // After the restart both paths come back whole, and the number is 58, not the 424241 hidden in
    // the name.
    QCOMPARE(window->recentFiles(), (QStringList{first, odd}));
    QCOMPARE(window->findChild<QLineEdit *>("edtNumber")->text(), QString("58"));
    QVERIFY(m_messages.errors.isEmpty());
}

void TestSettings::damagedFileIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<int>("earlierCopies");
    QTest::addColumn<QString>("copy"); // empty: none is made

    // UTF-16 little-endian with a byte-order mark.
    QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray utf16 = toUtf16(QString("[Defaults]\r\nedtCompany.Text=مهر\r\n"));
    // The lone byte 0xE9 is not valid UTF-8.
    const QByteArray latin1 = "\xEF\xBB\xBF[Defaults]\r\nedtCompany.Text=Caf\xE9\r\n";
    // Each damaged form is copied to options.ini.damaged. With two earlier copies present, the
    // next one is options.ini.damaged.3. A clean file, even one with a comment, is not copied.
    QTest::newRow("saved as UTF-16") << utf16 << 0 << "options.ini.damaged";
    QTest::newRow("value not in UTF-8") << latin1 << 0 << "options.ini.damaged";
    QTest::newRow("a line of no known form")
        << QByteArray("[Defaults]\r\nedtCompany.Text=Mehr\r\nMehr & Co\r\n") << 0 << "options.ini.damaged";
    QTest::newRow("a key before any section")
        << QByteArray("edtCompany.Text=Mehr\r\n") << 0 << "options.ini.damaged";
    QTest::newRow("earlier copies are kept") << latin1 << 2 << "options.ini.damaged.3";
    QTest::newRow("clean file") << QByteArray(
                                       "\xEF\xBB\xBF; mine\r\n[Defaults]\r\nedtCompany.Text=Mehr\r\n\r\n")
                                << 0 << QString();
}

void TestSettings::damagedFileIsKeptAside()
{
    QFETCH(QByteArray, original);
    QFETCH(int, earlierCopies);
    QFETCH(QString, copy);
    const QDir folder = QFileInfo(m_settings).absoluteDir();
    writeFile(m_settings, original);
    QStringList expected{"options.ini"};
    // Earlier copies are named .damaged, then .damaged.2 and upward.
    for (int i = 1; i <= earlierCopies; ++i) {
        expected.append(i == 1 ? QString("options.ini.damaged") : QString("options.ini.damaged.%1").arg(i));
        writeFile(folder.filePath(expected.last()), "earlier " + QByteArray::number(i));
    }
    if (!copy.isEmpty())
        expected.append(copy);

    auto window = start();
    window->findChild<QLineEdit *>("edtCompany")->setText("Other");
    // The first write of the run is what sets the damaged file aside.
    window->action("actSetDefault")->trigger();
    // A second write in the same run makes no second copy.
    window->AddtoRecent("/invoices/a.KVT");
    QVERIFY(m_messages.errors.isEmpty());

    // Sorted by name, which matches the order the list was built in, since "options.ini" sorts
    // before each of its longer names.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    if (!copy.isEmpty())
        QCOMPARE(readFile(folder.filePath(copy)), original);
    for (int i = 1; i <= earlierCopies; ++i)
        QCOMPARE(readFile(folder.filePath(expected.at(i))), "earlier " + QByteArray::number(i));
    const QByteArray now = readFile(m_settings);
    QVERIFY(now.startsWith("\xEF\xBB\xBF[Defaults]\r\n"));
    QVERIFY(now.contains("\r\nedtCompany.Text=Other\r\n"));
    QVERIFY(now.contains("\r\nlstRecents.Items[0]=/invoices/a.KVT\r\n"));
    // mid(3) skips the three-byte BOM. The rest must decode and re-encode as the same bytes, so
    // the new file is valid UTF-8.
    QCOMPARE(QString::fromUtf8(now.mid(3)).toUtf8(), now.mid(3));
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
