#pragma once

#include <QByteArray>
#include <QString>

// Single-byte Windows-1256 text, as invoice and goods files and the date field hold it on
// every machine. Writing puts the nearest equivalent the code page holds for a character it
// lacks (Persian yeh as Arabic yeh, Persian digits as ASCII digits, the rial sign as "ريال",
// a combining hamza joined with the letter before it or left out, ...); a character with no
// such equivalent becomes "?".
namespace Windows1256 {

// The text's bytes; with a capacity, at most that many: the text is cut before the first
// character whose bytes no longer all fit, so a character written as several bytes is never
// cut in two.
QByteArray encode(const QString &text, qsizetype capacity = -1);
QString decode(const QByteArray &bytes);
// The text as it comes back after a write and a read: what a single-byte field keeps.
QString roundTrip(const QString &text);

// The characters encode writes as "?" (within capacity), each once, in the order they first
// appear; empty when the text fits the code page.
QString unmappable(const QString &text, qsizetype capacity = -1);
// Such characters for a message to the user: «☺»، «中»; one that shows nothing on its own (a
// combining mark, a space, a control) by its code, U+200B.
QString listed(const QString &characters);

} // namespace Windows1256
