/*
 * Tests GoodsStore on its goods file, a sequence of 48-byte little-endian records. Each record
 * holds a 32-bit code at offset 0, a name length byte at 4 with the name bytes from 5, a 64-bit
 * price at 32 in ten-thousandths, and a 16-bit stock at 40. init deletes the file, so every test
 * starts without one. Tests either write raw records with record() and writeAll() or append Entry
 * texts that the store parses, validates and saves at once. They check the result through the
 * store's list, a second store loading the same file, or the raw bytes.
 */
#include "warehouse/GoodsStore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale persian(QLocale::Persian, QLocale::Iran);

// The texts as typed, in field order; the order count defaults to "0".
GoodsStore::Entry entry(const QString &code, const QString &name, const QString &price, const QString &stock,
                        const QString &count = "0")
{
    return GoodsStore::Entry{code, name, price, stock, count};
}

// Builds one raw record. The name length byte is given apart from the name, so it can claim more
// than 20 characters, and the 0x55 filler fills every byte the fields do not set.
QByteArray record(quint32 code, const QByteArray &name, int nameLength, qint64 price, qint16 stock)
{
    QByteArray bytes(48, '\x55'); // filler that means nothing
    qToLittleEndian<quint32>(code, bytes.data());
    bytes[4] = char(nameLength);
    bytes.replace(5, name.size(), name);
    qToLittleEndian<qint64>(price, bytes.data() + 32);
    qToLittleEndian<qint16>(stock, bytes.data() + 40);
    return bytes;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An empty array when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestGoodsStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void noFileThenFirstAppend();
    void recordsLoadInFileOrder();
    void namesKeepTwentyCharacters();
    void partialRecordKeepsWhatWasRead();
    void priceIsExactToFourPlaces_data();
    void priceIsExactToFourPlaces();
    void priceText_data();
    void priceText();
    void refusedEntriesChangeNothing_data();
    void refusedEntriesChangeNothing();
    void updateAndDelete();
    void purchaseDeductsTheOrderCounts();
    void failedSaveReportsAndKeepsTheList();
    void whereTheFileLives();

private:
    QString m_path;
    QTemporaryDir m_folder;
};

void TestGoodsStore::init()
{
    m_path = m_folder.filePath(QStringLiteral("Data.kvdf"));
    QFile::remove(m_path);
}

void TestGoodsStore::noFileThenFirstAppend()
{
    GoodsStore store(m_path, english);
    QString error;
    QVERIFY(store.load(&error));
    QVERIFY(store.goods().isEmpty());
    // Loading a missing file gives an empty list and does not create the file.
    QVERIFY(!QFile::exists(m_path));
    QVERIFY(store.append(entry("12", "Pen", "2500", "5"), &error));
    QCOMPARE(readAll(m_path).size(), 48);
    // The first append writes exactly one record; code 12 is 0x0c in little-endian order.
    QCOMPARE(readAll(m_path).left(4), QByteArray("\x0c\x00\x00\x00", 4));
}

void TestGoodsStore::recordsLoadInFileOrder()
{
    writeAll(m_path, record(4000000000u, "Pen", 3, 25000000, 5) + record(7, "Ink", 3, 5000, -2));
    GoodsStore store(m_path, english);
    QString error;
    QVERIFY(store.load(&error));
    QCOMPARE(store.goods().size(), 2);
    QCOMPARE(store.goods()[0].Code, 4000000000u);
    QCOMPARE(QString::number(store.goods()[0].Code), QString("4000000000"));
    QCOMPARE(store.goods()[0].Name, QString("Pen"));
    QCOMPARE(store.goods()[0].Price, qint64(25000000));
    QCOMPARE(store.goods()[0].CountEx, qint16(5));
    QCOMPARE(store.goods()[1].Name, QString("Ink"));
    QCOMPARE(store.goods()[1].CountEx, qint16(-2));
    // The order count is not read from the file and starts at 0.
    QCOMPARE(store.goods()[0].Count, qint16(0));
    QCOMPARE(store.goods()[1].Count, qint16(0));
}

