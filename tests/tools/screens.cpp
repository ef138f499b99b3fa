// Renders the main window's screens to PNG files for looking at them and for the README:
//   tolvex_screens OUTPUT_FOLDER [archive]
// With "archive", the main window and the archive window only (empty, 3 and 10,000 invoices).
// Run it under a real display (for example xvfb-run) to see what a user sees.
#include "app/ArchiveWindow.h"
#include "app/MessageBoxMessages.h"
#include "app/TfrmAbout.h"
#include "app/TfrmBank.h"
#include "app/TfrmTolvexMain.h"
#include "app/VoidEntryDialog.h"
#include "archive/Archive.h"
#include "archive/Database.h"
#include "archive/DatabaseGoodsStore.h"
#include "support/FullDisk.h"
#include "support/KeyTyping.h"
#include "tools/ScreenTool.h"
#include "warehouse/GoodsStore.h"
#include "widgets/InvoiceGrid.h"
#include "widgets/Ribbon.h"
#include "widgets/RibbonAppMenu.h"
#include "widgets/TKVCalendarEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

namespace {

void save(QWidget *widget, const QString &path)
{
    QApplication::processEvents();
    widget->grab().save(path);
}

void fillSample(TfrmTolvexMain &window)
{
    window.findChild<QLineEdit *>("edtNumber")->setText("1024");
    window.findChild<QLineEdit *>("edtCustName")->setText("فروشگاه لوازم التحریر مهر");
    window.findChild<QLineEdit *>("edtCompany")->setText("شرکت بازرگانی نمونه");
    QList<InvoiceItem> items(4);
    items[0].cells = {"خودکار آبی", "12", "25000", "300000", "بسته ۱۲ عددی"};
    items[1].cells = {"دفتر ۱۰۰ برگ", "5", "80000", "400000", ""};
    items[2].cells = {"کاغذ A4", "2", "350000", "700000", "بسته ۵۰۰ برگ"};
    items[3].cells = {"پاکت نامه", "40", "2500", "100000", ""};
    window.document()->items()->setItems(items);
    window.document()->items()->markRowEdited(2);
    window.findChild<QComboBox *>("cmbPriceUnit")->setEditText("ریال");
    window.findChild<QLineEdit *>("edtRO1")->setText("50000");
}

// The archive window over an SQLite archive of its own holding count invoices: none, a few
// by hand, or many made up (the list then stops at its limit and says so).
void renderArchive(const QString &out, UserMessages *messages, int count)
{
    QTemporaryDir place;
    Database db;
    if (!db.open(QStringLiteral("sqlite:") + place.filePath(QStringLiteral("archive.sqlite"))))
        return;
    Archive archive(db);
    const QList<std::tuple<const char16_t *, const char16_t *, const char16_t *, const char16_t *, qint64>>
        few{
            {u"1021", u"1403/05/01", u"فروشگاه لوازم التحریر مهر", u"شرکت بازرگانی نمونه", 1450000},
            {u"1022", u"1403/05/03", u"آقای حسینی", u"", 380000},
            {u"1023", u"1403/05/09", u"خانم موسوی", u"کارگاه صنعتی البرز", 12750000},
        };
    const QStringList customers{QStringLiteral("فروشگاه رضایی"), QStringLiteral("بازرگانی کریمی"),
                                QStringLiteral("شرکت نوین پارس"), QStringLiteral("پخش مهر"),
                                QStringLiteral("آقای حسینی")};
    archive.beginBatch();
    for (int i = 0; i < count; ++i) {
        ArchiveEntry entry;
        if (count <= few.size()) {
            const auto &[number, date, customer, company, amount] = few.at(i);
            entry.content.number = QString::fromUtf16(number);
            entry.content.date = QString::fromUtf16(date);
            entry.content.customerName = QString::fromUtf16(customer);
            entry.content.company = QString::fromUtf16(company);
            entry.finalAmount = amount * 10000;
            for (int row = 0; row <= i; ++row)
                entry.content.items.append({QStringLiteral("دفتر ۱۰۰ برگ"), QStringLiteral("5"),
                                            QStringLiteral("80000"), QStringLiteral("400000"), QString()});
        } else {
            entry.content.number = QString::number(i + 1);
            entry.content.date = QStringLiteral("%1/%2/%3")
                                     .arg(1400 + i % 6)
                                     .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                     .arg(1 + i % 29, 2, 10, QLatin1Char('0'));
            entry.content.customerName =
                customers.at(i % customers.size()) + QStringLiteral(" شعبه ") + QString::number(1 + i % 40);
            entry.finalAmount = qint64(1000 + (i * 7919) % 90000) * 1000 * 10000;
            entry.content.items.append(
                {QStringLiteral("کالا"), QStringLiteral("1"), QString(), QString(), QString()});
        }
        entry.filePath = QStringLiteral("/home/sara/invoices/%1.KVT").arg(i + 1);
        entry.checksum = entry.filePath;
        archive.fileInvoice(entry);
    }
    archive.commitBatch();
    ArchiveWindow window(archive, messages, QLocale(QLocale::English, QLocale::UnitedStates));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return;
    QTest::qWait(200);
    save(&window, out + QStringLiteral("/archive-%1.png").arg(count));
    if (count == few.size()) {
        // The marks: one entry voided with its reason, one from a file cut short whose date is
        // not a date, void entries shown.
        archive.voidInvoice(archive.search({})->at(1).id, QStringLiteral("فروش لغو شد"));
        ArchiveEntry cut;
        cut.content.number = QStringLiteral("1024");
        cut.content.date = QStringLiteral("1405/13/01");
        cut.content.customerName = QStringLiteral("آقای حسینی");
        cut.content.items.append(
            {QStringLiteral("کالا"), QStringLiteral("1"), QString(), QString(), QString()});
        cut.finalAmount = 90000 * 10000;
        cut.filePath = QStringLiteral("/home/sara/invoices/cut.KVT");
        cut.checksum = cut.filePath;
        cut.damaged = true;
        archive.fileInvoice(cut);
        window.findChild<QCheckBox *>(QStringLiteral("archiveShowVoid"))->setChecked(true);
        QTest::qWait(200);
        save(&window, out + QStringLiteral("/archive-marks.png"));
        // The question voiding asks, a reason typed.
        window.voidSelected();
        if (auto *dialog = window.findChild<VoidEntryDialog *>()) {
            TestSupport::typeText(dialog->reasonEdit(), QStringLiteral("مشتری پس داد"));
            QTest::qWait(200);
            save(dialog, out + QStringLiteral("/archive-void.png"));
            dialog->reject();
        }
    }
    if (count > few.size()) {
        // Typed: a part of a name and a date range, the list narrowed while typing.
        TestSupport::typeText(window.findChild<QLineEdit *>(QStringLiteral("archiveCustomer")),
                              QStringLiteral("رضا"));
        QWidget *from = window.findChild<QWidget *>(QStringLiteral("archiveDateFrom"));
        TestSupport::typeText(from->findChild<QLineEdit *>(QStringLiteral("txtDate")),
                              QStringLiteral("۱۴۰۳/۰۱/۰۱"));
        QTest::qWait(600);
        save(&window, out + QStringLiteral("/archive-%1-search.png").arg(count));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScreenTool::setUp(app);
    const QString out = ScreenTool::outputFolder(argc, argv);

    MessageBoxMessages messages;
    QTemporaryDir settings;
    TfrmTolvexMain::Options options;
    options.showSplash = false;
    options.settingsPath = settings.filePath(QStringLiteral("options.ini"));
    options.databaseUrl = QStringLiteral("sqlite:") + settings.filePath(QStringLiteral("archive.sqlite"));
    options.queueUrl = options.databaseUrl;
    TfrmTolvexMain window(&messages, options);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    fillSample(window);
    InvoiceGrid *grid = window.grid();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 1));
    QTest::qWait(200);

