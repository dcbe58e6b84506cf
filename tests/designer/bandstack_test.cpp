// Bands stacked on the design surface: the order inserted bands take, the
// room left for captions, and how a height change moves what lies below.
#include "designer/bandstack.h"

#include "core/engine_init.h"
#include "objects/band.h"
#include "objects/custompage.h"
#include "objects/viewfactory.h"
#include "streams/units.h"

#include "support/gui_app.h"

#include <gtest/gtest.h>

using namespace designer;

namespace {

constexpr int kWidth = 180000;

int px(int pixels) { return toMMThousandths(pixels, ksutScreenPixels); }

std::vector<int> typesTopDown(const TKSCustomPage& page)
{
    std::vector<int> types;
    for (const TKSCustomBandView* band : pageBands(page))
        types.push_back(band->BandType);
    return types;
}

// The engine registers the object classes the pages are given.
class BandStack : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureGuiApp();
        InitTabellomatics();
    }
};

} // namespace

TEST_F(BandStack, BandsTakeTheirPlaceInThePrintingOrderWhateverTheOrderOfInsertion)
{
    TKSCustomPage page;
    for (int type : {ksbtPageFooter, ksbtMasterData, ksbtReportSummary, ksbtPageHeader, ksbtReportTitle})
        insertBand(page, type, kWidth);
    EXPECT_EQ(typesTopDown(page), (std::vector<int>{ksbtReportTitle, ksbtPageHeader, ksbtMasterData,
                                                     ksbtReportSummary, ksbtPageFooter}));
    // Each band below the one before it, with its caption's room between them.
    const auto bands = pageBands(page);
    EXPECT_EQ(bands.front()->umTop, px(kCaptionPixels));
    for (std::size_t i = 1; i < bands.size(); ++i)
        EXPECT_EQ(bands[i]->umTop, bands[i - 1]->umTop + bands[i - 1]->umHeight + px(kCaptionPixels)) << i;
    for (const TKSCustomBandView* band : bands)
        EXPECT_EQ(band->umWidth, kWidth);
}

TEST_F(BandStack, InsertingABandMovesTheBandsBelowWithTheirObjects)
{
    TKSCustomPage page;
    TKSCustomBandView& footer = insertBand(page, ksbtPageFooter, kWidth);
    TKSView& memo = page.Adopt(CreateView(ksgtMemo));
    memo.umTop = footer.umTop + 1000;
    memo.umHeight = 2000;
    const int memoTop = memo.umTop;
    const int footerTop = footer.umTop;
    TKSCustomBandView& header = insertBand(page, ksbtPageHeader, kWidth);
    EXPECT_LT(header.umTop, footer.umTop);
    const int room = header.umHeight + px(kCaptionPixels);
    EXPECT_EQ(footer.umTop, footerTop + room);
    EXPECT_EQ(memo.umTop, memoTop + room);
    EXPECT_EQ(bandHolding(page, memo), &footer);
}

TEST_F(BandStack, AHeightChangeMovesOnlyWhatLiesBelow)
{
    for (int change : {+20, -20}) {
        TKSCustomPage page;
        TKSCustomBandView& title = insertBand(page, ksbtReportTitle, kWidth);
        TKSCustomBandView& data = insertBand(page, ksbtMasterData, kWidth);
        TKSCustomBandView& summary = insertBand(page, ksbtReportSummary, kWidth);
        auto memoIn = [&page](const TKSCustomBandView& band) -> TKSView& {
            TKSView& memo = page.Adopt(CreateView(ksgtMemo));
            memo.umTop = band.umTop;
            memo.umHeight = px(10);
            return memo;
        };
        TKSView& inTitle = memoIn(title);
        TKSView& inData = memoIn(data);
        TKSView& inSummary = memoIn(summary);
        const int titleTop = title.umTop, dataTop = data.umTop, summaryTop = summary.umTop;
        const int titleMemo = inTitle.umTop, dataMemo = inData.umTop, summaryMemo = inSummary.umTop;

        resizeBand(page, title, title.umHeight + px(change));
        const int moved = px(change) - 0;
        EXPECT_EQ(title.umTop, titleTop);
        EXPECT_EQ(inTitle.umTop, titleMemo);
        EXPECT_EQ(data.umTop, dataTop + moved) << change;
        EXPECT_EQ(inData.umTop, dataMemo + moved) << change;
        EXPECT_EQ(summary.umTop, summaryTop + moved) << change;
        EXPECT_EQ(inSummary.umTop, summaryMemo + moved) << change;
        EXPECT_EQ(bandHolding(page, inData), &data);
        EXPECT_EQ(bandHolding(page, inSummary), &summary);
    }
}

TEST_F(BandStack, ABandKeepsAtLeastOnePixel)
{
    TKSCustomPage page;
    TKSCustomBandView& band = insertBand(page, ksbtMasterData, kWidth);
    resizeBand(page, band, -5000);
    EXPECT_EQ(band.umHeight, px(1));
}

TEST_F(BandStack, CrossBandsRunDownThePageSideBySide)
{
    TKSCustomPage page;
    insertBand(page, ksbtMasterData, kWidth);
    TKSCustomBandView& first = insertBand(page, ksbtCrossHeader, kWidth);
    TKSCustomBandView& second = insertBand(page, ksbtCrossData, kWidth);
    EXPECT_TRUE(first.IsCross());
    EXPECT_EQ(first.umTop, 0);
    EXPECT_GT(second.umLeft, first.umLeft + first.umWidth);
    EXPECT_EQ(bandAt(page, first.umTop + 10), nullptr);  // row lookups skip them
}
