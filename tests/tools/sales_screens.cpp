// Renders the customers window, the sales view and the customer completion over archives of 0,
// 3 and 10,000 invoices to PNG files, for looking at them:
//   tolvex_sales_screens OUTPUT_FOLDER
// Run it under a real display (for example xvfb-run) to see what a user sees.
#include "app/CustomersWindow.h"
#include "app/MessageBoxMessages.h"
#include "app/SalesWindow.h"
#include "app/TfrmTolvexMain.h"
#include "archive/Archive.h"
#include "archive/Database.h"
#include "invoice/Totals.h"
#include "support/KeyTyping.h"
#include "tools/ScreenTool.h"
#include "widgets/TKVCalendarEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <random>

namespace {

// Pending events are processed and 100 ms allowed so layouts, model resets and repaints land
// before grab renders the widget. QPixmap::save picks the format from the path's .png suffix.
void save(QWidget *widget, const QString &path)
{
    QApplication::processEvents();
    QTest::qWait(100);
    widget->grab().save(path);
}

// Three invoices of named customers, or many of a few shops' branches over two years.
bool fill(Database &db, int count)
{
    db.exec(QStringLiteral("PRAGMA synchronous = OFF")); // a throwaway file: speed over safety
    Archive archive(db);
    const QStringList shops = {QStringLiteral("فروشگاه رضایی"), QStringLiteral("بازرگانی کریمی"),
                               QStringLiteral("شرکت نوین پارس"), QStringLiteral("لوازم خانگی احمدی"),
                               QStringLiteral("پخش مهر")};
    const QStringList goods = {QStringLiteral("خودکار آبی"), QStringLiteral("دفتر ۱۰۰ برگ"),
                               QStringLiteral("کاغذ A4"),    QStringLiteral("پاکت نامه"),
                               QStringLiteral("ماشین حساب"), QStringLiteral("منگنه")};
    // A fixed seed makes every run build the same archive, so pictures from two runs can be
    // compared.
    std::mt19937 random(1405);
    const auto pick = [&random](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(random);
    };
    for (int i = 0; i < count; ++i) {
        ArchiveEntry entry;
        InvoiceContent &content = entry.content;
        content.number = QString::number(1000 + i);
        // The fixed names are indexed by i, which count <= 3 keeps below three.
        if (count <= 3) {
            const QStringList names = {QStringLiteral("علی کریمی"), QStringLiteral("50% off shop"),
                                       QStringLiteral("فروشگاه مهر")};
            content.customerName = names.at(i);
            content.company = i == 2 ? QStringLiteral("شرکت بازرگانی مهر") : QString();
            // Month and day come from i. For example, i = 1 gives "1405/02/13" and i = 2 gives
            // "1405/03/16".
            content.date = QStringLiteral("1405/0%1/1%2").arg(i + 1).arg(i * 3);
        } else {
            // A shop from the five, the branch word and a number from 1 to 400, so with 10,000
            // invoices the same names recur many times.
            content.customerName = shops.at(pick(0, int(shops.size()) - 1)) + QStringLiteral(" شعبه ") +
                                   QString::number(pick(1, 400));
            // Month and day are padded to two digits with '0'. For example, 1404, 3 and 7 give
            // "1404/03/07". Months stop at 9 and days at 29.
            content.date = QStringLiteral("%1/%2/%3")
                               .arg(pick(1404, 1405))
                               .arg(pick(1, 9), 2, 10, QLatin1Char('0'))
                               .arg(pick(1, 29), 2, 10, QLatin1Char('0'));
        }
        content.address = QStringLiteral("تهران، خیابان آزادی، پلاک %1").arg(i + 1);
        qint64 sum = 0;
        // pick(1, 4) is drawn again at each test of the condition, so the bound changes as rows
        // are added. The first test at row 0 always passes, so each invoice gets at least one row.
        for (int row = 0; row < pick(1, 4); ++row) {
            const int quantity = pick(1, 20);
            // price is qint64, so quantity * price is computed in 64 bits.
            const qint64 price = qint64(pick(5, 500)) * 1000;
            sum += quantity * price;
            content.items.append({goods.at(pick(0, int(goods.size()) - 1)), QString::number(quantity),
                                  QString::number(price), QString::number(quantity * price), QString()});
        }
        // rowsTotal is set equal to finalAmount so the entry's two totals agree.
        entry.finalAmount = sum * Totals::kScale;
        entry.rowsTotal = entry.finalAmount;
        entry.filePath = QStringLiteral("/archive/%1.KVT").arg(i);
        // The checksum is taken over the path text, since no invoice file is written.
        entry.checksum = Archive::checksumOf(entry.filePath.toUtf8());
        // The first refused entry stops the filling with the archive's error logged, and main then
        // exits with 1.
        if (!archive.fileInvoice(entry)) {
            qWarning("%s", qPrintable(archive.errorString()));
            return false;
        }
    }
    return true;
}

// SalesWindow receives this function as its clock, so the rendered ranges do not depend on the day
// the tool runs.
QDate today()
{
    return QDate(2026, 12, 12); // 1405/09/21
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Fonts, Qt texts and the base font are set before any window is built, so every window is
    // drawn with them.
    ScreenTool::setUp(app);
    const QString out = ScreenTool::outputFolder(argc, argv);
    MessageBoxMessages messages;
    QTemporaryDir folder;

    // An empty archive, three hand-named invoices, and a large generated archive.
    for (const int count : {0, 3, 10000}) {
        const QString url =
            QStringLiteral("sqlite:") + folder.filePath(QStringLiteral("archive-%1.sqlite").arg(count));
        {
            Database db;
            if (!db.open(url) || !fill(db, count))
                return 1;
            Archive archive(db);

            CustomersWindow customers(db, &messages);
            customers.show();
            if (!QTest::qWaitForWindowExposed(&customers))
                return 1;
            // The second row is clicked, or the only one, so the picture shows a selection: min(1,
            // rows - 1) gives 1 for three rows and 0 for one row.
            auto *list = customers.findChild<QTableView *>(QStringLiteral("tblCustomers"));
            if (list->model()->rowCount() > 0) {
                const QModelIndex row = list->model()->index(std::min(1, list->model()->rowCount() - 1), 0);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
            }
            save(&customers, out + QStringLiteral("/customers-%1.png").arg(count));
            if (count > 3) {
                TestSupport::typeText(customers.findChild<QLineEdit *>(QStringLiteral("edtSearch")),
                                      QStringLiteral("كريمي شعبه 1"));
                save(&customers, out + QStringLiteral("/customers-%1-search.png").arg(count));
            }
            customers.hide();

            SalesWindow sales(archive, &messages, QLocale(QLocale::English, QLocale::UnitedStates), nullptr,
                              today);
            sales.show();
            if (!QTest::qWaitForWindowExposed(&sales))
                return 1;
            save(&sales, out + QStringLiteral("/sales-%1.png").arg(count));
            if (count > 3) {
                // From is moved back to the start of 1404 and showSales is called, so the view
                // covers both years the generated dates span.
                sales.findChild<TKVCalendarEdit *>(QStringLiteral("edtFrom"))
                    ->SetDate(QStringLiteral("1404/01/01"));
                sales.showSales();
                save(&sales, out + QStringLiteral("/sales-%1-two-years.png").arg(count));
            }
        }
        // The empty archive gets no completion picture.
        if (count == 0)
            continue;

        // The completion popup under the header's customer field, on the screen as shown.
        QTemporaryDir settings;
        TfrmTolvexMain::Options options;
        options.showSplash = false;
        options.settingsPath = settings.filePath(QStringLiteral("options.ini"));
        options.databaseUrl = url;
        // The same SQLite file serves as database and queue, with a settings folder of its own and
        // no splash.
        options.queueUrl = url;
        TfrmTolvexMain window(&messages, options);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return 1;
        auto *customer = window.findChild<QLineEdit *>(QStringLiteral("edtCustName"));
        customer->setFocus();
        // The large archive gets part of a shop name, and the small one gets a single letter.
        TestSupport::typeText(customer, count > 3 ? QStringLiteral("رضايي") : QStringLiteral("م"));
        QTest::qWait(200);
        QApplication::processEvents();
        // grab paints only the window. The completer's popup is a separate widget, so it is
        // grabbed on its own and painted at its global position mapped into window coordinates.
        QPixmap shot = window.grab();
        // If the completer is missing or its popup is hidden, the window is saved without it.
        if (auto *completer = window.findChild<QCompleter *>(QStringLiteral("edtCustNameCompleter"));
            completer && completer->popup()->isVisible()) {
            QWidget *popup = completer->popup();
            QPainter painter(&shot);
            painter.drawPixmap(window.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
        }
        shot.save(out + QStringLiteral("/completion-%1.png").arg(count));
    }
    return 0;
}
