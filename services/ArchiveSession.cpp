#include "services/ArchiveSession.h"

#include "archive/FilingQueue.h"
#include "core/PersianText.h"
#include "core/UserMessages.h"
#include "invoice/InvoiceDocument.h"
#include "invoice/Totals.h"
#include "services/FilingWorker.h"

#include <QFileInfo>
#include <QThread>
#include <utility>

namespace {

constexpr int kRetryPauseMs = 30'000;
// At the end, an entry being filed gets this long to finish before its connection is cut;
// after the cut, a connection still being made gets its connect timeout and a little more.
constexpr int kFinishMs = 2'000;
constexpr int kGiveUpMs = 8'000;

// The server's words under ours, for whoever looks after the server.
QString withDetail(const QString &message, const QString &detail)
{
    if (detail.isEmpty())
        return message;
    return message + QStringLiteral("\nپیام کارگزار: ") + detail.simplified();
}

} // namespace

ArchiveSession::ArchiveSession(UserMessages *messages) : m_messages(messages) {}

ArchiveSession::~ArchiveSession()
{
    stopWorker();
}

bool ArchiveSession::isServer() const
{
    return !effectiveUrl().startsWith(QLatin1String("sqlite:"));
}

FilingWorker *ArchiveSession::worker()
{
    if (m_worker)
        return m_worker;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("filing"));
    m_worker = new FilingWorker(effectiveUrl(), queueUrl());
    m_worker->moveToThread(m_thread);
    QObject::connect(m_worker, &FilingWorker::unreachable, this, &ArchiveSession::workerUnreachable);
    QObject::connect(m_worker, &FilingWorker::caughtUp, this, [this] {
        m_outageTold = false;
        m_heldByWorker = 0;
        Q_EMIT waitingChanged();
    });
    QObject::connect(m_worker, &FilingWorker::numberTaken, this, &ArchiveSession::numberTaken);
    QObject::connect(m_worker, &FilingWorker::setAside, this,
                     [this](const QString &path, const QString &reason) {
                         m_messages->showInformation(setAsideMessage(path, reason));
                         Q_EMIT waitingChanged();
                     });
    m_thread->start();
    // What an earlier worker or filing kept in memory goes on waiting in this one.
    for (const ArchiveEntry &entry : std::exchange(m_held, {})) {
        ++m_heldByWorker;
        QMetaObject::invokeMethod(
            m_worker, [filer = m_worker, entry] { filer->hold(entry); }, Qt::QueuedConnection);
    }
    return m_worker;
}

void ArchiveSession::stopWorker()
{
    if (!m_worker)
        return;
    QObject::disconnect(m_worker, nullptr, this, nullptr);
    FilingWorker *worker = m_worker;
    QThread *thread = m_thread;
    m_worker = nullptr;
    m_thread = nullptr;
    m_heldByWorker = 0;
    thread->requestInterruption();
    // After what it was asked before: the connections close in their own thread.
    QMetaObject::invokeMethod(
        worker,
        [worker] {
            worker->closeConnections();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    if (!thread->wait(QDeadlineTimer(kFinishMs))) {
        // Stuck on a server that does not answer: its statement fails, the entry stays queued.
        worker->interrupt();
        if (!thread->wait(QDeadlineTimer(kGiveUpMs))) {
            // Left to end with the program rather than hold it; its entry stays queued.
            qWarning("The filing thread did not stop; it is left to end with the program.");
            return;
        }
    }
    m_held += worker->takeHeld();
    delete worker;
    delete thread;
}

void ArchiveSession::workerUnreachable(const QString &reason, const QString &detail, int heldInMemory)
{
    m_error = reason;
    m_errorDetail = detail;
    m_heldByWorker = heldInMemory;
    Q_EMIT waitingChanged();
    tellOutage(reason, detail);
}

QString ArchiveSession::openFailureMessage() const
{
    return withDetail(QStringLiteral("بایگانی باز نشد: %1.").arg(m_error), m_errorDetail);
}

QString ArchiveSession::setAsideMessage(const QString &path, const QString &reason)
{
    return QStringLiteral(
               "بایگانی صورتحساب «%1» را نپذیرفت: %2.\n"
               "این صورتحساب کنار گذاشته شد تا صورتحساب‌های بعدی بایگانی شوند؛ "
               "پرونده آن سر جایش است و با ذخیره دوباره، دوباره به بایگانی فرستاده می‌شود.")
        .arg(PersianText::displayPath(path), reason);
}

void ArchiveSession::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    stopWorker();
    m_url = url;
    m_archive.reset();
    m_db.close();
    m_queueDb.close();
    m_retryAfter = QDeadlineTimer(0);
    m_outageTold = false;
}

void ArchiveSession::setQueueUrl(const QString &url)
{
    stopWorker();
    m_queueDb.close();
    m_queueUrl = url;
}

bool ArchiveSession::connect()
{
    if (m_db.isOpen() && m_archive) {
        if (isServer())
            requestFiling();
        return true;
    }
    m_archive.reset();
    if (!m_db.open(effectiveUrl())) {
        m_error = m_db.errorString();
        m_errorDetail = m_db.engineText();
        m_retryAfter = QDeadlineTimer(kRetryPauseMs);
        return false;
    }
    m_error.clear();
    m_errorDetail.clear();
    m_archive = std::make_unique<Archive>(m_db);
    if (isServer()) {
        requestFiling();
        return true;
    }
    // What waited for this connection is filed first, so that the archive keeps the order
    // of the saves.
    fileWaiting();
    return m_db.isOpen();
}

void ArchiveSession::requestFiling()
{
    const std::optional<qint64> left = waiting();
    if (!left || *left > 0)
        worker()->request();
}

Database *ArchiveSession::database()
{
    if (connect())
        return &m_db;
    m_messages->showError(openFailureMessage());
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
        for (const FilingQueue::SetAside &entry : flushed.setAside)
            m_messages->showInformation(setAsideMessage(entry.path, entry.reason));
        queueEmpty = flushed.complete;
        // The archive refused: a server that went away again. A fault of the embedded
        // database only leaves the queue for later; the archive itself goes on.
        if (!flushed.complete && !flushed.error.isEmpty() && queue.errorString().isEmpty()) {
            dropConnection(flushed.error, m_db.engineText());
            return false;
        }
    }
    while (!m_held.isEmpty()) {
        if (!m_archive->fileInvoice(m_held.first())) {
            if (!m_archive->refusedForContent()) {
                dropConnection(m_archive->errorString(), m_db.engineText());
                return false;
            }
            // Nowhere to keep it aside but its file, which the user is told of.
            m_messages->showInformation(setAsideMessage(m_held.first().filePath, m_archive->errorString()));
        }
        m_held.removeFirst();
    }
    if (queueEmpty)
        m_outageTold = false;
    Q_EMIT waitingChanged();
    return true;
}

