// The print commands' steps: dialog values in and out, per-report offsets,
// the printer's calibration, the page list, the job, and its messages.
#include "print/dialogs/printcommand.h"

#include "core/report.h"
#include "platform/dialogs.h"
#include "platform/scopeexit.h"
#include "platform/uitext_ids.h"
#include "platform/uitexts.h"
#include "print/calibration.h"
#include "print/dialogs/printdialog.h"
#include "print/dialogs/printplacement.h"
#include "print/printer.h"
#include "widgets/spinedit.h"

#include <QRadioButton>

#include <algorithm>
#include <string>

namespace {

// The defaults are one collated copy of all pages. RunPrintCurrentPageCommand relies on the parity
// default.
struct JobRequest {
    std::string pages;
    int copies = 1;
    bool collate = true;
    TKSPrintParity parity = ksppAll;
    TKSPrintPlacement placement;
};

// Runs the job with the preview not painting meanwhile; what went wrong, or
// what the queue has to say, is shown once the preview is back.
void runJob(TKSPrintTarget& target, TKSReport& report, const JobRequest& request, bool takeReport)
{
    std::string error, warning;
    {
        // The ScopeExit calls EndPrinting even when the job throws, including exceptions not
        // caught below, so the preview always paints again.
        target.BeginPrinting();
        platform::ScopeExit back([&] { target.EndPrinting(takeReport); });
        try {
            PrintWithPlacement(report, request.placement, request.pages, request.copies, request.collate,
                               request.parity);
            warning = report.PrintWarning;
        } catch (const std::exception& failure) {
            error = failure.what();
        }
    }
    // The messages wait until EndPrinting has run. An error is shown instead of any warning.
    if (!error.empty())
        platform::messageBox(error, platform::loadText(uitext::ErrorCaption), platform::MB_ICONERROR);
    else if (!warning.empty())
        platform::messageBox(warning, platform::loadText(uitext::WarningCaption), platform::MB_ICONWARNING);
}

std::string pageListOf(const TKSPrintDialogForm& dialog, int currentPage)
{
    // All gives an empty list. The current page gives its 1-based number, such as "3". Otherwise
    // the edit's text is used, which CheckPages has checked when the dialog was closed with OK.
    if (dialog.rdbPrintAll->isChecked())
        return {};
    if (dialog.rbdPrintCurPage->isChecked())
        return std::to_string(currentPage);
    return dialog.edtPages->text();
}

// The scale, and the offsets when they were the printer's, are the printer's
// calibration from now on.
void rememberCalibration(const TKSPrintDialogForm& dialog, int scale)
{
    // A negative selection counts as index 0.
    const std::string queue = CalibrationQueueOf(std::max(0, dialog.SelectedPrinterIndex()));
    // The stored calibration is loaded first, so fields not set here keep their saved values.
    TKSPrinterCalibration calibration = LoadPrinterCalibration(queue);
    calibration.Scale = scale;
    if (dialog.OffsetsFromCalibration) {
        calibration.umOffsetTop = dialog.umOffsetTop;
        calibration.umOffsetLeft = dialog.umOffsetLeft;
    }
    SavePrinterCalibration(queue, calibration);
}

} // namespace

void RunPrintCommand(TKSPrintTarget& target)
{
    TKSReport* report = target.Report();
    // Returns without a message when there is no report, no prepared pages, or a job already
    // running.
    if (!report || report->EndPages.Count() == 0 || report->IsPrinting())
        return;
    TKSPrintDialogForm dialog(report, report->Printer());
    dialog.spnCopies->SetValue(report->DefaultCopies);
    dialog.chkCollate->setChecked(report->DefaultCollate);
    dialog.chkTaoda->setChecked(report->Taoda);
    dialog.chkColorPrint->setChecked(report->ColorPrint);
    // Any paper override left from an earlier job is cleared before the dialog.
    report->PaperOverride = -1;
    // The dialog's loadCalibration replaces this 100 with the printer's calibrated scale.
    dialog.spnScale->SetValue(100);
    // When the report sets its own offsets, the dialog keeps the report's values below instead of
    // loading the printer's.
    dialog.OffsetsFromCalibration = !ReportSetsOffsets(*report);
    dialog.umOffsetTop = report->mmPrintOffsetTop;
    dialog.umOffsetLeft = report->mmPrintOffsetLeft;

    if (report->ShowPrintDialog) {
        if (!dialog.Execute())
            return;
    } else {
        // Without the dialog, Prepare still selects the printer and loads its calibration, so the
        // choices below match a dialog closed with OK at once.
        dialog.Prepare();
    }

    report->ColorPrint = dialog.chkColorPrint->checked();
    // A checked pre-printed-form box turns the background off.
    report->SetPrintBackground(!dialog.chkTaoda->checked());
    const TKSPrintDialogForm::ScalePaper paper = dialog.SelectedScalePaper();
    report->PaperOverride = paper.code;
    report->PaperOverrideWidth = paper.width;
    report->PaperOverrideHeight = paper.height;
    // A scale below 1 is taken as 1.
    const int scale = std::max(1, dialog.spnScale->AsInteger());
    // Only a dialog the user saw updates the printer's calibration.
    if (report->ShowPrintDialog)
        rememberCalibration(dialog, scale);
    // Only report-owned offsets that changed are saved with the report. Calibration offsets were
    // stored by rememberCalibration.
    if (!dialog.OffsetsFromCalibration
        && (dialog.umOffsetTop != report->mmPrintOffsetTop || dialog.umOffsetLeft != report->mmPrintOffsetLeft)) {
        report->mmPrintOffsetTop = dialog.umOffsetTop;
        report->mmPrintOffsetLeft = dialog.umOffsetLeft;
        report->SaveReportSetting();
    }

    JobRequest request;
    request.pages = pageListOf(dialog, target.CurrentPage());
    request.copies = std::max(1, dialog.spnCopies->AsInteger());
    request.collate = dialog.chkCollate->checked();
    // The item index is clamped to the three entries of the print combo (all, odd, even).
    request.parity = static_cast<TKSPrintParity>(std::clamp(dialog.cmbPrintAll->itemIndex(), 0, 2));
    request.placement = {scale, dialog.umOffsetTop, dialog.umOffsetLeft};
    runJob(target, *report, request, true);
}

// The background follows the pre-printed-form setting as in the print
// command: a report printed on pre-printed forms leaves it out.
void RunPrintCurrentPageCommand(TKSPrintTarget& target)
{
    TKSReport* report = target.Report();
    if (!report || report->EndPages.Count() == 0 || report->IsPrinting())
        return;
    // The current page prints with the offsets and scale in force, one copy, and no paper
    // override.
    report->SetPrintBackground(!report->Taoda);
    report->PaperOverride = -1;
    JobRequest request;
    request.pages = std::to_string(target.CurrentPage());
    request.copies = 1;
    request.collate = report->DefaultCollate;
    request.placement = PlacementInForce(*report);
    // takeReport is false, so the preview does not take the report again when the job ends.
    runJob(target, *report, request, false);
}
