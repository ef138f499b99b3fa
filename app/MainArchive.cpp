#include "app/TfrmTolvexMain.h"

#include "app/ArchiveWindow.h"
#include "core/UserMessages.h"
#include "services/ArchiveSession.h"
#include "services/InvoiceOpening.h"
#include "services/InvoiceSettings.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStatusBar>

// The archive window and what it hands back: an archived invoice opened, printed or
// exported through the same paths as a file the user opens.

ArchiveWindow *TfrmTolvexMain::showArchive(const std::function<Archive *()> &archive)
{
    if (!m_archiveWindow) {
        m_archiveWindow = new ArchiveWindow(archive, m_messages, m_document.numberLocale(), this);
        m_archiveWindow->setImportDefaults(InvoiceSettings::readFile(settingsPath()));
        m_archiveWindow->setPersianDigits(persianDigits());
        // An invoice already in this window stays as it is: reading it again would lose edits
        // not yet saved.
        const auto open = [this, archive](const ArchivedInvoice &invoice) {
            if (holdsArchived(invoice))
                return true;
            Archive *current = archive();
            return current && openArchived(*current, invoice);
        };
        connect(m_archiveWindow, &ArchiveWindow::openRequested, this,
                [this, open](const ArchivedInvoice &invoice) {
                    const bool held = holdsArchived(invoice);
                    if (!open(invoice))
                        return;
                    // Kept with its search for Ctrl+B; staying on top of this window, it would
                    // hide the invoice the user came for.
                    m_archiveWindow->hide();
                    showEditPageInFront();
                    if (held)
                        m_messages->showInformation(alreadyOpenNotice(invoice));
                });
        connect(m_archiveWindow, &ArchiveWindow::printRequested, this,
                [this, open](const ArchivedInvoice &invoice) {
                    if (open(invoice))
                        acPrintExecute();
                });
        connect(m_archiveWindow, &ArchiveWindow::exportRequested, this,
                [this, open](const ArchivedInvoice &invoice, const QString &format) {
                    if (open(invoice))
                        exportAs(format);
                });
    } else {
        // What was filed since it was last shown.
        m_archiveWindow->search();
    }
    m_archiveWindow->show();
    m_archiveWindow->raise();
    m_archiveWindow->activateWindow();
    return m_archiveWindow;
}

bool TfrmTolvexMain::holdsArchived(const ArchivedInvoice &invoice) const
{
    const QString file = m_document.currentFile();
    if (!file.isEmpty())
        return QFileInfo(file).absoluteFilePath() == QFileInfo(invoice.filePath).absoluteFilePath();
    return !m_archivedFrom.isEmpty() && m_archivedFrom == invoice.filePath;
}

QString TfrmTolvexMain::alreadyOpenNotice(const ArchivedInvoice &invoice) const
{
    const QString open =
        QStringLiteral(
            "صورتحساب شماره «%1» هم‌اکنون در پنجره اصلی باز است")
            .arg(invoice.number);
    if (!m_document.isModified())
        return open + QStringLiteral(".");
    return open +
           QStringLiteral(
               " و دوباره خوانده نشد تا تغییرهای ذخیره‌نشده آن از دست نرود.");
}

void TfrmTolvexMain::showEditPageInFront()
{
    // The archive window stays open behind: the user came to work on the invoice.
    if (m_notebook->currentIndex() != 0)
        acExitPreviewExecute();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    edtNumber->setFocus(Qt::OtherFocusReason);
}

bool TfrmTolvexMain::openArchived(Archive &archive, const ArchivedInvoice &invoice)
{
    const OpenedInvoice opened =
        InvoiceOpening::open(InvoiceOpening::Request::archivedInvoice(archive, invoice));
    if (opened.from == OpenedInvoice::From::Nothing) {
        m_messages->showError(opened.error);
        return false;
    }
    // Cancel keeps the invoice being edited.
    if (!letGoOfChanges())
        return false;
    if (opened.from == OpenedInvoice::From::File)
        m_document.setModified(false);
    return showOpened(opened);
}

void TfrmTolvexMain::watchFilingQueue()
{
    m_queueLabel = new QLabel(m_statusBar);
    m_queueLabel->setObjectName(QStringLiteral("lblFilingQueue"));
    m_queueLabel->setToolTip(QStringLiteral(
        "صورتحساب‌هایی که ذخیره شده‌اند و به کارگزار بایگانی نرسیده‌اند؛ "
        "با برقراری دوباره ارتباط بایگانی می‌شوند."));
    m_queueLabel->hide();
    m_statusBar->addPermanentWidget(m_queueLabel);
    connect(m_archiveSession.get(), &ArchiveSession::waitingChanged, this, &TfrmTolvexMain::showFilingQueue);
}

void TfrmTolvexMain::showFilingQueue()
{
    const std::optional<qint64> waiting = m_archiveSession->waiting();
    const bool any = waiting && *waiting > 0;
    if (any)
        m_queueLabel->setText(
            QStringLiteral("در نوبت بایگانی: %1 صورتحساب").arg(m_document.numberLocale().toString(*waiting)));
    m_queueLabel->setVisible(any);
}

void TfrmTolvexMain::acArchiveExecute()
{
    // Said once here when the archive cannot be opened; the window then asks quietly, so a
    // server that goes away does not answer every typed key with a message.
    if (!m_archiveSession->archive())
        return;
    showArchive([this]() -> Archive * {
        return m_archiveSession->connect() ? m_archiveSession->archive() : nullptr;
    });
}
