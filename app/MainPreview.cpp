/*
 * Builds the printable report from the invoice being edited and shows it on the preview page
 * (notebook index 1; index 0 is the edit page), where zoom, search, printing and the exports act
 * on the report m_preview holds. Each path goes through prepareReport, which reads the window's
 * current settings via printChoices, so a print or export from the edit page never uses an older
 * preview. acPreviewExecute records the edit page's focus before switching so that
 * restoreEditFocus can put it back. A print or an export that succeeds also files the invoice in
 * the archive through fileInArchive.
 */
#include "app/TfrmTolvexMain.h"

#include "app/InvoicePrinting.h"
#include "core/PersianText.h"
#include "core/UserMessages.h"
#include "report/Exporters.h"
#include "report/ExportFormats.h"
#include "report/LayoutEngine.h"
#include "report/Output.h"
#include "report/ReportPreview.h"
#include "report/Zoom.h"
#include "services/InvoiceSettings.h"
#include "widgets/InvoiceGrid.h"
#include "widgets/Ribbon.h"
#include "widgets/TKVCalendarEdit.h"

#include <cstdlib>
#include <new>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

// The preview page: preparing the invoice for the chosen template, the variables the
// templates ask for, zoom, search, the preview's keys, printing and the exports.

namespace {

// Gives a toggle's state as the literal words True or False, so that it goes through the same
// reading as a boolean taken from the settings file.
QString checkedText(const QAction *toggle)
{
    return toggle->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

// Settings outside the ten listed get no value from the window here, so what InvoiceSettings::read
// makes of them comes from its own handling, not from the controls.
InvoicePrinting::Choices TfrmTolvexMain::printChoices() const
{
    using SettingsKeys::Setting;
    // The settings as the window shows them, in the words the settings file keeps them in, go
    // through the reading the command line gives the saved ones.
    const auto shown = [this](Setting setting) -> std::optional<QString> {
        switch (setting) {
        case Setting::Logo:
            return txtimgArm->text();
        case Setting::Currency:
            return cmbPriceUnit->currentText();
        case Setting::MarginTop:
            return spnTop->text();
        case Setting::MarginBottom:
            return spnBotton->text();
        case Setting::MarginLeft:
            return spnLeft->text();
        case Setting::MarginRight:
            return spnRight->text();
        case Setting::AutoMultiply:
            return checkedText(command(Command::actAutoMulti));
        case Setting::PersianLetters:
            return checkedText(command(Command::actPersianLetters));
        case Setting::PersianDigits:
            return checkedText(command(Command::actPersianDigits));
        case Setting::PageTotals:
            return checkedText(command(Command::actPageTotals));
        default:
            return std::nullopt;
        }
    };
    // The page size and the document's own logo path travel beside the settings, not through them.
    return InvoiceSettings::printChoices(InvoiceSettings::read(shown),
                                         command(Command::actPageA4)->isChecked(),
                                         m_document.text(InvoiceDocument::Field::LogoPath));
}

// Reads the settings anew on every call, so each variable lookup sees the window as it is at that
// moment.
InvoiceView TfrmTolvexMain::invoiceView() const
{
    const InvoicePrinting::Choices choices = printChoices();
    return m_document.printedView(choices.persianLetters, choices.persianDigits);
}

// The answer for one template variable on record recNo, always taken from a fresh view of the
// invoice.
std::optional<QString> TfrmTolvexMain::Report1GetValue(const QString &VarName, int recNo) const
{
    return resolveInvoiceVariable(invoiceView(), VarName, recNo);
}

Report::Template TfrmTolvexMain::chosenTemplate() const
{
    return InvoicePrinting::chosenTemplate(printChoices());
}

// Commits the cell being typed first, so the report holds it; if prepare throws, setReport is
// never reached and the preview keeps whatever report it had.
bool TfrmTolvexMain::prepareReport()
{
    m_grid->commitEdit();
    try {
        m_preview->setReport(InvoicePrinting::prepare(m_document, printChoices()));
    } catch (const std::bad_alloc &) {
        // The library's own text for it is English.
        m_messages->showError(QStringLiteral("فاکتور برای چاپ آماده نشد: حافظه کافی نیست"));
        return false;
    } catch (const std::exception &error) {
        m_messages->showError(
            QStringLiteral("فاکتور برای چاپ آماده نشد: %1").arg(QString::fromLocal8Bit(error.what())));
        return false;
    }
    return true;
}

// Focus is remembered only from the edit page, so a second preview started from the preview page
// does not overwrite it.
void TfrmTolvexMain::acPreviewExecute()
{
    if (m_notebook->currentIndex() == 0)
        rememberEditFocus();
    // The command stays disabled while the preview page is up; here it is enabled again only when
    // preparation fails.
    command(Command::acPreview)->setEnabled(false);
    if (!prepareReport()) {
        // Nothing to return from: the command is available again at once.
        command(Command::acPreview)->setEnabled(true);
        return;
    }
    RefreshPreviewControl();
    m_notebook->setCurrentIndex(1);
    m_ribbon->setCurrentPage(3);
    // The preview's keys (Escape, zoom, paging) reach it at once.
    m_preview->setFocus(Qt::OtherFocusReason);
}

// Zoom steps asked by the preview go through the same zoom actions as the ribbon, and the zoom
// commands start enabled only if the preview page is already current.
void TfrmTolvexMain::connectPreview()
{
    connect(m_preview, &Report::ReportPreview::zoomStepsAsked, this, &TfrmTolvexMain::zoomBySteps);
    enablePreviewCommands(m_notebook->currentIndex() == 1);
}

void TfrmTolvexMain::enablePreviewCommands(bool previewShown)
{
    // Their keys would change a preview nobody sees.
    for (Command which : {Command::acZoomIn, Command::acZoomOut, Command::acSWidth, Command::acSHeight})
        command(which)->setEnabled(previewShown);
}

// Only a plain Escape on the preview page is taken here; every other key, and Escape with
// modifiers or on the edit page, goes to the base class.
void TfrmTolvexMain::keyPressEvent(QKeyEvent *event)
{
    // Escape reaches the window when the focused control has no use for it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        m_notebook->currentIndex() == 1) {
        escapeFromPreview();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// A visible search dialog takes the first Escape, so the user needs a second one to leave the
// preview.
void TfrmTolvexMain::escapeFromPreview()
{
    if (m_findDialog && m_findDialog->isVisible()) {
        m_findDialog->close();
        return;
    }
    command(Command::acExitPreview)->trigger();
}

// Example: steps of -3 triggers zoom out three times; 0 picks zoom out but triggers nothing.
void TfrmTolvexMain::zoomBySteps(int steps)
{
    QAction *zoom = command(steps > 0 ? Command::acZoomIn : Command::acZoomOut);
    for (int i = 0; i < std::abs(steps); ++i)
        zoom->trigger();
}

// Focus inside the grid, such as a cell editor, is kept as the grid itself; focus outside the edit
// page is not kept at all.
void TfrmTolvexMain::rememberEditFocus()
{
    QWidget *focus = focusWidget();
    // A cell editor closes when the preview is prepared; typing goes on in the grid.
    if (focus && m_grid->isAncestorOf(focus))
        focus = m_grid;
    m_editFocus = focus && m_notebook->widget(0)->isAncestorOf(focus) ? focus : nullptr;
}

// Falls back to the grid when nothing was kept or the kept widget is now hidden, disabled or
// refuses focus.
void TfrmTolvexMain::restoreEditFocus()
{
    QWidget *target = m_editFocus;
    if (!target || !target->isVisible() || !target->isEnabled() || target->focusPolicy() == Qt::NoFocus)
        target = m_grid;
    target->setFocus(Qt::OtherFocusReason);
}

// The page counter is shown only while the preview page is current; elsewhere the panel is
// emptied.
void TfrmTolvexMain::Preview1PageChanged(int PageNo)
{
    if (m_notebook->currentIndex() == 1)
        statusPanel(0)->setText(QStringLiteral("صفحه %1 از %2").arg(PageNo).arg(m_preview->pageCount()));
    else
        statusPanel(0)->clear();
}

// Writes the preview's actual zoom into the box, so it matches after a step or a fit mode.
void TfrmTolvexMain::RefreshPreviewControl()
{
    m_zoomBox->setEditText(Zoom::listText(m_preview->zoom()));
}

void TfrmTolvexMain::acZoomInExecute()
{
    m_preview->setZoom(Zoom::stepIn(m_preview->zoom()));
    RefreshPreviewControl();
}

void TfrmTolvexMain::acZoomOutExecute()
{
    m_preview->setZoom(Zoom::stepOut(m_preview->zoom()));
    RefreshPreviewControl();
}

void TfrmTolvexMain::acSWidthExecute()
{
    m_preview->setZoomMode(Report::ReportPreview::ZoomMode::PageWidth);
    RefreshPreviewControl();
}

void TfrmTolvexMain::acSHeightExecute()
{
    m_preview->setZoomMode(Report::ReportPreview::ZoomMode::WholePage);
    RefreshPreviewControl();
}

// On unreadable text the preview keeps its zoom, and the message quotes no more than the first
// three characters, trimmed.
void TfrmTolvexMain::cbb1Click()
{
    const std::optional<double> factor = Zoom::fromListText(m_zoomBox->currentText());
    if (!factor) {
        m_messages->showError(QStringLiteral("«%1» عدد صحیح معتبری برای بزرگنمایی نیست.")
                                  .arg(m_zoomBox->currentText().left(3).trimmed()));
        return;
    }
    m_preview->setZoom(*factor);
}

// Prepares again unless the preview page is current with a report in it, so printing from the edit
// page always uses the invoice as it stands.
void TfrmTolvexMain::acPrintExecute()
{
    // From the edit page the invoice prints as it stands now, not as an earlier preview showed it.
    if ((m_notebook->currentIndex() != 1 || m_preview->report().isEmpty()) && !prepareReport())
        return;
    QPrinter printer(QPrinter::HighResolution);
    Report::setUpPrinter(m_preview->report(), &printer);
    // The print queue names the job by it, and a PDF printed to a file carries it as its title.
    printer.setDocName(InvoicePrinting::documentTitle(m_document));
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("چاپ"));
    dialog.setLayoutDirection(Qt::RightToLeft);
    // A cancelled dialog, like a failed print, returns before filing, so only a completed print
    // files the invoice.
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!Report::print(m_preview->report(), &printer, &error)) {
        m_messages->showError(QStringLiteral("فاکتور چاپ نشد: %1").arg(error));
        return;
    }
    fileInArchive();
}

// True only if the preview page is current afterwards; a failed preparation leaves the edit page
// showing and gives false.
bool TfrmTolvexMain::showPreviewPage()
{
    if (m_notebook->currentIndex() != 1)
        acPreviewExecute();
    return m_notebook->currentIndex() == 1;
}

void TfrmTolvexMain::acFindExecute()
{
    // Hits are shown on the preview page, so a search from the edit page starts there, on the
    // invoice as it stands now.
    if (!showPreviewPage())
        return;
    if (!m_findDialog)
        createFindDialog();
    // Each opening of the dialog starts the search again from the first hit.
    m_findFromStart = true;
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
}

// Built once and parented to the main window; later calls of acFindExecute only show it again.
void TfrmTolvexMain::createFindDialog()
{
    m_findDialog = new QDialog(this);
    m_findDialog->setObjectName(QStringLiteral("findDialog"));
    m_findDialog->setWindowTitle(QStringLiteral("جستجو"));
    m_findDialog->setLayoutDirection(Qt::RightToLeft);
    auto *row = new QHBoxLayout(m_findDialog);
    auto *label = new QLabel(QStringLiteral("متن :"), m_findDialog);
    auto *text = new QLineEdit(m_findDialog);
    text->setObjectName(QStringLiteral("findText"));
    text->setMinimumWidth(200);
    label->setBuddy(text);
    auto *next = new QPushButton(QStringLiteral("جستجوی بعدی"), m_findDialog);
    next->setObjectName(QStringLiteral("findNext"));
    next->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("بستن"), m_findDialog);
    row->addWidget(label);
    row->addWidget(text);
    row->addWidget(next);
    row->addWidget(close);
    // A window manager's title bar sets the title beside the window's icon and buttons, about
    // a title-bar height each: the box is never so narrow that it cuts the title.
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    // Example: a title font 16 pixels high gives a bar height of 32, so the box is at least the
    // title's width plus 128 pixels.
    const int barHeight = 2 * title.height();
    m_findDialog->setMinimumWidth(title.horizontalAdvance(m_findDialog->windowTitle()) + 4 * barHeight);
    connect(close, &QPushButton::clicked, m_findDialog, &QDialog::close);
    // Changing the searched text starts over from the first page.
    connect(text, &QLineEdit::textChanged, this, [this] { m_findFromStart = true; });
    connect(next, &QPushButton::clicked, this, [this, text] { findNext(text->text()); });
}

