#include "app/TfrmBank.h"

#include "archive/DatabaseGoodsStore.h"
#include "core/PersianText.h"
#include "core/UserMessages.h"
#include "core/WholeNumber.h"
#include "core/Windows1256.h"
#include "invoice/Totals.h"
#include "widgets/DigitKeysOnly.h"
#include "widgets/TKVImageBtn.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <limits>

TfrmBank::TfrmBank(UserMessages *messages, const QString &dataPath, const QLocale &locale, QWidget *parent)
    : TfrmBank(messages, std::make_unique<GoodsStore>(dataPath, locale), parent)
{
}

TfrmBank::TfrmBank(UserMessages *messages, Database &database, const QLocale &locale, QWidget *parent)
    : TfrmBank(messages, std::make_unique<DatabaseGoodsStore>(database, locale), parent)
{
}

TfrmBank::~TfrmBank() = default;

TfrmBank::TfrmBank(UserMessages *messages, std::unique_ptr<GoodsCatalogue> store, QWidget *parent)
    : QDialog(parent), m_messages(messages), m_store(std::move(store)),
      m_databaseGoods(dynamic_cast<DatabaseGoodsStore *>(m_store.get()))
{
    setObjectName(QStringLiteral("frmBank"));
    m_stepTimer.setInterval(100);
    connect(&m_stepTimer, &QTimer::timeout, this, &TfrmBank::tmrSUMTimer);
    buildWindow();

    // FormCreate: browsing, the catalogue read, all goods shown.
    InAddNew = false;
    QString error;
    if (!m_store->load(&error))
        report(error);
    FillList(true);
    // Typing finds the goods; with none yet, Enter or Space starts the first.
    if (m_goods.rowCount() > 0)
        edtSearch->setFocus();
    else
        btnNew->setFocus();
}

void TfrmBank::setPersianLetters(bool persian)
{
    m_goods.setPersianLetters(persian);
    if (!InAddNew)
        lv1SelectItem();
}

QString TfrmBank::shownName(const QString &name) const
{
    return m_goods.persianLetters() ? PersianText::withPersianLetters(name) : name;
}

void TfrmBank::report(const QString &error)
{
    if (!error.isEmpty())
        m_messages->showError(error);
}

void TfrmBank::buildWindow()
{
    setWindowTitle(QStringLiteral("انبار"));
    // Left through its buttons only: no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    setLayoutDirection(Qt::RightToLeft);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    resize(588, 411);
    setMinimumSize(400, 280);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(buildTopRow());
    layout->addWidget(buildEntryRows());
    layout->addWidget(buildToolRow());

    PageSel = new QTabBar(this);
    PageSel->setObjectName(QStringLiteral("PageSel"));
    PageSel->addTab(QStringLiteral("انتخاب کالا"));
    PageSel->addTab(QStringLiteral("کالاهای انتخاب شده"));
    PageSel->addTab(QStringLiteral("جستجو"));
    PageSel->setExpanding(false);
    // Whichever way the tab changes (click, arrow keys, wheel); a click on the shown tab
    // shows it afresh.
    connect(PageSel, &QTabBar::currentChanged, this, &TfrmBank::PageSelChange);
    connect(PageSel, &QTabBar::tabBarClicked, this, [this](int tab) {
        if (tab == PageSel->currentIndex())
            PageSelChange(tab);
    });
    layout->addWidget(PageSel);

    m_goodsList = new GoodsList(this);
    m_goodsList->setObjectName(QStringLiteral("lv1"));
    m_goodsList->setModel(&m_goods);
    const int widths[GoodsModel::ColumnCount] = {0, 80, 50, 90, 210, 110};
    for (int column = 0; column < GoodsModel::ColumnCount; ++column)
        m_goodsList->setColumnWidth(column, widths[column]);
    m_goodsList->setColumnHidden(GoodsModel::ColId, true);
    m_goodsList->setRootIsDecorated(false);
    m_goodsList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_goodsList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_goodsList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_goodsList->setSortingEnabled(false);
    m_goodsList->header()->setSectionsClickable(false);
    m_goodsList->setUniformRowHeights(true);
    // The current item, not the selection: the list makes an item current without selecting
    // it when the keyboard first enters it.
    connect(m_goodsList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmBank::lv1SelectItem);
    connect(m_goodsList, &GoodsList::pressed, this, [this](Qt::MouseButton button) {
        // Left: one step up at once and every tick; right: down from the first tick.
        if (button == Qt::LeftButton) {
            m_stepMode = StepMode::CountingUp;
            ud1Click(true);
        } else if (button == Qt::RightButton) {
            m_stepMode = StepMode::CountingDown;
        }
        m_stepTimer.start();
    });
    connect(m_goodsList, &GoodsList::released, this, [this] {
        m_stepMode = StepMode::None;
        m_stepTimer.stop();
    });
    layout->addWidget(m_goodsList, 1);

    // Focus order: list, code, name, price, stock, save, tabs, delete, up-down, order count,
    // search, new.
    QWidget *order[] = {m_goodsList, edtCode,   edtName,        edtPrice, edtCountEx, btnADD,
                        PageSel,     btnDelete, m_countStepper, edtCount, edtSearch,  btnNew};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    if (m_databaseGoods) {
        setTabOrder(btnNew, m_importButton);
        setTabOrder(m_importButton, m_exportButton);
    }
}

