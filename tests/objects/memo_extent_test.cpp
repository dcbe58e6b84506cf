// Measuring a text object's text without drawing it: the room inside its
// rectangle (gaps and frames off, turned text along its height), and the
// lines, longest line and height a text takes at a size, as drawing lays it
// out and fits its lines; the object itself is left as it was.
#include "view_fake_report.h"

#include "graphics/image_canvas.h"
#include "objects/memo.h"
#include "objects/textlayout_draw.h"
#include "platform/gbk.h"

#include "support/gui_app.h"

#include <gtest/gtest.h>

namespace {

class MemoExtentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGuiApp();
        memo.ParentReport = &report;
        memo.SetspWidth(100);
        memo.SetspHeight(40);
        memo.umGapLeft = memo.umGapTop = 529;  // 2 pixels
        memo.Font.setHeight(-16);
    }
    FakeReport report;
    TKSMemoView memo;
};

} // namespace

TEST_F(MemoExtentTest, RoomLeavesOutGapsAndFramesAndTurnsWithTheText)
{
    EXPECT_EQ(memo.TextRoom().Along, 96);
    EXPECT_EQ(memo.TextRoom().Across, 36);
    for (int side = 0; side < 4; ++side) {
        memo.Frame(side).Visible = true;
        memo.Frame(side).umWidth = 2 * TKSFrameLine::kDefaultWidth;  // two pixels: one inside
    }
    EXPECT_EQ(memo.TextRoom().Along, 94);
    EXPECT_EQ(memo.TextRoom().Across, 34);
    memo.RotationType = ksrt270;
    EXPECT_EQ(memo.TextRoom().Along, 34);
    EXPECT_EQ(memo.TextRoom().Across, 94);
}

TEST_F(MemoExtentTest, TextIsLaidOutAsTheOptionsSayAndMeasuredAsDrawn)
{
    const std::vector<std::string> text = {"wide words wide words wide words"};
    const TKSTextExtent oneLine = memo.MeasureText(text, 12, 0);
    EXPECT_EQ(oneLine.Lines, 1);
    EXPECT_GT(oneLine.Along, memo.TextRoom().Along);
    EXPECT_EQ(oneLine.Across, 16);

    const TKSTextExtent wrapped = memo.MeasureText(text, 12, ksf::WordWrap);
    EXPECT_GT(wrapped.Lines, 1);
    EXPECT_LE(wrapped.Along, memo.TextRoom().Along);
    EXPECT_EQ(wrapped.Across, wrapped.Lines * (16 + memo.LineSpacing) - memo.LineSpacing);

    // The width a line is drawn with is the one measured.
    TextDrawSettings drawing;
    drawing.font = memo.Font;
    drawing.font.setSize(12);
    TextPainter painter(MeasuringCanvas(), MeasuringMeasurer(), drawing);
    EXPECT_EQ(oneLine.Along, painter.referenceWidth(text[0]));

    EXPECT_LT(memo.MeasureText(text, 6, 0).Along, oneLine.Along);
    EXPECT_EQ(memo.MeasureText({}, 12, 0).Lines, 0);
    EXPECT_EQ(memo.MeasureText({}, 12, 0).Across, 0);
}

TEST_F(MemoExtentTest, MeasuringLeavesTheObjectAsItWas)
{
    memo.Memo = {"kept"};
    memo.Memo1 = {"working"};
    const int size = memo.Font.size();
    memo.MeasureText({"other text", "two lines"}, 30, ksf::WordWrap);
    EXPECT_EQ(memo.Font.size(), size);
    EXPECT_EQ(memo.Memo, std::vector<std::string>{"kept"});
    EXPECT_EQ(memo.Memo1, std::vector<std::string>{"working"});
    EXPECT_TRUE(memo.WrappedLines.empty());
    EXPECT_EQ(memo.TextHeight, 0);
    EXPECT_FALSE(memo.Flag(ksf::WordWrap));
}

// Joined and stacked letters take another width in their line than alone:
// such a line is measured as the canvas shapes and draws it, whole, so that
// fitting it to that width moves no cluster off its neighbours.
TEST_F(MemoExtentTest, ShapedLinesAreMeasuredWhole)
{
    graphics::ImageCanvas canvas(16, 16);
    TextMeasurer measurer(canvas);
    graphics::LogicalFont font;
    font.faceName = "Arial";
    font.height = -32;
    for (const char* text : {"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645",
                             "\u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F"}) {
        SCOPED_TRACE(text);
        const std::string line = platform::utf8ToGbk(text);
        measurer.setFont(font, 1);
        int letterByLetter = 0;
        std::size_t length = 0;
        for (std::size_t pos = 0; pos < line.size(); pos += length)
            letterByLetter += measurer.charWidth(line, pos, length);

        canvas.selectFont(font);
        canvas.setTextCharacterExtra(1);
        const int shaped = canvas.textExtent(line).cx;
        EXPECT_NE(shaped, letterByLetter);
        EXPECT_EQ(measurer.width(line), shaped);
    }
}
