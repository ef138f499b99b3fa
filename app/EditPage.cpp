/*
 * Builds, for the main window, the invoice edit page: a header panel with customer and company
 * tabs, an InvoiceGrid bound to the document's items model and undo stack, and a bottom panel with
 * the notes, amounts and final total, along with the grid's context menu and the status bar.
 * createEditPage calls the builders in order; the header and bottom panels must exist before
 * setEditPageTabOrder links their fields, and createGridPopupMenu needs m_grid. The widgets are
 * kept in members the rest of the window reads. The style sheet picks panels by object name, so
 * renaming AdvPanel1, AdvPanel2, pnlcEdits or grp1 drops their look.
 */
#include "app/TfrmTolvexMain.h"

#include "core/PersianText.h"
#include "widgets/DigitKeysOnly.h"
#include "widgets/InvoiceGrid.h"
#include "widgets/Ribbon.h"
#include "widgets/TKVCalendarEdit.h"
#include "widgets/VerticalLabel.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

// The edit page: header fields, the line-item grid and the totals panel.

namespace {

const char *const kEditPageStyle = R"(
QWidget#AdvPanel1, QWidget#AdvPanel2 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
    stop:0 rgb(243,245,249), stop:1 rgb(213,220,231)); border: 1px solid rgb(175,210,255); }
QWidget#pnlcEdits { background: rgb(243,245,249); }
QLabel, QLineEdit, QPlainTextEdit, QGroupBox { color: rgb(8,55,114); }
QGroupBox#grp1 { border: 1px solid rgb(175,210,255); border-radius: 3px; margin-top: 8px; }
QGroupBox#grp1::title { subcontrol-origin: margin; subcontrol-position: top right; padding: 0 6px; }
)";

QLineEdit *makeEdit(const QString &name, int width, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMinimumWidth(width);
    edit->setFixedHeight(22);
    return edit;
}

QLabel *makeLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

QWidget *TfrmTolvexMain::createEditPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pnlcEdits"));
    // A plain QWidget paints a style sheet background only with WA_StyledBackground.
    page->setAttribute(Qt::WA_StyledBackground);
    page->setLayoutDirection(Qt::RightToLeft);
    page->setStyleSheet(QString::fromLatin1(kEditPageStyle));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    layout->addWidget(createHeaderPanel());

    m_grid = new InvoiceGrid(page);
    m_grid->setObjectName(QStringLiteral("Gride1"));
    m_grid->setModel(m_document.items());
    // One width per column, six in all.
    m_grid->setColumnWidths({40, 226, 44, 83, 96, 341});
    const QList<int> figureColumns{InvoiceItemsModel::ColQuantity, InvoiceItemsModel::ColUnitPrice,
                                   InvoiceItemsModel::ColTotal};
    // Quantity, unit price and total keep ASCII digits and are offered no completion.
    m_grid->setAsciiDigitColumns(figureColumns);
    m_grid->setNoCompletionColumns(figureColumns);
    // The grid's edits go on the document's undo stack.
    m_grid->setUndoStack(m_document.undoStack());
    m_grid->setStatusTip(QStringLiteral("Tab و Shift+Tab: خانه بعدی و قبلی جدول؛ Ctrl+Tab و Ctrl+Shift+Tab: "
                                        "بیرون رفتن از جدول به کادر بعدی و قبلی"));
    layout->addWidget(m_grid, 1);

    layout->addWidget(createBottomPanel());
    // The menu needs m_grid, and the tab order needs every field the panels have made.
    createGridPopupMenu();
    setEditPageTabOrder();
    return page;
}

void TfrmTolvexMain::setEditPageTabOrder()
{
    // As the page reads: the header (the fields of its shown tab only), the items, the notes,
    // then the amounts.
    const QList<QWidget *> order{
        edtNumber, edtDate->lineEdit(), edtCustName, edtCompany,  txtimgArm, edtAdr, m_grid,
        memNote,   m_discountEdit,      m_costsEdit, m_statusEdit};
    // setTabOrder links each widget to the next: eleven widgets give ten calls. The date field
    // enters by its line edit, the widget that takes the focus.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
}

