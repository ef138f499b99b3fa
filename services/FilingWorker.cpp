#include "services/FilingWorker.h"

#include "archive/FilingQueue.h"
#include "core/PersianText.h"

#include <algorithm>
#include <QThread>

namespace {

// While entries wait for a server that is away, it is tried again this often.
constexpr int kRetryMs = 30'000;

} // namespace

FilingWorker::FilingWorker(const QString &archiveUrl, const QString &queueUrl)
    : m_archiveUrl(archiveUrl), m_queueUrl(queueUrl), m_retry(this)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &FilingWorker::fileWaiting);
}

FilingWorker::~FilingWorker() = default;

void FilingWorker::request()
{
    if (!m_requested.exchange(true))
        QMetaObject::invokeMethod(this, &FilingWorker::fileWaiting, Qt::QueuedConnection);
}

void FilingWorker::interrupt()
{
    m_archiveDb.interrupt();
}

bool FilingWorker::stopped() const
{
    return QThread::currentThread()->isInterruptionRequested();
}

void FilingWorker::hold(const ArchiveEntry &entry)
{
    m_held.append(entry);
}

void FilingWorker::closeConnections()
{
    m_retry.stop();
    m_archiveDb.close();
    m_queueDb.close();
}

void FilingWorker::giveUp(const QString &reason)
{
    const QString detail = m_archiveDb.engineText();
    m_archiveDb.close();
    if (!stopped()) {
        m_retry.start();
        Q_EMIT unreachable(reason, detail, int(m_held.size()));
    }
}

void FilingWorker::fileWaiting()
{
    m_requested = false;
    m_retry.stop();
    if (stopped())
        return;
    // Nothing to file: the server is not asked, nor the user told it is away.
    if (m_held.isEmpty() && !anythingQueued()) {
        Q_EMIT caughtUp();
        return;
    }
    if (!m_archiveDb.isOpen() && !m_archiveDb.open(m_archiveUrl)) {
        giveUp(m_archiveDb.errorString());
        return;
    }
    Archive archive(m_archiveDb);
    bool queueEmpty = true;
    // The queue first: it holds the earlier saves.
    if (!fileQueue(archive, &queueEmpty) || !fileHeld(archive) || stopped())
        return;
    if (queueEmpty)
        Q_EMIT caughtUp();
}

bool FilingWorker::anythingQueued()
{
    if (!m_queueDb.isOpen() && !m_queueDb.open(m_queueUrl))
        return false;
    const std::optional<qint64> waiting = FilingQueue(m_queueDb).count();
    return !waiting || *waiting > 0;
}

bool FilingWorker::fileQueue(Archive &archive, bool *queueEmpty)
{
    // A queue that cannot be opened holds nothing this worker could file: what the window
    // could not queue comes in memory (hold).
    if (!m_queueDb.isOpen() && !m_queueDb.open(m_queueUrl))
        return true;
    FilingQueue queue(m_queueDb);
    const FilingQueue::Flushed flushed = queue.flushInto(archive, [this] { return stopped(); });
    for (const FilingQueue::SetAside &entry : flushed.setAside)
        Q_EMIT setAside(entry.path, entry.reason);
    *queueEmpty = flushed.complete;
    if (flushed.complete || flushed.error.isEmpty())
        return true;
    // A fault of the queue's own database leaves the queue for later; the archive refused:
    // gone again.
    if (!queue.errorString().isEmpty()) {
        m_queueDb.close();
        return true;
    }
    giveUp(flushed.error);
    return false;
}

bool FilingWorker::fileHeld(Archive &archive)
{
    while (!m_held.isEmpty() && !stopped()) {
        const ArchiveEntry &entry = m_held.first();
        if (!archive.fileInvoice(entry)) {
            if (!archive.refusedForContent()) {
                giveUp(archive.errorString());
                return false;
            }
            // Nowhere to keep it aside but its file, which the user is told of.
            Q_EMIT setAside(entry.filePath, archive.errorString());
        }
        m_held.removeFirst();
    }
    return true;
}

void FilingWorker::checkNumber(const NumberCheck &check)
{
    if (stopped() || (!m_archiveDb.isOpen() && !m_archiveDb.open(m_archiveUrl)))
        return;
    Archive archive(m_archiveDb);
    const QString notice = numberTakenNotice(archive, check);
    if (!notice.isEmpty())
        Q_EMIT numberTaken(notice);
}

QString FilingWorker::numberTakenNotice(Archive &archive, const NumberCheck &check)
{
    if (check.number.trimmed().isEmpty())
        return {};
    const auto others = archive.sameNumber(check.number, check.date, check.path, check.checksum);
    if (!others)
        return {};
    // The entry an invoice opened from the archive's copy came from is the same invoice.
    const auto other = std::find_if(others->cbegin(), others->cend(), [&check](const ArchivedInvoice &found) {
        return found.filePath != check.archivedFrom;
    });
    if (other == others->cend())
        return {};
    return QStringLiteral(
               "صورتحساب ذخیره شد، اما صورتحساب دیگری با شماره «%1» در سال %2 در بایگانی هست "
               "(تاریخ %3، مشتری «%4»، پرونده «%5»). اگر این صورتحساب دیگری است، شماره‌اش را "
               "تغییر دهید و دوباره ذخیره کنید.")
        .arg(check.number.trimmed(), other->date.left(4), other->date, other->customer,
             PersianText::displayPath(other->filePath));
}
