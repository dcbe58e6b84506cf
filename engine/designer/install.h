// The designer's entry points: the hook through which the report core (and
// the preview's Design button) open it, and the calls a program makes.
#pragma once

#include <string>

class TKSReport;

namespace designer {

class DesignerWindow;

// Registers the designer with the report core: DesignReport and
// EditPreparedReport open it from then on. Harmless to repeat.
void InstallReportDesigner();

// Opens a designer window on a template file (empty: a new template) and
// returns it without waiting; it deletes itself when closed. A file that
// does not exist yet is where the new template is saved; one that cannot be
// opened gives a window on a new template after the error box.
DesignerWindow* OpenDesigner(const std::string& path = {});

// Designs the report's template in place and returns once the window is
// closed: true when the template was changed. pageIndex: the page tab
// shown first.
bool DesignReportTemplate(TKSReport& report, int pageIndex = 0);

} // namespace designer
