#pragma once

#include <QString>
#include <QStringList>

// The word list behind the grid's auto-completion: one list for every column, filled with the
// texts the user leaves in cells, kept for the whole run and never saved.
class LookupHistory
{
public:
    // Appends text unless the list already holds it, compared ignoring case.
    void add(const QString &text);

    // The first entry that begins with typed, compared ignoring case, or an empty string.
    // An empty typed part matches nothing.
    QString match(const QString &typed) const;

    const QStringList &entries() const { return m_entries; }

private:
    QStringList m_entries;
};
