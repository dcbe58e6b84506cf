// TKSCustomPreview: its class description (the published Options) and the
// construction over the panel widget a derived preview brings.
#include "preview/custompreview.h"

using objectmodel::ClassInfo;

const ClassInfo& TKSCustomPreview::staticClassInfo()
{
    static const ClassInfo info =
        ClassInfo::define<TKSCustomPreview>("TKSCustomPreview", &hostui::WinControl::staticClassInfo())
            .object("Options", TKSPreviewOptions::staticClassInfo(), &TKSCustomPreview::Options,
                    &TKSCustomPreview::SetOptions)
            .noFactory();
    return info;
}

TKSCustomPreview::TKSCustomPreview(objectmodel::Component* owner, QWidget* panel)
    : hostui::WinControl(owner, panel, graphics::clBtnFace, false)
{
}
