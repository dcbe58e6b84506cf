// TKSProgressForm: two centred lines and a cancel button; built in code, as
// it has no stored form.
#include "preview/progress.h"

#include "core/report.h"
#include "platform/uitext_ids.h"
#include "platform/uitexts.h"
#include "preview/localise.h"

#include <QLabel>

using objectmodel::ClassInfo;

TK_DEFINE_PLAIN_CLASS_INFO(TKSProgressForm, "TKSProgressForm", hostui::Form)

TKSProgressForm::TKSProgressForm(objectmodel::Component* owner) : hostui::Form(owner)
{
    // Runs before any host control below is created.
    hostui::registerHostControls();
    setBorderStyle(hostui::BorderStyle::Dialog);
    setBorderIcons(0);
    setPosition(hostui::FormPosition::ScreenCenter);
    setClientWidth(288);
    setClientHeight(97);

    // Auto-size is off so each label keeps a fixed 272-pixel box. The text is centred only when
    // the underlying widget is a QLabel.
    auto centredLabel = [this](const char* name, int top) {
        auto* label = new hostui::Label(this);
        label->setName(name);
        label->setParent(this);
        label->setAutoSize(false);
        label->setBounds(8, top, 272, 13);
        if (auto* widget = qobject_cast<QLabel*>(label->widget()))
            widget->setAlignment(Qt::AlignCenter);
        return label;
    };
    // Two lines at tops 12 and 32, blank until SetLine1 and SetLine2 fill them.
    Label1 = centredLabel("Label1", 12);
    Label2 = centredLabel("Label2", 32);
    Label1->setCaption({});
    Label2->setCaption({});

    btnCancel = new hostui::Button(this);
    btnCancel->setName("btnCancel");
    btnCancel->setParent(this);
    btnCancel->setBounds(106, 60, 75, 25);
    const std::string cancel = platform::loadText(uitext::Cancel);
    // Falls back to "Cancel" when the resource text is empty.
    btnCancel->setCaption(cancel.empty() ? std::string("Cancel") : cancel);
    btnCancel->onClick.code = [this](objectmodel::Object*, objectmodel::EventArgs&) { Cancel(); };
    LocaliseFont(*this);
}

void TKSProgressForm::SetReport(TKSCustomReport* report)
{
    report_ = report;
    // Clears Label2 so a line left by an earlier run does not remain.
    Label2->setCaption({});
}

void TKSProgressForm::Cancel()
{
    // Without a report only the modal result is set.
    if (report_)
        report_->Terminated = true;
    setModalResult(hostui::mrCancel);
}
