#pragma once

#include "archive/Archive.h"
#include "archive/ArchiveResultsModel.h"
#include "services/InvoiceSettings.h"

#include <functional>
#include <QDialog>
#include <QLocale>
#include <QTimer>

class ArchiveResultsDelegate;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class TKVCalendarEdit;
class UserMessages;

// The archive window: finds filed invoices by number, customer, company, text in their rows,
// a Solar date range and a final-amount range while the user types, lists them newest first
// (a click on a column's header sorts by it) with their count and sum, and hands the chosen one to the main
// window to open, print or export. It also files a folder of existing invoice files. It works on the Archive
// it is given, never on a connection of its own.
//
// The archive comes from a source asked at each use, since a connection that drops may be
// opened again as another object; a source that gives none leaves the window empty.
class ArchiveWindow : public QDialog
{
    Q_OBJECT
public:
    // At most this many results are listed; the count and the sum cover every match.
    static constexpr int kListLimit = 500;

    using Source = std::function<Archive *()>;
    ArchiveWindow(Source archive, UserMessages *messages, const QLocale &locale, QWidget *parent = nullptr);
    ArchiveWindow(Archive &archive, UserMessages *messages, const QLocale &locale, QWidget *parent = nullptr)
        : ArchiveWindow([&archive] { return &archive; }, messages, locale, parent)
    {
    }

    ArchiveResultsModel *results() { return &m_results; }
    QTableView *resultsView() const { return m_view; }
    // The criteria as typed now; empty (with the reason in why) when a field is not yet a
    // date or an amount.
    std::optional<ArchiveCriteria> criteria(QString *why) const;
    // The selected result, if any.
    std::optional<ArchivedInvoice> selectedInvoice() const;
    // Searches at once (typing searches after a short pause).
    void search();
    // Files the invoice files under folder with a progress window; asks for the folder when
    // none is given.
    void importFolder(const QString &folder = {});
    // How imported files are read: the saved defaults the main window starts with.
    void setImportDefaults(const InvoiceDefaults &defaults) { m_importDefaults = defaults; }
    QLabel *totalsLabel() const { return m_totals; }
    // Figures in Persian digits or ASCII ones, as the main window's setting says.
    void setPersianDigits(bool on);
    QLabel *noteLabel() const { return m_note; }
    // Voids the selected entry after asking why (the dialog is the confirmation), and restores
    // a void one after asking; nothing is ever deleted.
    void voidSelected();
    void restoreSelected();

Q_SIGNALS:
    void openRequested(const ArchivedInvoice &invoice);
    void printRequested(const ArchivedInvoice &invoice);
    void exportRequested(const ArchivedInvoice &invoice, const QString &format);
    // After each search, whatever it found.
    void searched();
    // Before each file of an import.
    void importProgress(int done, int total);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSearchFields();
    QWidget *buildButtons();
    QWidget *buildFilters();
    QLineEdit *addField(const QString &name);
    void searchSoon();
    void updateActions();
    void selectRow(int row);
    void showContextMenu(const QPoint &position);
    void request(void (ArchiveWindow::*signal)(const ArchivedInvoice &));
    void requestExport(const QString &format);
    QMenu *exportMenu();
    QString figures(qint64 count) const;
    QString shownFigure(const QString &figure) const;

    Source m_archive;
    UserMessages *m_messages;
    QLocale m_locale;
    InvoiceDefaults m_importDefaults;
    ArchiveResultsModel m_results;
    ArchiveResultsDelegate *m_delegate = nullptr;
    bool m_persianDigits = false;
    QTimer m_searchTimer;

    QLineEdit *m_numberEdit = nullptr;
    QLineEdit *m_customerEdit = nullptr;
    QLineEdit *m_companyEdit = nullptr;
    QLineEdit *m_rowTextEdit = nullptr;
    TKVCalendarEdit *m_dateFromEdit = nullptr;
    TKVCalendarEdit *m_dateToEdit = nullptr;
    QLineEdit *m_amountFromEdit = nullptr;
    QLineEdit *m_amountToEdit = nullptr;
    QTableView *m_view = nullptr;
    QLabel *m_totals = nullptr;
    QLabel *m_note = nullptr;
    QPushButton *m_openButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    QPushButton *m_importButton = nullptr;
    QPushButton *m_voidButton = nullptr;
    QPushButton *m_restoreButton = nullptr;
    QCheckBox *m_showVoidBox = nullptr;
    QCheckBox *m_onlyFlaggedBox = nullptr;
    QMenu *m_exportMenu = nullptr;
};
