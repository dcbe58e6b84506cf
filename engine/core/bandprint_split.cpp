// TKSReportPage: a band that does not fit is split across columns or pages;
// text objects continue with the lines that did not fit.
#include "core/report.h"
#include "core/report_error.h"
#include "core/reportpage.h"
#include "objects/band.h"
#include "objects/memo.h"
#include "objects/subreport.h"
#include "platform/scopeexit.h"

#include <algorithm>

namespace {

struct Piece {
    TKSView* view;
    int designTop, designHeight;
    int top, height;  // what remains, relative to the band's top in the current part
    bool continued = false;
    bool done = false;
};

} // namespace

void TKSReportPage::splitBand(TKSBand& band)
{
    TKSReport& report = *Report();
    writeBandOutline(band);
    band.Splitting = true;
    std::vector<Piece> pieces;
    for (TKSView* v : band.BandObjects) {
        if (dynamic_cast<TKSSubReportView*>(v))
            continue;
        if (auto* memo = dynamic_cast<TKSCustomMemoView*>(v); memo && !band.Flag(ksbf::Stretched))
            memo->CalcHeight();
        pieces.push_back({v, v->umTop, v->umHeight, v->umTop, v->umHeight});
    }
    int lowest = 0;
    {
        platform::ScopeExit restore([&] {
            for (Piece& p : pieces) {
                p.view->umTop = p.designTop;
                p.view->umHeight = p.designHeight;
                if (auto* memo = dynamic_cast<TKSCustomMemoView*>(p.view))
                    memo->DrawMode = ksdmAll;
            }
            band.Splitting = false;
        });
        for (bool firstPart = true;; firstPart = false) {
            const int available = BottomLimit - columnFooterHeight() - band.umTop;
            if (available <= 0)
                throw EKSReportError("Band " + band.Name() + " is taller than the page");
            lowest = 0;
            // Objects asking to be repeated appear on every later part at their design place.
            for (Piece& p : pieces)
                if (!firstPart && p.done && !p.continued && p.view->Flag(ksf::ReprintOnOverFlow) &&
                    p.designTop < available) {
                    p.view->umTop = p.designTop;
                    p.view->umHeight = std::min(p.designHeight, available - p.designTop);
                    writeObject(band, *p.view);
                    lowest = std::max(lowest, p.view->umTop + p.view->umHeight);
                }
            for (Piece& p : pieces) {
                if (p.done || p.top >= available)
                    continue;  // finished, or waits for a later part
                auto* memo = dynamic_cast<TKSCustomMemoView*>(p.view);
                const bool crosses = p.top + p.height > available;
                p.view->umTop = p.top;
                p.view->umHeight = crosses ? available - p.top : p.height;
                if (memo && (crosses || p.continued))
                    memo->DrawMode = ksdmPart;
                writeObject(band, *p.view);
                lowest = std::max(lowest, p.view->umTop + p.view->umHeight);
                if (!crosses || !memo || memo->Memo1.empty()) {
                    p.done = true;
                } else if (memo->LinesDrawn <= 0 && p.top == 0) {
                    // Not one line fits on an empty part: the rest is dropped
                    // instead of being carried forward for ever.
                    p.done = true;
                } else {
                    p.continued = true;
                    p.height = memo->MinHeight();
                    p.top = 0;
                }
            }
            const bool pending = std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) { return !p.done; });
            if (!pending || report.Terminated)
                break;
            for (Piece& p : pieces)
                if (!p.done && !p.continued)
                    p.top = std::max(0, p.top - available);
            for (Piece& p : pieces)
                if (p.continued)
                    p.top = 0;
            breakFor(band);
            band.umTop = CurY;
            band.FirstPart = false;
        }
    }
    CurY = band.umTop + lowest;
}
