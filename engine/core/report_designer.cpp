// The installed designer, and the report's entry points that reach it.
#include "core/report_designer.h"

#include "core/report.h"

namespace {
TKSReportDesigner* installedDesigner = nullptr;
}

void SetReportDesigner(TKSReportDesigner* designer) { installedDesigner = designer; }

TKSReportDesigner* ReportDesigner() { return installedDesigner; }

bool TKSReport::DesignReport()
{
    CurReport = this;
    return installedDesigner && installedDesigner->Design(*this);
}

bool TKSReport::EditPreparedReport(int pageIndex)
{
    CurReport = this;
    // A double click in the preview edits only reports that offer designing
    // (the Design button): a program's own report is not opened by accident.
    if (!installedDesigner || !(PreviewButtons & (1u << pbDesign)))
        return false;
    return installedDesigner->EditPrepared(*this, pageIndex);
}
