// tabellomatics: the commands that write files from the program's sheet or
// from prepared reports run here, without windows, printers or SQL drivers
// (none of their libraries is loaded); every other run continues in
// tabellomatics-full. The engine's seams to those libraries are answered here.
#include "file_output.h"
#include "held_output.h"
#include "print_report.h"
#include "tool_program.h"

#include "core/engine_init.h"
#include "data/sqlcursor.h"
#include "export/standard_exports.h"
#include "platform/partfiles.h"
#include "templatetext/templatetext.h"

#include <QGuiApplication>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::vector<char*>& toolArguments()
{
    static std::vector<char*> arguments;
    return arguments;
}

std::unique_ptr<HeldOutput>& heldOutput()
{
    static std::unique_ptr<HeldOutput> held;
    return held;
}

std::string directoryOfThisProgram()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    std::string program(path, std::size_t(length));
    const std::size_t slash = program.rfind('/');
    return slash == std::string::npos ? "." : program.substr(0, slash);
}

// Beside this program in a build tree, in its library folder once installed.
std::string fullToolPath()
{
    const std::string here = directoryOfThisProgram();
    for (const std::string& candidate : {here + "/tabellomatics-full", here + "/" TK_FULL_TOOL_FROM_BINDIR})
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    return {};
}

} // namespace

const bool kFullTool = false;

std::unique_ptr<QCoreApplication> MakeToolApplication() { return MakeOffscreenApplication<QGuiApplication>(); }

void StartToolEngine()
{
    InitTabellomatics();
    templatetext::InstallTemplateText();  // reports load template texts as streams
    RegisterStandardExportFilters();
}

bool RunsHere(const ToolCommand& command, int argc, char** argv)
{
    return command.withoutWindows && command.withoutWindows(argc, argv);
}

void KeepToolArguments(int argc, char** argv)
{
    toolArguments().assign(argv, argv + argc);
    toolArguments().push_back(nullptr);
}

void HoldToolOutput()
{
    if (!heldOutput())
        heldOutput() = std::make_unique<HeldOutput>();
}

void WriteHeldToolOutput()
{
    if (heldOutput())
        heldOutput()->write();
}

void DropHeldToolOutput()
{
    if (heldOutput())
        heldOutput()->drop();
}

int HandOverToFullTool()
{
    DropHeldToolOutput();  // the full tool prints it again
    const std::string full = fullToolPath();
    if (full.empty()) {
        std::fprintf(stderr, "tabellomatics: this command needs tabellomatics-full, which is not installed beside %s\n",
                     directoryOfThisProgram().c_str());
        return 1;
    }
    std::vector<char*> arguments = toolArguments();
    if (arguments.size() < 2)
        return 1;
    std::string name = full;
    arguments[0] = name.data();
    std::fflush(stdout);
    platform::removePartFiles();  // the full tool starts the run again and knows none of them
    execv(full.c_str(), arguments.data());
    std::fprintf(stderr, "tabellomatics: cannot start %s: %s\n", full.c_str(), std::strerror(errno));
    return 1;
}

// --- The engine's seams to the libraries this program does without.

// Its runs write files: they prepare on the virtual printer.
std::unique_ptr<print::PrintSystem> print::makeSystemPrintSystem()
{
    return MakeFileOutputPrintSystem();
}

// A run that reaches SQL or printing after all continues in the full tool
// from the start (nothing has been written yet: files are written last).
std::unique_ptr<data::SqlCursor> data::openSqlCursor(std::string_view, std::string_view)
{
    std::exit(HandOverToFullTool());
}

int PrintFromTool(TKSReport&, const ToolPrintOptions&, const char*)
{
    return HandOverToFullTool();
}
