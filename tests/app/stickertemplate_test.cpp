// The stored sticker template: the form data holds exactly the sheet described
// in code, and that sheet has the header, page and objects the program prints.
#include "formdata.h"
#include "stickertemplate.h"

#include "core/engine_init.h"
#include "core/report.h"
#include "core/reportpage.h"
#include "objects/band.h"
#include "objects/memo.h"
#include "objects/shape.h"
#include "streams/streamio.h"

#include <gtest/gtest.h>

namespace {

// The bytes of ReportData behind its 32-bit count, from the embedded form text.
std::string storedTemplate()
{
    // Reads the form text that carries the stored sheet as hex digits between "ReportData = {" and
    // the next closing brace.
    const std::string form = EmbeddedFormText("form1.dfm");
    const std::size_t open = form.find("ReportData = {");
    // If the opening text is not found, open is npos and this search also returns npos, so the
    // single check below covers both misses.
    const std::size_t close = form.find('}', open);
    if (open == std::string::npos || close == std::string::npos)
        return {};
    std::string bytes;
    int high = -1;
    // The offset 14 is the length of "ReportData = {", so the scan starts just past the brace.
    for (std::size_t i = open + 14; i < close; ++i) {
        const char c = form[i];
        // Only the digits 0-9 and uppercase A-F count; spaces, line breaks and any other
        // characters are skipped, so the hex may be wrapped over many lines.
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            continue;
        // Digits pair up into one byte, high digit first: "4A" gives 4*16+10 = 74. A final
        // unpaired digit is dropped.
        if (high < 0) {
            high = digit;
        } else {
            bytes += static_cast<char>(high * 16 + digit);
            high = -1;
        }
    }
    // The four leading bytes are the count, so anything shorter cannot hold a template.
    if (bytes.size() < 4)
        return {};
    streams::MemoryStream s(bytes);
    const std::int32_t count = readInteger(s);
    // The count must equal the bytes that follow it; for 104 bytes it must read 100. Then only
    // those 100 bytes are returned. Any mismatch gives an empty string, which SetUp reports.
    return count == static_cast<std::int32_t>(bytes.size() - 4) ? bytes.substr(4) : std::string();
}

class StickerTemplate : public ::testing::Test {
protected:
    // Each test gets a freshly loaded report, so the tests stay independent of each other's
    // changes.
    void SetUp() override
    {
        // The engine is initialised before loading, since the stream names object classes the
        // engine must know.
        InitTabellomatics();
        stored = storedTemplate();
        // An ASSERT in SetUp ends the test here, so no test body runs on an empty or unloaded
        // template.
        ASSERT_FALSE(stored.empty()) << "form1.dfm holds no template with a matching count";
        streams::MemoryStream s(stored);
        report.LoadFromStream(s);
        ASSERT_FALSE(report.ErrorFlag) << report.ErrorText;
        ASSERT_EQ(report.Pages.Count(), 1);
        // The page is looked up as a report page; the ASSERT below stops the test when it is
        // another kind.
        page = dynamic_cast<TKSReportPage*>(report.Pages.Page(0));
        ASSERT_NE(page, nullptr);
    }

    // Looks up a page object by name and class. The EXPECT records a missing name, but execution
    // goes on, so the throw keeps a null or wrong-class object from being dereferenced; gtest
    // turns the exception into a test failure.
    template <class T>
    T& object(const char* name)
    {
        TKSView* view = page->FindObject(name);
        EXPECT_NE(view, nullptr) << name;
        auto* typed = dynamic_cast<T*>(view);
        if (!typed)
            throw std::runtime_error(std::string(name) + " missing or of another class");
        return *typed;
    }

