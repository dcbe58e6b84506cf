// Sub-commands of the tabellomatics tool: each command file registers itself
// with a static ToolCommandRegistration object, so adding a command touches no other file.
#pragma once

#include <string_view>
#include <vector>

// Options the tool reads for a command before handing it the rest.
enum ToolCommandOptions : unsigned {
    kNoCommonOptions = 0,
    // "--timeout SECONDS": the command ends with a message and status 1 when
    // it runs longer (see command_deadline.h).
    kAcceptsTimeout = 1,
};

struct ToolCommand {
    const char* name;      // "run", "eval", ...
    const char* usage;     // one line: arguments after the name
    const char* summary;   // one line: what it does
    int (*run)(int argc, char** argv);  // argv[0] is the command name; returns the exit status
    unsigned options = kNoCommonOptions;
    // Whether a run with these arguments needs no windows, printers or SQL
    // drivers (see tool_program.h); none: it always may.
    bool (*withoutWindows)(int argc, char** argv) = nullptr;
};

std::vector<ToolCommand>& toolCommands();

struct ToolCommandRegistration {
    explicit ToolCommandRegistration(const ToolCommand& command) { toolCommands().push_back(command); }
};