    save(&window, out + QStringLiteral("/main.png"));

    if (argc > 2 && QByteArray(argv[2]) == "archive") {
        for (int count : {0, 3, 10000})
            renderArchive(out, &messages, count);
        return 0;
    }

    // The date field and the number field beside it, three times their size.
    if (auto *field = window.findChild<QWidget *>(QStringLiteral("edtDate"))) {
        auto *number = window.findChild<QWidget *>(QStringLiteral("edtNumber"));
        const QRect both =
            field->geometry().united(number ? number->geometry() : QRect()).adjusted(-6, -4, 6, 4);
        QApplication::processEvents();
        const QPixmap row = field->parentWidget()->grab(both);
        row.scaled(row.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .save(out + QStringLiteral("/date-field.png"));
    }
    for (int page = 1; page < 4; ++page) {
        window.ribbon()->setCurrentPage(page);
        save(&window, out + QStringLiteral("/ribbon-%1.png").arg(page + 1));
    }
    window.ribbon()->setCurrentPage(0);

    // Key tips after Alt, and after the print tab's tip.
    QTest::keyPress(&window, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(&window, Qt::Key_Alt);
    save(&window, out + QStringLiteral("/key-tips.png"));
    QTest::keyClick(&window, Qt::Key_2);
    save(&window, out + QStringLiteral("/key-tips-print.png"));
    QTest::keyClick(&window, Qt::Key_Escape);
    QTest::keyClick(&window, Qt::Key_Escape);
    window.ribbon()->setCurrentPage(0);

    // A long description scrolls the grid sideways; the row numbers stay.
    window.document()->items()->setData(
        window.document()->items()->index(0, 1),
        QStringLiteral("خودکار آبی با جوهر روان و نوک ریز، بسته دوازده عددی"));
    grid->setColumnWidth(1, 520);
    QApplication::processEvents();
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    save(&window, out + QStringLiteral("/grid-scrolled.png"));
    grid->horizontalScrollBar()->setValue(0);

    window.ribbon()->showApplicationMenu();
    window.ribbon()->applicationMenu()->setRecentItems(
        {QStringLiteral("/home/sara/invoices/1405-09-21-mehr.KVT")});
    QTest::qWait(100);
    save(window.ribbon()->applicationMenu(), out + QStringLiteral("/application-menu.png"));
    window.ribbon()->applicationMenu()->hide();

    QMenu *popup = window.gridPopupMenu();
    popup->popup(window.mapToGlobal(QPoint(400, 300)));
    QTest::qWait(100);
    save(popup, out + QStringLiteral("/grid-popup.png"));
    popup->hide();

    // The archive's database, with a server chosen.
    window.action(QStringLiteral("actDatabase"))->trigger();
    if (auto *database = window.findChild<QDialog *>(QStringLiteral("dlgDatabase"))) {
        window.findChild<QComboBox *>(QStringLiteral("cmbDatabase"))->setCurrentIndex(1);
        window.findChild<QLineEdit *>(QStringLiteral("edtDbHost"))->setText(QStringLiteral("192.168.1.10"));
        window.findChild<QLineEdit *>(QStringLiteral("edtDbUser"))->setText(QStringLiteral("counter1"));
        QTest::qWait(100);
        save(database, out + QStringLiteral("/database-settings.png"));
        window.findChild<QComboBox *>(QStringLiteral("cmbDatabase"))->setCurrentIndex(0);
        database->close();
    }

    TfrmAbout about(&window);
    about.show();
    QTest::qWait(100);
    save(&about, out + QStringLiteral("/about.png"));
    about.close();

    // The A4 and A5 previews of the sample invoice.
    window.action(QStringLiteral("acPreview"))->trigger();
    QTest::qWait(200);
    save(&window, out + QStringLiteral("/preview-a4.png"));
    window.action(QStringLiteral("acExitPreview"))->trigger();
    window.action(QStringLiteral("actPageA5"))->trigger();
    window.action(QStringLiteral("acPreview"))->trigger();
    QTest::qWait(200);
    save(&window, out + QStringLiteral("/preview-a5.png"));
    window.action(QStringLiteral("acExitPreview"))->trigger();
    window.action(QStringLiteral("actPageA4"))->trigger();

    // A search from the edit page in Persian digits: the preview page with the hit in ASCII
    // digits, the dialog over it.
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        qWarning("the window is not active: Ctrl+F may not reach it");
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    if (auto *find = window.findChild<QDialog *>(QStringLiteral("findDialog"))) {
        auto *text = find->findChild<QLineEdit *>(QStringLiteral("findText"));
        TestSupport::typeText(text, QStringLiteral("۸۰,۰۰۰"));
        QTest::keyClick(text, Qt::Key_Return);
        QTest::qWait(300);
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = window.frameGeometry().united(find->frameGeometry());
            screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                .save(out + QStringLiteral("/preview-find.png"));
        }
        find->close();
    }
    window.action(QStringLiteral("acExitPreview"))->trigger();

    // The date field's month view open over the window: the whole screen, popup included.
    auto *date = window.findChild<TKVCalendarEdit *>(QStringLiteral("edtDate"));
    // A synthetic click would reach the new popup as a press outside it; open it directly.
    date->OnBtnClick();
    QTest::qWait(300);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area =
            window.frameGeometry().united(date->popup() ? date->popup()->frameGeometry() : QRect());
        screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .save(out + QStringLiteral("/date-popup.png"));
    }
    if (date->popup()) {
        // The month view alone, twice its size, to read its heads.
        const QPixmap view = date->popup()->grab();
        view.scaled(view.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .save(out + QStringLiteral("/date-popup-view.png"));
        date->popup()->close();
    }
    // The month view where Qt's Persian texts are missing and the application reads left to
    // right: the heads must read right to left all the same.
    {
        const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        TKVCalendar view(&messages, false);
        view.show();
        QTest::qWait(100);
        const QPixmap shot = view.grab();
        shot.scaled(shot.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .save(out + QStringLiteral("/month-view-left-to-right-application.png"));
        QGuiApplication::setLayoutDirection(direction);
    }

    // The logo picker with its preview of the picture under the cursor.
    QTemporaryDir pictures;
    QFile::copy(QStringLiteral(":/pictures/product.png"), pictures.filePath(QStringLiteral("logo.png")));
    QTimer::singleShot(800, [&] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            dialog->setDirectory(pictures.path());
            QTest::qWait(500);
            // As if the pointer had come to the file in the list.
            const QString logo = pictures.filePath(QStringLiteral("logo.png"));
            if (auto *model = dialog->findChild<QFileSystemModel *>()) {
                for (auto *view : dialog->findChildren<QAbstractItemView *>()) {
                    if (view->model() == model)
                        view->setCurrentIndex(model->index(logo));
                }
            }
            QTest::qWait(500);
            save(dialog, out + QStringLiteral("/logo-picker.png"));
            dialog->reject();
        }
    });
    messages.askPictureFile(QStringLiteral("تصویر جدیدی برای لوگو انتخاب کنید"),
                            QStringLiteral("تصاویر(bmp,jpg,png)|*.bmp;*.png;*.jpg"));

