// TKSReportPage: printing one band at the current position: events, fitting,
// moving to a new column or page, stretching, band columns and writing objects.
#include "core/report.h"
#include "core/report_error.h"
#include "core/reportpage.h"
#include "objects/band.h"
#include "objects/calcmemo.h"
#include "objects/memo.h"
#include "objects/subreport.h"
#include "platform/scopeexit.h"
#include "script/values.h"
#include "streams/units.h"
#include "values/textutil.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Page footers, overlays and bands of type none keep their own top and never advance CurY.
bool floats(const TKSBand& band)
{
    return band.BandType == ksbtPageFooter || band.BandType == ksbtOverlay || band.BandType == ksbtNone;
}

// Design heights of the band's child, its child, and so on (bounded against loops).
int childChainHeight(const TKSBand& band)
{
    int sum = 0, depth = 0;
    // The depth limit of 64 stops the walk if a chain of children loops back on itself.
    for (const TKSBand* c = band.ResolvedChild; c && depth < 64; c = c->ResolvedChild, ++depth)
        sum += c->umHeight;
    return sum;
}

// An object's design top and height, put back after a band prints because stretching and placement
// overwrite them.
struct SavedGeometry {
    TKSView* view;
    int top, height;
};

} // namespace

// Zero when there is no column footer or it is hidden. This space is kept free at the page bottom
// by fits and appendBlankRows.
int TKSReportPage::columnFooterHeight() const
{
    TKSBand* footer = FirstBand(ksbtColumnFooter);
    return footer && footer->Visible ? footer->umHeight : 0;
}

// The begin event fires first. OnBeforePrint, the total reset and OnAfterPrint are skipped when
// the band repeats (Reprint). A visible band is stretched, placed and followed by its child, with
// object geometry restored afterwards. An invisible band can still print its child, and an
// invisible data band still counts its row.
void TKSReportPage::printBandNow(TKSBand& band)
{
    TKSReport& report = *Report();
    report.CurBand = &band;
    report.SetCurrentView(&band);
    if (band.IsDataBand()) {
        report.CurLine = band.LineNo;
        report.CurLineThrough = band.LineThrough;
    }
    objectmodel::EventArgs bandArg{makeObjectValue(&band)};
    report.FireEvent(report.OnBeginBand, bandArg);
    // Leaving a multi-column band that has moved past its first column returns X to that band's
    // first column.
    if (!Reprinting && LastBand && LastBand != &band && LastBand->IsMultiColumn() && LastBand->CurrentColumn > 1)
        CurX = LastBand->ColumnX;
    const bool repeat = band.Reprint;
    if (!repeat) {
        objectmodel::EventArgs none;
        band.OnBeforePrint(&band, none);
    }
    // OnBeforePrint may terminate the report; the band then prints nothing and fires no end event.
    if (report.Terminated)
        return;
    band.Reprint = false;
    // A bottom-aligned summary goes to a new page if it does not fit, then sits with its bottom on
    // BottomLimit.
    if (band.BandType == ksbtReportSummary && band.Visible && band.Flag(ksbf::AlignToBottom)) {
        if (BottomLimit < CurY + band.umHeight)
            NewPage();
        CurY = BottomLimit - band.umHeight;
    }
    // A group footer closes the keep block its header opened, so header, rows and footer stay
    // together.
    if (band.BandType == ksbtGroupFooter && band.GroupHeader && band.GroupHeader->KeepOpened) {
        CloseKeepBlock();
        band.GroupHeader->KeepOpened = false;
    }
    // A KeepTogether group header opens a keep block, but not a FirstGroup header whose
    // LastPageIndex is still negative.
    if (band.BandType == ksbtGroupHeader && band.Flag2(ksbf2::KeepTogether) && !band.Flag(ksbf::NewPageAfter) &&
        !(band.FirstGroup && band.LastPageIndex < 0)) {
        OpenKeepBlock();
        band.KeepOpened = true;
    }
    if (band.Visible) {
        std::vector<SavedGeometry> saved;
        for (TKSView* v : band.BandObjects)
            saved.push_back({v, v->umTop, v->umHeight});
        const int designTop = band.umTop;
        // CalcHeight starts at the design height; stretchBand may raise it.
        band.CalcHeight = band.umHeight;
        if (band.BandType == ksbtColumnHeader)
            ColumnTop = CurY;
        if (band.BandType == ksbtPageFooter)
            band.umTop = BottomLimit;
        {
            // The scope guard puts design tops and heights back also when placeBand throws.
            platform::ScopeExit restoreDesign([&] {
                for (const SavedGeometry& g : saved)
                    g.view->umTop = g.top, g.view->umHeight = g.height;
                band.umTop = designTop;
            });
            if (band.Flag(ksbf::Stretched))
                stretchBand(band);
            placeBand(band);
            if (TKSBand* child = band.ResolvedChild; child && child != &band) {
                // LastBand is restored after the child, so this band printing again is still seen
                // as a repeat by placeBand.
                TKSBand* last = LastBand;
                PrintBand(child);
                LastBand = last;
            }
        }
        // Data bands and group headers handle NewPageAfter in the data loops instead.
        if (band.Flag(ksbf::NewPageAfter) && !band.IsDataBand() && band.BandType != ksbtGroupHeader)
            NewPage();
    } else {
        if (band.ResolvedChild && band.Flag(ksbf::PrintChildIfInvisible))
            PrintBand(band.ResolvedChild);
        if (band.IsDataBand())
            countRow(band);
    }
    if (!repeat)
        resetTotals(band);
    if (!repeat) {
        objectmodel::EventArgs none;
        band.OnAfterPrint(&band, none);
    }
    report.FireEvent(report.OnEndBand, bandArg);
}

