/*
 * Tests LookupHistory: entries are added with add(), and match() returns the first entry, in
 * insertion order, that begins with the typed text ignoring case. match() returns an empty string
 * when nothing fits or when the typed text is empty. A separate test checks that add() keeps the
 * first spelling of a word and drops later case-insensitive duplicates and empty strings.
 */
#include "widgets/LookupHistory.h"

#include <QTest>

class TestLookupHistory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void match_data();
    void match();
    void addIgnoresCaseDuplicates();
};

void TestLookupHistory::match_data()
{
    QTest::addColumn<QStringList>("entered");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("prefix ignoring case") << QStringList{"Abcd"} << "ab"
                                          << "Abcd";
    QTest::newRow("first entry in order wins") << QStringList{"apple", "apricot"} << "ap"
                                               << "apple";
    QTest::newRow("later entry when the first does not fit") << QStringList{"apple", "apricot"} << "apr"
                                                             << "apricot";
    QTest::newRow("whole entry typed") << QStringList{"pen"} << "PEN"
                                       << "pen";
    QTest::newRow("no entry begins with it") << QStringList{"pen"} << "x"
                                             << "";
    // Typed text longer than an entry cannot be its prefix, so nothing matches.
    QTest::newRow("typed longer than entry") << QStringList{"pen"} << "pens"
                                             << "";
    QTest::newRow("empty typed part matches nothing") << QStringList{"pen"} << ""
                                                      << "";
    QTest::newRow("persian text") << QStringList{"خودکار آبی"} << "خود"
                                  << "خودکار آبی";
}

void TestLookupHistory::match()
{
    QFETCH(QStringList, entered);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    LookupHistory history;
    for (const QString &text : entered)
        history.add(text);
    // Entries are added in row order, which decides which entry wins when several match.
    QCOMPARE(history.match(typed), expected);
}

void TestLookupHistory::addIgnoresCaseDuplicates()
{
    LookupHistory history;
    history.add("Pen");
    history.add("pen");
    history.add("PEN");
    history.add("");
    history.add("Paper");
    // "Pen" is kept rather than "pen" or "PEN" because it was added first, and the empty string is
    // not stored.
    QCOMPARE(history.entries(), (QStringList{"Pen", "Paper"}));
}

QTEST_APPLESS_MAIN(TestLookupHistory)
#include "tst_lookuphistory.moc"
