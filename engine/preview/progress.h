// TKSProgressForm: the small window that shows which page a report is
// building or printing, with a cancel button that stops the run.
#pragma once

#include "core/report_windows.h"
#include "hostui/controls.h"

#include <string>

class TKSCustomReport;

class TKSProgressForm : public hostui::Form, public TKSProgressWindow {
public:
    TK_CLASS_INFO
    explicit TKSProgressForm(objectmodel::Component* owner = nullptr);

    hostui::Label* Label1 = nullptr;
    hostui::Label* Label2 = nullptr;
    hostui::Button* btnCancel = nullptr;

    // Binds the form to the report its cancel button stops; clears Label2.
    void SetReport(TKSCustomReport* report);
    TKSCustomReport* Report() const { return report_; }
    void SetCaption(const std::string& caption) override { setCaption(caption); }
    void SetLine1(const std::string& text) override { Label1->setCaption(text); }
    void SetLine2(const std::string& text) override { Label2->setCaption(text); }
    std::string Caption() const override { return caption(); }
    std::string Line1() const override { return Label1->caption(); }
    std::string Line2() const override { return Label2->caption(); }
    void Show() override { show(); }
    // What the cancel button does.
    void Cancel();

private:
    TKSCustomReport* report_ = nullptr;
};
