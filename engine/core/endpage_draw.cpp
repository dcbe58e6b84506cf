// Prepared pages as objects: loading a page's object stream into views,
// writing them back, freeing them, and drawing a page into a rectangle.
#include "core/endpages.h"

#include "core/report.h"
#include "core/report_error.h"
#include "graphics/draw_graphic.h"
#include "objects/viewfactory.h"
#include "streams/streamio.h"
#include "streams/units.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr std::uint8_t kLastObjectType = 100;
constexpr int kClipSlack = 10;  // device pixels around an object that still count as visible

// Reads records until the end or a type byte above 100. A record that cannot
// be read makes the page damaged (EKSReportError): shown as it is, it would
// pass for a page with fewer objects, or for an empty one. More than
// kMaxObjectsPerPage objects are refused too: a small stream of empty records
// would otherwise build millions of views.
void readObjects(streams::Stream& s, TKSReportPage& page, TKSReportContext* report)
{
    while (s.remaining() > 0) {
        if (page.Objects().size() >= std::size_t(kMaxObjectsPerPage))
            throw EKSReportError("Damaged prepared page: more than " + std::to_string(kMaxObjectsPerPage)
                                 + " objects");
        const std::size_t number = page.Objects().size() + 1;
        try {
            const std::uint8_t type = readByte(s);
            if (type > kLastObjectType)
                return;
            const std::string className = type == kLastObjectType ? readString(s) : std::string();
            std::unique_ptr<TKSView> view = CreateView(type, className);
            if (!view)
                throw EKSReportError("no object has the type " + std::to_string(type));
            view->PreparedForm = true;
            view->ParentReport = report;
            TKSView* placed = view.get();
            page.AddObject(std::move(view));
            try {
                placed->LoadFromStream(s);
            } catch (...) {
                page.RemoveObject(placed);
                throw;
            }
        } catch (const std::exception& error) {
            throw EKSReportError("Damaged prepared page: object " + std::to_string(number) + " cannot be read ("
                                 + error.what() + ")");
        }
    }
}

// Whether a view drawn at (x0, y0) with scales sx, sy can be seen on the
// canvas: its rectangle in whole device pixels, with kClipSlack around it.
// Those pixels come from three roundings of each edge; the unrounded
// rectangle, shrunk by more than the roundings can move an edge, lies inside
// it, so that when that one is seen (most views of an exported page) the
// roundings are not needed.
bool viewVisible(const TKSView& view, const graphics::Canvas& canvas, int x0, int y0, double sx, double sy)
{
    constexpr double kPixelsPerUnit = double(kInchesPerMillimetre) * kScreenPixelsPerInch / 1000;
    const double moveX = 2 * (0.51 * std::fabs(sx) + 1), moveY = 2 * (0.51 * std::fabs(sy) + 1);
    const double left = x0 + view.umLeft * kPixelsPerUnit * sx, top = y0 + view.umTop * kPixelsPerUnit * sy;
    const double right = left + view.umWidth * kPixelsPerUnit * sx;
    const double bottom = top + view.umHeight * kPixelsPerUnit * sy;
    const double inner[] = {std::ceil(left + moveX) - kClipSlack, std::ceil(top + moveY) - kClipSlack,
                            std::floor(right - moveX) + kClipSlack, std::floor(bottom - moveY) + kClipSlack};
    constexpr double kLimit = 1e9;
    if (std::all_of(std::begin(inner), std::end(inner), [](double v) { return std::fabs(v) < kLimit; })
        && canvas.rectVisible({int(inner[0]), int(inner[1]), int(inner[2]), int(inner[3])}))
        return true;
    const int x = x0 + roundHalfEven(view.spLeft() * sx);
    const int y = y0 + roundHalfEven(view.spTop() * sy);
    return canvas.rectVisible({x - kClipSlack, y - kClipSlack, x + roundHalfEven(view.spWidth() * sx) + kClipSlack,
                               y + roundHalfEven(view.spHeight() * sy) + kClipSlack});
}

} // namespace

