// The tool's print job: options checked before anything is drawn, the
// printer and paper chosen, the job run as the preview's print command runs
// it without its dialog, and an exit status that says whether the queue took it.
#include "print_report.h"

#include "platform/gbk.h"
#include "platform/uitext_ids.h"
#include "platform/uitexts.h"
#include "print/calibration.h"
#include "print/dialogs/printplacement.h"
#include "print/printer.h"
#include "print/printerlist.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Upper bound for --copies: wholeNumber refuses 0 and anything above it.
constexpr int kMaxCopies = 9999;
// Offsets are stored as thousandths of a millimetre in an int. 214748 cm times 10000 is
// 2147480000, just below the int maximum of 2147483647, so the cast in centimetres cannot
// overflow.
constexpr double kMaxOffsetCm = 214748;

// Accepts only decimal text that from_chars consumes to its end and that lies in [low, high].
// "12x", "", a leading "+" or space, and values that overflow int all give nullopt, and so does
// "0" when low is 1.
std::optional<int> wholeNumber(std::string_view s, int low, int high)
{
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || error != std::errc() || end != s.data() + s.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// Centimetres as thousandths of a millimetre.
std::optional<int> centimetres(const char* text)
{
    char* end = nullptr;
    const double cm = std::strtod(text, &end);
    // The whole text must be a finite number of at most kMaxOffsetCm either way. "0.5" gives 5000
    // and "-0.25" gives -2500, and lround rounds halves away from zero.
    if (end == text || *end != '\0' || !std::isfinite(cm) || std::fabs(cm) > kMaxOffsetCm)
        return std::nullopt;
    return static_cast<int>(std::lround(cm * 10000));
}

int fail(const char* command, const std::string& gbkMessage)
{
    // The message is read as GBK and converted for the console. The returned 1 lets callers return
    // it directly as the exit status.
    std::fprintf(stderr, "tabellomatics %s: %s\n", command, platform::gbkToUtf8(gbkMessage).c_str());
    return 1;
}

// The printer named on the command line, or the one the report selected.
bool selectPrinter(TKSReport& report, const ToolPrintOptions& options, const char* command)
{
    // Without --printer the report keeps the printer it already has. A given name is converted to
    // GBK for the lookup.
    if (options.printer) {
        const int index = PrinterList().IndexOf(platform::utf8ToGbk(*options.printer));
        if (index < 0) {
            std::fprintf(stderr, "tabellomatics %s: no printer named \"%s\" (see tabellomatics printers)\n", command,
                         options.printer->c_str());
            return false;
        }
        if (!report.ChangePrinter(index)) {
            std::fprintf(stderr, "tabellomatics %s: the printer \"%s\" cannot be opened\n", command,
                         options.printer->c_str());
            return false;
        }
    }
    // This check also runs after a printer was chosen by name, so even a found printer fails here
    // when the list has two entries or fewer. An empty LastError reads "no print queue".
    if (PrinterList().Count() <= 2) {
        std::fprintf(stderr, "tabellomatics %s: there is no printer to print on (%s)\n", command,
                     PrinterList().LastError().empty() ? "no print queue" : PrinterList().LastError().c_str());
        return false;
    }
    return true;
}

bool selectPaper(TKSReport& report, int code, const char* command)
{
    std::shared_ptr<TKSPrinterInfo> info = report.Printer().PrinterInfo();
    // Fails when there is no printer info. The index must be below PaperCount() - 1, so a code
    // found only at the list's last entry is refused as if absent.
    const int index = info ? info->PaperIndex(code) : -1;
    const std::optional<TPaperInfo> paper =
        info && index >= 0 && index + 1 < info->PaperCount() ? info->Paper(index) : std::nullopt;
    if (!paper) {
        std::fprintf(stderr, "tabellomatics %s: the printer has no paper of code %d (see tabellomatics printers --papers)\n",
                     command, code);
        return false;
    }
    // The override fields are written only on success, and PrintFromTool resets PaperOverride to
    // -1 before calling this.
    report.PaperOverride = paper->Code;
    report.PaperOverrideWidth = paper->Width;
    report.PaperOverrideHeight = paper->Height;
    return true;
}

} // namespace

