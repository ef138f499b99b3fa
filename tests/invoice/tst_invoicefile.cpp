/*
 * Checks InvoiceFile's fixed-record format with Qt Test. The Writer and encode produce 265-byte
 * records: a header, an amounts record, then one per item. Each record holds five fields at fixed
 * offsets, stored as a length byte followed by text. The Reader and loadFromFile turn such bytes
 * back into InvoiceContent. Helpers build expected records byte by byte, so the cases check the
 * exact layout, cutting to field widths, characters the file cannot hold, damaged or short input,
 * and saveToFile leaving an existing file as it was when writing fails.
 */
#include "invoice/InvoiceFile.h"
#include "support/FailingDevice.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// ASCII content, so each field's bytes can be written out by hand; the notes carry a line break
// and the second item an empty note.
InvoiceContent sample()
{
    InvoiceContent content;
    content.customerName = "Sara";
    content.address = "Tehran";
    content.number = "57";
    content.date = "1390/11/04";
    content.company = "Mehr";
    content.discount = "500";
    content.costs = "20";
    content.status = "paid";
    content.notes = "line one\nline two";
    content.items = {{"Pen", "3", "1500", "4500", "blue"}, {"Ink", "2", "250", "500", ""}};
    return content;
}

// Length byte and text at a field's place.
void field(QByteArray &record, int offset, const QByteArray &text)
{
    // One byte holds the length; replacing an equal-length span overwrites in place, so the record
    // keeps its size.
    record[offset] = char(text.size());
    record.replace(offset + 1, text.size(), text);
}

QByteArray blankRecord()
{
    // The filler each record after the header starts from: the long slots at 0 and 71 hold 20
    // spaces, the short slots at 142, 183 and 224 hold 10, and each length byte matches. The
    // header instead starts as all zeros.
    QByteArray record(265, '\0');
    field(record, 0, QByteArray(20, ' '));
    field(record, 71, QByteArray(20, ' '));
    field(record, 142, QByteArray(10, ' '));
    field(record, 183, QByteArray(10, ' '));
    field(record, 224, QByteArray(10, ' '));
    return record;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, which the comparisons then fail against.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestInvoiceFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writesTheRecordFormatByteForByte();
    void roundTripThroughABuffer();
    void textsAreCutToTheirFields();
    void persianKeyboardTextSurvives();
    void bestFitsAreCutWholeAtTheFieldEnd();
    void lostCharactersByField_data();
    void lostCharactersByField();
    void lostCharactersNotice();
    void fileSizes_data();
    void fileSizes();
    void lengthBytesBeyondTheFieldAreClamped();
    void anyBytesOpenWithoutACrash();
    void missingAndTruncatedFiles();
    void largeFilesAreRefused();
    void failingWriteKeepsThePreviousFile();
    void unwritablePlaces_data();
    void unwritablePlaces();
};

void TestInvoiceFile::writesTheRecordFormatByteForByte()
{
    // Header fields are customer, address, number, date and company at offsets 0, 71, 142, 183 and
    // 224; slots are 1 + 70 bytes for the first two and 1 + 40 for the rest, adding up to 265.
    QByteArray header(265, '\0');
    field(header, 0, "Sara");
    field(header, 71, "Tehran");
    field(header, 142, "57");
    field(header, 183, "1390/11/04");
    field(header, 224, "Mehr");
    // Discount, an unused long slot left as filler, costs, status, and notes, with the note's line
    // break stored as CR LF.
    QByteArray amounts = blankRecord();
    field(amounts, 0, "500");
    field(amounts, 142, "20");
    field(amounts, 183, "paid");
    field(amounts, 224, "line one\r\nline two");
    // Item slots hold description, note, quantity, price and total, which differs from the order
    // of the item's own columns.
    QByteArray pen = blankRecord();
    field(pen, 0, "Pen");
    field(pen, 71, "blue");
    field(pen, 142, "3");
    field(pen, 183, "1500");
    field(pen, 224, "4500");
    QByteArray ink = blankRecord();
    field(ink, 0, "Ink");
    // An empty note writes length 0 while the filler spaces stay behind it.
    field(ink, 71, "");
    field(ink, 142, "2");
    field(ink, 183, "250");
    field(ink, 224, "500");
    const QByteArray expected = header + amounts + pen + ink;

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    InvoiceFile::Writer writer;
    QVERIFY(writer.write(&buffer, sample()));
    // Four records: header, amounts and two items.
    QCOMPARE(buffer.data().size(), 4 * 265);
    QCOMPARE(buffer.data(), expected);
    // Long2 of the amounts record is the blank record's 20 blanks.
    QCOMPARE(buffer.data().mid(265 + 71, 21), QByteArray(1, 20) + QByteArray(20, ' '));
}