    // The warehouse window with a few goods.
    {
        QTemporaryDir goods;
        QFile catalogue(goods.filePath(QStringLiteral("Data.kvdf")));
        if (catalogue.open(QIODevice::WriteOnly)) {
            catalogue.write(GoodsStore::encode({{3120, QStringLiteral("خودکار آبی"), 250000, 40, 0},
                                                {3121, QStringLiteral("دفتر ۱۰۰ برگ"), 800000, 25, 0},
                                                {4500, QStringLiteral("کاغذ A4"), 3500000, 12, 0},
                                                {12, QStringLiteral("خدمات صحافی"), 150000, 99, 0}}));
            catalogue.close();
        }
        TfrmBank bank(&messages, catalogue.fileName(), QLocale::system(), &window);
        bank.store().setOrderCount(0, 12);
        bank.FillList(true);
        bank.show();
        QTest::qWait(300);
        save(&bank, out + QStringLiteral("/warehouse.png"));
        // Shrunk to its smallest and widened: the fields and the search placeholder follow.
        bank.resize(bank.minimumSize());
        QTest::qWait(200);
        save(&bank, out + QStringLiteral("/warehouse-min.png"));
        bank.resize(900, 411);
        QTest::qWait(200);
        save(&bank, out + QStringLiteral("/warehouse-wide.png"));
    }

