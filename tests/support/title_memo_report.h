// Test reports: one page "Page1" whose title band holds one text object
// "Memo1", the smallest report a script can fill.
#pragma once

#include "core/report.h"
#include "core/reportpage.h"
#include "objects/band.h"
#include "objects/memo.h"

#include <memory>

inline TKSMemoView& addTitleMemoPage(TKSReport& report)
{
    auto page = std::make_unique<TKSReportPage>();
    page->SetName("Page1");
    page->ParentReport = &report;
    TKSReportPage& p = *page;
    report.Pages.Add(std::move(page));
    auto band = std::make_unique<TKSBandReportTitle>();
    band->umHeight = 50000;
    band->umWidth = 100000;
    p.Adopt(std::move(band));
    auto memo = std::make_unique<TKSMemoView>();
    memo->umTop = 1000;
    memo->umWidth = 50000;
    memo->umHeight = 6000;
    TKSMemoView& memo1 = p.Adopt(std::move(memo));
    memo1.SetName("Memo1");
    return memo1;
}
