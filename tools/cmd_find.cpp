// tabellomatics find: searches prepared pages (a template is prepared first)
// for a text as the preview's search does, and prints each find's page, its
// rectangle in page pixels at 100 % and the text output that matched.
#include "argument_text.h"
#include "command.h"
#include "report_input.h"
#include "tool_program.h"

#include "core/report.h"
#include "platform/gbk.h"
#include "preview/pagesearch.h"
#include "preview/textmatch.h"
#include "platform/diskpath.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct FindOptions {
    std::string input;
    std::string text;  // UTF-8
    bool textGiven = false;
    bool caseSensitive = false;
    bool wholeWords = false;
    bool all = false;
};

// Flags may appear anywhere; the first argument not starting with '-' is the input and the next
// one (an empty argument included) is the text. After the input, "--" takes the following argument
// as the text, so "find a.ksp -- --x" searches for "--x". Both the input and the text are
// required.
bool parseArguments(int argc, char** argv, FindOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--case")
            options.caseSensitive = true;
        else if (arg == "--whole")
            options.wholeWords = true;
        else if (arg == "--all")
            options.all = true;
        else if (arg == "--" && i + 1 < argc && !options.textGiven && !options.input.empty())
            options.text = argv[++i], options.textGiven = true;
        else if (options.input.empty() && !arg.empty() && arg[0] != '-')
            options.input = arg;
        else if (!options.textGiven && !options.input.empty() && (arg.empty() || arg[0] != '-'))
            options.text = arg, options.textGiven = true;
        else
            return false;
    }
    return !options.input.empty() && options.textGiven;
}

// A prepared file is loaded directly with compression set to none; any other input is prepared as
// a template under the command name "find".
bool loadPages(TKSReport& report, const std::string& input)
{
    if (IsPreparedFile(input)) {
        report.CompressLevel = kszcNone;
        return report.LoadPreparedReport(platform::gbkPathOfDiskName(input));
    }
    return PrepareTemplateFile(report, input, "find");
}

// Pages are counted from 1 in the output, so Page 0 prints as page=1.
void printFind(const TKSTextFind& find)
{
    std::printf("found page=%d left=%d top=%d right=%d bottom=%d text=\"%s\"\n", find.Page + 1, find.Bounds.left,
                find.Bounds.top, find.Bounds.right, find.Bounds.bottom, platform::gbkToUtf8(find.Text).c_str());
}

int find(int argc, char** argv)
{
    FindOptions options;
    if (!parseArguments(argc, argv, options)) {
        std::fprintf(stderr, "usage: tabellomatics find FILE.ksp|FILE.ksf TEXT [--case] [--whole] [--all]\n");
        return 2;
    }
    // The text is checked before the file, so bad text fails with status 2 even when the file is
    // missing.
    if (!ArgumentIsText("find", "TEXT", options.text))
        return 2;
    // A missing file or a directory is refused with status 1 before the application is created.
    if (!std::filesystem::is_regular_file(options.input)) {
        std::fprintf(stderr, "tabellomatics find: cannot read '%s'\n", options.input.c_str());
        return 1;
    }
    auto app = MakeToolApplication();
    TKSReport report;
    try {
        if (!loadPages(report, options.input) || !CheckPagesReadable(report, "find"))
            return 1;
        // The search key is built from the GBK text with the case flag, and the same flags go into
        // the query.
        const TKSTextQuery query{SearchKey(platform::utf8ToGbk(options.text), options.caseSensitive),
                                 options.caseSensitive, options.wholeWords};
        bool found = false;
        if (options.all) {
            // The callback prints every find it is given and returns true each time.
            FindAllInPages(report.EndPages, query, [&](const TKSTextFind& find) {
                printFind(find);
                found = true;
                return true;
            });
        } else {
            // Both the page and the resume point start at 0, so without --all only the first find
            // in the pages is printed.
            int page = 0, resumePoint = 0;
            if (const std::optional<TKSTextFind> find = FindInPages(report.EndPages, query, page, resumePoint)) {
                printFind(*find);
                found = true;
            }
        }
        // Status 1 means nothing was found; load or page-check failures and exceptions also give
        // 1.
        return found ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tabellomatics find: %s\n", platform::gbkToUtf8(error.what()).c_str());
        return 1;
    }
}

// The registration adds kAcceptsTimeout, which convert and eval do not pass.
const ToolCommandRegistration registration(
    {"find", "FILE.ksp|FILE.ksf TEXT [--case] [--whole] [--all]",
     "prints where the preview's search finds TEXT: page, rectangle in page pixels at 100 %, the text output; "
     "exit status 1 when nothing is found",
     &find, kAcceptsTimeout});

} // namespace