// If the user has gone back to editing, the search prepares a new preview and starts from its
// beginning.
void TfrmTolvexMain::findNext(const QString &text)
{
    // The dialog stays open when the user goes back to editing.
    if (m_notebook->currentIndex() != 1) {
        if (!showPreviewPage())
            return;
        m_findFromStart = true;
    }
    using Search = Report::ReportPreview::Search;
    const Search result = m_preview->find(text, m_findFromStart);
    // Past the last hit the preview starts over by itself.
    m_findFromStart = result == Search::NotFound;
    if (result == Search::PastLast)
        m_messages->showInformation(
            QStringLiteral(
                "جستجو به پایان صفحه‌ها رسید: «%1» پس از این پیدا نشد. جستجوی بعدی از صفحه اول آغاز می‌شود.")
                .arg(text));
    else if (result == Search::NotFound)
        m_messages->showInformation(QStringLiteral("«%1» پیدا نشد.").arg(text));
}

// The progress runs from 0 to the page count; the callback returns false once Cancel is pressed,
// and the dialog appears only if writing takes longer than half a second.
bool TfrmTolvexMain::exportReport(const QString &format, const QString &path, int dotsPerInch, QString *error)
{
    QProgressDialog progress(QStringLiteral("در حال ساختن پرونده ..."), QStringLiteral("انصراف"), 0,
                             m_preview->pageCount(), isVisible() ? this : nullptr);
    progress.setWindowTitle(format.toUpper());
    progress.setMinimumDuration(500);
    progress.setLayoutDirection(Qt::RightToLeft);
    return Report::writeReport(m_preview->report(), format, path, dotsPerInch,
                               InvoicePrinting::documentTitle(m_document), error, [&progress](int done, int) {
                                   progress.setValue(done);
                                   return !progress.wasCanceled();
                               });
}

