// Prepared pages: each output page's paper and its compact object stream, kept
// zlib-compressed once finished; the page list with backgrounds and outline.
// Finished pages beyond a memory budget wait in a temporary page store.
#pragma once

#include "core/pagestore.h"
#include "core/reportpage.h"
#include "graphics/canvas.h"
#include "graphics/graphic.h"
#include "streams/stream.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TKSReport;
class TKSCompressThread;

// A page background: position and size in screen pixels (-1: natural size).
struct TKSBkPicture {
    int Left = 0, Top = 0, Width = -1, Height = -1;
    std::shared_ptr<graphics::Graphic> Picture;
};

// Largest object stream one prepared page may inflate to; damaged or hostile
// data asking for more is refused instead of exhausting memory.
inline constexpr std::int64_t kMaxPageStreamBytes = std::int64_t(256) << 20;
// Largest amount of page data a prepared-report file may put in memory at
// load (pages held plain or inflated to match the report's setting).
inline constexpr std::int64_t kMaxPreparedReportBytes = std::int64_t(512) << 20;
// Most objects one prepared page may hold when its stream is read back.
inline constexpr int kMaxObjectsPerPage = 50000;
// Page bytes a prepared-page list keeps in memory before finished pages go
// to its temporary page store: a few hundred pages of a list report.
inline constexpr std::int64_t kDefaultPageMemoryBudget = std::int64_t(2) << 20;

// zlib stream of the bytes at a level of TKSCompressionLevel (0 none .. 3 max).
std::string CompressPageStream(std::string_view bytes, int compressionLevel);
// Inverse of CompressPageStream; EKSReportError for damaged data or more
// than `limit` bytes of output.
std::string DecompressPageStream(std::string_view zlibBytes, std::int64_t limit = kMaxPageStreamBytes);

class TKSEndPage {
public:
    TKSEndPage();
    ~TKSEndPage();
    TKSEndPage(const TKSEndPage&) = delete;
    TKSEndPage& operator=(const TKSEndPage&) = delete;

    std::uint16_t PageSize = 9;
    int PageWidth = 2100, PageHeight = 2970;      // tenths of a millimetre
    std::uint8_t PageOrientation = kspoPortrait;
    int PageBin = kDefaultPaperBin;
    int MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;  // thousandths of a millimetre
    std::uint8_t Duplex = ksdpNone;
    bool NewPrintJob = false;
    int BackgroundIndex = 0;
    std::uint8_t TemplatePageNo = 1;  // 1-based
    TKSPrintMetrics PrintMetrics;

    // The object stream as held (compressed when IsCompressed()), to read or
    // to write; waits for a pending compression and fetches a stored page back.
    streams::MemoryStream& Stream();
    // The same bytes, only to read them.
    std::string_view Bytes() { return held().bytes(); }
    bool IsCompressed() const { return compressed_; }
    bool CompressionDone() const { return !thread_; }
    // Blocks, letting the user interface run, until a compression thread of
    // this page has finished and its result is in place.
    void WaitForCompression();
    // Replaces the object stream as held, saying whether it is compressed.
    void SetStream(streams::MemoryStream stream, bool compressed);
    // The object stream's bytes uncompressed (a copy).
    std::string DecompressedBytes();
    // Null unless the page's objects are loaded.
    TKSReportPage* LoadedPage() const { return loaded_.get(); }

private:
    friend class TKSEndPages;
    // The stream, read back from the page store when it was put there.
    streams::MemoryStream& held();

    TKSEndPages* owner_ = nullptr;
    streams::MemoryStream stream_;
    bool resident_ = true;  // stream_ holds the bytes; otherwise the store does
    bool dirty_ = true;     // stream_ differs from what the store holds for the page
    std::optional<TKSPageStore::Slot> stored_;
    std::int64_t counted_ = 0;  // bytes of the page in its list's resident total
    bool compressed_ = false;
    std::unique_ptr<TKSCompressThread> thread_;  // present while compressing
    std::unique_ptr<TKSReportPage> loaded_;
};

