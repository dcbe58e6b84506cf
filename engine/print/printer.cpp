// TKSPrinter: a page's paper on the printer (selection, comparison, the
// settings record) and the print metrics the page builder and the print job use.
#include "print/printer.h"

#include "print/papermatch.h"
#include "print/papertable.h"
#include "print/printerlist.h"
#include "print/printunits.h"
#include "print/propertiesdialog.h"

#include <cstdlib>

TKSPrinter::TKSPrinter()
{
    // When the default queue throws EKSPrinterError, the virtual entry is selected instead;
    // defaults are then read from whichever printer ended up selected.
    try {
        SetPrinterIndex(TKSPrinterList::kDefaultEntry);
    } catch (const EKSPrinterError&) {
        SetPrinterIndex(TKSPrinterList::kVirtualEntry);
    }
    ReadDefaults();
}

int TKSPrinter::Copies() const
{
    std::lock_guard lock(mutex_);
    return copies_;
}

void TKSPrinter::SetCopies(int copies)
{
    std::lock_guard lock(mutex_);
    copies_ = copies;
}

int TKSPrinter::AppliedWidth() const
{
    std::lock_guard lock(mutex_);
    return appliedWidth_;
}

int TKSPrinter::AppliedHeight() const
{
    std::lock_guard lock(mutex_);
    return appliedHeight_;
}

bool TKSPrinter::virtualOnly() const
{
    // True without printer information, for information without a queue, or when the printer list
    // holds two entries or fewer; it takes no lock itself and is called with the mutex held.
    return !info_ || !info_->HasQueue() || PrinterList().Count() <= 2;
}

void TKSPrinter::SetPrinterInfo(int paperSize, int width, int height, bool force, TKSPageOrientation orientation,
                                int bin)
{
    std::lock_guard lock(mutex_);
    if (printing_)
        return;
    const bool landscape = orientation == kspoLandscape;
    // A missing width or height comes from the printer's list paper of that code, turned for the
    // orientation: a paper listed 2100 x 2970 asked in landscape with width 0 gets 2970. Engine
    // papers keep what was passed.
    if (!IsEnginePaper(paperSize) && info_) {
        if (std::optional<TPaperInfo> paper = info_->Paper(info_->PaperIndex(paperSize))) {
            if (width <= 0)
                width = landscape ? paper->Height : paper->Width;
            if (height <= 0)
                height = landscape ? paper->Width : paper->Height;
        }
    }
    // Compared after the filling, so a size of 0 compares as the list size; IsEqualSettings and
    // ApplySettings lock mutex_ again while it is held here, which needs it to be re-entrant.
    if (!force && IsEqualSettings(paperSize, width, height, duplex_, orientation, bin))
        return;
    int code = paperSize;
    if (info_) {
        const int index = info_->PaperIndex(code);
        if (index < 0 || code == kCustomPaperSize) {
            // A paper this printer does not have is printed as a size of its own.
            code = info_->CustomPaperCode();
        } else if (index < info_->FirstEnginePaper()) {
            std::optional<TPaperInfo> paper = info_->Paper(index);
            const int listWidth = landscape ? paper->Height : paper->Width;
            const int listHeight = landscape ? paper->Width : paper->Height;
            const int tolerance = PaperSizeTolerance(code);
            if (std::abs(listWidth - width) > tolerance || std::abs(listHeight - height) > tolerance)
                code = info_->CustomPaperCode();
        }
    }
    paperSize_ = code;
    orientation_ = landscape ? kspoLandscape : kspoPortrait;
    SetBin(bin);
    ApplySettings(width, height);
}

bool TKSPrinter::IsEqualSettings(int paperSize, int width, int height, TKSDuplex duplex,
                                 TKSPageOrientation orientation, int bin) const
{
    std::lock_guard lock(mutex_);
    // Any two custom codes count as the same paper, and a bin of -1 or kDefaultPaperBin matches
    // any bin; sizes match within 3 tenths of a millimetre, so 2100 equals 2103 but not 2104.
    const bool sameCode = paperSize == paperSize_ || (IsCustomPaper(paperSize) && IsCustomPaper(paperSize_));
    const bool sameBin = bin == bin_ || bin == -1 || bin == kDefaultPaperBin;
    return sameCode && orientation == orientation_ && sameBin && std::abs(PaperWidth() - width) <= 3
           && std::abs(PaperHeight() - height) <= 3 && duplex == duplex_;
}