QWidget *TfrmBank::buildTopRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_picture = new QLabel(row);
    m_picture->setObjectName(QStringLiteral("img1"));
    m_picture->setPixmap(WarehouseControls::makerLogo());
    m_picture->setFixedSize(100, 30);
    m_picture->installEventFilter(this);
    layout->addWidget(m_picture);
    layout->addStretch(1);

    m_confirmButton = new ConfirmButton(QStringLiteral("تائید و اضافه(&T)"), row);
    m_confirmButton->setObjectName(QStringLiteral("btn1"));
    m_confirmButton->setFixedSize(140, 24);
    m_confirmButton->setFlat(true);
    // No default button: Enter confirms the purchase on this button only, never from a field,
    // the list or another button.
    m_confirmButton->setAutoDefault(false);
    m_confirmButton->installEventFilter(this);
    // The check mark sits at the button's left: laid out left to right.
    m_confirmButton->setLayoutDirection(Qt::LeftToRight);
    m_confirmButton->setIcon(QIcon(QStringLiteral(":/icons/actAutoCorrect.svg")));
    m_confirmButton->setIconSize(QSize(16, 16));
    m_confirmButton->setToolTip(QStringLiteral("تایید خرید کالا از انبار و اضافه کردن آنها به تولوکس"));
    connect(m_confirmButton, &QPushButton::clicked, this, &TfrmBank::btn1Click);
    layout->addWidget(m_confirmButton);

    btnBack = new TKVImageBtn(row);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->setPicture(QPixmap(QStringLiteral(":/pictures/back-normal.png")));
    btnBack->Pictures()->setPicEnter(QPixmap(QStringLiteral(":/pictures/back-hover.png")));
    btnBack->Pictures()->setPicDown(QPixmap(QStringLiteral(":/pictures/back-down.png")));
    // A picture, not a button: its key letter is a shortcut of the window's.
    const QKeySequence backKey(Qt::ALT | Qt::Key_B);
    btnBack->setToolTip(WarehouseControls::hintWithKey(QStringLiteral("بازگشت به تولوکس"), backKey));
    connect(btnBack, &TKVImageBtn::clicked, this, &TfrmBank::btnBackClick);
    auto *back = new QShortcut(backKey, this);
    back->setObjectName(QStringLiteral("btnBackKey"));
    connect(back, &QShortcut::activated, this, &TfrmBank::btnBackClick);
    layout->addWidget(btnBack);
    return row;
}