void TestGoodsStore::namesKeepTwentyCharacters()
{
    // The length byte claims 30 but only 20 letters are kept.
    writeAll(m_path, record(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 30, 0, 0));
    GoodsStore store(m_path, english);
    QString error;
    QVERIFY(store.load(&error));
    QCOMPARE(store.goods()[0].Name, QString("ABCDEFGHIJKLMNOPQRST"));

    // The 25-digit name is stored as its first 20 digits.
    QVERIFY(store.append(entry("2", "1234567890123456789012345", "1", "1"), &error));
    GoodsStore again(m_path, english);
    QVERIFY(again.load(&error));
    QCOMPARE(again.goods()[1].Name, QString("12345678901234567890"));
    // Typed on a Persian keyboard, stored in the code page's letters, read back readable.
    QVERIFY(again.append(entry("3", "خودکار آبی", "1", "1"), &error));
    GoodsStore persianNames(m_path, english);
    QVERIFY(persianNames.load(&error));
    // The yeh read back is the Arabic form ي, not the typed Persian ی.
    QCOMPARE(persianNames.goods()[2].Name, QString("خودکار آبي"));
    // The rial sign takes four bytes: whole at the field's end, or left out rather than cut.
    QVERIFY(persianNames.append(entry("4", "1234567890123456﷼x", "1", "1"), &error));
    QVERIFY(persianNames.append(entry("5", "12345678901234567﷼", "1", "1"), &error));
    const QByteArray bytes = readAll(m_path);
    const QByteArray rial = QByteArray::fromHex("d1edc7e1");
    // The fifth record's name field: length 20, then 16 digits and the four rial bytes.
    QCOMPARE(bytes.mid(3 * 48 + 4, 21), char(20) + QByteArray("1234567890123456") + rial);
    // The sixth record's name: 17 digits fit, the rial would make 21 bytes and is dropped, so the
    // length is 17.
    QCOMPARE(bytes.mid(4 * 48 + 4, 18), char(17) + QByteArray("12345678901234567"));
    // The list holds what the file holds.
    QCOMPARE(persianNames.goods()[3].Name, QString("1234567890123456ريال"));
    QCOMPARE(persianNames.goods()[4].Name, QString("12345678901234567"));
}

void TestGoodsStore::partialRecordKeepsWhatWasRead()
{
    // 48 + 20 bytes: one whole record and a broken one.
    writeAll(m_path, record(1, "Pen", 3, 0, 1) + QByteArray(20, '\0'));
    GoodsStore store(m_path, english);
    QString error;
    // Loading fails with the file named, yet the one whole record stays in the list.
    QVERIFY(!store.load(&error));
    QVERIFY(error.contains("Data.kvdf"));
    QCOMPARE(store.goods().size(), 1);
}

void TestGoodsStore::priceIsExactToFourPlaces_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("price");
    QTest::addColumn<qint64>("stored");
    QTest::newRow("1234.5") << "en"
                            << "1234.5" << qint64(12345000);
    QTest::newRow("whole") << "en"
                           << "2500" << qint64(25000000);
    QTest::newRow("rounded to four places") << "en"
                                            << "0.123456" << qint64(1235);
    QTest::newRow("persian separator") << "fa"
                                       << "1234٫5" << qint64(12345000);
    QTest::newRow("negative") << "en"
                              << "-0.5" << qint64(-5000);
}

void TestGoodsStore::priceIsExactToFourPlaces()
{
    QFETCH(QString, locale);
    QFETCH(QString, price);
    QFETCH(qint64, stored);
    GoodsStore store(m_path, locale == "fa" ? persian : english);
    QString error;
    QVERIFY2(store.append(entry("1", "x", price, "1"), &error), qPrintable(error));
    QCOMPARE(store.goods().last().Price, stored);
    // The first record's price field holds the same value as the list.
    QCOMPARE(qFromLittleEndian<qint64>(readAll(m_path).constData() + 32), stored);
}

void TestGoodsStore::priceText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("price");
    QTest::addColumn<QString>("text");
    QTest::newRow("fraction") << "en" << qint64(12345000) << "1234.5";
    QTest::newRow("whole") << "en" << qint64(25000000) << "2500";
    // Trailing zeros are dropped: 5000 becomes 0.5, and 1 becomes 0.0001.
    QTest::newRow("half") << "en" << qint64(5000) << "0.5";
    QTest::newRow("zero") << "en" << qint64(0) << "0";
    QTest::newRow("negative") << "en" << qint64(-25000) << "-2.5";
    QTest::newRow("four places") << "en" << qint64(1) << "0.0001";
    QTest::newRow("persian") << "fa" << qint64(12345000) << "1234٫5";
}

void TestGoodsStore::priceText()
{
    QFETCH(QString, locale);
    QFETCH(qint64, price);
    QFETCH(QString, text);
    QCOMPARE(GoodsStore(m_path, locale == "fa" ? persian : english).priceText(price), text);
}

void TestGoodsStore::refusedEntriesChangeNothing_data()
{
    // The second column is the field name the error message must contain.
    QTest::addColumn<QStringList>("fields"); // code, name, price, stock, count
    QTest::addColumn<QString>("named");
    QTest::newRow("empty code") << QStringList{"", "Pen", "1", "1", "0"} << "کد";
    QTest::newRow("letters in the code") << QStringList{"12a", "Pen", "1", "1", "0"} << "کد";
    QTest::newRow("code beyond 32 bits") << QStringList{"99999999999", "Pen", "1", "1", "0"} << "کد";
    QTest::newRow("price with a group separator") << QStringList{"1", "Pen", "1,500", "1", "0"} << "قیمت";
    QTest::newRow("empty price") << QStringList{"1", "Pen", "", "1", "0"} << "قیمت";
    QTest::newRow("stock beyond 16 bits") << QStringList{"1", "Pen", "1", "40000", "0"} << "موجودی";
    QTest::newRow("negative stock beyond 16 bits") << QStringList{"1", "Pen", "1", "-40000", "0"} << "موجودی";
    QTest::newRow("order count not a number") << QStringList{"1", "Pen", "1", "5", "x"} << "تعداد سفارش";
}

