// Prepared pages as a vector PDF document (text stays text, fonts embedded as
// subsets), each page at its own paper size and orientation and drawn as the
// preview and the printer draw it; and the PDF export filter over it.
#pragma once

#include "core/exportfilter.h"
#include "documents/pdfdocument.h"

#include <memory>
#include <string>

// Resolution of the page drawing: positions and advances are whole device
// pixels, so a fine grid keeps the layout of the screen.
inline constexpr int kPdfExportDpi = 600;

class TKSPdfPageWriter {
public:
    // Nothing appears under fileName (GBK) before Finish.
    TKSPdfPageWriter(const std::string& title, const std::string& fileName, int dpi = kPdfExportDpi);

    // Appends the prepared page: background picture, then its objects. A page
    // whose objects are not loaded is loaded for the drawing and freed again.
    // EKSExportError when the file cannot be written.
    void AddPage(TKSEndPages& pages, int index);
    // Completes the file; EKSExportError when it could not be written.
    void Finish();
    void Discard() { document_.discard(); }
    int PageCount() const { return document_.pageCount(); }

private:
    documents::PdfDocument document_;
};

class TKSPdfExportFilter : public TKSExportFilter {
public:
    std::string Description() const override;
    std::string ExtensionMask() const override { return "*.pdf"; }

    void BeginDoc() override;
    void BeginPage(TKSEndPages& pages, int index, TKSReportPage& page) override;
    // Objects are drawn with their page at EndPage, through the page drawing.
    void ExportObject(TKSView&) override {}
    void EndPage() override;
    void EndDoc() override;
    void Abandon() override;

private:
    std::unique_ptr<TKSPdfPageWriter> writer_;
    TKSEndPages* pages_ = nullptr;
    int index_ = -1;
};