    std::string stored;
    TKSReport report;
    TKSReportPage* page = nullptr;
};

// The shift is done on an unsigned value, so bit(31) is well defined.
constexpr std::uint32_t bit(int n) { return 1u << n; }

// Geometry in screen pixels (96 per inch): the sheet's layout as drawn,
// independent of the stored thousandths of a millimetre.
struct Pixels {
    int left, top, width, height;
    // The defaulted comparison compares all four fields, so one EXPECT_EQ checks a whole
    // placement.
    bool operator==(const Pixels&) const = default;
};
// Lets gtest print a failed Pixels comparison as "left,top WxH" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Pixels& p)
{
    return out << p.left << "," << p.top << " " << p.width << "x" << p.height;
}
// Reads the screen-pixel accessors, so the layout is checked after rounding from thousandths of a
// millimetre. For example, 1058 / (25400/96) is 4.0, which gives 4.
Pixels pixels(const TKSView& v) { return {v.spLeft(), v.spTop(), v.spWidth(), v.spHeight()}; }

} // namespace

TEST_F(StickerTemplate, FormDataHoldsTheSheetDescribedInCode)
{
    // The stored bytes must equal the stream built in code byte for byte. On failure, the message
    // names the command that rewrites the form.
    EXPECT_EQ(stored, StickerTemplateStream()) << "run: tabellomatics sticker --update-form resources/app/form1.dfm";
    // Saving the loaded report must reproduce the same bytes, so loading loses and adds nothing.
    streams::MemoryStream again;
    report.SaveToStream(again);
    EXPECT_EQ(again.toString(), stored) << "loads back to the same objects";
}

TEST_F(StickerTemplate, Header)
{
    // Reads the raw stream from its start, independent of what LoadFromStream kept.
    streams::MemoryStream s(stored);
    EXPECT_EQ(readString(s), std::string("Tabellomatics Report File 3.0") + '\x1A');
    EXPECT_EQ(readWord(s), 62);
    EXPECT_EQ(report.ReportInfo.ReportTitle, "Tearvello");
    for (const std::string* info : {&report.ReportInfo.ReportInfo2, &report.ReportInfo.ReportInfo3,
                                    &report.ReportInfo.ReportInfo4, &report.ReportInfo.ReportInfo5})
        EXPECT_EQ(*info, "");
    EXPECT_TRUE(report.ColorPrint);
    EXPECT_EQ(report.PageOrder, ksReportPerReport);
    EXPECT_FALSE(report.Taoda);
    EXPECT_FALSE(report.DoublePass());
    EXPECT_EQ(report.StoredPrinterName(), "Default Printer");
    EXPECT_EQ(report.ReportFlags, 0);
    EXPECT_FALSE(report.StrictNulls());
    EXPECT_TRUE(report.Dictionary.Empty());
    // The index works out to size - 46, the 46th byte from the end of the stream.
    EXPECT_EQ(static_cast<std::uint8_t>(stored.at(stored.size() - 1 - 4 - 4 - 35 - 2)), 254)
        << "the dictionary block (empty lists) ends the stream";
}

TEST_F(StickerTemplate, ScriptCopiesTheFieldsIntoTheTexts)
{
    // The whole script is compared line for line, including the blank lines, so order and spacing
    // matter.
    std::vector<std::string> expected = {"unit Report;", "", "interface", "", "implementation", "",
                                         "procedure Main;", "begin", "Memo1.Memo.Text := Form1.Edit1.Text;",
                                         "Memo2.Memo.Text := Form1.Edit4.Text;",
                                         "Memo3.Memo.Text := Form1.Edit5.Text;"};
    // Adds 28 lines, Memo4 to Memo31, all fed from Edit3; with the 11 lines before and the 3
    // after, the script has 42 lines.
    for (int i = 4; i <= 31; ++i)
        expected.push_back("Memo" + std::to_string(i) + ".Memo.Text := Form1.Edit3.Text;");
    expected.insert(expected.end(), {"end;", "", "end."});
    EXPECT_EQ(report.Script, expected);
}

