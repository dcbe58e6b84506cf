// The installed window layer of reports.
#include "core/report_windows.h"

namespace {
TKSReportWindows* installedWindows = nullptr;
}

void SetReportWindows(TKSReportWindows* windows) { installedWindows = windows; }

TKSReportWindows* ReportWindows() { return installedWindows; }
