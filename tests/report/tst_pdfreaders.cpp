#include "report/LayoutEngine.h"
#include "report/Output.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Report;

namespace {

// An invoice of everyday words: phrases a customer searches for, figures in both kinds of
// digits, a Latin word among Persian ones and a ligature.
Resolver invoiceValues()
{
    static const QStringList descriptions{"خودکار آبی", "تحویل در محل", "دفتر ۱۰۰ برگ", "کاغذ A4 سفید",
                                          "لامپ کم مصرف"};
    return [](const QString &name, int record) -> std::optional<QString> {
        if (name == "C0")
            return QString::number(record + 1);
        if (name == "C1")
            return descriptions.value(record % descriptions.size());
        if (name.startsWith('C'))
            return QStringLiteral("1250000");
        if (name == "memNote")
            return QStringLiteral("پرداخت نقدی\r\nتحویل فوری\r\n");
        if (name == "edtCompany")
            return QStringLiteral("شرکت بازرگانی نمونه");
        if (name == "edtCustName")
            return QStringLiteral("فروشگاه لوازم التحریر");
        if (name == "edtNumber")
            return QStringLiteral("57");
        if (name == "Page" || name == "TotalPages#")
            return std::nullopt;
        return QStringLiteral("نمونه");
    };
}

QString output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return {};
    if (process.exitCode() != 0)
        qWarning().noquote() << program << process.readAllStandardError();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Compatibility forms folded on both sides: lam-alef is given back as its ligature, which
// Persian search folds. Direction marks go: poppler sets words apart with them.
QString folded(const QString &text)
{
    static const QRegularExpression marks("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]");
    return QString(text).normalized(QString::NormalizationForm_KC).remove(marks);
}

bool hasLatin(const QString &word)
{
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool isLatinWithDigits(const QString &word)
{
    return std::any_of(word.begin(), word.end(),
                       [](QChar c) { return c.unicode() < 0x80 && c.isLetter(); }) &&
           std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

class TestPdfReaders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void wordsAndPhrasesReadBack_data();
    void wordsAndPhrasesReadBack();
    void printedPdfCarriesItsTitle();

private:
    QString m_node;
};

void TestPdfReaders::initTestCase()
{
    TestSupport::prepare();
    QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(),
             "poppler-utils comes with scripts/setup.sh");
    m_node = QStandardPaths::findExecutable("node");
}

void TestPdfReaders::wordsAndPhrasesReadBack_data()
{
    QTest::addColumn<bool>("a4");
    QTest::addColumn<bool>("printed");
    QTest::addColumn<QString>("reader");
    for (const bool a4 : {true, false}) {
        for (const bool printed : {false, true}) {
            for (const char *reader : {"pdf.js", "PDFium", "pdftotext -raw"})
                QTest::addRow("%s, %s, %s", a4 ? "A4" : "A5", printed ? "printed to a file" : "exported",
                              reader)
                    << a4 << printed << QString::fromLatin1(reader);
        }
    }
}

// Every word of the invoice comes back whole, and the words of a phrase come back side by
// side with a space between, as a viewer's search needs them. PDFium gives each line in the
// order it is read. So does pdf.js, but it sets apart, in paper order, text in Latin letters
// or digits, which the PDF keeps in a font of its own: there a phrase is looked for where both
// words are of one kind. pdftotext -raw gives the words of a line in the order they stand on
// the paper, left to right, so there a phrase is found either way round.
void TestPdfReaders::wordsAndPhrasesReadBack()
{
    QFETCH(bool, a4);
    QFETCH(bool, printed);
    QFETCH(QString, reader);
    const bool pdfjs = reader == "pdf.js";
    const bool poppler = reader == "pdftotext -raw";
    const QString script = QStringLiteral(TOLVEX_PDF_READERS_DIR) + (pdfjs ? "/pdfjs.mjs" : "/pdfium.mjs");
    if (!poppler) {
        if (m_node.isEmpty())
            QSKIP(
                "node is not installed: pdf.js and PDFium cannot be run (scripts/setup.sh installs nodejs)");
        QVERIFY2(QFile::exists(QStringLiteral(TOLVEX_PDF_READERS_DIR) + "/node_modules/.package-lock.json"),
                 "pdf.js and PDFium are installed into the build tree by npm when the tests are built "
                 "(target pdfreaders)");
    }

    const Prepared report = LayoutEngine::prepare(a4 ? a4Invoice() : a5Invoice(), 5, invoiceValues());
    QTemporaryDir folder;
    const QString path = folder.filePath("invoice.pdf");
    QString error;
    if (printed) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        setUpPrinter(report, &printer);
        QVERIFY2(print(report, &printer, &error), qPrintable(error));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY2(writePdf(report, &file, "invoice", &error), qPrintable(error));
    }
    const QString read = folded(poppler ? output("pdftotext", {"-raw", "-enc", "UTF-8", path, "-"})
                                        : output(m_node, {script, path}));
    QVERIFY2(!read.trimmed().isEmpty(), qPrintable(reader + " read nothing"));
    const QStringList words = read.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    const QSet<QString> found(words.begin(), words.end());
    // Phrases as the reader gives them: two neighbours on one line.
    QSet<QString> pairs;
    for (const QString &line : read.split(QRegularExpression("[\\r\\n\\f]"))) {
        const QStringList onLine = line.split(' ', Qt::SkipEmptyParts);
        for (qsizetype i = 0; i + 1 < onLine.size(); ++i)
            pairs.insert(onLine.at(i) + ' ' + onLine.at(i + 1));
    }