bool ParsePrintOption(int argc, char** argv, int& i, ToolPrintOptions& o, std::string& error)
{
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    // value() pre-increments i, so i ends on the argument it read.
    auto value = [&]() -> const char* { return argv[++i]; };
    if (arg == "--collate") {
        o.collate = true;
    } else if (arg == "--odd") {
        // --odd and --even overwrite the same field, so the last one given wins.
        o.parity = ksppOdd;
    } else if (arg == "--even") {
        o.parity = ksppEven;
    } else if (!hasValue && (arg == "--printer" || arg == "--pages" || arg == "--copies" || arg == "--scale"
                             || arg == "--paper" || arg == "--offset-top" || arg == "--offset-left")) {
        // This branch comes before the value options so that none of them reads argv[argc]. Here i
        // is not advanced, and the option still counts as recognised, with error set.
        error = std::string(arg) + " needs a value";
    } else if (arg == "--printer") {
        o.printer = value();
    } else if (arg == "--pages") {
        o.pages = value();
    } else if (arg == "--copies") {
        // A bad value, such as "--copies 0" or "--copies 10000", leaves copies empty and sets
        // error.
        o.copies = wholeNumber(value(), 1, kMaxCopies);
        if (!o.copies)
            error = "--copies takes a number from 1 to " + std::to_string(kMaxCopies);
    } else if (arg == "--scale") {
        o.scale = wholeNumber(value(), kMinPrintScale, kMaxPrintScale);
        if (!o.scale)
            error = "--scale takes a percentage from " + std::to_string(kMinPrintScale) + " to "
                    + std::to_string(kMaxPrintScale);
    } else if (arg == "--paper") {
        o.paper = wholeNumber(value(), 1, 65535);
        if (!o.paper)
            error = "--paper takes a paper code (see tabellomatics printers --papers NAME)";
    } else if (arg == "--offset-top" || arg == "--offset-left") {
        // The offset named by arg receives the parsed value, or nullopt when the text is not a
        // centimetre value.
        std::optional<int> um = centimetres(value());
        (arg == "--offset-top" ? o.umOffsetTop : o.umOffsetLeft) = um;
        if (!um)
            error = std::string(arg) + " takes centimetres, e.g. 0.5 or -0.25";
    } else {
        // Not a print option: i and error are left untouched.
        return false;
    }
    return true;
}

int PrintFromTool(TKSReport& report, const ToolPrintOptions& options, const char* command)
{
    // An empty set of prepared pages is reported with the same text as an empty job further down.
    if (report.EndPages.Count() == 0)
        return fail(command, platform::loadText(uitext::NoPageSelected));
    if (!selectPrinter(report, options, command))
        return 1;
    report.ShowProgress = false;
    // The background is printed only when Taoda is false.
    report.SetPrintBackground(!report.Taoda);
    // Reset on each call so that only an explicit --paper overrides the paper.
    report.PaperOverride = -1;
    if (options.paper && !selectPaper(report, *options.paper, command))
        return 1;
    // Starts from the placement in force, then lets --scale and the offsets replace parts of it.
    TKSPrintPlacement placement = PlacementInForce(report);
    if (options.scale)
        placement.Scale = *options.scale;
    // Either offset sets both fields. With only --offset-top 0.5, top becomes 5000 and left takes
    // report.mmPrintOffsetLeft; with neither, the placement's own offsets stay.
    if (options.umOffsetTop || options.umOffsetLeft) {
        placement.umOffsetTop = options.umOffsetTop.value_or(report.mmPrintOffsetTop);
        placement.umOffsetLeft = options.umOffsetLeft.value_or(report.mmPrintOffsetLeft);
    }
    // Without --copies, DefaultCopies is used but raised to at least 1, so a default of 0 or less
    // prints one copy.
    const int copies = options.copies.value_or(std::max(1, report.DefaultCopies));
    try {
        PrintWithPlacement(report, placement, options.pages, copies, options.collate, options.parity);
    } catch (const std::exception& error) {
        // An exception while printing becomes exit status 1, with its text read as GBK.
        return fail(command, error.what());
    }
    // No job id means the queue took nothing, which counts as a failure.
    if (report.PrintJobIds.empty())
        return fail(command, platform::loadText(uitext::NoPageSelected));
    for (int id : report.PrintJobIds)
        std::printf("%d\n", id);
    // The ids are flushed before any warning goes to standard error. A warning does not change the
    // status 0.
    std::fflush(stdout);
    if (!report.PrintWarning.empty())
        std::fprintf(stderr, "tabellomatics %s: %s\n", command, platform::gbkToUtf8(report.PrintWarning).c_str());
    return 0;
}