// Clears the split state, sets the band's top, gives keep rules a chance to break first, then
// writes the band where it fits. Otherwise it moves the band to a new column or page, or splits
// it.
void TKSReportPage::placeBand(TKSBand& band)
{
    TKSReport& report = *Report();
    band.FirstPart = true;
    band.Advance = true;
    band.Splitting = false;
    if (!Reprinting) {
        // After a multi-column band filled row by row, the next band starts below that band's
        // lowest column.
        if (LastBand && LastBand != &band && LastBand->IsMultiColumn() && !LastBand->Flag(ksbf::PrintColumnFirst))
            CurY = std::max(CurY, LastBand->MaxColumnY);
        // StartY is where this run of the band began; repeatColumnHeaders reprints headers at it.
        if (&band != LastBand)
            band.StartY = CurY;
    }
    // A new band starts at column 1 at the current position. The same band again with
    // PrintColumnFirst moves one column on for each row.
    if (&band != LastBand) {
        band.CurrentColumn = 1;
        band.ColumnX = CurX;
        band.ColumnY = band.MaxColumnY = CurY;
    } else if (band.IsMultiColumn() && band.Flag(ksbf::PrintColumnFirst)) {
        advanceBandColumn(band);
    }
    if (!floats(band))
        band.umTop = CurY;
    const int height = band.Flag(ksbf::Stretched) ? std::max(band.CalcHeight, band.umHeight) : band.umHeight;
    // A keep rule may already have moved to a new column or page, so the top is taken again.
    const bool broke = keepChecksBreak(band, height);
    if (broke && !floats(band))
        band.umTop = CurY;
    if (fits(band, height, true)) {
        if (!floats(band))
            band.umTop = CurY;
        writeBand(band, height);
    } else {
        // A band that does not fit on a freshly started page would break forever, so it is an
        // error.
        if (InNewPage)
            throw EKSReportError("Band " + band.Name() + " does not fit on an empty page");
        const bool stretched = band.Flag(ksbf::Stretched);
        // The band moves whole when PageBreaked is off, except for a stretched band that last
        // printed on this page and is not repeating; that band splits. When finishing, or after a
        // keep break, it also moves whole. A band that still does not fit after the move is split.
        const bool whole = (!band.Flag(ksbf::PageBreaked) &&
                            (!stretched || band.LastPageIndex != report.PreparedPageNo || LastBand == &band)) ||
                           Finishing || broke;
        if (whole) {
            breakFor(band);
            if (!floats(band))
                band.umTop = CurY;
            if (fits(band, height, false))
                writeBand(band, height);
            else
                splitBand(band);
        } else {
            splitBand(band);
        }
    }
    if (band.IsMultiColumn() && !band.Flag(ksbf::PrintColumnFirst))
        band.MaxColumnY = std::max(band.MaxColumnY, CurY);
    if (!Reprinting)
        LastBand = &band;
    band.LastPageIndex = report.PreparedPageNo;
    // PageRows feeds the LinesPerPage limit in fits and appendBlankRows.
    if (band.IsDataBand()) {
        ++band.PageRows;
        countRow(band);
    }
}

