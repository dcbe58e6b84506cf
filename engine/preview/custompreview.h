// TKSCustomPreview: the base of preview controls a report can show its
// prepared pages in (the report's Preview property names one).
#pragma once

#include "core/report_options.h"
#include "hostui/controls_base.h"

class TKSReport;

class TKSCustomPreview : public hostui::WinControl {
public:
    TK_CLASS_INFO

    // The owned options; assigning copies the values.
    TKSPreviewOptions* Options() const { return &options_; }
    void SetOptions(TKSPreviewOptions* options) { options_.assign(*options); }

    // What the report calls to show its prepared pages here.
    virtual void ShowReport(TKSReport* report) = 0;
    virtual void Connect(TKSReport* report) = 0;

protected:
    // Takes ownership of the panel widget.
    TKSCustomPreview(objectmodel::Component* owner, QWidget* panel);

private:
    mutable TKSPreviewOptions options_;
};
