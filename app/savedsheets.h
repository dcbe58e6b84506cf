// Sheets kept for reuse (常用纸样): the four typed texts stored under a name
// of the shop owner's choosing in the settings store, one key per sheet.
#pragma once

#include "stickerfit.h"

#include <optional>
#include <string>
#include <vector>

// The longest name taken, in characters: a name is a label in a list.
inline constexpr std::size_t kSavedSheetNameMost = 40;

// The name as it is kept: blanks at either end dropped (GBK in, GBK out).
std::string TidySavedSheetName(const std::string& name);
// Why the name cannot be used (GBK), or empty when it can.
std::string SavedSheetNameProblem(const std::string& tidyName);

// The names of the kept sheets, sorted for a list; stored entries whose key
// cannot be read back as a name are left out.
std::vector<std::string> SavedSheetNames();
bool SavedSheetExists(const std::string& name);
// A kept sheet's texts; a text missing from the store comes back empty.
// Nothing when no sheet of that name is kept.
std::optional<StickerTexts> ReadSavedSheet(const std::string& name);
// Replaces any sheet kept under the name.
void WriteSavedSheet(const std::string& name, const StickerTexts& texts);
void RemoveSavedSheet(const std::string& name);
// Keeps the texts under the new name (replacing a sheet of that name) and
// forgets the old one.
void RenameSavedSheet(const std::string& from, const std::string& to);

// The settings key part a name is kept under: any byte of the name could be a
// key separator or an escape, so all but letters and digits are written as
// %XX. Nothing when a stored key part is not such an encoding.
std::string SavedSheetKeyPart(const std::string& name);
std::optional<std::string> SavedSheetNameOfKeyPart(const std::string& part);