QWidget *TfrmBank::buildEntryRows()
{
    auto *box = new QWidget(this);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    auto *wholeNumber = new DigitKeysOnly(this);
    wholeNumber->setRefusalTip(
        QStringLiteral("در این خانه فقط رقم نوشته می‌شود."));
    // The code is stored unsigned but read back as a signed 32-bit number: a larger one
    // could never be saved.
    auto *code = new DigitKeysOnly(this);
    code->setMaximum(quint64(std::numeric_limits<qint32>::max()));
    code->setRefusalTip(QStringLiteral(
        "کد فقط رقم می‌پذیرد و از 2147483647 بزرگ‌تر نمی‌شود."));
    // The catalogue reads prices with its locale's decimal separator.
    auto *price = new DigitKeysOnly(this);
    price->setDecimalPoint(m_store->locale());
    price->setRefusalTip(
        QStringLiteral("قیمت فقط رقم و یک «%1» برای اعشار می‌پذیرد.")
            .arg(m_store->locale().decimalPoint()));
    // The fields keep their widths while there is room and give way down to what still
    // shows their numbers; the name takes what is left.
    auto field = [&](const QString &name, const QString &caption, int minimum, int width, int column,
                     DigitKeysOnly *keys) {
        auto *edit = new QLineEdit(box);
        edit->setObjectName(name);
        edit->setMinimumWidth(minimum);
        if (width > 0)
            edit->setMaximumWidth(width);
        if (keys)
            edit->installEventFilter(keys);
        edit->installEventFilter(this); // the Enter chain
        grid->addWidget(new QLabel(caption, box), 0, column);
        grid->addWidget(edit, 1, column);
        return edit;
    };
    edtCode = field(QStringLiteral("edtCode"), QStringLiteral("کد"), 72, 108, 0, code);
    edtCode->setMaxLength(10);
    edtName = field(QStringLiteral("edtName"), QStringLiteral("کالا / خدمات"), 80, 0, 1, nullptr);
    if (m_store->nameLimit() > 0)
        edtName->setMaxLength(m_store->nameLimit());
    edtPrice = field(QStringLiteral("edtPrice"), QStringLiteral("قیمت"), 64, 94, 2, price);
    edtCountEx = field(QStringLiteral("edtCountEx"), QStringLiteral("موجودی"), 48, 84, 3, wholeNumber);
    auto *line = new QFrame(box);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 0, 4, 2, 1);
    edtCount = field(QStringLiteral("edtCount"), QStringLiteral("تعداد سفارش"), 48, 77, 5, wholeNumber);
    grid->setColumnStretch(1, 1);
    for (QLineEdit *edit : {edtPrice, edtCountEx, edtCount})
        connect(edit, &QLineEdit::textChanged, this, &TfrmBank::edtCountExChange);
    for (QLineEdit *edit : {edtName, edtCode})
        connect(edit, &QLineEdit::textChanged, this, &TfrmBank::edtCountExChange);
    // After the check above has held the count to the stock.
    connect(edtCount, &QLineEdit::textChanged, this, &TfrmBank::edtCountChange);
    return box;
}

