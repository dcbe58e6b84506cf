// tabellomatics render: draws the pages of a prepared-report file as PNG or
// exports them (PDF, spreadsheet), or prepares a template stream (".ksf"),
// with the data sources given by --data, and writes its pages in any of these
// forms or as ".ksp".
#include "command.h"
#include "export_pages.h"
#include "file_output.h"
#include "render_data.h"
#include "render_pages.h"
#include "report_input.h"
#include "tool_program.h"

#include "core/report.h"
#include "platform/gbk.h"
#include "platform/diskpath.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct RenderOptions {
    std::string input, output;
    int dpi = 96;
    ExportOptions exportOptions;
    bool trusted = false;
    std::vector<DataOption> data;
};

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool parseArguments(int argc, char** argv, RenderOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc) {
            options.output = argv[++i];
        } else if (arg == "--data" && i + 1 < argc) {
            DataOption data;
            if (!ParseDataOption(argv[++i], data))
                return false;
            options.data.push_back(std::move(data));
        } else if (arg == "--dpi" && i + 1 < argc) {
            char* end = nullptr;
            const long dpi = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || dpi < 10 || dpi > 1200)
                return false;
            options.dpi = static_cast<int>(dpi);
        } else if (arg == "--sheet-per-page") {
            options.exportOptions.sheetPerPage = true;
        } else if (arg == "--trusted") {
            options.trusted = true;
        } else if (options.input.empty() && !arg.empty() && arg[0] != '-') {
            options.input = arg;
        } else {
            return false;
        }
    }
    return !options.input.empty() && !options.output.empty();
}

// Returned by drawReport when the template must be prepared by the full tool.
constexpr int kContinueInFullTool = -1;

// Prepares a template, as an attempt when this is the lean program (see
// HoldToolOutput); false with the error printed, or the attempt failed.
bool prepareTemplate(TKSReport& report, const RenderOptions& options, bool& continueInFullTool)
{
    if (kFullTool)
        return LoadReportInput(report, options.input, "render", options.trusted, options.data);
    HoldToolOutput();
    bool prepared = false;
    try {
        prepared = LoadReportInput(report, options.input, "render", options.trusted, options.data);
    } catch (...) {
        // The full tool reports it, or prepares what this program cannot.
    }
    if (prepared)
        WriteHeldToolOutput();
    else
        DropHeldToolOutput();
    continueInFullTool = !prepared;
    return prepared;
}

int drawReport(const RenderOptions& options)
{
    UseVirtualPrinterForFiles();
    auto app = MakeToolApplication();
    // The datasets are components of the report's owner, as in a program's window.
    objectmodel::Component host;
    TKSReport& report = *new TKSReport(&host);
    const bool prepared = IsPreparedFile(options.input);
    if (!endsWith(options.output, ".ksp") && !prepared)
        HoldPagesPlainForDrawing(report);
    bool continueInFullTool = false;
    if (prepared ? !LoadReportInput(report, options.input, "render", options.trusted, options.data)
                 : !prepareTemplate(report, options, continueInFullTool))
        return continueInFullTool ? kContinueInFullTool : 1;  // the report and its page store go first
    if (report.EndPages.Count() == 0) {
        std::fprintf(stderr, "tabellomatics render: '%s' has no pages to write\n", options.input.c_str());
        return 1;
    }
    if (endsWith(options.output, ".ksp")) {
        report.SavePreparedReport(platform::gbkPathOfDiskName(options.output));
        return 0;
    }
    if (IsExportFile(options.output))
        return ExportPreparedPages(report, options.output, options.exportOptions, "render");
    return RenderPreparedPages(report, options.output, options.dpi);
}

int render(int argc, char** argv)
{
    RenderOptions options;
    if (!parseArguments(argc, argv, options)
        || !(endsWith(options.output, ".png") || endsWith(options.output, ".ksp") || IsExportFile(options.output))) {
        std::fprintf(stderr, "usage: tabellomatics render FILE.ksp|FILE.ksf -o OUT.png|OUT.ksp|OUT.pdf|OUT.xlsx [--dpi N]"
                             " [--sheet-per-page] [--data NAME=FILE.csv|NAME=sqlite:FILE.db?query=SELECT...]..."
                             " [--trusted]"
                             "  (N from 10 to 1200)\n");
        return 2;
    }
    if (!std::filesystem::exists(options.input)) {
        std::fprintf(stderr, "tabellomatics render: cannot read '%s'\n", options.input.c_str());
        return 1;
    }
    const int status = drawReport(options);
    return status == kContinueInFullTool ? HandOverToFullTool() : status;
}

// Prepared reports are drawn here, and templates are tried here: most need
// neither windows, SQL nor printing. A trusted template's script may change
// files, so it is not run twice: it goes to the full tool directly, as do
// SQL data sources.
bool withoutWindows(int argc, char** argv)
{
    RenderOptions options;
    if (!parseArguments(argc, argv, options) || !std::filesystem::exists(options.input))
        return false;
    if (IsPreparedFile(options.input))
        return true;
    const bool sql = std::any_of(options.data.begin(), options.data.end(),
                                 [](const DataOption& d) { return IsSqlDataSpec(d.spec); });
    return !options.trusted && !sql;
}

const ToolCommandRegistration registration(
    {"render",
     "FILE.ksp|FILE.ksf -o OUT.png|OUT.ksp|OUT.pdf|OUT.xlsx [--dpi N] [--sheet-per-page] [--data NAME=SOURCE]... "
     "[--trusted]",
     "draw prepared pages as PNG (OUT-1.png ... for several), or export them as PDF or spreadsheet (one sheet, "
     "or one per page); a template is prepared first, its datasets bound by --data (NAME=FILE.csv, "
     "NAME=sqlite:FILE.db?query=SELECT ...; --trusted: its script may change files)",
     &render, kAcceptsTimeout, withoutWindows});

} // namespace