class TKSEndPages {
public:
    explicit TKSEndPages(TKSReport* report = nullptr);
    ~TKSEndPages();
    TKSEndPages(const TKSEndPages&) = delete;
    TKSEndPages& operator=(const TKSEndPages&) = delete;

    TKSReport* Report() const { return report_; }

    int Count() const { return static_cast<int>(pages_.size()); }
    // Null outside the list.
    TKSEndPage* Page(int index) const;
    // Frees the pages, the backgrounds and the outline.
    void Clear();

    // Finishes the previous last page, fires the report's and the template
    // page's OnBeginPage with the report's PreparedPageNo, and appends a page
    // with the template page's paper, metrics, margins, duplex, background.
    TKSEndPage& Add(TKSReportPage& templatePage, int templatePageNo);
    // A page with the same copied fields at index (clamped into the list); no
    // events, nothing finished.
    TKSEndPage& Insert(int index, TKSReportPage& templatePage, int templatePageNo);
    // Appends a page made elsewhere (loading a file).
    TKSEndPage& Append(std::unique_ptr<TKSEndPage> page);
    // Out-of-range indexes do nothing.
    void Delete(int index);
    void Exchange(int a, int b);

    void AddBackground(TKSBkPicture picture);
    int BackgroundCount() const { return static_cast<int>(backgrounds_.size()); }
    // platform::RangeError outside the list.
    const TKSBkPicture& Background(int index) const;

    // Compresses the page when the list is compressed and the page is not yet
    // (on a thread when the report asks for one).
    void FinishPage(int index);
    // Brings a page's stream to the wanted state at the report's level.
    void SetPageCompressed(int index, bool compressed);

    // Reads the page's objects into a fresh TKSReportPage (prepared form);
    // bindEvents binds their script events (preview only). Reading stops at a
    // type byte above 100 or at the end; a damaged record raises an error.
    TKSReportPage* LoadPage(int index, bool bindEvents);
    // Writes the loaded objects back into the page's stream and finishes it.
    void WriteBack(int index);
    void FreePage(int index);
    // Draws the page's objects into r (the caller draws the background). With
    // printing, objects that are not Printable are left out unless the report
    // prints backgrounds; otherwise objects outside the clip are skipped.
    void DrawPage(int index, graphics::Canvas& canvas, const graphics::Rect& r, bool printing = false);
    // Draws the page's background picture as the preview places it, its
    // screen-pixel position and size multiplied by factor from the paper's
    // corner; nothing when the page has none.
    void DrawBackground(int index, graphics::Canvas& canvas, const graphics::Point& paperCorner, double factor);

    // Page bytes a prepared-report file may put in memory at load (pages
    // held plain or inflated to match the report's setting).
    std::int64_t LoadLimit = kMaxPreparedReportBytes;
    // Page bytes kept in memory: finished pages beyond it go to the page
    // store (the oldest first) and come back when they are touched.
    std::int64_t MemoryBudget = kDefaultPageMemoryBudget;
    // Bytes of page streams in memory, and pages in the store.
    std::int64_t ResidentBytes() const { return residentBytes_; }
    int StoredPageCount() const;
    // Entries "text\x01page\x01y\x01level".
    std::vector<std::string> Outline;
    bool Compressed = true;
    bool Flag2 = true;

private:
    friend class TKSEndPage;
    TKSEndPage& makePage(TKSReportPage& templatePage, int templatePageNo);
    // Counts the page's bytes again after its stream changed, and moves
    // finished pages other than it to the store while over the budget.
    void account(TKSEndPage& page);
    bool storable(int index) const;
    void store(TKSEndPage& page);
    void forget(TKSEndPage& page);

    TKSReport* report_;
    std::vector<std::unique_ptr<TKSEndPage>> pages_;
    std::vector<TKSBkPicture> backgrounds_;
    std::unique_ptr<TKSPageStore> store_;
    std::int64_t residentBytes_ = 0;
    int storeFrom_ = 0;  // pages before it are stored or were passed over
};