    // The same goods kept in the database: the window adds its goods-file buttons.
    {
        QTemporaryDir folder;
        Database database;
        if (database.open(QStringLiteral("sqlite:") + folder.filePath(QStringLiteral("tolvex.sqlite")))) {
            DatabaseGoodsStore goods(database, QLocale::system());
            QString error;
            for (const GoodsCatalogue::Entry &entry :
                 {GoodsCatalogue::Entry{QStringLiteral("3120"), QStringLiteral("خودکار آبی"),
                                        QStringLiteral("25"), QStringLiteral("40"), QStringLiteral("0")},
                  GoodsCatalogue::Entry{QStringLiteral("3121"), QStringLiteral("دفتر ۱۰۰ برگ"),
                                        QStringLiteral("80"), QStringLiteral("1250000"), QStringLiteral("0")},
                  GoodsCatalogue::Entry{QStringLiteral("4500"),
                                        QStringLiteral("کاغذ A4 هشتاد گرمی بسته پانصد برگی سفید"),
                                        QStringLiteral("350"), QStringLiteral("12"), QStringLiteral("0")}})
                goods.append(entry, &error);
            TfrmBank bank(&messages, database, QLocale::system(), &window);
            bank.store().setOrderCount(1, 7);
            bank.FillList(true);
            bank.show();
            QTest::qWait(300);
            save(&bank, out + QStringLiteral("/warehouse-database.png"));
        }
    }

