// Text side of views: bracket expansion, placing on a prepared page, named
// values for the script, automatic names and alignment inside bands.
#include "objects/band.h"
#include "objects/custompage.h"
#include "objects/shape.h"
#include "view_fake_report.h"

#include "streams/streamio.h"
#include "streams/units.h"

#include <gtest/gtest.h>

namespace {

class ViewText : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The keys are the exact bracket contents ExpandText passes on, quotes included, because
        // the fake looks them up verbatim.
        report.values["x"] = values::Variant(5);
        report.values["a[1]"] = values::Variant("A1");
        report.values["\"]\""] = values::Variant("quoted");
        report.values["'['"] = values::Variant("single");
        report.values["y"] = values::Variant("[x]");
        // The CRLF in this value later becomes two Memo1 lines when the view is placed on a page.
        report.values["s"] = values::Variant("two\r\nlines");
        // The view reaches the report only through this pointer; tests that swap in another report
        // set it again.
        view.ParentReport = &report;
    }
    FakeReport report;
    TKSReportView view;
};

} // namespace

TEST_F(ViewText, ExpandTextCases)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a [x] b", "a 5 b"},
        {"no brackets", "no brackets"},
        {"[x][x]", "55"},
        {"[a[1]]!", "A1!"},                  // nested brackets
        {"<[\"]\"]>", "<quoted>"},           // a closing bracket inside double quotes
        {"<['[']>", "<single>"},             // an opening bracket inside single quotes
        {"[y]", "[x]"},                      // a result is never expanded again
        {"[unknown] end", " end"},           // unknown names are Null: empty output
        {"abc[", "abc"},                     // a bracket at the very end
        {"[xq", "5"},                        // unclosed: the text less its last byte
        {"\xB0[[x]", "\xB0[5"},              // GBK character whose trail byte is "["
        {"\xB0]x", "\xB0]x"},                // ... or "]"
        {"[x]\xD6\xD0", "5\xD6\xD0"},
    };
    // Worked case: in "[xq" the unclosed text "xq" loses its last byte, so "x" is evaluated and 5
    // comes out. In "\xB0[[x]" the lead byte 0xB0 and the first "[" form one character and are
    // copied, so only "[x]" expands.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(view.ExpandText(in), out) << in;
    EXPECT_FALSE(report.expanding) << "flag cleared after expanding";
    EXPECT_GT(report.expandingCalls, 0);
}

TEST_F(ViewText, EvaluationErrorsClearTheFlag)
{
    // Only evaluation is overridden; the flag must still end false, so ExpandText has to clear it
    // when the evaluator throws.
    struct Throwing : FakeReport {
        values::Variant EvaluateExpression(TKSReportView&, std::string_view) override
        {
            throw std::runtime_error("bad expression");
        }
    } throwing;
    view.ParentReport = &throwing;
    EXPECT_THROW(view.ExpandText("a [1/] b"), std::runtime_error);
    EXPECT_FALSE(throwing.expanding);
}

TEST_F(ViewText, PlaceOnEndPageWritesExpandedPreparedRecord)
{
    view.Memo = {"v=[x]", "", "[s]"};
    streams::MemoryStream out;
    view.PlaceOnEndPage(out);
    // "[s]" expands to a text with a CRLF, so three Memo lines become four Memo1 lines.
    EXPECT_EQ(view.Memo1, (std::vector<std::string>{"v=5", "", "two", "lines"}));
    // The stream is rewound; the record starts with the add-in type byte and the class name, then
    // the prepared body.
    out.seek(0);
    ASSERT_EQ(readByte(out), ksgtAddIn);
    EXPECT_EQ(readString(out), "TKSReportView");
    TKSReportView back;
    back.PreparedForm = true;
    back.LoadFromStream(out);
    EXPECT_EQ(back.Memo, view.Memo1);

    // With TextOnly set, Memo is copied into Memo1 without expansion.
    view.SetFlag(ksf::TextOnly, true);
    streams::MemoryStream again;
    view.PlaceOnEndPage(again);
    EXPECT_EQ(view.Memo1.front(), "v=[x]");

    // An invisible view writes nothing, so the stream stays empty.
    view.Visible = false;
    streams::MemoryStream none;
    view.PlaceOnEndPage(none);
    EXPECT_EQ(none.size(), 0);
}

TEST_F(ViewText, NamedValuesForTheScript)
{
    values::Variant v;
    view.Memo = {"one", "two"};
    ASSERT_TRUE(view.GetPropValue("MEMO", {}, v));
    EXPECT_EQ(v.toString(), "one\r\ntwo");
    ASSERT_TRUE(view.GetPropValue("VALUE", {}, v));
    EXPECT_EQ(v.toInteger(), 0) << "empty working text without text value";
    view.IsTextValue = true;
    view.GetPropValue("VALUE", {}, v);
    EXPECT_TRUE(v.isString());
    EXPECT_EQ(v.toString(), "");
    view.Memo1 = {"1\x01" "2.5", "x"};
    view.GetPropValue("ASFLOAT", {}, v);
    // The first line "1", byte 1, "2.5" reads as 12.5, so the byte 1 does not split the number.
    EXPECT_DOUBLE_EQ(v.toDouble(), 12.5);
    ASSERT_TRUE(view.SetPropValue("TEXT", values::Variant("a\r\nb")));
    // TEXT splits its value at CRLF into Memo lines.
    EXPECT_EQ(view.Memo, (std::vector<std::string>{"a", "b"}));
    // The arguments are left, top, width and height in screen pixels.
    view.GetPropValue("SETSPBOUNDS", {10, 20, 30, 40}, v);
    EXPECT_EQ(view.spLeft(), 10);
    EXPECT_EQ(view.spHeight(), 40);
    view.GetPropValue("SETFRAMEVISIBLE", {true}, v);
    EXPECT_TRUE(view.BottomFrame.Visible);
    view.SetName("Box7");
    ASSERT_TRUE(view.GetPropValue("NAME", {}, v)) << "published properties by name";
    EXPECT_EQ(v.toString(), "Box7");
}

