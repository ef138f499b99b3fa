/*
 * Table-driven tests for two static KeyTips helpers: accelerator() returns the upper-cased
 * character after a lone '&' in a caption, and assignTips() turns a list of letters into tip
 * labels. Each _data function supplies rows, and its test function compares one call against the
 * expected value.
 */
#include "widgets/KeyTips.h"

#include <QTest>

class TestKeyTips : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void accelerator_data();
    void accelerator();
    void assignTips_data();
    void assignTips();
};

void TestKeyTips::accelerator_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("letter");
    // The '&' may sit inside parentheses at the end of a right-to-left caption.
    QTest::newRow("persian caption, letter at the end") << QString::fromUtf8("ذخيره(&Y)") << "Y";
    QTest::newRow("letter inside") << "A&5"
                                   << "5";
    QTest::newRow("first letter") << "&pdf"
                                  << "P";
    QTest::newRow("no accelerator") << QString::fromUtf8("جديد") << "";
    // "&&" stands for a literal ampersand and marks no letter, and a trailing '&' has no letter
    // after it, so both rows give an empty string.
    QTest::newRow("escaped ampersand is not one") << "a && b"
                                                  << "";
    QTest::newRow("escaped then real") << "a && &b"
                                       << "B";
    QTest::newRow("ampersand at the end") << "ab&"
                                          << "";
}

void TestKeyTips::accelerator()
{
    QFETCH(QString, caption);
    QFETCH(QString, letter);
    QCOMPARE(KeyTips::accelerator(caption), letter);
}

void TestKeyTips::assignTips_data()
{
    QTest::addColumn<QStringList>("letters");
    QTest::addColumn<QStringList>("tips");
    QTest::newRow("all different") << QStringList{"W", "Y", "X"} << QStringList{"W", "Y", "X"};
    // A letter that repeats gets a 1-based number in order of appearance, while letters that
    // appear only once stay as they are.
    QTest::newRow("repeated letters numbered in order")
        << QStringList{"Y", "Z", "Y"} << QStringList{"Y1", "Z", "Y2"};
    QTest::newRow("none") << QStringList{} << QStringList{};
}

void TestKeyTips::assignTips()
{
    QFETCH(QStringList, letters);
    QFETCH(QStringList, tips);
    QCOMPARE(KeyTips::assignTips(letters), tips);
}

QTEST_APPLESS_MAIN(TestKeyTips)
#include "tst_keytips.moc"
