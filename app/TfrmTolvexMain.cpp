#include "app/TfrmTolvexMain.h"
#include "app/DatabaseSettingsDialog.h"
#include "services/ArchiveSession.h"

#include "app/ArchiveWindow.h"
#include "app/PropertyStore.h"
#include "app/TfrmAbout.h"
#include "archive/Database.h"
#include "core/IniFile.h"
#include "core/PersianText.h"
#include "core/UserMessages.h"
#include "invoice/Totals.h"
#include "report/ExportFormats.h"
#include "report/ReportPreview.h"
#include "widgets/InvoiceGrid.h"
#include "widgets/Ribbon.h"
#include "widgets/RibbonAppMenu.h"
#include "widgets/SplashScreen.h"
#include "widgets/TKVCalendarEdit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>

namespace {

const QString kCloseQuestion =
    QStringLiteral("فايل كنوني تغيير كرده است. آيا مايليد قبل از بستن آن را ذخيره كنيد؟");

} // namespace

TfrmTolvexMain::TfrmTolvexMain(UserMessages *messages, const Options &options, QWidget *parent)
    : QMainWindow(parent), m_messages(messages), m_options(options)
{
    setObjectName(QStringLiteral("frmTolvexMain"));
    if (m_options.showSplash) {
        m_splash = new SplashScreen(QPixmap(QStringLiteral(":/pictures/splash.png")), 2000);
        connect(m_splash, &QObject::destroyed, this, [this] { m_splash = nullptr; });
        m_splash->open();
    }

    setWindowTitle(QStringLiteral("تولوکس"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    setLayoutDirection(Qt::LeftToRight);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    createActions();
    createRibbon();
    setMenuWidget(m_ribbon);

    m_notebook = new QStackedWidget(this);
    m_notebook->setObjectName(QStringLiteral("Notebook1"));
    QWidget *edits = createEditPage();
    edits->setWindowTitle(QStringLiteral("Edits"));
    m_notebook->addWidget(edits);
    m_preview = new Report::ReportPreview;
    m_preview->setWindowTitle(QStringLiteral("Preview"));
    m_notebook->addWidget(m_preview);
    connect(m_preview, &Report::ReportPreview::pageChanged, this, &TfrmTolvexMain::Preview1PageChanged);
    setCentralWidget(m_notebook);
    createStatusBar();
    // A child of the window: its fields are stored with the window's settings.
    m_databaseSettings = new DatabaseSettingsDialog(m_messages, this);

    bindDocument();
    m_archiveSession = std::make_unique<ArchiveSession>(m_messages);
    m_archiveSession->setUrl(m_options.databaseUrl);
    m_archiveSession->setQueueUrl(m_options.queueUrl);
    connect(m_archiveSession.get(), &ArchiveSession::numberTaken, this,
            [this](const QString &notice) { m_messages->showInformation(notice); });
    watchFilingQueue();
    createStores();

    resize(837, 535);

    FormCreate();
}

TfrmTolvexMain::~TfrmTolvexMain()
{
    delete m_splash;
}

QAction *TfrmTolvexMain::action(const QString &name) const
{
    return m_actions.value(name);
}

QList<QAction *> TfrmTolvexMain::actions() const
{
    return m_actions.values();
}

QLabel *TfrmTolvexMain::statusPanel(int index) const
{
    return m_statusPanels.value(index);
}

void TfrmTolvexMain::bindField(QLineEdit *edit, InvoiceDocument::Field field)
{
    m_fieldWidgets.insert(field, edit);
    edit->setText(m_document.text(field));
    connect(edit, &QLineEdit::textChanged, this, [this, edit, field](const QString &text) {
        const bool amount =
            field == InvoiceDocument::Field::Discount || field == InvoiceDocument::Field::Costs;
        // The document computes the totals when an amount changes; an edit that leaves the
        // same text computes them too, as every edit of an amount does.
        if (amount && m_document.text(field) == text)
            m_totalsDue = true;
        if (InvoiceDocument::marksModified(field))
            edtNumberChange(edit);
        else
            m_document.setText(field, text);
        if (amount)
            edtRO1Change();
    });
}

void TfrmTolvexMain::bindDocument()
{
    using Field = InvoiceDocument::Field;
    bindField(edtNumber, Field::Number);
    // The date starts at today in its own control, so the document takes it from there.
    m_document.setText(Field::Date, edtDate->GetDate());
    bindField(edtDate->lineEdit(), Field::Date);
    bindField(edtCustName, Field::CustomerName);
    bindField(edtCompany, Field::Company);
    bindField(edtAdr, Field::Address);
    bindField(txtimgArm, Field::LogoPath);
    bindField(m_discountEdit, Field::Discount);
    bindField(m_costsEdit, Field::Costs);
    bindField(m_statusEdit, Field::Status);
    m_fieldWidgets.insert(Field::Notes, memNote);
    connect(memNote, &QPlainTextEdit::textChanged, this,
            [this] { m_document.setText(Field::Notes, memNote->toPlainText()); });
    m_fieldWidgets.insert(Field::Currency, cmbPriceUnit);
    connect(cmbPriceUnit, &QComboBox::editTextChanged, this,
            [this](const QString &text) { m_document.setText(Field::Currency, text); });

    // The document can change without the window (a file read, a new invoice): show it.
    connect(&m_document, &InvoiceDocument::textChanged, this, [this](Field field, const QString &text) {
        QWidget *widget = m_fieldWidgets.value(field);
        if (auto *edit = qobject_cast<QLineEdit *>(widget); edit && edit->text() != text)
            edit->setText(text);
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget); memo && memo->toPlainText() != text)
            memo->setPlainText(text);
        else if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->currentText() != text)
            combo->setEditText(text);
    });

    // Figures are shown as the document computes them, which it first does when the user
    // changes something (or a file is opened); until then the panel keeps its first texts.
    connect(&m_document, &InvoiceDocument::totalsChanged, this, [this] { showTotals(m_document.totals()); });

    // "Saved" stands until the invoice changes again.
    connect(&m_document, &InvoiceDocument::modifiedChanged, this, [this](bool modified) {
        if (QLabel *panel = statusPanel(kSavedPanel); panel && modified)
            panel->clear();
    });

    InvoiceItemsModel *items = m_document.items();
    connect(items, &InvoiceItemsModel::cellsChanged, this, &TfrmTolvexMain::Gride1CellsChanged);
    connect(m_grid, &InvoiceGrid::rowMoved, this, &TfrmTolvexMain::Gride1RowMoved);
    connect(m_grid, &InvoiceGrid::currentRowChanged, this, [this](int row) { Gride1RowMoved(row, row); });
    connect(m_grid, &InvoiceGrid::clickCell, this, &TfrmTolvexMain::Gride1ClickCell);
    connect(m_grid, &InvoiceGrid::editChange, this, &TfrmTolvexMain::Gride1EditChange);

    auto on = [this](Command which, auto handler) {
        connect(command(which), &QAction::triggered, this, handler);
    };
    on(Command::acNew, [this] { acNewExecute(); });
    on(Command::actBank, [this] { actBankExecute(); });
    on(Command::actDatabase, [this] { actDatabaseExecute(); });
    connect(m_databaseSettings, &DatabaseSettingsDialog::settingsChanged, this,
            &TfrmTolvexMain::archiveSettingsChanged);
    connect(m_databaseSettings, &DatabaseSettingsDialog::connectionTestRequested, this,
            &TfrmTolvexMain::testArchiveConnection);
    on(Command::actGoodsInDatabase, [this] { actGoodsInDatabaseExecute(); });
    on(Command::acArchive, [this] { acArchiveExecute(); });
    on(Command::acOpen, [this] { acOpenExecute(); });
    on(Command::acSave, [this] { acSaveExecute(); });
    on(Command::acSaveAs, [this] { acSaveAsExecute(); });
    on(Command::actSetDefault, [this] { actSetDefaultExecute(); });
    connect(m_ribbon->applicationMenu(), &RibbonAppMenu::recentFileChosen, this,
            &TfrmTolvexMain::rbn1RecentItemClick);
    on(Command::acExit, [this] { acExitExecute(); });
    on(Command::acExitPreview, [this] { acExitPreviewExecute(); });
    on(Command::acPreview, [this] { acPreviewExecute(); });
    on(Command::acPrint, [this] { acPrintExecute(); });
    on(Command::acFind, [this] { acFindExecute(); });
    on(Command::acZoomIn, [this] { acZoomInExecute(); });
    on(Command::acZoomOut, [this] { acZoomOutExecute(); });
    on(Command::acSWidth, [this] { acSWidthExecute(); });
    on(Command::acSHeight, [this] { acSHeightExecute(); });
    for (const Report::ExportFormat &format : Report::exportFormats()) {
        connect(action(format.command), &QAction::triggered, this,
                [this, name = format.name] { exportAs(name); });
    }
    connect(m_zoomBox, &QComboBox::currentTextChanged, this, &TfrmTolvexMain::cbb1Click);
    on(Command::actAbout, [this] { actAboutExecute(); });
    on(Command::acCustomers, [this] { acCustomersExecute(); });
    on(Command::acSales, [this] { acSalesExecute(); });
    createCustomerCompletion();
    on(Command::actAutoCorrect, [this] { actAutoCorrectExecute(); });
    on(Command::actAutoMulti, [this] { actAutoMultiExecute(); });
    // However the switch changes (a click, the saved settings), the document follows it.
    connect(command(Command::actAutoMulti), &QAction::toggled, &m_document,
            &InvoiceDocument::setAutoMultiply);
    // However the setting changes, every figure on screen follows it at once.
    connect(command(Command::actPersianDigits), &QAction::toggled, this, &TfrmTolvexMain::showFiguresIn);
    on(Command::EditDelete2, [this] { EditDelete2Execute(); });
    on(Command::EditSelectAll2, [this] { EditSelectAll2Execute(); });
    for (Command which : {Command::EditCut1, Command::EditCopy1, Command::EditPaste1, Command::EditSelectAll1,
                          Command::EditDelete1})
        on(which, [this, which] { runEditAction(which); });
    on(Command::EditUndo1, [this] { EditUndo1Execute(); });
    on(Command::EditRedo1, [this] { EditRedo1Execute(); });
    on(Command::EditMoveRowUp1, [this] { EditMoveRowUp1Execute(); });
    on(Command::EditMoveRowDown1, [this] { EditMoveRowDown1Execute(); });
    on(Command::EditDeleteRow1, [this] { EditDeleteRow1Execute(); });
    connect(items, &InvoiceItemsModel::stepRevisited, this, [this](int row, int column) {
        m_revisited = {row, column};
    });
    for (Command which : {Command::EditCut2, Command::EditCopy2, Command::EditPaste2})
        on(which, [this, which] { runGridClipboard(which); });
    connect(m_notebook, &QStackedWidget::currentChanged, this, &TfrmTolvexMain::Notebook1PageChanged);
    connectPreview();
}

