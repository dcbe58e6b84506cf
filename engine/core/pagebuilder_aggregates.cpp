// TKSReportPage: totals: the page's calculated objects prepared per pass,
// aggregate calls of footer bands registered with the data bands, rows
// counted as they print, totals started again after the bands that show them.
#include "core/aggregates.h"
#include "core/report.h"
#include "core/reportpage.h"
#include "objects/calcmemo.h"
#include "platform/scopeexit.h"

void TKSReportPage::prepareCalcMemos()
{
    CalcMemos.clear();
    for (TKSView* view : Objects())
        if (auto* calc = dynamic_cast<TKSCalcMemoView*>(view))
            CalcMemos.push_back(calc);
    for (TKSCalcMemoView* calc : CalcMemos)
        calc->PreparePass();
}

// For each data band: the calls in the texts of the page footer, column
// footer, footer and group footer bands (and their child bands). An error
// ends the registration of the page quietly; what was registered stays.
void TKSReportPage::registerAggregates()
{
    TKSReport& report = *Report();
    const TKSVariables variables = report.Dictionary.ExpressionVariables();
    const TKSBand* crossData = FirstBand(ksbtCrossData);
    // The data band a footer belongs to: a footer's own, a group footer's master.
    auto ownData = [this](const TKSBand* footer) -> TKSBand* {
        if (footer->BandType == ksbtGroupFooter)
            return footer->GroupHeader ? footer->GroupHeader->Master : nullptr;
        if (footer->BandType == ksbtFooter)
            for (int type : {ksbtMasterData, ksbtDetailData})
                for (TKSBand* data : BandLists[std::size_t(type)])
                    if (data->Footer == footer)
                        return data;
        return nullptr;
    };
    platform::ScopeExit done([&report] {
        report.AggregateDefault = nullptr;
        report.AggregateData = nullptr;
        report.AggregateColumn = -1;
        report.CurBand = nullptr;
    });
    try {
        for (int dataType : {ksbtMasterData, ksbtDetailData})
            for (TKSBand* data : BandLists[std::size_t(dataType)]) {
                report.AggregateData = data;
                for (int shownType : {ksbtPageFooter, ksbtColumnFooter, ksbtFooter, ksbtGroupFooter})
                    for (TKSBand* footer : BandLists[std::size_t(shownType)]) {
                        report.AggregateDefault = ownData(footer);
                        int depth = 0;
                        for (TKSBand* shown = footer; shown && depth < 64; shown = shown->ResolvedChild, ++depth) {
                            report.CurBand = shown;
                            for (TKSView* view : shown->BandObjects) {
                                if (!dynamic_cast<TKSCustomMemoView*>(view))
                                    continue;
                                TAggregateFunctionsSplitter splitter(&variables);
                                splitter.Scan(*view);
                                report.SetCurrentView(view);
                                auto cross = crossBandOf_.find(view);
                                report.AggregateColumn = cross != crossBandOf_.end() && cross->second == crossData ? 0 : -1;
                                for (const std::string& call : splitter.Output)
                                    report.EvaluateText(call);
                            }
                        }
                    }
            }
    } catch (const std::exception&) {
        // A call that does not evaluate registers nothing more on this page.
    }
}

void TKSReportPage::countRow(TKSBand& band, int column)
{
    TKSReport& report = *Report();
    aggregates::Accumulate(band, column, report);
    // A cross column is a row of the cross-data band for calculated objects.
    const TKSBand* rows = column > 0 ? FirstBand(ksbtCrossData) : &band;
    if (!rows)
        return;
    for (TKSCalcMemoView* calc : CalcMemos)
        calc->CalcRow(*rows);
}

void TKSReportPage::resetTotals(TKSBand& band)
{
    if (band.BandType == ksbtGroupHeader) {
        for (TKSCalcMemoView* calc : CalcMemos)
            if (calc->ResetBand == &band)
                calc->Initialised = false;
        return;
    }
    aggregates::Reset(band);
}

void TKSReportPage::recordCalcMemos(TKSBand* band)
{
    TKSReport& report = *Report();
    if (!band || !report.DoublePass() || report.FinalPass())
        return;
    for (TKSView* view : band->BandObjects)
        if (auto* calc = dynamic_cast<TKSCalcMemoView*>(view))
            calc->StoreStep(true);
}
