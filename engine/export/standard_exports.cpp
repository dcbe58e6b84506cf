// Registration of the engine's own export filters.
#include "export/standard_exports.h"

#include "core/exportfilter.h"
#include "export/pdfexport.h"
#include "export/xlsexport.h"

#include <memory>

void RegisterStandardExportFilters()
{
    // The static flag makes every call after the first return at once, so each filter is
    // registered a single time.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterExportFilter(std::make_unique<TKSPdfExportFilter>());
    RegisterExportFilter(std::make_unique<TKSXLSExportFilter>());
}
