// tabellomatics: command-line access to the report engine (UTF-8 in and out).
#include "command.h"
#include "command_deadline.h"
#include "heap_settings.h"
#include "template_input.h"
#include "tool_program.h"

#include "runtimefolder.h"

#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "platform/partfiles.h"
#include "platform/version.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string_view>

std::vector<ToolCommand>& toolCommands()
{
    static std::vector<ToolCommand> commands;
    return commands;
}

namespace {

void printHelp()
{
    std::printf("Usage: tabellomatics COMMAND [ARGUMENTS]\n"
                "       tabellomatics --help | --version\n"
                "\n"
                "Command-line access to the Tabellomatics report engine.\n"
                "Texts are read and printed as UTF-8.\n");
    auto commands = toolCommands();
    std::sort(commands.begin(), commands.end(),
              [](const ToolCommand& a, const ToolCommand& b) { return std::string_view(a.name) < b.name; });
    if (!commands.empty())
        std::printf("\nCommands:\n");
    for (const ToolCommand& command : commands)
        std::printf("  %s %s%s\n      %s\n", command.name, command.usage,
                    command.options & kAcceptsTimeout ? " [--timeout SECONDS]" : "", command.summary);
    std::printf("\nOptions:\n"
                "  --help      show this text and exit\n"
                "  --version   show the engine version and exit\n"
                "\n"
                "A command shown with --timeout SECONDS ends with exit status 1 when it runs longer.\n");
}

// Takes "--timeout SECONDS" out of the command's arguments; false (with the
// usage printed) for a bad value.
bool takeTimeout(const ToolCommand& command, std::vector<char*>& args, double& seconds)
{
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (std::string_view(args[i]) != "--timeout")
            continue;
        if (i + 1 >= args.size() || !parseTimeoutSeconds(args[i + 1], seconds)) {
            std::fprintf(stderr, "tabellomatics %s: --timeout needs a number of seconds above 0 (at most 86400)\n",
                         command.name);
            return false;
        }
        args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i) + 2);
        --i;
    }
    return true;
}

// The one place where a command's failure becomes a message and status 1:
// no error may end the tool as an uncaught exception.
int runCommand(const ToolCommand& command, int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    double seconds = 0;
    if ((command.options & kAcceptsTimeout) && !takeTimeout(command, args, seconds))
        return 2;
    if (!RunsHere(command, int(args.size()), args.data()))
        return HandOverToFullTool();
    try {
        CommandDeadline deadline(command.name, seconds);
        // The same engine initialisation as the program; boxes print instead of opening.
        platform::setDialogMode(platform::DialogMode::Console);
        platform::removePartFilesOnSignals();
        StartToolEngine();
        args.push_back(nullptr);
        return command.run(static_cast<int>(args.size()) - 1, args.data());
    } catch (const TemplateInputError& error) {
        // A faulty template text: its place as editors read it, and status 2.
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    } catch (const std::bad_alloc&) {
        std::fflush(stdout);
        std::fprintf(stderr, "tabellomatics %s: out of memory\n", command.name);
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "tabellomatics %s: %s\n", command.name, platform::gbkToUtf8(error.what()).c_str());
    } catch (...) {
        std::fflush(stdout);
        std::fprintf(stderr, "tabellomatics %s: failed with an unknown error\n", command.name);
    }
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    KeepHeapForTheRun();
    // Before Qt starts, which asks for the session's runtime folder.
    EnsurePrivateRuntimeFolder();
    KeepToolArguments(argc, argv);
    std::string_view arg = argc < 2 ? std::string_view("--help") : std::string_view(argv[1]);
    if (arg == "--help" || arg == "-h" || arg == "help") {
        // The full tool knows every command.
        if (!kFullTool)
            return HandOverToFullTool();
        printHelp();
        return 0;
    }
    if (arg == "--version") {
        std::printf("%s %s\n", platform::kProductName, platform::kVersion);
        return 0;
    }
    for (const ToolCommand& command : toolCommands()) {
        if (arg == command.name)
            return runCommand(command, argc - 1, argv + 1);
    }
    if (!kFullTool)
        return HandOverToFullTool();
    std::fprintf(stderr, "tabellomatics: unknown command '%s' (try --help)\n", argv[1]);
    return 2;
}
