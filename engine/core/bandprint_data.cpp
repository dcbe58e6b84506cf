// TKSReportPage: the data loops: master and detail bands once per record, with
// their headers and footers, groups, conditions and blank filler rows.
#include "core/report.h"
#include "core/reportpage.h"
#include "expr/parser.h"
#include "objects/band.h"
#include "platform/scopeexit.h"

#include <algorithm>

namespace {

// Group values match when both are null or empty with the same nullness: two nulls match, two
// empties match, but null never matches empty. Otherwise the values are compared by their string
// forms, so values whose strings are equal form one group.
bool sameGroupValue(const values::Variant& a, const values::Variant& b)
{
    if (a.isNull() || b.isNull() || a.isEmpty() || b.isEmpty())
        return (a.isNull() || a.isEmpty()) == (b.isNull() || b.isEmpty()) && a.isNull() == b.isNull();
    return a.toString() == b.toString();
}

// True when any band in `details` names `master` as its Master; recordLoop uses this to decide
// whether to run a nested detail loop for each record.
bool hasDetailsOf(const std::vector<TKSBand*>& details, const TKSBand& master)
{
    return std::any_of(details.begin(), details.end(), [&](const TKSBand* d) { return d->Master == &master; });
}

} // namespace

// A null result returns `nullResult`: print conditions pass true, so a null result prints; the
// new-page condition passes false, so a null result never breaks.
bool TKSReportPage::conditionHolds(const std::string& expression, bool nullResult)
{
    values::Variant value = Report()->EvaluateConverted(expression);
    if (value.isNull())
        return nullResult;
    return TKSParser::IsTrue(value);
}

// Null bands are ignored, so callers can queue an optional header or footer without checking for
// it first.
void TKSReportPage::queueBand(TKSBand* band)
{
    if (band)
        printQueue_.push_back(band);
}

void TKSReportPage::printQueue()
{
    // The queue is swapped out before printing, so bands queued while these print wait for the
    // next call instead of growing the vector being iterated.
    std::vector<TKSBand*> queue;
    queue.swap(printQueue_);
    for (TKSBand* band : queue)
        PrintBand(band);
}

// Level 1 walks the master data bands; deeper levels walk only the detail bands of that level
// whose Master is `caller`.
void TKSReportPage::dataLoop(int level, TKSBand* caller)
{
    TKSReport& report = *Report();
    OutlineLevel = level - 1;
    const auto& list = BandLists[level == 1 ? ksbtMasterData : ksbtDetailData];
    bool first = true;
    for (TKSBand* band : list) {
        if (report.Terminated || report.ErrorFlag)
            break;
        if (band->DetailLevel != level || (level > 1 && band->Master != caller))
            continue;
        const bool firstBand = first;
        // `first` is cleared before the dataset check, so a first band without a dataset still
        // counts as the first band.
        first = false;
        TKSBandDataset* data = band->Dataset;
        if (!data)
            continue;
        data->Open();
        data->First();
        band->LineNo = band->LineThrough = 1;
        // Group counters start at 0 because recordLoop increments them before it queues the first
        // group header.
        for (TKSBand* group : band->Groups)
            group->LineNo = group->LineThrough = 0;
        if (data->Eof() && !band->Flag(ksbf::PrintIfEmpty))
            continue;
        // The whole run of records stays together, except for the first master band at level 1 and
        // any band with NewPageAfter.
        const bool keep = (level > 1 || !firstBand) && band->Flag2(ksbf2::KeepTogether) &&
                          !band->Flag(ksbf::NewPageAfter);
        if (keep)
            OpenKeepBlock();
        recordLoop(*band, level);
        if (keep)
            CloseKeepBlock();
    }
}

