// TKSReport: the printer a report prints on, selected by name or list index,
// with the template pages measured again for it.
#include "core/report.h"

#include "core/reportpage.h"
#include "platform/dialogs.h"
#include "platform/uitexts.h"
#include "print/printer.h"
#include "print/printerlist.h"

#include <algorithm>

namespace {

constexpr int kPrinterErrorText = 47210;
constexpr int kErrorCaption = 47206;

} // namespace

TKSPrinter& TKSReport::Printer() const
{
    return KSPrinter();
}

// "Virtual Printer" and the default entry are chosen by name; any other name is looked up, and any
// index below the default entry falls back to it.
void TKSReport::SelectPrinter(std::string_view name)
{
    PrinterName = std::string(name);
    int index = TKSPrinterList::kDefaultEntry;
    if (name == "Virtual Printer")
        index = TKSPrinterList::kVirtualEntry;
    else if (!name.empty() && name != "Default Printer")
        index = std::max(TKSPrinterList::kDefaultEntry, PrinterList().IndexOf(name));
    ChangePrinter(index);
}

// Returns whether the new index was accepted. If it was not, an error box is shown and the
// previous index is set again.
bool TKSReport::ChangePrinter(int index)
{
    TKSPrinter& printer = Printer();
    const int previous = printer.PrinterIndex();
    const auto before = printer.PrinterInfo();
    bool selected = true;
    try {
        printer.SetPrinterIndex(index);
    } catch (const std::exception&) {
        selected = false;
        platform::messageBox(platform::loadText(kPrinterErrorText), platform::loadText(kErrorCaption),
                             platform::MB_ICONERROR);
        try {
            printer.SetPrinterIndex(previous);
        } catch (const std::exception&) {
            // The previous printer is still selected: a failed selection changes nothing.
        }
    }
    PrinterIndex = std::max(0, printer.PrinterIndex());
    // Template pages measure their paper again, with their own size, bin and orientation, when the
    // printer changed or the selection failed.
    if (!selected || printer.PrinterInfo() != before) {
        for (int i = 0; i < Pages.Count(); ++i)
            if (auto* page = dynamic_cast<TKSReportPage*>(Pages.Page(i)))
                page->ChangePaper(page->PageSize, page->PageWidth, page->PageHeight, page->PageBin,
                                  page->PageOrientation);
    }
    return selected;
}
