// TKSReportPage: building one template page: start position, fixed bands,
// new pages and columns with their headers and footers, and the page outline.
#include "core/report.h"
#include "core/report_error.h"
#include "core/reportpage.h"
#include "objects/band.h"
#include "objects/memo.h"
#include "objects/subreport.h"
#include "platform/invariant.h"
#include "platform/scopeexit.h"
#include "script/values.h"
#include "streams/units.h"
#include "values/textutil.h"

#include <algorithm>

namespace {

std::string outlineEntry(const std::string& text, int page, int y, int level)
{
    // Fields are joined by '\x01': text, page index, y converted from mm thousandths to screen
    // pixels, and level.
    return text + '\x01' + std::to_string(page) + '\x01' + std::to_string(toScreenPixels(y, ksutMMThousandths)) +
           '\x01' + std::to_string(level);
}

} // namespace

streams::Stream& TKSReportPage::pageStream()
{
    TKSReport& report = *Report();
    // Throws when the current prepared page is missing. A compressed page is stored uncompressed
    // again, and the stream is positioned at its end so that writes append.
    TKSEndPage* page = OutputPages().Page(report.PreparedPageNo);
    if (!page)
        throw EKSReportError("No prepared page " + std::to_string(report.PreparedPageNo) + " to write into");
    // Cross columns go back to a page that was finished when the next one started.
    if (page->IsCompressed())
        OutputPages().SetPageCompressed(report.PreparedPageNo, false);
    streams::Stream& s = page->Stream();
    s.seek(s.size());
    return s;
}

void TKSReportPage::startPreparedPage()
{
    TKSReport& report = *Report();
    OutputPages().Add(*this, TemplatePageNo);
    // The list is the authority on where the new page is.
    report.PreparedPageNo = OutputPages().Count() - 1;
}

void TKSReportPage::writePageOutline()
{
    if (OutlineText().empty())
        return;
    TKSReport& report = *Report();
    values::Variant value = report.EvaluateText(OutlineText());
    // A null result is written as "[None]".
    std::string text = value.isNull() ? "[None]" : value.toString();
    OutputPages().Outline.push_back(outlineEntry(text, report.PreparedPageNo, CurY, OutlineLevel));
}

void TKSReportPage::BuildPage()
{
    // inBuild_ guards against re-entry; the ScopeExit clears it even when the build throws.
    if (inBuild_)
        throw EKSReportError("Page " + Name() + " is its own sub-report");
    inBuild_ = true;
    platform::ScopeExit built([this] { inBuild_ = false; });
    TKSReport& report = *Report();
    OutlineLevel = 0;
    keep_ = {};
    printQueue_.clear();
    Finishing = false;
    buildFixedSubReports();
    FirstPageIndex = PageNoBase = report.PreparedPageNo;
    CurColumn = 0;
    objectmodel::EventArgs none;
    OnActivate(this, none);
    const bool child = isChildSubReport();
    // A child sub-report keeps the position set by its holder. Otherwise the page continues the
    // previous prepared page when PageContinues is set, that page exists and the saved y differs
    // from the saved bottom (equal values mean the page was full). In any other case a new
    // prepared page starts with the overlay and none bands.
    if (child) {
        // CurX, CurY and OriginX were set by the band that holds the sub-report.
        BottomLimit = PageBottom();
    } else if (report.PageContinues && report.SavedCurY != report.SavedBottom &&
               OutputPages().Page(report.PreparedPageNo)) {
        CurX = 0;
        BottomLimit = report.SavedBottom;
        CurY = report.SavedCurY;
        writePageOutline();
    } else {
        CurX = 0;
        BottomLimit = PageBottom();
        startPreparedPage();
        // Set again because startPreparedPage has just moved PreparedPageNo.
        FirstPageIndex = PageNoBase = report.PreparedPageNo;
        CurY = 0;
        writePageOutline();
        PrintBand(FirstBand(ksbtOverlay));
        PrintBand(FirstBand(ksbtNone));
    }
    // When an OnManualBuild handler is set, it prints the content in place of the title, header
    // and data loop, and the closing bands below are skipped.
    const bool manual = static_cast<bool>(report.OnManualBuild);
    if (manual) {
        objectmodel::EventArgs args{makeObjectValue(this)};
        report.FireEvent(report.OnManualBuild, args);
    } else {
        PrintBand(FirstBand(ksbtReportTitle));
        if (TKSBand* header = FirstBand(ksbtPageHeader); header && header->Flag(ksbf::PrintOnFirstPage))
            PrintBand(header);
        ColumnTop = CurY;
        PrintBand(FirstBand(ksbtColumnHeader));
        dataLoop(1, nullptr);
    }
    Finishing = true;
    LastBand = nullptr;
    if (!manual && !report.Terminated) {
        TKSBand* columnFooter = FirstBand(ksbtColumnFooter);
        // PrintBeforeSummaryBand puts the summary above the column footer; the default puts it
        // below.
        if (columnFooter && columnFooter->Flag(ksbf::PrintBeforeSummaryBand)) {
            PrintBand(FirstBand(ksbtReportSummary));
            printColumnFooter();
        } else {
            printColumnFooter();
            PrintBand(FirstBand(ksbtReportSummary));
        }
    }
    Finishing = false;
    // Read by the next BuildPage when report.PageContinues is set.
    report.SavedCurY = CurY;
    report.SavedBottom = BottomLimit;
    CurX = IsSubReportPage ? OriginX : 0;
    // Captured before printPageFooter, which resets PreparedPageNo to the last page in the list;
    // the max below moves the next page past both.
    const int lastPage = report.PreparedPageNo;
    if (!manual && !report.Terminated)
        printPageFooter(true);
    finishSubReportPages();
    if (!crossBandOf_.empty())
        finishReopenedPages();
    objectmodel::EventArgs pageNo{values::Variant(report.PreparedPageNo)};
    report.FireEvent(report.OnEndPage, pageNo);
    OnEndPage(this, pageNo);
    if (!child)
        report.PreparedPageNo = std::max(lastPage, report.PreparedPageNo) + 1;
    LastBand = nullptr;
    keep_ = {};
    subBuilds_.clear();
}

