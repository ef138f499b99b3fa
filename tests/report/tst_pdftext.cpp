/*
 * Tests two functions that replace joined letter forms in a PDF's ToUnicode maps with plain
 * letters, rewriting the bytes in place. toUnicodeMap feeds single CMaps to
 * plainLettersInToUnicodeMap, which must keep the byte size, leave ligature codes as they are, and
 * change nothing at all when a block cannot be read or there is no room. wholeFile feeds small
 * PDFs to plainLettersInPdf, which rewrites only an uncompressed stream that a font names as its
 * ToUnicode and whose length agrees. It returns how many maps changed. An empty expected value
 * means the input must come back byte for byte.
 */
#include "report/PdfText.h"

#include <QTest>

using namespace Report;

namespace {

// A ToUnicode map as Qt's PDF engine writes it, around the given blocks.
QByteArray mapWith(const QByteArray &blocks)
{
    // Only the blocks differ between rows; the header and the trailer are the same bytes before
    // and after, so any size change would show up in the blocks.
    return "/CIDInit /ProcSet findresource begin\n"
           "12 dict begin\n"
           "begincmap\n"
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
           "/CMapName /Adobe-Identity-UCS def\n"
           "/CMapType 2 def\n"
           "1 begincodespacerange\n"
           "<0000> <FFFF>\n"
           "endcodespacerange\n" +
           blocks +
           "endcmap\n"
           "CMapName currentdict /CMap defineresource pop\n"
           "end\n"
           "end\n";
}

QByteArray streamObject(int number, const QByteArray &dictionary, const QByteArray &data)
{
    // The stream holds exactly data, so a /Length built by length() below matches it.
    return QByteArray::number(number) + " 0 obj\n<< " + dictionary + " >>\nstream\n" + data +
           "\nendstream\nendobj\n";
}

QByteArray length(const QByteArray &data)
{
    return "/Length " + QByteArray::number(data.size());
}

} // namespace

class TestPdfText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toUnicodeMap_data();
    void toUnicodeMap();
    void wholeFile_data();
    void wholeFile();
};

void TestPdfText::toUnicodeMap_data()
{
    QTest::addColumn<QByteArray>("map");
    QTest::addColumn<QByteArray>("expected"); // empty: left as it was

    // Valid blocks but no CMap around them: the rewrite must not touch them.
    const QByteArray notAMap = "1 beginbfrange\n<0001> <0001> <FEB7>\nendbfrange\n";
    QTest::newRow("joined forms, same length")
        << mapWith("2 beginbfrange\n<0000> <0000> <0000>\n<0001> <0004> [<FEB7> <0631> <FEA3> <FB90> ]\n"
                   "endbfrange\n")
        << mapWith("2 beginbfrange\n<0000> <0000> <0000>\n<0001> <0004> [<0634> <0631> <062D> <06A9> ]\n"
                   "endbfrange\n");
    QTest::newRow("single characters") << mapWith("2 beginbfchar\n<0001> <FEB7>\n<0002> <0631>\nendbfchar\n")
                                       << mapWith("2 beginbfchar\n<0001> <0634>\n<0002> <0631>\nendbfchar\n");
    QTest::newRow("a range of one glyph") << mapWith("1 beginbfrange\n<0005> <0005> <FBFE>\nendbfrange\n")
                                          << mapWith("1 beginbfrange\n<0005> <0005> <06CC>\nendbfrange\n");
    // Inside an array only the non-ligature form is replaced; each ligature entry keeps its place
    // and value.
    QTest::newRow("ligature keeps its code")
        << mapWith("1 beginbfrange\n<0001> <0003> [<FEFC> <FEB7> <FEFB> ]\nendbfrange\n")
        << mapWith("1 beginbfrange\n<0001> <0003> [<FEFC> <0634> <FEFB> ]\nendbfrange\n");
    // Nothing but a ligature means nothing to rewrite, so it reports no change.
    QTest::newRow("only a ligature") << mapWith("1 beginbfchar\n<0001> <FEFC>\nendbfchar\n") << QByteArray();
    // A range counting up from a form needs a destination for each glyph; the room comes
    // from spaces between hex strings, then from line breaks, in any block.
    QTest::newRow("counting range spelled out")
        << mapWith("2 beginbfrange\n<0001> <0002> <FEB7>\n"
                   "<0003> <000A> [<0627> <0628> <062A> <062B> <062C> <062D> <062E> <062F> ]\nendbfrange\n")
        << mapWith("2 beginbfrange\n<0001><0002>[<0634><0634>]\n"
                   "<0003><000A>[<0627><0628><062A><062B><062C> <062D> <062E> <062F> ]\nendbfrange\n");
    // Six bytes are needed: two from the range line's own spaces, four from the spaces inside the
    // bfchar pairs, and two more from line breaks between pairs. Each pair's final line break
    // stays.
    QTest::newRow("room from another block, line breaks last")
        << mapWith("4 beginbfchar\n<0003> <0627>\n<0004> <0628>\n<0005> <062A>\n<0006> <062B>\nendbfchar\n"
                   "1 beginbfrange\n<0001> <0002> <FEB7>\nendbfrange\n")
        << mapWith("4 beginbfchar\n<0003><0627><0004><0628><0005><062A>\n<0006><062B>\nendbfchar\n"
                   "1 beginbfrange\n<0001><0002>[<0634><0634>]\nendbfrange\n");
    // A counting range needs more bytes than its own spaces give, and no other block can give
    // them, so the whole map stays as it was.
    QTest::newRow("no room") << mapWith("1 beginbfrange\n<0001> <0002> <FEB7>\nendbfrange\n") << QByteArray();
    QTest::newRow("no forms") << mapWith("1 beginbfrange\n<0001> <0002> [<0634> <0631> ]\nendbfrange\n")
                              << QByteArray();
    QTest::newRow("not a ToUnicode map") << notAMap << QByteArray();
    // One unreadable token in a block is enough to leave the whole map alone.
    QTest::newRow("unknown token in a block")
        << mapWith("1 beginbfrange\n<0001> <0002> [<FEB7> /x ]\nendbfrange\n") << QByteArray();
    // Codes 0001 to 0003 need three destinations; two means the block is not understood.
    QTest::newRow("array of the wrong size")
        << mapWith("1 beginbfrange\n<0001> <0003> [<FEB7> <0631> ]\nendbfrange\n") << QByteArray();
    QTest::newRow("unfinished block") << mapWith("1 beginbfchar\n<0001> <FEB7>\n") << QByteArray();
}

