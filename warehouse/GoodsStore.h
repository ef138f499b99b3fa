#pragma once

#include <functional>
#include <optional>
#include <QIODevice>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

// One goods item of the catalogue. Count is the order count picked in the warehouse window;
// it lives only in memory.
struct TDataMem
{
    quint32 Code = 0;
    QString Name;
    qint64 Price = 0; // ten-thousandths
    qint16 CountEx = 0;
    qint16 Count = 0;
};

// The goods catalogue and its file "Data.kvdf": 48-byte little-endian records of code, name
// (at most 20 single-byte Windows-1256 characters), price in ten-thousandths and stock.
//
// Several copies of the program may share the file (two counters of one shop). Every change
// is therefore made under a lock file beside it, on the file's current content: when another
// copy has changed the file since it was loaded, the list is reloaded first and the change
// applied to the record the user meant, found by its position and content. The new content
// replaces the file whole, so a reader never sees half of it, and a failed write leaves the
// file and the list as they were.
class GoodsStore
{
public:
    static constexpr int RecordSize = 48;
    static constexpr int NameSize = 20;
    // Far beyond any shop's catalogue; a larger file is not a goods file.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

    // The texts of the window's entry fields.
    struct Entry
    {
        QString code;
        QString name;
        QString price;
        QString countEx;
        QString count;
    };

    explicit GoodsStore(QString path, QLocale locale = QLocale::system());

    QList<TDataMem> memData;
    QString DataPath;

    // False with a message when the file could not be read whole; the records read before
    // the fault stay in the list.
    bool LoadDataFile(QString *error);
    // Writes the list over the file's current content (reloading first when another copy
    // changed it).
    bool SaveDataFile(QString *error);
    // Every entered value is converted before the list changes: a refused entry changes
    // neither the list nor the file.
    bool append(const Entry &entry, QString *error);
    bool update(int index, const Entry &entry, QString *error);
    // Removes the record at Index from the list only; deleteRecord also writes the file.
    void DeleteMem(int Index);
    bool deleteRecord(int index, QString *error);
    // Deducts the order counts from the stock. Refused, with nothing written, when goods
    // that were ordered have meanwhile been changed or deleted by another copy.
    bool DoBuy(QString *error);

    // True once after a change found the file changed by another copy and reloaded it:
    // the window shows the list afresh.
    bool takeReloaded();

    std::optional<TDataMem> convert(const Entry &entry, QString *error) const;
    QString priceText(qint64 price) const;
    const QLocale &locale() const { return m_locale; }

    static QByteArray encode(const QList<TDataMem> &goods);
    // Reads whole records from the device; false at a partial record or a read error.
    static bool decode(QIODevice *device, QList<TDataMem> &goods, QString *error);

    // Where the catalogue lives: beside the program when that folder can be written,
    // otherwise in the user's data folder, seeded once from a copy beside the program.
    static QString defaultPath(const QString &programFolder);

private:
    enum class Match { WholeRecord, IgnoringStock };
    // Runs one change under the lock on the file's current content, then writes it. apply
    // returns false (with a message) when the change cannot be made; then nothing is written.
    bool change(const std::function<bool(QString *)> &apply, QString *error);
    // A change of the record the user saw at index, wherever the current file has it.
    bool changeRecord(int index, const std::function<void(int)> &apply, QString *error);
    void reloadIfChanged(const QByteArray &current);
    // The record in goods that is the one seen at position: there, else the nearest equal one
    // not yet taken; -1 when there is none.
    static int locate(const QList<TDataMem> &goods, const TDataMem &seen, int position, Match match,
                      const QList<bool> &taken = {});
    QString fileError(const QString &what, const QString &reason) const;

    QLocale m_locale;
    QByteArray m_knownContent; // the file as last read or written by this store
    QStringList m_lostOrders;  // ordered goods another copy changed or deleted
    bool m_reloaded = false;
};
