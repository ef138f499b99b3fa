#pragma once

#include <QString>

// Search text and the text searched compared with the Arabic and Persian forms of yeh and kaf
// as one, and Persian and Arabic-Indic digits as ASCII digits; everything else exactly. Files
// keep the Arabic letters while a Persian keyboard types the Persian ones. Each character
// folds to one, so a position in the folded text is the same in the original.
QString foldForSearch(const QString &text);

// The form texts are stored and searched in: folded as above, and Latin letters in either
// case (SQLite and PostgreSQL would otherwise differ). Never null, which would bind as NULL.
QString searchKey(const QString &text);