// Page footers, overlays, column footers and bands of type none always fit. Other bands need top
// plus height plus the column footer (none for the summary), within the LinesPerPage limit. When
// finishing, a page footer not printed on the last page frees its height.
bool TKSReportPage::fits(TKSBand& band, int height, bool tryNextColumn)
{
    if (band.BandType == ksbtPageFooter || band.BandType == ksbtOverlay || band.BandType == ksbtColumnFooter ||
        band.BandType == ksbtNone)
        return true;
    for (;;) {
        const int perPage = band.LinesPerPage * (band.Flag(ksbf::PrintColumnFirst) ? std::max(band.Columns, 1) : 1);
        int limit = BottomLimit;
        TKSBand* footer = FirstBand(ksbtPageFooter);
        if (Finishing && footer && !footer->Flag(ksbf::PrintOnLastPage))
            limit += footer->umHeight;
        const int need = band.umTop + height + (band.BandType == ksbtReportSummary ? 0 : columnFooterHeight());
        if (!(band.LinesPerPage > 0 && band.PageRows >= perPage) && limit >= need)
            return true;
        // Only row-first multi-column bands try the next column. Past the last column the band
        // returns to column 1 and fails, so the caller breaks the page.
        if (!tryNextColumn || !band.IsMultiColumn() || band.Flag(ksbf::PrintColumnFirst))
            return false;
        if (band.CurrentColumn >= band.Columns) {
            band.CurrentColumn = 1;
            CurX = band.ColumnX;
            return false;
        }
        ++band.CurrentColumn;
        // Example: ColumnX 10000, column width 60000, gap 5000, column 3 gives X = 2 * 65000 +
        // 10000 = 140000.
        CurX = (band.CurrentColumn - 1) * (band.umColumnWidth + band.umColumnGap) + band.ColumnX;
        repeatColumnHeaders(band);
        CurY = band.ColumnY;
        band.PageRows = 0;
        if (!floats(band))
            band.umTop = CurY;
    }
}

// For column-first bands, each row moves to the next column at ColumnY. After the last column the
// band wraps to column 1, and ColumnY moves down to the current Y, below the row just printed.
void TKSReportPage::advanceBandColumn(TKSBand& band)
{
    if (band.CurrentColumn < band.Columns) {
        ++band.CurrentColumn;
        CurX = (band.CurrentColumn - 1) * (band.umColumnWidth + band.umColumnGap) + band.ColumnX;
        repeatColumnHeaders(band);
        CurY = band.ColumnY;
    } else {
        band.CurrentColumn = 1;
        CurX = band.ColumnX;
        band.ColumnY = CurY;
    }
}

// The band's header and group headers that printed on this page repeat in the
// new band column at the Y where each started.
void TKSReportPage::repeatColumnHeaders(TKSBand& band)
{
    TKSReport& report = *Report();
    std::vector<TKSBand*> headers;
    for (TKSBand* g : band.Groups)
        headers.push_back(g);
    if (band.Header)
        headers.push_back(band.Header);
    const int savedY = CurY;
    TKSBand* last = LastBand;
    // Only headers flagged ReprintOnNewColumn that printed on this page repeat. Reprinting stops
    // them from moving StartY or becoming LastBand; LastBand and CurY are restored afterwards.
    for (TKSBand* h : headers) {
        if (!h->Flag(ksbf::ReprintOnNewColumn) || h->CurrentColumn >= band.Columns ||
            h->LastPageIndex != report.PreparedPageNo)
            continue;
        CurY = h->StartY;
        h->Reprint = true;
        const bool wasReprinting = Reprinting;
        Reprinting = true;
        PrintBand(h);
        Reprinting = wasReprinting;
    }
    LastBand = last;
    CurY = savedY;
}

