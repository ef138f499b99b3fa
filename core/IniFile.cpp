/*
 * Loads the settings file once through SafeFile, parses its UTF-8 lines into an ordered list of
 * sections, each an ordered list of key/value entries, and answers lookups from that list without
 * regard to case. save() serialises the whole list back. Parsing records whether the file read
 * cleanly; if it did not, ensureLoaded keeps the raw bytes, and the first save copies them aside
 * before writing. A read error other than a missing file blocks every save in the run, so
 * ensureLoaded must run before the first save.
 */
#include "core/IniFile.h"

#include "core/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace {

// A byte-order mark can turn up mid-file when two saved files are joined;
// for names it counts as blank, as it does at the start of the file.
QString trimName(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c.isSpace() || c.unicode() == 0xFEFF; };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Tab counts as a control character here, so a value holding a tab is written quoted.
bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

bool needsQuotes(const QString &value)
{
    // A value that starts with a quote is quoted too, so that a read does not take its own quotes
    // for the writer's; "hi" with its quotes is written as "\"hi\"".
    return value.startsWith(QLatin1Char('"')) || std::any_of(value.cbegin(), value.cend(), isControl);
}

QString quoted(const QString &value)
{
    QString text(QLatin1Char('"'));
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            text += QLatin1String("\\\\");
            break;
        case '"':
            text += QLatin1String("\\\"");
            break;
        case '\r':
            text += QLatin1String("\\r");
            break;
        case '\n':
            text += QLatin1String("\\n");
            break;
        case '\t':
            text += QLatin1String("\\t");
            break;
        default:
            // Other control characters become two lowercase hex digits, so 0x1B is written \x1b
            // and DEL \x7f.
            if (isControl(c))
                text += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                text += c;
        }
    }
    return text + QLatin1Char('"');
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The value a quoted text stands for; anything else is taken exactly as written.
QString unquoted(const QString &text)
{
    if (text.size() < 2 || !text.startsWith(QLatin1Char('"')) || !text.endsWith(QLatin1Char('"')))
        return text;
    const qsizetype end = text.size() - 1;
    QString value;
    for (qsizetype i = 1; i < end; ++i) {
        const QChar c = text.at(i);
        // A bare quote or a raw control character inside could not come from quoted(), so the text
        // is kept as written.
        if (c == QLatin1Char('"') || isControl(c))
            return text;
        if (c != QLatin1Char('\\')) {
            value += c;
            continue;
        }
        // A backslash just before the closing quote escapes nothing.
        if (++i == end)
            return text;
        switch (text.at(i).unicode()) {
        case '\\':
            value += QLatin1Char('\\');
            break;
        case '"':
            value += QLatin1Char('"');
            break;
        case 'r':
            value += QLatin1Char('\r');
            break;
        case 'n':
            value += QLatin1Char('\n');
            break;
        case 't':
            value += QLatin1Char('\t');
            break;
        case 'x': {
            // Two hex digits must come before the closing quote: in "\x1" the x sits at index 2
            // and end is 4, so the text stays as written.
            if (i + 2 >= end)
                return text;
            const int high = hexDigit(text.at(i + 1));
            const int low = hexDigit(text.at(i + 2));
            if (high < 0 || low < 0)
                return text;
            // Two hex digits give at most 0xFF, which covers every character isControl matches.
            value += QChar(char16_t(high * 16 + low));
            i += 2;
            break;
        }
        default:
            return text;
        }
    }
    // What the writer would not have quoted was not written by it: an earlier file's value.
    return needsQuotes(value) ? value : text;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

void IniFile::ensureLoaded()
{
    // The flag is set before reading, so a failed or missing read is not retried in this run.
    if (m_loaded)
        return;
    m_loaded = true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QByteArray bytes;
    QString reason;
    switch (SafeFile::read(m_path, MaxFileSize, &bytes, &reason)) {
    case SafeFile::ReadResult::Read:
        parse(bytes);
        // The raw bytes are kept only for an unclean read, for keepDamagedCopy to write aside.
        if (!m_clean) {
            m_damaged = bytes;
            m_keepDamaged = true;
        }
        break;
    case SafeFile::ReadResult::Missing:
        // A missing file is no error: settings start empty and save creates the file.
        break;
    case SafeFile::ReadResult::NotRegular:
    case SafeFile::ReadResult::TooLarge:
    case SafeFile::ReadResult::Failed:
        m_loadError = reason;
        break;
    }
}

void IniFile::parse(const QByteArray &bytes)
{
    m_sections.clear();
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    // Stateless, so that a sequence cut off at the end counts as an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(data);
    // Bad bytes still decode, with replacement characters; the file is parsed anyway and only
    // marked unclean.
    m_clean = !utf8.hasError();
    Section *current = nullptr;
    // Splitting on LF and then dropping a trailing CR reads both LF and CR LF files.
    for (QString text : decoded.split(QLatin1Char('\n'))) {
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        const QString trimmed = trimName(text);
        // A semicolon starts a comment only as the first non-blank character of its line.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            const QString name = trimName(trimmed.mid(1, trimmed.size() - 2));
            // A repeated section name, in any case, merges into the first section of that name.
            current = findSection(name);
            if (!current) {
                m_sections.append({name, {}});
                current = &m_sections.last();
            }
            continue;
        }
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        // A key line before any section, or a line without '=', is dropped and marks the file
        // unclean.
        if (!current || equals < 0) {
            m_clean = false;
            continue;
        }
        const QString key = trimName(text.left(equals));
        // Only the key is trimmed. Spaces around the value are kept, so a quoted value written
        // after a space reads as written.
        const QString value = unquoted(text.mid(equals + 1));
        bool replaced = false;
        for (Entry &entry : current->entries) {
            if (entry.key.compare(key, Qt::CaseInsensitive) == 0) {
                entry.value = value;
                replaced = true;
            }
        }
        // A repeated key overwrites the earlier value, so each key is held once, at its first
        // place.
        if (!replaced)
            current->entries.append({key, value});
    }
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    for (Section &section : m_sections) {
        if (section.name.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    }
    return nullptr;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    return const_cast<IniFile *>(this)->findSection(name);
}

qsizetype IniFile::keyCount(const QString &section) const
{
    const Section *found = findSection(section);
    return found ? found->entries.size() : 0;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    if (const Section *found = findSection(section)) {
        for (const Entry &entry : found->entries) {
            if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

QString IniFile::value(const QString &section, const QString &key) const
{
    if (const Section *found = findSection(section)) {
        for (const Entry &entry : found->entries) {
            if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
                return entry.value;
        }
    }
    return {};
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *found = findSection(section);
    if (!found) {
        m_sections.append({section, {}});
        found = &m_sections.last();
    }
    for (Entry &entry : found->entries) {
        // The key keeps its first spelling; only the value changes.
        if (entry.key.compare(key, Qt::CaseInsensitive) == 0) {
            entry.value = value;
            return;
        }
    }
    found->entries.append({key, value});
}

QByteArray IniFile::serialise(const IniFile &file)
{
    // Each section ends with a blank line, so Main with Year=1402 gives
    // "[Main]\r\nYear=1402\r\n\r\n" after the byte-order mark.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const Section &section : file.m_sections) {
        bytes += "[" + section.name.toUtf8() + "]\r\n";
        for (const Entry &entry : section.entries)
            bytes += entry.key.toUtf8() + "=" +
                     (needsQuotes(entry.value) ? quoted(entry.value) : entry.value).toUtf8() + "\r\n";
        bytes += "\r\n";
    }
    return bytes;
}

bool IniFile::save()
{
    if (!m_loadError.isEmpty()) {
        // Written over, it would lose what could not be read.
        m_error = m_loadError;
        return false;
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // If the copy cannot be written, save fails before the original file is touched.
    if (m_keepDamaged && !keepDamagedCopy())
        return false;
    QString reason;
    if (!SafeFile::write(m_path, serialise(*this), &reason)) {
        m_error = reason;
        return false;
    }
    m_error.clear();
    return true;
}

bool IniFile::keepDamagedCopy()
{
    // An earlier copy may be all that is left of an earlier file: it is never overwritten.
    QString copy = m_path + QLatin1String(".damaged");
    // A name that is a symbolic link is skipped even when it is dangling, since exists() follows
    // links and reports a dangling one as missing.
    for (int n = 2; QFileInfo::exists(copy) || QFileInfo(copy).isSymLink(); ++n)
        copy = m_path + QStringLiteral(".damaged.%1").arg(n);
    QString reason;
    if (!SafeFile::write(copy, m_damaged, &reason)) {
        m_error = QStringLiteral(
                      "نسخه‌ای از پرونده پیشین در «%1» نگه داشته نشد: %2")
                      .arg(copy, reason);
        return false;
    }
    // Cleared after the copy, so later saves in this run write only the settings file.
    m_keepDamaged = false;
    m_damaged.clear();
    return true;
}
