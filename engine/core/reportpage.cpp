// TKSReportPage and TKSDialogPage: stored page records (every record version
// on reading), paper selection and the paper's named values.
#include "core/reportpage.h"

#include "core/report.h"
#include "core/report_error.h"
#include "graphics/colors.h"
#include "graphics/picture_record.h"
#include "objects/band.h"
#include "print/printer.h"
#include "streams/streamio.h"
#include "streams/units.h"
#include "values/textutil.h"

#include <cmath>
#include <cstdio>

using objectmodel::ClassInfo;
using values::Variant;

namespace {

// Window styles of a dialog page as its record stores them.
constexpr std::int32_t kBorderStyleDialog = 3;
constexpr std::int32_t kPositionScreenCenter = 4;

int pixelsOfTenths(int tenthsOfMillimetre)
{
    // Page sizes are kept in tenths of a millimetre, and multiplying by 100 gives thousandths. So
    // 2100 tenths (210 mm) are converted as 210000 thousandths.
    return toScreenPixels(static_cast<double>(tenthsOfMillimetre) * 100, ksutMMThousandths);
}

// Converts a screen pixel value into thousandths of a millimetre, the unit in which margins,
// column gap and background position are kept.
int tenthsOfPixels(const Variant& value) { return toMMThousandths(value.toDouble(), ksutScreenPixels); }

} // namespace

const ClassInfo& TKSReportPage::staticClassInfo()
{
    using P = TKSReportPage;
    // The setters clamp stored codes: any orientation other than landscape becomes portrait, and a
    // duplex value outside 0 to ksdpVertical becomes ksdpNone. ColumnCount goes through
    // SetColumnCount. Background position and column gap are shown in the design unit but held in
    // thousandths of a millimetre.
    static const ClassInfo info =
        ClassInfo::define<P>("TKSReportPage", &TKSCustomPage::staticClassInfo())
            .prop("PageSize", &P::PageSize)
            .prop("PageWidth", &P::PageWidth)
            .prop("PageHeight", &P::PageHeight)
            .prop("MarginLeft", &P::MarginLeft)
            .prop("MarginTop", &P::MarginTop)
            .prop("MarginRight", &P::MarginRight)
            .prop("MarginBottom", &P::MarginBottom)
            .prop("PageOrientation", [](const P& p) { return static_cast<int>(p.PageOrientation); },
                  [](P& p, int v) { p.PageOrientation = v == kspoLandscape ? kspoLandscape : kspoPortrait; })
            .prop("PageBin", &P::PageBin)
            .prop("ResetPageNo", &P::ResetPageNo)
            .prop("NewPrintJob", &P::NewPrintJob)
            .prop("Duplex", [](const P& p) { return static_cast<int>(p.Duplex); },
                  [](P& p, int v) { p.Duplex = v >= 0 && v <= ksdpVertical ? TKSDuplex(v) : ksdpNone; })
            .prop("AutoVCenter", &P::AutoVCenter)
            .prop("AutoHCenter", &P::AutoHCenter)
            .prop("ColumnCount", &P::ColumnCount, &P::SetColumnCount)
            .prop("ShowBackPicture", &P::ShowBackPicture)
            .prop("BackPictureLeft", [](const P& p) { return fromMMThousandths(p.BackPictureLeft, designUnit()); },
                  [](P& p, double v) { p.BackPictureLeft = toMMThousandths(v, designUnit()); })
            .prop("BackPictureTop", [](const P& p) { return fromMMThousandths(p.BackPictureTop, designUnit()); },
                  [](P& p, double v) { p.BackPictureTop = toMMThousandths(v, designUnit()); })
            .prop("BackPictureWidth", &P::BackPictureWidth)
            .prop("BackPictureHeight", &P::BackPictureHeight)
            .prop("ColumnGap", [](const P& p) { return fromMMThousandths(p.ColumnGap, designUnit()); },
                  [](P& p, double v) { p.ColumnGap = toMMThousandths(v, designUnit()); });
    return info;
}

TKSReportPage::TKSReportPage()
{
    // 15000 thousandths of a millimetre is 15 mm on each side. The paper then comes from the
    // current printer when it reports a size.
    MarginLeft = MarginTop = MarginRight = MarginBottom = 15000;
    const TKSPrinter& printer = KSPrinter();
    // A printer without a size for its paper (a custom size never set) leaves A4.
    if (printer.PaperWidth() > 0 && printer.PaperHeight() > 0) {
        PageSize = printer.PaperSize();
        PageWidth = printer.PaperWidth();
        PageHeight = printer.PaperHeight();
        PageOrientation = printer.Orientation();
    }
    // Pixel sizes and print metrics follow the paper just chosen, whether it is the printer's or
    // the default.
    updateMetrics();
}

