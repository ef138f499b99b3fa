#pragma once

#include <QByteArray>

namespace Report {

// Qt's PDF engine tells readers which letters each glyph stands for through the font's
// ToUnicode map, naming for every glyph the lowest code point the font reaches it from. A
// joined letter's glyph is reached only from its presentation form, so copied or searched
// text came back as U+FB50-U+FDFF and U+FE70-U+FEFF forms (ﺷ for ش) that no typed word
// matches. These put the letters themselves in the maps instead.

// Rewrites one ToUnicode map's contents in place, keeping its length in bytes: each
// presentation form of a single letter becomes that letter; a range counting up through
// forms is spelled out glyph by glyph, the room taken from the whitespace between hex
// strings. False, and the map untouched, when it is no ToUnicode map, has a part not
// understood, or has too little room.
bool plainLettersInToUnicodeMap(QByteArray *map);

// Does the same to every uncompressed ToUnicode map of a whole PDF file; its length and
// every offset in it stay the same. Returns how many maps were rewritten.
int plainLettersInPdf(QByteArray *pdf);

} // namespace Report
