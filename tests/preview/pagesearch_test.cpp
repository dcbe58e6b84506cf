// Searching prepared pages as drawn: finds in page order from a resume
// point, rectangles that cover the drawn glyphs, lines of a text as separate
// outputs, and only one page's objects held while searching.
#include "core/endpages.h"
#include "core/engine_init.h"
#include "core/report.h"
#include "graphics/image_canvas.h"
#include "objects/memo.h"
#include "platform/gbk.h"
#include "preview/pagesearch.h"
#include "preview/textmatch.h"
#include "streams/units.h"
#include "support/gui_app.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kMargin = 10000;  // 10 mm on every side

struct Text {
    std::vector<std::string> lines;
    int left, top;  // thousandths of a millimetre inside the margins
    int width = 60000, height = 10000;
};

class PageSearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureGuiApp();
        InitTabellomatics();
    }

    TKSReport report;
    TKSReportPage paper{kA4PaperSize, 2100, 2970, kDefaultPaperBin, kspoPortrait};

    void SetUp() override
    {
        paper.MarginLeft = paper.MarginTop = paper.MarginRight = paper.MarginBottom = kMargin;
        report.EndPages.Compressed = true;
    }

    // `count` pages; texts[i] are written on page i.
    void addPages(int count, const std::map<int, std::vector<Text>>& texts)
    {
        for (int i = 0; i < count; ++i) {
            TKSEndPage& page = report.EndPages.Add(paper, 1);
            const auto it = texts.find(i);
            if (it == texts.end())
                continue;
            for (const Text& t : it->second) {
                TKSMemoView memo;
                memo.umLeft = t.left;
                memo.umTop = t.top;
                memo.umWidth = t.width;
                memo.umHeight = t.height;
                memo.Font.setHeight(-16);
                memo.Memo1 = t.lines;
                memo.WriteObjectRecord(page.Stream());
            }
        }
        report.EndPages.FinishPage(report.EndPages.Count() - 1);
    }

    std::optional<TKSTextFind> find(const std::string& text, int& page, int& resume, bool caseSensitive = false,
                                    bool wholeWords = false)
    {
        return FindInPages(report.EndPages, {SearchKey(text, caseSensitive), caseSensitive, wholeWords}, page, resume);
    }

    // Where a text object lies on the page, in page pixels at 100 %.
    static graphics::Rect objectRect(const Text& t)
    {
        auto px = [](int um) { return toScreenPixels(um, ksutMMThousandths); };
        return {px(kMargin + t.left), px(kMargin + t.top), px(kMargin + t.left + t.width),
                px(kMargin + t.top + t.height)};
    }
};

bool inside(const graphics::Rect& inner, const graphics::Rect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
           && inner.bottom <= outer.bottom;
}

} // namespace

TEST_F(PageSearchTest, FindsTheTextOutputOnItsPageWithItsRectangle)
{
    const Text target{{"Total due 1200"}, 20000, 50000};
    addPages(3, {{0, {{{"Nothing here"}, 0, 0}}}, {1, {{{"Page two"}, 0, 0}, target}}});
    int page = 0, resume = 0;
    const auto found = find("due", page, resume);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Page, 1);
    EXPECT_EQ(found->Record, 1);
    EXPECT_EQ(found->Text, "Total due 1200");
    EXPECT_TRUE(inside(found->Bounds, objectRect(target)));
    EXPECT_GT(found->Bounds.width(), 40);
    EXPECT_EQ(page, 1);
    EXPECT_EQ(resume, 2);
}

// Continuing finds the next occurrence on the same page after the previous
// find, then goes on to the next page; after the last find nothing is left.
TEST_F(PageSearchTest, ContinuesOnTheSamePageThenTheNext)
{
    addPages(5, {{2, {{{"abc one"}, 0, 0}, {{"none"}, 0, 12000}, {{"ABC two"}, 0, 24000}}},
                 {3, {{{"third Abc"}, 0, 0}}}});
    int page = 0, resume = 0;
    std::vector<std::pair<int, std::string>> finds;
    while (const auto found = find("abc", page, resume))
        finds.emplace_back(found->Page, found->Text);
    EXPECT_EQ(finds, (std::vector<std::pair<int, std::string>>{{2, "abc one"}, {2, "ABC two"}, {3, "third Abc"}}));
    EXPECT_EQ(page, 5);
    EXPECT_EQ(resume, 0);
    EXPECT_FALSE(find("abc", page, resume));

    page = 2;
    resume = 0;
    ASSERT_TRUE(find("abc", page, resume, true));
    EXPECT_EQ(resume, 1);
    const auto sensitive = find("abc", page, resume, true);
    EXPECT_FALSE(sensitive);  // ABC and Abc differ in case
}

