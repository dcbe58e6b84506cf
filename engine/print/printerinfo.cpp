// Filling a printer entry's lists: the paper table for the virtual printer,
// the queue's papers and bins (given paper codes) for a real one, then the
// uniform clean-up.
#include "print/printerinfo.h"

#include "print/printtypes.h"

#include <algorithm>

namespace {

// Keeps a length in tenths of a millimetre within 0 to kMaxPaperTenths, e.g. -5 becomes 0 and
// 250000 becomes 100000; queue papers and the custom size both pass through it.
int clampSize(int tenths) { return std::clamp(tenths, 0, print::kMaxPaperTenths); }

} // namespace

TKSPrinterInfo::TKSPrinterInfo(std::string deviceName, std::string queueId)
    : deviceName_(std::move(deviceName)), queueId_(std::move(queueId))
{
}

bool TKSPrinterInfo::Usable() const
{
    // Every public member takes mutex_. It is recursive because MediaOf, DefaultPaperCode and
    // DefaultBinCode call PaperIndex or BinIndex, which lock it again on the same thread.
    std::lock_guard lock(mutex_);
    return usable_;
}

void TKSPrinterInfo::SetUsable(bool usable)
{
    std::lock_guard lock(mutex_);
    usable_ = usable;
}

bool TKSPrinterInfo::Loaded() const
{
    std::lock_guard lock(mutex_);
    return loaded_;
}

std::string TKSPrinterInfo::LoadError() const
{
    std::lock_guard lock(mutex_);
    return loadError_;
}

void TKSPrinterInfo::Reload()
{
    std::lock_guard lock(mutex_);
    // Only the flag is cleared; the old lists stay until the next list accessor calls
    // ensureLoaded, which empties and refills them.
    loaded_ = false;
}

// Every list accessor calls this with mutex_ held, so the first access, or the first after Reload,
// does the reading.
void TKSPrinterInfo::ensureLoaded()
{
    if (loaded_)
        return;
    // All is emptied first so nothing of an earlier read outlives it; mediaOfCode_ holds indexes
    // into caps_->media and has to come from the same read as caps_.
    papers_.clear();
    bins_.clear();
    caps_.reset();
    mediaOfCode_.clear();
    slotOfCode_.clear();
    loadError_.clear();
    if (HasQueue())
        loadFromQueue();
    else
        loadFromTable();
    // Set even when the queue could not be read, so a failed read is not tried again until Reload;
    // the failure shows through Usable and LoadError instead.
    loaded_ = true;
}

void TKSPrinterInfo::loadFromTable()
{
    // Parallel lists: entry i of each list describes the same table paper, the form
    // NormalizePapers takes.
    TKSPaperLists lists;
    for (const TPaperInfo& paper : PaperTable()) {
        lists.Names.push_back(paper.Name);
        lists.Codes.push_back(paper.Code);
        lists.Widths.push_back(paper.Width);
        lists.Heights.push_back(paper.Height);
    }
    TKSNormalizedPapers normalized = NormalizePapers(std::move(lists));
    papers_ = std::move(normalized.Papers);
    // Papers at and after this index are the engine's and the custom entry; MediaOf gives nothing
    // for them.
    firstEnginePaper_ = normalized.FirstEnginePaper;
    // The table has no bins, so the virtual printer gets only what NormalizeBins makes of empty
    // lists.
    bins_ = NormalizeBins({});
}

// A queue that cannot be read offers what every printer offers (engine papers,
// custom size, default bin) and is marked unusable.
void TKSPrinterInfo::loadFromQueue()
{
    print::CapabilitiesResult result = print::printSystem().capabilities(queueId_);
    TKSPaperLists paperLists;
    TKSBinLists binLists;
    if (result.capabilities) {
        caps_ = std::move(result.capabilities);
        mapMedia(*caps_, paperLists);
        mapSlots(*caps_, binLists);
        // Written directly because ensureLoaded's caller already holds mutex_. A good read makes
        // the queue usable again even after SetUsable(false).
        usable_ = true;
    } else {
        loadError_ = result.error;
        usable_ = false;
    }
    TKSNormalizedPapers normalized = NormalizePapers(std::move(paperLists));
    papers_ = std::move(normalized.Papers);
    firstEnginePaper_ = normalized.FirstEnginePaper;
    bins_ = NormalizeBins(std::move(binLists));
}

// Paper codes as MatchPaperCodes gives them. A paper with a table code is
// shown by the table's name, so that A4 reads the same on every printer; the
// others by the driver's text.
void TKSPrinterInfo::mapMedia(const print::QueueCapabilities& caps, TKSPaperLists& lists)
{
    const std::size_t count = std::min<std::size_t>(caps.media.size(), print::kMaxMediaPerQueue);
    // The copy is a prefix of caps.media, so index i stays valid in caps_->media for mediaOfCode_.
    // Sizes are clamped before matching, so MatchPaperCodes sees the sizes the list will show.
    std::vector<print::PrintMedia> media(caps.media.begin(), caps.media.begin() + std::ptrdiff_t(count));
    for (print::PrintMedia& m : media) {
        m.width = clampSize(m.width);
        m.height = clampSize(m.height);
    }
    const std::vector<int> codes = MatchPaperCodes(media);
    for (std::size_t i = 0; i < count; ++i) {
        // codes[i] belongs to media[i]; a custom-size code skips the table lookup and keeps the
        // driver's name.
        const std::optional<TPaperInfo> standard = codes[i] == kCustomPaperSize ? std::nullopt : FindPaper(codes[i]);
        lists.Names.push_back(standard ? standard->Name : media[i].name);
        lists.Codes.push_back(codes[i]);
        lists.Widths.push_back(media[i].width);
        lists.Heights.push_back(media[i].height);
        // For a code matched twice, emplace keeps the first paper's index.
        mediaOfCode_.emplace(codes[i], i);
    }
}

