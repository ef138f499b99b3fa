/*
 * Turns a folder's invoice files into archive entries. invoiceFiles collects the paths, and run
 * walks them in order, calling importFile on each. importFile reads the bytes, checks their
 * checksum against the archive, parses those same bytes, builds the entry and files it, returning
 * an Outcome. run groups these calls into transactions and counts files as filed only once their
 * transaction commits. On a database failure it stops after committing or rolling back the open
 * batch.
 */
#include "services/ArchiveImport.h"

#include "archive/Archive.h"
#include "archive/Database.h"
#include "core/SafeFile.h"
#include "invoice/InvoiceDocument.h"
#include "invoice/InvoiceFile.h"
#include "services/ArchiveSession.h"
#include "services/InvoiceOpening.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>

namespace {

// A batch that has been open longer than this is committed after its current file, even if it
// holds fewer files than the batch size.
constexpr qint64 kBatchMilliseconds = 500;

// The length check keeps a bare ".kvt" name out.
bool isInvoiceName(const QString &name)
{
    return name.endsWith(QLatin1String(".kvt"), Qt::CaseInsensitive) && name.size() > 4;
}

// Why a filed invoice is not whole or not counted in sales; empty when it is both.
QString warningFor(const InvoiceContent &content, const InvoiceFile::Reader &reader)
{
    QStringList reasons;
    if (reader.cutBytes() > 0)
        reasons.append(
            QStringLiteral("پرونده ناقص است (%1 بایت پس از آخرین رکورد کامل)؛ تنها %2 ردیف کامل بایگانی شد")
                .arg(reader.cutBytes())
                .arg(content.items.size()));
    // An empty normalised date covers both a missing date and an unreadable one; the trimmed text
    // decides which message is used.
    if (Archive::normalDate(content.date).isEmpty())
        reasons.append(
            content.date.trimmed().isEmpty()
                ? QStringLiteral("تاریخ ندارد و در فروش شمرده نمی‌شود")
                : QStringLiteral(
                      "تاریخ «%1» تاریخ درستی نیست و در فروش شمرده نمی‌شود")
                      .arg(content.date.trimmed()));
    return reasons.join(QStringLiteral("؛ "));
}

} // namespace

ArchiveImport::ArchiveImport(Archive &archive, const InvoiceDefaults &defaults)
    : m_archive(archive), m_defaults(defaults)
{
}