TEST_F(PageSearchTest, LinesOfATextAreSeparateOutputs)
{
    addPages(1, {{0, {{{"hello", "world"}, 0, 0, 60000, 20000}}}});
    int page = 0, resume = 0;
    EXPECT_FALSE(find("hello world", page, resume));
    page = resume = 0;
    const auto second = find("world", page, resume);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Text, "world");
    EXPECT_EQ(second->Record, 1);
}

// Drawn back onto the rendered page, the rectangle holds every pixel the
// text's glyphs put on it.
TEST_F(PageSearchTest, FoundRectangleCoversTheGlyphs)
{
    for (const char* text : {"Findme", "开业大酬宾"}) {
        report.EndPages.Clear();
        addPages(1, {{0, {{{platform::utf8ToGbk(text)}, 30000, 40000, 80000, 12000}}}});
        int page = 0, resume = 0;
        const auto found = find(platform::utf8ToGbk(text), page, resume);
        ASSERT_TRUE(found) << text;
        graphics::ImageCanvas rendered(794, 1123);
        report.EndPages.DrawPage(0, rendered, {0, 0, 794, 1123});
        int ink = 0;
        for (int y = 0; y < rendered.height(); ++y)
            for (int x = 0; x < rendered.width(); ++x) {
                if (rendered.pixel(x, y) == graphics::clWhite)
                    continue;
                ++ink;
                EXPECT_TRUE(x >= found->Bounds.left && x < found->Bounds.right && y >= found->Bounds.top
                            && y < found->Bounds.bottom)
                    << text << ": ink at " << x << "," << y;
            }
        EXPECT_GT(ink, 30) << text;
    }
}

TEST_F(PageSearchTest, PagesSearchedWithoutAFindGiveTheirObjectsBack)
{
    addPages(20, {{19, {{{"last page"}, 0, 0}}}});
    int page = 0, resume = 0;
    ASSERT_TRUE(find("last", page, resume));
    EXPECT_EQ(page, 19);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(report.EndPages.Page(i)->LoadedPage(), nullptr) << i;
    EXPECT_NE(report.EndPages.Page(19)->LoadedPage(), nullptr);
}

TEST_F(PageSearchTest, BadSearchTextsFindNothing)
{
    addPages(2, {{0, {{{platform::utf8ToGbk("啊 text")}, 0, 0}}}, {1, {{{"aaaa"}, 0, 0}}}});
    for (const std::string& text : {std::string(), std::string("\xB0"), std::string("\x81"), std::string(100000, 'a')}) {
        int page = 0, resume = 0;
        EXPECT_FALSE(find(text, page, resume)) << text.size();
        EXPECT_EQ(page, 2);
    }
    int page = -5, resume = 1 << 30;
    // Out-of-range starting points: page 0, whose outputs the resume point passes over.
    EXPECT_TRUE(find("aaaa", page, resume));
    EXPECT_EQ(page, 1);
}

// Every find at once: the same finds, in the same order, as asking again
// after each find; the answer false ends it, and so does a stop request.
TEST_F(PageSearchTest, FindAllGivesEveryFindInOrderAndStopsWhenAsked)
{
    std::map<int, std::vector<Text>> texts;
    for (int page : {0, 2})
        for (int i = 0; i < 12; ++i)
            texts[page].push_back({{"row " + std::to_string(i) + (i % 3 == 0 ? " total" : "")}, 0, i * 12000});
    addPages(3, texts);
    std::vector<std::pair<int, int>> stepwise, all;
    int page = 0, resume = 0;
    while (const std::optional<TKSTextFind> f = find("TOTAL", page, resume))
        stepwise.push_back({f->Page, f->Record});
    const TKSTextQuery query{SearchKey("total", false), false, false};
    FindAllInPages(report.EndPages, query, [&](const TKSTextFind& f) {
        all.push_back({f.Page, f.Record});
        EXPECT_NE(f.Text.find("total"), std::string::npos);
        return true;
    });
    EXPECT_EQ(all.size(), 8u);
    EXPECT_EQ(all, stepwise);

    int seen = 0;
    FindAllInPages(report.EndPages, query, [&](const TKSTextFind&) { return ++seen < 3; });
    EXPECT_EQ(seen, 3);
    TKSTextQuery stopping = query;
    stopping.Stopped = [] { return true; };
    seen = 0;
    FindAllInPages(report.EndPages, stopping, [&](const TKSTextFind&) { return ++seen > 0; });
    EXPECT_EQ(seen, 4) << "the first page's finds, then the stop";
    for (int i = 0; i < report.EndPages.Count(); ++i)
        EXPECT_EQ(report.EndPages.Page(i)->LoadedPage(), nullptr);
}
