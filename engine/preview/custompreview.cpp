// TKSCustomPreview: its class description (the published Options) and the
// construction over the panel widget a derived preview brings.
#include "preview/custompreview.h"

using platform::ClassInfo;

const ClassInfo& TKSCustomPreview::staticClassInfo()
{
    static const ClassInfo info =
        ClassInfo::define<TKSCustomPreview>("TKSCustomPreview", &platform::WinControl::staticClassInfo())
            .object("Options", TKSPreviewOptions::staticClassInfo(), &TKSCustomPreview::Options,
                    &TKSCustomPreview::SetOptions)
            .noFactory();
    return info;
}

TKSCustomPreview::TKSCustomPreview(platform::Component* owner, QWidget* panel)
    : platform::WinControl(owner, panel, platform::clBtnFace, false)
{
}
