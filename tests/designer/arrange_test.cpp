// Arranging the selection: aligned to and sized as the first object picked,
// spread with equal gaps between the outer two, restacked above or below the
// other objects (never below the bands); locked objects keep their place.
#include "designer/arrange.h"
#include "designer/document.h"

#include "core/engine_init.h"
#include "core/report.h"
#include "objects/band.h"
#include "objects/custompage.h"
#include "objects/view.h"
#include "objects/viewfactory.h"
#include "support/gui_app.h"
#include "support/printsystem_fixed.h"

#include <gtest/gtest.h>

using namespace designer;

namespace {

struct Box {
    int left, top, width, height;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& b)
{
    return out << "{" << b.left << "," << b.top << "," << b.width << "," << b.height << "}";
}

class Arrange : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureGuiApp();
        InitTabellomatics();
    }
    print::ScopedFixedPrintSystem printers{{}, ""};
    DesignDocument document;

    TKSView& add(Box b, int restrictions = 0)
    {
        TKSView& view = document.page()->Adopt(CreateView(ksgtMemo));
        view.umLeft = b.left;
        view.umTop = b.top;
        view.umWidth = b.width;
        view.umHeight = b.height;
        view.Restrictions = restrictions;
        return view;
    }
    static Box boxOf(const TKSView& v) { return {v.umLeft, v.umTop, v.umWidth, v.umHeight}; }
};

} // namespace

TEST_F(Arrange, AlignsAndSizesToTheFirstPicked)
{
    struct Case {
        Arrangement how;
        Box second;  // where the second object ends up
    };
    // The first object picked: x 10..40 mm, y 20..30 mm; the second 5 x 4 mm elsewhere.
    const Case cases[] = {
        {Arrangement::AlignLeft, {10000, 50000, 5000, 4000}},
        {Arrangement::AlignCentreAcross, {22500, 50000, 5000, 4000}},
        {Arrangement::AlignRight, {35000, 50000, 5000, 4000}},
        {Arrangement::AlignTop, {70000, 20000, 5000, 4000}},
        {Arrangement::AlignCentreDown, {70000, 23000, 5000, 4000}},
        {Arrangement::AlignBottom, {70000, 26000, 5000, 4000}},
        {Arrangement::SameWidth, {70000, 50000, 30000, 4000}},
        {Arrangement::SameHeight, {70000, 50000, 5000, 10000}},
        {Arrangement::SameSize, {70000, 50000, 30000, 10000}},
    };
    for (const Case& c : cases) {
        DesignDocument fresh;
        TKSView& first = fresh.page()->Adopt(CreateView(ksgtMemo));
        first.umLeft = 10000, first.umTop = 20000, first.umWidth = 30000, first.umHeight = 10000;
        TKSView& second = fresh.page()->Adopt(CreateView(ksgtMemo));
        second.umLeft = 70000, second.umTop = 50000, second.umWidth = 5000, second.umHeight = 4000;
        EXPECT_TRUE(arrange(*fresh.page(), {&first, &second}, c.how)) << int(c.how);
        EXPECT_EQ(boxOf(second), c.second) << int(c.how);
        EXPECT_EQ(boxOf(first), (Box{10000, 20000, 30000, 10000})) << int(c.how);
        EXPECT_FALSE(arrange(*fresh.page(), {&first, &second}, c.how)) << "done twice: " << int(c.how);
    }
}

TEST_F(Arrange, DistributesBetweenTheOuterTwo)
{
    TKSView& a = add({0, 0, 10000, 5000});
    TKSView& c = add({90000, 0, 10000, 5000});
    TKSView& b = add({20000, 0, 20000, 5000});
    TKSView& d = add({30000, 0, 10000, 5000});
    // Room 100 mm, objects 50 mm: three gaps of 16.667 mm.
    ASSERT_TRUE(arrange(*document.page(), {&c, &a, &b, &d}, Arrangement::DistributeAcross));
    EXPECT_EQ(a.umLeft, 0);
    EXPECT_EQ(b.umLeft, 26667);
    EXPECT_EQ(d.umLeft, 63333);
    EXPECT_EQ(c.umLeft, 90000);
    EXPECT_FALSE(arrange(*document.page(), {&a, &b}, Arrangement::DistributeAcross)) << "two objects have no gap to share";
}

TEST_F(Arrange, LockedObjectsKeepTheirPlaceAndSize)
{
    TKSView& first = add({10000, 20000, 30000, 10000});
    TKSView& noMove = add({70000, 50000, 5000, 4000}, ksrtDontMove);
    TKSView& noSize = add({70000, 60000, 5000, 4000}, ksrtDontSize);
    TKSView& locked = add({70000, 70000, 5000, 4000}, ksrtDontModify);
    arrange(*document.page(), {&first, &noMove, &noSize, &locked}, Arrangement::AlignLeft);
    arrange(*document.page(), {&first, &noMove, &noSize, &locked}, Arrangement::SameSize);
    EXPECT_EQ(boxOf(noMove), (Box{70000, 50000, 30000, 10000}));
    EXPECT_EQ(boxOf(noSize), (Box{10000, 60000, 5000, 4000}));
    EXPECT_EQ(boxOf(locked), (Box{70000, 70000, 5000, 4000}));
}

TEST_F(Arrange, RestacksAmongObjectsAndLeavesBandsBelow)
{
    TKSCustomPage& page = *document.page();
    TKSView& band = page.Adopt(CreateView(int(ksgtBandFirst) + int(ksbtMasterData)));
    TKSView& a = add({0, 0, 1000, 1000});
    TKSView& b = add({0, 0, 1000, 1000});
    TKSView& c = add({0, 0, 1000, 1000});
    ASSERT_TRUE(arrange(page, {&a}, Arrangement::BringToFront));
    EXPECT_EQ(page.Objects(), (std::vector<TKSView*>{&band, &b, &c, &a}));
    ASSERT_TRUE(arrange(page, {&c}, Arrangement::SendToBack));
    EXPECT_EQ(page.Objects(), (std::vector<TKSView*>{&band, &c, &b, &a}));
    EXPECT_FALSE(arrange(page, {&c}, Arrangement::SendToBack)) << "already at the back";
    EXPECT_FALSE(arrange(page, {&band}, Arrangement::BringToFront)) << "bands are not restacked";
}