void TestGoodsStore::refusedEntriesChangeNothing()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, named);
    GoodsStore store(m_path, english);
    QString error;
    QVERIFY(store.append(entry("7", "Ink", "3", "4"), &error));
    const QByteArray before = readAll(m_path);
    const GoodsStore::Entry typed = entry(fields[0], fields[1], fields[2], fields[3], fields[4]);
    error.clear();
    QVERIFY(!store.update(0, typed, &error));
    QVERIFY2(error.contains(named), qPrintable(error));
    // The order-count row is tried only with update.
    if (named != "تعداد سفارش") {
        error.clear();
        QVERIFY(!store.append(typed, &error));
        QVERIFY(error.contains(named));
    }
    QCOMPARE(store.goods().size(), 1);
    QCOMPARE(store.goods()[0].Name, QString("Ink"));
    // A refused entry leaves both the list and the file bytes as they were.
    QCOMPARE(readAll(m_path), before);
}

void TestGoodsStore::updateAndDelete()
{
    GoodsStore store(m_path, english);
    QString error;
    for (const char *name : {"a", "b", "c"})
        QVERIFY(store.append(entry("1", name, "1", "1"), &error));
    QVERIFY(store.update(1, entry("9", "B", "2.5", "8", "3"), &error));
    QCOMPARE(store.goods()[1].Code, 9u);
    QCOMPARE(store.goods()[1].Count, qint16(3));
    QVERIFY(store.remove(0, &error));
    QCOMPARE(store.goods().size(), 2);
    QCOMPARE(store.goods()[0].Name, QString("B"));
    QCOMPARE(store.goods()[1].Name, QString("c"));
    // Two records left after the delete, so 96 bytes; the delete rewrote the file.
    QCOMPARE(readAll(m_path).size(), 96);
    // A position past the end is refused and the list keeps its two goods.
    QVERIFY(!store.remove(5, &error)); // no such position
    QCOMPARE(store.goods().size(), 2);
}

void TestGoodsStore::purchaseDeductsTheOrderCounts()
{
    GoodsStore store(m_path, english);
    QString error;
    QVERIFY(store.append(entry("1", "Pen", "1", "5"), &error));
    QVERIFY(store.append(entry("2", "Ink", "1", "4"), &error));
    store.setOrderCount(0, 3);
    QVERIFY(store.buy(&error));
    // Pen's stock 5 less the order of 3 gives 2; Ink, not ordered, keeps 4.
    QCOMPARE(store.goods()[0].CountEx, qint16(2));
    QCOMPARE(store.goods()[1].CountEx, qint16(4));
    GoodsStore again(m_path, english);
    QVERIFY(again.load(&error));
    QCOMPARE(again.goods()[0].CountEx, qint16(2));
    QCOMPARE(again.goods()[1].CountEx, qint16(4));
}

void TestGoodsStore::failedSaveReportsAndKeepsTheList()
{
    // A plain file named blocker stands where the goods file's folder should be, so saving cannot
    // succeed.
    writeAll(m_folder.filePath("blocker"), "x");
    GoodsStore store(m_folder.filePath("blocker/Data.kvdf"), english);
    QString error;
    QVERIFY(!store.append(entry("1", "Pen", "1", "5"), &error));
    QVERIFY(error.contains("Data.kvdf"));
    QVERIFY2(error.contains("پوشه نیست"), qPrintable(error));
    // The refused save leaves the list without the new goods.
    QCOMPARE(store.goods().size(), 0);
}

void TestGoodsStore::whereTheFileLives()
{
    // An existing folder gets Data.kvdf directly inside it.
    QCOMPARE(GoodsStore::defaultPath(m_folder.path()), m_folder.filePath("Data.kvdf"));
    // Test mode keeps QStandardPaths away from the user's real data folders.
    QStandardPaths::setTestModeEnabled(true);
    // A folder that does not exist gives a path under the generic data location instead.
    const QString elsewhere = GoodsStore::defaultPath(m_folder.filePath("no/such/folder"));
    QVERIFY(elsewhere.endsWith("/Quarnel/Tolvex2/Data.kvdf"));
    QVERIFY(elsewhere.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
}

// Runs without any application object.
QTEST_APPLESS_MAIN(TestGoodsStore)
#include "tst_goodsstore.moc"
