/*
 * Turns a request into an OpenedInvoice without asking the user anything: a plain path is read
 * with SafeFile and decoded, while an archived invoice opens from its file only when the file's
 * bytes still match the filed checksum, and otherwise from the archive's stored content with a
 * notice explaining why. Every failure comes back as text in the result: a raw reason plus a user
 * message built by openFailure and readFailure. loadInto then puts read content into an
 * InvoiceDocument with the caller's defaults and recomputes its totals.
 */
#include "services/InvoiceOpening.h"

#include "core/PersianText.h"
#include "core/SafeFile.h"
#include "invoice/InvoiceDocument.h"

#include <QBuffer>
#include <QLocale>

namespace InvoiceOpening {

namespace {

const QString kOpenFailure = QStringLiteral("خطا در باز کردن");

// The window's failure message: it says what failed, then the file and why.
QString openFailure(const QString &path, const QString &reason)
{
    // The path is shown through displayPath, while the reason is passed on as the reader gave it.
    return kOpenFailure + QLatin1Char('\n') + readFailure(PersianText::displayPath(path), reason);
}

// A file that could not be read at all.
OpenedInvoice unread(const QString &path, const QString &reason)
{
    OpenedInvoice opened;
    // from is File even though nothing was read; isRead() still reports false because error is
    // set.
    opened.from = OpenedInvoice::From::File;
    opened.path = path;
    opened.reason = reason;
    opened.error = openFailure(path, reason);
    return opened;
}

// A file's bytes as an invoice; a failure part way keeps the records before it.
OpenedInvoice decode(const QString &path, QByteArray bytes)
{
    OpenedInvoice opened;
    opened.from = OpenedInvoice::From::File;
    opened.path = path;
    opened.title = path;
    // The buffer wraps this function's own copy of the bytes, so it stays valid for the whole
    // read.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    InvoiceFile::Reader reader;
    const bool read = reader.read(&buffer, opened.content);
    // Set even when reading fails, so the caller can keep the records read before the failure.
    opened.records = reader.recordsRead();
    if (!read) {
        opened.reason = reader.errorString();
        opened.error = openFailure(path, opened.reason);
    }
    return opened;
}

OpenedInvoice openFile(const QString &path)
{
    QByteArray bytes;
    QString reason;
    // Any result other than Read (for example Missing) goes to unread, with no decoding attempted.
    if (SafeFile::read(path, InvoiceFile::MaxFileSize, &bytes, &reason) != SafeFile::ReadResult::Read)
        return unread(path, reason);
    return decode(path, bytes);
}

// Why the archive's copy opens instead of the file.
QString whyNotTheFile(const QString &path, SafeFile::ReadResult read, const QString &reason)
{
    const QString shownPath = PersianText::displayPath(path);
    // Only reached when the file was read but its checksum differed, or when it could not be read
    // at all; so Read here means the file was changed.
    if (read == SafeFile::ReadResult::Read)
        return QStringLiteral("پرونده «%1» پس از بایگانی تغییر کرده است").arg(shownPath);
    if (read == SafeFile::ReadResult::Missing)
        return QStringLiteral("پرونده «%1» دیگر در جای خود نیست").arg(shownPath);
    return QStringLiteral("پرونده «%1» خوانده نشد (%2)").arg(shownPath, reason);
}

OpenedInvoice openArchived(Archive &archive, const ArchivedInvoice &invoice)
{
    // The file itself when it still holds what was filed: it keeps its name, and the next
    // save writes to it.
    QByteArray bytes;
    QString reason;
    const SafeFile::ReadResult read =
        SafeFile::read(invoice.filePath, InvoiceFile::MaxFileSize, &bytes, &reason);
    // The checksum is taken over exactly the bytes read. A match opens the file itself, titled by
    // its path.
    if (read == SafeFile::ReadResult::Read && Archive::checksumOf(bytes) == invoice.checksum)
        return decode(invoice.filePath, bytes);
    OpenedInvoice opened;
    opened.path = invoice.filePath;
    const std::optional<InvoiceContent> content = archive.content(invoice.id);
    // from stays Nothing, so isRead() is false and the window shows only this error.
    if (!content) {
        opened.error = QStringLiteral("صورتحساب %1 از بایگانی خوانده نشد: %2.")
                           .arg(invoice.number, archive.errorString());
        return opened;
    }
    opened.from = OpenedInvoice::From::ArchiveCopy;
    opened.content = *content;
    // Header, amounts and every row: as many records as the file had.
    opened.records = int(2 + content->items.size());
    opened.title = QStringLiteral("صورتحساب %1 از بایگانی").arg(invoice.number);
    opened.notice =
        QStringLiteral(
            "%1؛ صورتحساب %2 از نسخه بایگانی باز شد. این صورتحساب به پرونده‌ای "
            "وابسته نیست و ذخیره بعدی نام تازه‌ای برای آن می‌پرسد.")
            .arg(whyNotTheFile(invoice.filePath, read, reason), invoice.number);
    return opened;
}

} // namespace

Request Request::file(const QString &path)
{
    Request request;
    request.path = path;
    return request;
}

Request Request::archivedInvoice(Archive &archive, const ArchivedInvoice &invoice)
{
    Request request;
    request.path = invoice.filePath;
    request.archive = &archive;
    request.archived = invoice;
    return request;
}

OpenedInvoice open(const Request &request)
{
    // A set archive pointer always takes the archived path; request.path goes unused there, though
    // archivedInvoice sets it to the same file path.
    if (request.archive)
        return openArchived(*request.archive, request.archived);
    return openFile(request.path);
}

QString readFailure(const QString &path, const QString &reason)
{
    return QStringLiteral("پرونده «%1» خوانده نشد: %2.").arg(path, reason);
}

void loadInto(InvoiceDocument &document, const InvoiceContent &content, int records,
              const InvoiceDefaults &defaults, const QString &path)
{
    document.setNumberLocale(QLocale::system());
    document.setAutoMultiply(defaults.autoMultiply);
    document.setText(InvoiceDocument::Field::Currency, defaults.currency);
    document.setText(InvoiceDocument::Field::LogoPath, defaults.logo);
    document.load(content, records, defaults.persianLetters);
    document.setCurrentFile(path);
    // Runs last, once the content, options and path are all in place, so the totals reflect the
    // loaded rows.
    document.recalculate();
}

} // namespace InvoiceOpening