void TfrmTolvexMain::addHeaderTabKeys(QTabWidget *tabs)
{
    struct TabKeys
    {
        int tab;
        QString objectName;
        QString keyTip;
        QString shortcut;
        QString toolTip;
        QWidget *firstField;
    };
    const TabKeys keys[] = {
        {0, QStringLiteral("actCustomerTab"), QStringLiteral("N"), QStringLiteral("Ctrl+Shift+N"),
         QStringLiteral("مشخصات مشتری: شماره، تاریخ و نام صورتحساب (Ctrl+Shift+N)"), edtNumber},
        {1, QStringLiteral("actCompanyTab"), QStringLiteral("C"), QStringLiteral("Ctrl+Shift+C"),
         QStringLiteral("مشخصات شرکت: نام شرکت، لوگو و آدرس (Ctrl+Shift+C)"), edtCompany},
    };
    QTabBar *bar = tabs->tabBar();
    for (const TabKeys &key : keys) {
        // Each action is added to the main window, so its shortcut works wherever the focus is in
        // it.
        auto *action = new QAction(tabs->tabText(key.tab), this);
        action->setObjectName(key.objectName);
        action->setShortcut(QKeySequence(key.shortcut));
        addAction(action);
        tabs->setTabToolTip(key.tab, key.toolTip);
        // The lambda has tabs as its context, so the connection ends with the tab widget.
        connect(action, &QAction::triggered, tabs, [tabs, tab = key.tab, field = key.firstField] {
            // Not from the preview page, where the header is out of sight.
            if (!tabs->isVisible())
                return;
            tabs->setCurrentIndex(tab);
            // The focus goes to the tab's first field, so the keys jump straight to typing.
            field->setFocus(Qt::ShortcutFocusReason);
        });
        // The key tip measures the tab when it is shown and triggers the same action, so it obeys
        // the same visibility check.
        m_ribbon->addKeyTip(
            key.keyTip, bar, [bar, tab = key.tab] { return bar->tabRect(tab); },
            [action] { action->trigger(); });
    }
}