TKSReportPage::TKSReportPage(int paperSize, int paperWidth, int paperHeight, int bin, TKSPageOrientation orientation)
    : TKSReportPage()
{
    // The printer's paper taken by the delegated constructor is replaced by the requested one.
    ChangePaper(paperSize, paperWidth, paperHeight, bin, orientation);
}

TKSReportPage::~TKSReportPage() = default;

void TKSReportPage::SetColumnCount(int count)
{
    // Counts below 1 are ignored and the previous count stays. The upper limit is checked only by
    // checkStoredLayout when a record is loaded.
    if (count >= 1)
        columnCount_ = count;
}

void CheckPaperSize(int widthTenths, int heightTenths, const std::string& pageLabel)
{
    // Sides are in tenths of a millimetre, and each must lie from 1 to kMaxPaperLength. A width of
    // 0 with a height of 2970 fails with a size of "0.0 x 297.0 mm".
    auto sane = [](int tenths) { return tenths >= 1 && tenths <= kMaxPaperLength; };
    if (sane(widthTenths) && sane(heightTenths))
        return;
    char size[96];
    std::snprintf(size, sizeof size, "%.1f x %.1f mm", widthTenths / 10.0, heightTenths / 10.0);
    throw EKSReportError(pageLabel + " has a paper of " + size + ": papers must be 0.1 to "
                         + std::to_string(kMaxPaperLength / 10) + " mm a side");
}

void TKSReportPage::ChangePaper(int paperSize, int paperWidth, int paperHeight, int bin,
                                TKSPageOrientation orientation)
{
    // Sides of 0 or less ask for the size the paper list has for the code.
    const std::string label = "Page \"" + Name() + "\"";
    // Oversized sides are rejected before the printer is asked, so a listed paper code cannot hide
    // them.
    if (paperWidth > kMaxPaperLength || paperHeight > kMaxPaperLength)
        CheckPaperSize(paperWidth, paperHeight, label);
    TKSPrinter& printer = KSPrinter();
    if (printer.Printing()) {
        // The printer keeps its paper while a document is open: take the paper as asked.
        CheckPaperSize(paperWidth, paperHeight, label);
        PageSize = paperSize;
        PageWidth = paperWidth;
        PageHeight = paperHeight;
        PageOrientation = orientation;
        if (bin != kDefaultPaperBin)
            PageBin = bin;
        // Only the page size in pixels is updated here; the rest of PrintMetrics keeps the values
        // of the paper in use.
        PaperWidthPixels = PrintMetrics.PageWidthPixels = PaperWidthInPixels();
        PaperHeightPixels = PrintMetrics.PageHeightPixels = PaperHeightInPixels();
        return;
    }
    printer.SetPrinterInfo(paperSize, paperWidth, paperHeight, false, orientation, bin);
    // A code the printer has no size for is retried as a custom size with the given sides and the
    // default bin.
    if (printer.PaperWidth() <= 0 || printer.PaperHeight() <= 0)
        printer.SetPrinterInfo(kCustomPaperSize, paperWidth, paperHeight, false, orientation, kDefaultPaperBin);
    // The check runs on the size the printer settled on, which for a listed code can differ from
    // the sides asked for.
    CheckPaperSize(printer.PaperWidth(), printer.PaperHeight(), label);
    PageSize = printer.PaperSize();
    PageWidth = printer.PaperWidth();
    PageHeight = printer.PaperHeight();
    PageOrientation = printer.Orientation();
    // A bin is taken only when one was asked for. The printer's choice is kept, and a negative
    // answer falls back to the default bin.
    if (bin != kDefaultPaperBin)
        PageBin = printer.Bin() < 0 ? kDefaultPaperBin : printer.Bin();
    updateMetrics();
}

// Both pixel sizes come from the sides in tenths of a millimetre through pixelsOfTenths.
int TKSReportPage::PaperWidthInPixels() const { return pixelsOfTenths(PageWidth); }
int TKSReportPage::PaperHeightInPixels() const { return pixelsOfTenths(PageHeight); }

void TKSReportPage::updateMetrics()
{
    PaperWidthPixels = PaperWidthInPixels();
    PaperHeightPixels = PaperHeightInPixels();
    KSPrinter().FillPrintMetrics(PrintMetrics);
}

