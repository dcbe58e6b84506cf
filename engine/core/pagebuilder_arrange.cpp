// TKSReportPage: preparation of a page for a pass: band lists in top order,
// objects attached to the bands that hold them, and the links between bands.
#include "core/aggregates.h"
#include "core/dbdataset.h"
#include "core/report.h"
#include "core/report_error.h"
#include "core/reportpage.h"
#include "expr/exprtext.h"
#include "objects/band.h"
#include "objects/memo.h"
#include "objects/subreport.h"
#include "platform/scopeexit.h"
#include "streams/units.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// Option bits no class of this system names; objects carrying the first are
// told about every written memo, and with the second too they need the first
// pass's output.
constexpr std::uint32_t kWatchesMemos = 33554432;
constexpr std::uint32_t kNeedsFirstPassOutput = 131072;

// True for a memo whose repeated options merge stretched height, or for any view that carries both
// option bits; PreparePage sets report->WriteInFirstPass from it.
bool needsFirstPassOutput(TKSView& view)
{
    if (auto* memo = dynamic_cast<TKSCustomMemoView*>(&view); memo && memo->RepeatedOptions.MergeStretchedHeight)
        return true;
    return view.Flag(kWatchesMemos) && view.Flag(kNeedsFirstPassOutput);
}

// Inserts before the first band whose top is strictly greater.
void insertByTop(std::vector<TKSBand*>& list, TKSBand* band)
{
    // upper_bound places the new band after every band with an equal top, so bands sharing a top
    // keep their insertion order: with tops {10, 20, 20, 30}, a new band at 20 goes between the
    // second 20 and the 30.
    auto at = std::upper_bound(list.begin(), list.end(), band,
                               [](const TKSBand* a, const TKSBand* b) { return a->umTop < b->umTop; });
    list.insert(at, band);
}

} // namespace

// Null when ParentReport is not a TKSReport; PreparePage throws in that case, while the other
// methods here dereference the result without a check.
TKSReport* TKSReportPage::Report() const { return dynamic_cast<TKSReport*>(ParentReport); }

// Returns the topmost band of the type, because every list is filled through insertByTop; returns
// null for a type outside the lists or an empty list, and PrintBand ignores null.
TKSBand* TKSReportPage::FirstBand(int type) const
{
    if (type < 0 || type >= int(BandLists.size()) || BandLists[std::size_t(type)].empty())
        return nullptr;
    return BandLists[std::size_t(type)].front();
}

int TKSReportPage::PageBottom() const
{
    // Usable height in mm thousandths: paper height converted from screen pixels, less both
    // margins and, below, the page footer's height. With paper 297000, margins of 10000 each and a
    // footer of 15000, the result is 262000.
    int bottom = toMMThousandths(PaperHeightPixels, ksutScreenPixels) - MarginTop - MarginBottom;
    // A child sub-report page takes the bottom of the last page in ParentChain instead, so it
    // stops where its outer page does.
    if (IsSubReportPage && SubReport && SubReport->SubReportType == ksstChild && !ParentChain.empty())
        if (auto* outer = dynamic_cast<TKSReportPage*>(ParentChain.back()))
            return outer->PageBottom();
    if (TKSBand* footer = FirstBand(ksbtPageFooter))
        bottom -= footer->umHeight;
    return bottom;
}