    // A save the disk refuses, as the user is told of it: on a full tmpfs when this runs as the
    // superuser, otherwise with this process's files held to a kilobyte for the save.
    {
        TestSupport::SmallDisk small(256 * 1024);
        QTemporaryDir place;
        const QString folder = small.isMounted() ? small.path() : place.path();
        const QString invoice = QDir(folder).filePath(QStringLiteral("1403-05-01-مهر.KVT"));
        QFile previous(invoice);
        if (previous.open(QIODevice::WriteOnly))
            previous.write(QByteArray(530, ' '));
        previous.close();
        rlimit before{};
        ::getrlimit(RLIMIT_FSIZE, &before);
        if (small.isMounted()) {
            small.fill();
        } else {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit tight{1024, before.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &tight);
        }
        window.document()->setCurrentFile(invoice);
        QTimer::singleShot(500, [&] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                ::setrlimit(RLIMIT_FSIZE, &before);
                save(box, out + QStringLiteral("/save-failed.png"));
                box->close();
            }
        });
        window.SaveTolvex(false);
        ::setrlimit(RLIMIT_FSIZE, &before);
        window.document()->setCurrentFile(QString());
    }

    // Screen tips are tool tips; shown here as the tip window draws them.
    for (const char *name : {"acNew", "acPrint"}) {
        QLabel tip(window.action(QString::fromLatin1(name))->toolTip());
        tip.setPalette(QToolTip::palette());
        tip.setFont(QToolTip::font());
        tip.setAutoFillBackground(true);
        tip.setMargin(4);
        tip.setFrameStyle(QFrame::Box);
        tip.show();
        QTest::qWait(50);
        save(&tip, out + QStringLiteral("/screen-tip-%1.png").arg(QString::fromLatin1(name)));
    }
    for (int count : {0, 3, 10000})
        renderArchive(out, &messages, count);
    return 0;
}
