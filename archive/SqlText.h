#pragma once

#include <QString>
#include <QVariant>

// How the archive's statements take texts, shared by its stores.
namespace SqlText {

// The text as both engines can keep it, character for character alike. PostgreSQL's text
// cannot hold NUL (the driver would cut the statement there and the server refuse it): it
// becomes a space, which keeps the words on either side apart as the invoice shows them, so
// a search still finds each and the text keeps its length. A lone surrogate has no UTF-8
// form: the replacement character U+FFFD. Never null, which would bind as NULL.
inline QString stored(const QString &text)
{
    QString result = text.isNull() ? QStringLiteral("") : text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (c.isNull()) {
            result[i] = QLatin1Char(' ');
        } else if (c.isHighSurrogate() && i + 1 < result.size() && result.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            result[i] = QChar::ReplacementCharacter;
        }
    }
    return result;
}

// The text columns hold '' for a null QString.
inline QVariant value(const QString &text)
{
    return QVariant(stored(text));
}

// A value for a statement: texts as stored, anything else as it is.
inline QVariant bindable(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? SqlText::value(value.toString()) : value;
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
