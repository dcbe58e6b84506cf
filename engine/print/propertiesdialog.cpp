// The printer properties dialog on a settings record: the printer's lists and
// the record become the dialog's choices, and the choices the record again.
#include "print/propertiesdialog.h"

#include "platform/printer_properties.h"
#include "print/printtypes.h"

#include <algorithm>
#include <mutex>

namespace {

// Guards propertiesHook, which SetPrinterPropertiesHook may replace while ShowPrinterProperties
// reads it.
std::mutex hookMutex;
TKSPrinterPropertiesHook propertiesHook;

platform::PrinterProperties choicesOf(const TKSDevMode& record, const std::vector<TPaperInfo>& papers,
                                      const std::vector<TKSBinInfo>& bins)
{
    platform::PrinterProperties choices;
    for (const TPaperInfo& paper : papers)
        choices.papers.push_back({paper.Name, paper.Width, paper.Height});
    // An explicit size shows as the custom size, whatever paper made it.
    choices.paper = int(papers.size()) - 1;
    // Without an explicit size the paper is looked up by code. When no code matches, the last
    // entry, set just above, stays selected.
    for (std::size_t i = 0; i < papers.size() && !record.ExplicitSize; ++i)
        if (papers[i].Code == record.PaperSize)
            choices.paper = int(i);
    if (record.ExplicitSize) {
        choices.width = record.PaperWidth;
        choices.height = record.PaperLength;
    }
    // Record orientation 2 means landscape; any other value shows as portrait.
    choices.landscape = record.Orientation == 2;
    // A record without a default source is matched against kDefaultPaperBin, so a bin with that
    // code is selected.
    const int wanted = record.DefaultSource.value_or(kDefaultPaperBin);
    for (std::size_t i = 0; i < bins.size(); ++i) {
        choices.bins.push_back(bins[i].Name);
        if (bins[i].Code == wanted)
            choices.bin = int(i);
    }
    choices.copies = record.Copies;
    // Any value other than 1 means colour.
    choices.color = record.Color != 1;
    return choices;
}

void store(const platform::PrinterProperties& choices, int firstEnginePaper, const std::vector<TPaperInfo>& papers,
           const std::vector<TKSBinInfo>& bins, TKSDevMode& record)
{
    // papers must not be empty. The index is clamped, so an out-of-range choice picks the first or
    // the last paper.
    const std::size_t index = std::size_t(std::clamp(choices.paper, 0, int(papers.size()) - 1));
    const bool own = index + 1 == papers.size();
    // Papers from firstEnginePaper on are stored as explicit sizes. With ten papers and
    // firstEnginePaper 7, index 3 stores its code, index 8 its own width and length, and index 9,
    // the last, the user's width and height.
    record.ExplicitSize = int(index) >= firstEnginePaper;
    record.PaperSize = record.ExplicitSize ? kCustomPaperSize : papers[index].Code;
    record.PaperWidth = record.PaperLength = 0;
    if (record.ExplicitSize) {
        record.PaperWidth = own ? choices.width : papers[index].Width;
        record.PaperLength = own ? choices.height : papers[index].Height;
    }
    record.Orientation = choices.landscape ? 2 : 1;
    // A bin outside the list falls back to the default bin, which is stored as no source at all.
    const int bin = choices.bin >= 0 && choices.bin < int(bins.size()) ? bins[std::size_t(choices.bin)].Code
                                                                        : kDefaultPaperBin;
    record.DefaultSource = bin == kDefaultPaperBin ? std::nullopt : std::optional<int>(bin);
    // At least one copy is stored.
    record.Copies = std::max(1, choices.copies);
    record.Color = choices.color ? 2 : 1;
}

} // namespace

void SetPrinterPropertiesHook(TKSPrinterPropertiesHook hook)
{
    std::lock_guard lock(hookMutex);
    propertiesHook = std::move(hook);
}

bool ShowPrinterProperties(TKSPrinterInfo& printer, TKSDevMode& record)
{
    TKSPrinterPropertiesHook hook;
    {
        std::lock_guard lock(hookMutex);
        // The hook is copied under the lock and called outside it, so a hook may itself call
        // SetPrinterPropertiesHook without deadlocking.
        hook = propertiesHook;
    }
    if (hook)
        return hook(printer, record);
    const std::vector<TPaperInfo> papers = printer.Papers();
    const std::vector<TKSBinInfo> bins = printer.Bins();
    platform::PrinterProperties choices = choicesOf(record, papers, bins);
    // A cancelled dialog returns false and leaves the record unchanged.
    if (!platform::showPrinterProperties(printer.DeviceName(), choices))
        return false;
    store(choices, printer.FirstEnginePaper(), papers, bins, record);
    return true;
}
