#pragma once

#include "report/ReportTemplate.h"

#include <QFont>
#include <QStringList>

namespace Report {

// The font a report text is measured and drawn in. Templates name Tahoma and Arial; where a
// machine lacks them, Noto Sans Arabic prints in their place, with Noto Sans for Latin
// letters. The screens use Noto Sans Arabic UI, whose lower lines suit their rows, but in a
// PDF its ر, ز and ژ before ج, ح, خ, ع, غ and چ come back from text extraction with a space
// inside the word; Noto Sans Arabic gives every word back whole.
QFont printFont(const Font &font);
// The families printFont tries, in order: for the HTML export's style sheet.
QStringList printFamilies(const QString &family);

} // namespace Report