void TKSReportPage::LoadFromStream(streams::Stream& s)
{
    // Fields are read in the order SaveToStream writes them. Fields added by later record versions
    // get their defaults first, so version 0 loads with no centering, one column and no gap; each
    // threshold from 1 to 4 adds its fields.
    const std::uint16_t version = readWord(s);
    SetName(readString(s));
    Visible = readBoolean(s);
    const int size = readInteger(s);
    const int width = readInteger(s);
    const int height = readInteger(s);
    for (int* margin : {&MarginLeft, &MarginTop, &MarginRight, &MarginBottom})
        *margin = readInteger(s);
    // Any byte other than landscape loads as portrait, and a duplex byte past ksdpVertical loads
    // as ksdpNone.
    const auto orientation = readByte(s) == kspoLandscape ? kspoLandscape : kspoPortrait;
    PrintToPrevPage = readBoolean(s);
    const int bin = readInteger(s);
    ResetPageNo = readBoolean(s);
    NewPrintJob = readBoolean(s);
    BackPicture = readPicture(s);
    for (int* v : {&BackPictureLeft, &BackPictureTop, &BackPictureWidth, &BackPictureHeight})
        *v = readInteger(s);
    const std::uint8_t duplex = readByte(s);
    Duplex = duplex <= ksdpVertical ? TKSDuplex(duplex) : ksdpNone;
    AutoVCenter = AutoHCenter = false;
    Reserved = 0;
    columnCount_ = 1;
    ColumnGap = 0;
    if (version >= 1) {
        AutoVCenter = readBoolean(s);
        AutoHCenter = readBoolean(s);
        Reserved = readWord(s);
    }
    if (version >= 2) {
        SetColumnCount(readInteger(s));
        ColumnGap = readInteger(s);
    }
    if (version >= 3)
        ReadEventBindings(s);
    if (version >= 4)
        SetOutlineText(readString(s));
    // Stored lengths are checked before ChangePaper, so a damaged record throws EKSReportError
    // before anything reaches the printer.
    checkStoredLayout();
    // Set first because ChangePaper leaves PageBin alone when the stored bin is the default one.
    PageBin = bin;
    ChangePaper(size, width, height, bin, orientation);
}

void TKSReportPage::checkStoredLayout() const
{
    // Lengths beyond the largest paper come from damaged records; the page
    // builder's sums of them would overflow.
    constexpr int kMost = kMaxPaperLength * 100;  // thousandths of a millimetre
    // Margins and column gap are in thousandths of a millimetre and may be negative down to the
    // same bound. The column count needs only its upper limit here, because SetColumnCount already
    // refused values below 1.
    auto sane = [](int length) { return length >= -kMost && length <= kMost; };
    if (sane(MarginLeft) && sane(MarginTop) && sane(MarginRight) && sane(MarginBottom) && sane(ColumnGap) &&
        columnCount_ <= kMaxColumns)
        return;
    throw EKSReportError("Page \"" + Name() + "\" has margins, a column gap or a column count out of range ("
                         + std::to_string(kMaxPaperLength / 10) + " mm, " + std::to_string(kMaxColumns)
                         + " columns at most)");
}

void TKSReportPage::SaveToStream(streams::Stream& s) const
{
    // Always writes the current record version with every versioned field, in the order
    // LoadFromStream reads them.
    writeWord(s, kRecordVersion);
    writeString(s, Name());
    writeBoolean(s, Visible);
    writeInteger(s, PageSize);
    writeInteger(s, PageWidth);
    writeInteger(s, PageHeight);
    for (int margin : {MarginLeft, MarginTop, MarginRight, MarginBottom})
        writeInteger(s, margin);
    writeByte(s, PageOrientation);
    writeBoolean(s, PrintToPrevPage);
    writeInteger(s, PageBin);
    writeBoolean(s, ResetPageNo);
    writeBoolean(s, NewPrintJob);
    writePicture(s, BackPicture.get());
    for (int v : {BackPictureLeft, BackPictureTop, BackPictureWidth, BackPictureHeight})
        writeInteger(s, v);
    writeByte(s, Duplex);
    writeBoolean(s, AutoVCenter);
    writeBoolean(s, AutoHCenter);
    writeWord(s, Reserved);
    writeInteger(s, columnCount_);
    writeInteger(s, ColumnGap);
    WriteEventBindings(s);
    writeString(s, OutlineText());
}

namespace {

// The named paper values: sizes in tenths of a millimetre and codes as
// stored, margins, column gap and background position in screen pixels.
int* pixelField(TKSReportPage& p, std::string_view name)
{
    // Each name maps to a member held in thousandths of a millimetre; a name not listed gives
    // null.
    static constexpr std::pair<std::string_view, int TKSReportPage::*> fields[] = {
        {"SPMARGINLEFT", &TKSReportPage::MarginLeft},   {"SPMARGINTOP", &TKSReportPage::MarginTop},
        {"SPMARGINRIGHT", &TKSReportPage::MarginRight}, {"SPMARGINBOTTOM", &TKSReportPage::MarginBottom},
        {"SPCOLUMNGAP", &TKSReportPage::ColumnGap},     {"SPBACKGROUNDLEFT", &TKSReportPage::BackPictureLeft},
        {"SPBACKGROUNDTOP", &TKSReportPage::BackPictureTop},
    };
    for (const auto& [key, member] : fields)
        if (name == key)
            return &(p.*member);
    return nullptr;
}

} // namespace