// Keep rules are checked in order: child chain, band footer, first group's footer, then a group
// header with its own groups. A rule that does not fit forces a break, and the check reports true
// only when the page or column actually changed.
bool TKSReportPage::keepChecksBreak(TKSBand& band, int height)
{
    const int page = Report()->PreparedPageNo, column = CurColumn;
    auto tryKeep = [&](int total) {
        if (!fits(band, total, true)) {
            breakFor(band);
            return page != Report()->PreparedPageNo || column != CurColumn;
        }
        return false;
    };
    if (band.ResolvedChild && band.ResolvedChild->Visible && band.Flag2(ksbf2::KeepChild) &&
        tryKeep(height + childChainHeight(band)))
        return true;
    if (band.IsDataBand() && band.Footer && band.Footer->Visible && band.Flag2(ksbf2::KeepFooter) &&
        tryKeep(childChainHeight(band) + band.umHeight + band.Footer->umHeight + childChainHeight(*band.Footer)))
        return true;
    auto groupSum = [](const std::vector<TKSBand*>& groups, std::size_t from) {
        int sum = 0;
        for (std::size_t i = from; i < groups.size(); ++i) {
            const TKSBand* g = groups[i];
            sum += g->umHeight + childChainHeight(*g);
            if (g->GroupFooter)
                sum += g->GroupFooter->umHeight + childChainHeight(*g->GroupFooter);
        }
        return sum;
    };
    // With KeepFooter on the outermost group, the row keeps with every group header and footer and
    // their children.
    if (band.IsDataBand() && !band.Groups.empty()) {
        const TKSBand* first = band.Groups.front();
        if (first->GroupFooter && first->GroupFooter->Visible && first->Flag2(ksbf2::KeepFooter) &&
            tryKeep(childChainHeight(band) + band.umHeight + groupSum(band.Groups, 0)))
            return true;
    }
    if (band.BandType == ksbtGroupHeader && band.Flag2(ksbf2::KeepFooter) && band.Master) {
        const auto& groups = band.Master->Groups;
        const auto at = std::find(groups.begin(), groups.end(), &band);
        // The sum runs from this header's own position inward; a header missing from the list adds
        // only the master row.
        const std::size_t from = at == groups.end() ? groups.size() : std::size_t(at - groups.begin());
        if (tryKeep(childChainHeight(*band.Master) + band.Master->umHeight + groupSum(groups, from)))
            return true;
    }
    return false;
}

// A new column or page for a band that does not fit; page and column headers
// moving themselves must not print again on the new page.
void TKSReportPage::breakFor(TKSBand& band)
{
    const bool header = band.BandType == ksbtPageHeader || band.BandType == ksbtColumnHeader;
    platform::RestoreOnExit reprinting(Reprinting);
    if (header)
        Reprinting = true;
    NewColumn(&band);
}

// Measures each visible stretched memo; neededHeight takes the tallest result over all cross
// records. Objects that shift with a partner move below it and keep their design gap. Objects that
// stretch with a partner grow by the partner's growth. The band height covers all of these.
// Example: partner top 10000, height 5000, follower top 17000 gives a gap of 2000; if the partner
// needs 12000, the follower moves to 24000.
void TKSReportPage::stretchBand(TKSBand& band)
{
    struct Design {
        int top, height;
    };
    std::unordered_map<TKSView*, Design> design;
    std::unordered_map<TKSView*, int> needed;  // stretched objects: the height their content needs
    int height = band.umHeight;
    for (TKSView* v : band.BandObjects) {
        design[v] = {v->umTop, v->umHeight};
        auto* memo = dynamic_cast<TKSCustomMemoView*>(v);
        if (!memo || !memo->Flag(ksf::Stretched) || !memo->Visible)
            continue;
        const int need = neededHeight(band, *memo);
        needed[memo] = need;
        height = std::max(height, memo->umTop + need);
    }
    // Partners are stretched objects of the same band; their growth moves or
    // stretches the objects that name them.
    auto partner = [&](const std::string& name, const TKSView* self) -> TKSView* {
        if (name.empty())
            return nullptr;
        for (auto& [view, need] : needed)
            if (view != self && namesEqual(view->Name(), name))
                return view;
        return nullptr;
    };
    auto shiftWith = [](TKSView* v) {
        auto* r = dynamic_cast<TKSReportView*>(v);
        return r ? r->ShiftWith() : std::string();
    };
    auto stretchWith = [](TKSView* v) {
        auto* r = dynamic_cast<TKSReportView*>(v);
        return r ? r->StretchWith() : std::string();
    };
    // Shifted objects can themselves be partners: settle over as many rounds as objects.
    for (std::size_t round = 0; round < band.BandObjects.size(); ++round) {
        bool moved = false;
        for (TKSView* v : band.BandObjects)
            if (TKSView* p = partner(shiftWith(v), v)) {
                const int gap = design[v].top - (design[p].top + design[p].height);
                const int top = p->umTop + needed[p] + gap;
                moved = moved || top != v->umTop;
                v->umTop = top;
            }
        if (!moved)
            break;
    }
    for (TKSView* v : band.BandObjects) {
        if (TKSView* p = partner(stretchWith(v), v))
            v->umHeight = std::max(0, design[v].height + needed[p] - design[p].height);
        if (v->umTop != design[v].top || v->umHeight != design[v].height)
            height = std::max(height, v->umTop + v->umHeight);
        if (auto it = needed.find(v); it != needed.end())
            height = std::max(height, v->umTop + it->second);
    }
    // StretchedMax objects fill to the band's final bottom; other stretched objects take their own
    // needed height.
    for (auto [view, need] : needed)
        view->umHeight = view->Flag(ksf::StretchedMax) ? height - view->umTop : need;
    band.CalcHeight = height;
}

