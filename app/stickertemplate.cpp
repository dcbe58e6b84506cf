// The sticker sheet: a landscape A4 page whose report title band holds the
// advertisement, the address and phone lines inside four frame lines, and
// 28 strips below carrying the phone number turned on its side.
#include "stickertemplate.h"

#include "core/report.h"
#include "core/reportpage.h"
#include "objects/band.h"
#include "objects/memo.h"
#include "objects/shape.h"
#include "streams/stream.h"

#include <memory>

namespace {

// Face names as the engine stores them (GBK).
constexpr const char* kSongTi = "\xCB\xCE\xCC\xE5";  // 宋体
constexpr const char* kHeiTi = "\xBA\xDA\xCC\xE5";   // 黑体

// Every view placed below gets this as both its left and its top gap.
constexpr int kGap = 529;  // 2 pixels

struct Box {
    int left, top, width, height;
};

// Sets the box, gaps and flags, then hands the view to the page. The reference v is taken before
// the move and stays on the same object, so the name can be set after the page holds it.
template <class T>
T& place(TKSCustomPage& page, std::unique_ptr<T> view, const char* name, Box box, std::uint32_t flags)
{
    T& v = *view;
    v.umLeft = box.left;
    v.umTop = box.top;
    v.umWidth = box.width;
    v.umHeight = box.height;
    v.umGapLeft = v.umGapTop = kGap;
    v.Flags = flags;
    page.Adopt(std::move(view));
    v.SetName(name);
    return v;
}

graphics::Font textFont(const char* face, int pixelHeight)
{
    graphics::Font font;
    font.setName(face);
    // The height is passed negated; callers give the character height in pixels, for example 29
    // for the strips.
    font.setHeight(-pixelHeight);
    font.setStyle(graphics::fsBold);
    font.setColor(graphics::clBlack);
    font.setCharset(134);
    return font;
}

TKSReportPage& addPage(TKSReport& report)
{
    auto page = std::make_unique<TKSReportPage>(9, 2970, 2100, kDefaultPaperBin, kspoLandscape);
    TKSReportPage& p = *page;
    p.SetName("Page1");
    p.MarginLeft = p.MarginRight = 14000;
    p.MarginTop = p.MarginBottom = 15000;
    // The page is linked to the report before the report's page list takes ownership of it.
    page->ParentReport = &report;
    report.Pages.Add(std::move(page));
    return p;
}

void addTitleBand(TKSReportPage& page)
{
    using namespace ksf;
    // The band ends at 1058 + 176213 = 177271, exactly where the strips end: 122767 + 54504 =
    // 177271.
    place(page, std::make_unique<TKSBandReportTitle>(), "ReportTitle1", {0, 1058, 269082, 176213},
          PrintFrame | Printable | ksbf::PrintColumnFirst);
}

void addStrips(TKSReportPage& page)
{
    using namespace ksf;
    // For i < 20, left = 1058 + 9525·i, so strip 19 sits at 182033. Strips 20 to 27 start at
    // 191294 instead of 191558.
    for (int i = 0; i < 28; ++i) {
        // Twenty strips on a 36-pixel grid, eight more one pixel to the left
        // of it, as the sheet was laid out by hand.
        int left = i < 20 ? 1058 + 9525 * i : 191294 + 9525 * (i - 20);
        // Strip 9 sits at 86784 rather than the grid's 1058 + 9525·9 = 86783.
        if (i == 9)
            left = 86784;
        // The strips are named Memo4 to Memo31, the range the script's loop fills from Edit3; the
        // tear line measures from Memo4.
        const std::string name = "Memo" + std::to_string(4 + i);
        // TextOnly: the typed phone number prints as typed, brackets and all.
        auto& memo = place(page, std::make_unique<TKSMemoView>(), name.c_str(), {left, 122767, 9525, 54504},
                           Stretched | PrintFrame | Printable | HideZeros | TextOnly);
        // All four frame sides are made visible, solid and black at the default width, so every
        // strip prints as a closed box.
        for (int side = 0; side < 4; ++side) {
            TKSFrameLine& frame = memo.Frame(side);
            frame.Visible = true;
            frame.Style = graphics::PenStyle::Solid;
            frame.Color = graphics::clBlack;
            frame.umWidth = TKSFrameLine::kDefaultWidth;
        }
        memo.Font = textFont(kHeiTi, 29);
        memo.HAlign = kshCenter;
        memo.VAlign = ksvCenter;
        // The strip is 54504 tall and only 9525 wide, so the text is turned 270 degrees to run
        // along its length.
        memo.RotationType = ksrt270;
        // The sample number shows only until the script replaces it with the typed phone.
        memo.Memo = {std::string(kSamplePhoneNumber)};
    }
}

void addTextLines(TKSReportPage& page)
{
    using namespace ksf;
    struct Line {
        const char* name;
        int top, height;
        const char* face;
        int pixelHeight;
        const char* text;
    };
    // The texts 123, 234 and 345 are placeholders; the script overwrites Memo1 to Memo3 when the
    // report is prepared.
    const Line lines[] = {
        {"Memo1", 12700, 24871, kSongTi, 96, "123"},  // advertisement
        {"Memo2", 47625, 17463, kHeiTi, 64, "234"},   // address
        {"Memo3", 74083, 16404, kSongTi, 64, "345"},  // phone
    };
    for (const Line& line : lines) {
        // TextOnly: what the shop owner types is text, never an expression to run.
        auto& memo = place(page, std::make_unique<TKSMemoView>(), line.name, {4233, line.top, 260351, line.height},
                           StretchedMax | PrintFrame | Printable | HideZeros | TextOnly);
        memo.Font = textFont(line.face, line.pixelHeight);
        memo.HAlign = kshCenter;
        memo.VAlign = ksvTop;
        memo.Memo = {line.text};
    }
}

void addFrameLines(TKSReportPage& page)
{
    struct Line {
        const char* name;
        TKSShapeType shape;
        Box box;
    };
    // The vertical lines start at 10054 = 9525 + 529, just under the top line. Shape4 stands at
    // 1852 + 264584 = 266436, the right end of the horizontal lines.
    const Line lines[] = {
        {"Shape1", ksHorLine, {1852, 9525, 264584, 529}},
        {"Shape2", ksHorLine, {1852, 104775, 264584, 529}},
        {"Shape3", ksRightAndLeft, {2117, 10054, 0, 94721}},
        {"Shape4", ksRightAndLeft, {266436, 10054, 0, 94986}},
    };
    for (const Line& line : lines) {
        auto& shape = place(page, std::make_unique<TKSShapeView>(), line.name, line.box,
                            ksf::PrintFrame | ksf::Printable);
        shape.Shape = line.shape;
        shape.Pen = graphics::Pen{};  // black, solid, 1 pixel, copy
        shape.Brush = graphics::Brush{graphics::clWhite, graphics::BrushStyle::Horizontal};
    }
}

std::vector<std::string> stickerScript()
{
    // Memo2 and Memo3 take the captioned hidden fields Edit4 and Edit5, not the typed address and
    // phone.
    std::vector<std::string> script = {"unit Report;", "", "interface", "", "implementation", "",
                                       "procedure Main;", "begin",
                                       "Memo1.Memo.Text := Form1.Edit1.Text;",
                                       "Memo2.Memo.Text := Form1.Edit4.Text;",
                                       "Memo3.Memo.Text := Form1.Edit5.Text;"};
    // i runs from 4 to 31, so all 28 strips get Edit3's text.
    for (int i = 4; i <= 31; ++i)
        script.push_back("Memo" + std::to_string(i) + ".Memo.Text := Form1.Edit3.Text;");
    script.insert(script.end(), {"end;", "", "end."});
    return script;
}

} // namespace

void BuildStickerTemplate(TKSReport& report)
{
    // Each page's objects are cleared before the page list itself, and the settings below are then
    // reset. The result does not depend on what the report held before.
    for (int i = 0; i < report.Pages.Count(); ++i)
        report.Pages.Page(i)->ClearObjects();
    report.Pages.Clear();
    report.Dictionary.Clear();
    report.ReportInfo = {"Tearvello", "", "", "", ""};
    report.ColorPrint = true;
    report.mmPrintOffsetTop = report.mmPrintOffsetLeft = 0;
    report.PageOrder = ksReportPerReport;
    report.Taoda = false;
    report.SetDoublePass(false);
    report.SelectPrinter("Default Printer");
    report.ReportFlags = 0;
    report.SetStrictNulls(false);
    report.Script = stickerScript();

    TKSReportPage& page = addPage(report);
    addTitleBand(page);
    addStrips(page);
    addTextLines(page);
    addFrameLines(page);
}

// The template is built in a fresh local report and returned as that report's saved stream text.
std::string StickerTemplateStream()
{
    TKSReport report;
    BuildStickerTemplate(report);
    streams::MemoryStream s;
    report.SaveToStream(s);
    return s.toString();
}
