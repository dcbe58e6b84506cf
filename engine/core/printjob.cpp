// TKSPrintJob: the print job's steps over the printer device: set-up, the
// copy and collation loops, each page placed and drawn, documents held until
// the whole job is drawn, and the clean-up on every way out.
#include "core/printjob.h"

#include "core/endpages.h"
#include "graphics/draw_graphic.h"
#include "platform/uitext_ids.h"
#include "platform/uitexts.h"
#include "print/printer.h"
#include "print/printsystem.h"
#include "print/printunits.h"
#include "streams/units.h"

#include <algorithm>

namespace {

// A numbered text with "%s" replaced by the argument.
std::string textWith(int id, const std::string& argument)
{
    std::string text = platform::loadText(id);
    const std::size_t at = text.find("%s");
    if (at == std::string::npos)
        return text + argument;
    return text.replace(at, 2, argument);
}

graphics::Rect moved(graphics::Rect r, int dx, int dy)
{
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

} // namespace

TKSPrintJob::TKSPrintJob(TKSReport& report, TKSPrinter& printer) : report_(report), printer_(printer) {}

std::string TKSPrintJob::DocumentTitle(const TKSReport& report)
{
    if (!report.ReportInfo.ReportTitle.empty())
        return report.ReportInfo.ReportTitle;
    // The file name is GBK; folders are split on either separator.
    const std::string& file = report.FileName;
    const std::size_t slash = file.find_last_of("/\\");
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    return name.empty() ? platform::loadText(uitext::Untitled) : name;
}

bool TKSPrintJob::Run(const std::vector<int>& pageNumbers, int copies, bool collate, TKSPrintParity parity)
{
    parity_ = parity;
    const int count = report_.EndPages.Count();
    for (int number : pageNumbers)
        if (number >= 1 && number <= count)
            sequence_.push_back(number - 1);
    copies = std::max(1, copies);

    printer_.SetTitle(DocumentTitle(report_));
    objectmodel::EventArgs none;
    report_.FireEvent(report_.OnPrintReportEvent, none);
    checkQueue();

    // Hold every document the job draws instead of sending each as it ends:
    // a job may span several documents (a page marked to start a print job of
    // its own opens one), and the queue must see all of them or none. Until
    // finish() the finished documents stay with the printer object; Cancel, a
    // script error or a failing page drops them and nothing was printed.
    printer_.SetHoldDocuments(true);
    try {
        setUpFirstDocument();
        if (collate)
            runCollated(copies);
        else
            runUncollated(copies);
    } catch (...) {
        finish(false);
        throw;
    }
    const bool completed = !report_.Terminated;
    finish(completed);
    return completed;
}

bool TKSPrintJob::keeps(int index) const
{
    const int number = index + 1;
    switch (parity_) {
    case ksppOdd: return number % 2 == 1;
    case ksppEven: return number % 2 == 0;
    default: return true;
    }
}

void TKSPrintJob::runCollated(int copies)
{
    for (int copy = 0; copy < copies && !report_.Terminated; ++copy) {
        for (std::size_t position = 0; position < sequence_.size() && !report_.Terminated;) {
            if (!keeps(sequence_[position])) {
                ++position;
                continue;
            }
            printPage(sequence_[position]);
            position = endPrintedPage(position);
        }
    }
}

void TKSPrintJob::runUncollated(int copies)
{
    for (std::size_t position = 0; position < sequence_.size() && !report_.Terminated;) {
        const int index = sequence_[position];
        if (!keeps(index)) {
            ++position;
            continue;
        }
        for (int copy = 0; copy < copies && !report_.Terminated; ++copy)
            printPage(index);
        position = endPrintedPage(position);
    }
}

// The handler gets the page index and may change it; printing goes on with
// the first page of the sequence behind the index it hands back.
std::size_t TKSPrintJob::endPrintedPage(std::size_t position)
{
    if (!report_.OnEndPrintPage || report_.Terminated)
        return position + 1;
    endDocument();
    beginDocument();
    const int index = sequence_[position];
    objectmodel::EventArgs args{values::Variant(index)};
    report_.FireEvent(report_.OnEndPrintPage, args);
    const int next = args.empty() ? index : args[0].toInteger();
    if (next == index)
        return position + 1;
    for (std::size_t q = 0; q < sequence_.size(); ++q)
        if (sequence_[q] > next)
            return q;
    return sequence_.size();
}

// A queue that is gone or refuses jobs is reported before any page is drawn;
// a stopped one takes the job, which then waits.
void TKSPrintJob::checkQueue()
{
    std::shared_ptr<TKSPrinterInfo> info = printer_.PrinterInfo();
    if (!info || !info->HasQueue())
        return;  // BeginDoc tells why a printer without a queue cannot print
    const std::optional<print::QueueStatus> status = print::printSystem().status(info->QueueId());
    if (!status)
        throw EKSPrintJobError(textWith(uitext::PrinterMissing, info->DeviceName()));
    if (!status->acceptingJobs)
        throw EKSPrintJobError(textWith(uitext::PrinterRejectsJobs, info->DeviceName()));
    if (status->state == print::QueueState::Stopped)
        warning_ = textWith(uitext::PrinterStopped, info->DeviceName());
}

void TKSPrintJob::setUpFirstDocument()
{
    const TKSEndPage& first = *report_.EndPages.Page(0);
    printer_.SetCopies(1);
    printer_.SetColorPrint(report_.ColorPrint);
    printer_.SetDuplex(static_cast<TKSDuplex>(first.Duplex));
    applyPaper(requestOf(first));
    TKSPrintMetrics metrics = first.PrintMetrics;
    printer_.FillPrintMetrics(metrics);
    beginDocument();
}

TKSPrintJob::PaperRequest TKSPrintJob::requestOf(const TKSEndPage& page) const
{
    PaperRequest request;
    request.orientation = page.PageOrientation == kspoLandscape ? kspoLandscape : kspoPortrait;
    request.bin = page.PageBin;
    request.duplex = static_cast<TKSDuplex>(page.Duplex);
    if (report_.PaperOverride != -1) {
        request.code = report_.PaperOverride;
        request.width = report_.PaperOverrideWidth;
        request.height = report_.PaperOverrideHeight;
        if (request.orientation == kspoLandscape)
            std::swap(request.width, request.height);
    } else {
        request.code = page.PageSize;
        request.width = page.PageWidth;
        request.height = page.PageHeight;
    }
    return request;
}

void TKSPrintJob::applyPaper(const PaperRequest& request)
{
    printer_.SetPrinterInfo(request.code, request.width, request.height, true, request.orientation, request.bin);
    current_ = request;
}

void TKSPrintJob::beginDocument()
{
    if (!printer_.BeginDoc())
        throw EKSPrintJobError(textWith(uitext::PrintFailed, printer_.LastError()));
}

void TKSPrintJob::endDocument()
{
    if (!printer_.EndDoc())
        throw EKSPrintJobError(textWith(uitext::PrintFailed, printer_.LastError()));
}

void TKSPrintJob::printPage(int index)
{
    TKSEndPages& pages = report_.EndPages;
    TKSEndPage& page = *pages.Page(index);
    const PaperRequest request = requestOf(page);
    // A marked page opens a document of its own, unless it is a copy of the
    // page just printed.
    const bool markedNewJob = printedAny_ && page.NewPrintJob && index != lastIndex_;
    // The printer may hold a page's paper under another code (a size it lacks
    // becomes its custom size), so only a different request is compared.
    const bool paperDiffers =
        request != current_
        && !printer_.IsEqualSettings(request.code, request.width, request.height, request.duplex, request.orientation,
                                     request.bin);
    if (markedNewJob || paperDiffers) {
        endDocument();
        printer_.SetColorPrint(report_.ColorPrint);
        printer_.SetDuplex(request.duplex);
        applyPaper(request);
        beginDocument();
    } else if (printedAny_) {
        printer_.EndPage();
    }
    printer_.BeginPage();

    // The page keeps its own metrics; the printer's are lent to it for drawing.
    const TKSPrintMetrics own = page.PrintMetrics;
    pages.FreePage(index);  // a page the preview still holds reloads with the printer's metrics
    printer_.FillPrintMetrics(page.PrintMetrics);
    const graphics::Rect r = pageRect(page.PrintMetrics);
    // A page whose objects cannot be read fails the job (nothing reaches the
    // queue) instead of printing as a blank sheet.
    try {
        pages.LoadPage(index, false);
    } catch (const std::exception& error) {
        page.PrintMetrics = own;
        throw EKSPrintJobError(textWith(uitext::PrintFailed, error.what()));
    }
    drawBackground(page, r);
    pages.DrawPage(index, printer_.Canvas(), r, true);
    pages.FreePage(index);
    page.PrintMetrics = own;

    report_.ShowProgressPage(index + 1);
    printedAny_ = true;
    lastIndex_ = index;
}

// The paper's area at the print scale, with the paper's corner where the
// printer's canvas puts it (its origin is the printable area's corner), moved
// by the print offsets. With a paper override the metrics are the override
// paper's, so the page is stretched to it.
graphics::Rect TKSPrintJob::pageRect(const TKSPrintMetrics& m) const
{
    const int scale = report_.PrintScale;
    graphics::Rect r{0, 0, roundHalfEven(scale * double(m.PaperWidth) / 100),
                     roundHalfEven(scale * double(m.PaperHeight) / 100)};
    r = moved(r, -m.OffsetLeft, -m.OffsetTop);
    const double left = fromMMThousandths(report_.mmPrintOffsetLeft, ksutScreenPixels) * printer_.FactorX();
    const double top = fromMMThousandths(report_.mmPrintOffsetTop, ksutScreenPixels) * printer_.FactorY();
    return moved(r, roundHalfEven(left), roundHalfEven(top));
}

// The background picture in the page's rectangle, stretched as the page is;
// pre-printed forms (PrintBackground off) leave it out.
void TKSPrintJob::drawBackground(const TKSEndPage& page, const graphics::Rect& r)
{
    const TKSEndPages& pages = report_.EndPages;
    if (!report_.PrintBackground() || page.BackgroundIndex < 0 || page.BackgroundIndex >= pages.BackgroundCount())
        return;
    const TKSBkPicture& background = pages.Background(page.BackgroundIndex);
    if (!background.Picture || !background.Picture->drawable())
        return;
    const int pageWidth = ScreenPixelsOfTenths(page.PageWidth);
    const int pageHeight = ScreenPixelsOfTenths(page.PageHeight);
    if (pageWidth <= 0 || pageHeight <= 0)
        return;
    const double fx = double(r.width()) / pageWidth;
    const double fy = double(r.height()) / pageHeight;
    const int width = background.Width >= 0 ? background.Width : background.Picture->width();
    const int height = background.Height >= 0 ? background.Height : background.Picture->height();
    const int left = r.left + roundHalfEven(background.Left * fx);
    const int top = r.top + roundHalfEven(background.Top * fy);
    drawGraphic(printer_.Canvas(), {left, top, left + roundHalfEven(width * fx), top + roundHalfEven(height * fy)},
                *background.Picture, true, false, false);
}

// Cancelled or failed, the open document is aborted and the held ones are
// dropped: nothing of the job reaches the queue. Completed, they are handed
// over together.
void TKSPrintJob::finish(bool completed)
{
    if (!completed || report_.Terminated)
        printer_.Abort();
    const bool ended = printer_.EndDoc();
    printer_.SetHoldDocuments(false);
    if (!completed || !ended || report_.Terminated) {
        const std::string error = printer_.LastError();
        printer_.DiscardHeldDocuments();
        if (completed && !ended)
            throw EKSPrintJobError(textWith(uitext::PrintFailed, error));
        return;
    }
    if (!printer_.SubmitHeldDocuments())
        throw EKSPrintJobError(textWith(uitext::PrintFailed, printer_.LastError()));
    jobIds_ = printer_.LastJobIds();
}
