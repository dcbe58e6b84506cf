// TKSReportPage: cross columns: a row band's objects standing in the cross
// header, cross-data and cross footer bands print once per cross record,
// left to right, continuing on following prepared pages when the row is full.
#include "core/endpages.h"
#include "core/report.h"
#include "core/reportpage.h"
#include "objects/band.h"
#include "objects/memo.h"
#include "objects/subreport.h"
#include "platform/scopeexit.h"
#include "script/values.h"
#include "streams/units.h"

#include <algorithm>

// Only the first band of each cross type takes part; objects lying within its
// left and right edges belong to it, their left made relative to its left.
void TKSReportPage::arrangeCrossBands()
{
    crossBandOf_.clear();
    for (TKSView* view : Objects()) {
        auto* band = dynamic_cast<TKSBand*>(view);
        if (!band || !band->IsCross() || !BandLists[band->BandType].empty())
            continue;
        BandLists[band->BandType].push_back(band);
        band->Prepare();
    }
    for (int type : {ksbtCrossHeader, ksbtCrossData, ksbtCrossFooter}) {
        TKSBand* cross = FirstBand(type);
        if (!cross)
            continue;
        for (TKSView* view : Objects()) {
            if (view->IsBand || dynamic_cast<TKSSubReportView*>(view) || crossBandOf_.count(view))
                continue;
            if (view->umLeft < cross->umLeft || view->umLeft + view->umWidth > cross->umLeft + cross->umWidth)
                continue;
            crossBandOf_[view] = cross;
            view->umLeft -= cross->umLeft;
        }
    }
}

bool TKSReportPage::hasCrossObjects(const TKSBand& band) const
{
    if (crossBandOf_.empty())
        return false;
    return std::any_of(band.BandObjects.begin(), band.BandObjects.end(),
                       [this](TKSView* v) { return crossBandOf_.count(v) > 0; });
}

void TKSReportPage::writeCrossObjects(TKSBand& row, const TKSBand* cross, int x)
{
    platform::RestoreOnExit savedX(CurX);
    // Totals in the cross-data band are kept per column.
    platform::ScopedValue column(Report()->AggregateColumn,
                                 cross && cross == FirstBand(ksbtCrossData) ? CrossColumnCounter : -1);
    CurX += x;
    for (TKSView* view : row.BandObjects)
        if (auto it = crossBandOf_.find(view); it != crossBandOf_.end() && it->second == cross)
            writeObject(row, *view);
}

// Continues the row on prepared page `index`, adding it with its overlay and
// page header when it does not exist yet; the row's Y stays.
void TKSReportPage::startCrossPage(int index)
{
    TKSReport& report = *Report();
    if (index < OutputPages().Count()) {
        report.PreparedPageNo = index;
        return;
    }
    const int y = CurY, x = CurX;
    TKSBand* last = LastBand;
    startPreparedPage();
    CurY = 0;
    const bool wasReprinting = Reprinting;
    Reprinting = true;  // the page header prints without moving the row
    PrintBand(FirstBand(ksbtOverlay));
    TKSBand* header = FirstBand(ksbtPageHeader);
    if (header && header != report.CurBand) {
        header->Reprint = true;
        PrintBand(header);
    }
    Reprinting = wasReprinting;
    CurY = y;
    CurX = x;
    LastBand = last;
}

void TKSReportPage::printCrossColumns(TKSBand& band)
{
    TKSReport& report = *Report();
    TKSBand* header = FirstBand(ksbtCrossHeader);
    TKSBand* data = FirstBand(ksbtCrossData);
    TKSBand* footer = FirstBand(ksbtCrossFooter);
    objectmodel::EventArgs bandArg{makeObjectValue(&band)};
    report.FireEvent(report.OnBeginColumn, bandArg);
    const int startPage = report.PreparedPageNo;
    // A band printed in band columns keeps its cross columns inside its own
    // band column; a single-column band continues them on following pages.
    const bool inBandColumn = band.IsMultiColumn();
    const int printable = inBandColumn ? band.umColumnWidth
                                       : toMMThousandths(PaperWidthPixels, ksutScreenPixels) - MarginLeft - MarginRight - CurX;
    int x = 0;
    if (header) {
        x = header->Flag(ksbf::PrintAtDesignPos) ? header->umLeft : 0;
        writeCrossObjects(band, header, x);
        x += header->umWidth;
    }
    TKSBandDataset* records = crossRecords(band);
    int page = startPage;
    auto column = [&](bool blank) {
        int width = data->umWidth;
        objectmodel::EventArgs args{values::Variant(CrossColumnCounter),
                                 values::Variant(toScreenPixels(width, ksutMMThousandths))};
        if (report.FireEvent(report.OnPrintColumn, args))
            width = toMMThousandths(args.at(1).toDouble(), ksutScreenPixels);
        if ((blank || inBandColumn) && x + width > printable)
            return false;
        if (x > 0 && x + width > printable) {
            startCrossPage(++page);
            x = 0;
            if (header && header->Flag(ksbf::ReprintOnNewPage)) {
                writeCrossObjects(band, header, 0);
                x = header->umWidth;
            }
        }
        report.CurColumn = CrossColumnCounter;
        writeCrossObjects(band, data, x);
        if (band.IsDataBand())
            countRow(band, CrossColumnCounter);
        x += width;
        ++CrossColumnCounter;
        return true;
    };
    if (data && records) {
        CrossColumnCounter = 1;
        records->Open();
        records->First();
        while (!records->Eof() && !report.Terminated) {
            if (!column(false))
                break;
            records->Next();
        }
        if (data->Flag(ksbf::AutoAppendBlank) && data->umWidth > 0) {
            report.SetAppendBlanking(true);
            platform::ScopeExit blanked([&] { report.SetAppendBlanking(false); });
            while (!report.Terminated && column(true)) {
            }
        }
    }
    if (footer && !(inBandColumn && x + footer->umWidth > printable)) {
        if (x > 0 && x + footer->umWidth > printable) {
            startCrossPage(++page);
            x = 0;
        }
        writeCrossObjects(band, footer, x);
    }
    report.PreparedPageNo = startPage;
}

// Pages reopened for cross columns are kept compressed again once the row
// has moved past them.
void TKSReportPage::finishReopenedPages()
{
    TKSEndPages& pages = OutputPages();
    const int last = pages.Count() - 1;
    for (int i = 0; i < last; ++i)
        if (!pages.Page(i)->IsCompressed())
            pages.FinishPage(i);
}

TKSBandDataset* TKSReportPage::crossRecords(TKSBand& band) const
{
    TKSBand* data = FirstBand(ksbtCrossData);
    return band.CrossDataset ? band.CrossDataset : data ? data->Dataset : nullptr;
}

int TKSReportPage::neededHeight(TKSBand& band, TKSCustomMemoView& memo)
{
    auto cross = crossBandOf_.find(&memo);
    TKSBandDataset* records = cross != crossBandOf_.end() && cross->second == FirstBand(ksbtCrossData)
                                  ? crossRecords(band)
                                  : nullptr;
    if (!records)
        return memo.CalcHeight();
    TKSReport& report = *Report();
    int need = 0, counted = 0;
    records->Open();
    for (records->First(); !records->Eof() && !report.Terminated; records->Next(), ++counted)
        need = std::max(need, memo.CalcHeight());
    return counted > 0 ? need : memo.CalcHeight();
}
