#include "app/InvoicePrinting.h"
#include "invoice/InvoiceFile.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QTest>

// The letters and digits of every text on the printed pages, as the two settings choose them.
class TestPrintedTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void formsOnThePages_data();
    void formsOnThePages();
};

namespace {

// As an invoice file holds them: Arabic yeh and kaf, ASCII digits; Persian words with
// figures, Latin names with digits and a Latin code inside Persian text.
InvoiceContent content()
{
    InvoiceContent content;
    content.customerName = "فروشگاه مركزي";
    content.address = "تهران، پلاک 12، واحد 3";
    content.company = "MP3 Shop 24";
    content.number = "57";
    content.date = "1405/09/21";
    content.discount = "0";
    content.costs = "0";
    content.status = "پرداخت در 2 قسط";
    content.notes = "تحویل تا 5 روز كاري\nکد 7A";
    content.items = {{"كاغذ A4 بسته 500 برگ", "1", "1000000", "", "بسته 12 عددي"},
                     {"دفتر 40 برگ B12", "1", "100000", "", ""},
                     {"Item 12", "", "", "", ""}};
    return content;
}

// Every text on the pages, its lines joined where the layout broke them.
QStringList printedTexts(const Report::Prepared &report)
{
    QStringList texts;
    for (const Report::Page &page : report.pages) {
        for (const Report::TextItem &text : page.texts)
            texts.append(text.lines.join(' '));
    }
    return texts;
}

} // namespace

void TestPrintedTexts::initTestCase()
{
    TestSupport::prepare();
}

void TestPrintedTexts::formsOnThePages_data()
{
    QTest::addColumn<bool>("letters");
    QTest::addColumn<bool>("digits");
    QTest::addColumn<QStringList>("shown");   // each inside some printed line
    QTest::addColumn<QString>("latinDigits"); // what may hold ASCII digits, or "" for anything
    // The amount is 1,100,000: «يك ميليون و يكصد  هزار».
    QTest::newRow("Persian letters")
        << true << false
        << QStringList{"فروشگاه مرکزی", "کاغذ A4 بسته 500 برگ",  "تحویل تا 5 روز کاری", "یک میلیون و یکصد",
                       "قیمت کل",       "تهران، پلاک 12، واحد 3"}
        << "";
    QTest::newRow("Persian digits") << false << true
                                    << QStringList{"فروشگاه مركزي",
                                                   "كاغذ A4 بسته ۵۰۰ برگ",
                                                   "تحویل تا ۵ روز كاري",
                                                   "يك ميليون و يكصد",
                                                   "تهران، پلاک ۱۲، واحد ۳",
                                                   "پرداخت در ۲ قسط",
                                                   "دفتر ۴۰ برگ B12",
                                                   "Item 12",
                                                   "MP3 Shop 24",
                                                   "کد 7A",
                                                   "۱۴۰۵/۰۹/۲۱",
                                                   "۱٬۱۰۰٬۰۰۰"}
                                    << "A4|B12|Item 12|MP3 Shop 24|7A";
    QTest::newRow("both") << true << true
                          << QStringList{"فروشگاه مرکزی",
                                         "کاغذ A4 بسته ۵۰۰ برگ",
                                         "تحویل تا ۵ روز کاری",
                                         "یک میلیون و یکصد",
                                         "قیمت کل",
                                         "دفتر ۴۰ برگ B12",
                                         "Item 12"}
                          << "A4|B12|Item 12|MP3 Shop 24|7A";
    QTest::newRow("neither") << false << false
                             << QStringList{"فروشگاه مركزي", "كاغذ A4 بسته 500 برگ", "يك ميليون و يكصد",
                                            "تهران، پلاک 12، واحد 3", "1405/09/21"}
                             << "";
}

// The pages as the window and the command line print them, each line checked: with Persian
// letters no Arabic yeh or kaf anywhere, with Persian digits no ASCII digit outside Latin text.
void TestPrintedTexts::formsOnThePages()
{
    QFETCH(bool, letters);
    QFETCH(bool, digits);
    QFETCH(QStringList, shown);
    QFETCH(QString, latinDigits);
    for (const bool a4 : {true, false}) {
        InvoiceDocument document;
        document.setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        document.load(content(), 3, letters);
        InvoicePrinting::Choices choices;
        choices.a4 = a4;
        choices.persianLetters = letters;
        choices.persianDigits = digits;
        const QStringList lines = printedTexts(InvoicePrinting::prepare(document, choices));
        const QString all = lines.join('\n');
        for (const QString &text : shown)
            QVERIFY2(all.contains(text), qPrintable(QString("«%1» not in:\n%2").arg(text, all)));
        if (letters) {
            static const QRegularExpression arabicForms("[\\x{064A}\\x{0643}]");
            for (const QString &line : lines)
                QVERIFY2(!line.contains(arabicForms), qPrintable(line));
        }
        if (digits) {
            const QRegularExpression latin(latinDigits);
            static const QRegularExpression ascii("[0-9]");
            for (const QString &line : lines)
                QVERIFY2(!QString(line).remove(latin).contains(ascii), qPrintable(line));
        }
    }
}

QTEST_MAIN(TestPrintedTexts)
#include "tst_printedtexts.moc"
