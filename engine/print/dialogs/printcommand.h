// The preview's print commands: Print (the print dialog, then the job) and
// print current page, written against what they need of the preview.
#pragma once

class TKSReport;

// The preview that runs a print command, as the commands see it.
class TKSPrintTarget {
public:
    virtual ~TKSPrintTarget() = default;
    virtual TKSReport* Report() const = 0;
    // 1-based.
    virtual int CurrentPage() const = 0;
    // Before the job: the preview stops painting pages.
    virtual void BeginPrinting() = 0;
    // After the job, also after an error: the preview takes the report again
    // (reference only) when takeReport is set, then redraws.
    virtual void EndPrinting(bool takeReport) = 0;
};

// The print dialog (unless the report prints without asking), then the job
// with the dialog's choices. Errors are shown in a message box; the prepared
// pages stay as they are.
void RunPrintCommand(TKSPrintTarget& target);
// One copy of the current page, without the dialog.
void RunPrintCurrentPageCommand(TKSPrintTarget& target);