void TestPdfText::toUnicodeMap()
{
    QFETCH(QByteArray, map);
    QFETCH(QByteArray, expected);
    // Rewritten on a copy, so the result can be checked against the untouched input.
    QByteArray rewritten = map;
    const bool changed = plainLettersInToUnicodeMap(&rewritten);
    // The size holds in every row, so the byte positions of anything after the map stay the same.
    QCOMPARE(rewritten.size(), map.size());
    QCOMPARE(changed, !expected.isEmpty());
    QCOMPARE(rewritten, expected.isEmpty() ? map : expected);
}

void TestPdfText::wholeFile_data()
{
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<QByteArray>("expected"); // empty: left as it was

    const QByteArray before = mapWith("1 beginbfrange\n<0001> <0002> [<FEB7> <FEFC> ]\nendbfrange\n");
    const QByteArray after = mapWith("1 beginbfrange\n<0001> <0002> [<0634> <FEFC> ]\nendbfrange\n");
    // Guards the fixture itself: the rewrite cannot change the size, so the expected file must not
    // either.
    QCOMPARE(before.size(), after.size());
    // Object 2 is named as this font's ToUnicode, which is what marks the stream as a map.
    const QByteArray font = "1 0 obj\n<< /Type /Font /Subtype /Type0 /ToUnicode 2 0 R >>\nendobj\n";
    const QByteArray head = "%PDF-1.4\n";
    const QByteArray tail = "trailer\n<< /Size 4 >>\n%%EOF\n";

    QTest::newRow("map rewritten") << head + font + streamObject(2, length(before), before) + tail
                                   << head + font + streamObject(2, length(after), after) + tail;
    // Object 3 holds the stream's length, and it is the same number after the rewrite because the
    // size does not change.
    QTest::newRow("length given by reference")
        << head + font + streamObject(2, "/Length 3 0 R", before) + "3 0 obj\n" +
               QByteArray::number(before.size()) + "\nendobj\n" + tail
        << head + font + streamObject(2, "/Length 3 0 R", after) + "3 0 obj\n" +
               QByteArray::number(before.size()) + "\nendobj\n" + tail;
    // The bytes are not really compressed, but the declared filter alone keeps the stream
    // untouched.
    QTest::newRow("compressed map left alone")
        << head + font + streamObject(2, length(before) + " /Filter /FlateDecode", before) + tail
        << QByteArray();
    // The same bytes in a stream no font names as its map, a page's contents say, stay as
    // they are.
    QTest::newRow("other stream untouched") << head + "1 0 obj\n<< /Type /Font /Subtype /Type0 >>\nendobj\n" +
                                                   streamObject(2, length(before), before) + tail
                                            << QByteArray();
    // A declared length that disagrees with the stream's bytes leaves the file alone.
    QTest::newRow("length not matching the stream")
        << head + font + streamObject(2, "/Length 20", before) + tail << QByteArray();
    QTest::newRow("map object missing") << head + font + tail << QByteArray();
}

void TestPdfText::wholeFile()
{
    QFETCH(QByteArray, pdf);
    QFETCH(QByteArray, expected);
    QByteArray rewritten = pdf;
    // Counts the maps it rewrote; each file here has at most one.
    const int maps = plainLettersInPdf(&rewritten);
    QCOMPARE(rewritten.size(), pdf.size());
    QCOMPARE(maps, expected.isEmpty() ? 0 : 1);
    QCOMPARE(rewritten, expected.isEmpty() ? pdf : expected);
}

QTEST_GUILESS_MAIN(TestPdfText)
#include "tst_pdftext.moc"
