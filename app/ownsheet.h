// The shop's own sheet: a copy of the built-in template that the shop owner
// changed in the designer, kept in the user's data folder. The built-in
// template stays in the program unchanged; removing the file returns to it.
#pragma once

#include <string>

class TKSReport;

// The file of the shop's own sheet ($XDG_DATA_HOME/Tearvello/纸样.ksf), as the
// system names it.
std::string OwnSheetPath();  // GBK
bool OwnSheetExists();

// A template's stored bytes.
std::string SheetTemplateBytes(const TKSReport& report);

// Loads template bytes into the report, or leaves it as it was and answers
// false with the reason in `error` (engine text) when they are not a whole
// template. The report is not vouched for: the owner's file is data.
bool LoadSheetTemplate(TKSReport& report, const std::string& bytes, std::string& error);

// Reads the shop's own sheet; false with the reason when it cannot be read.
bool ReadOwnSheet(std::string& bytes, std::string& error);
// Writes it whole or not at all (the folder is made when missing).
bool WriteOwnSheet(const std::string& bytes, std::string& error);
// Removes it; true also when there was none.
bool RemoveOwnSheet(std::string& error);