bool TKSReportPage::continuesOnNextPage() const
{
    TKSReport& report = *Report();
    const int at = report.Pages.IndexOf(this);
    // Only the first TKSReportPage after this one decides; the result is false when this page is
    // not in report.Pages.
    for (int i = at + 1; at >= 0 && i < report.Pages.Count(); ++i)
        if (auto* next = dynamic_cast<TKSReportPage*>(report.Pages.Page(i)))
            return next->PrintToPrevPage;
    return false;
}

void TKSReportPage::printColumnFooter()
{
    recordCalcMemos(FirstBand(ksbtColumnFooter));
    PrintBand(FirstBand(ksbtColumnFooter));
}

void TKSReportPage::printPageFooter(bool final)
{
    TKSReport& report = *Report();
    CurColumn = 0;
    CurX = IsSubReportPage ? OriginX : 0;
    recordCalcMemos(FirstBand(ksbtPageHeader));
    TKSBand* footer = FirstBand(ksbtPageFooter);
    const bool first = report.PreparedPageNo == FirstPageIndex;
    // The footer is skipped on the first page without PrintOnFirstPage, on the final page without
    // PrintOnLastPage, and on the final page when the next page prints onto this one.
    if (footer && !(first && !footer->Flag(ksbf::PrintOnFirstPage)) &&
        !(final && !footer->Flag(ksbf::PrintOnLastPage)) && !(final && continuesOnNextPage())) {
        objectmodel::EventArgs pageNo{values::Variant(report.PreparedPageNo)};
        report.FireEvent(report.OnEndPage, pageNo);
        OnEndPage(this, pageNo);
        PrintBand(footer);
    }
    // Re-synced to the last page in the list.
    report.PreparedPageNo = OutputPages().Count() - 1;
}

void TKSReportPage::NewPage()
{
    TKSReport& report = *Report();
    // A child sub-report breaks its parent's page and then resumes at the parent's CurY, below the
    // headers printed on the new page.
    if (childParent_) {
        // A child sub-report breaks the page of the band that holds it and
        // goes on below that page's headers.
        childParent_->NewPage();
        CurY = childParent_->CurY;
        BottomLimit = PageBottom();
        LastBand = nullptr;
        return;
    }
    TK_INVARIANT(!InNewPage || newPageDepth_ > 0, "InNewPage is set only while a page or column break prints");
    // More than eight nested breaks means the headers printed on a fresh page themselves break it
    // again.
    if (newPageDepth_ > 8)
        throw EKSReportError("Page " + Name() + ": the page headers do not fit on an empty page");
    ++newPageDepth_;
    // Decrements the depth on every exit, including a throw.
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depth{newPageDepth_};
    InNewPage = true;
    report.ShowProgressPage(report.PreparedPageNo + 1);
    // Objects written since the keep block opened are cut before the footers, so the footers print
    // on the closing page without them.
    cutKeepBlock();
    if (!Finishing)
        printColumnFooter();
    printPageFooter(false);
    mergeSubReportPages(report.PreparedPageNo);
    // Centring runs only on the final pass.
    if ((AutoHCenter || AutoVCenter) && report.FinalPass())
        CenterPreparedPage(report.PreparedPageNo);
    ++report.PreparedPageNo;
    startPreparedPage();
    // A multi-column band past its first column keeps its x on the new page.
    if (LastBand && LastBand->IsMultiColumn() && LastBand->CurrentColumn > 1)
        CurX = LastBand->ColumnX;
    LastBand = nullptr;
    BottomLimit = PageBottom();
    report.PageContinues = false;
    PrintBand(FirstBand(ksbtOverlay));
    CurY = 0;
    // While Reprinting is set, the page and column headers are not printed.
    if (!Reprinting) {
        PrintBand(FirstBand(ksbtPageHeader));
        ColumnTop = CurY;
        PrintBand(FirstBand(ksbtColumnHeader));
    }
    for (int type : {ksbtGroupHeader, ksbtMasterData, ksbtDetailData})
        for (TKSBand* band : BandLists[std::size_t(type)])
            band->PageRows = 0;
    // A merged run of repeated values does not reach across a page break.
    for (int type : {ksbtMasterData, ksbtDetailData})
        for (TKSBand* band : BandLists[std::size_t(type)])
            for (TKSView* view : band->BandObjects)
                if (auto* memo = dynamic_cast<TKSCustomMemoView*>(view);
                    memo && memo->RepeatedOptions.SuppressRepeated && memo->RepeatedOptions.MergeRepeated)
                    memo->LastValue.clear();
    InNewPage = false;
    // The cut block is written again only by the outermost break, after every nested header has
    // printed.
    if (newPageDepth_ == 1)
        reemitKeepBlock();
}