QWidget *TfrmTolvexMain::createHeaderPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("AdvPanel1"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setFixedHeight(90);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 2, 2, 2);

    auto *title = new VerticalLabel(QStringLiteral("مشخصات"), panel);
    title->setObjectName(QStringLiteral("lbl9"));
    QFont titleFont(QStringLiteral("Tahoma"));
    titleFont.setPixelSize(13);
    title->setFont(titleFont);
    row->addWidget(title);

    auto *tabs = new QTabWidget(panel);
    tabs->setObjectName(QStringLiteral("pgc1"));
    tabs->setTabPosition(QTabWidget::West);
    QFont tabFont(QStringLiteral("Tahoma"));
    tabFont.setPixelSize(9);
    tabs->tabBar()->setFont(tabFont);
    // Both tabs must fit the 90-pixel panel, as there are no scroll buttons.
    tabs->tabBar()->setUsesScrollButtons(false);
    tabs->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 1px; }"));
    // A tab bar shows no focus here and takes no typing: its tabs have keys of their own.
    tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
    row->addWidget(tabs, 1);

    auto *customer = new QWidget;
    customer->setObjectName(QStringLiteral("ts1"));
    auto *customerGrid = new QGridLayout(customer);
    customerGrid->setContentsMargins(6, 4, 6, 4);
    customerGrid->setVerticalSpacing(4);
    edtNumber = makeEdit(QStringLiteral("edtNumber"), 126, customer);
    // The fixed width replaces the minimum makeEdit gave.
    edtNumber->setFixedWidth(126);
    // Typed on a Persian keyboard, the number keeps ASCII digits, as the figure fields do,
    // so that the next invoice counts on from it.
    connect(edtNumber, &QLineEdit::textEdited, edtNumber, [edit = edtNumber](const QString &text) {
        const QString folded = PersianText::withAsciiDigits(text);
        if (folded != text) {
            const int cursor = edit->cursorPosition();
            edit->setText(folded);
            edit->setCursorPosition(cursor);
        }
    });
    edtDate = new TKVCalendarEdit(m_messages, customer);
    edtDate->setObjectName(QStringLiteral("edtDate"));
    edtDate->setFixedSize(99, 20);
    edtDate->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    edtCustName = makeEdit(QStringLiteral("edtCustName"), 309, customer);
    lstRecents = new QListWidget(customer);
    lstRecents->setObjectName(QStringLiteral("lstRecents"));
    // The list is made hidden and not placed in the grid.
    lstRecents->hide();
    customerGrid->addWidget(makeLabel(QStringLiteral("شماره :"), edtNumber, customer), 0, 0);
    customerGrid->addWidget(edtNumber, 0, 1);
    customerGrid->addWidget(makeLabel(QStringLiteral("تاریخ :"), edtDate, customer), 0, 2);
    customerGrid->addWidget(edtDate, 0, 3);
    customerGrid->addWidget(makeLabel(QStringLiteral("صورتحساب :"), edtCustName, customer), 1, 0);
    // The name spans columns 1 to 4, and column 4 takes the spare width.
    customerGrid->addWidget(edtCustName, 1, 1, 1, 4);
    customerGrid->setColumnStretch(4, 1);
    tabs->addTab(customer, QStringLiteral("مشتری"));

    auto *company = new QWidget;
    company->setObjectName(QStringLiteral("ts2"));
    auto *companyGrid = new QGridLayout(company);
    companyGrid->setContentsMargins(6, 4, 6, 4);
    companyGrid->setVerticalSpacing(4);
    edtCompany = makeEdit(QStringLiteral("edtCompany"), 493, company);
    edtAdr = makeEdit(QStringLiteral("edtAdr"), 691, company);
    edtAdr->setMinimumWidth(300);
    // These later minimums replace those makeEdit set, so company and address may shrink to 250
    // and 300 pixels.
    edtCompany->setMinimumWidth(250);
    txtimgArm = makeEdit(QStringLiteral("txtimgArm"), 151, company);
    txtimgArm->setFixedWidth(151);
    txtimgArm->setLayoutDirection(Qt::LeftToRight);
    auto *logoPicker =
        txtimgArm->addAction(QIcon(QStringLiteral(":/icons/logo.svg")), QLineEdit::LeadingPosition);
    logoPicker->setObjectName(QStringLiteral("txtimgArmLeftButton"));
    m_actions.insert(logoPicker->objectName(), logoPicker);
    connect(logoPicker, &QAction::triggered, this, &TfrmTolvexMain::txtimgArmLeftButtonClick);
    companyGrid->addWidget(makeLabel(QStringLiteral("نام شرکت :"), edtCompany, company), 0, 0);
    companyGrid->addWidget(edtCompany, 0, 1);
    companyGrid->addWidget(makeLabel(QStringLiteral("لوگو :"), txtimgArm, company), 0, 2);
    companyGrid->addWidget(txtimgArm, 0, 3);
    companyGrid->addWidget(makeLabel(QStringLiteral("آدرس :"), edtAdr, company), 1, 0);
    companyGrid->addWidget(edtAdr, 1, 1, 1, 3);
    companyGrid->setColumnStretch(1, 1);
    tabs->addTab(company, QStringLiteral("شرکت"));
    // Called after both tabs exist, since the keys read tab texts and focus edtNumber and
    // edtCompany.
    addHeaderTabKeys(tabs);
    return panel;
}

