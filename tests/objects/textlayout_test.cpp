// Line layout on the measuring canvas: wrapping of mixed GBK text, the punctuation
// rule, backquote splitting, the marker line, pitch and height, font fitting.
#include "objects/textlayout.h"
#include "textlayout_recording_canvas.h"

#include <gtest/gtest.h>

using testing_text::gbk;
using testing_text::RecordingCanvas;

namespace {

// 12 points at 96 dpi: em 16, so double-byte 16, most letters 8, " il.,'" 4 pixels.
TextLayoutSettings settings(int available, bool wrap = true)
{
    // A height of -16 makes the recording canvas use em 16 directly.
    TextLayoutSettings s;
    s.available = available;
    s.wordWrap = wrap;
    s.font.faceName = "Test";
    s.font.height = -16;
    return s;
}

std::vector<std::string> gbkLines(std::initializer_list<const char*> utf8)
{
    std::vector<std::string> lines;
    for (const char* line : utf8)
        lines.push_back(gbk(line));
    return lines;
}

// name becomes the test suffix in the instantiation below, so each name must be a valid, unique
// identifier.
struct WrapCase {
    const char* name;
    std::vector<const char*> source;
    int available;
    bool wordBreak;
    bool mangeTag;
    std::vector<const char*> expected;  // without the marker line
};

class WrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTest, WrapsByWholeCharacters)
{
    const WrapCase& c = GetParam();
    RecordingCanvas canvas;
    // The measurer reads every width from the recording canvas, so the expected lines follow its
    // fixed metrics.
    TextMeasurer measurer(canvas);
    TextLayoutSettings s = settings(c.available);
    s.wordBreak = c.wordBreak;
    s.mangeTag = c.mangeTag;
    std::vector<std::string> source;
    for (const char* line : c.source)
        source.push_back(gbk(line));
    TextLayoutResult result;
    layoutText(source, s, measurer, result);

    // With the default rotation, layout ends the lines with the marker entry.
    ASSERT_TRUE(endsWithLaidOutMarker(result.lines));
    std::vector<std::string> expected;
    for (const char* line : c.expected)
        expected.push_back(gbk(line));
    expected.emplace_back(kLaidOutMarker);
    EXPECT_EQ(result.lines, expected);
    // textHeight is the pitch times the line count, less 2: two lines give 34, as in the laid-out
    // test below.
    EXPECT_EQ(result.linePitch, 18);
    EXPECT_EQ(result.textHeight, int(c.expected.size()) * 18 - 2);
}

// Worked widths at em 16: in "Chinese", three characters are 48, within 50, and a fourth would
// make 64. In "MixedScripts", a+b+中 is 32, and 文 would make 48, over 40. In "BreaksAfterHyphen",
// ab- is 24, and c would make 32, over 30. In "CommaMayStartLine", 中文字 fills 48 exactly, so the
// full-width comma moves down. With wordBreak, it may not start a line, so 字 goes with it. An
// ASCII comma may still start one.
INSTANTIATE_TEST_SUITE_P(
    Layout, WrapTest,
    ::testing::Values(
        // "hello " is 36 px, "world" 36: the blank stays at the end of the first line.
        WrapCase{"BreaksAfterBlank", {"hello world"}, 60, false, false, {"hello ", "world"}},
        WrapCase{"FitsExactly", {"hello world"}, 72, false, false, {"hello world"}},
        WrapCase{"Chinese", {"中文字符测试"}, 50, false, false, {"中文字", "符测试"}},
        WrapCase{"MixedScripts", {"ab中文cd"}, 40, false, false, {"ab中", "文cd"}},
        WrapCase{"BreaksAfterHyphen", {"ab-cd"}, 30, false, false, {"ab-", "cd"}},
        // A word wider than the line: characters staying strictly below the width.
        WrapCase{"LongWordCut", {"abcdefghij"}, 30, false, false, {"abc", "def", "ghij"}},
        WrapCase{"WideCharAlone", {"中文"}, 10, false, false, {"中", "文"}},
        WrapCase{"CommaMayStartLine", {"中文字，好"}, 48, false, false, {"中文字", "，好"}},
        WrapCase{"WordBreakKeepsComma", {"中文字，好"}, 48, true, false, {"中文", "字，好"}},
        // A mark stays with its letter, a conjunct (consonant, virama, consonant) whole.
        WrapCase{"MarksStayWithTheirLetter", {"中文\u0301字"}, 40, false, false, {"中", "文\u0301", "字"}},
        WrapCase{"ConjunctsStayWhole", {"कक्ष"}, 40, false, false, {"क", "क्ष"}},
        WrapCase{"WordBreakAtTextEnd", {"中文字，"}, 48, true, false, {"中文", "字，"}},
        WrapCase{"WordBreakNotForSingleByte", {"中文字,"}, 48, true, false, {"中文字", ","}},
        WrapCase{"WordBreakOnlyPunctuation", {"中文字a好"}, 48, true, false, {"中文字", "a好"}},
        WrapCase{"EmptyLineStays", {"", "ab"}, 40, false, false, {"", "ab"}},
        WrapCase{"BackquoteSplitsWithTag", {"ab`cd"}, 100, false, true, {"ab", "cd"}},
        WrapCase{"BackquoteKeptWithoutTag", {"ab`cd"}, 100, false, false, {"ab`cd"}},
        WrapCase{"LineFeedDeleted", {"ab\ncd"}, 100, false, false, {"abcd"}},
        WrapCase{"CarriageReturnSplits", {"ab\rcd"}, 100, false, false, {"ab", "cd"}},
        // Four-byte characters (𠮷 😀 𠀀, 16 px each) wrap as whole words like double-byte ones.
        WrapCase{"FourByte", {"𠮷𠮷𠮷𠮷𠮷"}, 50, false, false, {"𠮷𠮷𠮷", "𠮷𠮷"}},
        WrapCase{"FourByteAlone", {"𠮷😀"}, 10, false, false, {"𠮷", "😀"}},
        WrapCase{"FourByteAmongLetters", {"ab𠮷cd"}, 40, false, false, {"ab𠮷", "cd"}},
        WrapCase{"FourByteEndsLetterRun", {"𠀀1234"}, 40, false, false, {"𠀀", "1234"}},
        WrapCase{"FourByteWithWordBreak", {"𠮷𠮷𠮷，好"}, 48, true, false, {"𠮷𠮷", "𠮷，好"}},
        WrapCase{"FourByteBeforeBackquote", {"😀`𠮷"}, 100, false, true, {"😀", "𠮷"}}),
    [](const auto& test) { return std::string(test.param.name); });