void TestInvoiceFile::roundTripThroughABuffer()
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    InvoiceFile::Writer writer;
    QVERIFY(writer.write(&buffer, sample()));
    // Rewinds so the reader starts at the header the writer just produced.
    buffer.seek(0);
    InvoiceContent read;
    InvoiceFile::Reader reader;
    QVERIFY(reader.read(&buffer, read));
    // Header, amounts and both item records.
    QCOMPARE(reader.recordsRead(), 4);
    const InvoiceContent original = sample();
    QCOMPARE(read.customerName, original.customerName);
    QCOMPARE(read.address, original.address);
    QCOMPARE(read.number, original.number);
    QCOMPARE(read.date, original.date);
    QCOMPARE(read.company, original.company);
    QCOMPARE(read.discount, original.discount);
    QCOMPARE(read.costs, original.costs);
    QCOMPARE(read.status, original.status);
    // The CR LF in the file comes back as a single line break.
    QCOMPARE(read.notes, original.notes);
    // Row totals are stored with the items, so they come back as written.
    QCOMPARE(read.items, original.items);
}

void TestInvoiceFile::textsAreCutToTheirFields()
{
    InvoiceContent content = sample();
    // 80, 75 and 45 characters overrun the 70-byte long slots and the 40-byte short slot.
    content.items[0][0] = QString(80, 'd');
    content.customerName = QString(75, 'c');
    content.number = QString(45, '9');
    // Line breaks count: two characters each in the file.
    content.notes = "1234567890\n1234567890\n1234567890\n1234567890";
    QBuffer buffer;
    // encode's bytes serve directly as the reader's input.
    buffer.setData(InvoiceFile::encode(content));
    buffer.open(QIODevice::ReadOnly);
    InvoiceContent read;
    InvoiceFile::Reader reader;
    QVERIFY(reader.read(&buffer, read));
    QCOMPARE(read.items[0][0], QString(70, 'd'));
    QCOMPARE(read.customerName, QString(70, 'c'));
    QCOMPARE(read.number, QString(40, '9'));
    // Three lines of 10 plus CR LF take 36 bytes, leaving four for the last line.
    QCOMPARE(read.notes, QString("1234567890\n1234567890\n1234567890\n1234"));
}

void TestInvoiceFile::persianKeyboardTextSurvives()
{
    InvoiceContent content = sample();
    content.customerName = "فروشگاه کتاب یاس"; // Persian keheh and yeh
    content.items[0][0] = "دفتر ۱۰۰ برگ";
    QBuffer buffer;
    buffer.setData(InvoiceFile::encode(content));
    buffer.open(QIODevice::ReadOnly);
    InvoiceContent read;
    InvoiceFile::Reader reader;
    QVERIFY(reader.read(&buffer, read));
    // No character of the name became a question mark.
    QVERIFY(!read.customerName.contains('?'));
    // The Persian keheh is kept, while the Persian yeh comes back as the Arabic yeh.
    QCOMPARE(read.customerName, QString("فروشگاه کتاب ياس"));
    // Persian digits come back as ASCII digits.
    QCOMPARE(read.items[0][0], QString("دفتر 100 برگ"));
}

