#pragma once

#include "app/InvoicePrinting.h"
#include "invoice/InvoiceDocument.h"
#include "invoice/InvoiceFile.h"
#include "invoice/InvoiceVariables.h"
#include "report/ReportTemplate.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <QHash>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>

class Archive;
class InvoiceGrid;
class ArchiveWindow;
struct ArchivedInvoice;
struct OpenedInvoice;
class QAction;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QSpinBox;
class QStackedWidget;
class QStatusBar;
class QTabWidget;
class Ribbon;
class RibbonGroup;
class SplashScreen;
class TKVCalendarEdit;
class ArchiveSession;
class Database;
class CustomerCompletion;
class DatabaseSettingsDialog;
class IniFile;
class PropertyStore;
class UserMessages;
namespace Report {
class ReportPreview;
}
namespace Totals {
struct Result;
}

// The main window: the ribbon with every command, the edit page with the invoice header,
// the line-item grid and the totals panel, the preview page and the status bar. The invoice
// itself lives in an InvoiceDocument; the handlers keep their familiar names and forward to it.
class TfrmTolvexMain : public QMainWindow
{
    Q_OBJECT
public:
    struct Options
    {
        QStringList arguments; // the command line after the program name
        bool showSplash = true;
        QString settingsPath;          // empty: the user's settings file
        bool readOnlySettings = false; // read the settings, never write them (batch export)
        QString goodsPath;             // empty: the goods file's usual place
        QString databaseUrl;           // --database: the archive, over the settings' choice
        QString queueUrl;              // empty: the embedded database keeps the filing queue
    };
    static QString defaultSettingsPath();

    // The commands of the window. Each is named as its action object, whose name settings
    // keys and key tips use. The export commands are not among them: they come from the
    // export-format table (Report::exportFormats) and are reached by name, with action().
    enum class Command {
        acPreview,
        EditCut1,
        acExitPreview,
        EditCopy1,
        EditPaste1,
        EditSelectAll1,
        EditUndo1,
        EditDelete1,
        acNew,
        acPrint,
        acFind,
        acZoomIn,
        acZoomOut,
        acSWidth,
        acSHeight,
        acSave,
        acSaveAs,
        acOpen,
        acExit,
        actAutoMulti,
        actPersianLetters,
        actPersianDigits,
        actAutoCorrect,
        EditCut2,
        EditCopy2,
        EditPaste2,
        EditSelectAll2,
        EditDelete2,
        actBank,
        actSetDefault,
        actPageA4,
        actPageA5,
        actAbout,
        actDatabase,
        actGoodsInDatabase,
        acCustomers,
        acSales,
        acArchive,
        EditRedo1,
        EditMoveRowUp1,
        EditMoveRowDown1,
        EditDeleteRow1,
        actPageTotals,
        Count
    };

    TfrmTolvexMain(UserMessages *messages, const Options &options, QWidget *parent = nullptr);
    ~TfrmTolvexMain() override;

    InvoiceDocument *document() { return &m_document; }
    QAction *command(Command which) const { return m_commands[size_t(which)]; }
    // The command of that object name, or null.
    QAction *action(const QString &name) const;
    QList<QAction *> actions() const;
    Ribbon *ribbon() const { return m_ribbon; }
    InvoiceGrid *grid() const { return m_grid; }
    QMenu *gridPopupMenu() const { return m_gridMenu; }
    QLabel *statusPanel(int index) const;
    // The status bar's panel that tells a save.
    static constexpr int kSavedPanel = 1;
    SplashScreen *splash() const { return m_splash; }

    // Start-up and closing.
    void FormCreate();
    bool FormCloseQuery();

    // The invoice and its grid.
    void N1Click();
    void Gride1RowMoved(int fromIndex, int toIndex);
    void Gride1CellsChanged();
    bool Gride1CanEditCell(int row, int column) const;
    void Gride1ClickCell(int row, int column);
    void Gride1EditChange(int column, int row, const QString &value);
    void EditDelete2Execute();
    void EditSelectAll2Execute();
    // Undo and redo of the items (cell edits, rows inserted, deleted, moved); in a header
    // field, that field's own.
    void EditUndo1Execute();
    void EditRedo1Execute();
    void EditMoveRowUp1Execute();
    void EditMoveRowDown1Execute();
    void EditDeleteRow1Execute();
    void edtNumberChange(QObject *sender);
    void edtRO1Change();
    void actAutoCorrectExecute();
    void actAutoMultiExecute();
    void CalcAll();
    // Thousands and decimal separators of figures; the user's locale unless set otherwise.
    void setNumberLocale(const QLocale &locale);

