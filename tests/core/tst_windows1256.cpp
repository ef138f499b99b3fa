/*
 * Tests the Windows1256 codec that invoice and goods files are written in. Each windows1256 row
 * checks encode, decode of the expected bytes, roundTrip and unmappable against one text, so the
 * decoded bytes and the round trip must agree. The capacity rows check the encode and unmappable
 * overloads that stop at a byte limit, and listedCharacters checks how lost characters are
 * formatted for the user.
 */
#include "core/Windows1256.h"

#include <QTest>

// The code page of invoice and goods files: what each character is written as, what is cut
// at a field's end, and how lost characters are named to the user.
class TestWindows1256 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void windows1256_data();
    void windows1256();
    void windows1256Capacity_data();
    void windows1256Capacity();
    void listedCharacters_data();
    void listedCharacters();
};

void TestWindows1256::windows1256_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // The text that decoding the bytes gives, which is also what roundTrip of the input must
    // return; it can differ from the input where a character was substituted.
    QTest::addColumn<QString>("back");
    // The characters unmappable reports as lost; substitutions and dropped marks are not counted.
    QTest::addColumn<QString>("lost");
    // Expected bytes are written as hex where escapes would be hard to read.
    const auto hex = [](const char *digits) { return QByteArray::fromHex(digits); };
    QTest::newRow("ascii date") << "1390/11/04" << QByteArray("1390/11/04") << "1390/11/04"
                                << "";
    // The round trip is not always identity: this letter comes back as a different one, while
    // keheh in the next row survives unchanged.
    QTest::newRow("persian yeh as arabic yeh") << "ی" << QByteArray("\xED") << "ي"
                                               << "";
    QTest::newRow("keheh kept") << "ک" << QByteArray("\x98") << "ک"
                                << "";
    QTest::newRow("arabic kaf") << "ك" << QByteArray("\xDF") << "ك"
                                << "";
    QTest::newRow("persian digits as ascii") << "۰۱۴۹" << QByteArray("0149") << "0149"
                                             << "";
    QTest::newRow("arabic-indic digits as ascii") << "٠٣٤٩" << QByteArray("0349") << "0349"
                                                  << "";
    QTest::newRow("heh with yeh above as heh") << "خانۀ" << hex("ce c7 e4 e5") << "خانه"
                                               << "";
    // The rial sign expands to several bytes: two digit bytes plus four for the sign gives six.
    QTest::newRow("rial sign as the word") << "۵۰﷼" << hex("35 30 d1 ed c7 e1") << "50ريال"
                                           << "";
    QTest::newRow("decimal separator") << "۲٫۵" << QByteArray("2.5") << "2.5"
                                       << "";
    QTest::newRow("thousands separator") << "۱٬۰۰۰" << QByteArray("1,000") << "1,000"
                                         << "";
    QTest::newRow("arabic percent sign") << "۹٪" << QByteArray("9%") << "9%"
                                         << "";
    QTest::newRow("arabic star") << "٭" << QByteArray("*") << "*"
                                 << "";
    QTest::newRow("alef wasla") << "ٱ" << QByteArray("\xC7") << "ا"
                                << "";
    // A combining mark after a base letter joins with it into one precomposed byte when the code
    // page has that letter.
    QTest::newRow("alef and hamza above join") << "ا\u0654" << QByteArray("\xC3") << "أ"
                                               << "";
    QTest::newRow("alef and hamza below join") << "ا\u0655" << QByteArray("\xC5") << "إ"
                                               << "";
    QTest::newRow("alef and madda join") << "ا\u0653" << QByteArray("\xC2") << "آ"
                                         << "";
    QTest::newRow("waw and hamza above join") << "و\u0654" << QByteArray("\xC4") << "ؤ"
                                              << "";
    QTest::newRow("persian yeh and hamza above join") << "ی\u0654" << QByteArray("\xC6") << "ئ"
                                                      << "";
    // A mark that cannot join with the letter before it is dropped with no '?' and is not reported
    // lost; the same holds for a mark with no letter before it.
    QTest::newRow("hamza above after heh left out") << "خانه\u0654" << hex("ce c7 e4 e5") << "خانه"
                                                    << "";
    QTest::newRow("hamza with no letter before left out") << "\u0654ب" << QByteArray("\xC8") << "ب"
                                                          << "";
    // After an unmappable character the mark is not joined or reported on its own: the pair
    // becomes a single '?' and only the base is listed as lost.
    QTest::newRow("mark after an unmappable character not joined") << "☺\u0654" << QByteArray("?") << "?"
                                                                   << "☺";
    QTest::newRow("latin letter and acute accent join") << "e\u0301" << QByteArray("\xE9") << "é"
                                                        << "";
    // A mark after an encodable letter that forms no code-page letter becomes its own '?' and is
    // reported lost.
    QTest::newRow("accent that makes no letter of the code page") << "a\u0308" << QByteArray("a?") << "a?"
                                                                  << "\u0308";
    // Presentation forms and ligatures decompose into their base letters, so one character can
    // give several bytes.
    QTest::newRow("lam-alef ligature") << "\uFEFB" << hex("e1 c7") << "لا"
                                       << "";
    QTest::newRow("final alef form") << "\uFE8E" << QByteArray("\xC7") << "ا"
                                     << "";
    QTest::newRow("final persian yeh form") << "\uFBFD" << QByteArray("\xED") << "ي"
                                            << "";
    QTest::newRow("allah ligature") << "\uFDF2" << hex("c7 e1 e1 e5") << "الله"
                                    << "";
    // When the decomposed letters do not fit, the form itself becomes one '?' and is reported
    // lost.
    QTest::newRow("presentation form whose letters do not fit") << "\uFB2E" << QByteArray("?") << "?"
                                                                << "\uFB2E";
    QTest::newRow("narrow no-break space") << "a\u202Fb"
                                           << QByteArray("a\xA0"
                                                         "b")
                                           << "a\u00A0b"
                                           << "";
    QTest::newRow("thin space") << "a\u2009b" << QByteArray("a b") << "a b"
                                << "";
    // Zero-width characters and the byte-order mark are dropped, while the zero width non-joiner
    // in the next row but one is kept as a byte.
    QTest::newRow("zero width space and word joiner") << "a\u200B\u2060b" << QByteArray("ab") << "ab"
                                                      << "";
    QTest::newRow("byte-order mark") << "\uFEFFab" << QByteArray("ab") << "ab"
                                     << "";
    QTest::newRow("zero width non-joiner kept") << "می\u200Cروم" << hex("e3 ed 9d d1 e6 e3") << "مي\u200Cروم"
                                                << "";
    QTest::newRow("hyphens") << "\u2010\u2011\u2012" << QByteArray("---") << "---"
                             << "";
    QTest::newRow("minus sign") << "\u22125" << QByteArray("-5") << "-5"
                                << "";
    QTest::newRow("horizontal bar as em dash") << "\u2015" << QByteArray("\x97") << "\u2014"
                                               << "";
    QTest::newRow("reversed quotation marks") << "\u201Bx\u201F" << QByteArray("\x91x\x93") << "\u2018x\u201C"
                                              << "";
    QTest::newRow("primes") << "2\u2032 3\u2033" << QByteArray("2' 3\"") << "2' 3\""
                            << "";
    // Only the first character is lost: the second has its own byte in the code page.
    QTest::newRow("unmappable becomes ?") << "中€" << QByteArray("?\x80") << "?€"
                                          << "中";
    // The emoji is a surrogate pair of two UTF-16 units but yields one '?' and is listed once.
    QTest::newRow("emoji is one ?") << "a😀b" << QByteArray("a?b") << "a?b"
                                    << "😀";
    // Lost characters are listed once each, in the order they first appear.
    QTest::newRow("each lost character reported once") << "☺x☺中☺" << QByteArray("?x???") << "?x???"
                                                       << "☺中";
    QTest::newRow("substitute control kept")
        << QString(QChar(0x1A)) << QByteArray("\x1A") << QString(QChar(0x1A)) << "";
}

