#include "app/TfrmTolvexMain.h"

#include "app/ArchiveSession.h"
#include "app/ArchiveWindow.h"
#include "app/BatchExport.h"
#include "core/PersianText.h"
#include "core/SafeFile.h"
#include "core/UserMessages.h"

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
        m_archiveWindow->setImportDefaults(BatchExport::readDefaults(settingsPath()));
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
    // The file itself when it still holds what was filed: it keeps its name, and the next
    // save writes to it.
    QByteArray bytes;
    QString reason;
    const SafeFile::ReadResult read =
        SafeFile::read(invoice.filePath, InvoiceFile::MaxFileSize, &bytes, &reason);
    if (read == SafeFile::ReadResult::Read && Archive::checksumOf(bytes) == invoice.checksum) {
        // Cancel keeps the invoice being edited.
        if (!letGoOfChanges())
            return false;
        m_document.setModified(false);
        OpenTolvex(invoice.filePath);
        return m_document.currentFile() == invoice.filePath;
    }
    const std::optional<InvoiceContent> content = archive.content(invoice.id);
    if (!content) {
        m_messages->showError(QStringLiteral("صورتحساب %1 از بایگانی خوانده نشد: %2.")
                                  .arg(invoice.number, archive.errorString()));
        return false;
    }
    const QString shownPath = PersianText::displayPath(invoice.filePath);
    const QString why = read == SafeFile::ReadResult::Read
                            ? QStringLiteral("پرونده «%1» پس از بایگانی تغییر کرده است").arg(shownPath)
                        : read == SafeFile::ReadResult::Missing
                            ? QStringLiteral("پرونده «%1» دیگر در جای خود نیست").arg(shownPath)
                            : QStringLiteral("پرونده «%1» خوانده نشد (%2)").arg(shownPath, reason);

    if (!letGoOfChanges())
        return false;
    // A new invoice and the archive's copy: computed once, at the end.
    InvoiceDocument::TotalsBatch batch(m_document);
    startNewInvoice();
    // Header, amounts and every row: as many records as the file had.
    m_document.load(*content, int(2 + content->items.size()),
                    command(Command::actPersianLetters)->isChecked());
    m_document.setCurrentFile(QString());
    m_archivedFrom = invoice.filePath;
    setWindowTitle(QStringLiteral("تولوکس  - ") +
                   QStringLiteral("صورتحساب %1 از بایگانی").arg(invoice.number));
    CalcAll();
    batch.end();
    m_document.setModified(false);
    m_messages->showInformation(
        QStringLiteral(
            "%1؛ صورتحساب %2 از نسخه بایگانی باز شد. این صورتحساب به پرونده‌ای "
            "وابسته نیست و ذخیره بعدی نام تازه‌ای برای آن می‌پرسد.")
            .arg(why, invoice.number));
    return true;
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
