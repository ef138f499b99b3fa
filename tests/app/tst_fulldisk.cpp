#include "app/TfrmBank.h"
#include "app/TfrmTolvexMain.h"
#include "core/IniFile.h"
#include "invoice/InvoiceFile.h"
#include "support/FullDisk.h"
#include "support/MainWindowOptions.h"
#include "support/RecordingMessages.h"
#include "support/TestSupport.h"
#include "warehouse/GoodsStore.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

// Saving on a disk that really fills, through the routes a user takes: the invoice's Save,
// a new goods item in the warehouse window, "پیش فرض کردن مشخصات" for the settings, and the
// command-line export. Each runs in a child process whose files cannot grow past a byte
// count, or on a small tmpfs filled to the last byte; the previous file must survive whole,
// nothing else may be left beside it, and the user must be told why in Persian.

namespace {

const QString kTooLarge = QStringLiteral("بزرگ‌تر می‌شود"); // EFBIG at the limit
const QString kDiskFull = QStringLiteral("دیسک پر است");                   // ENOSPC on the tmpfs
const QLocale english(QLocale::English, QLocale::UnitedStates);

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writePlain(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

InvoiceContent invoiceWithRows(int rows, const QString &customer)
{
    InvoiceContent content;
    content.customerName = customer;
    content.number = QStringLiteral("57");
    content.date = QStringLiteral("1403/05/01");
    content.discount = QStringLiteral("0");
    content.costs = QStringLiteral("0");
    content.status = QStringLiteral("-");
    for (int i = 0; i < rows; ++i)
        content.items.append({QStringLiteral("Pen %1").arg(i), QStringLiteral("2"), QStringLiteral("1500"),
                              QString(), QString()});
    return content;
}

QList<TDataMem> goods(int count)
{
    QList<TDataMem> list;
    for (int i = 0; i < count; ++i)
        list.append({quint32(100 + i), QStringLiteral("Goods %1").arg(i), 15000, 9, 0});
    return list;
}

void report(const RecordingMessages &messages)
{
    QTextStream out(stdout);
    for (QString error : messages.errors)
        out << "error: " << error.replace(QLatin1Char('\n'), QLatin1Char(' ')) << Qt::endl;
}

// The child's part. The invoice: open the previous file, give it rows, Save.
int saveInvoice(const QString &folder, int rows)
{
    RecordingMessages messages;
    TfrmTolvexMain window(&messages, TestSupport::options());
    window.show();
    window.OpenTolvex(QDir(folder).filePath("previous.KVT"));
    QList<InvoiceItem> items(rows);
    for (int i = 0; i < rows; ++i)
        items[i].cells = {QStringLiteral("Ink %1").arg(i), "3", "2500", "", ""};
    window.document()->items()->setItems(items);
    window.document()->setModified(true);
    window.action("acSave")->trigger();
    report(messages);
    QTextStream(stdout) << "modified: " << window.document()->isModified() << Qt::endl;
    window.document()->setModified(false);
    return 0;
}

// The goods: a new item typed into the warehouse window and saved with its button.
int addGoods(const QString &folder)
{
    RecordingMessages messages;
    TfrmBank bank(&messages, QDir(folder).filePath("Data.kvdf"), english);
    bank.show();
    QTest::mouseClick(bank.findChild<QToolButton *>("btnNew"), Qt::LeftButton);
    QTest::keyClicks(bank.findChild<QLineEdit *>("edtCode"), "77");
    QTest::keyClicks(bank.findChild<QLineEdit *>("edtName"), "Glue");
    QTest::keyClicks(bank.findChild<QLineEdit *>("edtPrice"), "300");
    QTest::keyClicks(bank.findChild<QLineEdit *>("edtCountEx"), "6");
    QTest::mouseClick(bank.findChild<QToolButton *>("btnADD"), Qt::LeftButton);
    report(messages);
    QTextStream(stdout) << "listed: " << bank.findChild<QTreeView *>("lv1")->model()->rowCount() << Qt::endl
                        << "in memory: " << bank.memData().size() << Qt::endl;
    return 0;
}

// The settings: a company name of the given length made the default.
int saveSettings(const QString &folder, int length)
{
    RecordingMessages messages;
    TfrmTolvexMain window(&messages, TestSupport::options({}, false, QDir(folder).filePath("options.ini")));
    window.show();
    window.findChild<QLineEdit *>("edtCompany")->setText(QString(length, QLatin1Char('M')));
    window.action("actSetDefault")->trigger();
    report(messages);
    return 0;
}

int runChild(const QStringList &arguments)
{
    TestSupport::prepare();
    const QString what = arguments.value(2);
    const QString folder = arguments.value(3);
    if (what == "invoice")
        return saveInvoice(folder, arguments.value(4).toInt());
    if (what == "goods")
        return addGoods(folder);
    if (what == "settings")
        return saveSettings(folder, arguments.value(4).toInt());
    return 2;
}

} // namespace

class TestFullDisk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void savesOnAFullDisk_data();
    void savesOnAFullDisk();

private:
    TestSupport::ChildRun runChildOn(const QString &what, const QString &folder, int size, qint64 limit);
};

void TestFullDisk::initTestCase()
{
    TestSupport::prepare();
}

