// The engine's binding group: report objects, datasets and pages reached from
// scripts, with the sticker script's path to a memo.
#include "data_support.h"

#include "core/engine_init.h"
#include "core/report.h"
#include "core/reportdataset.h"
#include "core/reportpage.h"
#include "graphics/graphic.h"
#include "objects/calcmemo.h"
#include "objects/memo.h"
#include "objects/picture.h"
#include "objects/shape.h"
#include "script/fm.h"

#include <gtest/gtest.h>

namespace {

using values::Variant;

class ScriptBindings : public ::testing::Test {
protected:
    // Initialisation runs once for the whole suite, before its first test.
    static void SetUpTestSuite() { InitTabellomatics(); }
};

// A template page that keeps its objects; its stored record is not needed here.
class TestPage : public TKSCustomPage {
public:
    // The page's stream reading and writing do nothing, so the page serves only as a holder for
    // objects.
    void LoadFromStream(streams::Stream&) override {}
    void SaveToStream(streams::Stream&) const override {}
};

TEST_F(ScriptBindings, EngineObjectsOfAReport)
{
    TKSReport report;
    auto page = std::make_unique<TestPage>();
    page->SetName("Page1");
    auto memo = std::make_unique<TKSMemoView>();
    memo->SetName("Memo1");
    TKSMemoView* memo1 = memo.get();
    page->AddObject(std::move(memo));
    auto picture = std::make_unique<TKSPictureView>();
    picture->SetName("Picture1");
    picture->Picture = std::make_unique<graphics::Graphic>(graphics::GraphicKind::Bitmap);
    picture->Picture->loadFromBytes("BM");
    TKSPictureView* picture1 = picture.get();
    page->AddObject(std::move(picture));
    report.Pages.Add(std::move(page));

    // Each call replaces the interpreter's source and runs it, returning the script's Result.
    auto run = [&](const std::string& body) {
        report.Interpreter().setSource(body);
        return report.Interpreter().Run();
    };
    // The sticker script's statement, with the edit's text as a literal.
    run("begin Memo1.Memo.Text := 'A' + Chr(13) + Chr(10) + 'B' end");
    EXPECT_EQ(memo1->Memo, (std::vector<std::string>{"A", "B"}));
    // Text ends every line, the last included, with CR LF.
    EXPECT_EQ(run("begin Memo1.Memo.Add('C'); Result := Memo1.Memo.Text end").toString(), "A\r\nB\r\nC\r\n");

    EXPECT_EQ(run("begin Memo1.spLeft := 96; Result := Memo1.spLeft end").toInteger(), 96);
    // 96 screen pixels are one inch, which is 25400 thousandths of a millimetre.
    EXPECT_EQ(memo1->umLeft, 25400);
    // The lowercase name still finds Memo1, and the missing name gives nil, so Ord adds "1" after
    // the name.
    EXPECT_EQ(run("begin Result := Page1.FindObject('memo1').Name + IntToStr(Ord(Page1.FindObject('none') = nil)) end")
                  .toString(),
              "Memo11");
    EXPECT_EQ(run("var M: TKSMemoView; begin M := TKSMemoView.Create; M.spWidth := 10; Result := M.spWidth; "
                  "M.Free end")
                  .toInteger(),
              10);
    run("begin Picture1.LoadFromFile('/no/such/picture.bmp') end");
    // A failed load leaves no picture at all, even though a bitmap was set before.
    EXPECT_EQ(picture1->Picture, nullptr);
    EXPECT_EQ(run("begin Result := TKSView(Memo1).ClassName end").toString(), "TKSMemoView");

    EXPECT_EQ(run("begin Result := (clInfoBk = $FF000018) and (clNone = clTransparent) and (clNone = $1FFFFFFF) end")
                  .toBool(),
              true);
    // Several constants are folded into one integer so a single check covers their values
    // together.
    EXPECT_EQ(run("begin Result := ksbtNone * 100 + ksutMMThousandths * 10 + ksreCount end").toInteger(), 1732);
    EXPECT_EQ(run("begin Result := ksvBottom * 10 + kshTop end").toInteger(), 23);
}

// Datasets, band data sources and a report page's paper from the script.
// A shape's pen and brush and a picture object's picture are objects of their
// own: scripts change them in place, and the change is what gets drawn.
TEST_F(ScriptBindings, ShapePenBrushAndPictureChangeInPlace)
{
    TKSReport report;
    auto page = std::make_unique<TestPage>();
    page->SetName("Page1");
    auto shape = std::make_unique<TKSShapeView>();
    shape->SetName("Shape1");
    TKSShapeView* shape1 = shape.get();
    page->AddObject(std::move(shape));
    auto picture = std::make_unique<TKSPictureView>();
    picture->SetName("Picture1");
    TKSPictureView* picture1 = picture.get();
    page->AddObject(std::move(picture));
    report.Pages.Add(std::move(page));

    report.Interpreter().setSource(
        "var P: TPen; B: TBitmap;\n"
        "begin\n"
        "  P := Shape1.Pen; P.Color := clRed; P.Width := 4; Shape1.Brush.Style := bsCross;\n"
        "  B := TBitmap.Create; B.Width := 3; B.Height := 2;\n"
        "  B.Canvas.Brush.Color := clBlue; B.Canvas.FillRect(Rect(0, 0, 3, 2));\n"
        "  Picture1.Picture.Assign(B); B.Free;\n"
        "  Result := Picture1.Picture.Width\n"
        "end");
    EXPECT_EQ(report.Interpreter().Run().toInteger(), 3);
    EXPECT_EQ(shape1->Pen.color, graphics::clRed);
    EXPECT_EQ(shape1->Pen.width, 4);
    EXPECT_EQ(shape1->Brush.style, graphics::BrushStyle::Cross);
    ASSERT_TRUE(picture1->Picture);
    EXPECT_EQ(picture1->Picture->kind(), graphics::GraphicKind::Bitmap);
    ASSERT_TRUE(picture1->Picture->drawable());
    // The mask drops the alpha byte, leaving the blue fill colour.
    EXPECT_EQ(picture1->Picture->image().pixel(2, 1) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(ScriptBindings, EngineDatasetsAndPaper)
{
    objectmodel::Component host;
    host.setName("Host");
    auto* report = new TKSReport(&host);
    auto* data = new TKSUserDataset(&host);
    data->setName("Data1");
    // The range ends after a count of 3, so the dataset yields records 0, 1 and 2.
    data->RangeEnd = ksreCount;
    data->RangeEndCount = 3;
    // Each field value is "row" followed by the current record number, and the field "Empty" gives
    // a null value.
    data->OnGetFieldValue.code = [data](objectmodel::Object*, objectmodel::EventArgs& args) {
        if (args[0].toString() == "Empty")
            args[1] = Variant();
        else
            args[1] = Variant("row" + std::to_string(data->RecordNo));
    };
    auto page = std::make_unique<TKSReportPage>();
    page->SetName("Page1");
    TKSReportPage* page1 = page.get();
    page->ParentReport = report;
    report->Pages.Add(std::move(page));
    auto run = [&](const std::string& body) {
        report->Interpreter().setSource(body);
        return report->Interpreter().Run();
    };
    // Each pass appends the field value and then the record number, for example "row0" and "0",
    // giving "row00".
    EXPECT_EQ(run("var S: string; begin Data1.First; while not Data1.Eof do begin S := S + Data1.FieldValue('X') + "
                  "IntToStr(Data1.RecordNo); Data1.Next end; Result := S end")
                  .toString(),
              "row00row11row22");
    // Active gives 100 and the null "Empty" field gives 10; X is not a blob field, so it adds 0.
    EXPECT_EQ(run("begin Result := Ord(Data1.Active) * 100 + Ord(Data1.FieldIsNull('Empty')) * 10 + "
                  "Ord(Data1.IsBlobField('X')) end")
                  .toInteger(),
              110);

    // As the expectations show, 1000 becomes the width, 2000 the height and 7 the bin, with
    // landscape orientation.
    run("begin Page1.ChangePaper(256, 1000, 1, 7, 2000) end");
    EXPECT_EQ(page1->PageSize, 256);
    EXPECT_EQ(page1->PageWidth, 1000);
    EXPECT_EQ(page1->PageHeight, 2000);
    EXPECT_EQ(page1->PageOrientation, kspoLandscape);
    EXPECT_EQ(page1->PageBin, 7);
    run("begin Page1.LoadFromFile('/no/such/background.bmp') end");
    EXPECT_EQ(page1->BackPicture, nullptr);
}

TEST_F(ScriptBindings, DataSourceDatasetFromTheScript)
{
    data_test::DataFiles files;
    // Row a has a two-byte blob and row b a null blob; the query orders them a then b.
    const std::string db = files.sqlite("pics.db", {"CREATE TABLE p (name TEXT, pic BLOB)",
                                                    "INSERT INTO p VALUES ('a', x'00FF'), ('b', NULL)"});
    objectmodel::Component host;
    auto* report = new TKSReport(&host);
    data_test::addQuery(host, "Pics", db, "SELECT name, pic FROM p ORDER BY name");
    report->Interpreter().setSource(
        "var S: string; begin Pics.First; while not Pics.Eof do begin S := S + Pics.FieldValue('name') + "
        "IntToStr(Ord(Pics.FieldIsNull('pic'))) + IntToStr(Pics.RecordNo); Pics.Next end; "
        "Result := S + IntToStr(Ord(Pics.IsBlobField('pic'))) + IntToStr(Ord(Pics.IsBlobField('name'))) end");
    // Each row gives its name, then its blob's null flag, then its record number: "a00" and "b11".
    // Then come 1 for pic being a blob field and 0 for name.
    EXPECT_EQ(report->Interpreter().Run().toString(), "a00b1110");
}

TEST_F(ScriptBindings, CalculatedObjectValueAndReset)
{
    TKSReport report;
    auto page = std::make_unique<TestPage>();
    page->SetName("Page1");
    auto calc = std::make_unique<TKSCalcMemoView>();
    calc->SetName("Total1");
    TKSCalcMemoView* total = calc.get();
    page->AddObject(std::move(calc));
    report.Pages.Add(std::move(page));
    total->Value = 12.5;
    total->Initialised = true;
    // The script reads Value before calling Reset, so Result holds 12.5 while the object is left
    // at zero and uninitialised.
    report.Interpreter().setSource("begin Result := Total1.Value; Total1.Reset end");
    EXPECT_EQ(report.Interpreter().Run().toDouble(), 12.5);
    EXPECT_EQ(total->Value, 0.0);
    EXPECT_FALSE(total->Initialised);
}

} // namespace