TKSReportPage* TKSEndPages::LoadPage(int index, bool bindEvents)
{
    TKSEndPage* page = Page(index);
    if (!page)
        return nullptr;
    page->WaitForCompression();
    FreePage(index);
    auto loaded = std::make_unique<TKSReportPage>();
    loaded->PageSize = page->PageSize;
    loaded->PageWidth = page->PageWidth;
    loaded->PageHeight = page->PageHeight;
    loaded->PageOrientation = static_cast<TKSPageOrientation>(page->PageOrientation);
    loaded->PageBin = page->PageBin;
    loaded->MarginLeft = page->MarginLeft;
    loaded->MarginTop = page->MarginTop;
    loaded->MarginRight = page->MarginRight;
    loaded->MarginBottom = page->MarginBottom;
    loaded->Duplex = static_cast<TKSDuplex>(page->Duplex);
    loaded->PrintMetrics = page->PrintMetrics;
    loaded->PaperWidthPixels = loaded->PaperWidthInPixels();
    loaded->PaperHeightPixels = loaded->PaperHeightInPixels();
    loaded->ParentReport = report_;

    const streams::MemoryStream& stream = page->held();
    if (page->compressed_) {
        streams::MemoryStream plain(DecompressPageStream(stream.bytes()));
        readObjects(plain, *loaded, report_);
    } else {
        streams::MemoryStream view = streams::MemoryStream::wrap(stream.data(), stream.bytes().size());
        readObjects(view, *loaded, report_);
    }
    if (bindEvents && report_)
        report_->BindPreparedPageEvents(*loaded);
    page->loaded_ = std::move(loaded);
    return page->loaded_.get();
}

void TKSEndPages::WriteBack(int index)
{
    TKSEndPage* page = Page(index);
    if (!page || !page->loaded_)
        return;
    page->WaitForCompression();
    streams::MemoryStream out;
    for (TKSView* view : page->loaded_->Objects()) {
        auto* reportView = dynamic_cast<TKSReportView*>(view);
        if (!reportView)
            continue;
        // A loaded object holds its final text in Memo; the prepared form stores Memo1.
        reportView->Memo1 = reportView->Memo;
        reportView->WriteObjectRecord(out);
    }
    page->stream_ = std::move(out);
    page->resident_ = page->dirty_ = true;
    page->compressed_ = false;
    account(*page);
    FinishPage(index);
}

void TKSEndPages::FreePage(int index)
{
    TKSEndPage* page = Page(index);
    if (!page)
        return;
    page->WaitForCompression();
    if (report_ && page->loaded_ && report_->CurPage == page->loaded_.get())
        report_->CurPage = nullptr;
    page->loaded_.reset();
}

void TKSEndPages::DrawPage(int index, graphics::Canvas& canvas, const graphics::Rect& r, bool printing)
{
    TKSEndPage* page = Page(index);
    if (!page)
        return;
    page->WaitForCompression();
    if (report_)
        report_->SetDocMode(printing && report_->PrintScale == 100 && report_->PaperOverride == -1 ? ksdmPrinting
                                                                                                 : ksdmPreviewing);
    TKSReportPage* loaded = page->loaded_.get();
    if (!loaded) {
        try {
            loaded = LoadPage(index, !printing);
        } catch (const std::exception&) {
            return;  // undecodable page data draws nothing, like any view that cannot draw
        }
    }
    if (!loaded)
        return;
    if (report_)
        report_->CurPage = loaded;

    const int paperWidth = loaded->PaperWidthInPixels();
    const int paperHeight = loaded->PaperHeightInPixels();
    if (paperWidth <= 0 || paperHeight <= 0)
        return;
    const double sx = double(r.width()) / paperWidth;
    const double sy = double(r.height()) / paperHeight;
    const int ox = roundHalfEven(fromMMThousandths(page->MarginLeft, ksutScreenPixels) * sx);
    const int oy = roundHalfEven(fromMMThousandths(page->MarginTop, ksutScreenPixels) * sy);
    const bool printBackground = !report_ || report_->PrintBackground();

    for (TKSView* view : loaded->Objects()) {
        if (printing) {
            if (!view->Flag(ksf::Printable) && !printBackground)
                continue;
        } else if (!viewVisible(*view, canvas, r.left + ox, r.top + oy, sx, sy)) {
            continue;
        }
        view->ScaleX = sx;
        view->ScaleY = sy;
        view->OffsetX = r.left + ox;
        view->OffsetY = r.top + oy;
        view->DrawingToPrinter = printing;
        view->Draw(canvas);
    }
}

void TKSEndPages::DrawBackground(int index, graphics::Canvas& canvas, const graphics::Point& paperCorner,
                                 double factor)
{
    const TKSEndPage* page = Page(index);
    if (!page || page->BackgroundIndex < 0 || page->BackgroundIndex >= BackgroundCount())
        return;
    const TKSBkPicture& background = Background(page->BackgroundIndex);
    if (!background.Picture || background.Picture->empty())
        return;
    const int width = background.Width >= 0 ? background.Width : background.Picture->width();
    const int height = background.Height >= 0 ? background.Height : background.Picture->height();
    const int left = paperCorner.x + roundHalfEven(background.Left * factor);
    const int top = paperCorner.y + roundHalfEven(background.Top * factor);
    drawGraphic(canvas, {left, top, left + roundHalfEven(width * factor), top + roundHalfEven(height * factor)},
                *background.Picture, false, false, false);
}