QWidget *TfrmBank::buildToolRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString searchHint = QStringLiteral("کد یا نام کالا/خدمات خود را برای جستجو وارد کنید");
    edtSearch = new QLineEdit(row);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setMinimumWidth(160);
    edtSearch->setToolTip(searchHint);
    connect(edtSearch, &QLineEdit::textChanged, this, &TfrmBank::edtSearchChange);
    edtSearch->installEventFilter(this); // Enter, and the placeholder kept in place
    // The placeholder over the field's right end, in the window-frame colour.
    pnllblSearch = new QLabel(QStringLiteral("جستجو"), edtSearch);
    pnllblSearch->setObjectName(QStringLiteral("pnllblSearch"));
    pnllblSearch->setToolTip(searchHint);
    pnllblSearch->setCursor(Qt::IBeamCursor);
    QPalette frame = pnllblSearch->palette();
    frame.setColor(QPalette::WindowText, palette().color(QPalette::Mid));
    pnllblSearch->setPalette(frame);
    pnllblSearch->installEventFilter(this);
    pnllblSearch->adjustSize();
    layout->addWidget(edtSearch, 1);

    btnADD = WarehouseControls::toolButton(QStringLiteral("btnADD"), QStringLiteral(":/icons/acSave.svg"),
                                           QStringLiteral("ذخیره(&S)"),
                                           QStringLiteral("ذخیره تغییرات / ذخیره مورد جدید"), row);
    btnNew = WarehouseControls::toolButton(QStringLiteral("btnNew"), QStringLiteral(":/icons/acNew.svg"),
                                           QStringLiteral("جدید(&N)"),
                                           QStringLiteral("اضافه کردن کالا/خدمات جدید"), row);
    btnDelete =
        WarehouseControls::toolButton(QStringLiteral("btnDelete"), QStringLiteral(":/icons/actAutoMulti.svg"),
                                      QStringLiteral("حذف(&D)"), QStringLiteral("حذف مورد انتخابی"), row);
    connect(btnADD, &QToolButton::clicked, this, &TfrmBank::btnADDClick);
    connect(btnNew, &QToolButton::clicked, this, &TfrmBank::btnNewClick);
    connect(btnDelete, &QToolButton::clicked, this, &TfrmBank::btnDeleteClick);
    for (QToolButton *button : {btnADD, btnNew, btnDelete})
        button->installEventFilter(this); // Enter presses the button
    layout->addWidget(btnADD);
    layout->addWidget(btnNew);
    layout->addWidget(btnDelete);
    if (m_databaseGoods) {
        m_importButton = WarehouseControls::toolButton(
            QStringLiteral("btnImportGoods"), QStringLiteral(":/icons/acOpen.svg"),
            QStringLiteral("وارد کردن(&I)"), QStringLiteral("وارد کردن کالاها از پرونده کالاها (Data.kvdf)"),
            row);
        m_exportButton = WarehouseControls::toolButton(
            QStringLiteral("btnExportGoods"), QStringLiteral(":/icons/acSaveAs.svg"),
            QStringLiteral("نوشتن(&E)"), QStringLiteral("نوشتن کالاها در پرونده کالاها (Data.kvdf)"), row);
        connect(m_importButton, &QToolButton::clicked, this, &TfrmBank::importGoodsFile);
        connect(m_exportButton, &QToolButton::clicked, this, &TfrmBank::exportGoodsFile);
        for (QToolButton *button : {m_importButton, m_exportButton}) {
            button->installEventFilter(this);
            layout->addWidget(button);
        }
    }

    m_countStepper = new CountStepper(row);
    m_countStepper->setObjectName(QStringLiteral("ud1"));
    m_countStepper->setToolTip(QStringLiteral("تغییر مقدار سفارش"));
    // One stop in the focus chain, stepped with the arrow keys.
    m_countStepper->setFocusPolicy(Qt::TabFocus);
    m_countStepper->installEventFilter(this);
    auto *arrows = new QVBoxLayout(m_countStepper);
    arrows->setContentsMargins(2, 2, 2, 2); // room for the focus frame
    arrows->setSpacing(0);
    for (const bool up : {true, false}) {
        auto *arrow = new QToolButton(m_countStepper);
        arrow->setObjectName(up ? QStringLiteral("ud1Up") : QStringLiteral("ud1Down"));
        arrow->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        arrow->setFixedSize(18, 12);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setToolTip(m_countStepper->toolTip());
        connect(arrow, &QToolButton::clicked, this, [this, up] { ud1Click(up); });
        arrows->addWidget(arrow);
    }
    layout->addWidget(m_countStepper);
    return row;
}

