// The text object: stream part in both forms and old versions, damaged records,
// measuring (CalcHeight, MinHeight), values with hidden zeros, drawing of prepared
// text, named properties and the merging of repeated values.
#include "objects/memo.h"
#include "textlayout_recording_canvas.h"

#include "graphics/font_record.h"
#include "streams/stream.h"
#include "streams/streamio.h"
#include "streams/units.h"

#include <gtest/gtest.h>

#include <map>

using testing_text::gbk;
using testing_text::RecordingCanvas;

namespace {

// A report context that answers each expression from the values map, keyed by the exact expression
// text. An unknown expression yields an empty Variant. FindObject looks names up in objects and
// returns null when a name is absent. The other hooks do nothing, and the mode starts as
// previewing.
class FakeReport : public TKSReportContext {
public:
    int mode = ksdmPreviewing;
    std::map<std::string, values::Variant> values;
    std::map<std::string, TKSView*> objects;

    int DocMode() const override { return mode; }
    values::Variant EvaluateExpression(TKSReportView&, std::string_view expression) override
    {
        auto it = values.find(std::string(expression));
        return it == values.end() ? values::Variant() : it->second;
    }
    void SetExpandingText(bool) override {}
    void SetCurrentView(TKSView*) override {}
    void FireBeforePrint(std::vector<std::string>&, TKSView&) override {}
    std::unique_ptr<TKSBandDataset> CreateCountDataset() override { return nullptr; }
    void ReportError(const std::string&) override {}
    TKSView* FindObject(std::string_view name) const override
    {
        auto it = objects.find(std::string(name));
        return it == objects.end() ? nullptr : it->second;
    }
};

// Memos measured on the recording canvas: a 12-point font has em 16 and pitch 18.
class MemoTest : public ::testing::Test {
protected:
    // Routes every memo measurement to the recording canvas and its fixed metrics. TearDown clears
    // the global pointer, so the fixture's canvas is not left referenced after the fixture is
    // destroyed.
    void SetUp() override { SetMeasuringCanvas(&measuring); }
    void TearDown() override { SetMeasuringCanvas(nullptr); }

    static void setTestFont(TKSCustomMemoView& memo)
    {
        memo.Font.setName("Test");
        // A 16 px em, which the class comment ties to 12 points with an 18 px pitch; the expected
        // heights below rely on these numbers.
        memo.Font.setHeight(-16);
    }

