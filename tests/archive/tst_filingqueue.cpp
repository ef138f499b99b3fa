/*
 * Turns an archive entry into the filing queue's JSON text with FilingQueue::toJson, reads it back
 * with fromJson, and checks that the customer name, rows, notes, amounts and filing time survive.
 * It also checks that cut-off JSON gives no entry. The data rows differ only in the final amount.
 */
#include "archive/FilingQueue.h"

#include <optional>
#include <QTest>

// The filing queue's stored form of an entry, without a window or a database.
class TestFilingQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queuedEntriesSurviveTheirForm_data()
    {
        QTest::addColumn<std::optional<qint64>>("amount");
        // 9,007,199,254,740,993 is 2^53 + 1, which a double cannot hold, so the comparison fails
        // if the amount passes through a double on its way.
        QTest::newRow("beyond double precision") << std::optional<qint64>(9'007'199'254'740'993LL);
        QTest::newRow("negative") << std::optional<qint64>(-125'000);
        // An empty amount must come back empty, not as zero.
        QTest::newRow("beyond the range") << std::optional<qint64>();
    }
    void queuedEntriesSurviveTheirForm()
    {
        QFETCH(std::optional<qint64>, amount);
        ArchiveEntry entry;
        entry.content.number = "۱۲";
        // The quotes and the line break must be escaped in the JSON to come back unchanged.
        entry.content.customerName = "علی \"نقل\"\nدو خط";
        entry.content.notes = "یادداشت";
        entry.content.items = {{"شرح", "۲", "1,000", "2,000", ""}};
        entry.finalAmount = amount;
        entry.rowsTotal = 20'000'000;
        entry.filePath = "/tmp/x.KVT";
        entry.checksum = "ab";
        // Milliseconds and UTC are part of the comparison further down.
        entry.filedAt = QDateTime(QDate(2026, 12, 13), QTime(8, 30, 1, 5), Qt::UTC);
        const std::optional<ArchiveEntry> back = FilingQueue::fromJson(FilingQueue::toJson(entry));
        QVERIFY(back);
        QCOMPARE(back->content.customerName, entry.content.customerName);
        QCOMPARE(back->content.items, entry.content.items);
        QCOMPARE(back->content.notes, entry.content.notes);
        QCOMPARE(back->finalAmount, amount);
        QCOMPARE(back->rowsTotal, entry.rowsTotal);
        QCOMPARE(back->filedAt, entry.filedAt);
        // An object cut off before its end gives no entry at all, not a partial one.
        QVERIFY(!FilingQueue::fromJson("{\"path\": 1"));
    }
};

QTEST_APPLESS_MAIN(TestFilingQueue)
#include "tst_filingqueue.moc"