// PDF output is written with 0 dots per inch, the value exportAs also keeps for formats that are
// not raster.
bool TfrmTolvexMain::exportPdf(const QString &path, QString *error)
{
    return exportReport(QStringLiteral("pdf"), path, 0, error);
}

// Whatever happens, including an unknown format, a cancelled dialog or a failed export, it ends by
// leaving the preview page.
void TfrmTolvexMain::exportAs(const QString &format)
{
    if (m_notebook->currentIndex() != 1)
        acPreviewExecute();
    const Report::ExportFormat *chosen = Report::exportFormat(format);
    if (!m_preview->report().isEmpty() && chosen) {
        QString path = m_messages->askSaveFile(
            chosen->title, chosen->filter, proposedFileName() + QLatin1Char('.') + chosen->suffixes.first());
        // Example: for jpg, a name ending in .JPG is kept because the suffix is lower-cased first,
        // while a name ending in .inv becomes name.inv.jpg.
        if (!path.isEmpty() && !chosen->suffixes.contains(QFileInfo(path).suffix().toLower()))
            path += QLatin1Char('.') + chosen->suffixes.first();
        int dotsPerInch = 0;
        if (!path.isEmpty() && chosen->raster) {
            // The second name is read only when there is more than one file, that is, one file per
            // page.
            const QStringList names = Report::imageFileNames(path, m_preview->pageCount());
            const QString note =
                names.size() == 1
                    ? QStringLiteral("یک پرونده نوشته می شود: %1").arg(QFileInfo(path).fileName())
                    : QStringLiteral("هر صفحه در یک پرونده جدا نوشته می شود: %1، %2 ...")
                          .arg(QFileInfo(names.at(0)).fileName(), QFileInfo(names.at(1)).fileName());
            dotsPerInch = m_messages->askResolution(note);
            // A resolution of 0 means the user declined, so nothing is written.
            if (dotsPerInch == 0)
                path.clear();
        }
        QString error;
        if (!path.isEmpty()) {
            // Only an export that was written files the invoice in the archive.
            if (exportReport(format, path, dotsPerInch, &error))
                fileInArchive();
            else
                m_messages->showError(
                    QStringLiteral("پرونده «%1» ساخته نشد: %2").arg(PersianText::displayPath(path), error));
        }
    }
    acExitPreviewExecute();
}

void TfrmTolvexMain::actPDFExecute()
{
    exportAs(QStringLiteral("pdf"));
}

void TfrmTolvexMain::actHTMLExecute()
{
    exportAs(QStringLiteral("html"));
}

void TfrmTolvexMain::actJPGExecute()
{
    exportAs(QStringLiteral("jpg"));
}

void TfrmTolvexMain::actGIFExecute()
{
    exportAs(QStringLiteral("gif"));
}

void TfrmTolvexMain::actBMPExecute()
{
    exportAs(QStringLiteral("bmp"));
}

// The DOC command writes the rtf format.
void TfrmTolvexMain::actDOCExecute()
{
    exportAs(QStringLiteral("rtf"));
}