void TestInvoiceFile::bestFitsAreCutWholeAtTheFieldEnd()
{
    // The rial sign takes four bytes: where only two are left it is left out, not cut to "ري".
    InvoiceContent content = sample();
    // 68 + 4 bytes overrun the 70-byte slot, so the name is stored with length 68, while 36 + 4
    // fits the 40-byte number slot exactly.
    content.customerName = QString(68, 'x') + "﷼";
    content.number = QString(36, '9') + "﷼";
    QTemporaryDir folder;
    const QString path = folder.filePath("rial.KVT");
    QString error;
    QVERIFY(InvoiceFile::saveToFile(path, content, &error));
    const QByteArray bytes = readFile(path);
    QCOMPARE(bytes.mid(0, 1 + 68), QByteArray(1, 68) + QByteArray(68, 'x'));
    // The four bytes the case expects for the rial sign.
    const QByteArray rial = QByteArray::fromHex("d1edc7e1");
    QCOMPARE(bytes.mid(142, 1 + 40), QByteArray(1, 40) + QByteArray(36, '9') + rial);
}

void TestInvoiceFile::lostCharactersByField_data()
{
    QTest::addColumn<InvoiceContent>("content");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("characters");

    QTest::newRow("all fits") << sample() << QStringList{} << QStringList{};

    // Each of these characters is written with a replacement in the file, so none is reported as
    // lost.
    InvoiceContent mapped = sample();
    mapped.customerName = "خانۀ کتاب";
    mapped.items[0][2] = "۱۲٬۵۰۰﷼";
    QTest::newRow("best fits are no loss") << mapped << QStringList{} << QStringList{};

    // A different character in every field shows which field each name stands for.
    InvoiceContent every = sample();
    // Field names in report order: the five header fields, then the four amounts fields; item
    // columns follow, prefixed by the row number.
    const QStringList header{"نام مشتری",         "آدرس",  "شماره فاکتور", "تاریخ", "نام شرکت", "تخفیف",
                             "هزینه‌ها", "وضعیت", "یادداشت"};
    QString *texts[] = {&every.customerName, &every.address, &every.number, &every.date, &every.company,
                        &every.discount,     &every.costs,   &every.status, &every.notes};
    const QStringList symbols{"☺", "☻", "♠", "♣", "♥", "♦", "♪", "♫", "☼"};
    // Each field gets "a" and one symbol the file cannot hold, so the order of reported characters
    // maps back to the fields.
    for (int i = 0; i < 9; ++i)
        *texts[i] = "a" + symbols.at(i);
    // Only row two is given unstorable text; row one keeps storable values and is absent from the
    // report.
    every.items[1] = {"中", "一", "二", "三", "四"};
    const QStringList row{"ردیف 2، شرح", "ردیف 2، تعداد", "ردیف 2، فی", "ردیف 2، قیمت کل", "ردیف 2، ملاحظات"};
    QTest::newRow("every field by its name")
        << every << header + row << symbols + QStringList{"中", "一", "二", "三", "四"};

    InvoiceContent twice = sample();
    twice.customerName = "☺ x ☺ 中";
    twice.items[0][0] = "قلم 😀";
    // A field lists each lost character once, in order of first appearance, and item rows are
    // named from 1.
    QTest::newRow("characters once each, rows counted from one")
        << twice << QStringList{"نام مشتری", "ردیف 1، شرح"} << QStringList{"☺中", "😀"};

    InvoiceContent cut = sample();
    // The smiley falls past 70 bytes and is cut, so it is not reported; of the two status symbols
    // only the first lands inside the 40 bytes.
    cut.customerName = QString(70, 'x') + "☺";
    cut.status = QString(39, 's') + "♪♫";
    cut.notes = QString(38, 'n') + "\n☺"; // the line break takes the last two bytes
    QTest::newRow("only what fits the field counts") << cut << QStringList{"وضعیت"} << QStringList{"♪"};
}

void TestInvoiceFile::lostCharactersByField()
{
    QFETCH(InvoiceContent, content);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, characters);
    QStringList gotFields;
    QStringList gotCharacters;
    // Collects field names and characters in the order they are reported.
    for (const LostCharacters &lost : InvoiceFile::lostCharacters(content)) {
        gotFields.append(lost.field);
        gotCharacters.append(lost.characters);
    }
    QCOMPARE(gotFields, fields);
    QCOMPARE(gotCharacters, characters);
}

