// A program without windows: starts the engine, prepares a one-page report
// and writes it as PDF (argv[1]). Linked against the report core only, so the
// link itself shows which libraries such a program needs.
#include "core/engine_init.h"
#include "core/report.h"
#include "core/reportpage.h"
#include "export/pdfexport.h"
#include "objects/band.h"
#include "objects/memo.h"

#include <QGuiApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: windowless_probe OUT.pdf\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    InitTabellomatics();
    objectmodel::Component host;
    auto* report = new TKSReport(&host);
    report->ShowProgress = false;
    auto page = std::make_unique<TKSReportPage>();
    page->ParentReport = report;
    TKSBand& title = page->Adopt(CreateBand(ksbtPageHeader));
    title.umWidth = 180000;
    title.umHeight = 10000;
    TKSMemoView& memo = page->Adopt(std::make_unique<TKSMemoView>());
    memo.umWidth = 100000;
    memo.umHeight = 8000;
    memo.Memo = {"Page [_KS_Page]"};
    report->Pages.Add(std::move(page));
    if (!report->PrepareReport()) {
        std::fprintf(stderr, "prepare: %s\n", report->ErrorText.c_str());
        return 1;
    }
    TKSPdfExportFilter pdf;
    if (!report->ExportTo(pdf, argv[1])) {
        std::fprintf(stderr, "export: %s\n", report->ErrorText.c_str());
        return 1;
    }
    return report->EndPages.Count() == 1 ? 0 : 1;
}
