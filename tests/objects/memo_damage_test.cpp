// Text objects with damaged or absurd values: font sizes and character
// widths are clamped where they are read and applied, and the size searches
// of shrink-to-fit cost a few measurements whatever size they start from.
#include "objects/memo.h"
#include "objects/textlayout.h"
#include "support/gui_app.h"
#include "textlayout_recording_canvas.h"
#include "view_fake_report.h"

#include "graphics/image_canvas.h"
#include "platform/gbk.h"
#include "streams/streamio.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

using testing_text::gbk;
using testing_text::RecordingCanvas;

namespace {

// The recording canvas, counting the font heights it is asked to measure with.
class CountingCanvas : public RecordingCanvas {
public:
    void selectFont(const graphics::LogicalFont& font) override
    {
        heights.insert(font.height);
        RecordingCanvas::selectFont(font);
    }
    std::set<int> heights;
};

class MemoDamage : public ::testing::Test {
protected:
    void SetUp() override { SetMeasuringCanvas(&measuring); }
    void TearDown() override { SetMeasuringCanvas(nullptr); }

    CountingCanvas measuring;
    FakeReport report;
};

// The size the search must find: one point down at a time, line by line.
int shrinkOnePointAtATime(const std::vector<std::string>& lines, TextLayoutSettings s, TextMeasurer& measurer, int size)
{
    for (const std::string& line : lines) {
        for (;;) {
            s.font.height = screenFontHeight(size);
            measurer.setFont(s.font, s.characterSpacing);
            if (size <= 0 || measurer.width(line) <= s.available)
                break;
            --size;
        }
    }
    return size;
}

TEST_F(MemoDamage, FitToWidthFindsTheSizeOfTheOnePointSearch)
{
    TextMeasurer measurer(measuring);
    TextLayoutSettings s;
    s.font.faceName = "Test";
    const std::vector<std::vector<std::string>> texts = {
        {"ab"}, {gbk("中文字符测")}, {"ab", gbk("中文字符测试文本")}, {"x", "a very long line of text", "y"}};
    for (const auto& lines : texts)
        for (int available : {-1, 0, 10, 64, 300})
            for (int start : {0, 1, 5, 12, 40, 100}) {
                s.available = available;
                EXPECT_EQ(fitFontSizeToWidth(lines, s, measurer, start),
                          shrinkOnePointAtATime(lines, s, measurer, start))
                    << lines.front() << " in " << available << " from " << start;
            }
}

TEST_F(MemoDamage, AbsurdFontSizesCostAFewMeasurements)
{
    // ksstByWidth: the search starts at the largest font and halves.
    TKSMemoView wide;
    wide.ParentReport = &report;
    wide.Font.setName("Test");
    wide.Font.setSize(INT_MAX);
    EXPECT_EQ(wide.Font.size(), graphics::Font::kMaxPoints);
    wide.ScaleFontType = ksstByWidth;
    wide.SetspWidth(200);
    wide.SetspHeight(40);
    wide.Memo = {"Sale 50% off"};
    wide.Memo1 = wide.Memo;
    measuring.heights.clear();
    wide.WrapMemo(false);
    EXPECT_LE(measuring.heights.size(), 16u);
    EXPECT_GT(wide.Font.size(), 0);
    EXPECT_LT(wide.Font.size(), 40);

    // ksstByHeight: drawing shrinks the size by halving, wrapping each try.
    TKSMemoView tall;
    tall.ParentReport = &report;
    tall.Font.setName("Test");
    tall.Font.setHeight(-INT_MAX);
    tall.ScaleFontType = ksstByHeight;
    tall.SetFlag(ksf::WordWrap, true);
    tall.SetspWidth(200);
    tall.SetspHeight(60);
    tall.Memo = {"one two three four five six seven"};
    RecordingCanvas out;
    measuring.heights.clear();
    tall.Draw(out);
    EXPECT_LE(measuring.heights.size(), 16u);
    EXPECT_GE(tall.Font.size(), 4);
    EXPECT_LT(tall.Font.size(), 40);
}

// A prepared record with an absurd character width: taken as the largest
// width when read; a width set by a script is clamped where it is applied.
TEST_F(MemoDamage, CharacterWidthsAreClampedWhenReadAndApplied)
{
    TKSMemoView source;
    source.PreparedForm = true;
    source.FontScaleWidth = 33554432;
    streams::MemoryStream s;
    source.SaveToStream(s);
    s.seek(0);
    TKSMemoView loaded;
    loaded.PreparedForm = true;
    loaded.LoadFromStream(s);
    EXPECT_EQ(loaded.FontScaleWidth, TKSCustomMemoView::kMaxFontScaleWidth);

    for (int width : {-5, 0, 7, 33554432, INT_MAX}) {
        TKSMemoView memo;
        memo.FontScaleWidth = width;
        EXPECT_EQ(memo.ClampedFontScaleWidth(), std::clamp(width, 0, TKSCustomMemoView::kMaxFontScaleWidth)) << width;
    }
}

// Drawn with the real fonts: a Chinese text stretched far wider than any
// font allows used to crash inside the font engine; every width draws now.
TEST(MemoDamageFonts, StretchedChineseTextDrawsWithRealFontsCleanUnderSanitizers)
{
    ensureGuiApp();
    FakeReport report;
    const char* const faces[] = {"\xCB\xCE\xCC\xE5", "\xBA\xDA\xCC\xE5"};  // 宋体, 黑体
    for (const char* face : faces)
        for (int pixelHeight : {29, 64, 96})
            for (int width : {500, 4000, 33554432, INT_MAX})
                for (TKSRotationType rotation : {ksrtNone, ksrt270}) {
                    SCOPED_TRACE(::testing::Message() << pixelHeight << " px, width " << width << ", rotation "
                                                      << int(rotation));
                    TKSMemoView memo;
                    memo.ParentReport = &report;
                    memo.Font.setName(face);
                    memo.Font.setHeight(-pixelHeight);
                    memo.Font.setCharset(134);
                    memo.FontScaleWidth = width;
                    memo.RotationType = rotation;
                    memo.SetspWidth(rotation == ksrtNone ? 984 : 36);
                    memo.SetspHeight(rotation == ksrtNone ? 94 : 206);
                    memo.Memo = {platform::utf8ToGbk("开业大酬宾 Sale 淺禱")};
                    graphics::ImageCanvas canvas(1000, 240);
                    memo.Draw(canvas);
                }
}

} // namespace