TEST_F(StickerTemplate, Page)
{
    EXPECT_EQ(page->Name(), "Page1");
    EXPECT_TRUE(page->Visible);
    EXPECT_EQ(page->PageSize, 9);
    // The width and height are in tenths of a millimetre, the unit DrawnPage divides by 254 per
    // inch: 2970 is 297 mm and 2100 is 210 mm, wider than tall as the landscape orientation needs.
    EXPECT_EQ(page->PageWidth, 2970);
    EXPECT_EQ(page->PageHeight, 2100);
    EXPECT_EQ(page->PageOrientation, kspoLandscape);
    // Margins are in thousandths of a millimetre, so 14000 is 14 mm and 15000 is 15 mm.
    EXPECT_EQ(page->MarginLeft, 14000);
    EXPECT_EQ(page->MarginTop, 15000);
    EXPECT_EQ(page->MarginRight, 14000);
    EXPECT_EQ(page->MarginBottom, 15000);
    EXPECT_EQ(page->PageBin, 65535);
    EXPECT_FALSE(page->PrintToPrevPage);
    EXPECT_FALSE(page->ResetPageNo);
    EXPECT_FALSE(page->NewPrintJob);
    EXPECT_EQ(page->BackPicture, nullptr);
    EXPECT_EQ(page->BackPictureWidth, -1);
    EXPECT_EQ(page->BackPictureHeight, -1);
    EXPECT_EQ(page->Duplex, ksdpNone);
    EXPECT_FALSE(page->AutoHCenter || page->AutoVCenter);
    EXPECT_EQ(page->ColumnCount(), 1);
    EXPECT_EQ(page->ColumnGap, 0);
    EXPECT_TRUE(page->EventBindings().empty());
    EXPECT_EQ(page->OutlineText(), "");
}

TEST_F(StickerTemplate, ObjectsInStoredOrder)
{
    // The stored order is 1 band, then 28 strips, then 3 text lines and 4 shapes: 36 objects in
    // all.
    std::vector<std::string> names = {"ReportTitle1"};
    for (int i = 4; i <= 31; ++i)
        names.push_back("Memo" + std::to_string(i));
    for (const char* n : {"Memo1", "Memo2", "Memo3", "Shape1", "Shape2", "Shape3", "Shape4"})
        names.push_back(n);
    // Asserting the count first keeps the indexed loop below within the vector.
    ASSERT_EQ(page->Objects().size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const TKSView& v = *page->Objects()[i];
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(v.Name(), names[i]);
        EXPECT_TRUE(v.Visible);
        EXPECT_TRUE(v.EventBindings().empty());
        EXPECT_EQ(v.umGapLeft, 529);
        EXPECT_EQ(v.umGapTop, 529);
        EXPECT_EQ(v.FillColor, graphics::clNone);
        EXPECT_EQ(v.ExpressionDelimiters, "[;]");
        EXPECT_EQ(v.Restrictions, 0);
        // Every object lies inside the report title band, so all print with it.
        EXPECT_GE(v.umTop, 1058);
        // 177271 is the band's top 1058 plus its height 176213, so this is the band's bottom edge.
        EXPECT_LE(v.umTop + v.umHeight, 177271);
    }
}

TEST_F(StickerTemplate, TitleBand)
{
    auto& band = object<TKSBandReportTitle>("ReportTitle1");
    EXPECT_EQ(band.umLeft, 0);
    EXPECT_EQ(band.umTop, 1058);
    EXPECT_EQ(band.umWidth, 269082);
    EXPECT_EQ(band.umHeight, 176213);
    // At 25400/96 thousandths of a millimetre per pixel, 269082 gives 1017.0 and 176213 gives
    // 666.0, so the band is exactly 1017 x 666 pixels.
    EXPECT_EQ(pixels(band), (Pixels{0, 4, 1017, 666}));
    EXPECT_EQ(band.Flags, bit(28) | bit(27) | bit(9));
    EXPECT_EQ(band.umColumnWidth, 52917);
    EXPECT_EQ(band.umColumnGap, 5292);
    EXPECT_EQ(band.Columns, 1);
    EXPECT_EQ(band.LinesPerPage, 0);
    EXPECT_EQ(band.RangeBegin, ksrbDefault);
    EXPECT_EQ(band.RangeEnd, ksreDefault);
    EXPECT_EQ(band.ChildBand(), "");
    EXPECT_EQ(band.DataSetName(), "");
    EXPECT_EQ(band.Font.name(), "MS Sans Serif");
    EXPECT_EQ(band.Font.height(), -11);
    for (int side = 0; side < 4; ++side)
        EXPECT_FALSE(band.Frame(side).Visible);
}