void TKSReportPage::NewColumn(TKSBand* caller)
{
    ++newPageDepth_;
    InNewPage = true;
    // With columns left and no child holder, moving on means CurX grows by width plus gap and CurY
    // returns to ColumnTop: with width 60000 and gap 5000, the second column starts at 65000.
    // Otherwise a new page begins.
    if (CurColumn < ColumnCount() - 1 && !childParent_) {
        cutKeepBlock();
        printColumnFooter();
        ++CurColumn;
        CurX += PageColumnWidth + ColumnGap;
        CurY = ColumnTop;
        PrintBand(FirstBand(ksbtColumnHeader));
    } else {
        NewPage();
    }
    // Set again because NewPage clears it.
    InNewPage = true;
    try {
        reprintAfterBreak(caller);
    } catch (...) {
        --newPageDepth_;
        throw;
    }
    if (caller)
        caller->ColumnY = CurY;
    InNewPage = false;
    if (--newPageDepth_ == 0)
        reemitKeepBlock();
}

// Group headers, then the headers of the calling data band's master chain
// (outermost first), that ask to be repeated after a break.
void TKSReportPage::reprintAfterBreak(TKSBand* caller)
{
    TKSReport& report = *Report();
    for (TKSBand* group : BandLists[ksbtGroupHeader]) {
        if (group == caller)
            continue;
        group->PageRows = 0;
        // Only groups that already started print again.
        if (group->Flag(ksbf::ReprintOnNewPage) && !Finishing && group->LastPageIndex >= 0 &&
            (!caller || group->Master == caller || group->Master == caller->Master)) {
            group->Reprint = true;
            group->CurrentColumn = 1;
            PrintBand(group);
        }
    }
    if (!caller || !caller->IsDataBand())
        return;
    std::vector<TKSBand*> headers;
    // Headers are collected inner to outer and printed in reverse. The size limit and the
    // self-master test stop a cyclic master chain.
    for (TKSBand* b = caller; b && headers.size() <= BandLists[ksbtDetailData].size() + 1; b = b->Master) {
        if (b->Header && b->Header->Flag(ksbf::ReprintOnNewPage))
            headers.push_back(b->Header);
        if (b->Master == b)
            break;
    }
    for (auto it = headers.rbegin(); it != headers.rend() && !report.Terminated; ++it) {
        (*it)->Reprint = true;
        PrintBand(*it);
    }
}

bool TKSReportPage::ShowBand(std::string_view name)
{
    // The first name match wins, searched in list order and then by top.
    for (auto& list : BandLists)
        for (TKSBand* band : list)
            if (namesEqual(band->Name(), name)) {
                PrintBand(band);
                return true;
            }
    return false;
}

void TKSReportPage::PrintBand(TKSBand* band)
{
    if (!band)
        return;
    TKSReport& report = *Report();
    if (report.Terminated)
        return;
    if (report.OnBeforePrintBand) {
        // A handler vetoes the print by setting the second argument to false; a veto also clears
        // Reprint.
        objectmodel::EventArgs args{makeObjectValue(band), values::Variant(true)};
        report.FireEvent(report.OnBeforePrintBand, args);
        if (!args.at(1).toBool()) {
            band->Reprint = false;
            return;
        }
    }
    printBandNow(*band);
}
