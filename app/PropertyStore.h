#pragma once

#include <functional>
#include <QList>
#include <QString>
#include <QStringList>

class IniFile;

// Copies named properties of the window's controls to and from one section of the settings
// file. Each property is stored under "component.Property": integers in decimal, true/false
// as "True"/"False", texts as they are, lists as "_Count" and "[i]" items.
class PropertyStore
{
public:
    PropertyStore(QString section, IniFile *file);

    QString section() const { return m_section; }
    void addText(const QString &key, std::function<QString()> get, std::function<void(const QString &)> set);
    void addInteger(const QString &key, std::function<int()> get, std::function<void(int)> set);
    void addBoolean(const QString &key, std::function<bool()> get, std::function<void(bool)> set);
    void addStringList(const QString &key, std::function<QStringList()> get,
                       std::function<void(const QStringList &)> set);

    void Load();
    // Writes every property and rewrites the file; false when the file could not be written.
    // A store with nothing to write (an empty list) leaves the file alone.
    bool Save();

private:
    enum class Kind { Text, Integer, Boolean, StringList };
    struct Property
    {
        QString key;
        Kind kind;
        std::function<QString()> getText;
        std::function<void(const QString &)> setText;
        std::function<QStringList()> getList;
        std::function<void(const QStringList &)> setList;
    };

    QString m_section;
    IniFile *m_file;
    QList<Property> m_properties;
};
