// TKSCustomPrinter: printer selection, paper sizes, the device settings record
// and the device metrics derived from the queue's papers.
#include "print/customprinter.h"

#include "graphics/image_canvas.h"
#include "print/papermatch.h"
#include "print/papertable.h"
#include "print/printercanvas.h"
#include "print/printerlist.h"

#include <algorithm>
#include <cmath>

namespace {

// This is the resolution ensureContext reports when there is no device context.
constexpr int kScreenDpi = 96;
// Resolution of a queue whose driver names none. The output is vector data,
// so this only sets the unit of the canvas's coordinates.
constexpr int kDefaultDeviceDpi = 600;

// The margins of an upright paper on the same paper turned a quarter
// counter-clockwise (top edge to the left).
void turnMargins(documents::PdfPageSetup& setup)
{
    // Example: margins left 5, top 10, right 15, bottom 20 on 2100×2970 become left 10, bottom 5,
    // right 20, top 15 on 2970×2100.
    const int left = setup.marginLeft, top = setup.marginTop, right = setup.marginRight,
              bottom = setup.marginBottom;
    setup.marginLeft = top;
    setup.marginBottom = left;
    setup.marginRight = bottom;
    setup.marginTop = right;
    std::swap(setup.width, setup.height);
}

} // namespace

TKSCustomPrinter::TKSCustomPrinter() = default;

TKSCustomPrinter::~TKSCustomPrinter()
{
    // The destructor takes the lock so a call running on another thread finishes first; an
    // unfinished document is discarded, not completed.
    std::lock_guard lock(mutex_);
    if (document_)
        document_->discard();
}

// --------------------------------------------------------------- selection

int TKSCustomPrinter::PrinterIndex() const
{
    std::lock_guard lock(mutex_);
    return index_;
}

std::shared_ptr<TKSPrinterInfo> TKSCustomPrinter::PrinterInfo() const
{
    std::lock_guard lock(mutex_);
    return info_;
}

// Opening a queue: it must still exist and its lists must be readable. A queue
// that failed before is tried afresh.
bool TKSCustomPrinter::selectQueue(const std::shared_ptr<TKSPrinterInfo>& info)
{
    // An entry without a queue needs no checks and is always selectable.
    if (!info->HasQueue())
        return true;
    // Only an entry already marked unusable is reloaded before it is checked.
    if (!info->Usable())
        info->Reload();
    if (!print::printSystem().status(info->QueueId())) {
        // Marking the entry unusable makes the next selection reload it.
        info->SetUsable(false);
        return false;
    }
    // PaperCount is called only to load the lists; loading can mark the entry unusable, so
    // Usable() is read afterwards.
    info->PaperCount();  // fills the lists
    return info->Usable();
}

void TKSCustomPrinter::SetPrinterIndex(int index)
{
    std::lock_guard lock(mutex_);
    // While printing, the document's pages keep the printer they started on.
    if (printing_ || index < 0)
        return;
    std::shared_ptr<TKSPrinterInfo> info = PrinterList().Info(index);
    // A null entry means the index is outside the list.
    if (!info || (index == index_ && info == info_))
        return;
    dropContext();
    // The same info under another index, such as entry 0 and the default printer's own entry,
    // changes only the index; paper and record stay.
    if (info == info_) {
        index_ = index;
        return;
    }
    // The exception is thrown before info_, the paper or the record change, so the previous
    // printer stays selected.
    if (!selectQueue(info)) {
        std::string why = info->LoadError();
        throw EKSPrinterError("The printer \"" + info->DeviceName() + "\" cannot be opened"
                              + (why.empty() ? std::string(": it is gone or the print server does not answer")
                                             : ": " + why));
    }
    // These sizes come from the old printer, as the paper lies, because info_ is not replaced yet.
    const int width = PaperWidth(), height = PaperHeight();
    const bool carryPaper = info_ != nullptr;  // the first printer keeps its own defaults
    // Clearing the record makes the next DevMode read the new queue's defaults.
    devMode_.reset();
    devModeRead_ = false;
    defaultBin_ = -1;
    info_ = info;
    index_ = index;
    const bool landscape = orientation_ == kspoLandscape;
    const std::vector<TPaperInfo> papers = info->Papers();
    // SamePaperIndex takes upright sizes, so landscape swaps them back. For example, A4 landscape
    // at 2970×2100 is passed as 2100, 2970.
    const int same = SamePaperIndex(papers, paperSize_, landscape ? height : width, landscape ? width : height);
    // With no match, the new printer's custom code is used; the custom width and height are not
    // changed here.
    paperSize_ = same >= 0 ? papers[std::size_t(same)].Code : info->CustomPaperCode();
    // PrinterChanged runs with the lock held; the recursive mutex lets it call back into this
    // object.
    if (carryPaper)
        PrinterChanged(width, height);
}

