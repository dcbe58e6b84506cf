// Cell texts as a spreadsheet stores them: within the format's length limit
// and with texts that look like its own character escapes kept as typed.
#pragma once

#include <QString>

namespace documents {

// Excel's limit of one cell's text, in UTF-16 units.
inline constexpr qsizetype kMaxCellTextUnits = 32767;
// What ends a text cut to the limit.
inline constexpr char16_t kCutMark = u'\u2026';  // "…"

// The text for the library to store: every "_xHHHH_" (which a reader would
// take for an escaped character) gets its underscore escaped as "_x005F_",
// so it reads back as typed; a result over kMaxCellTextUnits is cut at a
// whole character and ends with kCutMark.
QString SpreadsheetCellText(const QString& text);

} // namespace documents
