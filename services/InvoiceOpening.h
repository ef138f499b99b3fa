#pragma once

#include "archive/Archive.h"
#include "invoice/InvoiceFile.h"
#include "services/InvoiceSettings.h"

#include <QString>

class InvoiceDocument;

// An invoice read for the user: from its file, or from the archive's copy of a filed invoice
// whose file no longer holds what was filed.
struct OpenedInvoice
{
    enum class From { Nothing, File, ArchiveCopy };

    From from = From::Nothing;
    // Read from a file that failed part way: the records before the failure.
    InvoiceContent content;
    int records = 0;
    // The file read; for the archive's copy, the file the invoice was filed from.
    QString path;
    // The reader's words when the file could not be read whole; empty when it was.
    QString reason;
    // For the user (Persian): why nothing, or only a part, was read; empty when all was.
    QString error;
    // For the user (Persian) once the archive's copy is open: why it stands in for the file.
    QString notice;
    // The window's caption after the program's name.
    QString title;

    bool isRead() const { return from != From::Nothing && error.isEmpty(); }
};

// The one way an invoice is opened: by the window (a file, an archived invoice) and by the
// command line. Windows show what comes back; nothing here asks the user anything.
namespace InvoiceOpening {

struct Request
{
    QString path;
    // Set for an invoice chosen in the archive: its file opens when its bytes still have the
    // filed checksum, the archive's copy otherwise.
    Archive *archive = nullptr;
    ArchivedInvoice archived;

    static Request file(const QString &path);
    static Request archivedInvoice(Archive &archive, const ArchivedInvoice &invoice);
};

OpenedInvoice open(const Request &request);
// The line that says a file could not be read; path as it is to be shown.
QString readFailure(const QString &path, const QString &reason);
// The document as the window would hold it after opening, for work without a window
// (export, import): the defaults' currency, logo and options, totals computed.
void loadInto(InvoiceDocument &document, const InvoiceContent &content, int records,
              const InvoiceDefaults &defaults, const QString &path);

} // namespace InvoiceOpening