    // Files and settings.
    void acNewExecute();
    void acOpenExecute();
    void acSaveExecute();
    void acSaveAsExecute();
    bool SaveTolvex(bool sAs);
    void OpenTolvex(const QString &FAdr);
    void txtimgArmLeftButtonClick();
    void AddtoRecent(const QString &name);
    void rbn1RecentItemClick(const QString &FileName);
    void actSetDefaultExecute();
    QString proposedFileName() const;
    QStringList recentFiles() const;
    QString settingsPath() const;

    // Preview, print and export.
    std::optional<QString> Report1GetValue(const QString &VarName, int recNo) const;
    InvoiceView invoiceView() const;
    InvoicePrinting::Choices printChoices() const;
    Report::Template chosenTemplate() const;
    bool prepareReport();
    Report::ReportPreview *preview() const { return m_preview; }
    void acPreviewExecute();
    void acPrintExecute();
    void acFindExecute();
    void acZoomInExecute();
    void acZoomOutExecute();
    void acSWidthExecute();
    void acSHeightExecute();
    void cbb1Click();
    void RefreshPreviewControl();
    // The export commands' handlers by their familiar names; each is exportAs of its format.
    void actPDFExecute();
    void actHTMLExecute();
    void actJPGExecute();
    void actGIFExecute();
    void actBMPExecute();
    void actDOCExecute();
    // The export flow: prepared when the edit page shows, written, back to the edit page.
    void exportAs(const QString &format);
    bool exportReport(const QString &format, const QString &path, int dotsPerInch, QString *error);
    bool exportPdf(const QString &path, QString *error);

    // The archive: every save, print and export files the invoice.
    ArchiveSession *archiveSession() const { return m_archiveSession.get(); }
    void fileInArchive(const QString &checksum = QString());
    // The archive the database settings name (the embedded database, or a PostgreSQL server)
    // becomes the session's, unless --database named one for this run.
    void applyArchiveSettings();
    void archiveSettingsChanged();
    void actDatabaseExecute();
    void testArchiveConnection();

    // The warehouse.
    void actBankExecute();
    // The customers window and the sales view, over the session's archive.
    void acCustomersExecute();
    void acSalesExecute();
    QString goodsPath() const;
    // The goods in the database rather than the goods file; saved at once.
    void actGoodsInDatabaseExecute();

    // The archive window (one per main window, kept while it is hidden) over the archive the
    // source gives at each use.
    void acArchiveExecute();
    ArchiveWindow *showArchive(const std::function<Archive *()> &archive);
    // Opens a filed invoice: its file when that still holds what was filed, else the
    // archive's copy, which then belongs to no file (the next save asks for a name).
    bool openArchived(Archive &archive, const ArchivedInvoice &invoice);
    // Shows what was opened (a file or the archive's copy) as the invoice being edited.
    bool showOpened(const OpenedInvoice &opened);
    // Whether the invoice being edited is that filed invoice: from its file or its copy.
    bool holdsArchived(const ArchivedInvoice &invoice) const;
    QString alreadyOpenNotice(const ArchivedInvoice &invoice) const;
    // After another window handed over an invoice: this window in front, typing on the edit page.
    void showEditPageInFront();
    // The status bar tells how many saves wait for the archive's server; nothing when none.
    void watchFilingQueue();
    void showFilingQueue();

