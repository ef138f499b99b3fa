#pragma once

#include <QIODevice>
#include <QList>
#include <QLocale>
#include <QString>

// One goods item of the catalogue. Count is the order count picked in the warehouse window;
// it lives only in memory.
struct TDataMem {
    quint32 Code = 0;
    QString Name;
    qint64 Price = 0;  // ten-thousandths
    qint16 CountEx = 0;
    qint16 Count = 0;
};

// The goods catalogue and its file "Data.kvdf": 48-byte little-endian records of code, name
// (at most 20 single-byte Windows-1256 characters), price in ten-thousandths and stock. Every
// change is written at once, to a temporary file that replaces the old one only when complete.
class GoodsStore
{
public:
    static constexpr int RecordSize = 48;
    static constexpr int NameSize = 20;

    // The texts of the window's entry fields.
    struct Entry {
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
    bool SaveDataFile(QString *error);
    // Every entered value is converted before the list changes: a refused entry changes
    // neither the list nor the file.
    bool append(const Entry &entry, QString *error);
    bool update(int index, const Entry &entry, QString *error);
    void DeleteMem(int Index);
    bool DoBuy(QString *error);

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
    QLocale m_locale;
};

// Search text and names compared with the Arabic and Persian forms of yeh and kaf as one, and
// Persian and Arabic-Indic digits as ASCII digits; everything else exactly.
QString foldForSearch(const QString &text);
