// Writes an invoice of N rows as an invoice file and as a plain HTML page with the same
// texts, for timing exports against other converters:
//   make_invoice N OUT.KVT OUT.html
#include "invoice/InvoiceFile.h"

#include <QCoreApplication>
#include <QFile>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Exit code 2 for a wrong argument count, 1 when either file cannot be written.
    if (argc != 4)
        return 2;
    // A first argument that is not a number reads as 0, giving an invoice with no rows.
    const int rows = QByteArray(argv[1]).toInt();
    InvoiceContent content;
    content.customerName = QStringLiteral("فروشگاه لوازم التحریر مهر");
    content.address = QStringLiteral("تهران، خیابان آزادی");
    content.number = QStringLiteral("1024");
    content.date = QStringLiteral("1405/09/21");
    content.company = QStringLiteral("شرکت بازرگانی نمونه");
    content.discount = QStringLiteral("0");
    content.costs = QStringLiteral("0");
    content.status = QStringLiteral("-");
    QString table;
    for (int i = 0; i < rows; ++i) {
        const QString description = QStringLiteral("کالای شماره %1").arg(i + 1);
        // Quantity cycles 1 to 9 and price rises by 10 each row: row index 10 has quantity 2 and
        // price 1100, so the page shows a total of 2200.
        const QString quantity = QString::number(1 + i % 9);
        const QString price = QString::number(1000 + 10 * i);
        // The invoice file leaves the total and note empty; only the page carries the computed
        // total.
        content.items.append({description, quantity, price, QString(), QString()});
        // %1 is filled first; the four-argument arg then fills %2 to %5 in one pass.
        table += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td></td></tr>\n")
                     .arg(i + 1)
                     .arg(description, quantity, price, QString::number(quantity.toInt() * price.toInt()));
    }
    QFile invoice(QString::fromLocal8Bit(argv[2]));
    if (!invoice.open(QIODevice::WriteOnly) || invoice.write(InvoiceFile::encode(content)) < 0)
        return 1;
    // All five parts go in one pass, so a % sign inside a customer name or the table is not read
    // as a placeholder.
    const QString html =
        QStringLiteral(
            "<!DOCTYPE html><html dir=\"rtl\"><head><meta charset=\"utf-8\"><style>body{font-family:Tahoma,"
            "'Noto Sans Arabic UI',sans-serif;font-size:10pt}table{border-collapse:collapse;width:100%}"
            "td,th{border:1px solid #000;padding:2px}</style></head><body><p>شماره : %1 تاریخ : %2</p>"
            "<h2>%3</h2><p>صورتحساب : %4</p><table><tr><th>ردیف</th><th>شرح</th><th>تعداد</th><th>فی</th>"
            "<th>قیمت كل</th><th>ملاحظات</th></tr>\n%5</table></body></html>\n")
            .arg(content.number, content.date, content.company, content.customerName, table);
    QFile page(QString::fromLocal8Bit(argv[3]));
    if (!page.open(QIODevice::WriteOnly) || page.write(html.toUtf8()) < 0)
        return 1;
    return 0;
}