// --------------------------------------------------------------- paper

int TKSCustomPrinter::PaperSize() const
{
    std::lock_guard lock(mutex_);
    return paperSize_;
}

void TKSCustomPrinter::SetPaperSize(int code)
{
    std::lock_guard lock(mutex_);
    paperSize_ = code;
}

TKSPageOrientation TKSCustomPrinter::Orientation() const
{
    std::lock_guard lock(mutex_);
    return orientation_;
}

void TKSCustomPrinter::SetOrientation(TKSPageOrientation orientation)
{
    std::lock_guard lock(mutex_);
    // Any value other than landscape is stored as portrait.
    orientation_ = orientation == kspoLandscape ? kspoLandscape : kspoPortrait;
}

int TKSCustomPrinter::Bin() const
{
    std::lock_guard lock(mutex_);
    return bin_;
}

void TKSCustomPrinter::SetBin(int bin)
{
    std::lock_guard lock(mutex_);
    bin_ = bin == kDefaultPaperBin ? -1 : bin;
}

bool TKSCustomPrinter::ColorPrint() const
{
    std::lock_guard lock(mutex_);
    return colorPrint_;
}

void TKSCustomPrinter::SetColorPrint(bool color)
{
    std::lock_guard lock(mutex_);
    colorPrint_ = color;
}

TKSDuplex TKSCustomPrinter::Duplex() const
{
    std::lock_guard lock(mutex_);
    return duplex_;
}

void TKSCustomPrinter::SetDuplex(TKSDuplex duplex)
{
    std::lock_guard lock(mutex_);
    // Any value past ksdpVertical in the enum's order becomes no duplex.
    duplex_ = duplex <= ksdpVertical ? duplex : ksdpNone;
}

int TKSCustomPrinter::CustomWidth() const
{
    std::lock_guard lock(mutex_);
    return customWidth_;
}

int TKSCustomPrinter::CustomHeight() const
{
    std::lock_guard lock(mutex_);
    return customHeight_;
}

void TKSCustomPrinter::SetCustomSize(int width, int height)
{
    std::lock_guard lock(mutex_);
    customWidth_ = width;
    customHeight_ = height;
}

bool TKSCustomPrinter::IsCustomPaper(int code) const
{
    std::lock_guard lock(mutex_);
    return code == kCustomPaperSize || (info_ && code == info_->CustomPaperCode());
}

// The current paper's upright width or height from the lists and the table.
int TKSCustomPrinter::paperSizeAt(int code, bool width) const
{
    // The printer's own list comes first; a listed paper whose size is zero falls through to the
    // paper table.
    if (info_) {
        const int index = info_->PaperIndex(code);
        if (std::optional<TPaperInfo> paper = info_->Paper(index); paper) {
            const int size = width ? paper->Width : paper->Height;
            if (size != 0)
                return size;
        }
    }
    if (std::optional<TPaperInfo> paper = FindPaper(code))
        return width ? paper->Width : paper->Height;
    // Zero means the size is unknown; PaperWidth and PaperHeight then fall back to the custom size
    // for a custom code.
    return 0;
}

int TKSCustomPrinter::PaperWidth() const
{
    std::lock_guard lock(mutex_);
    const bool landscape = orientation_ == kspoLandscape;
    // In landscape the width is the upright height.
    const int size = paperSizeAt(paperSize_, !landscape);
    // The custom width and height are returned unswapped in either orientation.
    return size == 0 && IsCustomPaper(paperSize_) ? customWidth_ : size;
}

int TKSCustomPrinter::PaperHeight() const
{
    std::lock_guard lock(mutex_);
    const bool landscape = orientation_ == kspoLandscape;
    const int size = paperSizeAt(paperSize_, landscape);
    return size == 0 && IsCustomPaper(paperSize_) ? customHeight_ : size;
}

double TKSCustomPrinter::FactorX() const
{
    std::lock_guard lock(mutex_);
    return factorX_;
}

