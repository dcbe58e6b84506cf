// Templates the text form is tried on: the sticker's stored template, every
// template file among the tests, and one built here with every kind of record.
#pragma once

#include "core/engine_init.h"
#include "core/report.h"
#include "core/reportpage.h"
#include "graphics/graphic.h"
#include "objects/band.h"
#include "objects/barcode.h"
#include "objects/calcmemo.h"
#include "objects/memo.h"
#include "objects/outline.h"
#include "objects/picture.h"
#include "objects/shape.h"
#include "objects/subreport.h"
#include "platform/gbk.h"
#include "streams/stream.h"
#include "streams/streamio.h"
#include "support/gui_app.h"

#include <QImage>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace template_sources {

// Creates the GUI application first and then initialises the engine, in that order. Call it before
// any of the builders below.
inline void setUpEngine()
{
    ensureGuiApp();
    InitTabellomatics();
}

// Reads the whole file as raw bytes, with no newline translation. A file that cannot be opened
// gives an empty string, because the stream inserts nothing.
inline std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The bytes of ReportData behind their 32-bit count in the program's form.
inline std::string stickerTemplate()
{
    // The form is read as text. The template sits there as hex digits between "ReportData = {" and
    // the next closing brace.
    const std::string form = fileBytes(TK_SOURCE_DIR "/resources/app/form1.dfm");
    const std::size_t open = form.find("ReportData = {");
    const std::size_t close = form.find('}', open);
    std::string bytes;
    int high = -1;
    // 14 is the length of "ReportData = {", so i starts just after the brace. If the key is
    // absent, open is npos, the loop never runs and the result is empty.
    for (std::size_t i = open + 14; open != std::string::npos && i < close; ++i) {
        const char c = form[i];
        // Only digits and upper-case A to F count. Spaces, line breaks and anything else are
        // skipped, so hex wrapped over many lines decodes the same.
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            continue;
        // Digits pair up as high then low: "3F" gives 3*16+15 = 63. A last digit without a partner
        // is dropped.
        if (high < 0) {
            high = digit;
        } else {
            bytes += static_cast<char>(high * 16 + digit);
            high = -1;
        }
    }
    // The first four bytes are the count and are cut off. Four bytes or fewer give an empty
    // string.
    return bytes.size() > 4 ? bytes.substr(4) : std::string();
}

inline std::string saved(const TKSReport& report)
{
    // Serialises into memory, giving the same bytes a saved template file would hold.
    streams::MemoryStream s;
    report.SaveToStream(s);
    return s.toString();
}

inline std::unique_ptr<graphics::Graphic> smallPicture(graphics::GraphicKind kind)
{
    // A 6 by 4 red image is enough to give the graphic content of the requested kind.
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    auto graphic = std::make_unique<graphics::Graphic>(kind);
    graphic->assignImage(image);
    return graphic;
}