// Widths from 1 to 199 in steps of 3. Every line before the marker must be non-empty and end on a
// character boundary, and the lines joined must give back the source exactly.
TEST(TextLayout, NeverSplitsMultiByteCharacters)
{
    RecordingCanvas canvas;
    TextMeasurer measurer(canvas);
    std::string text = gbk("电话号码abc中文x文字测试，联系人张三lili的手机𠮷野😀1𠀀2𠮷");
    // Boundaries are known only walking from the start: a cut inside a
    // four-byte character would still read as two pairs within its line.
    std::vector<bool> boundary(text.size() + 1, false);
    // Past the end, the step is 1 so that the loop marks text.size() as a boundary and then exits.
    for (std::size_t pos = 0; pos <= text.size(); pos += pos < text.size() ? platform::charLength(text, pos) : 1)
        boundary[pos] = true;
    for (int width = 1; width < 200; width += 3) {
        TextLayoutResult result;
        layoutText({text}, settings(width), measurer, result);
        std::string joined;
        // The last entry is the marker, so it is left out of the join.
        for (std::size_t i = 0; i + 1 < result.lines.size(); ++i) {
            ASSERT_FALSE(result.lines[i].empty());
            joined += result.lines[i];
            ASSERT_LE(joined.size(), text.size()) << width;
            EXPECT_TRUE(boundary[joined.size()]) << "line " << i << " ends inside a character at width " << width;
        }
        EXPECT_EQ(joined, text) << width;
    }
}

// Only ksrtNone and ksrt360 append the marker, while the height stays 34 for two lines at every
// rotation.
TEST(TextLayout, MarkerAndHeightByRotation)
{
    RecordingCanvas canvas;
    TextMeasurer measurer(canvas);
    auto source = gbkLines({"abc", "def"});
    struct Case {
        TKSRotationType rotation;
        bool marker;
    } cases[] = {{ksrtNone, true}, {ksrt90, false}, {ksrt180, false}, {ksrt270, false}, {ksrt360, true}};
    for (const Case& c : cases) {
        TextLayoutSettings s = settings(200, false);
        s.rotation = c.rotation;
        TextLayoutResult result;
        layoutText(source, s, measurer, result);
        EXPECT_EQ(endsWithLaidOutMarker(result.lines), c.marker) << int(c.rotation);
        EXPECT_EQ(result.lines.size(), c.marker ? 3u : 2u);
        EXPECT_EQ(result.textHeight, 2 * 18 - 2);
    }
}

// With laidOut set, lines pass through unwrapped even at width 10 with no marker added, and two
// lines still give height 34.
TEST(TextLayout, LaidOutTextIsNotWrappedAgain)
{
    RecordingCanvas canvas;
    TextMeasurer measurer(canvas);
    TextLayoutSettings s = settings(10);
    s.laidOut = true;
    TextLayoutResult result;
    layoutText(gbkLines({"hello world", "x"}), s, measurer, result);
    EXPECT_EQ(result.lines, gbkLines({"hello world", "x"}));
    EXPECT_EQ(result.textHeight, 34);
}