    QSet<QString> checked;
    for (const Page &page : report.pages) {
        for (const TextItem &item : page.texts) {
            for (const QString &line : item.lines) {
                const QStringList typed = folded(line).split(' ', Qt::SkipEmptyParts);
                for (const QString &word : typed) {
                    // PDFium turns a word of Latin letters and digits round in a right-to-left
                    // line («4A» for «A4»), in LibreOffice's PDF as in ours.
                    if (reader == "PDFium" && isLatinWithDigits(word))
                        continue;
                    QVERIFY2(found.contains(word),
                             qPrintable(QString("%1 lost «%2» in:\n%3").arg(reader, word, read)));
                }
                for (qsizetype i = 0; i + 1 < typed.size(); ++i) {
                    const QString phrase = typed.at(i) + ' ' + typed.at(i + 1);
                    if (pdfjs && hasLatin(typed.at(i)) != hasLatin(typed.at(i + 1)))
                        continue;
                    if (reader == "PDFium" &&
                        (isLatinWithDigits(typed.at(i)) || isLatinWithDigits(typed.at(i + 1))))
                        continue;
                    const bool side = pairs.contains(phrase) ||
                                      (poppler && pairs.contains(typed.at(i + 1) + ' ' + typed.at(i)));
                    QVERIFY2(side, qPrintable(
                                       QString("%1 lost the phrase «%2» in:\n%3").arg(reader, phrase, read)));
                    checked.insert(phrase);
                }
            }
        }
    }
    // The phrases a customer looks for are among them.
    for (const QString phrase : {"شرکت بازرگانی", "خودکار آبی", "در محل", "لوازم التحریر"})
        QVERIFY2(checked.contains(phrase), qPrintable(phrase));
}

// A printed PDF file names the invoice, as the exported one does.
void TestPdfReaders::printedPdfCarriesItsTitle()
{
    const Prepared report = LayoutEngine::prepare(a5Invoice(), 2, invoiceValues());
    QTemporaryDir folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath("printed.pdf"));
    setUpPrinter(report, &printer);
    printer.setDocName("تولوکس57");
    QString error;
    QVERIFY2(print(report, &printer, &error), qPrintable(error));
    const QString info = output("pdfinfo", {"-enc", "UTF-8", printer.outputFileName()});
    QVERIFY2(info.contains(QRegularExpression("Title:\\s+تولوکس57\\n")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Creator:\\s+Tolvex\\n")), qPrintable(info));
}

QTEST_MAIN(TestPdfReaders)
#include "tst_pdfreaders.moc"
