/*
 * Keeps a list of named properties, each a getter and setter pair, and copies them to and from one
 * section of an IniFile. Integer and boolean properties are wrapped at registration into text
 * getters and setters, so Load and Save handle only two shapes: a single text value or a list.
 * Every property must be registered before Load or Save runs. Both methods make the file load
 * itself first.
 */
#include "app/PropertyStore.h"
#include "core/WholeNumber.h"

#include <algorithm>

#include "core/IniFile.h"

PropertyStore::PropertyStore(QString section, IniFile *file) : m_section(std::move(section)), m_file(file) {}

void PropertyStore::addText(const QString &key, std::function<QString()> get,
                            std::function<void(const QString &)> set)
{
    m_properties.append({key, Kind::Text, std::move(get), std::move(set), {}, {}});
}

void PropertyStore::addInteger(const QString &key, std::function<int()> get, std::function<void(int)> set)
{
    // Reading goes through WholeNumber::read: a stored value that does not parse sets 0 rather
    // than being skipped.
    m_properties.append({key,
                         Kind::Integer,
                         [get] { return QString::number(get()); },
                         [set](const QString &text) { set(WholeNumber::read(text).value_or(0)); },
                         {},
                         {}});
}

void PropertyStore::addBoolean(const QString &key, std::function<bool()> get, std::function<void(bool)> set)
{
    m_properties.append({key,
                         Kind::Boolean,
                         [get] { return get() ? QStringLiteral("True") : QStringLiteral("False"); },
                         [set](const QString &text) {
                             // Anything but True or False leaves the property as it is.
                             if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                                 set(true);
                             else if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                                 set(false);
                         },
                         {},
                         {}});
}

void PropertyStore::addStringList(const QString &key, std::function<QStringList()> get,
                                  std::function<void(const QStringList &)> set)
{
    m_properties.append({key, Kind::StringList, {}, {}, std::move(get), std::move(set)});
}

void PropertyStore::Load()
{
    m_file->ensureLoaded();
    for (const Property &property : std::as_const(m_properties)) {
        if (property.kind == Kind::StringList) {
            // A damaged count must not make us read millions of empty items: there can
            // be no more items than keys in the section.
            const qsizetype count = std::min<qsizetype>(
                WholeNumber::read(m_file->value(m_section, property.key + QLatin1String("_Count")))
                    .value_or(0),
                m_file->keyCount(m_section));
            // For example, a count of 1000000 in a section holding 12 keys reads at most 12 items.
            // An absent, unreadable or zero count leaves the list property unchanged.
            if (count <= 0)
                continue;
            QStringList items;
            // Items are read under key[0] through key[count-1], the same names Save writes.
            for (qsizetype i = 0; i < count; ++i)
                items.append(m_file->value(m_section, property.key + QStringLiteral("[%1]").arg(i)));
            property.setList(items);
            continue;
        }
        // A key missing from the section leaves its property as it is, so controls keep their
        // current values for keys not yet saved.
        if (m_file->hasKey(m_section, property.key))
            property.setText(m_file->value(m_section, property.key));
    }
}

bool PropertyStore::Save()
{
    m_file->ensureLoaded();
    bool wrote = false;
    for (const Property &property : std::as_const(m_properties)) {
        if (property.kind == Kind::StringList) {
            const QStringList items = property.getList();
            // An empty list writes no keys and does not count as written.
            if (items.isEmpty())
                continue;
            m_file->setValue(m_section, property.key + QLatin1String("_Count"),
                             QString::number(items.size()));
            for (int i = 0; i < items.size(); ++i)
                m_file->setValue(m_section, property.key + QStringLiteral("[%1]").arg(i), items.at(i));
        } else {
            m_file->setValue(m_section, property.key, property.getText());
        }
        wrote = true;
    }
    // The file is rewritten only when at least one property was written; with none, Save reports
    // success without touching the file.
    return !wrote || m_file->save();
}