bool TKSReportPage::GetPropValue(std::string_view name, const TKSPropArgs& args, Variant& value)
{
    if (int* field = pixelField(*this, name)) {
        value = Variant(toScreenPixels(*field, ksutMMThousandths));
        return true;
    }
    // Page counters need the owning report and count from the page's FirstPageIndex. With
    // PreparedPageNo 7 and FirstPageIndex 5, CURPAGENO is 3, and TotalPages 12 gives a TOTALPAGES
    // of 7.
    if (TKSReport* report = Report(); report && (name == "CURPAGENO" || name == "TOTALPAGES")) {
        value = Variant(name == "CURPAGENO" ? report->PreparedPageNo - FirstPageIndex + 1
                                            : report->TotalPages - FirstPageIndex);
        return true;
    }
    // Sizes and codes are returned as stored, with sizes in tenths of a millimetre. Any other name
    // goes to TKSCustomPage.
    if (name == "CURRENTCOLUMN") value = Variant(CurColumn);
    else if (name == "PAGEWIDTH") value = Variant(PageWidth);
    else if (name == "PAGEHEIGHT") value = Variant(PageHeight);
    else if (name == "PAGESIZE") value = Variant(PageSize);
    else if (name == "PAGEORIENTATION") value = Variant(static_cast<int>(PageOrientation));
    else if (name == "PAGEBIN") value = Variant(PageBin);
    else return TKSCustomPage::GetPropValue(name, args, value);
    return true;
}

bool TKSReportPage::SetPropValue(std::string_view name, const Variant& value)
{
    // Only the pixel fields are set here, converted back to thousandths of a millimetre. Paper
    // sizes and codes are not handled by this page and go to TKSCustomPage.
    if (int* field = pixelField(*this, name)) {
        *field = tenthsOfPixels(value);
        return true;
    }
    return TKSCustomPage::SetPropValue(name, value);
}

const ClassInfo& TKSDialogPage::staticClassInfo()
{
    using P = TKSDialogPage;
    static const ClassInfo info = ClassInfo::define<P>("TKSDialogPage", &TKSCustomPage::staticClassInfo())
                                      .prop("Caption", &P::Caption)
                                      .prop("Left", &P::Left)
                                      .prop("Top", &P::Top)
                                      .prop("Width", &P::Width)
                                      .prop("Height", &P::Height)
                                      .prop("Color", &P::Color)
                                      .prop("BorderStyle", &P::BorderStyle)
                                      .prop("Position", &P::Position);
    return info;
}

TKSDialogPage::TKSDialogPage()
    : Color(static_cast<std::int32_t>(graphics::clBtnFace)), BorderStyle(kBorderStyleDialog),
      Position(kPositionScreenCenter)
{
    Font.setName("\xCB\xCE\xCC\xE5");  // 宋体
    Font.setSize(9);
    Font.setCharset(134);
}

void TKSDialogPage::LoadFromStream(streams::Stream& s)
{
    // Record version 0 carries no event bindings. SaveToStream always writes kRecordVersion and
    // the bindings, in the order read here.
    const std::uint16_t version = readWord(s);
    SetName(readString(s));
    Visible = readBoolean(s);
    Caption = readString(s);
    for (int* v : {&Left, &Top, &Width, &Height, &Color, &BorderStyle, &Position})
        *v = readInteger(s);
    if (version >= 1)
        ReadEventBindings(s);
}

void TKSDialogPage::SaveToStream(streams::Stream& s) const
{
    writeWord(s, kRecordVersion);
    writeString(s, Name());
    writeBoolean(s, Visible);
    writeString(s, Caption);
    for (int v : {Left, Top, Width, Height, Color, BorderStyle, Position})
        writeInteger(s, v);
    WriteEventBindings(s);
}

std::unique_ptr<TKSCustomPage> CreatePage(std::string_view className)
{
    // Class names are compared with namesEqual. Any other name gives null, which readPageRecord
    // reports as a damaged template.
    if (namesEqual(className, "TKSReportPage"))
        return std::make_unique<TKSReportPage>();
    if (namesEqual(className, "TKSDialogPage"))
        return std::make_unique<TKSDialogPage>();
    return nullptr;
}