// Slots the driver gives no usable number are listed after the numbered ones,
// so that the clean-up, which cuts surplus names from the end, drops them.
void TKSPrinterInfo::mapSlots(const print::QueueCapabilities& caps, TKSBinLists& lists)
{
    std::vector<std::string> unnumbered;
    const std::size_t count = std::min<std::size_t>(caps.slots.size(), print::kMaxSlotsPerQueue);
    for (std::size_t i = 0; i < count; ++i) {
        const print::InputSlot& slot = caps.slots[i];
        // Only 0 to kDefaultPaperBin - 1 counts as a number. Unnumbered slots get a name but no
        // code, so Names can outgrow Codes: slots a(1), b(none), c(3) give Names a, c, b and Codes
        // 1, 3.
        if (!slot.code || *slot.code < 0 || *slot.code >= kDefaultPaperBin) {
            unnumbered.push_back(slot.name);
            continue;
        }
        lists.Names.push_back(slot.name);
        lists.Codes.push_back(*slot.code);
        slotOfCode_.emplace(*slot.code, slot.keyword);
    }
    lists.Names.insert(lists.Names.end(), unnumbered.begin(), unnumbered.end());
}

std::vector<TPaperInfo> TKSPrinterInfo::Papers()
{
    std::lock_guard lock(mutex_);
    ensureLoaded();
    return papers_;
}

int TKSPrinterInfo::PaperCount()
{
    std::lock_guard lock(mutex_);
    ensureLoaded();
    return int(papers_.size());
}

std::optional<TPaperInfo> TKSPrinterInfo::Paper(int index)
{
    std::lock_guard lock(mutex_);
    ensureLoaded();
    if (index < 0 || index >= int(papers_.size()))
        return std::nullopt;
    return papers_[std::size_t(index)];
}

int TKSPrinterInfo::PaperIndex(int code)
{
    std::lock_guard lock(mutex_);
    ensureLoaded();
    // An index into the normalized list, which need not follow the queue's order; the first paper
    // with the code wins.
    for (std::size_t i = 0; i < papers_.size(); ++i)
        if (papers_[i].Code == code)
            return int(i);
    return -1;
}

int TKSPrinterInfo::FirstEnginePaper()
{
    std::lock_guard lock(mutex_);
    ensureLoaded();
    return firstEnginePaper_;
}

int TKSPrinterInfo::CustomPaperCode()
{
    std::lock_guard lock(mutex_);
    ensureLoaded();
    // The last entry is the custom size, whose code may be one a queue paper had.
    return papers_.back().Code;
}

void TKSPrinterInfo::SetCustomSize(int width, int height)
{
    std::lock_guard lock(mutex_);
    ensureLoaded();
    papers_.back().Width = clampSize(width);
    papers_.back().Height = clampSize(height);
}

std::vector<TKSBinInfo> TKSPrinterInfo::Bins()
{
    std::lock_guard lock(mutex_);
    ensureLoaded();
    return bins_;
}

int TKSPrinterInfo::BinIndex(int code)
{
    std::lock_guard lock(mutex_);
    ensureLoaded();
    for (std::size_t i = 0; i < bins_.size(); ++i)
        if (bins_[i].Code == code)
            return int(i);
    return -1;
}

std::optional<print::QueueCapabilities> TKSPrinterInfo::Capabilities()
{
    std::lock_guard lock(mutex_);
    ensureLoaded();
    return caps_;
}

std::optional<print::PrintMedia> TKSPrinterInfo::MediaOf(int code)
{
    std::lock_guard lock(mutex_);
    ensureLoaded();
    auto it = mediaOfCode_.find(code);
    // Entries at or after firstEnginePaper_ are refused even when their code is in mediaOfCode_,
    // as for a queue paper that became the custom entry.
    const int index = PaperIndex(code);
    // The custom entry stands for any size, whatever paper it was made from.
    if (!caps_ || it == mediaOfCode_.end() || index < 0 || index >= firstEnginePaper_)
        return std::nullopt;
    return caps_->media[it->second];
}

std::string TKSPrinterInfo::SlotOf(int binCode)
{
    std::lock_guard lock(mutex_);
    ensureLoaded();
    auto it = slotOfCode_.find(binCode);
    return it == slotOfCode_.end() ? std::string() : it->second;
}

int TKSPrinterInfo::DefaultPaperCode()
{
    std::lock_guard lock(mutex_);
    ensureLoaded();
    if (!caps_)
        return 0;
    // mediaOfCode_ runs in ascending code order, so when several codes lead to the default keyword
    // the lowest one still in the paper list wins; 0 means none.
    for (const auto& [code, index] : mediaOfCode_)
        if (caps_->media[index].keyword == caps_->defaultMedia && PaperIndex(code) >= 0)
            return code;
    return 0;
}

int TKSPrinterInfo::DefaultBinCode()
{
    std::lock_guard lock(mutex_);
    ensureLoaded();
    if (!caps_ || caps_->defaultSlot.empty())
        return -1;
    // Keywords are compared byte for byte; the BinIndex check skips a code that is not in the bin
    // list.
    for (const auto& [code, keyword] : slotOfCode_)
        if (keyword == caps_->defaultSlot && BinIndex(code) >= 0)
            return code;
    return -1;
}
