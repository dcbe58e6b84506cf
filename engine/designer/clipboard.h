// Objects on the clipboard as object records of the template stream (type,
// class name, end position, page byte, body), so that they travel between
// designer windows and templates unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TKSCustomPage;
class TKSView;

namespace designer {

inline constexpr const char* kObjectsMimeType = "application/x-tabellomatics-objects";

// The records of the views, in the order given.
std::string objectRecords(const std::vector<TKSView*>& views);

// Creates the objects the records describe on the page, moved by dx, dy
// (thousandths of a millimetre), each under a name no object of the report
// has. Records of unknown classes are skipped; reading stops at the first
// damaged one, keeping what was read before. Returns the new objects.
std::vector<TKSView*> pasteRecords(TKSCustomPage& page, std::string_view records, int dx, int dy);

// Gives each view BaseName + the smallest free number, in one pass over
// the names the report already has (a paste of thousands stays quick).
void nameNewViews(TKSCustomPage& page, const std::vector<TKSView*>& views);

} // namespace designer
