// The page setup dialog on one template page: paper, orientation, bin and
// margins (and the report's title and print switches the dialog also shows).
#pragma once

class TKSReport;
class TKSReportPage;

namespace designer {

// Shows the dialog modally; true when it was confirmed and the page changed.
bool editPageSetup(TKSReport& report, TKSReportPage& page);

} // namespace designer