// Start-up, after the window is built.
void TfrmTolvexMain::FormCreate()
{
    m_defaultsStore->Load();
    reportUnreadSettings();
    actAutoCorrectExecute();
    m_recentsStore->Load();
    m_warehouseStore->Load();
    AddtoRecent(QString());
    m_archiveStore->Load();
    m_archiveSettingsLoaded = true;
    applyArchiveSettings();
    // Once the window shows: a server that does not answer holds it for a few seconds.
    QTimer::singleShot(0, this, [this] { m_archiveSession->fileLeftovers(); });
    m_document.setModified(false);
    const QString first = m_options.arguments.value(0);
    if (first.size() >= 4)
        OpenTolvex(first);
    else
        startNewInvoice();
    // The user starts at the invoice number: the first keys typed go there.
    edtNumber->setFocus(Qt::OtherFocusReason);
}

bool TfrmTolvexMain::FormCloseQuery()
{
    if (!m_document.isModified())
        return true;
    // Every answer closes the window; only Yes saves first.
    if (m_messages->askYesNoCancel(kCloseQuestion) == UserMessages::Answer::Yes)
        SaveTolvex(false);
    return true;
}

void TfrmTolvexMain::closeEvent(QCloseEvent *event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void TfrmTolvexMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_placedOnScreen)
        return;
    m_placedOnScreen = true;
    // Centred as a whole, frame included, once the frame is known.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // The keys typed first go to the invoice number: the window asks for the keyboard
    // itself, as a display without a window manager (or one busy with the splash) would
    // not hand it over.
    activateWindow();
}

