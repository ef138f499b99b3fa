/*
 * Keeps entries in insertion order with no case-insensitive duplicates, so match returns the
 * oldest entry that begins with the typed text.
 */
#include "widgets/LookupHistory.h"

void LookupHistory::add(const QString &text)
{
    if (text.isEmpty() || m_entries.contains(text, Qt::CaseInsensitive))
        return;
    m_entries.append(text);
}

QString LookupHistory::match(const QString &typed) const
{
    if (typed.isEmpty())
        return {};
    for (const QString &entry : m_entries) {
        if (entry.startsWith(typed, Qt::CaseInsensitive))
            return entry;
    }
    return {};
}