double TKSCustomPrinter::FactorY() const
{
    std::lock_guard lock(mutex_);
    return factorY_;
}

// --------------------------------------------------------------- device

// The record of a queue's defaults: its default paper (A4 when it names none),
// bin, colour and duplex, portrait, one copy.
void TKSCustomPrinter::ensureDevMode() const
{
    if (devModeRead_ || devMode_)
        return;
    // The flag is set before any failure, so a queue without capabilities is not asked again until
    // SetPrinterIndex or SetDevMode resets it.
    devModeRead_ = true;
    if (!info_ || !info_->HasQueue())
        return;
    std::optional<print::QueueCapabilities> caps = info_->Capabilities();
    if (!caps)
        return;
    TKSDevMode record;
    const int paper = info_->DefaultPaperCode();
    record.PaperSize = paper != 0 ? paper : kA4PaperSize;
    // The default bin is remembered even when it is negative; the record gets a source only for a
    // real bin.
    defaultBin_ = info_->DefaultBinCode();
    if (defaultBin_ >= 0)
        record.DefaultSource = defaultBin_;
    // Colour is 2 and monochrome 1; duplex is 1 for none, 2 for long edge and 3 for short edge.
    record.Color = caps->color ? 2 : 1;
    record.Duplex = caps->defaultDuplex == print::DuplexMode::LongEdge    ? 2
                    : caps->defaultDuplex == print::DuplexMode::ShortEdge ? 3
                                                                             : 1;
    devMode_ = record;
}

std::optional<TKSDevMode> TKSCustomPrinter::DevMode() const
{
    std::lock_guard lock(mutex_);
    ensureDevMode();
    return devMode_;
}

void TKSCustomPrinter::SetDevMode(const TKSDevMode& record)
{
    std::lock_guard lock(mutex_);
    // While printing, the flag defers the change to the next BeginPage; otherwise the metrics are
    // recomputed for the new record.
    if (printing_)
        settingsChanged_ = true;
    else
        dropContext();
    devMode_ = record;
    devModeRead_ = true;
}

void TKSCustomPrinter::dropContext() const
{
    // This only invalidates the context; ensureContext recomputes it on the next metrics query.
    contextValid_ = false;
}

bool TKSCustomPrinter::hasContext() const
{
    ensureContext();
    return hasContext_;
}

int TKSCustomPrinter::deviceDpi() const
{
    // Without capabilities or an X resolution the default is used; otherwise the larger axis
    // serves for both directions.
    std::optional<print::QueueCapabilities> caps = info_ ? info_->Capabilities() : std::nullopt;
    if (!caps || caps->dpiX <= 0)
        return kDefaultDeviceDpi;
    return std::max(caps->dpiX, caps->dpiY);
}

// The paper the record asks for, as it lies, with the margins the queue
// cannot print; without a record the current paper without margins.
documents::PdfPageSetup TKSCustomPrinter::pageSetup() const
{
    documents::PdfPageSetup setup;
    if (!devMode_) {
        setup.width = PaperWidth();
        setup.height = PaperHeight();
        return setup;
    }
    const TKSDevMode& record = *devMode_;
    std::optional<print::QueueCapabilities> caps = info_ ? info_->Capabilities() : std::nullopt;
    // The queue's media list is consulted only for records that name a standard paper code.
    std::optional<print::PrintMedia> media =
        record.ExplicitSize || !info_ ? std::nullopt : info_->MediaOf(record.PaperSize);
    if (media) {
        setup = {media->width, media->height, media->marginLeft, media->marginTop, media->marginRight,
                 media->marginBottom};
    } else if (record.ExplicitSize) {
        setup.width = record.PaperWidth;
        setup.height = record.PaperLength;
        if (caps)
            setup = {setup.width, setup.height, caps->customMarginLeft, caps->customMarginTop,
                     caps->customMarginRight, caps->customMarginBottom};
    } else {
        // A paper found only by code gets its upright size with zero margins.
        setup.width = paperSizeAt(record.PaperSize, true);
        setup.height = paperSizeAt(record.PaperSize, false);
    }
    // Margins that would leave no printable width or height are all dropped. For example, a width
    // of 1000 with left plus right margins of 1000 gives zero margins.
    if (setup.marginLeft + setup.marginRight >= setup.width || setup.marginTop + setup.marginBottom >= setup.height)
        setup.marginLeft = setup.marginTop = setup.marginRight = setup.marginBottom = 0;
    // Orientation 2 is landscape, so the paper and its margins are turned.
    if (record.Orientation == 2)
        turnMargins(setup);
    return setup;
}