QWidget *TfrmTolvexMain::createBottomPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("AdvPanel2"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setFixedHeight(88);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 4, 4, 4);

    memNote = new QPlainTextEdit(panel);
    memNote->setObjectName(QStringLiteral("memNote"));
    memNote->setFixedWidth(269);
    // Tab goes on to the amounts, as from every other field of the page.
    memNote->setTabChangesFocus(true);
    // The memo's 60-pixel right margin holds its label; more would widen the window.
    QLabel *noteLabel = makeLabel(QStringLiteral("توضیحات"), memNote, panel);
    // With right margin 4 and, say, a style spacing of 6, the label gets 60 − 6 − 4 = 50 pixels,
    // so label and spacing fill the margin exactly.
    noteLabel->setFixedWidth(60 - row->spacing() - row->contentsMargins().right());
    row->addWidget(noteLabel, 0, Qt::AlignTop);
    row->addWidget(memNote);

    auto *amounts = new QGridLayout;
    amounts->setVerticalSpacing(3);
    // One filter, owned by the main window, serves both amount fields; the status field takes any
    // key.
    auto *digitsOnly = new DigitKeysOnly(this);
    m_discountEdit = makeEdit(QStringLiteral("edtRO1"), 139, panel);
    m_costsEdit = makeEdit(QStringLiteral("edtRO2"), 139, panel);
    m_statusEdit = makeEdit(QStringLiteral("edtRO3"), 139, panel);
    const std::pair<QString, QLineEdit *> fields[] = {{QStringLiteral("تخفيف"), m_discountEdit},
                                                      {QStringLiteral("هزينه"), m_costsEdit},
                                                      {QStringLiteral("وضعیت"), m_statusEdit}};
    for (int i = 0; i < 3; ++i) {
        // The fixed width replaces the minimum makeEdit gave.
        fields[i].second->setFixedWidth(139);
        amounts->addWidget(makeLabel(fields[i].first, fields[i].second, panel), i, 0);
        amounts->addWidget(fields[i].second, i, 1);
    }
    m_discountEdit->installEventFilter(digitsOnly);
    m_costsEdit->installEventFilter(digitsOnly);
    row->addLayout(amounts);
    row->addStretch(1);

    auto *total = new QGroupBox(QStringLiteral("مبلغ نهایی"), panel);
    total->setObjectName(QStringLiteral("grp1"));
    total->setFixedWidth(288);
    auto *totalLayout = new QVBoxLayout(total);
    totalLayout->setContentsMargins(4, 8, 4, 2);
    totalLayout->setSpacing(0);
    m_finalAmountLabel = new QLabel(QStringLiteral("0"), total);
    m_finalAmountLabel->setObjectName(QStringLiteral("lblSamAll"));
    QFont amountFont(QStringLiteral("Arial"));
    amountFont.setPixelSize(27);
    m_finalAmountLabel->setFont(amountFont);
    m_finalAmountLabel->setAlignment(Qt::AlignCenter);
    m_finalWordsLabel = new QLabel(QStringLiteral("-"), total);
    m_finalWordsLabel->setObjectName(QStringLiteral("lblSamAllStr"));
    m_finalWordsLabel->setAlignment(Qt::AlignCenter);
    m_finalWordsLabel->setWordWrap(true);
    totalLayout->addWidget(m_finalAmountLabel);
    // The amount in words wraps and takes the group box's remaining height.
    totalLayout->addWidget(m_finalWordsLabel, 1);
    row->addWidget(total);
    return panel;
}

void TfrmTolvexMain::createGridPopupMenu()
{
    m_gridMenu = new QMenu(m_grid);
    m_gridMenu->setObjectName(QStringLiteral("AdvPopupMenu1"));
    m_gridMenu->setLayoutDirection(Qt::RightToLeft);
    auto *addRow = m_gridMenu->addAction(QStringLiteral("اضافه كردن سطر"));
    addRow->setObjectName(QStringLiteral("N1"));
    m_actions.insert(addRow->objectName(), addRow);
    connect(addRow, &QAction::triggered, this, &TfrmTolvexMain::N1Click);
    m_gridMenu->addSeparator();
    // The menu shares the actions command returns, so a change of their state shows in the menu as
    // well.
    m_gridMenu->addAction(command(Command::EditCut2));
    m_gridMenu->addAction(command(Command::EditCopy2));
    m_gridMenu->addAction(command(Command::EditPaste2));
    m_gridMenu->addSeparator();
    m_gridMenu->addAction(command(Command::EditSelectAll2));
    m_gridMenu->addAction(command(Command::EditDelete2));
    // The current row's commands, with their keys in the tips: the home page of the ribbon
    // has no width left for them.
    m_gridMenu->addSeparator();
    m_gridMenu->addAction(command(Command::EditMoveRowUp1));
    m_gridMenu->addAction(command(Command::EditMoveRowDown1));
    m_gridMenu->addAction(command(Command::EditDeleteRow1));
    m_gridMenu->setToolTipsVisible(true);

    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the position in its viewport's coordinates, hence the viewport maps it
    // to the screen.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_gridMenu->popup(m_grid->viewport()->mapToGlobal(pos)); });
    // The grid's own delete and select-all keys run the same actions as the menu.
    m_grid->setKeyActions(command(Command::EditDelete2), command(Command::EditSelectAll2));
}

void TfrmTolvexMain::createStatusBar()
{
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("advfcstsbr1"));
    m_statusBar->setFixedHeight(26);
    m_statusBar->setSizeGripEnabled(true);
    // Four sunken panels of 80, 100, 130 and 50 pixels, kept in m_statusPanels in that order; as
    // ordinary status bar widgets they are hidden while a temporary message is shown.
    for (int width : {80, 100, 130, 50}) {
        auto *panel = new QLabel(m_statusBar);
        panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        panel->setFixedWidth(width);
        m_statusBar->addWidget(panel);
        m_statusPanels.append(panel);
    }
    setStatusBar(m_statusBar);
}