bool TfrmBank::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A button takes Enter as a press; elsewhere it never confirms the purchase. The
            // Enter chain through the entry fields; Enter in the order count saves.
            if (watched == m_confirmButton || watched == btnADD || watched == btnNew ||
                watched == btnDelete || watched == m_importButton || watched == m_exportButton)
                static_cast<QAbstractButton *>(watched)->click();
            else if (watched == edtSearch)
                searchToFirstHit();
            else if (watched == edtCode)
                edtName->setFocus();
            else if (watched == edtName)
                edtPrice->setFocus();
            else if (watched == edtPrice)
                edtCountEx->setFocus();
            else if (watched == edtCountEx)
                edtCount->setFocus();
            else if (watched == edtCount)
                btnADDClick();
            else
                return QDialog::eventFilter(watched, event);
            return true;
        }
        if (watched == m_countStepper && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            ud1Click(key == Qt::Key_Up);
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == pnllblSearch) {
            pnllblSearchClick();
            return true;
        }
        if (watched == m_picture) {
            FormMouseDown();
            return true;
        }
    }
    if (watched == edtSearch &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        placeSearchLabel();
    return QDialog::eventFilter(watched, event);
}

void TfrmBank::searchToFirstHit()
{
    // On to the first hit, to step its order count or change it there.
    if (m_goods.rowCount() > 0) {
        m_goodsList->setCurrentIndex(m_goods.index(0, 0));
        m_goodsList->setFocus();
    }
}