void TKSReportPage::PreparePage()
{
    TKSReport* report = Report();
    if (!report)
        throw EKSReportError("Page " + Name() + " belongs to no report");
    LastBand = nullptr;
    // True only on the final pass of a double-pass report; data bands then re-initialise their
    // datasets so the data runs again from its start.
    const bool finalOfTwo = report->DoublePass() && report->FinalPass();
    for (TKSView* view : Objects()) {
        if (needsFirstPassOutput(*view))
            report->WriteInFirstPass = true;
        if (auto* band = dynamic_cast<TKSBand*>(view)) {
            // -1 marks a band not yet printed; reprintAfterBreak repeats only group headers whose
            // index is 0 or more.
            band->LastPageIndex = -1;
            if (finalOfTwo && band->Dataset)
                band->Dataset->Init();
        } else if (!dynamic_cast<TKSSubReportView*>(view)) {
            // Sub-report views are skipped here; LinkSubReports calls their Prepare.
            view->Prepare();
        }
        // Merged repeated values join only on the prepared page they started on.
        if (auto* memo = dynamic_cast<TKSCustomMemoView*>(view))
            memo->CurrentPageNo = [report] { return report->PreparedPageNo; };
        if (view->Flag(kWatchesMemos))
            report->PassObjects.push_back(view);
    }
    prepareCalcMemos();
    if (finalOfTwo) {
        // The first pass's arrangement stays in force; its totals start again.
        for (int type : {ksbtMasterData, ksbtDetailData})
            for (TKSBand* band : BandLists[std::size_t(type)])
                aggregates::Restart(*band);
        return;
    }
    // insertByTop only adds, so without this clear every band would be listed again after its
    // earlier entry.
    for (auto& list : BandLists)
        list.clear();
    XOffset = YOffset = 0;
    arrangeBands();
    RowCounter = CrossColumnCounter = 1;
    // In 64 bits: margins and gaps a script sets may be anything.
    const std::int64_t printable =
        std::int64_t(toMMThousandths(PaperWidthPixels, ksutScreenPixels)) - MarginLeft - MarginRight;
    // Example: printable 190000, three columns and a gap of 5000 give (190000 - 2 * 5000) / 3 =
    // 60000 for each column. NewColumn advances CurX by this width plus the gap.
    const std::int64_t width = (printable - std::int64_t(ColumnCount() - 1) * ColumnGap) / ColumnCount();
    // The 64-bit result is clamped into int range before it is stored.
    PageColumnWidth = static_cast<int>(std::clamp<std::int64_t>(width, INT_MIN, INT_MAX));
    bindObjectFields();
    // Aggregates are registered only when no earlier step set ErrorFlag.
    if (!report->ErrorFlag)
        registerAggregates();
}

// Objects whose whole text is one bracketed field of a data source are bound
// to it (binary fields, DBFieldOnly); plain names resolve in the dataset of
// the band that holds the object.
void TKSReportPage::bindObjectFields()
{
    TKSReport& report = *Report();
    // Earlier links are dropped here; every object's BoundField is reset below before any new link
    // is made, so no pointer into the old links is kept.
    fieldLinks_.clear();
    platform::RestoreOnExit band(report.CurBand);
    for (TKSView* view : Objects()) {
        auto* object = dynamic_cast<TKSReportView*>(view);
        if (!object || view->IsBand)
            continue;
        object->BoundField = nullptr;
        if (view->Flag(ksf::TextOnly) || view->Memo.size() != 1)
            continue;
        const std::string_view text = exprtext::trimmed(view->Memo.front());
        // The trimmed text must start with '[' and its matching bracket must be the last
        // character: "[Orders.Total]" qualifies, "[A] + [B]" does not, because the first bracket
        // closes early. The length test turns away "[]".
        if (text.size() < 3 || text.front() != '[' || exprtext::findMatchingBracket(text, 0) != text.size() - 1)
            continue;
        std::string_view expression = text.substr(1, text.size() - 2);
        // Text from the first " #" and then from the first " :" is cut off, so "[Price #0.00]"
        // looks up "Price".
        for (std::string_view mark : {" #", " :"})
            if (const std::size_t at = expression.find(mark); at != std::string_view::npos)
                expression = expression.substr(0, at);
        // FindField resolves plain names through report.CurBand, so the band that holds the object
        // is set first.
        report.CurBand = view->ParentBand;
        const TKSFieldRef* field = report.Dictionary.FindField(exprtext::trimmed(expression));
        if (!field || !field->Source)
            continue;
        // fieldLinks_ owns each link and objects keep only a raw pointer; UnpreparePage clears
        // those pointers before it frees the links.
        fieldLinks_.push_back(std::make_unique<TKSDBFieldLink>(*field->Source, field->Index));
        object->BoundField = fieldLinks_.back().get();
    }
}