void TestInvoiceFile::lostCharactersNotice()
{
    // No losses give no notice at all.
    QCOMPARE(InvoiceFile::lostCharactersNotice({}), QString());
    // The notice names each field on its own line with its characters between «»; the mark U+0670
    // is given by its code point instead.
    QCOMPARE(
        InvoiceFile::lostCharactersNotice({{"نام مشتری", "☺\u0670"}, {"ردیف 3، شرح", "中"}}),
        QString(
            "فاکتور ذخیره شد، ولی این نویسه‌ها در پرونده فاکتور جایی ندارند "
            "و به جای هر یک «?» نوشته شد:\n"
            "نام مشتری: «☺»، U+0670\n"
            "ردیف 3، شرح: «中»"));
}

void TestInvoiceFile::fileSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("items");
    // Bytes after the last whole record: the reader opens such a file but tells it was cut.
    QTest::addColumn<int>("cutBytes");
    // The full file is 1325 bytes, five records. From 530 bytes on, floor(size / 265) − 2 items
    // are kept and the remainder is reported as cut: 1000 = 3 × 265 + 205 gives one item and 205
    // cut bytes. Fewer than two whole records fail to open.
    QTest::newRow("two records") << 530 << true << 0 << 0;
    QTest::newRow("an item and a piece") << 1000 << true << 1 << 205;
    QTest::newRow("three items") << 1325 << true << 3 << 0;
    QTest::newRow("cut one byte into a row") << 531 << true << 0 << 1;
    QTest::newRow("cut one byte before the end") << 1324 << true << 2 << 264;
    QTest::newRow("one record") << 265 << false << 0 << 0;
    QTest::newRow("a piece of a record") << 100 << false << 0 << 100;
    QTest::newRow("empty") << 0 << false << 0 << 0;
}

void TestInvoiceFile::fileSizes()
{
    QFETCH(int, size);
    QFETCH(bool, opens);
    QFETCH(int, items);
    QFETCH(int, cutBytes);
    InvoiceContent content = sample();
    // A third item makes five records, so every cut size falls inside the file.
    content.items.append({"Box", "1", "1", "1", ""});
    QByteArray bytes = InvoiceFile::encode(content);
    QCOMPARE(bytes.size(), 1325);
    bytes.truncate(size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    InvoiceContent read;
    InvoiceFile::Reader reader;
    QCOMPARE(reader.read(&buffer, read), opens);
    QCOMPARE(read.items.size(), items);
    QCOMPARE(reader.cutBytes(), qint64(cutBytes));
    // Even when the read fails, a whole header record is taken in.
    if (size >= 265)
        QCOMPARE(read.customerName, QString("Sara"));
}

void TestInvoiceFile::lengthBytesBeyondTheFieldAreClamped()
{
    QByteArray bytes = InvoiceFile::encode(sample());
    // 0xFF exceeds the 70-byte slot and 200 the 40-byte one; the reader takes each at its slot's
    // width.
    bytes[0] = char(0xFF);  // Long1 of the header
    bytes[142] = char(200); // Short1 of the header
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    InvoiceContent read;
    InvoiceFile::Reader reader;
    QVERIFY(reader.read(&buffer, read));
    // Sara followed by the rest of its slot, 70 characters in all.
    QCOMPARE(read.customerName.size(), 70);
    QVERIFY(read.customerName.startsWith("Sara"));
    QCOMPARE(read.number.size(), 40);
}

void TestInvoiceFile::anyBytesOpenWithoutACrash()
{
    // A fixed seed makes the 200 random inputs the same on every run.
    QRandomGenerator random(20261212);
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes(int(random.bounded(0, 3000)), '\0');
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        InvoiceContent read;
        InvoiceFile::Reader reader;
        // Opening depends on size alone: 530 bytes or more hold a header and an amounts record,
        // whatever the bytes are.
        QCOMPARE(reader.read(&buffer, read), bytes.size() >= 530);
        // Items are the whole records after the first two, e.g. 1000 bytes → 3 records → one item.
        QCOMPARE(read.items.size(), bytes.size() >= 530 ? bytes.size() / 265 - 2 : 0);
        for (const auto &item : read.items) {
            // No text exceeds the longest slot, whatever the length bytes say.
            for (const QString &text : item)
                QVERIFY(text.size() <= 70);
        }
    }
}

