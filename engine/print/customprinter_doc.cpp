// TKSCustomPrinter's document and page bracket: pages are drawn into a PDF
// document that is handed to the queue (or left in FileName) at EndDoc, or
// thrown away by Abort.
#include "print/customprinter.h"

#include "print/printsystem.h"

std::string TKSCustomPrinter::Title() const
{
    std::lock_guard lock(mutex_);
    return title_;
}

void TKSCustomPrinter::SetTitle(std::string title)
{
    std::lock_guard lock(mutex_);
    title_ = std::move(title);
}

std::string TKSCustomPrinter::FileName() const
{
    std::lock_guard lock(mutex_);
    return fileName_;
}

void TKSCustomPrinter::SetFileName(std::string fileName)
{
    std::lock_guard lock(mutex_);
    fileName_ = std::move(fileName);
}

bool TKSCustomPrinter::Printing() const
{
    std::lock_guard lock(mutex_);
    return printing_;
}

bool TKSCustomPrinter::Aborted() const
{
    std::lock_guard lock(mutex_);
    return aborted_;
}

bool TKSCustomPrinter::PageOpen() const
{
    std::lock_guard lock(mutex_);
    return pageOpen_;
}

int TKSCustomPrinter::PageCount() const
{
    std::lock_guard lock(mutex_);
    return pageCount_;
}

int TKSCustomPrinter::LastJobId() const
{
    std::lock_guard lock(mutex_);
    return lastJobId_;
}

std::string TKSCustomPrinter::LastError() const
{
    std::lock_guard lock(mutex_);
    return lastError_;
}

// Starts a job. A call while a job is running returns true and changes nothing. Otherwise it
// clears the last error and job id and rebuilds the device settings. It fails, with the reason in
// LastError(), when there is no file name and no device context.
bool TKSCustomPrinter::BeginDoc()
{
    std::lock_guard lock(mutex_);
    if (printing_)
        return true;
    lastError_.clear();
    lastJobId_ = 0;
    dropContext();
    ensureDevMode();
    // Without a file name the pages can only go to the device. The error names the device and its
    // load error when the printer has a queue; otherwise it points to printing to a file.
    if (fileName_.empty() && !hasContext()) {
        lastError_ = info_ && info_->HasQueue()
                         ? "The printer \"" + info_->DeviceName() + "\" cannot be opened: " + info_->LoadError()
                         : std::string("This printer has no device: print to a file instead");
        return false;
    }
    printing_ = true;
    aborted_ = false;
    pageOpen_ = false;
    settingsChanged_ = false;
    pageCount_ = 0;
    // The job keeps the settings and printer it started with. EndDoc builds the job options from
    // these, not from whatever is current when the job ends.
    jobDevMode_ = devMode_;
    jobInfo_ = info_;
    document_ = std::make_unique<documents::PdfDocument>(title_, fileName_, metrics_.dpiY);
    return true;
}

// Ignored outside a job or while a page is open, so a repeated BeginPage adds no page. A settings
// change since the last page drops the context, and ensureContext then builds it anew. Without a
// context, the page takes the paper's width and height.
void TKSCustomPrinter::BeginPage()
{
    std::lock_guard lock(mutex_);
    if (!printing_ || pageOpen_)
        return;
    pageOpen_ = true;
    if (settingsChanged_) {
        settingsChanged_ = false;
        dropContext();
    }
    ensureContext();
    const documents::PdfPageSetup setup =
        hasContext_ ? pageSetup() : documents::PdfPageSetup{PaperWidth(), PaperHeight()};
    // A page that fails to begin still counts. Its error is kept only if none was recorded
    // earlier, so the job's first error is the one reported.
    if (!document_->beginPage(setup) && lastError_.empty())
        lastError_ = document_->error();
    ++pageCount_;
    // surfaceId_ moves on with each page and again at EndDoc, so each page's surface gets its own
    // number.
    ++surfaceId_;
}

// Only closes the page flag; nothing is written here.
void TKSCustomPrinter::EndPage()
{
    std::lock_guard lock(mutex_);
    if (printing_ && pageOpen_)
        pageOpen_ = false;
}

namespace {

// Turns a settings record into queue options. An explicit size is sent as a custom width and
// height. Otherwise the paper code is looked up in the queue's media, and an unknown code leaves
// the media unset. Copies of 0 or less become 1. Duplex 2 and 3 map to long and short edge; any
// other value means one-sided.
print::JobOptions jobOptions(const TKSDevMode& record, TKSPrinterInfo& info)
{
    print::JobOptions options;
    if (record.ExplicitSize) {
        options.customWidth = record.PaperWidth;
        options.customHeight = record.PaperLength;
    } else if (std::optional<print::PrintMedia> media = info.MediaOf(record.PaperSize)) {
        options.media = media->keyword;
    }
    options.landscape = record.Orientation == 2;
    if (record.DefaultSource)
        options.slot = info.SlotOf(*record.DefaultSource);
    options.copies = std::max(1, record.Copies);
    // A device without colour is not asked for it.
    std::optional<print::QueueCapabilities> caps = info.Capabilities();
    options.color = record.Color != 1 && (!caps || caps->color);
    options.duplex = record.Duplex == 2   ? print::DuplexMode::LongEdge
                     : record.Duplex == 3 ? print::DuplexMode::ShortEdge
                                          : print::DuplexMode::None;
    return options;
}

} // namespace

