// TKSCustomPage: the owned object list of a page and its printable width.
#include "objects/custompage.h"

#include "expr/exprtext.h"
#include "objects/view.h"
#include "platform/invariant.h"
#include "streams/units.h"
#include "values/textutil.h"

#include <algorithm>

// OutlineText is published through its getter and SetOutlineText, so text set by property name is
// trimmed the same way as text set in code.
const objectmodel::ClassInfo& TKSCustomPage::staticClassInfo()
{
    static const objectmodel::ClassInfo info =
        objectmodel::ClassInfo::define<TKSCustomPage>("TKSCustomPage", &TKSPersistent::staticClassInfo())
            .prop("Visible", &TKSCustomPage::Visible)
            .prop("PrintToPrevPage", &TKSCustomPage::PrintToPrevPage)
            .prop("OutlineText", [](const TKSCustomPage& p) { return p.OutlineText(); },
                  [](TKSCustomPage& p, const std::string& t) { p.SetOutlineText(t); })
            .event("OnActivate", "TNotifyEvent", &TKSCustomPage::OnActivate)
            .event("OnBeginPage", "TKSBeginPageEvent", &TKSCustomPage::OnBeginPage)
            .event("OnEndPage", "TKSEndPageEvent", &TKSCustomPage::OnEndPage);
    return info;
}

TKSCustomPage::TKSCustomPage() = default;

TKSCustomPage::~TKSCustomPage() { ClearObjects(); }

void TKSCustomPage::SetOutlineText(std::string_view text) { outlineText_ = std::string(exprtext::trimmed(text)); }

int TKSCustomPage::PrintableWidthPixels() const
{
    // PageWidth is in tenths of a millimetre and the margins are in thousandths, so the width is
    // scaled by 100 first. For example, 2100 with 10000 on each side gives 210000 - 20000 = 190000
    // thousandths, which is 190 mm, before the pixel conversion.
    int mm = PageWidth * 100 - MarginLeft - MarginRight;
    return toScreenPixels(mm, ksutMMThousandths);
}

void TKSCustomPage::AddObject(std::unique_ptr<TKSView> view)
{
    if (!view)
        return;
    // The view points back at this page before the page takes the pointer, and appending puts it
    // on top of the z-order.
    view->ParentPage = this;
    objects_.push_back(view.release());
}

std::unique_ptr<TKSView> TKSCustomPage::RemoveObject(TKSView* view)
{
    auto it = std::find(objects_.begin(), objects_.end(), view);
    if (it == objects_.end())
        return nullptr;
    objects_.erase(it);
    // A detached view no longer names this page, and the caller owns it from here on.
    view->ParentPage = nullptr;
    return std::unique_ptr<TKSView>(view);
}

void TKSCustomPage::Restack(const std::vector<TKSView*>& order)
{
    // Sorted copies compare as multisets: the same views in any order pass, while a missing, extra
    // or repeated view fails. On failure, objects_ keeps its old order.
    std::vector<TKSView*> sortedNew = order, sortedOld = objects_;
    std::sort(sortedNew.begin(), sortedNew.end());
    std::sort(sortedOld.begin(), sortedOld.end());
    TK_INVARIANT(sortedNew == sortedOld, "a restacked page holds the same objects");
    if (sortedNew == sortedOld)
        objects_ = order;
}

void TKSCustomPage::ClearObjects()
{
    // Last first, like any owner; the list is detached first so views see no page.
    std::vector<TKSView*> doomed;
    doomed.swap(objects_);
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        delete *it;
}

TKSView* TKSCustomPage::FindObject(std::string_view name) const
{
    // Searches bottom first, so the lowest view with a matching name wins; none gives null.
    for (TKSView* v : objects_)
        if (namesEqual(v->Name(), name))
            return v;
    return nullptr;
}
