// Registration of the engine's own export filters.
#include "core/standard_exports.h"

#include "core/exportfilter.h"
#include "core/pdfexport.h"
#include "core/xlsexport.h"

#include <memory>

// Registers the PDF and XLS export filters with the export-filter registry once; later calls
// return at once because of the static flag.
void RegisterStandardExportFilters()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterExportFilter(std::make_unique<TKSPdfExportFilter>());
    RegisterExportFilter(std::make_unique<TKSXLSExportFilter>());
}
