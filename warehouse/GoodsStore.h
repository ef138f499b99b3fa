#pragma once

#include "warehouse/GoodsCatalogue.h"

#include <functional>
#include <optional>
#include <QIODevice>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

// The goods catalogue and its file "Data.kvdf": 48-byte little-endian records of code, name
// (at most 20 single-byte Windows-1256 characters), price in ten-thousandths and stock.
//
// Several copies of the program may share the file (two counters of one shop). Every change
// is therefore made under a lock file beside it, on the file's current content: when another
// copy has changed the file since it was loaded, the list is reloaded first and the change
// applied to the record the user meant, found by its position and content. The new content
// replaces the file whole, so a reader never sees half of it, and a failed write leaves the
// file and the list as they were.
class GoodsStore : public GoodsCatalogue
{
public:
    static constexpr int RecordSize = 48;
    static constexpr int NameSize = 20;
    // Far beyond any shop's catalogue; a larger file is not a goods file.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

    explicit GoodsStore(QString path, QLocale locale = QLocale::system());

    QString path() const { return m_path; }

    // False with a message when the file could not be read whole; the records read before
    // the fault stay in the list.
    bool load(QString *error) override;
    // Writes the list over the file's current content (reloading first when another copy
    // changed it).
    bool save(QString *error);
    bool refresh(QString *error) override { return save(error); }
    bool remove(int index, QString *error) override;
    // Deducts the order counts from the stock. Refused, with nothing written, when goods
    // that were ordered have meanwhile been changed or deleted by another copy.
    bool buy(QString *error) override;

    int nameLimit() const override { return 0; }
    QString lostCharacters(const QString &name) const override;

    static QByteArray encode(const QList<TDataMem> &goods);
    // Reads whole records from the device; false at a partial record or a read error.
    static bool decode(QIODevice *device, QList<TDataMem> &goods, QString *error);

    // Where the catalogue lives: beside the program when that folder can be written,
    // otherwise in the user's data folder, seeded once from a copy beside the program.
    static QString defaultPath(const QString &programFolder);

protected:
    bool appendGoods(const TDataMem &item, QString *error) override;
    bool updateGoods(int index, const TDataMem &item, QString *error) override;
    // The name cut to the file's 20 bytes.
    std::optional<QString> storedName(const QString &name, QString *error) const override;
    // Stock and order count within 16 bits.
    std::optional<qint64> storedCount(const QString &text, const QString &field,
                                      QString *error) const override;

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

    QString m_path;
    QByteArray m_knownContent; // the file as last read or written by this store
    QStringList m_lostOrders;  // ordered goods another copy changed or deleted
};
