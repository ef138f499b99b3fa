#include "invoice/InvoiceDocument.h"
#include "invoice/InvoiceFields.h"
#include "invoice/InvoiceFile.h"
#include "invoice/InvoiceVariables.h"

#include <QBuffer>
#include <QTest>

// The field tables against the file and the printed page: every field the tables describe
// comes back from where they say it goes, and a field that is not declared absent from a
// place has its place there.
class TestFieldTables : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void headerFieldReachesItsPlaces_data();
    void headerFieldReachesItsPlaces();
    void rowFieldReachesItsPlaces_data();
    void rowFieldReachesItsPlaces();
};

using InvoiceFields::HeaderField;
using InvoiceFields::Place;

namespace {

// A text no other field holds, that the file, the page and the archive keep as it is.
QString distinctText(int index)
{
    return QStringLiteral("v%1x").arg(index);
}

// Every header field with its own text, and two rows whose cells differ.
void fillDistinct(InvoiceDocument &document)
{
    const auto fields = InvoiceFields::header();
    for (size_t i = 0; i < fields.size(); ++i)
        document.setText(fields[i].field, distinctText(int(i)));
    QList<InvoiceItem> items(2);
    for (int row = 0; row < 2; ++row) {
        for (int cell = 0; cell < 5; ++cell)
            items[row].cells[size_t(cell)] = QStringLiteral("r%1c%2").arg(row).arg(cell);
    }
    document.items()->setItems(items);
}

// The document after its content went to the bytes of a file and was read back.
void throughTheFile(const InvoiceDocument &source, InvoiceDocument &target)
{
    QByteArray bytes = InvoiceFile::encode(source.content());
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    InvoiceContent content;
    InvoiceFile::Reader reader;
    QVERIFY2(reader.read(&buffer, content), qPrintable(reader.errorString()));
    target.load(content, reader.recordsRead(), false);
}

} // namespace

void TestFieldTables::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestFieldTables::headerFieldReachesItsPlaces_data()
{
    QTest::addColumn<int>("index");
    const auto fields = InvoiceFields::header();
    for (size_t i = 0; i < fields.size(); ++i)
        QTest::newRow(qPrintable(InvoiceFields::title(fields[i]))) << int(i);
}

void TestFieldTables::headerFieldReachesItsPlaces()
{
    QFETCH(int, index);
    const HeaderField &field = InvoiceFields::header()[size_t(index)];
    QCOMPARE(InvoiceFields::indexOf(field.field), index);
    const QString value = distinctText(index);
    InvoiceDocument document;
    fillDistinct(document);

    // The file.
    const bool inFile = !field.absentFrom.testFlag(Place::File);
    QCOMPARE(field.record > 0, inFile);
    QCOMPARE(field.slot != nullptr, inFile);
    if (inFile) {
        QVERIFY(field.member);
        InvoiceDocument reread;
        throughTheFile(document, reread);
        QCOMPARE(reread.text(field.field), value);
    }

    // The printed page, by the name the templates ask for.
    const bool printed = !field.absentFrom.testFlag(Place::Print);
    QCOMPARE(field.printed != InvoiceFields::Printed::None, printed);
    QCOMPARE(field.printedName != nullptr, printed);
    if (printed) {
        const InvoiceView view = document.printedView(false, false);
        const std::optional<QString> shown =
            resolveInvoiceVariable(view, QString::fromLatin1(field.printedName), 0);
        QVERIFY2(shown, field.printedName);
        QVERIFY2(shown->contains(value), qPrintable(*shown));
    }

    // What the invoice keeps for the archive and the filing queue: a field kept in either has
    // a member of the content; their own round trips are the archive's tests.
    const bool archived = !field.absentFrom.testFlag(Place::Archive);
    const bool queued = !field.absentFrom.testFlag(Place::Queue);
    QCOMPARE(field.column != nullptr, archived);
    QCOMPARE(field.queueKey != nullptr, queued);
    if (field.keyColumn)
        QVERIFY(archived);
    if (archived || queued || inFile) {
        QVERIFY(field.member);
        QCOMPARE(document.content().*field.member, value);
    } else {
        QVERIFY(!field.member);
    }
}

void TestFieldTables::rowFieldReachesItsPlaces_data()
{
    QTest::addColumn<int>("index");
    const auto fields = InvoiceFields::rows();
    for (size_t i = 0; i < fields.size(); ++i)
        QTest::newRow(qPrintable(InvoiceFields::title(fields[i]))) << int(i);
}

void TestFieldTables::rowFieldReachesItsPlaces()
{
    QFETCH(int, index);
    const InvoiceFields::RowField &field = InvoiceFields::rows()[size_t(index)];
    QVERIFY(field.slot);
    QVERIFY(field.column);
    InvoiceDocument document;
    document.setAutoMultiply(false);
    fillDistinct(document);
    InvoiceDocument reread;
    reread.setAutoMultiply(false);
    throughTheFile(document, reread);
    QCOMPARE(reread.items()->rowCount(), 2);
    const InvoiceView view = document.printedView(false, false);
    for (int row = 0; row < 2; ++row) {
        const QString value = QStringLiteral("r%1c%2").arg(row).arg(field.cell);
        QCOMPARE(reread.items()->cell(row, field.cell + 1), value);
        QCOMPARE(resolveInvoiceVariable(view, QStringLiteral("C%1").arg(field.cell + 1), row), value);
    }
}

QTEST_GUILESS_MAIN(TestFieldTables)
#include "tst_fieldtables.moc"