// Metrics of the device for the current record: the queue's resolution, the
// paper and its margins. A printer without a readable queue has no context.
void TKSCustomPrinter::ensureContext() const
{
    if (contextValid_)
        return;
    // Marked valid first, so each call after the first returns early until dropContext.
    contextValid_ = true;
    hasContext_ = false;
    deviceColor_ = true;
    metrics_ = {};
    metrics_.dpiX = metrics_.dpiY = kScreenDpi;
    if (info_ && info_->HasQueue() && info_->Usable()) {
        std::optional<print::QueueCapabilities> caps = info_->Capabilities();
        // Usable is checked again because reading the capabilities can mark the entry unusable.
        if (caps && info_->Usable()) {
            ensureDevMode();
            hasContext_ = true;
            deviceColor_ = caps->color;
            metrics_.dpiX = metrics_.dpiY = deviceDpi();
        }
    }
    // Without a context the page is the current paper with zero margins.
    const documents::PdfPageSetup setup = hasContext_ ? pageSetup() : documents::PdfPageSetup{PaperWidth(), PaperHeight()};
    const int dpi = metrics_.dpiX;
    // There are 254 tenths of a millimetre per inch. For example, 2100 at 600 dpi is 4960.6, which
    // rounds to 4961 pixels.
    auto px = [dpi](int tenths) { return int(std::lround(tenths * double(dpi) / 254.0)); };
    metrics_.physicalSize = {px(setup.width), px(setup.height)};
    metrics_.physicalOffset = {px(setup.marginLeft), px(setup.marginTop)};
    metrics_.printableSize = {metrics_.physicalSize.cx - metrics_.physicalOffset.x - px(setup.marginRight),
                              metrics_.physicalSize.cy - metrics_.physicalOffset.y - px(setup.marginBottom)};
}

graphics::DeviceMetrics TKSCustomPrinter::DeviceMetrics() const
{
    std::lock_guard lock(mutex_);
    ensureContext();
    return metrics_;
}

int TKSCustomPrinter::PixelsPerInchX() const
{
    // Each call takes the lock again through DeviceMetrics.
    return DeviceMetrics().dpiX;
}

int TKSCustomPrinter::PixelsPerInchY() const
{
    return DeviceMetrics().dpiY;
}

TKSPrinterMargins TKSCustomPrinter::PrintableMargins() const
{
    std::lock_guard lock(mutex_);
    // This is called under the lock so metrics_ is current when it is read below.
    if (!hasContext())
        return {};
    const graphics::DeviceMetrics& m = metrics_;
    // The right and bottom margins are derived back from the physical and printable sizes.
    return {m.physicalOffset.x, m.physicalOffset.y, m.physicalSize.cx - m.physicalOffset.x - m.printableSize.cx,
            m.physicalSize.cy - m.physicalOffset.y - m.printableSize.cy};
}

bool TKSCustomPrinter::IsColor() const
{
    std::lock_guard lock(mutex_);
    // Without a device, colour is assumed.
    return !hasContext() || deviceColor_;
}

// --------------------------------------------------------------- surface

TKSPrinterCanvas& TKSCustomPrinter::Canvas()
{
    std::lock_guard lock(mutex_);
    if (!canvas_)
        canvas_ = std::make_unique<TKSPrinterCanvas>(*this);
    return *canvas_;
}

graphics::Canvas& TKSCustomPrinter::Surface()
{
    std::lock_guard lock(mutex_);
    // If the open page offers no canvas, the measuring surface is used instead.
    if (document_ && pageOpen_)
        if (graphics::Canvas* page = document_->canvas())
            return *page;
    const int dpi = PixelsPerInchY();
    // The measuring surface is replaced only when the resolution changes, and only then does
    // SurfaceId advance.
    if (!measuring_ || measuring_->deviceMetrics().dpiY != dpi) {
        measuring_ = std::make_unique<graphics::ImageCanvas>(8, 8, dpi, dpi);
        ++surfaceId_;
    }
    return *measuring_;
}

unsigned TKSCustomPrinter::SurfaceId() const
{
    std::lock_guard lock(mutex_);
    // The id starts at 1 and is incremented only where the measuring surface is replaced.
    return surfaceId_;
}