void TKSReportPage::writeBand(TKSBand& band, int height)
{
    writeBandOutline(band);
    writeBandObjects(band);
    if (hasCrossObjects(band))
        printCrossColumns(band);
    buildChildSubReports(band, height);
    // CurY advances only for non-floating bands whose Advance stays set.
    if (band.Advance && !floats(band))
        CurY += height;
}

// Adds an outline entry of text, page number, top in screen pixels and level, joined by '\x01'. A
// null value shows as "[None]", and group headers add their GroupLevel to the level.
void TKSReportPage::writeBandOutline(TKSBand& band)
{
    if (band.OutlineText().empty())
        return;
    TKSReport& report = *Report();
    values::Variant value = report.EvaluateConverted(band.OutlineText());
    const std::string text = value.isNull() ? "[None]" : value.toString();
    const int level = OutlineLevel + (band.BandType == ksbtGroupHeader ? band.GroupLevel : 0);
    OutputPages().Outline.push_back(text + '\x01' + std::to_string(report.PreparedPageNo) + '\x01' +
                                      std::to_string(toScreenPixels(band.umTop, ksutMMThousandths)) + '\x01' +
                                      std::to_string(level));
}

void TKSReportPage::writeBandObjects(TKSBand& band)
{
    // Subreports and cross objects are left out; they are written by buildChildSubReports and
    // printCrossColumns.
    for (TKSView* view : band.BandObjects)
        if (!dynamic_cast<TKSSubReportView*>(view) && !crossBandOf_.count(view))
            writeObject(band, *view);
}

void TKSReportPage::writeObject(TKSBand& band, TKSView& view)
{
    auto* object = dynamic_cast<TKSReportView*>(&view);
    if (!object)
        return;
    TKSReport& report = *Report();
    report.SetCurrentView(&view);
    // Outside the final pass, unless splitting or WriteInFirstPass is set, the object only runs
    // OnBeforePrint and calculated memos count the print. Nothing is written.
    if (!(report.FinalPass() || band.Splitting || report.WriteInFirstPass)) {
        objectmodel::EventArgs none;
        object->OnBeforePrint(&view, none);
        if (auto* calc = dynamic_cast<TKSCalcMemoView*>(&view))
            calc->CountPrint();
        return;
    }
    {
        // The object is moved to page coordinates only while it is placed; its band-relative left
        // and top are restored afterwards.
        platform::RestoreOnExit left(view.umLeft), top(view.umTop);
        view.umLeft = CurX + XOffset + view.umLeft;
        view.umTop = band.umTop + YOffset + view.umTop;
        object->PlaceOnEndPage(pageStream());
    }
    objectmodel::EventArgs args{makeObjectValue(&view)};
    report.FireEvent(report.OnAfterPrint, args);
    // Objects watching the pass hear of every memo written, except while a band is splitting.
    if (!band.Splitting && dynamic_cast<TKSCustomMemoView*>(&view))
        for (TKSView* watcher : report.PassObjects)
            watcher->ObjectWritten(view);
}