void TfrmTolvexMain::acExitExecute()
{
    close();
}

void TfrmTolvexMain::N1Click()
{
    InvoiceItemsModel *items = m_document.items();
    // Below the first item row; on a grid without item rows, the first one.
    items->insertRows(qMin(1, items->rowCount()), 1);
}

void TfrmTolvexMain::Gride1RowMoved(int, int)
{
    CalcAll();
}

void TfrmTolvexMain::Gride1CellsChanged()
{
    // The document computed the totals of the changed cells as they changed: this finds them
    // current and neither computes nor shows them again.
    CalcAll();
}

bool TfrmTolvexMain::Gride1CanEditCell(int row, int column) const
{
    return m_document.items()->flags(m_document.items()->index(row, column)) & Qt::ItemIsEditable;
}

void TfrmTolvexMain::Gride1ClickCell(int row, int column)
{
    if (column != 0)
        return;
    // Shift with a click on another row number selects the rows in between as well.
    if ((m_grid->clickModifiers() & Qt::ShiftModifier) && m_rowAnchor >= 0) {
        m_grid->selectItemRows(qMin(m_rowAnchor, row), qMax(m_rowAnchor, row));
        return;
    }
    m_rowAnchor = row;
    m_grid->selectItemRows(row, row);
}

void TfrmTolvexMain::Gride1EditChange(int, int row, const QString &)
{
    m_document.setModified(true);
    m_document.items()->markRowEdited(row);
}