int TfrmBank::currentRow() const
{
    const QModelIndex current = m_goodsList->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TfrmBank::placeSearchLabel()
{
    // At the end where typing starts, whatever the field's width.
    const int margin = 6;
    const int x = edtSearch->isRightToLeft() ? edtSearch->width() - pnllblSearch->width() - margin : margin;
    pnllblSearch->move(x, (edtSearch->height() - pnllblSearch->height()) / 2);
}

void TfrmBank::mousePressEvent(QMouseEvent *event)
{
    FormMouseDown();
    QDialog::mousePressEvent(event);
}

void TfrmBank::FormMouseDown()
{
    // Dragging the background moves the window, as its caption would.
    if (QWindow *window = windowHandle())
        window->startSystemMove();
}

void TfrmBank::FillList(bool ShowAll)
{
    if (ShowAll)
        m_goods.showAll();
    else
        m_goods.showSelected();
    const QSignalBlocker tabs(PageSel); // already filled for it
    PageSel->setCurrentIndex(ShowAll ? 0 : 1);
}

void TfrmBank::FillSearch(const QString &Text)
{
    m_goods.showSearch(Text);
    const QSignalBlocker tabs(PageSel); // already filled for it
    PageSel->setCurrentIndex(2);
}

void TfrmBank::PageSelChange(int tab)
{
    if (tab == 0)
        FillList(true);
    else if (tab == 1)
        FillList(false);
    else if (tab == 2)
        edtSearchChange();
}

void TfrmBank::edtSearchChange()
{
    pnllblSearch->setVisible(edtSearch->text().isEmpty());
    FillSearch(edtSearch->text());
}

void TfrmBank::pnllblSearchClick()
{
    if (edtSearch->isEnabled())
        edtSearch->setFocus();
}

void TfrmBank::lv1SelectItem()
{
    const int position = m_goods.position(currentRow());
    if (position < 0 || position >= m_store->goods().size())
        return;
    const TDataMem &item = m_store->goods().at(position);
    // The fields take the item's values as a whole; the order-count check then compares the
    // item's own count and stock, not a mix with the item selected before.
    m_filling = true;
    edtCount->setText(QString::number(item.Count));
    edtCountEx->setText(QString::number(item.CountEx));
    edtPrice->setText(m_store->priceText(item.Price));
    edtName->setText(shownName(item.Name));
    edtCode->setText(QString::number(item.Code));
    m_filling = false;
    // Shown held to the stock; showing never changes the order itself.
    const QSignalBlocker showing(edtCount);
    edtCountExChange();
}

void TfrmBank::edtCountChange()
{
    // The order count typed is the current item's at once, as a step of the arrows would be.
    if (m_filling || InAddNew)
        return;
    const int row = currentRow();
    if (row < 0)
        return;
    const auto count = WholeNumber::readWide(edtCount->text());
    m_goods.setOrderCount(row, count.value_or(0));
}

void TfrmBank::showOrderCount(qint64 count)
{
    m_filling = true;
    edtCount->setText(QString::number(count));
    m_filling = false;
}

void TfrmBank::edtCountExChange()
{
    if (m_filling)
        return;
    const bool savable =
        !edtName->text().isEmpty() && !edtPrice->text().isEmpty() && !edtCountEx->text().isEmpty();
    btnADD->setEnabled(savable);
    if (edtCount->text().isEmpty() || !savable)
        return;
    const auto count = WholeNumber::readWide(edtCount->text());
    const auto stock = WholeNumber::readWide(edtCountEx->text());
    if (!count || !stock) {
        m_messages->showError(QStringLiteral("تعداد سفارش و موجودی باید عدد صحیح باشند."));
        return;
    }
    if (*count > *stock)
        edtCount->setText(edtCountEx->text());
}

void TfrmBank::setBrowsingEnabled(bool enabled)
{
    for (QWidget *control :
         {static_cast<QWidget *>(PageSel), static_cast<QWidget *>(m_goodsList), m_countStepper,
          static_cast<QWidget *>(btnDelete), static_cast<QWidget *>(edtSearch),
          static_cast<QWidget *>(m_importButton), static_cast<QWidget *>(m_exportButton)}) {
        if (control)
            control->setEnabled(enabled);
    }
}

void TfrmBank::btnNewClick()
{
    if (!InAddNew) {
        setBrowsingEnabled(false);
        InAddNew = true;
        for (QLineEdit *edit : {edtName, edtPrice, edtCount, edtCountEx})
            edit->clear();
        edtCode->setFocus();
        edtCode->selectAll();
    } else {
        setBrowsingEnabled(true);
        InAddNew = false;
    }
}

void TfrmBank::cancelAdding()
{
    // The typed item is dropped (cleared while still adding, so the current goods' order
    // count stays), and the fields show the current goods again.
    for (QLineEdit *edit : {edtName, edtPrice, edtCount, edtCountEx, edtCode})
        edit->clear();
    setBrowsingEnabled(true);
    InAddNew = false;
    lv1SelectItem();
    if (m_goods.rowCount() > 0)
        m_goodsList->setFocus();
    else
        btnNew->setFocus();
}

void TfrmBank::keyPressEvent(QKeyEvent *event)
{
    // Escape while adding leaves the item, not the window and the order counts with it.
    if (InAddNew && event->matches(QKeySequence::Cancel)) {
        cancelAdding();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmBank::refillShownTab()
{
    if (PageSel->currentIndex() == 2)
        FillSearch(edtSearch->text());
    else
        FillList(PageSel->currentIndex() == 0);
}

void TfrmBank::btnADDClick()
{
    const GoodsCatalogue::Entry entry{edtCode->text(), typedName(), edtPrice->text(), edtCountEx->text(),
                                      edtCount->text()};
    QString error;
    if (InAddNew) {
        const bool saved = m_store->append(entry, &error);
        if (m_store->takeReloaded())
            FillList(true);
        if (!saved) {
            report(error);
            return;
        }
        FillList(true);
        for (QLineEdit *edit : {edtName, edtPrice, edtCountEx, edtCount, edtCode})
            edit->clear();
        btnNewClick();
        btnNew->setFocus();
        reportLostCharacters(entry.name);
        return;
    }
    const int position = m_goods.position(currentRow());
    if (position < 0)
        return;
    // The list shows what the file holds: the typed values once they are saved, as the file
    // keeps them, and the whole list afresh when another copy of the program had changed it.
    const bool saved = m_store->update(position, entry, &error);
    if (m_store->takeReloaded())
        refillShownTab();
    else if (saved)
        m_goods.goodsChanged(position);
    if (saved)
        reportLostCharacters(entry.name);
    else
        report(error);
}

QString TfrmBank::typedName() const
{
    // A name shown with other letter forms but not changed is kept as stored.
    const int position = InAddNew ? -1 : m_goods.position(currentRow());
    if (position >= 0 && position < m_store->goods().size()) {
        const QString &stored = m_store->goods().at(position).Name;
        if (edtName->text() == shownName(stored))
            return stored;
    }
    return edtName->text();
}

void TfrmBank::reportLostCharacters(const QString &name)
{
    const QString lost = m_store->lostCharacters(name);
    if (lost.isEmpty())
        return;
    m_messages->showInformation(
        QStringLiteral(
            "کالا ذخیره شد، ولی این نویسه‌ها در پرونده کالاها جایی ندارند "
            "و به جای هر یک «?» نوشته شد:\nنام کالا: %1")
            .arg(Windows1256::listed(lost)));
}

void TfrmBank::btnDeleteClick()
{
    const int position = m_goods.position(currentRow());
    if (position < 0)
        return;
    QString error;
    // Enter keeps the goods: deleting is the answer that must be chosen.
    const bool saved = m_messages->askYesNoCancel(QStringLiteral("آیا از پاک کردن این آیتم مطمئنید؟"),
                                                  UserMessages::Answer::No) == UserMessages::Answer::Yes
                           ? m_store->remove(position, &error)
                           : m_store->refresh(&error);
    m_store->takeReloaded();
    FillList(true);
    if (!saved)
        report(error);
}

void TfrmBank::ud1Click(bool up)
{
    const int row = currentRow();
    if (row < 0)
        return;
    const qint64 count = m_goods.stepOrderCount(row, up);
    showOrderCount(count);
    if (count == 0)
        m_stepTimer.stop();
}

void TfrmBank::tmrSUMTimer()
{
    if (m_stepMode == StepMode::None)
        m_stepTimer.stop();
    else
        ud1Click(m_stepMode == StepMode::CountingUp);
}

void TfrmBank::btn1Click()
{
    // The stock is deducted before the window closes: when that cannot be saved, the user
    // stays here with the order, and the invoice gets nothing it has not paid for in stock.
    if (DoBuy())
        accept();
}

void TfrmBank::btnBackClick()
{
    reject();
}

bool TfrmBank::DoBuy()
{
    QString error;
    const bool saved = m_store->buy(&error);
    if (m_store->takeReloaded() || !saved)
        refillShownTab();
    if (!saved)
        report(error);
    return saved;
}

void TfrmBank::importGoodsFile()
{
    if (!m_databaseGoods || InAddNew)
        return;
    const QString path =
        m_messages->askOpenFile(QStringLiteral("وارد کردن کالاها"), QStringLiteral("پرونده کالاها|*.kvdf"));
    if (path.isEmpty())
        return;
    DatabaseGoodsStore::ImportCounts counts;
    QString error;
    const bool imported = m_databaseGoods->importFile(path, &counts, &error);
    m_store->takeReloaded();
    FillList(true);
    if (!imported) {
        report(error);
        return;
    }
    m_messages->showInformation(
        QStringLiteral(
            "از پرونده کالاها %1 کالا افزوده و %2 کالا به‌روز شد.")
            .arg(counts.added)
            .arg(counts.updated));
}

void TfrmBank::exportGoodsFile()
{
    if (!m_databaseGoods || InAddNew)
        return;
    const QString path =
        m_messages->askSaveFile(QStringLiteral("نوشتن کالاها در پرونده کالاها"),
                                QStringLiteral("پرونده کالاها|*.kvdf"), QStringLiteral("Data.kvdf"));
    if (path.isEmpty())
        return;
    QStringList cut;
    QString error;
    if (!m_databaseGoods->exportFile(path, &cut, &error)) {
        report(error);
        return;
    }
    if (cut.isEmpty()) {
        m_messages->showInformation(QStringLiteral("کالاها در پرونده کالاها نوشته شد."));
        return;
    }
    m_messages->showInformation(
        QStringLiteral("پرونده کالاها نوشته شد، ولی نام این کالاها بیش از 20 نویسه (بایت) است و در "
                       "پرونده کوتاه شد:\n%1")
            .arg(QStringLiteral("«%1»").arg(cut.join(QStringLiteral("»\n«")))));
}
