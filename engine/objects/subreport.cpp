// TKSSubReportView: stream part, designer drawing and the page link of Prepare.
#include "objects/subreport.h"

#include "objects/custompage.h"
#include "streams/streamio.h"
#include "streams/units.h"

using objectmodel::ClassInfo;

namespace {
const objectmodel::EnumType& subReportTypeType()
{
    // Names are listed in the order of TKSSubReportType values.
    static const objectmodel::EnumType t("TKSSubReportType", {"ksstFixed", "ksstChild"});
    return t;
}
// Converts thousandths of a millimetre to screen pixels with round-half-even, the same conversion
// the shape figures use.
int pix(int mm) { return roundHalfEven(fromMMThousandths(mm, ksutScreenPixels)); }
} // namespace

const ClassInfo& TKSSubReportView::staticClassInfo()
{
    static const ClassInfo info = [] {
        auto b = ClassInfo::define<TKSSubReportView>("TKSSubReportView", &TKSReportView::staticClassInfo());
        b.enumeration("SubReportType", subReportTypeType(), &TKSSubReportView::SubReportType);
        addFlagProperty<TKSSubReportView>(b, "ReprintLastPage", ksf::ReprintLastPage);
        return b;
    }();
    return info;
}

TKSSubReportView::TKSSubReportView()
{
    ObjectType = ksgtSubReport;
    BaseName = "SubReport";
}

void TKSSubReportView::LoadFromStream(streams::Stream& s)
{
    TKSReportView::LoadFromStream(s);
    (void)readWord(s);
    SubReportType = static_cast<TKSSubReportType>(readByte(s));
    SubPage = readWord(s);  // -1 was stored as 65535, which names no page either
}

void TKSSubReportView::SaveToStream(streams::Stream& s)
{
    TKSReportView::SaveToStream(s);
    writeWord(s, 0);
    writeByte(s, SubReportType);
    // SubPage is written as a 16-bit word, so a value of -1 goes out as 65535.
    writeWord(s, static_cast<std::uint16_t>(SubPage));
}

void TKSSubReportView::Draw(graphics::Canvas& canvas)
{
    AlignInBand(&canvas);
    // All four frame sides are switched off on the object itself, and they stay off after drawing.
    // The placeholder is a white box with a thin black border, with the object's name clipped to
    // DrawRect two pixels inside.
    for (int side = 0; side < 4; ++side)
        Frame(side).Visible = false;
    BeginDraw();
    graphics::Font font;
    font.setName("\xCB\xCE\xCC\xE5");  // the engine's default face
    font.setSize(9);
    font.setCharset(graphics::kGbkCharset);
    font.setColor(graphics::clBlack);
    canvas.setFont(font);
    canvas.setPen({graphics::clBlack, 1, graphics::PenStyle::Solid, graphics::PenMode::Copy, graphics::PenCap::Flat});
    canvas.setBrush({graphics::clWhite, graphics::BrushStyle::Solid});
    int x1 = pix(umLeft), y1 = pix(umTop), x2 = pix(umLeft + umWidth), y2 = pix(umTop + umHeight);
    canvas.rectangle(x1, y1, x2 + 1, y2 + 1);
    canvas.setBrush({graphics::clWhite, graphics::BrushStyle::Clear});
    canvas.setBackgroundMode(graphics::BackgroundMode::Transparent);
    canvas.extTextOut(x1 + 2, y1 + 2, graphics::etoClipped, &DrawRect, Name());
    EndDraw();
}

void TKSSubReportView::Prepare()
{
    // Does nothing without a report, or on the final pass of a double-pass run. SubReportReady
    // stays false when SubPage names no page or the object has no parent page.
    if (!ParentReport || (ParentReport->DoublePass() && ParentReport->FinalPass()))
        return;
    SubReportReady = false;
    TKSCustomPage* page = ParentReport->Page(SubPage);
    if (!page || !ParentPage)
        return;
    page->IsSubReportPage = true;
    page->ParentPage = ParentPage;
    page->SubReport = this;
    // The chain runs outward while pages are sub-report pages; bounded against cycles.
    page->ParentChain.clear();
    // The walk stops after the first page that is not a sub-report page, at a null parent, or once
    // the chain exceeds PageCount entries. ParentPage is known non-null here, so the chain holds
    // at least one page.
    for (TKSCustomPage* p = ParentPage; p && static_cast<int>(page->ParentChain.size()) <= ParentReport->PageCount();
         p = p->ParentPage) {
        page->ParentChain.push_back(p);
        if (!p->IsSubReportPage)
            break;
    }
    page->MarginLeft = umLeft;
    if (SubReportType == ksstChild) {
        // A child sub-report takes all four margins of the last page in the chain, and its offsets
        // are zeroed.
        const TKSCustomPage* outer = page->ParentChain.back();
        page->MarginLeft = outer->MarginLeft;
        page->MarginTop = outer->MarginTop;
        page->MarginRight = outer->MarginRight;
        page->MarginBottom = outer->MarginBottom;
        page->XOffset = page->YOffset = 0;
    } else {
        // A fixed sub-report numbers its page one-based from SubPage, and its origin is the
        // object's top-left corner. Its top margin is the object's top plus the parent page's top
        // margin. The paper size comes from the object's box, with the height also including that
        // top margin.
        page->SubPageNumber = SubPage + 1;
        page->MarginTop = umTop + ParentPage->MarginTop;
        page->MarginRight = page->MarginBottom = 0;
        page->XOffset = page->YOffset = 0;
        page->OriginX = umLeft;
        page->OriginY = umTop;
        page->PaperWidthPixels = pix(umWidth);
        page->PaperHeightPixels = pix(umHeight + page->MarginTop);
    }
    SubReportReady = true;
}
