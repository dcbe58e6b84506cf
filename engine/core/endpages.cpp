// TKSEndPage and TKSEndPages: the prepared-page list, its backgrounds and the
// finishing (compression) of pages.
#include "core/endpages.h"

#include "core/compressthread.h"
#include "core/report.h"
#include "core/report_error.h"
#include "platform/error.h"
#include "platform/invariant.h"

#include <algorithm>
#include <stdexcept>

namespace {

streams::MemoryStream streamOf(std::string bytes)
{
    // Copies the bytes of a store read or a compression result into a vector-backed stream.
    return streams::MemoryStream(std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

int compressionLevelOf(const TKSReport* report)
{
    // With no report, the default compression level is used.
    return report ? report->CompressLevel : kszcDefault;
}

} // namespace

// ---------------------------------------------------------------- TKSEndPage

TKSEndPage::TKSEndPage() = default;

TKSEndPage::~TKSEndPage()
{
    // The loaded objects are freed before the compression thread is joined.
    loaded_.reset();
    thread_.reset();  // waits for the work; its handler does not run any more
}

// Every accessor calls this first. After WaitFor, the handler has set the stream or cleared
// compressed_. Dropping thread_ lets storable() accept the page again.
void TKSEndPage::WaitForCompression()
{
    if (!thread_)
        return;
    thread_->WaitFor();
    thread_.reset();
}

streams::MemoryStream& TKSEndPage::held()
{
    WaitForCompression();
    // A page in the store is read back and marked clean, since its slot still matches. account()
    // may then store other pages but never this one.
    if (!resident_) {
        TK_INVARIANT(owner_ && owner_->store_ && stored_, "a page out of memory has its slot in its list's page store");
        stream_ = streamOf(owner_->store_->Read(*stored_));
        resident_ = true;
        dirty_ = false;
        owner_->account(*this);
    }
    return stream_;
}

streams::MemoryStream& TKSEndPage::Stream()
{
    streams::MemoryStream& stream = held();
    // A dirty page gets a new store slot instead of reusing stored_.
    dirty_ = true;  // the caller may write
    return stream;
}

void TKSEndPage::SetStream(streams::MemoryStream stream, bool compressed)
{
    WaitForCompression();
    stream_ = std::move(stream);
    resident_ = dirty_ = true;
    compressed_ = compressed;
    // Only pages owned through makePage or Append take part in the resident total.
    if (owner_)
        owner_->account(*this);
}

std::string TKSEndPage::DecompressedBytes()
{
    const streams::MemoryStream& stream = held();
    // Gives plain bytes whether the page is held compressed or not.
    return compressed_ ? DecompressPageStream(stream.bytes()) : stream.toString();
}

// ---------------------------------------------------------------- TKSEndPages

TKSEndPages::TKSEndPages(TKSReport* report) : report_(report) {}

TKSEndPages::~TKSEndPages() = default;

TKSEndPage* TKSEndPages::Page(int index) const
{
    // An out-of-range index gives null here, while Exchange and Background throw.
    if (index < 0 || index >= Count())
        return nullptr;
    return pages_[static_cast<std::size_t>(index)].get();
}

void TKSEndPages::Clear()
{
    // CurPage is cleared before the pages are destroyed, so the report keeps no pointer to a freed
    // page.
    if (report_)
        for (const auto& page : pages_)
            if (page->loaded_ && report_->CurPage == page->loaded_.get())
                report_->CurPage = nullptr;
    pages_.clear();
    backgrounds_.clear();
    Outline.clear();
    // Dropping the store discards every stored slot, so the counters restart at zero.
    store_.reset();
    residentBytes_ = 0;
    storeFrom_ = 0;
}

int TKSEndPages::StoredPageCount() const
{
    int stored = 0;
    for (const auto& page : pages_)
        stored += page->resident_ ? 0 : 1;
    return stored;
}

void TKSEndPages::account(TKSEndPage& page)
{
    const std::int64_t bytes = page.resident_ ? std::int64_t(page.stream_.bytes().size()) : 0;
    // counted_ holds what the page last added to the total, so the total moves by the difference.
    // Example: a page counted at 4000 bytes that now holds 6000 adds 2000. A page out of memory
    // counts 0.
    residentBytes_ += bytes - page.counted_;
    page.counted_ = bytes;
    if (residentBytes_ <= MemoryBudget)
        return;
    // The oldest pages go first; pages passed over (in use, still open)
    // are looked at again next time. The walk goes round the list once:
    // pages read back behind the cursor (a save or an export walking the
    // list from its start) must leave again too.
    const int count = Count();
    // Example: with 5 pages and storeFrom_ at 3, the walk visits 3, 4, 0, 1, 2 until the total
    // fits. If page 3 was passed over, the next walk starts at 3 again.
    int passed = -1;
    int i = storeFrom_ < count ? storeFrom_ : 0;
    for (int seen = 0; seen < count && residentBytes_ > MemoryBudget; ++seen, i = (i + 1) % count) {
        TKSEndPage& candidate = *pages_[std::size_t(i)];
        // Pages with no counted bytes free nothing when stored.
        if (!candidate.resident_ || candidate.counted_ == 0)
            continue;
        // A running compression is left alone, and storable() then passes the page over.
        if (candidate.thread_ && candidate.thread_->Terminated())
            candidate.WaitForCompression();  // done: only its result to take
        if (&candidate == &page || !storable(i)) {
            if (passed < 0)
                passed = i;
            continue;
        }
        store(candidate);
    }
    // When the walk finishes a full round, i has come back to where it started.
    storeFrom_ = passed >= 0 ? passed : i;
}

// A page is finished when nothing works on it: no objects loaded, no
// compression running, in the list's compression, not the page being built.
bool TKSEndPages::storable(int index) const
{
    const TKSEndPage& page = *pages_[std::size_t(index)];
    // A page whose compression state differs from the list's is not finished, for example still
    // plain in a compressing list before FinishPage. While the report is building, pages from
    // PreparedPageNo onward stay in memory.
    if (page.loaded_ || page.thread_ || page.compressed_ != Compressed)
        return false;
    return !(report_ && report_->IsBuilding() && index >= report_->PreparedPageNo);
}

void TKSEndPages::store(TKSEndPage& page)
{
    TK_INVARIANT(page.resident_ && !page.thread_ && !page.loaded_,
                 "only a page in memory, neither compressing nor loaded, goes to the page store");
    TK_INVARIANT(residentBytes_ >= page.counted_, "the resident total counts every page in memory");
    // A clean page that already has a slot keeps it without a write. The store is created when it
    // is first needed.
    if (page.dirty_ || !page.stored_) {
        if (!store_)
            store_ = std::make_unique<TKSPageStore>();
        page.stored_ = store_->Write(page.stream_.bytes());
    }
    page.stream_ = streams::MemoryStream();
    page.resident_ = false;
    page.dirty_ = false;
    residentBytes_ -= page.counted_;
    page.counted_ = 0;
}

// A page leaving the list leaves the resident total.
void TKSEndPages::forget(TKSEndPage& page)
{
    residentBytes_ -= page.counted_;
    page.counted_ = 0;
    // Indexes shift after a removal, so the next walk restarts at the first page. Insert and
    // Exchange reset the cursor for the same reason.
    storeFrom_ = 0;
}

TKSEndPage& TKSEndPages::makePage(TKSReportPage& templatePage, int templatePageNo)
{
    // A script may have set the paper fields directly.
    CheckPaperSize(templatePage.PageWidth, templatePage.PageHeight, "Page \"" + templatePage.Name() + "\"");
    auto page = std::make_unique<TKSEndPage>();
    page->PageSize = static_cast<std::uint16_t>(templatePage.PageSize);
    page->PageWidth = templatePage.PageWidth;
    page->PageHeight = templatePage.PageHeight;
    page->PageOrientation = templatePage.PageOrientation;
    page->PageBin = templatePage.PageBin;
    page->MarginLeft = templatePage.MarginLeft;
    page->MarginTop = templatePage.MarginTop;
    page->MarginRight = templatePage.MarginRight;
    page->MarginBottom = templatePage.MarginBottom;
    page->Duplex = templatePage.Duplex;
    page->TemplatePageNo = static_cast<std::uint8_t>(templatePageNo);
    page->PrintMetrics = templatePage.PrintMetrics;
    // With ShowBackPicture, the page takes the last background added. When there are none this is
    // 0, which DrawBackground skips because it checks the index against the count.
    page->BackgroundIndex = templatePage.ShowBackPicture ? std::max(0, BackgroundCount() - 1) : 0;
    // A new page has an empty stream and counted_ 0, so it is not accounted here.
    page->owner_ = this;
    TKSEndPage& result = *page;
    pages_.push_back(std::move(page));
    return result;
}

TKSEndPage& TKSEndPages::Add(TKSReportPage& templatePage, int templatePageNo)
{
    // On an empty list Count() - 1 is -1, Page gives null and nothing is finished. Otherwise the
    // previous last page is finished before BeginPage fires.
    FinishPage(Count() - 1);
    if (report_)
        report_->FireBeginPage(&templatePage);
    return makePage(templatePage, templatePageNo);
}

TKSEndPage& TKSEndPages::Insert(int index, TKSReportPage& templatePage, int templatePageNo)
{
    makePage(templatePage, templatePageNo);
    // Example: Insert(99) with 3 pages (4 after makePage) gives index 3, the end. A negative index
    // gives 0. Insert neither finishes a page nor fires BeginPage.
    index = std::clamp(index, 0, Count() - 1);
    // Moves the new last page to the index and shifts the rest one place to the right.
    std::rotate(pages_.begin() + index, pages_.end() - 1, pages_.end());
    storeFrom_ = 0;
    return *pages_[static_cast<std::size_t>(index)];
}

TKSEndPage& TKSEndPages::Append(std::unique_ptr<TKSEndPage> page)
{
    if (!page)
        throw EKSReportError("TKSEndPages::Append: no page");
    page->owner_ = this;
    pages_.push_back(std::move(page));
    // The appended stream is counted at once, which may push older pages to the store.
    account(*pages_.back());
    return *pages_.back();
}

void TKSEndPages::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    // Loaded objects are freed first, which also clears the report's CurPage, before the page's
    // bytes leave the total.
    FreePage(index);
    forget(*pages_[std::size_t(index)]);
    pages_.erase(pages_.begin() + index);
}

void TKSEndPages::Exchange(int a, int b)
{
    if (!Page(a) || !Page(b))
        throw platform::RangeError("TKSEndPages::Exchange: page index out of range");
    std::swap(pages_[static_cast<std::size_t>(a)], pages_[static_cast<std::size_t>(b)]);
    storeFrom_ = 0;
}

void TKSEndPages::AddBackground(TKSBkPicture picture)
{
    backgrounds_.push_back(std::move(picture));
}

const TKSBkPicture& TKSEndPages::Background(int index) const
{
    if (index < 0 || index >= BackgroundCount())
        throw platform::RangeError("TKSEndPages::Background: index out of range");
    return backgrounds_[static_cast<std::size_t>(index)];
}

void TKSEndPages::FinishPage(int index)
{
    TKSEndPage* page = Page(index);
    if (!page)
        return;
    // In an uncompressed list, or for a page already compressed, finishing is only accounting.
    if (!Compressed || page->compressed_) {
        account(*page);  // finished as it is: it may leave for the store
        return;
    }
    page->held();
    // compressed_ is set before the bytes are packed. In thread mode the set thread_ keeps the
    // page out of the store, and on failure the handler restores the flag and leaves the plain
    // bytes.
    page->compressed_ = true;
    page->dirty_ = true;
    const int level = compressionLevelOf(report_);
    if (report_ && report_->CompressThread) {
        page->thread_ = std::make_unique<TKSCompressThread>(
            page->stream_.bytes(), level, [page](std::optional<std::string> packed) {
                if (packed)
                    page->stream_ = streamOf(std::move(*packed));
                else
                    page->compressed_ = false;  // kept as it was
            });
    } else {
        page->stream_ = streamOf(CompressPageStream(page->stream_.bytes(), level));
    }
    // In thread mode this counts the plain size, since the packed bytes arrive later.
    account(*page);
}

void TKSEndPages::SetPageCompressed(int index, bool compressed)
{
    TKSEndPage* page = Page(index);
    if (!page)
        return;
    page->WaitForCompression();
    // Conversion is synchronous either way and does nothing when the state already matches. The
    // page is marked dirty so the store gets the new bytes.
    if (page->compressed_ == compressed)
        return;
    const streams::MemoryStream& stream = page->held();
    page->stream_ = streamOf(compressed ? CompressPageStream(stream.bytes(), compressionLevelOf(report_))
                                        : DecompressPageStream(stream.bytes()));
    page->compressed_ = compressed;
    page->dirty_ = true;
    account(*page);
}
