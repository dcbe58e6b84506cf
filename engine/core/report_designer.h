// The template designer lives in a room above the preview; it plugs in here
// so that the report (and through it the preview's Design button) can open
// it without including it.
#pragma once

class TKSReport;

class TKSReportDesigner {
public:
    virtual ~TKSReportDesigner() = default;
    // Opens the designer on the report's template and returns once it is
    // closed: true when the template was changed.
    virtual bool Design(TKSReport& report) = 0;
    // The same, starting on the template page of a prepared page.
    virtual bool EditPrepared(TKSReport& report, int preparedPageIndex) = 0;
};

// Installed once at start-up by the designer's room; null in programs
// without it, where DesignReport and EditPreparedReport change nothing.
void SetReportDesigner(TKSReportDesigner* designer);
TKSReportDesigner* ReportDesigner();
