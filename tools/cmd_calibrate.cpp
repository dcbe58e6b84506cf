// tabellomatics calibrate: prints a printer's calibration sheet with the
// offsets and scale the print dialog remembered for that printer.
#include "command.h"
#include "tool_program.h"

#include "platform/gbk.h"
#include "print/calibration.h"
#include "print/calibrationsheet.h"
#include "print/printer.h"
#include "print/printerlist.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Every argument must belong to a --printer NAME pair, and a later pair replaces an earlier name;
// anything else, including a --printer with no name after it, is a usage error with status 2.
int calibrate(int argc, char** argv)
{
    std::string name;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--printer" && i + 1 < argc) {
            name = argv[++i];
        } else {
            std::fprintf(stderr, "usage: tabellomatics calibrate --printer NAME\n");
            return 2;
        }
    }
    if (name.empty()) {
        std::fprintf(stderr, "usage: tabellomatics calibrate --printer NAME\n");
        return 2;
    }
    // The tool application is created before the printer list is queried.
    auto app = MakeToolApplication();
    // The list holds GBK names, so the name is converted first; the virtual entry is refused like
    // an unknown name.
    const int index = PrinterList().IndexOf(platform::utf8ToGbk(name));
    if (index < 0 || index == TKSPrinterList::kVirtualEntry) {
        std::fprintf(stderr, "tabellomatics calibrate: no printer named \"%s\" (see tabellomatics printers)\n",
                     name.c_str());
        return 1;
    }
    TKSPrinter& printer = KSPrinter();
    // SetPrinterIndex may throw, and its message is GBK text, converted here for the console.
    try {
        printer.SetPrinterIndex(index);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tabellomatics calibrate: %s\n", platform::gbkToUtf8(error.what()).c_str());
        return 1;
    }
    // The offsets and scale loaded for this printer's queue are printed on the sheet; on success
    // only the job id is written to stdout.
    const TKSCalibrationResult result =
        PrintCalibrationSheet(printer, LoadPrinterCalibration(CalibrationQueueOf(index)));
    if (!result.Printed) {
        std::fprintf(stderr, "tabellomatics calibrate: %s\n", platform::gbkToUtf8(result.Error).c_str());
        return 1;
    }
    std::printf("%d\n", result.JobId);
    return 0;
}

const ToolCommandRegistration registration(
    {"calibrate", "--printer NAME",
     "print a calibration sheet (rulers, printable-area corners, the offsets in force) on that printer", &calibrate});

} // namespace
