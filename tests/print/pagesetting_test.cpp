// Page settings and the page setup dialog's picture arithmetic: the setters'
// rules, and where the sheet and its printable area land in the picture.
#include "print/dialogs/pageimage.h"
#include "print/dialogs/pagesetting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Sizes are tenths of a millimetre; landscape swaps width and height, a second landscape changes
// nothing, and portrait swaps them back.
TEST(PageSetting, OrientationExchangesTheSidesOnlyWhenItChanges)
{
    TKSPageSetting s;
    s.PageWidth = 2100;
    s.PageHeight = 2970;
    s.SetPageOrientation(kspoLandscape);
    EXPECT_EQ(s.PageWidth, 2970);
    EXPECT_EQ(s.PageHeight, 2100);
    s.SetPageOrientation(kspoLandscape);
    EXPECT_EQ(s.PageWidth, 2970);
    s.SetPageOrientation(kspoPortrait);
    EXPECT_EQ(s.PageWidth, 2100);
    EXPECT_EQ(s.PageHeight, 2970);
}

TEST(PageSetting, RefusesNegativeAndNonFiniteLengthsAndTooFewColumns)
{
    TKSPageSetting s;
    s.SetMargin(ksmsLeft, 12.5);
    s.SetColumnGap(3);
    s.SetColumnCount(2);
    // Each bad length, whether negative, NaN or infinite, is ignored by both setters, and so are
    // the column counts 0 and −3, so the values set before survive.
    for (double bad : {-0.1, -1e9, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        s.SetMargin(ksmsLeft, bad);
        s.SetColumnGap(bad);
    }
    s.SetColumnCount(0);
    s.SetColumnCount(-3);
    EXPECT_EQ(s.MarginLeft(), 12.5);
    EXPECT_EQ(s.ColumnGap(), 3);
    EXPECT_EQ(s.ColumnCount(), 2);
    // Zero is accepted as a margin.
    s.SetMargin(ksmsBottom, 0);
    EXPECT_EQ(s.MarginBottom(), 0);
}

TEST(PageSetting, PublishedPropertiesFollowTheSetters)
{
    TKSPageSetting s;
    // Properties are looked up by name and set through the setters: value 1 is landscape, so the
    // default sheet turns to 2970 wide.
    const objectmodel::PropInfo* orientation = s.classInfo().findProperty("PageOrientation");
    ASSERT_NE(orientation, nullptr);
    orientation->set(s, values::Variant(1));
    EXPECT_EQ(s.PageOrientation(), kspoLandscape);
    EXPECT_EQ(s.PageWidth, 2970);
    // The value −4 does not come through: MarginTop reads 0 afterwards.
    s.classInfo().findProperty("MarginTop")->set(s, values::Variant(-4.0));
    EXPECT_EQ(s.MarginTop(), 0);
    s.classInfo().findProperty("MarginTop")->set(s, values::Variant(4.5));
    EXPECT_EQ(s.classInfo().findProperty("MarginTop")->get(s).toDouble(), 4.5);
}

namespace {

// One layout case: control and paper sizes in, then whether a sheet is drawn and, if so, its size
// and top-left corner in control pixels.
struct PictureCase {
    const char* name;
    int controlWidth, controlHeight, pageWidth, pageHeight;
    bool drawn;
    int width, height, x0, y0;
};

} // namespace

class PageImageLayoutTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PageImageLayoutTest, SheetKeepsThePapersAspectInsideTheControl)
{
    const PictureCase& c = GetParam();
    // All four margins are 1.5 cm; only the sheet's rectangle is checked here.
    const auto layout = PageImageLayout(c.controlWidth, c.controlHeight, c.pageWidth, c.pageHeight, {1.5, 1.5, 1.5, 1.5});
    ASSERT_EQ(layout.has_value(), c.drawn);
    if (!c.drawn)
        return;
    EXPECT_EQ(layout->Width, c.width);
    EXPECT_EQ(layout->Height, c.height);
    EXPECT_EQ(layout->X0, c.x0);
    EXPECT_EQ(layout->Y0, c.y0);
    EXPECT_EQ(layout->X1, c.x0 + c.width);
    EXPECT_EQ(layout->Y1, c.y0 + c.height);
    // In every drawn case the sheet is narrower than the control.
    EXPECT_LT(layout->Width, c.controlWidth);
}

// The sheet is centred with the spare room halved and truncated: A4 landscape at h = 126 gives w =
// Round(126 × 2970 / 2100) = 178 and x0 = (187 − 178) / 2 = 4, and the stepped-down wide sheet
// gets y0 = (126 − 86) / 2 = 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageImageLayoutTest,
    ::testing::Values(
        // h = 126 gives w = Round(126 × 2100 / 2970) = 89, which fits.
        PictureCase{"A4Portrait", 187, 126, 2100, 2970, true, 89, 126, 49, 0},
        PictureCase{"A4Landscape", 187, 126, 2970, 2100, true, 178, 126, 4, 0},
        // 2 : 1 needs 252 pixels for 126: the height steps down by 20 to 86.
        PictureCase{"WideSheetStepsDown", 187, 126, 4000, 2000, true, 172, 86, 7, 20},
        // So wide that no height above 0 fits: nothing, and the steps end.
        PictureCase{"NoHeightFits", 187, 126, 100000, 10, false, 0, 0, 0, 0},
        PictureCase{"ZeroHeight", 187, 126, 2100, 0, false, 0, 0, 0, 0},
        PictureCase{"NegativeSize", 187, 126, -2100, 2970, false, 0, 0, 0, 0},
        PictureCase{"NoControl", 0, 0, 2100, 2970, false, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<PictureCase>& test) { return test.param.name; });

TEST(PageImageLayout, MarginsArePicturePixelsTruncated)
{
    // fx = 89 / 2100, fy = 126 / 2970: 1.5 cm is 6.36 pixels down and 6.357 across.
    const auto layout = PageImageLayout(187, 126, 2100, 2970, {1.5, 2.0, 0.5, 100.0});
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->Margins[0], 6);
    EXPECT_EQ(layout->Margins[1], 8);   // 200 × 126 / 2970 = 8.48
    EXPECT_EQ(layout->Margins[2], 2);   // 50 × 89 / 2100 = 2.12
    EXPECT_EQ(layout->Margins[3], 424);  // larger than the sheet: drawn as given
    // A margin of 1e300 cm still gives a positive pixel count of at most a million, not an
    // overflowing value.
    const auto huge = PageImageLayout(187, 126, 2100, 2970, {1e300, 0, 0, 0});
    ASSERT_TRUE(huge);
    EXPECT_GT(huge->Margins[0], 0);
    EXPECT_LE(huge->Margins[0], 1000000);
}
