#include "archive/Archive.h"
#include "archive/Database.h"
#include "archive/FilingQueue.h"
#include "invoice/InvoiceFields.h"
#include "support/BothEngines.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// The field tables against the archive and the filing queue: every field the tables send there
// comes back, on both engines, and entries the queue wrote before still read.
class TestArchiveFields : public QObject
{
    Q_OBJECT

private:
    TestSupport::BothEngines m_engines{"fields"};

private Q_SLOTS:
    void initTestCase() { m_engines.start(); }
    void cleanupTestCase() { m_engines.stop(); }
    void everyFieldComesBackFromTheArchive_data() { TestSupport::BothEngines::addEngines(); }
    void everyFieldComesBackFromTheArchive();
    void everyFieldComesBackFromTheQueue();
    void queuedEntryOfEarlierVersionsReads();
};

using InvoiceFields::Place;

namespace {

// Each field and cell with a text no other holds; a field the archive or the queue does not
// keep holds nothing.
ArchiveEntry distinctEntry()
{
    ArchiveEntry entry;
    const auto fields = InvoiceFields::header();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].member)
            entry.content.*fields[i].member = QStringLiteral("v%1x").arg(i);
    }
    for (int row = 0; row < 2; ++row) {
        std::array<QString, 5> cells;
        for (int cell = 0; cell < 5; ++cell)
            cells[size_t(cell)] = QStringLiteral("r%1c%2").arg(row).arg(cell);
        entry.content.items.append(cells);
    }
    entry.finalAmount = 10'000;
    entry.rowsTotal = 10'000;
    entry.filePath = QStringLiteral("/fields/1.KVT");
    entry.checksum = QStringLiteral("c1");
    entry.filedAt = QDateTime(QDate(2026, 12, 13), QTime(8, 30), Qt::UTC);
    return entry;
}

// Each field's text in got as in sent, for the fields kept in place.
void compareFields(const InvoiceContent &got, const InvoiceContent &sent, Place place)
{
    for (const InvoiceFields::HeaderField &field : InvoiceFields::header()) {
        if (field.absentFrom.testFlag(place))
            continue;
        QVERIFY2(field.member, field.title);
        QVERIFY2(got.*field.member == sent.*field.member,
                 qPrintable(QStringLiteral("%1: «%2», not «%3»")
                                .arg(InvoiceFields::title(field), got.*field.member, sent.*field.member)));
    }
    QCOMPARE(got.items, sent.items);
}

} // namespace

void TestArchiveFields::everyFieldComesBackFromTheArchive()
{
    Database db;
    QString error;
    const QString url = m_engines.freshUrl(&error);
    QVERIFY2(!url.isEmpty(), qPrintable(error));
    QVERIFY2(db.open(url), qPrintable(db.errorString()));
    Archive archive(db);
    ArchiveEntry entry = distinctEntry();
    QVERIFY2(archive.fileInvoice(entry), qPrintable(archive.errorString()));
    // Filed again under the same path, every field takes the new text.
    for (const InvoiceFields::HeaderField &field : InvoiceFields::header()) {
        if (field.member)
            entry.content.*field.member += QStringLiteral("+");
    }
    entry.content.items.removeLast();
    entry.checksum = QStringLiteral("c2");
    QVERIFY2(archive.fileInvoice(entry), qPrintable(archive.errorString()));

    const auto found = archive.search({});
    QVERIFY2(found, qPrintable(archive.errorString()));
    QCOMPARE(found->size(), 1);
    QCOMPARE(found->first().rowCount, 1);
    const std::optional<InvoiceContent> back = archive.content(found->first().id);
    QVERIFY2(back, qPrintable(archive.errorString()));
    compareFields(*back, entry.content, Place::Archive);
}

void TestArchiveFields::everyFieldComesBackFromTheQueue()
{
    const ArchiveEntry entry = distinctEntry();
    const std::optional<ArchiveEntry> back = FilingQueue::fromJson(FilingQueue::toJson(entry));
    QVERIFY(back);
    compareFields(back->content, entry.content, Place::Queue);
}

void TestArchiveFields::queuedEntryOfEarlierVersionsReads()
{
    // Entries wait in the queue across versions of the program: one written before must read,
    // and is written back the same way.
    const QByteArray stored =
        R"({"address":"a","checksum":"ab","company":"co","costs":"5","customer":"cu","date":"1403/01/02",)"
        R"("discount":"3","filedAt":"2026-12-13T08:30:01.005Z","finalAmount":"-125000","notes":"n1\nn2",)"
        R"("number":"12","path":"/tmp/x.KVT","rows":[["d","q","p","t","r"]],"rowsTotal":null,"status":"s"})";
    const std::optional<ArchiveEntry> entry = FilingQueue::fromJson(stored);
    QVERIFY(entry);
    const InvoiceContent &content = entry->content;
    QCOMPARE(content.address, QString("a"));
    QCOMPARE(content.company, QString("co"));
    QCOMPARE(content.costs, QString("5"));
    QCOMPARE(content.customerName, QString("cu"));
    QCOMPARE(content.date, QString("1403/01/02"));
    QCOMPARE(content.discount, QString("3"));
    QCOMPARE(content.notes, QString("n1\nn2"));
    QCOMPARE(content.number, QString("12"));
    QCOMPARE(content.status, QString("s"));
    QCOMPARE(content.items, (QList<std::array<QString, 5>>{{"d", "q", "p", "t", "r"}}));
    QCOMPARE(entry->finalAmount, std::optional<qint64>(-125'000));
    QCOMPARE(entry->rowsTotal, std::optional<qint64>());
    // Written again, every key keeps its value; a field added since adds its own key.
    const QJsonObject before = QJsonDocument::fromJson(stored).object();
    const QJsonObject after = QJsonDocument::fromJson(FilingQueue::toJson(*entry)).object();
    for (auto key = before.begin(); key != before.end(); ++key)
        QVERIFY2(after.value(key.key()) == key.value(), qPrintable(key.key()));
}

QTEST_GUILESS_MAIN(TestArchiveFields)
#include "tst_archivefields.moc"
