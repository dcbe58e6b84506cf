// TKSPreviewForm: opening prepared-report files into the preview and saving
// or exporting the pages shown, through the window's open and save dialogs.
#include "preview/previewform.h"

#include "core/exportfilter.h"
#include "core/report.h"
#include "platform/uitexts.h"
#include "preview/preview.h"
#include "widgets/toolbar.h"

namespace {

// Filter text in "description|mask" form, with the description loaded from the program's texts.
std::string reportFilter()
{
    return platform::loadText(47211) + " (*.ksp)|*.ksp";
}

// The file name without its folder ('/' never occurs inside a GBK character).
std::string withoutFolder(const std::string& fileName)
{
    // A name with no '/' is returned whole.
    const std::size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

} // namespace

void TKSPreviewForm::OpenClick()
{
    // A hidden button also blocks its keyboard shortcut, since HandleKey calls Press on it.
    if (!buttonShown(btnOpen))
        return;
    OpenDialog.Filter = reportFilter();
    // All chosen files go to LoadFromFiles. FileName alone supplies the remembered folder and the
    // fallback title.
    OpenDialog.MultiSelect = true;
    OpenDialog.FileMustExist = true;
    OpenDialog.OverwritePrompt = true;
    if (OpenDialog.Execute(widget())) {
        RememberFolder(OpenDialog.FileName);
        Preview->LoadFromFiles(OpenDialog.Files);
        // The title falls back first to the file name without its folder, then to a loaded text.
        std::string title = Report() ? Report()->ReportInfo.ReportTitle : std::string();
        if (title.empty())
            title = withoutFolder(OpenDialog.FileName);
        if (title.empty())
            title = platform::loadText(47209);
        setCaption(platform::loadText(47207) + " - " + title);
    }
    // Runs even when the dialog is cancelled.
    refreshOutlineButton();
}

void TKSPreviewForm::SaveClick()
{
    if (!buttonShown(btnSave))
        return;
    SaveDialog.Filter = reportFilter();
    // Appended piece by piece: "|" + text makes GCC 12 warn wrongly of overlap.
    for (const TKSExportFilter* filter : ExportFilters())
        SaveDialog.Filter.append(1, '|').append(filter->Description()).append(1, '|').append(filter->ExtensionMask());
    SaveDialog.FilterIndex = PreviewLastZoom().SaveFilterIndex;
    SaveDialog.OverwritePrompt = true;
    if (!SaveDialog.Execute(widget()))
        return;
    // Kept in PreviewLastZoom, so the next save in any preview window starts with the same filter.
    PreviewLastZoom().SaveFilterIndex = SaveDialog.FilterIndex;
    RememberFolder(SaveDialog.FileName);
    Preview->SaveToFile(SaveDialog.FileName, SaveDialog.FilterIndex);
}

void TKSPreviewForm::SaveToXLSClick()
{
    // With no registered exporter the dialog is not shown.
    TKSExportFilter* exporter = SpreadsheetExporter();
    if (!buttonShown(btnSaveToXLS) || !exporter)
        return;
    SaveDialog.Filter = exporter->Description() + "|" + exporter->ExtensionMask();
    SaveDialog.FilterIndex = 1;
    SaveDialog.OverwritePrompt = true;
    if (SaveDialog.Execute(widget())) {
        RememberFolder(SaveDialog.FileName);
        Preview->ExportToFile(SaveDialog.FileName, *exporter);
    }
}
