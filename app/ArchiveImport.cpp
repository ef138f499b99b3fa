/*
 * Files invoice files into the archive. invoiceFiles walks a folder tree for names ending in .kvt.
 * importFile reads one file, returns Known when its checksum is already filed, and otherwise
 * parses it and files its entry. run goes through the list, counts each outcome and groups files
 * into transactions. A transaction is committed after m_batchSize files or once it is older than
 * kBatchMilliseconds, so other writers wait on its lock only briefly. Files filed inside a
 * transaction are counted only once it commits.
 */
#include "app/ArchiveImport.h"

#include "app/ArchiveSession.h"
#include "archive/Archive.h"
#include "core/SafeFile.h"
#include "invoice/InvoiceDocument.h"
#include "invoice/InvoiceFile.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>

namespace {

// A transaction open longer than this is committed even when it is not full.
constexpr qint64 kBatchMilliseconds = 500;

// The size check refuses a name that is only ".kvt".
bool isInvoiceName(const QString &name)
{
    return name.endsWith(QLatin1String(".kvt"), Qt::CaseInsensitive) && name.size() > 4;
}

} // namespace

ArchiveImport::ArchiveImport(Archive &archive, const BatchExport::Defaults &defaults)
    : m_archive(archive), m_defaults(defaults)
{
}

// Recurses into subdirectories and includes hidden and system entries. The sort makes the filing
// order independent of the order the directory walk returns.
QStringList ArchiveImport::invoiceFiles(const QString &folder)
{
    QStringList paths;
    QDirIterator found(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (found.hasNext()) {
        const QString path = found.next();
        if (isInvoiceName(found.fileName()))
            paths.append(path);
    }
    paths.sort();
    return paths;
}

ArchiveImport::Outcome ArchiveImport::importFile(const QString &path, QString *reason)
{
    QByteArray bytes;
    // Reads at most InvoiceFile::MaxFileSize bytes. A path that is not a regular file is skipped
    // with SafeFile's own reason; other read failures have that reason wrapped.
    const SafeFile::ReadResult read = SafeFile::read(path, InvoiceFile::MaxFileSize, &bytes, reason);
    if (read == SafeFile::ReadResult::NotRegular)
        return Outcome::Skipped;
    if (read != SafeFile::ReadResult::Read) {
        *reason = QStringLiteral("خوانده نشد (%1)").arg(*reason);
        return Outcome::Skipped;
    }
    // The checksum of the raw bytes identifies the file, so the same bytes under another name
    // count as Known and are not filed twice.
    const QString checksum = Archive::checksumOf(bytes);
    const std::optional<bool> isFiled = m_archive.isFiled(checksum);
    // An empty optional is a fault of the database, not of this file, so the caller gives up the
    // whole transaction.
    if (!isFiled) {
        *reason = QStringLiteral("پایگاه داده: %1.").arg(m_archive.errorString());
        return Outcome::BatchFailed;
    }
    if (*isFiled)
        return Outcome::Known;
    // Parses the bytes already read, so the file is opened once and the content filed is the
    // content the checksum was taken from.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    InvoiceContent content;
    InvoiceFile::Reader reader;
    if (!reader.read(&buffer, content)) {
        *reason = QStringLiteral("خوانده نشد (%1)").arg(reader.errorString());
        return Outcome::Skipped;
    }
    InvoiceDocument document;
    BatchExport::loadDocument(document, content, reader.recordsRead(), m_defaults, path);
    const ArchiveEntry entry = ArchiveSession::entryFor(document, path, checksum);
    // A refusal for the file's content skips just this file; any other failure ends the run with
    // Failed.
    if (!m_archive.fileInvoice(entry)) {
        // Refused for what this file holds: the others may still be filed.
        if (m_archive.refusedForContent()) {
            *reason = m_archive.errorString();
            return Outcome::Skipped;
        }
        *reason = QStringLiteral("«%1» بایگانی نشد: %2.").arg(path, m_archive.errorString());
        return Outcome::Failed;
    }
    return Outcome::Filed;
}

ArchiveImport::Result ArchiveImport::run(const QStringList &paths, const Progress &progress)
{
    Result result;
    // Filed in the open batch, counted once it is committed.
    int pending = 0;
    int inBatch = 0;
    // Another counter waits for the batch's write lock: it is held for a moment only.
    QElapsedTimer batchAge;
    // With no transaction open this does nothing and reports success. On a commit failure it
    // records the error and returns false, leaving pending uncounted.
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
        // The callback is asked before each file with the count done so far. Returning false stops
        // before that file, and what was filed up to then is still committed below.
        if (progress && !progress(done, total)) {
            result.cancelled = true;
            break;
        }
        // With a batch size of 1 or less no transaction is opened, and each filed file is counted
        // at once.
        if (m_batchSize > 1 && !m_archive.inBatch()) {
            if (!m_archive.beginBatch()) {
                result.error = QStringLiteral("پایگاه داده: %1.").arg(m_archive.errorString());
                return result;
            }
            batchAge.start();
        }
        const QString &path = paths.at(done);
        QString reason;
        ++inBatch;
        switch (importFile(path, &reason)) {
        case Outcome::Filed:
            if (m_archive.inBatch())
                ++pending;
            else
                ++result.filed;
            break;
        case Outcome::Known:
            ++result.known;
            break;
        case Outcome::Skipped:
            result.skipped.append({path, reason});
            break;
        case Outcome::Failed:
            // The file was undone on its own; the files before it stay filed.
            commit();
            // If the commit itself failed, its error is the one kept, ahead of the file's reason.
            if (result.error.isEmpty())
                result.error = reason;
            return result;
        case Outcome::BatchFailed:
            // The engine may have given up the whole transaction: nothing of it is counted.
            m_archive.rollbackBatch();
            result.error = reason;
            return result;
        }
        // Example: with m_batchSize 50, the transaction commits after its 50th file, or sooner
        // once more than 500 ms have passed since it began.
        if (m_archive.inBatch() && (inBatch >= m_batchSize || batchAge.elapsed() > kBatchMilliseconds) &&
            !commit())
            return result;
    }
    // Commits the last partial transaction, including after a cancel.
    if (!commit())
        return result;
    // A last call reports completion. After a cancel it is left out, so progress stays at the
    // point where the run stopped.
    if (progress && !result.cancelled)
        progress(total, total);
    return result;
}