void TKSReportPage::arrangeBands()
{
    // Synthetic bands from an earlier arrangement (the none band, added group footers) are
    // released here.
    ownBands_.clear();
    FixedSubReports.clear();
    for (TKSView* view : Objects()) {
        view->ParentBand = nullptr;
        if (auto* band = dynamic_cast<TKSBand*>(view))
            band->ResetArrangement();
        if (auto* sub = dynamic_cast<TKSSubReportView*>(view); sub && sub->SubReportType == ksstFixed)
            FixedSubReports.push_back(sub);
    }
    // Cross bands are arranged first; crossBandOf_ later keeps their objects off the none band.
    arrangeCrossBands();
    // Indexed like Objects(): each object joins at most one band, the first band in Objects()
    // order that holds it.
    std::vector<bool> attached(Objects().size(), false);
    for (TKSView* view : Objects()) {
        auto* band = dynamic_cast<TKSBand*>(view);
        // Cross bands and types numbered above ksbtChild enter no list here and take no objects.
        if (!band || band->IsCross() || band->BandType > ksbtChild)
            continue;
        insertByTop(BandLists[band->BandType], band);
        band->Prepare();
        attachObjects(*band, attached);
    }
    // Objects on no band print where they were designed, on an invisible band at 0.
    for (std::size_t i = 0; i < Objects().size(); ++i) {
        TKSView* view = Objects()[i];
        if (attached[i] || view->IsBand || dynamic_cast<TKSSubReportView*>(view) || crossBandOf_.count(view))
            continue;
        // The none band is created on first need and owned by ownBands_; every unattached object
        // goes onto that one band.
        if (BandLists[ksbtNone].empty()) {
            auto none = std::make_unique<TKSBand>();
            none->BandType = ksbtNone;
            none->ParentReport = ParentReport;
            BandLists[ksbtNone].push_back(none.get());
            ownBands_.push_back(std::move(none));
        }
        view->ParentBand = BandLists[ksbtNone].front();
        BandLists[ksbtNone].front()->BandObjects.push_back(view);
    }
    for (TKSView* view : Objects())
        if (auto* band = dynamic_cast<TKSBand*>(view); band && !band->ChildBand().empty())
            band->ResolvedChild = dynamic_cast<TKSBandChild*>(FindObject(band->ChildBand()));
    pairHeadersAndFooters();
    pairGroups();
    assignDetailLevels();
    if (FirstBand(ksbtCrossData))
        for (int type = ksbtHeader; type <= ksbtChild; ++type)
            for (TKSBand* band : BandLists[std::size_t(type)])
                band->PrepareCrossDataset();
}

void TKSReportPage::attachObjects(TKSBand& band, std::vector<bool>& attached)
{
    // Objects on a band that does not stretch lose their own Stretched flag below.
    const bool stretched = band.Flag(ksbf::Stretched);
    for (std::size_t i = 0; i < Objects().size(); ++i) {
        TKSView* view = Objects()[i];
        if (attached[i] || view->IsBand)
            continue;
        // Only objects lying wholly inside the band's vertical span attach. For a band at top 1000
        // with height 500, an object at 1200 with height 300 ends at 1500 and fits; with height
        // 301 it does not.
        if (view->umTop < band.umTop || view->umTop + view->umHeight > band.umTop + band.umHeight)
            continue;
        if (auto* sub = dynamic_cast<TKSSubReportView*>(view)) {
            // A sub-report attaches only when it is a child sub-report on a data band; others stay
            // unattached and are skipped later.
            if (!band.IsDataBand() || sub->SubReportType != ksstChild)
                continue;
            band.ChildSubReports.push_back(view);
        }
        attached[i] = true;
        view->ParentBand = &band;
        // From here umTop is relative to the band's top.
        view->umTop -= band.umTop;
        if (!stretched)
            view->SetFlag(ksf::Stretched, false);
        band.BandObjects.push_back(view);
    }
}

void TKSReportPage::pairHeadersAndFooters()
{
    // A named data band must be visible to be chosen; otherwise a header takes the first data band
    // below it that has no header yet.
    std::vector<TKSBand*> data;  // master and detail bands in top order
    for (int type : {ksbtMasterData, ksbtDetailData})
        for (TKSBand* b : BandLists[std::size_t(type)])
            insertByTop(data, b);
    auto named = [&](const std::string& name) -> TKSBand* {
        if (name.empty())
            return nullptr;
        auto* b = dynamic_cast<TKSBand*>(FindObject(name));
        return b && b->IsDataBand() && b->Visible ? b : nullptr;
    };
    for (TKSBand* header : BandLists[ksbtHeader]) {
        TKSBand* target = named(header->DataBandName());
        if (!target)
            for (TKSBand* d : data)
                if (d->umTop > header->umTop && !d->Header) {
                    target = d;
                    break;
                }
        if (target)
            target->Header = header;
    }
    for (TKSBand* footer : BandLists[ksbtFooter]) {
        TKSBand* target = named(footer->DataBandName());
        // Footers search upward: the nearest data band above with no footer.
        if (!target)
            for (auto it = data.rbegin(); it != data.rend(); ++it)
                if ((*it)->umTop < footer->umTop && !(*it)->Footer) {
                    target = *it;
                    break;
                }
        if (target)
            target->Footer = footer;
    }
}

