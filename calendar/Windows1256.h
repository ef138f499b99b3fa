#pragma once

#include <QByteArray>
#include <QString>

// Single-byte Windows-1256 text, as invoice and goods files and the date field hold it on
// every machine. Writing maps what a Persian keyboard types onto the code page (Persian yeh
// as Arabic yeh, Persian and Arabic-Indic digits as ASCII digits); any other character the
// code page lacks becomes "?".
namespace Windows1256 {

QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);
// The text as it comes back after a write and a read: what a single-byte field keeps.
QString roundTrip(const QString &text);

} // namespace Windows1256