TestSupport::ChildRun TestFullDisk::runChildOn(const QString &what, const QString &folder, int size,
                                               qint64 limit)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", QDir(folder).filePath("config"));
    if (what == "export") {
        return TestSupport::runWithFileSizeLimit(
            TOLVEX_BINARY,
            {"--export", "pdf", QDir(folder).filePath("previous.KVT"), QDir(folder).filePath("previous.pdf")},
            limit, environment);
    }
    return TestSupport::runWithFileSizeLimit(QCoreApplication::applicationFilePath(),
                                             {"--child", what, folder, QString::number(size)}, limit,
                                             environment);
}

void TestFullDisk::savesOnAFullDisk_data()
{
    QTest::addColumn<QString>("what"); // invoice, goods, settings, export
    QTest::addColumn<int>("size");     // rows of the invoice, goods in the file, length of the setting
    QTest::addColumn<QString>("disk"); // "limit" (files may not grow past half the new size) or "tmpfs"
    // Below 16 KiB the whole file sits in Qt's write buffer until the commit.
    const QList<std::tuple<const char *, int, const char *>> cases = {
        {"invoice", 5, "below 16 KiB"},
        {"invoice", 100, "above 16 KiB"},
        {"goods", 20, "below 16 KiB"},
        {"goods", 400, "above 16 KiB"},
        {"settings", 300, "below 16 KiB"},
        {"settings", 20000, "above 16 KiB"},
        {"export", 5, "fails in the first 8 KiB"},
        {"export", 60, "fails half way"},
    };
    for (const char *disk : {"limit", "tmpfs"}) {
        for (const auto &[what, size, note] : cases)
            QTest::addRow("%s, %s, %s", what, note, disk) << QString(what) << size << QString(disk);
    }
}

void TestFullDisk::savesOnAFullDisk()
{
    QFETCH(QString, what);
    QFETCH(int, size);
    QFETCH(QString, disk);
    const TestSupport::TestFolder place(disk == "tmpfs", 1024 * 1024);
    if (!place.isReady())
        QSKIP("mounting a tmpfs needs the superuser");
    TestSupport::SmallDisk *small = place.smallDisk();
    const QString folder = place.path();
    const QDir dir(folder);
    QVERIFY(dir.mkpath("config"));

    // The previous file, and what a successful save would write, for the limit.
    QString target;
    qint64 newSize = 0;
    if (what == "invoice") {
        target = dir.filePath("previous.KVT");
        QVERIFY(writePlain(target, InvoiceFile::encode(invoiceWithRows(size, "Sara"))));
        newSize = InvoiceFile::encode(invoiceWithRows(size, "Sara")).size();
    } else if (what == "goods") {
        target = dir.filePath("Data.kvdf");
        QVERIFY(writePlain(target, GoodsStore::encode(goods(size))));
        newSize = GoodsStore::encode(goods(size + 1)).size();
    } else if (what == "settings") {
        target = dir.filePath("options.ini");
        IniFile previous(target);
        previous.setValue("Defaults", "edtCompany.Text", "Mehr");
        QVERIFY(previous.save());
        newSize = size + 300;
    } else {
        QVERIFY(writePlain(dir.filePath("previous.KVT"), InvoiceFile::encode(invoiceWithRows(size, "Sara"))));
        target = dir.filePath("previous.pdf");
        QVERIFY(writePlain(target, "%PDF the previous export"));
        // The size of this export, written elsewhere first.
        QTemporaryDir scratch;
        QVERIFY(
            writePlain(scratch.filePath("previous.KVT"), InvoiceFile::encode(invoiceWithRows(size, "Sara"))));
        QVERIFY(scratch.isValid() && QDir(scratch.path()).mkpath("config"));
        QVERIFY(runChildOn(what, scratch.path(), size, -1).exitCode == 0);
        const qint64 exported = QFileInfo(scratch.filePath("previous.pdf")).size();
        QVERIFY(exported > 2 * 16384);
        newSize = size > 10 ? exported : 16384;
    }
    const QByteArray before = readAll(target);
    QStringList beside = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (small)
        QVERIFY(small->fill());

    const TestSupport::ChildRun run = runChildOn(what, folder, size, disk == "limit" ? newSize / 2 : -1);
    QVERIFY2(run.finished, qPrintable(run.err));
    const QString reason = disk == "limit" ? kTooLarge : kDiskFull;
    const QString told = what == "export" ? run.err : run.out;
    QVERIFY2(told.contains(reason) && told.contains(QFileInfo(target).fileName()),
             qPrintable(told + run.err));
    QCOMPARE(readAll(target), before);
    QStringList left = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    left.removeAll("filler");
    QCOMPARE(left, beside);
    if (what == "export")
        QCOMPARE(run.exitCode, 1);
    if (what == "invoice")
        QVERIFY2(run.out.contains("modified: 1"), qPrintable(run.out));
    if (what == "goods") {
        // The list shows the file as it still is.
        QVERIFY2(run.out.contains(QStringLiteral("listed: %1\n").arg(size)), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("in memory: %1\n").arg(size)), qPrintable(run.out));
    }

    // With room on the disk the same route saves: what failed above was the disk.
    if (small)
        QVERIFY(QFile::remove(dir.filePath("filler")));
    const TestSupport::ChildRun roomy = runChildOn(what, folder, size, -1);
    QVERIFY2(roomy.finished && roomy.exitCode == 0 && !roomy.out.contains("error:"),
             qPrintable(roomy.out + roomy.err));
    QVERIFY(readAll(target) != before);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc >= 4 && qstrcmp(argv[1], "--child") == 0)
        return runChild(app.arguments());
    TestFullDisk test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fulldisk.moc"
