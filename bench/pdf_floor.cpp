// The floor for timing PDF export: the least a Qt program does to put an invoice's texts into
// a PDF. It reads the invoice file, loads the bundled Persian font and draws the header and
// every row's cells with QPainter::drawText into a QPdfWriter, 30 rows to an A4 page, with no
// layout, frames, pictures or text maps:
//   pdf_floor FONT.ttf IN.KVT OUT.pdf
#include "invoice/InvoiceFile.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const int fontId = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[1]));
    InvoiceContent content;
    int records = 0;
    QString error;
    if (fontId < 0 || !InvoiceFile::loadFromFile(QString::fromLocal8Bit(argv[2]), content, &records, &error))
        return 1;

    QPdfWriter writer(QString::fromLocal8Bit(argv[3]));
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    QFont font(QFontDatabase::applicationFontFamilies(fontId).value(0));
    font.setPointSizeF(9);
    painter.setFont(font);
    const double mm = writer.resolution() / 25.4;
    const auto cell = [&](double rightMm, double topMm, double widthMm, const QString &text) {
        painter.drawText(QRectF((210 - rightMm - widthMm) * mm, topMm * mm, widthMm * mm, 6 * mm),
                         Qt::AlignRight | Qt::AlignVCenter, text);
    };
    const auto header = [&] {
        cell(10, 10, 60, QStringLiteral("شماره : ") + content.number);
        cell(10, 16, 60, QStringLiteral("تاریخ : ") + content.date);
        cell(80, 10, 100, content.company);
        cell(80, 16, 100, content.customerName);
        cell(80, 22, 100, content.address);
    };
    header();
    constexpr int rowsPerPage = 30;
    for (qsizetype i = 0; i < content.items.size(); ++i) {
        if (i > 0 && i % rowsPerPage == 0) {
            writer.newPage();
            header();
        }
        const double top = 40 + 7 * double(i % rowsPerPage);
        const auto &item = content.items.at(i);
        cell(10, top, 10, QString::number(i + 1));
        cell(20, top, 80, item[0]);
        cell(100, top, 20, item[1]);
        cell(120, top, 30, item[2]);
        cell(150, top, 30, QString::number(item[1].toLongLong() * item[2].toLongLong()));
        cell(180, top, 20, item[4]);
    }
    return painter.end() ? 0 : 1;
}
