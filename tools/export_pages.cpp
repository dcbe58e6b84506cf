// Tool side of the export filters: picking the filter by extension, setting
// its options and reporting what went wrong.
#include "export_pages.h"

#include "core/exportfilter.h"
#include "core/report.h"
#include "export/xlsexport.h"
#include "platform/gbk.h"
#include "platform/diskpath.h"

#include <cstdio>

void HoldPagesPlainForDrawing(TKSReport& report)
{
    report.CompressLevel = kszcNone;
}

bool IsExportFile(const std::string& output)
{
    // The extension alone decides; nothing is opened or written.
    return ExportFilterForFile(output) != nullptr;
}

int ExportPreparedPages(TKSReport& report, const std::string& output, const ExportOptions& options,
                        const char* command)
{
    TKSExportFilter* filter = ExportFilterForFile(output);
    // A name no filter handles gets status 2, while an export that fails or finds no pages gets 1.
    if (!filter) {
        std::fprintf(stderr, "tabellomatics %s: no export filter writes '%s'\n", command, output.c_str());
        return 2;
    }
    // Only the spreadsheet filter reads sheetPerPage; other filters ignore the options.
    if (auto* spreadsheet = dynamic_cast<TKSXLSExportFilter*>(filter))
        spreadsheet->SheetPerPage = options.sheetPerPage;
    try {
        // The UTF-8 name is turned into the engine's path form before the filter opens it.
        if (!report.ExportTo(*filter, platform::gbkPathOfDiskName(output))) {
            std::fprintf(stderr, "tabellomatics %s: nothing was exported (no pages)\n", command);
            return 1;
        }
    } catch (const std::exception& error) {
        // The engine's exception text is GBK and is converted for the UTF-8 terminal.
        std::fprintf(stderr, "tabellomatics %s: %s\n", command, platform::gbkToUtf8(error.what()).c_str());
        return 1;
    }
    return 0;
}
