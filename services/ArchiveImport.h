#pragma once

#include "services/InvoiceSettings.h"

#include <functional>
#include <QList>
#include <QString>
#include <QStringList>

class Archive;

// Files the invoice files of a folder and its subfolders, for the command line and the
// archive window alike. Each file is read once (its checksum and its invoice come from the
// same bytes), filed with the totals the window would compute, and not filed again when a
// file with the same bytes already is. Files go in batches of one transaction each, every
// file still all or nothing on its own.
class ArchiveImport
{
public:
    struct Skipped
    {
        QString path;
        QString reason; // Persian, as the user reads it after the name
    };
    struct Result
    {
        int filed = 0;
        int known = 0; // already filed with the same bytes
        QList<Skipped> skipped;
        // Symbolic links met in the folder, not followed (to a folder, a file, nowhere, a loop).
        QList<Skipped> links;
        // Filed, but not whole or not counted in sales: cut in the middle of a record, or with
        // a date that is not a date. Each is also counted in filed.
        QList<Skipped> warnings;
        bool cancelled = false;
        // A database failure, which stops the import (a Persian line); empty when none. What
        // was filed before it stays filed and is counted.
        QString error;
    };
    // Called before each file with how many are done, and once more when all are; false
    // stops before the next file.
    using Progress = std::function<bool(int done, int total)>;

    ArchiveImport(Archive &archive, const InvoiceDefaults &defaults);

    // Every .KVT file under folder (any case), sorted. Symbolic links are not followed (a link
    // to a parent folder would never end, a link elsewhere would file what is not in the
    // folder): each one goes to links, sorted, whatever it points at.
    static QStringList invoiceFiles(const QString &folder, QStringList *links = nullptr);
    // The reason a link is named with.
    static QString linkReason();

    // At most so many files per transaction (and half a second); 1 commits each file on its own.
    void setBatchSize(int files) { m_batchSize = std::max(1, files); }
    Result run(const QStringList &paths, const Progress &progress = {});

private:
    enum class Outcome { Filed, Known, Skipped, Failed, BatchFailed, Retry };
    // warning: set when the file was filed but is cut short or has no valid date.
    Outcome importFile(const QString &path, QString *reason, QString *warning);

    Archive &m_archive;
    InvoiceDefaults m_defaults;
    int m_batchSize = 200;
};
