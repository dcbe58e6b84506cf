// Shared helpers of the prepared-page tests: text objects written in prepared
// form, and a report whose pages are filled by hand.
#pragma once

#include "../support/gui_app.h"
#include "core/engine_init.h"
#include "core/report.h"
#include "graphics/image_canvas.h"
#include "objects/memo.h"
#include "streams/streamio.h"

#include <algorithm>
#include <string>
#include <vector>

namespace endpages_test {

struct MemoSpec {
    std::string name;
    int left, top, width, height;  // thousandths of a millimetre
    std::vector<std::string> text;
    bool printable = true;
};

// One text object record as the page builder writes it.
inline void writeMemo(streams::Stream& s, const MemoSpec& spec)
{
    TKSMemoView memo;
    memo.SetName(spec.name);
    memo.umLeft = spec.left;
    memo.umTop = spec.top;
    memo.umWidth = spec.width;
    memo.umHeight = spec.height;
    memo.SetFlag(ksf::Printable, spec.printable);
    for (int side = 0; side < 4; ++side)
        memo.Frame(side).Visible = true;
    memo.Memo1 = spec.text;
    memo.WriteObjectRecord(s);
}

inline void setUpEngine()
{
    ensureGuiApp();
    InitTabellomatics();
}

// A page of the template's paper filled with the given objects.
inline TKSEndPage& addPage(TKSEndPages& pages, TKSReportPage& paper, const std::vector<MemoSpec>& objects,
                           int templatePageNo = 1)
{
    TKSEndPage& page = pages.Add(paper, templatePageNo);
    for (const MemoSpec& spec : objects)
        writeMemo(page.Stream(), spec);
    return page;
}

// Draws a prepared page as the preview does, into a window of 800 x 600
// pixels: the whole page fitted into it, and the page at 100 % and 200 %
// scrolled so that only part of it is visible (the rest is clipped away).
inline void drawAtPreviewSizes(TKSEndPages& pages, int index)
{
    const TKSEndPage* page = pages.Page(index);
    if (!page)
        return;
    const double width = page->PageWidth / 254.0 * 96, height = page->PageHeight / 254.0 * 96;
    graphics::ImageCanvas window(800, 600);
    const double fit = std::min(800 / std::max(width, 1.0), 600 / std::max(height, 1.0));
    for (double zoom : {fit, 1.0, 2.0}) {
        const int w = static_cast<int>(width * zoom), h = static_cast<int>(height * zoom);
        const int scrolled = zoom == fit ? 0 : 100;
        pages.DrawPage(index, window, {-scrolled, -scrolled, w - scrolled, h - scrolled});
        pages.FreePage(index);
    }
}

} // namespace endpages_test