void TestInvoiceFile::missingAndTruncatedFiles()
{
    QTemporaryDir folder;
    InvoiceContent read;
    int records = -1;
    QString error;
    // A missing file fails with a message and reports zero records read.
    QVERIFY(!InvoiceFile::loadFromFile(folder.filePath("missing.KVT"), read, &records, &error));
    QCOMPARE(records, 0);
    QVERIFY(!error.isEmpty());

    const QString truncated = folder.filePath("short.KVT");
    // 300 bytes hold one whole record and 35 bytes of the next.
    QVERIFY(writeFile(truncated, InvoiceFile::encode(sample()).left(300)));
    QVERIFY(!InvoiceFile::loadFromFile(truncated, read, &records, &error));
    QCOMPARE(records, 1);
    // The header read before the failure still reaches the caller.
    QCOMPARE(read.customerName, QString("Sara"));
}

void TestInvoiceFile::largeFilesAreRefused()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("huge.KVT");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Extends the file to one record past the limit without writing content; the block closes
        // the file before it is loaded.
        QVERIFY(file.resize(InvoiceFile::MaxFileSize + 265));
    }
    InvoiceContent read;
    int records = -1;
    QString error;
    QVERIFY(!InvoiceFile::loadFromFile(path, read, &records, &error));
    // The size alone refuses the file: no record is read and no items appear.
    QCOMPARE(records, 0);
    QVERIFY(read.items.isEmpty());
}

void TestInvoiceFile::failingWriteKeepsThePreviousFile()
{
    FailingDevice device(600);
    InvoiceFile::Writer writer;
    // The writer fails on this device and passes on the device's error text.
    QVERIFY(!writer.write(&device, sample()));
    QCOMPARE(writer.errorString(), QString("disk full"));

    QTemporaryDir folder;
    const QString path = folder.filePath("invoice.KVT");
    QVERIFY(writeFile(path, "the previous invoice"));
    QString error;
    // Replaces the default writer for this call: it puts 400 bytes of a real invoice into the
    // target, then reports failure.
    const auto halfThenFail = [](QIODevice *target, const InvoiceContent &content, QString *why) {
        target->write(InvoiceFile::encode(content).left(400));
        *why = QStringLiteral("disk full");
        return false;
    };
    QVERIFY(!InvoiceFile::saveToFile(path, sample(), &error, halfThenFail));
    QCOMPARE(error, QString("disk full"));
    // The failed save leaves the existing file's bytes as they were.
    QCOMPARE(readFile(path), QByteArray("the previous invoice"));
    // No other file is left behind in the folder.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"invoice.KVT"});

    QVERIFY(InvoiceFile::saveToFile(path, sample(), &error));
    // With the default writer the file holds exactly encode's bytes.
    QCOMPARE(readFile(path), InvoiceFile::encode(sample()));
}

void TestInvoiceFile::unwritablePlaces_data()
{
    QTest::addColumn<QString>("relative");
    // A missing parent folder, a parent that is a plain file, and a target that is itself a
    // folder.
    QTest::newRow("missing folder") << "no/such/folder/x.KVT";
    QTest::newRow("folder is a file") << "plain.txt/x.KVT";
    QTest::newRow("name is a folder") << "folder.KVT";
}

void TestInvoiceFile::unwritablePlaces()
{
    QFETCH(QString, relative);
    QTemporaryDir folder;
    // Both exist in every case so the last two places can be tried.
    QVERIFY(writeFile(folder.filePath("plain.txt"), "x"));
    QVERIFY(QDir(folder.path()).mkdir("folder.KVT"));
    QString error;
    QVERIFY(!InvoiceFile::saveToFile(folder.filePath(relative), sample(), &error));
    // Each failure comes with a message.
    QVERIFY(!error.isEmpty());
}

// Runs the cases without creating any application object.
QTEST_APPLESS_MAIN(TestInvoiceFile)
#include "tst_invoicefile.moc"
