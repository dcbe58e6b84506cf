// tabellomatics dump: prints a stored file line by line: prepared-report files
// here, anything else through the template half.
#include "command.h"
#include "dump_format.h"
#include "template_input.h"

#include "core/report.h"
#include "platform/gbk.h"
#include "platform/scopeexit.h"
#include "streams/stream.h"

#include <cstdio>
#include <iostream>

namespace {

int dumpFile(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tabellomatics dump FILE\n");
        return 2;
    }
    const std::unique_ptr<streams::Stream> input = OpenTemplateInput(argv[1]);
    streams::Stream& file = *input;
    // Errors end the command in main, after what was listed so far.
    platform::ScopeExit flush([] { std::cout.flush(); });
    return TKSReport::IsPreparedStream(file) ? dumpPrepared(file, std::cout) : dumpTemplate(file, std::cout);
}

// Reading a file needs no windows.
bool always(int, char**)
{
    return true;
}

const ToolCommandRegistration registration({"dump", "FILE",
                                            "print a prepared-report file (or a template) as key=value lines",
                                            &dumpFile, kNoCommonOptions, always});

} // namespace