TEST_F(StickerTemplate, Strips)
{
    // Most neighbours are 36 pixels apart, the width 9525 converted (9525 / 264.583 = 36.0). The
    // right group starts at 723 rather than 688 + 36 = 724, because its stored base differs.
    const int lefts[28] = {4, 40, 76, 112, 148, 184, 220, 256, 292, 328, 364, 400, 436, 472,
                           508, 544, 580, 616, 652, 688, 723, 759, 795, 831, 867, 903, 939, 975};
    for (int i = 0; i < 28; ++i) {
        const std::string name = "Memo" + std::to_string(i + 4);
        SCOPED_TRACE(name);
        auto& memo = object<TKSMemoView>(name.c_str());
        EXPECT_EQ(memo.spLeft(), lefts[i]);
        // Strip 9 is stored as 86784, one more than 1058 + 9525*9 = 86783; both round to 328
        // pixels. Strips from 20 on count from 191294, which is 723.0 pixels.
        const int storedLeft = i < 20 ? (i == 9 ? 86784 : 1058 + 9525 * i) : 191294 + 9525 * (i - 20);
        EXPECT_EQ(memo.umLeft, storedLeft);
        EXPECT_EQ(memo.umTop, 122767);
        EXPECT_EQ(memo.umWidth, 9525);
        EXPECT_EQ(memo.umHeight, 54504);
        // Top 122767 and height 54504 are exactly 464 and 206 pixels.
        EXPECT_EQ(pixels(memo), (Pixels{lefts[i], 464, 36, 206}));
        // The original sheet's word is bits 31, 28, 27 and 5; bit 22 (TextOnly)
        // is added so that the typed phone number prints as typed and is
        // never expanded as an expression.
        EXPECT_EQ(memo.Flags, bit(31) | bit(28) | bit(27) | bit(22) | bit(5));
        for (int side = 0; side < 4; ++side) {
            const TKSFrameLine& f = memo.Frame(side);
            EXPECT_TRUE(f.Visible);
            EXPECT_EQ(f.Style, graphics::PenStyle::Solid);
            EXPECT_EQ(f.Color, graphics::clBlack);
            // A frame width of 265 thousandths of a millimetre is about one screen pixel.
            EXPECT_EQ(f.umWidth, 265);
            EXPECT_FALSE(f.DoubleFrame);
        }
        EXPECT_EQ(memo.Font.name(), "\xBA\xDA\xCC\xE5");  // 黑体
        EXPECT_EQ(memo.Font.height(), -29);
        EXPECT_EQ(memo.Font.style(), graphics::fsBold);
        EXPECT_EQ(memo.Font.color(), graphics::clBlack);
        EXPECT_EQ(memo.Font.charset(), 134);
        EXPECT_EQ(memo.HAlign, kshCenter);
        EXPECT_EQ(memo.VAlign, ksvCenter);
        EXPECT_EQ(memo.RotationType, ksrt270);
        EXPECT_EQ(memo.LineSpacing, 2);
        EXPECT_EQ(memo.CharacterSpacing, 0);
        EXPECT_EQ(memo.ScaleFontType, ksstNone);
        ASSERT_EQ(memo.Memo.size(), 1u);
        // The single line must hold digits only; an empty line also passes, since it has no
        // character that is not a digit.
        EXPECT_EQ(memo.Memo[0].find_first_not_of("0123456789"), std::string::npos);
    }
}

