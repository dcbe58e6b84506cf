// TKSReportPage: after-the-fact changes of a prepared page: centring its
// content on the paper and fitting the paper to the content.
#include "core/report.h"
#include "core/reportpage.h"
#include "objects/view.h"
#include "streams/units.h"

#include <algorithm>

void TKSReportPage::CenterPreparedPage(int index)
{
    // A page that cannot be loaded is left alone; an empty page is written back unchanged.
    TKSReportPage* loaded = OutputPages().LoadPage(index, false);
    if (!loaded)
        return;
    const auto& objects = loaded->Objects();
    int l = 999999, r = 0, t = 999999, b = 0;
    for (TKSView* v : objects) {
        l = std::min(l, v->spLeft());
        r = std::max(r, v->spRight());
        t = std::min(t, v->spTop());
        b = std::max(b, v->spBottom());
    }
    auto px = [](int mm) { return toScreenPixels(mm, ksutMMThousandths); };
    if (!objects.empty()) {
        // ex is the paper's free width after both margins and the content's width; each object
        // shifts so the content's left edge lands at ex / 2.
        const int ex = PaperWidthPixels - px(MarginLeft) - px(MarginRight) + l - r;
        const int ey = PaperHeightPixels - px(MarginTop) - px(MarginBottom) + t - b;
        for (TKSView* v : objects) {
            if (AutoHCenter)
                v->SetspLeft(v->spLeft() + ex / 2 - l);
            if (AutoVCenter)
                v->SetspTop(v->spTop() + ey / 2 - t);
        }
    }
    OutputPages().WriteBack(index);
    OutputPages().FreePage(index);
}

void TKSReportPage::FitPreparedPage(int index)
{
    TKSEndPage* page = OutputPages().Page(index);
    TKSReportPage* loaded = OutputPages().LoadPage(index, false);
    if (!page || !loaded)
        return;
    int bottom = 0;
    for (TKSView* v : loaded->Objects())
        bottom = std::max(bottom, v->spTop() + v->spHeight());
    OutputPages().FreePage(index);
    // New height in pixels: the lowest object bottom plus the top margin, plus one. The page
    // becomes a custom size with no bottom margin, and PageHeight is converted to mm thousandths
    // and divided by 100.
    const int height = bottom + toScreenPixels(page->MarginTop, ksutMMThousandths) + 1;
    page->PageSize = kCustomPaperSize;
    page->MarginBottom = 0;
    page->PrintMetrics.PageHeightPixels = height;
    page->PageHeight = toMMThousandths(height, ksutScreenPixels) / 100;
}
