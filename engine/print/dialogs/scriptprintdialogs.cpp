// Scripts' print dialogs on the report print dialog (what only a report's
// print uses is hidden: a script's choice has nowhere to keep it); TForm.Print.
#include "print/dialogs/scriptprintdialogs.h"

#include "hostui/script_print_dialogs.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "print/dialogs/printdialog.h"
#include "print/printer.h"
#include "print/printerlist.h"
#include "widgets/spinedit.h"

#include <QImage>
#include <QRadioButton>

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <tuple>

namespace {

constexpr int prAllPages = 0, prSelection = 1, prPageNums = 2;

void hide(std::initializer_list<hostui::Control*> controls)
{
    for (hostui::Control* c : controls)
        c->setVisible(false);
}

// The buttons moved up under what is left, the window shortened to them.
void closeUp(TKSPrintDialogForm& dialog, int top)
{
    dialog.btnOK->setTop(top);
    dialog.btnCancel->setTop(top);
    dialog.setClientHeight(top + 34);
}

void keepPrinterOnly(TKSPrintDialogForm& dialog)
{
    hide({dialog.chkTaoda, dialog.chkColorPrint, dialog.GroupBox4, dialog.GroupBox5});
}

// The lowest and highest page of a checked page list ("1,3,5-12"); none: 0, 0.
std::pair<int, int> pageBounds(const std::string& list)
{
    int low = INT_MAX, high = 0, value = 0;
    bool inNumber = false;
    auto take = [&] {
        if (inNumber) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
        value = 0;
        inNumber = false;
    };
    for (char c : list) {
        if (c >= '0' && c <= '9') {
            value = std::min(value * 10 + (c - '0'), 999999);  // a page list names no page beyond this
            inNumber = true;
        } else {
            take();
        }
    }
    take();
    return high == 0 ? std::pair{0, 0} : std::pair{low, high};
}

bool showPrintDialog(hostui::ScriptPrintChoice& choice)
{
    // The list's first entries are the virtual printer; queues follow.
    if (choice.warnWithoutPrinter && PrinterList().Count() <= 2) {
        platform::messageBox(platform::utf8ToGbk("没有安装打印机。"), platform::utf8ToGbk("打印"),
                             platform::MB_ICONWARNING);
        return false;
    }
    TKSPrintDialogForm dialog(nullptr, KSPrinter());
    keepPrinterOnly(dialog);
    if (choice.offerSelection) {
        // The current page's place offers the script's selection.
        dialog.rbdPrintCurPage->setText(QStringLiteral("选定范围(&S)"));
    } else {
        // The page list moves up into the current page's place.
        dialog.rbdPrintCurPage->setVisible(false);
        dialog.rbdPrintPapges->move(dialog.rbdPrintPapges->x(), dialog.rbdPrintCurPage->y());
        dialog.edtPages->setTop(dialog.edtPages->top() - 24);
        dialog.Label2->setTop(dialog.Label2->top() - 24);
    }
    // Without poPageNums the page list is shown but cannot be chosen.
    dialog.rbdPrintPapges->setEnabled(choice.offerPages);
    dialog.edtPages->setEnabled(choice.offerPages);
    hide({dialog.Label5, dialog.cmbPrintAll});
    closeUp(dialog, 276);
    dialog.spnCopies->SetValue(std::max(1, choice.copies));
    dialog.chkCollate->setChecked(choice.collate);
    if (choice.offerSelection && choice.printRange == prSelection)
        dialog.rbdPrintCurPage->setChecked(true);
    if (choice.offerPages && choice.printRange == prPageNums && choice.fromPage > 0) {
        dialog.rbdPrintPapges->setChecked(true);
        const int to = std::max(choice.fromPage, choice.toPage);
        dialog.edtPages->setText(to == choice.fromPage
                                     ? std::to_string(to)
                                     : std::to_string(choice.fromPage) + "-" + std::to_string(to));
    }
    // Pages outside MinPage .. MaxPage (when MaxPage is set) are refused and
    // the dialog shown again, as the page-list check does.
    int from = 0, to = 0;
    for (;;) {
        if (!dialog.Execute())
            return false;
        std::tie(from, to) = pageBounds(dialog.edtPages->text());
        if (!dialog.rbdPrintPapges->isChecked() || to == 0 || choice.maxPage <= 0 ||
            (from >= choice.minPage && to <= choice.maxPage))
            break;
        platform::messageBox(platform::utf8ToGbk("页号必须在 " + std::to_string(choice.minPage) + " 到 " +
                                                 std::to_string(choice.maxPage) + " 之间"),
                             dialog.caption(), platform::MB_ICONERROR);
    }
    choice.copies = std::max(1, dialog.spnCopies->AsInteger());
    choice.collate = dialog.chkCollate->checked();
    if (dialog.rbdPrintPapges->isChecked() && to > 0) {
        choice.printRange = prPageNums;
        choice.fromPage = from;
        choice.toPage = to;
    } else if (choice.offerSelection && dialog.rbdPrintCurPage->isChecked()) {
        choice.printRange = prSelection;
    } else {
        choice.printRange = prAllPages;
    }
    KSPrinter().SetCopies(choice.copies);
    return true;
}

bool showPrinterSetupDialog()
{
    TKSPrintDialogForm dialog(nullptr, KSPrinter());
    dialog.setCaption(platform::utf8ToGbk("打印设置"));
    keepPrinterOnly(dialog);
    hide({dialog.GroupBox2, dialog.GroupBox3});
    closeUp(dialog, 138);
    return dialog.Execute();
}

// The picture at the printer's resolution (a screen pixel is 1/96 inch), from
// the printable area's top-left corner; what lies beyond the page is cut off.
void printImage(const QImage& image, const std::string& title)
{
    TKSPrinter& printer = KSPrinter();
    if (printer.Printing())
        throw std::runtime_error("TForm.Print: the printer is printing another document");
    printer.SetTitle(title);
    printer.SetFileName({});
    if (!printer.BeginDoc())
        throw std::runtime_error("TForm.Print: " + printer.LastError());
    try {
        printer.BeginPage();
        const int width = int(std::lround(image.width() * printer.PixelsPerInchX() / 96.0));
        const int height = int(std::lround(image.height() * printer.PixelsPerInchY() / 96.0));
        printer.Canvas().drawImage({0, 0, width, height}, image);
        printer.EndPage();
    } catch (...) {
        printer.Abort();
        printer.EndDoc();
        throw;
    }
    if (!printer.EndDoc())
        throw std::runtime_error("TForm.Print: " + printer.LastError());
}

} // namespace

void InstallScriptPrintDialogs()
{
    hostui::setScriptPrintDialogs(showPrintDialog, showPrinterSetupDialog);
    hostui::setScriptImagePrinter(printImage);
}