void ArchiveSession::dropConnection(const QString &reason, const QString &detail)
{
    m_error = reason;
    m_errorDetail = detail;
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
    if (!isServer())
        return fileHere(stamped);

    // Into the queue here, kept on disk at once; filed by the worker.
    Database *local = queueDatabase();
    const bool queued = local && FilingQueue(*local).add(stamped);
    FilingWorker *filer = worker();
    Q_EMIT waitingChanged();
    if (queued) {
        filer->request();
        return true;
    }
    ++m_heldByWorker;
    QMetaObject::invokeMethod(
        filer,
        [filer, stamped] {
            filer->hold(stamped);
            filer->fileWaiting();
        },
        Qt::QueuedConnection);
    return false;
}

bool ArchiveSession::fileHere(const ArchiveEntry &stamped)
{
    const bool mayConnect = m_db.isOpen() || m_retryAfter.hasExpired();
    if (mayConnect && connect() && fileWaiting()) {
        if (m_archive->fileInvoice(stamped))
            return true;
        // Refused for what it holds: kept aside in the queue, which tells the user, and the
        // archive is not taken for gone.
        Database *local = m_archive->refusedForContent() ? queueDatabase() : nullptr;
        if (local && FilingQueue(*local).add(stamped)) {
            fileWaiting();
            return false;
        }
        // Whatever the reason, the entry is kept; a connection that failed is made anew.
        dropConnection(m_archive->errorString(), m_db.engineText());
    }
    Database *local = queueDatabase();
    if (!local || !FilingQueue(*local).add(stamped)) {
        m_held.append(stamped);
        if (m_error.isEmpty() && local)
            m_error = local->errorString();
    }
    Q_EMIT waitingChanged();
    tellOutage(m_error, m_errorDetail);
    return false;
}

void ArchiveSession::tellOutage(const QString &reason, const QString &detail)
{
    if (m_outageTold)
        return;
    m_outageTold = true;
    // Held in memory only when even the embedded database failed: the user must know that
    // closing the program then leaves those invoices for a later import.
    const QString waits =
        m_held.isEmpty() && m_heldByWorker == 0
            ? QStringLiteral(
                  "ورود صورتحساب به بایگانی در نوبت ماند و با برقراری دوباره ارتباط انجام می‌شود.")
            : QStringLiteral(
                  "ورود صورتحساب به بایگانی تا برقراری دوباره ارتباط در حافظه می‌ماند؛ اگر برنامه "
                  "پیش از آن بسته شود، پرونده‌های صورتحساب را با «بایگانی یک پوشه...» بایگانی کنید.");
    m_messages->showInformation(
        withDetail(QStringLiteral("بایگانی در دسترس نیست: %1.\n%2").arg(reason, waits), detail));
}

void ArchiveSession::fileLeftovers()
{
    // With the embedded database as the archive, the queue lives in it and is filed as it opens.
    if (effectiveUrl() == queueUrl())
        return;
    const std::optional<qint64> left = waiting();
    if (left && *left > 0) {
        if (isServer())
            worker()->request();
        else
            connect();
    }
    Q_EMIT waitingChanged();
}

std::optional<qint64> ArchiveSession::waiting()
{
    Database *local = queueDatabase();
    if (!local)
        return std::nullopt;
    const std::optional<qint64> queued = FilingQueue(*local).count();
    if (!queued)
        return std::nullopt;
    return *queued + m_held.size() + m_heldByWorker;
}

std::optional<qint64> ArchiveSession::setAside()
{
    Database *local = queueDatabase();
    if (!local)
        return std::nullopt;
    const auto entries = FilingQueue(*local).setAside();
    if (!entries)
        return std::nullopt;
    return entries->size();
}

ArchiveEntry ArchiveSession::entryFor(const InvoiceDocument &document, const QString &path,
                                      const QString &checksum)
{
    ArchiveEntry entry;
    entry.content = document.content();
    entry.finalAmount = document.totals().finalAmount;
    entry.rowsTotal = document.totals().rowsTotal;
    entry.filePath = QFileInfo(path).absoluteFilePath();
    entry.checksum = checksum;
    return entry;
}

void ArchiveSession::checkNumber(const NumberCheck &check)
{
    if (isServer()) {
        FilingWorker *filer = worker();
        QMetaObject::invokeMethod(
            filer, [filer, check] { filer->checkNumber(check); }, Qt::QueuedConnection);
        return;
    }
    // Quietly: an archive out of reach has nothing to tell here.
    if (!connect())
        return;
    const QString notice = FilingWorker::numberTakenNotice(*m_archive, check);
    if (!notice.isEmpty())
        Q_EMIT numberTaken(notice);
}
