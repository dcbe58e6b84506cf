// The printer count the preview asks for: the platform's printers plus the
// printer list's two engine entries.
#include "preview/printers.h"

#include <QPrinterInfo>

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
    return static_cast<int>(QPrinterInfo::availablePrinterNames().size()) + 2;
}

void SetPreviewPrinterCount(std::optional<int> count)
{
    fixedCount() = count;
}
