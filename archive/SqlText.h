#pragma once

#include <QString>
#include <QVariant>

// How the archive's statements take texts, shared by its stores.
namespace SqlText {

// A null QString would bind as NULL; the text columns hold '' instead.
inline QVariant value(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// A folded key taken literally in LIKE ... ESCAPE '\': its own wildcards are escaped.
inline QString likeEscaped(const QString &key)
{
    QString escaped = key;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return escaped;
}

} // namespace SqlText