TEST_F(ViewText, PublishedGeometryUnitsAndRestrictions)
{
    view.umLeft = 26458;  // 100 pixels
    EXPECT_DOUBLE_EQ(view.Left(), 100.0) << "running: screen pixels";
    // In designing mode Left follows the design unit: 26458 stored reads as about 26.458
    // millimetres.
    report.mode = ksdmDesigning;
    setDesignUnit(ksutMillimeters);
    EXPECT_NEAR(view.Left(), 26.458, 0.01);
    // The design unit is global, so it is set back to keep other tests in pixels.
    setDesignUnit(ksutScreenPixels);

    struct Designer : FakeReport {
        // With the designer on, Restrictions take effect: ksrtDontMove blocks SetLeft, but
        // SetWidth still works.
        bool DesignerOn() const override { return true; }
    } designer;
    view.ParentReport = &designer;
    view.Restrictions = ksrtDontMove;
    view.SetLeft(5);
    view.SetWidth(7);
    EXPECT_EQ(view.umLeft, 26458) << "move refused";
    EXPECT_EQ(view.spWidth(), 7) << "size allowed";
}

TEST_F(ViewText, AutomaticNamesTakeTheFirstFreeNumber)
{
    TKSCustomPage page;
    page.ParentReport = &report;
    report.pages.push_back(&page);
    auto first = std::make_unique<TKSShapeView>();
    // The page keeps the object after SetParentPage, so the unique_ptr is released rather than
    // deleting it.
    first->SetParentPage(&page);
    (void)first.release();
    auto third = std::make_unique<TKSShapeView>();
    TKSShapeView* raw = third.get();
    third->SetParentPage(&page);
    (void)third.release();
    // The second shape placed on the page is numbered 2.
    EXPECT_EQ(raw->Name(), "Shape2");
    raw->SetName("Shape3");
    auto next = std::make_unique<TKSShapeView>();
    TKSShapeView* n = next.get();
    next->SetParentPage(&page);
    (void)next.release();
    // After the rename to Shape3, number 2 is free again, so it is reused instead of taking 4.
    EXPECT_EQ(n->Name(), "Shape2");
    EXPECT_EQ(page.Objects().size(), 3u);

    TKSCustomPage other;
    other.ParentReport = &report;
    // Moving a view to another page takes it out of the old page's list and puts it in the new
    // one.
    n->SetParentPage(&other);
    EXPECT_EQ(page.Objects().size(), 2u);
    EXPECT_EQ(other.Objects().size(), 1u);
    EXPECT_EQ(n->ParentPage, &other);
}

TEST_F(ViewText, AlignInBand)
{
    TKSCustomPage page;
    page.PageWidth = 2970;
    // Of 297 mm (PageWidth 2970), two 14 mm margins (14000 each) leave the 269 mm printable.
    page.MarginLeft = page.MarginRight = 14000;  // 269 mm printable
    int pageWidth = page.PrintableWidthPixels();
    EXPECT_EQ(pageWidth, toScreenPixels(269000, ksutMMThousandths));
    view.ParentPage = &page;
    view.SetspWidth(100);

    TKSBandPageHeader header;
    header.umTop = 5000, header.umHeight = 8000;
    TKSBandCrossData cross;
    cross.umLeft = 10000, cross.umWidth = 30000;

    report.band = &header;
    view.BandAlign = ksbaRight;
    // A page header spans the printable width, so right alignment puts the right edge at
    // pageWidth.
    view.AlignInBand(nullptr);
    EXPECT_EQ(view.spLeft() + view.spWidth(), pageWidth);

    report.band = &cross;
    view.AlignInBand(nullptr);
    // A cross band uses its own position instead: left 10000 plus width 30000 gives a right edge
    // of 40000.
    EXPECT_EQ(view.umLeft + view.umWidth, 40000);

    report.band = &header;
    view.BandAlign = ksbaBottom;
    view.umHeight = 3000;
    view.AlignInBand(nullptr);
    // The header's top 5000 plus height 8000, less the view's height 3000, gives a top of 10000.
    EXPECT_EQ(view.umTop, 10000);

    view.BandAlign = ksbaCenter;
    view.AlignInBand(nullptr);
    // Centering a 100-pixel view in the printable width gives (pageWidth - 100) / 2.
    EXPECT_EQ(view.spLeft(), (pageWidth - 100) / 2);

    view.BandAlign = ksbaNone;
    view.SetFlag(ksf::ParentWidth, true);
    view.SetFlag(ksf::ParentHeight, true);
    // ParentWidth and ParentHeight make the view fill the band: left 0 and the full page width,
    // top 5000 and height 8000 from the header.
    view.AlignInBand(nullptr);
    EXPECT_EQ(view.umLeft, 0);
    EXPECT_EQ(view.spWidth(), pageWidth);
    EXPECT_EQ(view.umTop, 5000);
    EXPECT_EQ(view.umHeight, 8000);

    report.band = nullptr;
    view.umLeft = 77;
    view.AlignInBand(nullptr);
    EXPECT_EQ(view.umLeft, 77) << "no band: nothing happens";
}
