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
    UseVirtualPrinterForFiles();
    auto app = MakeToolApplication();
    // The datasets are components of the report's owner, as in a program's window.
    platform::Component host;
    TKSReport& report = *new TKSReport(&host);
    if (!endsWith(options.output, ".ksp") && !IsPreparedFile(options.input))
        HoldPagesPlainForDrawing(report);
    if (!LoadReportInput(report, options.input, "render", options.trusted, options.data))
        return 1;
    if (report.EndPages.Count() == 0) {
        std::fprintf(stderr, "tabellomatics render: '%s' has no pages to write\n", options.input.c_str());
        return 1;
    }
    if (endsWith(options.output, ".ksp")) {
        report.SavePreparedReport(platform::utf8ToGbk(options.output));
        return 0;
    }
    if (IsExportFile(options.output))
        return ExportPreparedPages(report, options.output, options.exportOptions, "render");
    return RenderPreparedPages(report, options.output, options.dpi);
}

// Templates run scripts, which may open windows or read SQL: they go to the
// full tool; prepared reports are drawn here.
bool withoutWindows(int argc, char** argv)
{
    RenderOptions options;
    return parseArguments(argc, argv, options) && std::filesystem::exists(options.input)
           && IsPreparedFile(options.input);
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