// Returns true when no job is running. The result starts from whether an error was recorded during
// the job, so a failed BeginPage makes the job fail. With a file name, the finished PDF stays in
// that file. Without one, it is submitted or held. An aborted job or one with no pages sends
// nothing.
bool TKSCustomPrinter::EndDoc()
{
    std::lock_guard lock(mutex_);
    if (!printing_)
        return true;
    EndPage();
    bool ok = lastError_.empty();
    if (!aborted_ && document_) {
        if (document_->pageCount() == 0) {
            document_->discard();  // nothing was drawn: nothing to print
        } else if (!document_->finish()) {
            lastError_ = document_->error();
            ok = false;
        } else if (fileName_.empty() && jobInfo_) {
            // A job without stored settings uses the record's defaults: paper code 9, portrait,
            // one copy, colour, one-sided.
            const print::JobOptions options = jobOptions(jobDevMode_.value_or(TKSDevMode{}), *jobInfo_);
            if (holdDocuments_) {
                // The document moves into held_ together with its printer, options and title.
                // lastJobId_ stays 0 until SubmitHeldDocuments sends it.
                held_.push_back({std::move(document_), jobInfo_, options, title_});
            } else {
                print::JobResult job =
                    print::printSystem().submit(jobInfo_->QueueId(), document_->path(), title_, options);
                lastJobId_ = job.jobId;
                lastJobIds_.assign(1, job.jobId);
                // A job id of zero or less means the queue refused the document.
                if (job.jobId <= 0) {
                    lastError_ = "Printing on \"" + jobInfo_->DeviceName() + "\" failed: " + job.error;
                    ok = false;
                }
            }
        }
    }
    // The reset runs on every path, failed or not, so the printer is ready for another BeginDoc. A
    // held document was already moved out and is not affected.
    document_.reset();
    jobInfo_.reset();
    jobDevMode_.reset();
    ++surfaceId_;
    dropContext();
    printing_ = false;
    pageOpen_ = false;
    aborted_ = false;
    pageCount_ = 0;
    return ok;
}

void TKSCustomPrinter::SetHoldDocuments(bool hold)
{
    std::lock_guard lock(mutex_);
    holdDocuments_ = hold;
}

bool TKSCustomPrinter::HoldDocuments() const
{
    std::lock_guard lock(mutex_);
    return holdDocuments_;
}

int TKSCustomPrinter::HeldDocumentCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(held_.size());
}

// Sends every held document in the order it was held. On the first refusal it cancels the jobs
// this call already placed and returns false. Documents after the refused one are dropped unsent,
// because held_ was emptied first. Example: three held and the second refused leaves the first
// cancelled, the third unsent and HeldDocumentCount() at 0. With nothing held it returns true and
// LastJobIds() is empty.
bool TKSCustomPrinter::SubmitHeldDocuments()
{
    std::lock_guard lock(mutex_);
    std::vector<HeldDocument> documents = std::move(held_);
    // A moved-from vector is only valid, not guaranteed empty; clearing it makes sure no document
    // is sent twice.
    held_.clear();
    lastJobIds_.clear();
    lastJobId_ = 0;
    lastError_.clear();
    struct Submitted {
        std::string queue;
        int job;
    };
    std::vector<Submitted> submitted;
    for (HeldDocument& held : documents) {
        print::JobResult job = print::printSystem().submit(held.info->QueueId(), held.document->path(),
                                                                 held.title, held.options);
        if (job.jobId <= 0) {
            lastError_ = "Printing on \"" + held.info->DeviceName() + "\" failed: " + job.error;
            // Half a job is worse than none: take back what the queues got.
            for (const Submitted& s : submitted)
                print::printSystem().cancel(s.queue, s.job);
            lastJobIds_.clear();
            return false;
        }
        submitted.push_back({held.info->QueueId(), job.jobId});
        lastJobIds_.push_back(job.jobId);
        lastJobId_ = job.jobId;
    }
    return true;
}

// Removes each held document's file, then empties the list; nothing reaches a queue.
void TKSCustomPrinter::DiscardHeldDocuments()
{
    std::lock_guard lock(mutex_);
    for (HeldDocument& held : held_)
        held.document->discard();
    held_.clear();
}

std::vector<int> TKSCustomPrinter::LastJobIds() const
{
    std::lock_guard lock(mutex_);
    return lastJobIds_;
}

// Does nothing outside a job. The document is discarded first, and aborted_ makes EndDoc skip
// finishing and submitting it. EndDoc then resets the job as usual, and its result is not
// returned.
void TKSCustomPrinter::Abort()
{
    std::lock_guard lock(mutex_);
    if (!printing_)
        return;
    if (document_)
        document_->discard();
    aborted_ = true;
    EndDoc();
}
