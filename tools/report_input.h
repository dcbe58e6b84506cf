// Reading what the tool's report commands take: a prepared-report file, or a
// template stream that is prepared first.
#pragma once

#include <string>

class TKSReport;

// A prepared-report file starts with its own magic; anything else is taken
// for a template stream. The path is UTF-8.
bool IsPreparedFile(const std::string& path);

// Loads the template at path and prepares it without a progress window;
// false (with "tabellomatics COMMAND: reason" printed) on failure.
bool PrepareTemplateFile(TKSReport& report, const std::string& path, const char* command);