TEST_F(StickerTemplate, TextLines)
{
    struct Line {
        const char* name;
        int top, height;
        Pixels px;
        const char* face;
        int pixelHeight;
        const char* text;
    } const lines[] = {
        {"Memo1", 12700, 24871, {16, 48, 984, 94}, "\xCB\xCE\xCC\xE5", 96, "123"},
        {"Memo2", 47625, 17463, {16, 180, 984, 66}, "\xBA\xDA\xCC\xE5", 64, "234"},
        {"Memo3", 74083, 16404, {16, 280, 984, 62}, "\xCB\xCE\xCC\xE5", 64, "345"},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.name);
        auto& memo = object<TKSMemoView>(line.name);
        EXPECT_EQ(memo.umLeft, 4233);
        EXPECT_EQ(memo.umTop, line.top);
        EXPECT_EQ(memo.umWidth, 260351);
        EXPECT_EQ(memo.umHeight, line.height);
        EXPECT_EQ(pixels(memo), line.px);
        // The original sheet's word is bits 28, 27, 16 and 5; bit 22 (TextOnly)
        // is added so that typed texts print as typed (no bracket expansion).
        EXPECT_EQ(memo.Flags, bit(28) | bit(27) | bit(22) | bit(16) | bit(5));
        for (int side = 0; side < 4; ++side)
            EXPECT_FALSE(memo.Frame(side).Visible);
        EXPECT_EQ(memo.Font.name(), line.face);
        // The font height is stored as the negative of the pixel height given in the table.
        EXPECT_EQ(memo.Font.height(), -line.pixelHeight);
        EXPECT_EQ(memo.Font.style(), graphics::fsBold);
        EXPECT_EQ(memo.Font.charset(), 134);
        EXPECT_EQ(memo.HAlign, kshCenter);
        EXPECT_EQ(memo.VAlign, ksvTop);
        EXPECT_EQ(memo.RotationType, ksrtNone);
        EXPECT_EQ(memo.LineSpacing, 2);
        EXPECT_EQ(memo.Memo, std::vector<std::string>{line.text});
    }
}

TEST_F(StickerTemplate, FrameLines)
{
    struct Line {
        const char* name;
        TKSShapeType shape;
        int left, top, width, height;
        Pixels px;
    } const lines[] = {
        {"Shape1", ksHorLine, 1852, 9525, 264584, 529, {7, 36, 1000, 2}},
        {"Shape2", ksHorLine, 1852, 104775, 264584, 529, {7, 396, 1000, 2}},
        {"Shape3", ksRightAndLeft, 2117, 10054, 0, 94721, {8, 38, 0, 358}},
        {"Shape4", ksRightAndLeft, 266436, 10054, 0, 94986, {1007, 38, 0, 359}},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.name);
        auto& shape = object<TKSShapeView>(line.name);
        EXPECT_EQ(shape.Shape, line.shape);
        EXPECT_EQ(shape.umLeft, line.left);
        EXPECT_EQ(shape.umTop, line.top);
        EXPECT_EQ(shape.umWidth, line.width);
        EXPECT_EQ(shape.umHeight, line.height);
        EXPECT_EQ(pixels(shape), line.px);
        EXPECT_EQ(shape.Flags, bit(28) | bit(27));
        EXPECT_EQ(shape.Pen.color, graphics::clBlack);
        EXPECT_EQ(shape.Pen.style, graphics::PenStyle::Solid);
        EXPECT_EQ(shape.Pen.width, 1);
        EXPECT_EQ(shape.Brush.color, graphics::clWhite);
        EXPECT_EQ(static_cast<int>(shape.Brush.style), 2);
    }
}