void TfrmTolvexMain::EditDelete2Execute()
{
    m_grid->deleteSelectedRows();
}

void TfrmTolvexMain::EditSelectAll2Execute()
{
    InvoiceItemsModel *items = m_document.items();
    if (items->rowCount() == 0)
        return;
    const int column = qMax(1, m_grid->currentIndex().column());
    m_grid->setCurrentIndex(items->index(0, column));
}

bool TfrmTolvexMain::gridHasFocus() const
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == m_grid || m_grid->isAncestorOf(focus));
}

void TfrmTolvexMain::EditUndo1Execute()
{
    if (focusedTextField())
        runEditAction(Command::EditUndo1);
    else
        stepItems(false);
}

void TfrmTolvexMain::EditRedo1Execute()
{
    if (focusedTextField())
        runEditAction(Command::EditRedo1);
    else
        stepItems(true);
}

void TfrmTolvexMain::stepItems(bool redo)
{
    const bool inGrid = gridHasFocus();
    // What is being typed in a cell is an edit of its own: undone first, redone after.
    m_grid->commitEdit();
    m_revisited = {-1, 0};
    if (redo)
        m_document.redo();
    else
        m_document.undo();
    if (m_revisited.first >= 0)
        m_grid->showChangedCell(m_revisited.first, m_revisited.second, inGrid);
}

void TfrmTolvexMain::EditMoveRowUp1Execute()
{
    m_grid->moveCurrentRow(-1);
}

void TfrmTolvexMain::EditMoveRowDown1Execute()
{
    m_grid->moveCurrentRow(1);
}

void TfrmTolvexMain::EditDeleteRow1Execute()
{
    m_grid->deleteCurrentRow();
}

void TfrmTolvexMain::edtNumberChange(QObject *sender)
{
    auto *edit = qobject_cast<QLineEdit *>(sender);
    if (!edit)
        return;
    const InvoiceDocument::Field field = m_fieldWidgets.key(edit, InvoiceDocument::Field::Number);
    m_document.setText(field, edit->text());
    m_document.setModified(true);
}

void TfrmTolvexMain::edtRO1Change()
{
    // A changed amount has been computed, and shown, by the document already.
    if (m_totalsDue) {
        m_totalsDue = false;
        CalcAll();
    }
}

void TfrmTolvexMain::actAutoCorrectExecute()
{
    m_grid->setAutoCompletion(command(Command::actAutoCorrect)->isChecked());
}

void TfrmTolvexMain::actAutoMultiExecute()
{
    // The new state takes effect at the next totals computation.
    m_document.setAutoMultiply(command(Command::actAutoMulti)->isChecked());
}

void TfrmTolvexMain::CalcAll()
{
    // Every change of the invoice is computed as it is made; asked again (the current row
    // moved, a file opened) with nothing changed, the totals stand.
    m_document.recalculateIfChanged();
}

void TfrmTolvexMain::showTotals(const Totals::Result &result)
{
    markAmountField(m_discountEdit, result.discountValid);
    markAmountField(m_costsEdit, result.costsValid);
    m_finalAmountLabel->setText(PersianText::shownFigure(result.figures, persianDigits()));
    m_finalWordsLabel->setText(result.words);
    m_ribbon->setCaption(result.caption);
    Q_EMIT totalsShown();
}