void TKSPrinter::ApplySettings(int width, int height)
{
    std::lock_guard lock(mutex_);
    const bool landscape = orientation_ == kspoLandscape;
    const bool custom = IsCustomPaper(paperSize_);
    // Kept upright on the printer information: a landscape 2970 x 2100 custom page stores 2100 x
    // 2970.
    if (custom && info_)
        info_->SetCustomSize(landscape ? height : width, landscape ? width : height);
    if (virtualOnly())
        return;
    ensureDevMode();
    if (!devMode_)
        return;
    TKSDevMode record = *devMode_;
    const int index = info_->PaperIndex(paperSize_);
    // Papers from FirstEnginePaper on go out as an explicit size under kCustomPaperSize: the
    // custom paper at the passed size, any other at its list size turned to the orientation.
    const bool explicitSize = index >= 0 && index >= info_->FirstEnginePaper();
    int explicitWidth = width, explicitHeight = height;
    if (explicitSize && !custom) {
        std::optional<TPaperInfo> paper = info_->Paper(index);
        explicitWidth = landscape ? paper->Height : paper->Width;
        explicitHeight = landscape ? paper->Width : paper->Height;
    }
    appliedWidth_ = width;
    appliedHeight_ = height;
    record.PaperSize = paperSize_;
    record.ExplicitSize = explicitSize;
    record.PaperWidth = record.PaperLength = 0;
    if (explicitSize) {
        record.PaperSize = kCustomPaperSize;
        // Turned back upright: a paper listed 1840 x 2600 is written as 1840 x 2600 in either
        // orientation.
        record.PaperWidth = landscape ? explicitHeight : explicitWidth;
        record.PaperLength = landscape ? explicitWidth : explicitHeight;
    }
    record.Orientation = landscape ? 2 : 1;
    record.Copies = copies_ > 0 ? copies_ : 1;
    // Bin -1 writes the default bin, or clears the source when there is none; a bin the printer
    // lacks leaves the source as copied from the current record.
    if (bin_ == -1)
        record.DefaultSource = defaultBin_ >= 0 ? std::optional<int>(defaultBin_) : std::nullopt;
    else if (info_->BinIndex(bin_) >= 0)
        record.DefaultSource = bin_;
    record.Color = colorPrint_ ? 2 : 1;
    record.Duplex = duplex_ == ksdpHorizontal ? 3 : duplex_ == ksdpVertical ? 2 : 1;
    SetDevMode(record);
}

void TKSPrinter::FillPrintMetrics(TKSPrintMetrics& metrics)
{
    std::lock_guard lock(mutex_);
    const int width = PaperWidth(), height = PaperHeight();
    metrics.PageWidthPixels = ScreenPixelsOfTenths(width);
    metrics.PageHeightPixels = ScreenPixelsOfTenths(height);
    // Paper pixels and offsets are filled only on a real printer, so on the virtual one they keep
    // what the caller passed; the factors are printer pixels per screen pixel, and a zero page
    // size leaves the previous factor.
    if (!virtualOnly()) {
        const graphics::DeviceMetrics device = DeviceMetrics();
        metrics.PaperWidth = PrinterPixelsOfTenths(width, device.dpiX);
        metrics.PaperHeight = PrinterPixelsOfTenths(height, device.dpiY);
        const TKSPrinterMargins margins = PrintableMargins();
        metrics.OffsetLeft = margins.Left;
        metrics.OffsetTop = margins.Top;
    }
    if (metrics.PageWidthPixels != 0)
        factorX_ = double(metrics.PaperWidth) / metrics.PageWidthPixels;
    if (metrics.PageHeightPixels != 0)
        factorY_ = double(metrics.PaperHeight) / metrics.PageHeightPixels;
}

void TKSPrinter::ReadDefaults()
{
    std::lock_guard lock(mutex_);
    ensureDevMode();
    if (!devMode_) {
        customWidth_ = PaperWidth();
        customHeight_ = PaperHeight();
        return;
    }
    paperSize_ = devMode_->PaperSize;
    SetBin(devMode_->DefaultSource.value_or(-1));
    orientation_ = devMode_->Orientation == 1 ? kspoPortrait : kspoLandscape;
    dropContext();
    if (hasContext()) {
        // The custom size is the physical page converted from printer pixels to tenths at each
        // axis's resolution; without a context it stays as it was.
        customWidth_ = TenthsOfPrinterPixels(metrics_.physicalSize.cx, metrics_.dpiX);
        customHeight_ = TenthsOfPrinterPixels(metrics_.physicalSize.cy, metrics_.dpiY);
    }
}

// The dialog runs without the printer's lock, so that other users of the
// printer are not held up by a window waiting for the user.
bool TKSPrinter::PropertiesDialog()
{
    std::optional<TKSDevMode> record;
    std::shared_ptr<TKSPrinterInfo> info;
    {
        std::lock_guard lock(mutex_);
        if (printing_)
            return false;
        // The dialog edits this copy; the printer's record takes it only if the user confirms and
        // the same printer is still selected.
        record = DevMode();
        info = info_;
    }
    if (!record || !info || !ShowPrinterProperties(*info, *record))
        return false;
    std::lock_guard lock(mutex_);
    if (info != info_)
        return false;  // another printer was selected meanwhile
    SetDevMode(*record);
    return true;
}

void TKSPrinter::PrinterChanged(int paperWidth, int paperHeight)
{
    ApplySettings(paperWidth, paperHeight);
}

TKSPrinter& KSPrinter()
{
    // A function-local static: built on the first call, with its construction thread-safe.
    static TKSPrinter printer;
    return printer;
}