    RecordingCanvas measuring;
    FakeReport report;
};

// Converts screen pixels to thousandths of a millimetre, the unit that CalcHeight, MinHeight and
// the um fields use. This lets each expected height below be written as a pixel sum.
int mm(int pixels) { return toMMThousandths(pixels, ksutScreenPixels); }

TEST_F(MemoTest, DefaultsOfANewTextObject)
{
    TKSMemoView memo;
    EXPECT_EQ(memo.ObjectType, ksgtMemo);
    EXPECT_EQ(memo.BaseName, "Memo");
    EXPECT_EQ(memo.Font.name(), "Arial");
    EXPECT_EQ(memo.Font.size(), 10);
    EXPECT_EQ(memo.Font.charset(), 134);
    EXPECT_TRUE(memo.Flag(ksf::HideZeros));
    EXPECT_FALSE(memo.Flag(ksf::Stretched));
    EXPECT_FALSE(memo.Flag(ksf::WordWrap));
    EXPECT_EQ(memo.LineSpacing, 2);
    EXPECT_EQ(memo.DisplayBeginLine, -1);
}

// Runs each object through both forms. The prepared form saves Memo1 and reads it back as Memo. It
// also drops the highlight condition and MergeStretchedHeight, as the expectations below show.
TEST_F(MemoTest, StreamRoundTripInBothForms)
{
    for (bool prepared : {false, true}) {
        TKSMemoView a;
        a.PreparedForm = prepared;
        a.Memo = {"text"};
        a.Memo1 = {"line 1", "line 2"};
        a.Font.setName(gbk("黑体"));
        a.Font.setHeight(-29);
        a.HAlign = kshCenter;
        a.VAlign = ksvBottom;
        a.LineSpacing = 5;
        a.CharacterSpacing = 1;
        a.RotationType = ksrt270;
        a.ScaleFontType = ksstByHeight;
        a.FontScaleWidth = 7;
        a.RepeatedOptions.MasterMemoView = "Memo9";
        a.RepeatedOptions.SuppressRepeated = true;
        a.RepeatedOptions.MergeRepeated = true;
        a.RepeatedOptions.MergeStretchedHeight = true;
        a.Highlight.Condition = "[x] > 1";
        a.Highlight.Color = graphics::clRed;
        a.DisplayBeginLine = 1;
        a.DisplayEndLine = 3;
        streams::MemoryStream s;
        a.SaveToStream(s);
        s.seek(0);
        TKSMemoView b;
        b.PreparedForm = prepared;
        b.LoadFromStream(s);
        // The reader must consume exactly the bytes the writer produced, no more and no fewer.
        EXPECT_EQ(s.position(), s.size());
        EXPECT_EQ(b.Memo, prepared ? a.Memo1 : a.Memo);
        EXPECT_EQ(b.Font.name(), a.Font.name());
        EXPECT_EQ(b.Font.height(), -29);
        EXPECT_EQ(b.HAlign, kshCenter);
        EXPECT_EQ(b.VAlign, ksvBottom);
        EXPECT_EQ(b.LineSpacing, 5);
        EXPECT_EQ(b.CharacterSpacing, 1);
        EXPECT_EQ(b.RotationType, ksrt270);
        EXPECT_EQ(b.ScaleFontType, ksstByHeight);
        EXPECT_EQ(b.FontScaleWidth, 7);
        EXPECT_EQ(b.RepeatedOptions.MasterMemoView, "Memo9");
        EXPECT_TRUE(b.RepeatedOptions.SuppressRepeated);
        EXPECT_TRUE(b.RepeatedOptions.MergeRepeated);
        // Loading also sets the matching object flags from the repeated options.
        EXPECT_TRUE(b.Flag(ksf::SuppressRepeated) && b.Flag(ksf::MergeRepeated));
        EXPECT_EQ(b.RepeatedOptions.MergeStretchedHeight, !prepared);
        EXPECT_EQ(b.Highlight.Condition, prepared ? "" : "[x] > 1");
        EXPECT_EQ(b.DisplayBeginLine, 1);
        EXPECT_EQ(b.DisplayEndLine, 3);
    }
}

// The base record of a memo followed by a text part of the given version.
std::string recordWithPartVersion(bool prepared, int version, bool withSkipList)
{
    TKSMemoView base;
    base.PreparedForm = prepared;
    streams::MemoryStream s;
    // Writes only the base view's record. The text part that follows is written by hand, field by
    // field, with the requested part version in front.
    base.TKSStretcheableView::SaveToStream(s);
    writeWord(s, std::uint16_t(version));
    writeFont(s, base.Font);
    writeByte(s, kshRight);
    writeByte(s, ksvCenter);
    // Line spacing 4. The integer after it is the character spacing.
    writeInteger(s, 4);
    writeInteger(s, 0);
    writeString(s, "");
    writeByte(s, ksrt90);
    writeByte(s, ksstNone);
    writeInteger(s, 0);
    // The template form carries the highlight colour, condition and font. The prepared form may
    // instead carry a skip list: an integer, then a count of 2, then two entries.
    if (!prepared) {
        writeColour(s, graphics::clNone);
        writeString(s, "");
        writeFont(s, base.Highlight.Font);
    } else if (withSkipList) {
        writeInteger(s, 77);
        writeInteger(s, 2);
        writeInteger(s, 1);
        writeInteger(s, 2);
    }
    // Version 2 adds two more integers, which the version 2 cases read back as DisplayBeginLine 0.
    if (version >= 2) {
        writeInteger(s, 0);
        writeInteger(s, 0);
    }
    // A sentinel after the record. Reading it back proves the loader stopped exactly at the
    // record's end.
    writeInteger(s, 0x5A5A5A5A);  // whatever follows the record
    return std::string(s.bytes());
}

TEST_F(MemoTest, ReadsOlderPartVersions)
{
    // The begin field is the DisplayBeginLine expected after loading. Versions below 2 have no
    // display range and keep the default of -1.
    struct Case {
        bool prepared;
        int version;
        bool skipList;
        int begin;
    } cases[] = {{false, 1, false, -1}, {false, 2, false, 0}, {true, 0, true, -1}, {true, 1, false, -1},
                 {true, 2, false, 0}};
    for (const Case& c : cases) {
        streams::MemoryStream s(recordWithPartVersion(c.prepared, c.version, c.skipList));
        TKSMemoView memo;
        memo.PreparedForm = c.prepared;
        memo.LoadFromStream(s);
        EXPECT_EQ(memo.HAlign, kshRight) << c.version;
        EXPECT_EQ(memo.LineSpacing, 4);
        EXPECT_EQ(memo.RotationType, ksrt90);
        EXPECT_EQ(memo.DisplayBeginLine, c.begin);
        EXPECT_EQ(readInteger(s), 0x5A5A5A5A) << "record not read to its end, version " << c.version;
    }
}

TEST_F(MemoTest, DamagedRecordsRaiseStreamErrors)
{
    std::string whole = recordWithPartVersion(true, 0, true);
    // A skip list whose count reaches far beyond the stream.
    std::string huge = whole;
    // The last 16 bytes are the 4-byte sentinel, preceded by the count and the two entries at 4
    // bytes each. So countAt is the first byte of the count.
    std::size_t countAt = whole.size() - 4 - 12;
    huge[countAt + 3] = 0x7F;
    // Both inputs must fail with StreamError rather than load garbage. The first has its last 10
    // bytes cut off: the 4-byte sentinel plus 6 bytes of the skip list.
    for (const std::string& bytes : {whole.substr(0, whole.size() - 10), huge}) {
        streams::MemoryStream s(bytes);
        TKSMemoView memo;
        memo.PreparedForm = true;
        EXPECT_THROW(memo.LoadFromStream(s), streams::StreamError);
    }
}

TEST_F(MemoTest, CalcHeightWrapsAfterTheBlankAndTrimsIt)
{
    // 100 px wide, gaps 2: 96 available; "mmmmmm " is 52 px and "nnnnnn" 48.
    TKSMemoView memo;
    setTestFont(memo);
    memo.SetspWidth(100);
    memo.SetspHeight(20);
    memo.SetFlag(ksf::WordWrap, true);
    memo.Memo = {"mmmmmm nnnnnn"};
    // "mmmmmm nnnnnn" is 100 px, which exceeds 96, so it breaks after the blank. Two lines give 4
    // px of gaps plus 2 × 18 px of pitch, minus the 2 px spacing after the last line: 38 px in
    // all.
    EXPECT_EQ(memo.CalcHeight(), mm(2 * 2 + 2 * 18 - 2));
    // The trailing "\x01" entry marks the lines as already laid out. It is the same marker that a
    // prepared page stores.
    EXPECT_EQ(memo.Memo1, (std::vector<std::string>{"mmmmmm", "nnnnnn", "\x01"}));
    EXPECT_EQ(memo.DrawMode, ksdmAfterCalcHeight);
    // MinHeight counts full pitches without subtracting the last spacing, and converts lines and
    // gaps separately.
    EXPECT_EQ(memo.MinHeight(), mm(2 * 18) + mm(4));
}

TEST_F(MemoTest, CalcHeightOfEmptyAndInvisibleText)
{
    TKSMemoView memo;
    setTestFont(memo);
    memo.SetspWidth(100);
    memo.Memo = {""};  // one empty line expands to an empty text: no height
    EXPECT_EQ(memo.CalcHeight(), 0);
    EXPECT_TRUE(memo.Memo1.empty());
    memo.Memo = {"a", "", "b"};
    memo.DrawMode = ksdmAll;
    // Three lines, including the empty middle one: 4 + 54 - 2 = 56 px.
    EXPECT_EQ(memo.CalcHeight(), mm(4 + 3 * 18 - 2));
    memo.Visible = false;
    // An invisible object takes no height, whatever its text.
    EXPECT_EQ(memo.CalcHeight(), 0);
}

TEST_F(MemoTest, HiddenZerosAndInlineFormats)
{
    // With HideZeros set, the integer 0, the float 0.0 and the string "0" blank out, but the
    // string "0.00" does not. Inline formats after '#' in the brackets shape the value.
    struct Case {
        values::Variant value;
        const char* text;
        bool hideZeros;
        const char* expected;
    } cases[] = {
        {values::Variant(0), "[v]", true, ""},
        {values::Variant(0.0), "a[v]b", true, "ab"},
        {values::Variant("0"), "[v]", true, ""},
        {values::Variant("0.00"), "[v]", true, "0.00"},
        {values::Variant(0), "[v]", false, "0"},
        {values::Variant(1234.5), "[v #N0.00]", true, "1234.50"},
        {values::Variant(true), "[v #B]", true, ""},  // the pattern text of an empty custom boolean
    };
    for (const Case& c : cases) {
        TKSMemoView memo;
        memo.ParentReport = &report;
        memo.SetFlag(ksf::HideZeros, c.hideZeros);
        report.values["v"] = c.value;
        memo.Memo = {c.text};
        memo.CalcText();
        // An empty Memo1 and an empty first line both count as "".
        std::string got = memo.Memo1.empty() ? "" : memo.Memo1.front();
        EXPECT_EQ(got, c.expected) << c.text << " " << c.value.toString();
    }
}

TEST_F(MemoTest, DrawingPreparedTextDoesNotWrapAgain)
{
    TKSMemoView memo;
    setTestFont(memo);
    memo.SetspWidth(40);
    memo.SetspHeight(100);
    memo.SetFlag(ksf::WordWrap, true);
    // The "\x01" entry makes Draw output the lines as stored: two outputs and no marker. Without
    // the marker, the 40 px width would wrap "hello world".
    memo.Memo = {"hello world", "x", "\x01"};  // as a prepared page stores it
    RecordingCanvas out;
    memo.Draw(out);
    ASSERT_EQ(out.outputs.size(), 2u);
    EXPECT_EQ(out.outputs[0].text, "hello world");
    EXPECT_EQ(out.outputs[1].text, "x");

    memo.Memo = {"hello world"};  // a template text is wrapped
    out.outputs.clear();
    memo.Draw(out);
    EXPECT_GT(out.outputs.size(), 1u);
}

TEST_F(MemoTest, NamedProperties)
{
    TKSMemoView memo;
    values::Variant value;
    memo.LastValue = "abc\r\n";
    // Property names are upper case. LASTVALUE returns the last value without its trailing CR LF.
    ASSERT_TRUE(memo.GetPropValue("LASTVALUE", {}, value));
    EXPECT_EQ(value.toString(), "abc");
    ASSERT_TRUE(memo.SetPropValue("LASTVALUECHANGED", values::Variant(true)));
    ASSERT_TRUE(memo.GetPropValue("VALUECHANGED", {}, value));
    EXPECT_TRUE(value.toBool());
    memo.LastValue.clear();
    ASSERT_TRUE(memo.GetPropValue("LASTVALUE", {}, value));
    EXPECT_EQ(value.toString(), "");
}

TEST_F(MemoTest, MergedRepeatsBecomeOneRecordSpanningThem)
{
    TKSMemoView memo;
    setTestFont(memo);
    memo.ParentReport = &report;
    memo.SetspWidth(100);
    memo.SetspHeight(20);
    memo.RepeatedOptions.SuppressRepeated = true;
    memo.RepeatedOptions.MergeRepeated = true;
    int page = 0;
    // The page number callback lets the test start a new page. Repeats are merged only within one
    // page.
    memo.CurrentPageNo = [&page] { return page; };
    memo.Memo = {"same"};
    streams::MemoryStream s;
    std::vector<std::int64_t> ends;
    for (int row = 0; row < 3; ++row) {
        memo.SetspTop(20 * row);
        memo.PlaceOnEndPage(s);
        ends.push_back(s.size());
    }
    // The second and third rows add no bytes; the first record is rewritten to span all three
    // rows.
    EXPECT_EQ(ends[0], ends[2]) << "repeats must not add records";
    // Skips the one-byte type code that precedes each record.
    s.seek(1);
    TKSMemoView merged;
    merged.PreparedForm = true;
    merged.LoadFromStream(s);
    EXPECT_EQ(merged.umTop, 0);
    // Three rows of 20 px, starting at the first row's top.
    EXPECT_EQ(merged.spHeight(), 60);
    EXPECT_EQ(merged.Memo, (std::vector<std::string>{"same"}));

    page = 1;  // a new page prints the value again
    memo.PlaceOnEndPage(s);
    EXPECT_GT(s.size(), ends[2]);
    EXPECT_TRUE(memo.ValueChanged);
}

// The merge rewrites the first copy's record after other objects' records
// have followed it. A highlight that switches between the copies swaps the
// font, here to one whose name has another length: the rewritten record must
// keep the first copy's font (and so its length), and the records behind it
// must read back untouched.
TEST_F(MemoTest, MergeAcrossAHighlightSwitchKeepsTheRecordsBehindIt)
{
    struct Case {
        const char* name;
        std::vector<int> highlighted;  // the highlight condition's value per row
    };
    const Case cases[] = {
        {"first row highlighted", {1, 0, 0}},
        {"later rows highlighted", {0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKSMemoView memo;
        setTestFont(memo);
        memo.ParentReport = &report;
        memo.SetspWidth(100);
        memo.SetspHeight(20);
        memo.RepeatedOptions.SuppressRepeated = true;
        memo.RepeatedOptions.MergeRepeated = true;
        memo.Highlight.Condition = "hot";
        memo.Highlight.Font = memo.Font;
        memo.Highlight.Font.setName("A Much Longer Highlight Face");
        memo.CurrentPageNo = [] { return 0; };
        memo.Memo = {"same"};
        // A second object whose records follow each of memo's. The rewrite therefore has to land
        // in the middle of the stream, not at its end.
        TKSMemoView next;
        setTestFont(next);
        next.SetspWidth(100);
        next.SetspHeight(20);
        streams::MemoryStream s;
        for (int row = 0; row < 3; ++row) {
            report.values["hot"] = values::Variant(c.highlighted[std::size_t(row)]);
            memo.SetspTop(20 * row);
            memo.PlaceOnEndPage(s);
            next.SetspTop(20 * row);
            next.Memo = {"next " + std::to_string(row)};
            next.PlaceOnEndPage(s);
        }
        s.seek(0);
        std::vector<std::string> texts;
        std::vector<std::string> faces;
        std::vector<int> heights;
        // Each record is a type code byte followed by the object's record. Four records are
        // expected: the merged one and three for next.
        while (s.remaining() > 0) {
            readByte(s);  // type code
            TKSMemoView read;
            read.PreparedForm = true;
            read.LoadFromStream(s);
            texts.push_back(read.Memo.empty() ? "" : read.Memo.front());
            faces.push_back(read.Font.name());
            heights.push_back(read.spHeight());
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"same", "next 0", "next 1", "next 2"}));
        ASSERT_EQ(heights.size(), 4u);
        EXPECT_EQ(heights[0], 60);
        // The rewritten record keeps whichever font the first row used: the longer highlight face
        // when the first row was highlighted, "Test" otherwise.
        EXPECT_EQ(faces[0], c.highlighted[0] ? "A Much Longer Highlight Face" : "Test");
    }
}

} // namespace