void TKSReportPage::pairGroups()
{
    auto& headers = BandLists[ksbtGroupHeader];
    // A copy, so reverse iteration below walks the footers bottom-up while the headers run
    // top-down.
    std::vector<TKSBand*> footers = BandLists[ksbtGroupFooter];
    // Footers naming their header first, then the rest innermost-last.
    for (TKSBand* footer : footers)
        if (auto* h = dynamic_cast<TKSBand*>(FindObject(footer->MasterBandName()));
            h && h->BandType == ksbtGroupHeader && !h->GroupFooter) {
            h->GroupFooter = footer;
            footer->GroupHeader = h;
        }
    // Unnamed footers pair outside-in: with headers G1 (top 100) and G2 (top 200) and footers F1
    // (500) and F2 (600), G1 takes F2 and G2 takes F1. Footers already paired are passed over but
    // still consumed.
    auto free = footers.rbegin();
    for (std::size_t i = 0; i < headers.size(); ++i) {
        TKSBand* h = headers[i];
        h->GroupLevel = int(i) + 1;
        h->FirstGroup = i == 0;
        while (!h->GroupFooter && free != footers.rend()) {
            TKSBand* f = *free++;
            if (!f->GroupHeader) {
                h->GroupFooter = f;
                f->GroupHeader = h;
            }
        }
        // A header left without a footer gets an invisible zero-height footer owned by ownBands_.
        if (!h->GroupFooter) {
            auto footer = std::make_unique<TKSBand>();
            footer->BandType = ksbtGroupFooter;
            footer->Visible = false;
            footer->umHeight = 0;
            footer->ParentReport = ParentReport;
            footer->GroupHeader = h;
            h->GroupFooter = footer.get();
            ownBands_.push_back(std::move(footer));
        }
        TKSBand* master = dynamic_cast<TKSBand*>(FindObject(h->MasterBandName()));
        if (!master || master->BandType != ksbtMasterData)
            master = FirstBand(ksbtMasterData);
        if (master) {
            h->Master = master;
            master->Groups.push_back(h);  // headers arrive in top order: outer to inner
        }
    }
}

void TKSReportPage::assignDetailLevels()
{
    MaxDetailLevel = 0;
    for (TKSBand* m : BandLists[ksbtMasterData]) {
        m->DetailLevel = 1;
        MaxDetailLevel = 1;
    }
    // A detail band's master may itself be a detail band further down the list;
    // levels settle within as many rounds as there are detail bands.
    auto& details = BandLists[ksbtDetailData];
    for (TKSBand* d : details) {
        auto* m = dynamic_cast<TKSBand*>(FindObject(d->MasterBandName()));
        // A detail band naming itself, a non-data band or nothing takes the topmost master; with
        // no master band at all, Master is null and the level becomes 2.
        if (!m || !m->IsDataBand() || m == d)
            m = FirstBand(ksbtMasterData);
        d->Master = m;
    }
    // Each round moves levels one link further down a chain of masters. Example: if D1's master is
    // D2 and D2's master is a master band, and D2 starts at 0, round one gives D1 2 and D2 2, and
    // round two gives D1 3. In a cycle the levels keep rising until one passes the number of
    // details plus one, and then the error is thrown.
    for (std::size_t round = 0; round < details.size(); ++round)
        for (TKSBand* d : details) {
            d->DetailLevel = d->Master && d->Master->DetailLevel > 0 ? d->Master->DetailLevel + 1 : 2;
            if (d->DetailLevel > int(details.size()) + 1)
                throw EKSReportError("Detail band " + d->Name() + " is its own master");
            MaxDetailLevel = std::max(MaxDetailLevel, d->DetailLevel);
        }
}

void TKSReportPage::UnpreparePage()
{
    // Bands keep their datasets from the first pass of a double pass to its final one.
    TKSReport* report = Report();
    // Between the first and final pass of a double pass, nothing is undone unless the report was
    // terminated.
    if (report && report->DoublePass() && !report->FinalPass() && !report->Terminated)
        return;
    for (TKSView* view : Objects()) {
        if (view->IsBand)
            view->Unprepare();
        else if (auto* object = dynamic_cast<TKSReportView*>(view))
            object->BoundField = nullptr;
    }
    fieldLinks_.clear();
    for (auto& band : ownBands_)
        band->Unprepare();
    LastBand = nullptr;
}
