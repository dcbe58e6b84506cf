// tabellomatics printers: the printer list as the engine sees it, one line per
// entry, and with --papers NAME that entry's paper and bin lists.
#include "command.h"
#include "dump_format.h"

#include "platform/gbk.h"
#include "print/printerlist.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

namespace {

std::string quoted(std::string_view gbk) { return quoteDumpValue(platform::gbkToUtf8(gbk), true); }

// Entry 0 is no printer of its own but the default one under another name:
// it says which entry it stands for, and only that entry is marked default.
void printEntry(int index)
{
    TKSPrinterList& list = PrinterList();
    std::shared_ptr<TKSPrinterInfo> info = list.Info(index);
    DumpLine line("printer");
    line.field("index", index).raw("name", quoted(list.Name(index)));
    if (index == TKSPrinterList::kDefaultEntry)
        line.field("stands-for", list.DefaultIndex());
    else
        line.field("default", index == list.DefaultIndex());
    std::cout << line.field("usable", info && info->Usable()).raw("status", quoted(list.Status(index).Text));
}

void printLists(TKSPrinterInfo& info)
{
    for (const TPaperInfo& paper : info.Papers())
        std::cout << DumpLine("paper")
                         .field("code", paper.Code)
                         .field("width", paper.Width)
                         .field("height", paper.Height)
                         .raw("name", quoted(paper.Name));
    for (const TKSBinInfo& bin : info.Bins())
        std::cout << DumpLine("bin").field("code", bin.Code).raw("name", quoted(bin.Name));
}

int runPrinters(int argc, char** argv)
{
    std::string papersOf;
    bool listPapers = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--papers" && i + 1 < argc) {
            listPapers = true;
            papersOf = platform::utf8ToGbk(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: tabellomatics printers [--papers NAME]\n");
            return 2;
        }
    }
    TKSPrinterList& list = PrinterList();
    int selected = -1;
    if (listPapers) {
        selected = list.IndexOf(papersOf);
        if (selected < 0) {
            std::fprintf(stderr, "tabellomatics printers: no printer named \"%s\"\n",
                         platform::gbkToUtf8(papersOf).c_str());
            return 1;
        }
        list.Info(selected)->Papers();  // read now, so that the entry's usable flag tells
    }
    for (int index = 0; index < list.Count(); ++index) {
        printEntry(index);
        if (index == selected)
            printLists(*list.Info(index));
    }
    return 0;
}

const ToolCommandRegistration registration({
    "printers",
    "[--papers NAME]",
    "list the printers (with --papers NAME also that printer's papers and bins)",
    runPrinters,
});

} // namespace
