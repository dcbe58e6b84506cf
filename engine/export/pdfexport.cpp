// TKSPdfPageWriter and TKSPdfExportFilter: prepared pages drawn onto the
// platform's PDF document at a fixed resolution.
#include "export/pdfexport.h"

#include "core/endpages.h"
#include "core/report.h"
#include "platform/scopeexit.h"
#include "platform/uitext_ids.h"
#include "platform/uitexts.h"
#include "streams/units.h"

#include <algorithm>

TKSPdfPageWriter::TKSPdfPageWriter(const std::string& title, const std::string& fileName, int dpi)
    : document_(title, fileName, dpi)
{
}

void TKSPdfPageWriter::AddPage(TKSEndPages& pages, int index)
{
    TKSEndPage* page = pages.Page(index);
    if (!page)
        return;
    // The paper as it lies, without margins: the drawing places the objects
    // inside the page's own margins.
    if (!document_.beginPage({page->PageWidth, page->PageHeight}))
        throw EKSExportError(document_.error());
    graphics::Canvas& canvas = *document_.canvas();
    const int dpi = document_.dpi();
    const int width = std::max(1, roundHalfEven(page->PageWidth / 254.0 * dpi));
    const int height = std::max(1, roundHalfEven(page->PageHeight / 254.0 * dpi));
    const bool loadedHere = !page->LoadedPage();
    if (loadedHere)
        pages.LoadPage(index, false);
    platform::ScopeExit release([&] {
        if (loadedHere)
            pages.FreePage(index);
    });
    pages.DrawBackground(index, canvas, {0, 0}, dpi / 96.0);
    pages.DrawPage(index, canvas, {0, 0, width, height});
}

void TKSPdfPageWriter::Finish()
{
    if (!document_.finish())
        throw EKSExportError(document_.error());
}

std::string TKSPdfExportFilter::Description() const
{
    return platform::loadText(uitext::PdfFiles) + " (*.pdf)";
}

void TKSPdfExportFilter::BeginDoc()
{
    writer_ = std::make_unique<TKSPdfPageWriter>(Report ? Report->ReportInfo.ReportTitle : std::string(), FileName);
}

void TKSPdfExportFilter::BeginPage(TKSEndPages& pages, int index, TKSReportPage&)
{
    pages_ = &pages;
    index_ = index;
}

void TKSPdfExportFilter::EndPage()
{
    if (writer_ && pages_)
        writer_->AddPage(*pages_, index_);
}

void TKSPdfExportFilter::EndDoc()
{
    if (!writer_)
        return;
    // A document without pages would leave an empty file: write none.
    if (writer_->PageCount() == 0)
        writer_->Discard();
    else
        writer_->Finish();
    writer_.reset();
}

void TKSPdfExportFilter::Abandon()
{
    if (writer_)
        writer_->Discard();
    writer_.reset();
}
