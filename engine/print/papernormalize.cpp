// The clean-up of reported paper and bin lists, step by step as printers
// of every kind must end up offering the same kinds of entries.
#include "print/papernormalize.h"

#include "platform/gbk.h"
#include "platform/uitexts.h"
#include "print/printtypes.h"

#include <algorithm>

namespace {

constexpr int kCustomSizeText = 47482;
constexpr int kDefaultBinText = 47435;

// Equal lengths of names and codes: surplus names go, missing names are made.
void matchNamesToCodes(TKSPaperLists& lists)
{
    // With at least as many names as codes, the reported names stay and the surplus is cut off: 5
    // names for 4 codes keep the first 4.
    if (lists.Names.size() >= lists.Codes.size()) {
        lists.Names.resize(lists.Codes.size());
        return;
    }
    // With fewer names than codes, every reported name is dropped and each is rebuilt from its
    // code: the table name, else the reported size in whole millimetres (2105 x 2970 tenths gives
    // "210 x 297 mm", truncating), else "Unknown: " and the code.
    lists.Names.clear();
    for (std::size_t i = 0; i < lists.Codes.size(); ++i) {
        const int code = lists.Codes[i];
        if (std::optional<TPaperInfo> paper = FindPaper(code))
            lists.Names.push_back(paper->Name);
        else if (i < lists.Widths.size() && i < lists.Heights.size())
            lists.Names.push_back(std::to_string(lists.Widths[i] / 10) + " x " + std::to_string(lists.Heights[i] / 10)
                                  + " mm");
        else
            lists.Names.push_back("Unknown: " + std::to_string(code));
    }
}

// The position of the custom entry, renamed; appended when the printer has none.
std::size_t markCustomEntry(TKSPaperLists& lists)
{
    // The custom entry is the first one coded kCustomPaperSize, else the first whose upper-cased
    // name contains CUSTOM or USER (it keeps its own code), else a new entry at the end; whichever
    // it is, it takes the loaded custom-size name.
    auto it = std::find(lists.Codes.begin(), lists.Codes.end(), kCustomPaperSize);
    std::size_t custom = std::size_t(it - lists.Codes.begin());
    if (it == lists.Codes.end()) {
        custom = lists.Names.size();
        for (std::size_t i = 0; i < lists.Names.size(); ++i) {
            const std::string upper = platform::upperCase(lists.Names[i]);
            if (upper.find("CUSTOM") != std::string::npos || upper.find("USER") != std::string::npos) {
                custom = i;
                break;
            }
        }
    }
    const std::string name = platform::loadText(kCustomSizeText);
    if (custom == lists.Names.size())
        lists.Names.push_back(name);
    else
        lists.Names[custom] = name;
    // Names and codes are equally long here, so a code is appended only together with an appended
    // name and the two lists stay aligned.
    if (custom >= lists.Codes.size())
        lists.Codes.push_back(kCustomPaperSize);
    return custom;
}

} // namespace

TKSNormalizedPapers NormalizePapers(TKSPaperLists lists)
{
    matchNamesToCodes(lists);
    std::size_t custom = markCustomEntry(lists);

    std::vector<TPaperInfo> papers;
    for (std::size_t i = 0; i < lists.Codes.size(); ++i) {
        TPaperInfo paper{lists.Codes[i], lists.Names[i], 0, 0};
        // Reported sizes are used only when both size lists reach this position; otherwise the
        // table record's size, else 0 x 0.
        if (i < lists.Widths.size() && i < lists.Heights.size()) {
            paper.Width = lists.Widths[i];
            paper.Height = lists.Heights[i];
        } else if (std::optional<TPaperInfo> standard = FindPaper(paper.Code)) {
            paper.Width = standard->Width;
            paper.Height = standard->Height;
        }
        papers.push_back(std::move(paper));
    }

    // Copied out before entries are moved away; the custom entry is kept even at 0 x 0, while any
    // other paper with a zero width or height is dropped.
    TPaperInfo customPaper = papers[custom];
    std::vector<TPaperInfo> kept;
    for (std::size_t i = 0; i < papers.size(); ++i)
        if (i != custom && papers[i].Width != 0 && papers[i].Height != 0)
            kept.push_back(std::move(papers[i]));
    TKSNormalizedPapers result;
    result.FirstEnginePaper = int(kept.size());
    for (TPaperInfo& engine : EnginePapers())
        kept.push_back(std::move(engine));
    kept.push_back(std::move(customPaper));
    result.Papers = std::move(kept);
    return result;
}

std::vector<TKSBinInfo> NormalizeBins(TKSBinLists lists)
{
    const std::size_t count = std::min(lists.Names.size(), lists.Codes.size());
    std::vector<TKSBinInfo> bins;
    for (std::size_t i = 0; i < count; ++i)
        bins.push_back({lists.Codes[i], std::move(lists.Names[i])});
    const std::string defaultName = platform::loadText(kDefaultBinText);
    // The default bin is looked for by name, not by code: it is put first only when no bin carries
    // that name, even if a reported bin already has code kDefaultPaperBin.
    if (std::none_of(bins.begin(), bins.end(), [&](const TKSBinInfo& bin) { return bin.Name == defaultName; }))
        bins.insert(bins.begin(), {kDefaultPaperBin, defaultName});
    return bins;
}