void TestWindows1256::windows1256()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, back);
    QFETCH(QString, lost);
    QCOMPARE(Windows1256::encode(text), bytes);
    QCOMPARE(Windows1256::decode(bytes), back);
    QCOMPARE(Windows1256::roundTrip(text), back);
    QCOMPARE(Windows1256::unmappable(text), lost);
}

void TestWindows1256::windows1256Capacity_data()
{
    // The capacity is a byte limit for the field the text is written into.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("lost");
    const QByteArray rial = QByteArray::fromHex("d1edc7e1");
    QTest::newRow("cut after the last whole character") << "abcdef" << 4 << QByteArray("abcd") << "";
    // The sign takes four bytes, so two letters plus the sign need exactly six.
    QTest::newRow("rial sign that fits") << "ab﷼" << 6 << "ab" + rial << "";
    // With five bytes the sign would be cut in two, so it is left out whole, and encoding stops
    // there: 'c' is not written although it would fit.
    QTest::newRow("rial sign not cut in two") << "ab﷼c" << 5 << QByteArray("ab") << "";
    // The mark joins with the alef into one byte, so two bytes hold all three characters.
    QTest::newRow("a joining mark needs no room") << "با\u0654" << 2 << QByteArray("\xC8\xC3") << "";
    QTest::newRow("lost within the field") << "ab☺c" << 3 << QByteArray("ab?") << "☺";
    // A character beyond the capacity is cut off and not reported, while one inside it becomes '?'
    // and is lost, as in the row before.
    QTest::newRow("cut off, not lost") << "abc☺" << 3 << QByteArray("abc") << "";
    // With no room nothing is written and nothing is lost.
    QTest::newRow("no room at all") << "☺" << 0 << QByteArray() << "";
}

void TestWindows1256::windows1256Capacity()
{
    QFETCH(QString, text);
    QFETCH(int, capacity);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, lost);
    QCOMPARE(Windows1256::encode(text, capacity), bytes);
    QCOMPARE(Windows1256::unmappable(text, capacity), lost);
}

void TestWindows1256::listedCharacters_data()
{
    QTest::addColumn<QString>("characters");
    QTest::addColumn<QString>("shown");
    // Visible characters are wrapped in guillemets and separated by the Persian comma and a space.
    QTest::newRow("visible characters quoted") << "☺😀"
                                               << "«☺»، «😀»";
    // Invisible characters such as combining marks, separators and controls are shown by U+ and
    // their code instead of being quoted.
    QTest::newRow("invisible ones by their code") << "\u0308\u2028\u0001x"
                                                  << "U+0308، U+2028، U+0001، «x»";
    // Listing goes by code point, not UTF-16 unit: a character outside the BMP is shown with all
    // five hex digits.
    QTest::newRow("codes beyond four digits") << QString::fromUcs4(U"\U000E0001") << "U+E0001";
    QTest::newRow("nothing") << ""
                             << "";
}

void TestWindows1256::listedCharacters()
{
    QFETCH(QString, characters);
    QFETCH(QString, shown);
    QCOMPARE(Windows1256::listed(characters), shown);
}

QTEST_APPLESS_MAIN(TestWindows1256)
#include "tst_windows1256.moc"