bool TfrmTolvexMain::persianDigits() const
{
    return command(Command::actPersianDigits)->isChecked();
}

void TfrmTolvexMain::showFiguresIn(bool persian)
{
    m_grid->setPersianDigits(persian);
    m_finalAmountLabel->setText(PersianText::shownFigure(m_finalAmountLabel->text(), persian));
    if (m_archiveWindow)
        m_archiveWindow->setPersianDigits(persian);
}

void TfrmTolvexMain::markAmountField(QLineEdit *edit, bool valid)
{
    // A discount or costs text that is not a whole number counts 0; the field says so.
    const bool marked = edit->property("notWhole").toBool();
    if (marked == !valid)
        return;
    edit->setProperty("notWhole", !valid);
    edit->setStyleSheet(valid ? QString() : QStringLiteral("QLineEdit { background: rgb(255,170,170); }"));
}

void TfrmTolvexMain::setNumberLocale(const QLocale &locale)
{
    const InvoiceDocument::TotalsBatch batch(m_document);
    m_document.setNumberLocale(locale);
    CalcAll();
}

void TfrmTolvexMain::acExitPreviewExecute()
{
    command(Command::acPreview)->setEnabled(true);
    m_notebook->setCurrentIndex(0);
    m_ribbon->setCurrentPage(0);
    restoreEditFocus();
}

void TfrmTolvexMain::Notebook1PageChanged(int page)
{
    enablePreviewCommands(page == 1);
    Preview1PageChanged(m_preview->currentPage());
}

void TfrmTolvexMain::rbn1HelpButtonClick()
{
    command(Command::actAbout)->trigger();
}

void TfrmTolvexMain::actAboutExecute()
{
    TfrmAbout about(this);
    about.exec();
}

namespace {

// The standard edit commands on a line edit or a memo.
template <typename Edit> void applyEditCommand(Edit *edit, TfrmTolvexMain::Command which)
{
    if (which == TfrmTolvexMain::Command::EditCut1) {
        edit->cut();
    } else if (which == TfrmTolvexMain::Command::EditCopy1) {
        edit->copy();
    } else if (which == TfrmTolvexMain::Command::EditPaste1) {
        edit->paste();
    } else if (which == TfrmTolvexMain::Command::EditSelectAll1) {
        edit->selectAll();
    } else if (which == TfrmTolvexMain::Command::EditUndo1) {
        edit->undo();
    } else if (which == TfrmTolvexMain::Command::EditRedo1) {
        edit->redo();
    } else if (which == TfrmTolvexMain::Command::EditDelete1) {
        if constexpr (std::is_same_v<Edit, QLineEdit>)
            edit->del();
        else
            edit->textCursor().removeSelectedText();
    }
}

} // namespace

void TfrmTolvexMain::runEditAction(Command which)
{
    QWidget *focus = QApplication::focusWidget();
    auto *line = qobject_cast<QLineEdit *>(focus);
    if (auto *combo = qobject_cast<QComboBox *>(focus); !line && combo)
        line = combo->lineEdit();
    if (line)
        applyEditCommand(line, which);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(focus))
        applyEditCommand(memo, which);
}

QWidget *TfrmTolvexMain::focusedTextField() const
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || gridHasFocus())
        return nullptr;
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus))
        return focus;
    if (auto *combo = qobject_cast<QComboBox *>(focus); combo && combo->lineEdit())
        return focus;
    return nullptr;
}

void TfrmTolvexMain::runGridClipboard(Command which)
{
    auto *editor = qobject_cast<QLineEdit *>(m_grid->cellEditor());
    const bool cells = which == Command::EditPaste2 ? InvoiceGrid::clipboardHoldsCells()
                                                    : !(editor && editor->hasSelectedText());
    if (editor && !cells) {
        if (which == Command::EditCut2)
            editor->cut();
        else if (which == Command::EditCopy2)
            editor->copy();
        else
            editor->paste();
        return;
    }
    if (which == Command::EditCut2)
        m_grid->cutCells();
    else if (which == Command::EditCopy2)
        m_grid->copyCells();
    else
        m_grid->pasteCells();
}