// Hidden and system entries are listed too. The symbolic-link test comes before the name test, so
// a link named like an invoice goes to links and is never read.
QStringList ArchiveImport::invoiceFiles(const QString &folder, QStringList *links)
{
    QStringList paths;
    QDirIterator found(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (found.hasNext()) {
        const QString path = found.next();
        if (found.fileInfo().isSymLink()) {
            if (links)
                links->append(path);
        } else if (isInvoiceName(found.fileName())) {
            paths.append(path);
        }
    }
    // Sorting makes the filing order independent of the order in which the file system lists
    // entries.
    paths.sort();
    if (links)
        links->sort();
    return paths;
}

QString ArchiveImport::linkReason()
{
    return QStringLiteral(
        "پیوند نمادین است و دنبال نمی‌شود؛ خود پرونده یا پوشه را بایگانی کنید");
}

ArchiveImport::Outcome ArchiveImport::importFile(const QString &path, QString *reason, QString *warning)
{
    QByteArray bytes;
    // The read is bounded by the largest invoice size. A path that is not a regular file is
    // skipped with whatever reason the read gave.
    const SafeFile::ReadResult read = SafeFile::read(path, InvoiceFile::MaxFileSize, &bytes, reason);
    if (read == SafeFile::ReadResult::NotRegular)
        return Outcome::Skipped;
    if (read != SafeFile::ReadResult::Read) {
        *reason = QStringLiteral("خوانده نشد (%1)").arg(*reason);
        return Outcome::Skipped;
    }
    // The checksum is taken before parsing, so a file that is already filed costs no parse. No
    // answer from isFiled means the query itself failed, which affects the whole transaction
    // rather than this file alone.
    const QString checksum = Archive::checksumOf(bytes);
    const std::optional<bool> isFiled = m_archive.isFiled(checksum);
    if (!isFiled) {
        *reason = QStringLiteral("پایگاه داده: %1.").arg(m_archive.errorString());
        return Outcome::BatchFailed;
    }
    if (*isFiled)
        return Outcome::Known;
    // Parsed from the bytes already read, so the checksum and the invoice describe the same
    // content even if the file changes on disk meanwhile.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    InvoiceContent content;
    InvoiceFile::Reader reader;
    if (!reader.read(&buffer, content)) {
        *reason = QStringLiteral("خوانده نشد (%1)").arg(reader.errorString());
        return Outcome::Skipped;
    }
    InvoiceDocument document;
    InvoiceOpening::loadInto(document, content, reader.recordsRead(), m_defaults, path);
    ArchiveEntry entry = ArchiveSession::entryFor(document, path, checksum);
    // A file cut after its last complete record is still filed, with only its complete rows, and
    // is marked damaged.
    entry.damaged = reader.cutBytes() > 0;
    bool known = false;
    if (!m_archive.fileInvoice(entry, &known)) {
        // Refused for what this file holds: the others may still be filed.
        if (m_archive.refusedForContent()) {
            *reason = m_archive.errorString();
            return Outcome::Skipped;
        }
        *reason = QStringLiteral("«%1» بایگانی نشد: %2.").arg(path, m_archive.errorString());
        // Two counters waiting on each other's files: the server gave up this one, which is
        // tried again once this side's batch is in.
        return m_archive.lastFailure() == Database::Failure::Conflict ? Outcome::Retry : Outcome::Failed;
    }
    // known is set when the archive already had these bytes at filing time, so the file counts as
    // known and gets no warning.
    if (known)
        return Outcome::Known;
    *warning = warningFor(content, reader);
    return Outcome::Filed;
}

// pending and inBatch are reset only by a successful commit. For example, with a batch size of
// 200, if a cancel comes after 150 files of which 140 were filed, the final commit still runs and
// filed rises by 140 at that moment.
ArchiveImport::Result ArchiveImport::run(const QStringList &paths, const Progress &progress)
{
    Result result;
    // Filed in the open batch, counted once it is committed.
    int pending = 0;
    int inBatch = 0;
    // Another counter waits for the batch's write lock: it is held for a moment only.
    QElapsedTimer batchAge;
    const auto commit = [&]() {
        if (!m_archive.inBatch())
            return true;
        if (!m_archive.commitBatch()) {
            result.error = QStringLiteral("پایگاه داده: %1.").arg(m_archive.errorString());
            return false;
        }
        result.filed += pending;
        pending = 0;
        inBatch = 0;
        return true;
    };
    const int total = int(paths.size());
    for (int done = 0; done < total; ++done) {
        if (progress && !progress(done, total)) {
            result.cancelled = true;
            break;
        }
        // With a batch size of 1 no batch is begun, so each filed file is counted as filed at
        // once.
        if (m_batchSize > 1 && !m_archive.inBatch()) {
            if (!m_archive.beginBatch()) {
                result.error = QStringLiteral("پایگاه داده: %1.").arg(m_archive.errorString());
                return result;
            }
            batchAge.start();
        }
        const QString &path = paths.at(done);
        QString reason;
        QString warning;
        // Counted before the import, so known and skipped files also fill a batch.
        ++inBatch;
        Outcome outcome = importFile(path, &reason, &warning);
        if (outcome == Outcome::Retry) {
            // This side's batch goes in first, so the other counter can finish its own.
            if (!commit())
                return result;
            reason.clear();
            outcome = importFile(path, &reason, &warning);
            if (outcome == Outcome::Retry)
                outcome = Outcome::Failed;
        }
        switch (outcome) {
        case Outcome::Filed:
            if (m_archive.inBatch())
                ++pending;
            else
                ++result.filed;
            if (!warning.isEmpty())
                result.warnings.append({path, warning});
            break;
        case Outcome::Known:
            ++result.known;
            break;
        case Outcome::Skipped:
            result.skipped.append({path, reason});
            break;
        case Outcome::Failed:
        case Outcome::Retry:
            // The file was undone on its own; the files before it stay filed.
            commit();
            // commit's result is not checked here. When commit fails it sets error first, and the
            // file's own reason is used only when error is still empty.
            if (result.error.isEmpty())
                result.error = reason;
            return result;
        case Outcome::BatchFailed:
            // The engine may have given up the whole transaction: nothing of it is counted.
            m_archive.rollbackBatch();
            // The pending files go with the rollback; filed keeps only the batches committed
            // earlier.
            result.error = reason;
            return result;
        }
        // Committed when the batch reaches the batch size or has been open longer than
        // kBatchMilliseconds; a failed commit stops the import with its error set.
        if (m_archive.inBatch() && (inBatch >= m_batchSize || batchAge.elapsed() > kBatchMilliseconds) &&
            !commit())
            return result;
    }
    // Commits whatever batch is still open, also after a cancel, so the files filed in it are kept
    // and counted.
    if (!commit())
        return result;
    // The final report of all files done is sent only when the import was not cancelled, and its
    // return value is not used.
    if (progress && !result.cancelled)
        progress(total, total);
    return result;
}