// Group headers and the band header are only queued here. They print when the first record prints
// and the queue is flushed, so a run where no record passes its condition prints no headers.
void TKSReportPage::recordLoop(TKSBand& band, int level)
{
    TKSReport& report = *Report();
    TKSBandDataset& data = *band.Dataset;
    for (TKSBand* group : band.Groups) {
        ++group->LineNo;
        ++group->LineThrough;
        group->CurrentColumn = 1;
        queueBand(group);
        // The first record's group value is stored so checkGroups can spot a change; an empty
        // condition stores a null variant.
        group->GroupValue = group->PrintCondition().empty() ? values::Variant()
                                                             : report.EvaluateConverted(group->PrintCondition());
    }
    if (band.Header) {
        band.Header->CurrentColumn = 1;
        queueBand(band.Header);
    }
    // Footer totals are reset before the first record of the run.
    if (band.Footer)
        resetTotals(*band.Footer);
    const bool withDetails = level < MaxDetailLevel && hasDetailsOf(BandLists[ksbtDetailData], band);
    int processed = 0;
    bool groupChanged = false;
    while (!data.Eof() && !report.Terminated && !report.ErrorFlag) {
        ++processed;
        report.CurLine = band.LineNo;
        report.CurLineThrough = band.LineThrough;
        report.CurPosition = RowCounter;
        band.RowNo = band.LineNo;
        band.RowCount = band.LineThrough;
        bool printed = false;
        if (band.PrintCondition().empty() || conditionHolds(band.PrintCondition(), true)) {
            queueBand(&band);
            printed = true;
            if (withDetails) {
                if (band.Flag(ksbf::PrintIfSubsetEmpty))
                    printQueue();
                dataLoop(level + 1, &band);
                // The nested dataLoop set OutlineLevel one deeper; it is restored for this band.
                OutlineLevel = level - 1;
                recordCalcMemos(&band);
                // A printed detail row flushes the shared queue and with it this band. If the band
                // is still queued, no detail printed, so the row is dropped and not counted,
                // unless PrintIfSubsetEmpty.
                auto self = std::find(printQueue_.begin(), printQueue_.end(), &band);
                if (self != printQueue_.end()) {
                    if (band.Flag(ksbf::PrintIfSubsetEmpty)) {
                        printQueue();
                    } else {
                        printQueue_.erase(self);
                        printed = false;
                    }
                }
            } else {
                printQueue();
            }
        }
        // The cursor moves first, because a group change only shows in the next record's values;
        // checkGroups steps back for the footers.
        data.Next();
        groupChanged = checkGroups(band);
        // The new-page condition is tested on the next record, and only when no group ended and
        // records remain. Blank rows fill the rest of the page before the break.
        if (!groupChanged && !band.NewPageCondition().empty() && !data.Eof() &&
            conditionHolds(band.NewPageCondition(), false)) {
            appendBlankRows(band, 0);
            printQueue();
            NewColumn(&band);
        }
        // Counters advance only for printed records, so LineNo numbers the rows that printed.
        if (printed) {
            ++RowCounter;
            ++band.LineThrough;
            ++band.LineNo;
            if (!data.Eof() && band.Visible && band.Flag(ksbf::NewPageAfter))
                NewColumn(&band);
        }
    }
    if (processed > 0 && !printQueue_.empty()) {
        // Headers whose rows never printed are dropped, and with them the footer.
        printQueue_.clear();
        return;
    }
    printQueue();
    // After a group change at the end of the data, checkGroups has already filled with blank rows.
    // Otherwise the filler leaves room for the footer, and for the report summary when this band
    // is the last of its type.
    if (!groupChanged) {
        int reserve = band.Footer ? band.Footer->umHeight : 0;
        const auto& list = BandLists[band.BandType];
        if (TKSBand* summary = FirstBand(ksbtReportSummary); summary && !list.empty() && list.back() == &band)
            reserve += summary->umHeight;
        appendBlankRows(band, reserve);
    }
    // A detail header's calculated memos are recorded after all its rows, once their totals are
    // known.
    if (band.BandType == ksbtDetailData)
        recordCalcMemos(band.Header);
    PrintBand(band.Footer);
}

// Finds the outermost group whose value changed, or the first group at end of data; that group and
// every group inside it end. Example: with groups [country, city], if only city changes, then
// changed = 1 and only the city footer and header print again.
bool TKSReportPage::checkGroups(TKSBand& band)
{
    if (band.Groups.empty())
        return false;
    TKSReport& report = *Report();
    TKSBandDataset& data = *band.Dataset;
    const bool eof = data.Eof();
    std::size_t changed = band.Groups.size();
    for (std::size_t i = 0; i < band.Groups.size(); ++i) {
        TKSBand* group = band.Groups[i];
        if (eof || !sameGroupValue(report.EvaluateConverted(group->PrintCondition()), group->GroupValue)) {
            changed = i;
            break;
        }
    }
    if (changed == band.Groups.size())
        return false;
    int reserve = 0;
    for (std::size_t j = changed; j < band.Groups.size(); ++j)
        if (TKSBand* footer = band.Groups[j]->GroupFooter; footer && footer->Visible)
            reserve += footer->umHeight;
    appendBlankRows(band, reserve);
    // The headers of the groups that end know their totals now.
    for (std::size_t j = changed; j < band.Groups.size(); ++j)
        recordCalcMemos(band.Groups[j]);
    data.Prior();  // footers see the group's last record
    // Footers are queued innermost first, so an inner group closes before the outer one.
    for (std::size_t j = band.Groups.size(); j-- > changed;) {
        TKSBand* footer = band.Groups[j]->GroupFooter;
        footer->LineNo = footer->LineThrough = 1;
        queueBand(footer);
    }
    printQueue();
    data.Next();
    // At end of data no new group headers follow.
    if (eof)
        return true;
    if (band.Groups[changed]->Flag(ksbf::NewPageAfter))
        NewPage();
    for (std::size_t j = changed; j < band.Groups.size(); ++j) {
        TKSBand* group = band.Groups[j];
        ++group->LineNo;
        ++group->LineThrough;
        group->CurrentColumn = 1;
        group->GroupValue = report.EvaluateConverted(group->PrintCondition());
        queueBand(group);
    }
    // The band's line number starts again for the new group.
    band.LineNo = 1;
    return true;
}

// Prints the band again as blank rows, with AppendBlanking set, until the page changes, the
// LinesPerPage limit is reached, or the next row with `reserve` and the column footer would pass
// BottomLimit. Example: BottomLimit 250000, column footer 10000, row 10000, reserve 20000: rows
// print at CurY 200000 and 210000 and stop at 220000.
void TKSReportPage::appendBlankRows(TKSBand& band, int reserve)
{
    if (!band.Flag(ksbf::AutoAppendBlank) || band.umHeight <= 0 || !band.Visible)
        return;
    TKSReport& report = *Report();
    const int page = report.PreparedPageNo;
    report.SetAppendBlanking(true);
    platform::ScopeExit blanked([&] { report.SetAppendBlanking(false); });
    while (!report.Terminated && report.PreparedPageNo == page) {
        // With PrintColumnFirst the page holds LinesPerPage rows in each band column.
        const int perPage = band.LinesPerPage * (band.Flag(ksbf::PrintColumnFirst) ? std::max(band.Columns, 1) : 1);
        if (band.LinesPerPage > 0 && band.PageRows >= perPage)
            break;
        if (BottomLimit - columnFooterHeight() < CurY + band.umHeight + reserve)
            break;
        PrintBand(&band);
    }
}
