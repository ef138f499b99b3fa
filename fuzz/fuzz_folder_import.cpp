// Any bytes as a small tree of files, folders, links and pipes, imported into an archive of
// its own: the import must neither crash nor hang nor leave the tree, and it accounts for
// every invoice file it lists.
//
// The input is a list of entries. Each starts with a byte whose low three bits give its kind
// and whose high bits how many folders to leave first; a length byte and the name follow;
// files then have a two-byte length (big-endian) and their bytes, links one byte choosing an
// entry made before.
#include "archive/Archive.h"
#include "archive/Database.h"
#include "services/ArchiveImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/stat.h>

namespace {

enum class Kind {
    Invoice,
    OtherFile,
    Folder,
    LinkToEntry,
    LinkNowhere,
    Pipe,
    FolderNamedLikeInvoice,
    LinkToItself
};

class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool atEnd() const { return m_at >= m_size; }
    int byte() { return atEnd() ? 0 : m_data[m_at++]; }
    QByteArray bytes(size_t count)
    {
        count = std::min(count, m_size - std::min(m_at, m_size));
        const QByteArray taken(reinterpret_cast<const char *>(m_data + m_at), qsizetype(count));
        m_at += count;
        return taken;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

// A name the file system takes: no separator, no NUL, not "." or "..", at most 200 bytes.
QString entryName(QByteArray raw)
{
    raw.replace('/', '_').replace('\0', '_');
    if (raw.isEmpty() || raw == "." || raw == "..")
        raw = "x";
    return QFile::decodeName(raw.left(200));
}

// The tree the input describes, under top. Links lead only to entries of the tree (or
// nowhere), so nothing outside it is ever read.
void buildTree(Input &input, const QString &top)
{
    QStringList made;
    QStringList folders{top};
    for (int entries = 0; entries < 48 && !input.atEnd(); ++entries) {
        const int head = input.byte();
        for (int up = head >> 3; up > 0 && folders.size() > 1; --up)
            folders.removeLast();
        const QString folder = folders.last();
        QString path = folder + QLatin1Char('/') + entryName(input.bytes(size_t(input.byte())));
        switch (Kind(head & 7)) {
        case Kind::Invoice:
        case Kind::OtherFile: {
            if (Kind(head & 7) == Kind::Invoice)
                path += QStringLiteral(".KVT");
            const size_t length = size_t(input.byte()) << 8 | size_t(input.byte());
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                file.write(input.bytes(length));
            break;
        }
        case Kind::Folder:
            if (folders.size() < 8 && QDir().mkdir(path))
                folders.append(path);
            break;
        case Kind::FolderNamedLikeInvoice:
            QDir().mkdir(path + QStringLiteral(".kvt"));
            break;
        case Kind::LinkToEntry:
            if (!made.isEmpty())
                QFile::link(made.at(input.byte() % made.size()), path + QStringLiteral(".KVT"));
            break;
        case Kind::LinkNowhere:
            QFile::link(top + QStringLiteral("/nowhere"), path + QStringLiteral(".KVT"));
            break;
        case Kind::LinkToItself:
            QFile::link(path + QStringLiteral(".kvt"), path + QStringLiteral(".kvt"));
            break;
        case Kind::Pipe:
            ::mkfifo(QFile::encodeName(path + QStringLiteral(".KVT")).constData(), 0600);
            break;
        }
        made.append(path);
    }
}

// An empty archive made once; each input gets a copy, so every run starts the same.
QString emptyArchive()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("empty.sqlite"));
        Database db;
        if (!db.open(QStringLiteral("sqlite:") + file)) {
            fprintf(stderr, "no archive: %s\n", qPrintable(db.errorString()));
            abort();
        }
        return file;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Qt SQL finds its drivers through the application object.
    static int argc = 1;
    static char name[] = "fuzz_folder_import";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);

    QTemporaryDir place;
    const QString top = place.filePath(QStringLiteral("tree"));
    QDir().mkdir(top);
    Input input(data, size);
    buildTree(input, top);
    const QString archivePath = place.filePath(QStringLiteral("archive.sqlite"));
    if (!QFile::copy(emptyArchive(), archivePath))
        abort();

    const QStringList paths = ArchiveImport::invoiceFiles(top);
    Database db;
    if (!db.open(QStringLiteral("sqlite:") + archivePath)) {
        fprintf(stderr, "archive not opened: %s\n", qPrintable(db.errorString()));
        abort();
    }
    Archive archive(db);
    ArchiveImport import(archive, InvoiceDefaults{});
    import.setBatchSize(1 + int(size % 4));
    const ArchiveImport::Result result = import.run(paths);
    if (!result.error.isEmpty()) {
        fprintf(stderr, "import stopped: %s\n", qPrintable(result.error));
        __builtin_trap();
    }
    if (result.filed + result.known + result.skipped.size() != paths.size()) {
        fprintf(stderr, "%d filed, %d known, %d skipped of %d\n", result.filed, result.known,
                int(result.skipped.size()), int(paths.size()));
        __builtin_trap();
    }
    const std::optional<ArchiveSummary> summary = archive.summary({});
    if (!summary || summary->invoices != result.filed) {
        fprintf(stderr, "%lld in the archive, %d filed\n", summary ? summary->invoices : -1LL, result.filed);
        __builtin_trap();
    }
    return 0;
}
