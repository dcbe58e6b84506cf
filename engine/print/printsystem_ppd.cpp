// Driver descriptions (PPD files) read into a queue's papers and bins, with
// every count and size the file gives clamped before the engine holds it.
#include "print/printsystem_cups.h"

#include "platform/qtext.h"

// libcups marks its PPD reader deprecated in favour of IPP attributes, but the
// driver description is where a queue's own paper names, imageable areas and
// tray numbers are.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <sys/stat.h>

namespace print {
namespace {

// Closes the PPD file with ppdClose when readDriverDescription returns, on error paths too.
struct PpdCloser {
    void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
using PpdFile = std::unique_ptr<ppd_file_t, PpdCloser>;

// Points (1/72 inch) to tenths of a millimetre, within [0, limit]; whatever is
// not a finite positive number is 0.
int tenthsOfPoints(double points, int limit = kMaxPaperTenths)
{
    // NaN, infinities, zero and negatives all give 0.
    if (!std::isfinite(points) || points <= 0)
        return 0;
    // A point is 254/72 tenths of a millimetre: 595 points give 2099.03, rounded to 2099. Anything
    // at or above limit is capped to limit without rounding.
    double tenths = points * 254.0 / 72.0;
    return tenths >= limit ? limit : int(std::lround(tenths));
}

std::string displayText(const ppd_file_t& ppd, const char* text, const char* fallback)
{
    // An empty or missing text falls back to the given fallback, such as the keyword itself.
    const char* chosen = text && *text ? text : fallback;
    // Only files declaring ISOLatin1 are decoded as Latin-1; any other encoding is read as UTF-8.
    QString unicode = ppd.lang_encoding && std::strcmp(ppd.lang_encoding, "ISOLatin1") == 0
                          ? QString::fromLatin1(chosen)
                          : QString::fromUtf8(chosen);
    return platform::fromQString(unicode);
}

// Margins that leave no printable area are no margins at all.
void clampMargins(int size, int& low, int& high)
{
    // Each margin is first held within the side length. If the two then cover the whole side, as
    // 1200 and 1000 do on a 2100 side, both become 0.
    low = std::clamp(low, 0, size);
    high = std::clamp(high, 0, size);
    if (low + high >= size)
        low = high = 0;
}

PrintMedia mediaOf(const ppd_file_t& ppd, const ppd_size_t& size, ppd_option_t* pageSizes)
{
    PrintMedia media;
    media.keyword = size.name;
    // A size counts as custom only when it is named "Custom" and the file allows variable sizes.
    media.custom = std::strcmp(size.name, "Custom") == 0 && ppd.variable_sizes;
    ppd_choice_t* choice = pageSizes ? ppdFindChoice(pageSizes, size.name) : nullptr;
    // The localized PageSize choice text names the paper; without one, the size keyword does.
    media.name = displayText(ppd, choice ? choice->text : nullptr, size.name);
    media.width = tenthsOfPoints(size.width);
    media.height = tenthsOfPoints(size.length);
    // The imageable area counts from the bottom-left corner.
    media.marginLeft = tenthsOfPoints(size.left);
    media.marginBottom = tenthsOfPoints(size.bottom);
    // Right and top margins run from the imageable area's far edge to the paper's edge. Width 612
    // and right 594 give 18 points, which is 63.5 tenths, rounded away from zero to 64.
    media.marginRight = tenthsOfPoints(double(size.width) - size.right);
    media.marginTop = tenthsOfPoints(double(size.length) - size.top);
    clampMargins(media.width, media.marginLeft, media.marginRight);
    // Top and bottom are clamped together against the height, as left and right are against the
    // width.
    clampMargins(media.height, media.marginTop, media.marginBottom);
    return media;
}

// The tray number of "<</MediaPosition n>>setpagedevice": absent gives -1;
// anything that is no 16-bit bin number gives -2.
int mediaPosition(const char* code)
{
    // "<</MediaPosition 3>>setpagedevice" gives 3, while "/MediaPosition null" gives -2.
    const char* at = code ? std::strstr(code, "/MediaPosition") : nullptr;
    if (!at)
        return -1;
    at += std::strlen("/MediaPosition");
    // Whitespace after the key is skipped before the number is read.
    while (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n')
        ++at;
    long long value = 0;
    auto [end, err] = std::from_chars(at, at + std::strlen(at), value);
    // 65535 itself is excluded because kDefaultPaperBin already stands for the printer's default
    // bin.
    if (err != std::errc() || end == at || value < 0 || value >= 65535)
        return -2;
    return int(value);
}

// Bin numbers of the standard slot keywords of driver descriptions.
std::optional<int> standardSlotNumber(std::string_view keyword)
{
    static constexpr std::pair<std::string_view, int> kSlots[] = {
        {"Upper", 1},       {"OnlyOne", 1},       {"Lower", 2},        {"Middle", 3},
        {"Manual", 4},      {"ManualFeed", 4},    {"Envelope", 5},     {"EnvManual", 6},
        {"Auto", 7},        {"AutoSelect", 7},    {"Tractor", 8},      {"SmallFormat", 9},
        {"LargeFormat", 10}, {"LargeCapacity", 11}, {"Cassette", 14},  {"FormSource", 15},
    };
    // A linear search; an unknown keyword gives nullopt.
    for (const auto& [name, number] : kSlots)
        if (keyword == name)
            return number;
    return std::nullopt;
}

// Slots without a tray number or standard keyword get numbers of their own
// from 256 up (the range drivers use for their own bins).
std::vector<InputSlot> slotsOf(const ppd_file_t& ppd, ppd_option_t* option)
{
    std::vector<InputSlot> slots;
    std::vector<bool> ownNumber;
    std::set<int> taken;
    // At most kMaxSlotsPerQueue choices are read, and a missing InputSlot option gives no slots.
    const int count = option ? std::min(option->num_choices, kMaxSlotsPerQueue) : 0;
    for (int i = 0; i < count; ++i) {
        const ppd_choice_t& choice = option->choices[i];
        InputSlot slot;
        slot.keyword = choice.choice;
        slot.name = displayText(ppd, choice.text, choice.choice);
        int position = mediaPosition(choice.code);
        // A parsed tray number wins, and only an absent one falls back to the standard keywords.
        // An unparseable one (-2) leaves the slot with neither a code nor a number of its own.
        if (position >= 0)
            slot.code = position;
        else if (position == -1)
            slot.code = standardSlotNumber(slot.keyword);
        // Marks the slots to number in the second pass. Those numbers are handed out only after
        // every first-pass code is in taken, so none collides.
        ownNumber.push_back(position == -1 && !slot.code);
        if (slot.code)
            taken.insert(*slot.code);
        slots.push_back(std::move(slot));
    }
    int next = 256;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!ownNumber[i])
            continue;
        // With 1 and 256 taken, two slots needing numbers get 257 and 258.
        while (taken.count(next))
            ++next;
        slots[i].code = next;
        taken.insert(next);
    }
    return slots;
}

// "600dpi", "600x1200dpi"; 0 when the text names no resolution.
void parseResolution(const char* text, int& dpiX, int& dpiY)
{
    // Both stay 0 unless the text starts with a positive number that fits in long long.
    dpiX = dpiY = 0;
    if (!text)
        return;
    const char* end = text + std::strlen(text);
    long long x = 0, y = 0;
    auto [afterX, errX] = std::from_chars(text, end, x);
    if (errX != std::errc() || x <= 0)
        return;
    y = x;
    // Without an 'x' the vertical resolution equals the horizontal. "600dpi" gives 600 by 600, and
    // "600x1200dpi" gives 600 by 1200.
    if (afterX < end && *afterX == 'x') {
        auto [afterY, errY] = std::from_chars(afterX + 1, end, y);
        if (errY != std::errc() || y <= 0)
            return;
    }
    // Values outside kMinDpi to kMaxDpi are pulled to the nearer bound.
    dpiX = int(std::clamp<long long>(x, kMinDpi, kMaxDpi));
    dpiY = int(std::clamp<long long>(y, kMinDpi, kMaxDpi));
}

std::string markedChoice(ppd_file_t* ppd, const char* option)
{
    // Relies on ppdMarkDefaults having marked the defaults; when nothing is marked, the result is
    // an empty string.
    ppd_choice_t* choice = ppdFindMarkedChoice(ppd, option);
    return choice ? choice->choice : std::string();
}

DuplexMode duplexOf(std::string_view keyword)
{
    // Any other keyword, "None" or an empty string included, means one-sided.
    if (keyword == "DuplexNoTumble")
        return DuplexMode::LongEdge;
    if (keyword == "DuplexTumble")
        return DuplexMode::ShortEdge;
    return DuplexMode::None;
}

} // namespace

// Checks the file's size before parsing, then parses it, marks defaults and localizes. It then
// reads papers, custom margins, bins, resolution, colour and duplex, taking the defaults from the
// marked choices.
std::optional<QueueCapabilities> readDriverDescription(const std::string& path, std::string& error)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        error = "the driver description cannot be read";
        return std::nullopt;
    }
    // 8 << 20 bytes is 8 MB, which the message prints by shifting back.
    if (info.st_size > kMaxDescriptionBytes) {
        error = "the driver description is larger than " + std::to_string(kMaxDescriptionBytes >> 20) + " MB";
        return std::nullopt;
    }
    PpdFile ppd(ppdOpenFile(path.c_str()));
    if (!ppd) {
        int line = 0;
        ppd_status_t status = ppdLastError(&line);
        // The message carries libcups's parse error and the line where parsing stopped.
        error = std::string("the driver description does not parse: ") + ppdErrorString(status) + " (line "
                + std::to_string(line) + ")";
        return std::nullopt;
    }
    // Defaults must be marked before the markedChoice lookups below. Localizing comes before
    // displayText runs, so names come out in the file's translated text.
    ppdMarkDefaults(ppd.get());
    ppdLocalize(ppd.get());

    QueueCapabilities caps;
    ppd_option_t* pageSizes = ppdFindOption(ppd.get(), "PageSize");
    // At most kMaxMediaPerQueue sizes are taken, in file order.
    const int sizes = std::min(ppd->num_sizes, kMaxMediaPerQueue);
    for (int i = 0; i < sizes; ++i)
        caps.media.push_back(mediaOf(*ppd, ppd->sizes[i], pageSizes));
    // custom_margins is read in the order left, bottom, right, top.
    caps.customMarginLeft = tenthsOfPoints(ppd->custom_margins[0]);
    caps.customMarginBottom = tenthsOfPoints(ppd->custom_margins[1]);
    caps.customMarginRight = tenthsOfPoints(ppd->custom_margins[2]);
    caps.customMarginTop = tenthsOfPoints(ppd->custom_margins[3]);

    caps.slots = slotsOf(*ppd, ppdFindOption(ppd.get(), "InputSlot"));

    std::string resolution = markedChoice(ppd.get(), "Resolution");
    // When no Resolution choice is marked, the DefaultResolution attribute is used; with neither,
    // both dpi values stay 0.
    if (resolution.empty())
        if (ppd_attr_t* attr = ppdFindAttr(ppd.get(), "DefaultResolution", nullptr))
            resolution = attr->value ? attr->value : "";
    parseResolution(resolution.c_str(), caps.dpiX, caps.dpiY);

    caps.color = ppd->color_device != 0;
    ppd_option_t* duplex = ppdFindOption(ppd.get(), "Duplex");
    // Duplex counts only when the option offers more than one choice.
    caps.duplex = duplex && duplex->num_choices > 1;
    caps.defaultMedia = markedChoice(ppd.get(), "PageSize");
    caps.defaultSlot = markedChoice(ppd.get(), "InputSlot");
    caps.defaultDuplex = duplexOf(markedChoice(ppd.get(), "Duplex"));
    return caps;
}

} // namespace print

#pragma GCC diagnostic pop
