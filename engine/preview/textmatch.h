// What counts as a find in one recorded text output: the search text at a
// character boundary, with case folded unless asked not to, and the
// whole-word rule.
#pragma once

#include <string>
#include <string_view>

// The search text as it is kept: upper-cased (single-byte letters only)
// unless the search is case-sensitive.
std::string SearchKey(std::string_view text, bool caseSensitive);

// Whether `recorded` holds `key` (a SearchKey). An empty key matches nothing.
// Occurrences start and end on character boundaries, so a double-byte
// character never matches half of itself. With wholeWords an occurrence
// counts only when it ends the text or is followed by a carriage return, a
// blank, "-" or a double-byte lead byte; a rejected one is cut away with
// everything before it and the rest is searched again.
bool TextOutputMatches(std::string_view recorded, std::string_view key, bool caseSensitive, bool wholeWords);
