#include "assets/Fonts.h"
#include "report/PrintFont.h"
#include "support/TestSupport.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The fonts that stand in for Tahoma and Arial: on the screens, and in PDF files, where the
// text a reader copies out of a page must be the text that was printed, word for word.
class TestFonts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void standInsAreUsed();
    void pdfKeepsPersianText_data();
    void pdfKeepsPersianText();

private:
    QStringList m_replaced;
};

void TestFonts::initTestCase()
{
    TestSupport::prepare();
    m_replaced = Fonts::install();
}

void TestFonts::standInsAreUsed()
{
    QVERIFY(QFontDatabase::hasFamily("Noto Sans Arabic UI"));
    for (const QString &family : {QString("Tahoma"), QString("Arial")}) {
        const QString resolved = Fonts::resolvedFamily(family);
        if (m_replaced.contains(family))
            QCOMPARE(resolved, QString("Noto Sans Arabic UI"));
        else
            QCOMPARE(resolved, family);
    }
}

void TestFonts::pdfKeepsPersianText_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("text");
    const QString invoice = "صورتحساب فروش تولوکس: خودکار آبی، کاغذ A4 و پاکت نامه";
    const QString words = "يكصد و بيست و سه هزار ريال";
    const QString mixed = "مبلغ نهایی 123,450 ریال - شماره 17";
    QTest::newRow("Tahoma") << "Tahoma" << false << invoice;
    QTest::newRow("Tahoma bold") << "Tahoma" << true << invoice;
    QTest::newRow("Arial") << "Arial" << false << words;
    QTest::newRow("Tahoma with figures") << "Tahoma" << false << mixed;
}

void TestFonts::pdfKeepsPersianText()
{
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(QString, text);
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils) is installed by scripts/setup.sh");

    QTemporaryDir dir;
    const QString pdf = dir.filePath("page.pdf");
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.setFont(Report::printFont({family, 14, bold}));
        painter.drawText(QRect(0, 0, writer.width(), writer.height() / 4), Qt::AlignRight | Qt::AlignTop,
                         text);
    }
    QProcess process;
    process.start(pdftotext, {"-enc", "UTF-8", pdf, "-"});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    // pdftotext marks runs of another direction with bidi embedding characters; they are
    // layout, not text, and may take the place of a space beside a figure. Spaces
    // count: every printed word must come back inside one extracted word, never split.
    QString extracted =
        QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    extracted.remove(QRegularExpression("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    const QStringList found = extracted.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    // Punctuation is neutral in direction: extraction may set it beside the other word.
    QString letters = text.normalized(QString::NormalizationForm_KC);
    letters.replace(QRegularExpression("[:،-]"), " ");
    for (const QString &word : letters.split(' ', Qt::SkipEmptyParts)) {
        QVERIFY2(std::any_of(found.begin(), found.end(),
                             [&](const QString &piece) { return piece.contains(word); }),
                 qPrintable(word + " in " + found.join('|')));
    }
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