    // Pages and windows.
    void acExitPreviewExecute();
    void Notebook1PageChanged(int page);
    void Preview1PageChanged(int PageNo);
    void rbn1HelpButtonClick();
    void actAboutExecute();
    void acExitExecute();

Q_SIGNALS:
    // The totals panel and the ribbon caption were set from the document's totals.
    void totalsShown();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createActions();
    void createRibbon();
    void createApplicationMenu();
    void addExportButtons(RibbonGroup *group);
    QWidget *createEditPage();
    QWidget *createHeaderPanel();
    QWidget *createBottomPanel();
    // Ctrl+Shift+N and Ctrl+Shift+C, with their key tips, show the header's customer and
    // company tabs: the tab bar is no stop of the Tab key.
    void addHeaderTabKeys(QTabWidget *tabs);
    void setEditPageTabOrder();
    void createGridPopupMenu();
    void createStatusBar();
    // Prepares the invoice and shows the preview page when the edit page shows; false when it
    // could not be prepared.
    bool showPreviewPage();
    // The preview's own keys and wheel, and the commands that only the preview page serves.
    void connectPreview();
    void enablePreviewCommands(bool previewShown);
    // Escape on the preview page: the find box first, then back to the edit page.
    void escapeFromPreview();
    void zoomBySteps(int steps);
    // Where typing went on the edit page before the preview, to go on there after it.
    void rememberEditFocus();
    void restoreEditFocus();
    void createFindDialog();
    void findNext(const QString &text);
    void bindDocument();
    void bindField(QLineEdit *edit, InvoiceDocument::Field field);
    void runEditAction(Command which);
    // The focused header field, memo or combo text, when the focus is in one (not the grid's).
    QWidget *focusedTextField() const;
    void stepItems(bool redo);
    // After rows were added at the end of the invoice: the grid shows the last of them.
    void showAddedRows(int added);
    bool gridHasFocus() const;
    // Asks the save question before the invoice is let go; false: keep it (Cancel, or a save
    // that did not happen).
    bool letGoOfChanges();
    // A new invoice without asking: the number counted on, the active settings, one empty row.
    void startNewInvoice();
    void runGridClipboard(Command which);
    void createStores();
    void saveStore(PropertyStore &store);
    void reportUnreadSettings();
    void showTotals(const Totals::Result &result);
    void markAmountField(QLineEdit *edit, bool valid);
    // The setting «ارقام فارسی»: the digits of every figure on screen and on paper.
    bool persianDigits() const;
    void showFiguresIn(bool persian);

    UserMessages *m_messages;
    Options m_options;
    InvoiceDocument m_document;
    QHash<QString, QAction *> m_actions;
    std::array<QAction *, size_t(Command::Count)> m_commands{};
    QHash<InvoiceDocument::Field, QWidget *> m_fieldWidgets;

    Ribbon *m_ribbon = nullptr;
    QStackedWidget *m_notebook = nullptr;
    Report::ReportPreview *m_preview = nullptr;
    QDialog *m_findDialog = nullptr;
    bool m_findFromStart = true;
    QPointer<QWidget> m_editFocus;
    InvoiceGrid *m_grid = nullptr;
    QMenu *m_gridMenu = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QList<QLabel *> m_statusPanels;
    SplashScreen *m_splash = nullptr;
    QPointer<ArchiveWindow> m_archiveWindow;
    QLabel *m_queueLabel = nullptr;
    // The path of the archived entry the invoice was opened from when its file could not be
    // used; empty otherwise.
    QString m_archivedFrom;
    int m_rowAnchor = -1;
    // Where the last undo or redo of the items happened (row -1: nowhere yet).
    QPair<int, int> m_revisited{-1, 0};
    bool m_totalsDue = false; // an amount edit that left its text as it was
    bool m_placedOnScreen = false;
    std::unique_ptr<ArchiveSession> m_archiveSession;
    // Completes edtCustName from the archived customers and fills company and address.
    CustomerCompletion *m_customerCompletion = nullptr;
    void createCustomerCompletion();
    std::unique_ptr<IniFile> m_settings;
    std::unique_ptr<PropertyStore> m_defaultsStore;  // section "Defaults"
    std::unique_ptr<PropertyStore> m_activeStore;    // section "Actives"
    std::unique_ptr<PropertyStore> m_recentsStore;   // section "Recents"
    std::unique_ptr<PropertyStore> m_warehouseStore; // section "Warehouse"
    std::unique_ptr<PropertyStore> m_archiveStore;   // section "Archive"
    bool m_settingsErrorShown = false;
    bool m_archiveSettingsLoaded = false;

    QLineEdit *edtNumber = nullptr;
    TKVCalendarEdit *edtDate = nullptr;
    QLineEdit *edtCustName = nullptr;
    QLineEdit *edtCompany = nullptr;
    QLineEdit *edtAdr = nullptr;
    QLineEdit *txtimgArm = nullptr;
    QLineEdit *m_discountEdit = nullptr;
    QLineEdit *m_costsEdit = nullptr;
    QLineEdit *m_statusEdit = nullptr;
    QPlainTextEdit *memNote = nullptr;
    QLabel *m_finalAmountLabel = nullptr;
    QLabel *m_finalWordsLabel = nullptr;
    QListWidget *lstRecents = nullptr;
    QComboBox *cmbPriceUnit = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QSpinBox *spnTop = nullptr;
    QSpinBox *spnLeft = nullptr;
    QSpinBox *spnBotton = nullptr;
    QSpinBox *spnRight = nullptr;
    // Where invoices are filed; its fields are stored with the settings of section "Archive".
    DatabaseSettingsDialog *m_databaseSettings = nullptr;
};
