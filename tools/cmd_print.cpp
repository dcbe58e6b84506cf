// tabellomatics print: prints a prepared-report file, or a template prepared
// first (its datasets bound by --data), as the preview's print command does
// without its dialog; exits once the print queue has accepted the job.
#include "command.h"
#include "print_report.h"
#include "render_data.h"
#include "report_input.h"
#include "tool_program.h"

#include "core/report.h"
#include "platform/gbk.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Printed after each argument error, so the reason and the full usage reach standard error
// together.
const char* const kUsage =
    "usage: tabellomatics print FILE.ksp|FILE.ksf [--printer NAME] [--pages LIST] [--copies N] [--collate]\n"
    "                           [--odd|--even] [--scale PERCENT] [--paper CODE] [--offset-top CM] [--offset-left CM]\n"
    "                           [--data NAME=FILE.csv|NAME=sqlite:FILE.db?query=SELECT...]... [--trusted]\n";

// Exits with 2 for a usage error and 1 for an unreadable input or a failed load; otherwise it
// returns whatever PrintFromTool returns.
int printCommand(int argc, char** argv)
{
    std::string input;
    ToolPrintOptions options;
    std::vector<DataOption> data;
    bool trusted = false;  // the user vouches for the template's script
    // The checks run in order: --trusted, then --data, then the print options, and only then a
    // bare word as the input, so a second bare word is refused as unexpected.
    for (int i = 1; i < argc; ++i) {
        std::string error;
        if (std::string_view(argv[i]) == "--trusted") {
            trusted = true;
        } else if (std::string_view(argv[i]) == "--data") {
            DataOption source;
            // --data as the last argument, or with a value ParseDataOption refuses, ends the
            // command with status 2.
            if (i + 1 >= argc || !ParseDataOption(argv[++i], source)) {
                std::fprintf(stderr, "tabellomatics print: --data takes NAME=SOURCE\n%s", kUsage);
                return 2;
            }
            data.push_back(std::move(source));
        } else if (ParsePrintOption(argc, argv, i, options, error)) {
            if (!error.empty()) {
                std::fprintf(stderr, "tabellomatics print: %s\n%s", error.c_str(), kUsage);
                return 2;
            }
        } else if (input.empty() && argv[i][0] != '-') {
            input = argv[i];
        } else {
            std::fprintf(stderr, "tabellomatics print: unexpected argument '%s'\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (input.empty()) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    // is_regular_file also refuses a directory, where preview and render only check that the path
    // exists.
    if (!std::filesystem::is_regular_file(input)) {
        std::fprintf(stderr, "tabellomatics print: cannot read '%s'\n", input.c_str());
        return 1;
    }
    auto app = MakeToolApplication();
    // The datasets are components of the report's owner, as in a program's window.
    objectmodel::Component host;
    // The report has host as its owner, so host must outlive every use of the report here.
    TKSReport& report = *new TKSReport(&host);
    // Printing from the command line opens no progress window.
    report.ShowProgress = false;
    if (!LoadReportInput(report, input, "print", trusted, data))
        return 1;
    return PrintFromTool(report, options, "print");
}

// Unlike render and sticker, this registration gives no withoutWindows test.
const ToolCommandRegistration registration(
    {"print",
     "FILE.ksp|FILE.ksf [--printer NAME] [--pages LIST] [--copies N] [--collate] [--odd|--even] [--scale PERCENT] "
     "[--paper CODE] [--offset-top CM] [--offset-left CM] [--data NAME=SOURCE]... [--trusted]",
     "print prepared pages (a template is prepared first, its datasets bound by --data; --trusted: its script may "
     "change files); prints the print queue's job id once it accepted the job",
     &printCommand, kAcceptsTimeout});

} // namespace
