#pragma once

#include <array>
#include <functional>
#include <QIODevice>
#include <QList>
#include <QString>

// One 265-byte record of an invoice file: two long and three short length-prefixed texts.
struct TInvoiceRec
{
    QString Long1;
    QString Long2;
    QString Short1;
    QString Short2;
    QString Short3;
};

// What an invoice file holds: the header and amounts records and one record per item row.
struct InvoiceContent
{
    QString customerName;
    QString address;
    QString number;
    QString date;
    QString company;
    QString discount;
    QString costs;
    QString status;
    QString notes;                       // line breaks as "\n" here, as CR LF in the file
    QList<std::array<QString, 5>> items; // description, quantity, unit price, row total, remarks
};

// A field saved with "?" in place of characters the code page has no equivalent for.
struct LostCharacters
{
    QString field;      // its name for the user: «نام مشتری», «ردیف 2، شرح»
    QString characters; // each once, in the order they first appear
};

// The ".KVT" record format. Texts are single-byte Windows-1256; a text longer than its
// field (70 or 40 bytes) is cut. The first record starts from zero bytes, the others
// from a blank record (20 blanks in the long fields, 10 in the short ones).
namespace InvoiceFile {

constexpr int RecordSize = 265;
constexpr int LongSize = 70;
constexpr int ShortSize = 40;
// Larger files are refused rather than read into the grid (about 250,000 rows).
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

QByteArray encodeRecord(const TInvoiceRec &record, bool first);
// Reads a record from RecordSize bytes; a length byte above a field's size reads the whole field.
TInvoiceRec decodeRecord(const char *bytes);

QByteArray encode(const InvoiceContent &content);
// The fields encode writes with "?", record by record; only what fits its field counts, the
// rest being cut anyway.
QList<LostCharacters> lostCharacters(const InvoiceContent &content);
// What the user is told after such a save; empty when nothing was lost.
QString lostCharactersNotice(const QList<LostCharacters> &lost);

class Writer
{
public:
    bool write(QIODevice *device, const InvoiceContent &content);
    QString errorString() const { return m_error; }

private:
    QString m_error;
};

class Reader
{
public:
    // Reads as much as the device holds. On failure, content keeps what was read before it
    // (recordsRead tells how many records): an open that fails still shows that part.
    bool read(QIODevice *device, InvoiceContent &content);
    int recordsRead() const { return m_records; }
    // Bytes after the last whole record that were not read: a file cut in the middle of a
    // row (or of the header) reads as the records before the cut, and this tells it was cut.
    qint64 cutBytes() const { return m_cutBytes; }
    QString errorString() const { return m_error; }

private:
    QString m_error;
    int m_records = 0;
    qint64 m_cutBytes = 0;
};

// Writes the invoice to a file so that a failure leaves the previous file as it was: the
// new content goes to a temporary file in the same folder that replaces the old one only
// once complete. write is the writing step (replaceable for tests).
using WriteStep = std::function<bool(QIODevice *, const InvoiceContent &, QString *)>;
bool saveToFile(const QString &path, const InvoiceContent &content, QString *error,
                const WriteStep &write = {});
bool loadFromFile(const QString &path, InvoiceContent &content, int *recordsRead, QString *error);

} // namespace InvoiceFile
