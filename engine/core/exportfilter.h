// Export filters: what TKSReport::ExportTo runs over the prepared pages, and
// the process-wide list of registered filters that file dialogs offer.
#pragma once

#include "core/report_error.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TKSEndPages;
class TKSReport;
class TKSReportPage;
class TKSView;

// A filter could not write its file (the reason is in what()).
class EKSExportError : public EKSReportError {
public:
    using EKSReportError::EKSReportError;
};

// ExportTo gives a filter its file name and report, then calls BeginDoc, for
// each prepared page BeginPage, ExportObject for every object of the page in
// stream order and EndPage, and finally EndDoc; when the export stops early
// (cancelled, or an error raised by any step) Abandon runs instead of EndDoc,
// and nothing is left under the file name.
class TKSExportFilter {
public:
    virtual ~TKSExportFilter() = default;

    // For file dialogs: "PDF 文件 (*.pdf)" and "*.pdf" (GBK).
    virtual std::string Description() const = 0;
    virtual std::string ExtensionMask() const = 0;
    // A spreadsheet exporter makes the preview show its export button.
    virtual bool IsSpreadsheetExporter() const { return false; }
    // Asks for the filter's options; false cancels the export.
    virtual bool Setup() { return true; }

    virtual void BeginDoc() = 0;
    // The page's objects are loaded (page) while the page is exported.
    virtual void BeginPage(TKSEndPages& pages, int index, TKSReportPage& page) = 0;
    virtual void ExportObject(TKSView& view) = 0;
    virtual void EndPage() = 0;
    virtual void EndDoc() = 0;
    virtual void Abandon() = 0;

    // Set by ExportTo before the hooks run (file name in GBK).
    std::string FileName;
    TKSReport* Report = nullptr;
    // Hooks of the host: before the export (returning false cancels it) and
    // after a completed one.
    std::function<bool(TKSExportFilter&)> OnBeforeExport;
    std::function<void(TKSExportFilter&)> OnAfterExport;

    // The extension of the mask with its dot (".pdf").
    std::string Extension() const;
};

// Registered filters stay for the process; dialogs list them in this order.
void RegisterExportFilter(std::unique_ptr<TKSExportFilter> filter);
// Hands a registered filter back to the caller (null when it is not registered).
std::unique_ptr<TKSExportFilter> UnregisterExportFilter(TKSExportFilter* filter);
std::vector<TKSExportFilter*> ExportFilters();
// The first registered spreadsheet exporter; null when there is none.
TKSExportFilter* SpreadsheetExporter();
// The registered filter whose extension the file name ends with (without
// regard to case); null when none does.
TKSExportFilter* ExportFilterForFile(const std::string& fileName);
