/*
 * Carries out the designer's arrange commands on a page's selected objects. arrange drops bands
 * from the selection, returns false when fewer objects remain than objectsNeeded asks for, and
 * hands the rest to the aligning, sizing, distributing or restacking helper. Aligning and sizing
 * take the first remaining object as the anchor and change only the others. Every move and resize
 * goes through moveTo or sizeTo, which consult the Restrictions checks and report whether the
 * object changed, and those reports combine into arrange's result.
 */
#include "designer/arrange.h"

#include "designer/restrictions.h"
#include "objects/custompage.h"
#include "objects/view.h"

#include <algorithm>

namespace designer {

namespace {

std::vector<TKSView*> objectsOf(const std::vector<TKSView*>& selection)
{
    std::vector<TKSView*> objects;
    for (TKSView* view : selection)
        if (!view->IsBand)
            objects.push_back(view);
    return objects;
}

// A refused or unchanged move counts as no change; an accepted position is clamped to TKSView's
// length range before it is stored.
bool moveTo(TKSView& view, int left, int top)
{
    if (!mayMove(view) || (view.umLeft == left && view.umTop == top))
        return false;
    view.umLeft = TKSView::ClampedLength(left);
    view.umTop = TKSView::ClampedLength(top);
    return true;
}

// Unlike moveTo, the size is stored exactly as given, with no clamping.
bool sizeTo(TKSView& view, int width, int height)
{
    if (!maySize(view) || (view.umWidth == width && view.umHeight == height))
        return false;
    view.umWidth = width;
    view.umHeight = height;
    return true;
}

bool align(const std::vector<TKSView*>& objects, Arrangement how)
{
    const TKSView& anchor = *objects.front();
    bool changed = false;
    for (std::size_t i = 1; i < objects.size(); ++i) {
        TKSView& v = *objects[i];
        int left = v.umLeft, top = v.umTop;
        switch (how) {
        case Arrangement::AlignLeft: left = anchor.umLeft; break;
        // Example: an anchor at left 1000 and 4000 wide, with an object 2000 wide, gives left 1000
        // + (4000 - 2000) / 2 = 2000; an odd difference is truncated by the integer division.
        case Arrangement::AlignCentreAcross: left = anchor.umLeft + (anchor.umWidth - v.umWidth) / 2; break;
        case Arrangement::AlignRight: left = anchor.umLeft + anchor.umWidth - v.umWidth; break;
        case Arrangement::AlignTop: top = anchor.umTop; break;
        case Arrangement::AlignCentreDown: top = anchor.umTop + (anchor.umHeight - v.umHeight) / 2; break;
        case Arrangement::AlignBottom: top = anchor.umTop + anchor.umHeight - v.umHeight; break;
        default: break;
        }
        // The call stands before "|| changed" so that every object is moved; with the operands
        // swapped, short-circuiting would skip every object after the first change.
        changed = moveTo(v, left, top) || changed;
    }
    return changed;
}

bool sameSize(const std::vector<TKSView*>& objects, bool width, bool height)
{
    const TKSView& anchor = *objects.front();
    bool changed = false;
    for (std::size_t i = 1; i < objects.size(); ++i) {
        TKSView& v = *objects[i];
        changed = sizeTo(v, width ? anchor.umWidth : v.umWidth, height ? anchor.umHeight : v.umHeight) || changed;
    }
    return changed;
}

// The outermost two stay; the ones between get equal gaps (which may be
// negative when the objects overlap more than the room between them).
bool distribute(std::vector<TKSView*> objects, bool across)
{
    auto start = [across](const TKSView* v) { return across ? v->umLeft : v->umTop; };
    auto extent = [across](const TKSView* v) { return across ? v->umWidth : v->umHeight; };
    // Sorting a copy leaves the caller's selection order intact, and stable_sort keeps selection
    // order among objects that start at the same place.
    std::stable_sort(objects.begin(), objects.end(), [&](const TKSView* a, const TKSView* b) { return start(a) < start(b); });
    std::int64_t total = 0;
    for (const TKSView* v : objects)
        total += extent(v);
    const TKSView* first = objects.front();
    const TKSView* last = objects.back();
    // Example: starts 0, 5000 and 20000, each 2000 wide, give total 6000, room 20000 + 2000 - 0 =
    // 22000 and gap (22000 - 6000) / 2 = 8000, so the middle object moves to 0 + 2000 + 8000 =
    // 10000. The sums use 64 bits so that large positions cannot overflow int.
    const std::int64_t room = std::int64_t(start(last)) + extent(last) - start(first);
    const double gap = double(room - total) / double(objects.size() - 1);
    bool changed = false;
    double at = start(first) + extent(first) + gap;
    for (std::size_t i = 1; i + 1 < objects.size(); ++i) {
        TKSView& v = *objects[i];
        // Rounds half away from zero, so 2.5 gives 3 and -2.5 gives -3.
        const int position = int(at + (at >= 0 ? 0.5 : -0.5));
        changed = moveTo(v, across ? position : v.umLeft, across ? v.umTop : position) || changed;
        at += extent(&v) + gap;
    }
    return changed;
}

// Bands stay below every object: sending to the back means below the other
// objects, not below the band the object lies on.
bool restack(TKSCustomPage& page, const std::vector<TKSView*>& objects, bool toFront)
{
    // Selected objects that mayModify refuses stay among the others and keep their relative place.
    const std::vector<TKSView*> before = page.Objects();
    std::vector<TKSView*> bands, others, moved;
    for (TKSView* view : before) {
        if (view->IsBand)
            bands.push_back(view);
        else if (std::find(objects.begin(), objects.end(), view) != objects.end() && mayModify(*view))
            moved.push_back(view);
        else
            others.push_back(view);
    }
    std::vector<TKSView*> order;
    order.reserve(before.size());
    // Bands keep their places relative to each other and stay first when
    // they were first; objects restacked keep their order among themselves.
    std::vector<TKSView*> nonBands = toFront ? others : moved;
    nonBands.insert(nonBands.end(), (toFront ? moved : others).begin(), (toFront ? moved : others).end());
    std::size_t nextObject = 0;
    // Each slot that held a band keeps that band, and the other slots are filled in turn from
    // nonBands. Example: before [B, a, b, c] with a brought to front gives nonBands [b, c, a] and
    // order [B, b, c, a]; sending c to the back gives [B, c, a, b].
    for (TKSView* view : before)
        order.push_back(view->IsBand ? view : nonBands[nextObject++]);
    // Restack is not called when the order comes out unchanged.
    if (order == before)
        return false;
    page.Restack(order);
    return true;
}

} // namespace

int objectsNeeded(Arrangement arrangement)
{
    switch (arrangement) {
    case Arrangement::DistributeAcross:
    // The outer two objects stay put, so only a third one can move.
    case Arrangement::DistributeDown: return 3;
    case Arrangement::BringToFront:
    case Arrangement::SendToBack: return 1;
    // Aligning and sizing need the anchor plus at least one object to change.
    default: return 2;
    }
}

bool arrange(TKSCustomPage& page, const std::vector<TKSView*>& selection, Arrangement arrangement)
{
    const std::vector<TKSView*> objects = objectsOf(selection);
    if (int(objects.size()) < objectsNeeded(arrangement))
        return false;
    switch (arrangement) {
    case Arrangement::SameWidth: return sameSize(objects, true, false);
    case Arrangement::SameHeight: return sameSize(objects, false, true);
    case Arrangement::SameSize: return sameSize(objects, true, true);
    case Arrangement::DistributeAcross: return distribute(objects, true);
    case Arrangement::DistributeDown: return distribute(objects, false);
    case Arrangement::BringToFront: return restack(page, objects, true);
    case Arrangement::SendToBack: return restack(page, objects, false);
    default: return align(objects, arrangement);
    }
}

} // namespace designer