// A template with every page kind, every object kind and band type, fonts,
// highlights, event bindings, pictures, engine text that is no ASCII, a
// script and both dictionary lists.
inline std::string everyKindTemplate()
{
    TKSReport report;
    report.ReportInfo = {platform::utf8ToGbk("标题"), "two", "", "", "five"};
    report.Script = {"procedure Main;", "begin", platform::utf8ToGbk("  Memo1.Memo.Text := '开业';"), "end;"};
    report.ReportFlags = 1;
    report.PageOrder = ksPagePerPage;
    report.Taoda = true;
    auto page = std::make_unique<TKSReportPage>(9, 2970, 2100, 7, kspoLandscape);
    page->SetName("Page1");
    page->SetColumnCount(2);
    page->SetEventBinding("OnBeginPage", "PageStarts");
    page->BackPicture = smallPicture(graphics::GraphicKind::Bitmap);
    // The reference stays valid after the move below, because moving the unique_ptr does not move
    // the page it owns.
    TKSReportPage& p1 = *page;
    // ParentReport is set before the page is added, for the dialog page as well.
    page->ParentReport = &report;
    report.Pages.Add(std::move(page));
    auto dialog = std::make_unique<TKSDialogPage>();
    dialog->SetName("Dialog1");
    dialog->Caption = platform::utf8ToGbk("询问");
    dialog->SetEventBinding("OnActivate", "Asked");
    dialog->ParentReport = &report;
    report.Pages.Add(std::move(dialog));

    // One band of each type value from ksbtReportTitle up to, but not including, ksbtNone. Top is
    // type*10000 and height is 9000, so bands never overlap: type 3 spans 30000 to 39000.
    for (int type = ksbtReportTitle; type < ksbtNone; ++type) {
        TKSBand& band = p1.Adopt(CreateBand(type));
        band.SetName("Band" + std::to_string(type));
        band.umTop = type * 10000;
        band.umHeight = 9000;
    }
    TKSMemoView& memo = p1.Adopt(std::make_unique<TKSMemoView>());
    memo.SetName("Memo1");
    memo.umLeft = 500;
    memo.umWidth = 30000;
    memo.umHeight = 5000;
    // Three lines: GBK text with a field reference, an empty line, and a line holding a tab and a
    // control byte, all for the text form to carry.
    memo.Memo = {platform::utf8ToGbk("[Orders.customer] 元"), "", std::string("tab\tand\x01")};
    memo.Font.setName("\xCB\xCE\xCC\xE5");
    memo.Font.setStyle(graphics::fsBold | graphics::fsItalic);
    memo.HAlign = kshCenter;
    memo.Highlight.Condition = "Value > 5";
    memo.SetEventBinding("OnBeforePrint", "MemoPrints");
    memo.Url = "https://example.com/'quoted'";
    TKSMemoView& unnamed = p1.Adopt(std::make_unique<TKSMemoView>());
    unnamed.SetName("\xB1\xB8\xD7\xA2");  // 备注: a name that is no identifier
    TKSCalcMemoView& calc = p1.Adopt(std::make_unique<TKSCalcMemoView>());
    calc.SetName("Total");
    calc.CalcOptions.CalcType = ksdcCount;
    // "Band6" is the name the loop above gave to the band of type value 6.
    calc.CalcOptions.AggrBandName = "Band6";
    TKSPictureView& picture = p1.Adopt(std::make_unique<TKSPictureView>());
    picture.SetName("Picture1");
    picture.Picture = smallPicture(graphics::GraphicKind::Jpeg);
    TKSShapeView& shape = p1.Adopt(std::make_unique<TKSShapeView>());
    shape.SetName("Shape1");
    shape.Shape = ksskEllipse;
    TKSSubReportView& sub = p1.Adopt(std::make_unique<TKSSubReportView>());
    sub.SetName("Sub1");
    sub.SubPage = 1;
    // The outline gets a caption but no SetName call.
    TKSOutlineView& outline = p1.Adopt(std::make_unique<TKSOutlineView>());
    outline.OutlineCaption = "Chapter";
    TKSBarCodeView& code = p1.Adopt(std::make_unique<TKSBarCodeView>());
    code.SetName("Code1");
    code.Symbology = ksbcCode128;
    // The second variable's "Data.Name" uses "Data", the alias defined on the next line.
    report.Dictionary.Variables = {{"Total", 5, "1.5"}, {"Name", 256, "Data.Name"}};
    report.Dictionary.FieldAliases = {{"Data", 256, "Table1"}};
    // The bytes are taken while the report is still alive, and the returned string outlives it.
    return saved(report);
}

// Every template file among the tests (name, bytes).
inline std::vector<std::pair<std::string, std::string>> fixtureTemplates()
{
    std::vector<std::pair<std::string, std::string>> templates;
    // Walks the whole tests folder. The extension match is exact, so ".KSF" is not taken. Order
    // follows the directory walk, and files with one name in different folders both appear under
    // that name.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TK_SOURCE_DIR "/tests"))
        if (entry.path().extension() == ".ksf")
            templates.emplace_back(entry.path().filename().string(), fileBytes(entry.path()));
    return templates;
}

} // namespace template_sources
