// Printer state: the system's state keywords mapped onto the status values,
// and the status text of the print dialog.
#include "print/printerstatus.h"

#include "platform/uitexts.h"

#include <string_view>

namespace {

constexpr int kPrintingText = 46864;
constexpr int kIdleText = 46865;
constexpr int kJobsWaitingText = 46856;

struct StatusTextEntry {
    unsigned value;
    int text;
};

// Text ids of single status values; StatusText uses one only when the whole word equals its value.
constexpr StatusTextEntry kStatusTexts[] = {
    {kPrinterPaused, 46848},         {kPrinterError, 46835},       {kPrinterPendingDeletion, 46849},
    {kPrinterPaperJam, 46845},       {kPrinterPaperOut, 46846},    {kPrinterManualFeed, 46838},
    {kPrinterPaperProblem, 46847},   {kPrinterOffline, 46841},     {kPrinterIoActive, 46837},
    {kPrinterBusy, 46833},           {kPrinterPrinting, 46850},    {kPrinterOutputBinFull, 46843},
    {kPrinterNotAvailable, 46840},   {kPrinterWaiting, 46854},     {kPrinterProcessing, 46851},
    {kPrinterInitializing, 46836},   {kPrinterWarmingUp, 46855},   {kPrinterTonerLow, 46852},
    {kPrinterNoToner, 46839},        {kPrinterPagePunt, 46844},    {kPrinterUserIntervention, 46853},
    {kPrinterOutOfMemory, 46842},    {kPrinterDoorOpen, 46834},
};

// State keywords (without their "-error"/"-warning"/"-report" suffix) and the
// status value each stands for.
struct ReasonEntry {
    std::string_view reason;
    unsigned value;
};

// Matched exactly against a reason after withoutSeverity; "other" alone stands for a general
// error.
constexpr ReasonEntry kReasons[] = {
    {"paused", kPrinterPaused},
    {"moving-to-paused", kPrinterPaused},
    {"media-jam", kPrinterPaperJam},
    {"media-empty", kPrinterPaperOut},
    {"media-needed", kPrinterPaperOut},
    {"manual-feed", kPrinterManualFeed},
    {"input-tray-missing", kPrinterPaperProblem},
    {"media-path-failure", kPrinterPaperProblem},
    {"offline", kPrinterOffline},
    {"shutdown", kPrinterOffline},
    {"timed-out", kPrinterOffline},
    {"output-area-full", kPrinterOutputBinFull},
    {"output-tray-full", kPrinterOutputBinFull},
    {"deactivated", kPrinterNotAvailable},
    {"connecting-to-device", kPrinterInitializing},
    {"cups-waiting-for-job-completed", kPrinterWaiting},
    {"fuser-under-temp", kPrinterWarmingUp},
    {"toner-low", kPrinterTonerLow},
    {"marker-supply-low", kPrinterTonerLow},
    {"toner-empty", kPrinterNoToner},
    {"marker-supply-empty", kPrinterNoToner},
    {"spool-area-full", kPrinterOutOfMemory},
    {"door-open", kPrinterDoorOpen},
    {"cover-open", kPrinterDoorOpen},
    {"interlock-open", kPrinterDoorOpen},
    {"other", kPrinterError},
};

// Strips the first suffix that fits and flags "-error": "media-jam-error" gives "media-jam" and
// true, "toner-low-warning" gives "toner-low" and false. The size check leaves a bare "-error"
// whole.
std::string_view withoutSeverity(std::string_view reason, bool& isError)
{
    isError = false;
    for (std::string_view suffix : {"-error", "-warning", "-report"}) {
        if (reason.size() > suffix.size() && reason.ends_with(suffix)) {
            isError = suffix == "-error";
            return reason.substr(0, reason.size() - suffix.size());
        }
    }
    return reason;
}

std::string replaceCount(std::string text, int count)
{
    // Only the first "%d" is replaced; a text without one is returned unchanged.
    const std::size_t at = text.find("%d");
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(count));
    return text;
}

} // namespace

unsigned StatusWordOf(const print::QueueStatus& status)
{
    unsigned word = 0;
    if (status.state == print::QueueState::Stopped)
        word |= kPrinterPaused;
    else if (status.state == print::QueueState::Processing)
        word |= kPrinterPrinting;
    if (!status.acceptingJobs)
        word |= kPrinterNotAvailable;
    // Reasons add up by OR: a stopped queue with "media-jam-error" and "toner-low-warning" gives 1
    // | 8 | 131072.
    for (const std::string& text : status.reasons) {
        bool isError = false;
        const std::string_view reason = withoutSeverity(text, isError);
        bool known = false;
        for (const ReasonEntry& entry : kReasons) {
            if (entry.reason == reason) {
                word |= entry.value;
                known = true;
                break;
            }
        }
        // An error the table does not name is still an error.
        if (!known && isError)
            word |= kPrinterError;
    }
    return word;
}

std::string StatusText(unsigned statusWord, int jobs)
{
    // The base text follows jobs; the loop replaces it only for a word of exactly one value. A
    // word of 9 (paused and paper jam) or 0 keeps the printing or idle text.
    std::string text = platform::loadText(jobs > 0 ? kPrintingText : kIdleText);
    for (const StatusTextEntry& entry : kStatusTexts)
        if (statusWord == entry.value)
            text = platform::loadText(entry.text);
    if (jobs > 0) {
        // The colon only joins two texts; with an empty base the jobs text stands alone.
        if (!text.empty())
            text += ':';
        text += replaceCount(platform::loadText(kJobsWaitingText), jobs);
    }
    return text;
}

TKSPrinterStatus StatusOf(const print::QueueStatus& status)
{
    // Type, Position, Location and Comment are copied unchanged; Text is built from the word and
    // the waiting jobs.
    TKSPrinterStatus result;
    result.Type = status.model;
    result.Position = status.device;
    result.Location = status.location;
    result.Comment = status.comment;
    result.StatusWord = StatusWordOf(status);
    result.Jobs = status.waitingJobs;
    result.Text = StatusText(result.StatusWord, result.Jobs);
    return result;
}

TKSPrinterStatus UnavailableStatus()
{
    TKSPrinterStatus result;
    // Exactly one value, so the not-available text shows; the other fields stay empty and Jobs is
    // 0.
    result.StatusWord = kPrinterNotAvailable;
    result.Text = StatusText(result.StatusWord, 0);
    return result;
}
