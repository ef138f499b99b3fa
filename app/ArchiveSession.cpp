#include "app/ArchiveSession.h"

#include "archive/FilingQueue.h"
#include "core/PersianText.h"
#include "core/UserMessages.h"
#include "invoice/InvoiceDocument.h"
#include "invoice/Totals.h"

#include <QFileInfo>

namespace {

constexpr int kRetryPauseMs = 30'000;

} // namespace

ArchiveSession::ArchiveSession(UserMessages *messages) : m_messages(messages) {}

ArchiveSession::~ArchiveSession() = default;

void ArchiveSession::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    m_archive.reset();
    m_db.close();
    m_queueDb.close();
    m_retryAfter = QDeadlineTimer(0);
    m_outageTold = false;
}

void ArchiveSession::setQueueUrl(const QString &url)
{
    m_queueDb.close();
    m_queueUrl = url;
}

bool ArchiveSession::connect()
{
    if (m_db.isOpen() && m_archive)
        return true;
    m_archive.reset();
    if (!m_db.open(effectiveUrl())) {
        m_error = m_db.errorString();
        m_retryAfter = QDeadlineTimer(kRetryPauseMs);
        return false;
    }
    m_error.clear();
    m_archive = std::make_unique<Archive>(m_db);
    // What waited for this connection is filed first, so that the archive keeps the order
    // of the saves.
    fileWaiting();
    return m_db.isOpen();
}

Database *ArchiveSession::database()
{
    if (connect())
        return &m_db;
    m_messages->showError(QStringLiteral("بایگانی باز نشد: %1.").arg(m_error));
    return nullptr;
}

Archive *ArchiveSession::archive()
{
    return database() ? m_archive.get() : nullptr;
}

Database *ArchiveSession::queueDatabase()
{
    if (effectiveUrl() == queueUrl())
        return m_db.isOpen() ? &m_db : nullptr;
    if (!m_queueDb.isOpen() && !m_queueDb.open(queueUrl()))
        return nullptr;
    return &m_queueDb;
}

bool ArchiveSession::fileWaiting()
{
    bool queueEmpty = true;
    if (Database *local = queueDatabase()) {
        FilingQueue queue(*local);
        const FilingQueue::Flushed flushed = queue.flushInto(*m_archive);
        queueEmpty = flushed.complete;
        // The archive refused: a server that went away again. A fault of the embedded
        // database only leaves the queue for later; the archive itself goes on.
        if (!flushed.complete && !flushed.error.isEmpty() && queue.errorString().isEmpty()) {
            dropConnection(flushed.error);
            return false;
        }
    }
    while (!m_held.isEmpty()) {
        if (!m_archive->fileInvoice(m_held.first())) {
            dropConnection(m_archive->errorString());
            return false;
        }
        m_held.removeFirst();
    }
    if (queueEmpty)
        m_outageTold = false;
    return true;
}

void ArchiveSession::dropConnection(const QString &reason)
{
    m_error = reason;
    m_archive.reset();
    m_db.close();
    m_retryAfter = QDeadlineTimer(kRetryPauseMs);
}

bool ArchiveSession::file(const ArchiveEntry &entry)
{
    if (entry.filePath.isEmpty())
        return false;
    ArchiveEntry stamped = entry;
    if (!stamped.filedAt.isValid())
        stamped.filedAt = QDateTime::currentDateTimeUtc();

    const bool mayConnect = m_db.isOpen() || m_retryAfter.hasExpired();
    if (mayConnect && connect() && fileWaiting()) {
        if (m_archive->fileInvoice(stamped))
            return true;
        // Whatever the reason, the entry is kept; a connection that failed is made anew.
        dropConnection(m_archive->errorString());
    }
    Database *local = queueDatabase();
    if (!local || !FilingQueue(*local).add(stamped)) {
        m_held.append(stamped);
        if (m_error.isEmpty() && local)
            m_error = local->errorString();
    }
    tellOutage(m_error);
    return false;
}

void ArchiveSession::tellOutage(const QString &reason)
{
    if (m_outageTold)
        return;
    m_outageTold = true;
    // Held in memory only when even the embedded database failed: the user must know that
    // closing the program then leaves those invoices for a later import.
    const QString waits =
        m_held.isEmpty()
            ? QStringLiteral(
                  "ورود صورتحساب به بایگانی در نوبت ماند و با برقراری دوباره ارتباط انجام می‌شود.")
            : QStringLiteral(
                  "ورود صورتحساب به بایگانی تا برقراری دوباره ارتباط در حافظه می‌ماند؛ اگر برنامه "
                  "پیش از آن بسته شود، پرونده‌های صورتحساب را با «بایگانی یک پوشه...» بایگانی کنید.");
    m_messages->showInformation(QStringLiteral("بایگانی در دسترس نیست: %1.\n%2").arg(reason, waits));
}

void ArchiveSession::fileLeftovers()
{
    // With the embedded database as the archive, the queue lives in it and is filed as it opens.
    if (effectiveUrl() == queueUrl())
        return;
    const std::optional<qint64> left = waiting();
    if (left && *left > 0)
        connect();
}

std::optional<qint64> ArchiveSession::waiting()
{
    Database *local = queueDatabase();
    if (!local)
        return std::nullopt;
    const std::optional<qint64> queued = FilingQueue(*local).count();
    if (!queued)
        return std::nullopt;
    return *queued + m_held.size();
}

ArchiveEntry ArchiveSession::entryFor(const InvoiceDocument &document, const QString &path,
                                      const QString &checksum)
{
    ArchiveEntry entry;
    entry.content = document.content();
    entry.finalAmount = document.totals().finalAmount;
    if (const auto rows = Totals::lenientValue(document.totals().footerTotal, document.numberLocale()))
        entry.rowsTotal = Totals::toFixed(*rows * Totals::kScale);
    entry.filePath = QFileInfo(path).absoluteFilePath();
    entry.checksum = checksum;
    return entry;
}
