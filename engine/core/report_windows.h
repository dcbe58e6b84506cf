// The windows a report opens (progress window, preview) live in the layers
// above the core; they plug in here so the core never includes them.
#pragma once

#include <memory>
#include <string>

class TKSReport;

// A progress window: a caption, two lines and a cancel button that sets the
// report's Terminated flag.
class TKSProgressWindow {
public:
    virtual ~TKSProgressWindow() = default;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetLine1(const std::string& text) = 0;
    virtual void SetLine2(const std::string& text) = 0;
    virtual std::string Caption() const = 0;
    virtual std::string Line1() const = 0;
    virtual std::string Line2() const = 0;
    virtual void Show() = 0;
};

class TKSReportWindows {
public:
    virtual ~TKSReportWindows() = default;
    // A progress window bound to the report; null when none can be shown.
    virtual std::unique_ptr<TKSProgressWindow> CreateProgress(TKSReport& report) = 0;
    // Shows the report's prepared pages (its Preview control when one is
    // assigned, otherwise the preview window).
    virtual void ShowPreview(TKSReport& report, const std::string& caption) = 0;
};

// Installed once at start-up by the window layer; null in programs without
// windows, where reports prepare and print without showing anything.
void SetReportWindows(TKSReportWindows* windows);
TKSReportWindows* ReportWindows();
