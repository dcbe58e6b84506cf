// The tear line: a dashed horizontal line as wide as the upper frame, a few
// pixels above the strips so that it never touches their frames.
#include "stickertearline.h"

#include "core/report.h"
#include "objects/shape.h"

#include <memory>

namespace {

// The first strip, whose top the line keeps its distance from.
constexpr const char* kFirstStrip = "Memo4";
// Left and width of the upper frame's lines; 7 pixels above the strips.
constexpr int kLeft = 1852, kWidth = 264584, kHeight = 529, kAboveStrips = 1852;

} // namespace

StickerTearLineScope::StickerTearLineScope(TKSReport& report, bool present) : report_(report)
{
    TKSView* strip = present ? report.FindObject(kFirstStrip) : nullptr;
    if (!strip || !strip->ParentPage)
        return;
    auto made = std::make_unique<TKSShapeView>();
    made->AutoName = false;
    made->SetName(kTearLineObjectName);
    TKSShapeView& line = strip->ParentPage->Adopt(std::move(made));
    line.Shape = ksHorLine;
    graphics::Pen dashed;  // black, 1 pixel
    dashed.style = graphics::PenStyle::Dash;
    line.Pen = dashed;
    line.SetFlag(ksf::PrintFrame | ksf::Printable, true);
    line.umLeft = kLeft;
    line.umTop = strip->umTop - kAboveStrips;
    line.umWidth = kWidth;
    line.umHeight = kHeight;
    placed_ = true;
}

StickerTearLineScope::~StickerTearLineScope()
{
    if (!placed_)
        return;
    if (TKSView* view = report_.FindObject(kTearLineObjectName); view && view->ParentPage)
        (void)view->ParentPage->RemoveObject(view);
}
