// Reading what the tool's report commands take: a prepared-report file, or a
// template stream that is prepared first; anything else is refused.
#pragma once

#include "render_data.h"

#include <string>
#include <vector>

class TKSReport;

// A prepared-report file starts with its own magic; anything else is taken
// for a template stream. The path is UTF-8.
bool IsPreparedFile(const std::string& path);

// Loads the template at path, binds the data sources among the components of
// the report's owner (when it has one; every dataset the template reads must
// be there) and prepares it without a progress window; false (with
// "tabellomatics COMMAND: reason" printed) on failure. trusted: the user
// vouches for the template, so its script may change files and call external
// routines as the program's own template may. progressWindow: the report's
// progress window shows while it prepares, its Cancel ending the run (and a
// script stuck in a loop).
bool PrepareTemplateFile(TKSReport& report, const std::string& path, const char* command, bool trusted = false,
                         const std::vector<DataOption>& data = {}, bool progressWindow = false);

// A prepared-report file (its pages kept compressed until they are drawn,
// as in the preview) or a template prepared as PrepareTemplateFile does; a
// file that is neither is refused, and so is data for a prepared report.
// False (with the reason printed) on failure.
bool LoadReportInput(TKSReport& report, const std::string& path, const char* command, bool trusted = false,
                     const std::vector<DataOption>& data = {}, bool progressWindow = false);

// Reads every page's objects once and gives them back: false (with "page N
// cannot be read" printed) at the first page that cannot be loaded, which the
// window and search would otherwise show as a blank page.
bool CheckPagesReadable(TKSReport& report, const char* command);