// At 270 with wrapping, the backquote splits the line, and 中文字 (48 px) wraps at 40. With wrapping
// off, the line stays whole, backquote included.
TEST(TextLayout, TurnedTextSplitsAtBackquotesOnlyWhenWrapped)
{
    RecordingCanvas canvas;
    TextMeasurer measurer(canvas);
    TextLayoutSettings s = settings(40);
    s.rotation = ksrt270;
    s.mangeTag = true;
    TextLayoutResult result;
    layoutText(gbkLines({"ab`中文字"}), s, measurer, result);
    EXPECT_EQ(result.lines, gbkLines({"ab", "中文", "字"}));
    s.wordWrap = false;
    layoutText(gbkLines({"ab`中文字"}), s, measurer, result);
    EXPECT_EQ(result.lines, gbkLines({"ab`中文字"}));
}

TEST(TextLayout, UprightColumnsMeasureCharacterHeights)
{
    // Cell height 20 (16 + 16/4); markers switch to the half size (6 points: em 8, cell 10).
    RecordingCanvas canvas;
    TextMeasurer measurer(canvas);
    TextLayoutSettings s = settings(45);
    s.rotation = ksrt180;
    TextLayoutResult result;
    // Upright columns measure the 20-pixel cell height per character: ab is 40, within 45, and abc
    // would be 60.
    layoutText(gbkLines({"abcd"}), s, measurer, result);
    EXPECT_EQ(result.lines, gbkLines({"ab", "cd"}));

    s.mangeTag = true;
    // Adding d at either size (10 or 20) takes the 40 past 45, so d starts the second line.
    layoutText(gbkLines({"a~bc|d"}), s, measurer, result);
    EXPECT_EQ(result.lines, gbkLines({"a~bc|", "d"}));  // a 20 + b, c 10 each: 40
}

// In design mode, a bracketed expression stays on one line although it is far wider than 20. Plain
// text is still wrapped into more than one line plus the marker.
TEST(TextLayout, DesignModeKeepsWideExpressionLine)
{
    RecordingCanvas canvas;
    TextMeasurer measurer(canvas);
    TextLayoutSettings s = settings(20);
    s.designMode = true;
    TextLayoutResult result;
    layoutText(gbkLines({"[Table.LongFieldName]"}), s, measurer, result);
    EXPECT_EQ(result.lines, gbkLines({"[Table.LongFieldName]"}));
    layoutText(gbkLines({"Table.Name"}), s, measurer, result);
    EXPECT_GT(result.lines.size(), 2u);
}

// Without spacing, 中文字 fills 48 exactly, which still fits, so the result is one line plus the
// marker. The spacing is added to the widths, so 字 no longer fits. The canvas extra must read 0
// after layout.
TEST(TextLayout, CharacterSpacingCountsInWidths)
{
    RecordingCanvas canvas;
    TextMeasurer measurer(canvas);
    TextLayoutSettings s = settings(48);
    TextLayoutResult result;
    layoutText(gbkLines({"中文字"}), s, measurer, result);
    EXPECT_EQ(result.lines.size(), 2u);
    s.characterSpacing = 1;
    layoutText(gbkLines({"中文字"}), s, measurer, result);
    EXPECT_EQ(result.lines, gbkLines({"中文", "字", "\x01"}));
    EXPECT_EQ(canvas.textCharacterExtra(), 0);
}

// "ab" already fits, so the starting size comes back. An available width of -1 yields 0.
TEST(TextLayout, FontShrinksUntilEveryLineFits)
{
    RecordingCanvas canvas;
    TextMeasurer measurer(canvas);
    TextLayoutSettings s = settings(64);
    // 12 pt: 中文字符测 is 80 px. 9 pt (em 12): 60 px fits.
    EXPECT_EQ(fitFontSizeToWidth(gbkLines({"ab", "中文字符测"}), s, measurer, 12), 9);
    EXPECT_EQ(fitFontSizeToWidth(gbkLines({"ab"}), s, measurer, 12), 12);
    s.available = -1;
    EXPECT_EQ(fitFontSizeToWidth(gbkLines({"ab"}), s, measurer, 12), 0);
}

// With font a, 中 16 plus a 8 gives 24. With font b (em 32) and extra 2, the widths are 32 + 16,
// plus 2 for each of the two characters. Switching back to a must give 24 again, so a width found
// under one font or spacing must not be reused under another.
TEST(TextLayout, MeasurerCachesWidthsPerFont)
{
    RecordingCanvas canvas;
    TextMeasurer measurer(canvas);
    graphics::LogicalFont a;
    a.height = -16;
    graphics::LogicalFont b = a;
    b.height = -32;
    measurer.setFont(a, 0);
    EXPECT_EQ(measurer.width(gbk("中a")), 24);
    measurer.setFont(b, 2);
    EXPECT_EQ(measurer.width(gbk("中a")), 48 + 4);
    measurer.setFont(a, 0);
    EXPECT_EQ(measurer.width(gbk("中a")), 24);
}

} // namespace
