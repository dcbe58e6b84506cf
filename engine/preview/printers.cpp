// The printer count the preview asks for: the printer list's entries (its
// two engine entries included), or a count fixed by a test.
#include "preview/printers.h"

#if __has_include("print/printerlist.h")
#include "print/printerlist.h"
#else
#include <QPrinterInfo>
#endif

namespace {

std::optional<int>& fixedCount()
{
    static std::optional<int> count;
    return count;
}

} // namespace

int PreviewPrinterCount()
{
    if (fixedCount())
        return *fixedCount();
#if __has_include("print/printerlist.h")
    return PrinterList().Count();
#else
    // Until the printer list exists: the platform's printers and the list's
    // two engine entries.
    return static_cast<int>(QPrinterInfo::availablePrinterNames().size()) + 2;
#endif
}

void SetPreviewPrinterCount(std::optional<int> count)
{
    fixedCount() = count;
}
