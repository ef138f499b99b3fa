#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The settings file: an INI file in UTF-8 with a byte-order mark and CR LF line ends,
// section and key names compared without regard to case, values kept exactly as written.
// Read once into memory; every change rewrites the whole file atomically.
//
// A value with a line break or another control character would end its line early and let
// the rest pass for sections and keys of its own, so such a value, and one that starts with a
// double quote, is written in double quotes with backslash escapes (\\ \" \r \n \t \xHH).
// Every other value is written as it is, as earlier versions wrote it. Reading takes a quoted
// value as quoted only when it is well-formed and stands for a value that would be written
// quoted, so a value such as "Mehr" in an earlier file still reads as written.
class IniFile
{
public:
    // Larger than any settings file we write by far; a bigger one is not read.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    explicit IniFile(QString path);

    QString path() const { return m_path; }
    // Reads the file if it was not read yet in this run; a missing file reads as empty.
    // A path that is no regular file (a pipe, a device, a folder), a file too large or one
    // that cannot be read reads as empty too, with the reason in loadError(); the file is
    // then never written over in this run.
    void ensureLoaded();
    QString loadError() const { return m_loadError; }
    qsizetype keyCount(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    // Writes the whole file; false with an error text when it could not be written. Before
    // the first write over a file that did not read cleanly, its bytes are copied as they were
    // to "options.ini.damaged" (or .damaged.2, .3... when taken), so what the file held that
    // could not be kept is not lost.
    bool save();
    QString errorString() const { return m_error; }

    static QByteArray serialise(const IniFile &file);
    void parse(const QByteArray &bytes);
    // False when the last parse met bytes that are not UTF-8, or a line that is neither a
    // section, a key=value inside a section, a comment nor blank: a rewrite would lose them.
    bool readCleanly() const { return m_clean; }

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };
    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;
    bool keepDamagedCopy();

    QString m_path;
    QList<Section> m_sections;
    bool m_loaded = false;
    bool m_clean = true;
    // The bytes of a file that did not read cleanly, until they are copied aside.
    QByteArray m_damaged;
    bool m_keepDamaged = false;
    QString m_loadError;
    QString m_error;
};
