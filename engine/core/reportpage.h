// TKSReportPage and TKSDialogPage: the two kinds of template page, with their
// stored records and the paper a report page prints on.
#pragma once

#include "graphics/graphic.h"
#include "objects/custompage.h"
#include "print/printtypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TKSReport;
class TKSEndPages;
class TKSBand;
class TKSView;
class TKSSubReportView;
class TKSCalcMemoView;
class TKSDataFieldLink;
class TKSCustomMemoView;
class TKSBandDataset;

// Longest paper side accepted, in tenths of a millimetre: 5 m, far beyond the
// largest paper of the paper table (E sheet, 864 x 1118 mm). Larger values
// come from damaged or hostile files and would ask for absurd rasters.
inline constexpr int kMaxPaperLength = 50000;

// EKSReportError naming the page (`pageLabel`, e.g. "Page \"Page1\"") unless
// both sides lie in 1 .. kMaxPaperLength tenths of a millimetre.
void CheckPaperSize(int widthTenths, int heightTenths, const std::string& pageLabel);

class TKSReportPage : public TKSCustomPage {
public:
    TK_CLASS_INFO
    // Takes the printer's current paper and orientation, the default bin and
    // 15 mm margins.
    TKSReportPage();
    TKSReportPage(int paperSize, int paperWidth, int paperHeight, int bin, TKSPageOrientation orientation);
    ~TKSReportPage() override;

    int PageSize = 9;
    TKSPageOrientation PageOrientation = kspoPortrait;
    int PageBin = kDefaultPaperBin;
    bool ResetPageNo = false;
    bool NewPrintJob = false;
    std::shared_ptr<graphics::Graphic> BackPicture;  // null: none
    int BackPictureLeft = 0, BackPictureTop = 0;     // thousandths of a millimetre
    int BackPictureWidth = -1, BackPictureHeight = -1;
    TKSDuplex Duplex = ksdpNone;
    bool AutoVCenter = false, AutoHCenter = false;
    std::uint16_t Reserved = 0;
    bool ShowBackPicture = true;  // not stored
    static constexpr int kMaxColumns = 1000;
    int ColumnCount() const { return columnCount_; }
    // Values below 1 are ignored.
    void SetColumnCount(int count);
    int ColumnGap = 0;  // thousandths of a millimetre
    TKSPrintMetrics PrintMetrics;

    // Selects the paper on the printer and copies back what it took (the bin
    // only when a bin other than the default was asked for), with the print
    // metrics of that paper. An absurd paper (see CheckPaperSize) is refused
    // with EKSReportError.
    void ChangePaper(int paperSize, int paperWidth, int paperHeight, int bin, TKSPageOrientation orientation);
    // Paper in screen pixels at 96 per inch, from the page size in tenths of a millimetre.
    int PaperWidthInPixels() const;
    int PaperHeightInPixels() const;

    void LoadFromStream(streams::Stream& s) override;
    void SaveToStream(streams::Stream& s) const override;

    bool GetPropValue(std::string_view name, const TKSPropArgs& args, values::Variant& value) override;
    bool SetPropValue(std::string_view name, const values::Variant& value) override;

    static constexpr std::uint16_t kRecordVersion = 4;

    // --- Building (run time; lengths in thousandths of a millimetre from the
    // top-left corner of the printable area)
    //
    // The builder is a cursor over the current prepared page, report.PreparedPageNo
    // of OutputPages(): CurY is the first free position below what is written,
    // CurX the left of the current column, and every band placed writes its
    // objects' records at the end of that page's stream and moves CurY down.
    // Invariants between bands:
    //  - CurY <= BottomLimit, and BottomLimit leaves room for the page footer
    //    (and the column footer) that NewPage will print: a band that does not
    //    fit calls NewPage / NewColumn first, never after writing.
    //  - InNewPage is set only while NewPage / NewColumn print the closing
    //    footers and the next page's overlay and headers; bands printed then
    //    (Reprinting: a repeated header) must not trigger another break, and
    //    newPageDepth_ counts nested breaks so that headers taller than an
    //    empty page end in an error instead of a page per header.
    //  - keep_ holds, while a keep-together block is open, where the block's
    //    records start; a break inside it cuts them from the closing page and
    //    writes them again at the top of the new one (only at the outermost break).
    //  - LastBand is the band placed last on this page; a new page starts
    //    with none, so no band "follows" one across a page break.
    int CurX = 0, CurY = 0;
    int BottomLimit = 0;       // lowest position available to bands
    int ColumnTop = 0;         // CurY at which the current page column started
    int PageColumnWidth = 0;
    int CurColumn = 0;         // 0-based page column
    TKSBand* LastBand = nullptr;
    int RowCounter = 1;        // "_KS_Current"
    int CrossColumnCounter = 1;  // "_KS_Column"
    int FirstPageIndex = 0;    // prepared-page index where this page's output started
    int PageNoBase = 0;        // base of "CURPAGENO"
    int TemplatePageNo = 1;    // 1-based position among the template pages
    bool Finishing = false;    // summary and final footers are printing
    bool Reprinting = false;   // a page or column header is being repeated
    bool InNewPage = false;
    bool BuiltAsSubReport = false;
    int OutlineLevel = 0;
    int MaxDetailLevel = 0;
    std::array<std::vector<TKSBand*>, 18> BandLists;  // per band type, in top order
    std::vector<TKSSubReportView*> FixedSubReports;
    std::vector<TKSCalcMemoView*> CalcMemos;  // the page's calculated objects, joined by Prepare

    // The prepared-page list this page writes into: a fixed sub-report's own
    // list while it is built; null means the report's.
    TKSEndPages* Output = nullptr;
    TKSEndPages& OutputPages() const;

    // Links the page's sub-report objects to their pages; EKSReportError
    // for a sub-report naming no report page.
    void LinkSubReports();
    // Once per pass, around the builds of the pass.
    void PreparePage();
    void UnpreparePage();
    // Builds this page into the report's prepared pages.
    void BuildPage();
    void NewPage();
    void NewColumn(TKSBand* caller = nullptr);
    // Prints the band of that name now (types 0 to 17 in list order); false when none.
    bool ShowBand(std::string_view name);
    // OnBeforePrintBand, then the band unless the handler cleared the flag. Null is ignored.
    void PrintBand(TKSBand* band);
    TKSBand* FirstBand(int type) const;
    // Paper less the top and bottom margins (and the page footer when printing one).
    int PageBottom() const;
    TKSReport* Report() const;

    // Centres the objects of prepared page `index` (AutoHCenter/AutoVCenter).
    void CenterPreparedPage(int index);
    // Shrinks prepared page `index` to the height of its content.
    void FitPreparedPage(int index);

    // Keep-together blocks: open, cut out of a closing page, re-emit, close.
    void OpenKeepBlock();
    void CloseKeepBlock();

private:
    // EKSReportError for margins, gap or column count no paper can have.
    void checkStoredLayout() const;
    void updateMetrics();
    // Arrangement (pagebuilder_arrange.cpp).
    void arrangeBands();
    void attachObjects(TKSBand& band, std::vector<bool>& attached);
    void pairHeadersAndFooters();
    void pairGroups();
    void assignDetailLevels();
    void bindObjectFields();
    // Pages and columns (pagebuilder_build.cpp, pagebuilder_keep.cpp).
    void startPreparedPage();
    void printPageFooter(bool final);
    void printColumnFooter();
    void writePageOutline();
    void cutKeepBlock();
    void reemitKeepBlock();
    void reprintAfterBreak(TKSBand* caller);
    bool continuesOnNextPage() const;
    streams::Stream& pageStream();
    // Printing one band (bandprint_place.cpp, bandprint_split.cpp).
    void printBandNow(TKSBand& band);
    void placeBand(TKSBand& band);
    bool fits(TKSBand& band, int height, bool tryNextColumn);
    void advanceBandColumn(TKSBand& band);
    void repeatColumnHeaders(TKSBand& band);
    bool keepChecksBreak(TKSBand& band, int height);
    void breakFor(TKSBand& band);
    void stretchBand(TKSBand& band);
    void writeBand(TKSBand& band, int height);
    void writeBandObjects(TKSBand& band);
    void writeObject(TKSBand& band, TKSView& view);
    void writeBandOutline(TKSBand& band);
    void splitBand(TKSBand& band);
    int columnFooterHeight() const;
    // Data loops (bandprint_data.cpp).
    void dataLoop(int level, TKSBand* caller);
    void recordLoop(TKSBand& band, int level);
    bool checkGroups(TKSBand& band);
    void queueBand(TKSBand* band);
    void printQueue();
    void appendBlankRows(TKSBand& band, int reserve);
    bool conditionHolds(const std::string& expression, bool nullResult);
    // Sub-reports (pagebuilder_subreport.cpp).
    TKSReportPage& subReportPage(const TKSSubReportView& view) const;
    void buildFixedSubReports();
    void mergeSubReportPages(int index);
    bool subReportPagesPending() const;
    void finishSubReportPages();
    void buildChildSubReports(TKSBand& band, int height);
    void buildAsChild(TKSReportPage& parent, int x, int y);
    bool isChildSubReport() const;

    // Totals (pagebuilder_aggregates.cpp).
    void prepareCalcMemos();
    void registerAggregates();
    // A row of `band` printed (visible or not), or its cross column n.
    void countRow(TKSBand& band, int column = -1);
    // After `band` printed: the totals it shows, or the calculated objects
    // that a group header starts again.
    void resetTotals(TKSBand& band);
    // First pass of a double pass: the band's calculated objects record their value.
    void recordCalcMemos(TKSBand* band);
    // Cross columns (bandprint_cross.cpp).
    void arrangeCrossBands();
    bool hasCrossObjects(const TKSBand& band) const;
    void printCrossColumns(TKSBand& band);
    // The height a stretched object needs; an object of the cross-data band
    // is measured for every cross record and needs the most of them.
    int neededHeight(TKSBand& band, TKSCustomMemoView& memo);
    TKSBandDataset* crossRecords(TKSBand& band) const;
    void writeCrossObjects(TKSBand& row, const TKSBand* cross, int x);
    void startCrossPage(int index);
    void finishReopenedPages();
    std::unordered_map<TKSView*, TKSBand*> crossBandOf_;  // objects standing in a cross band

    struct SubReportBuild {
        TKSSubReportView* view = nullptr;
        std::unique_ptr<TKSEndPages> pages;
        int outlineTaken = 0;
    };
    std::vector<SubReportBuild> subBuilds_;
    bool inBuild_ = false;  // cycle guard: a page met again while it builds is its own sub-report
    TKSReportPage* childParent_ = nullptr;  // the page a child sub-report is built inside

    std::vector<TKSBand*> printQueue_;
    std::vector<std::unique_ptr<TKSDataFieldLink>> fieldLinks_;  // fields bound to objects this pass
    int newPageDepth_ = 0;
    int columnCount_ = 1;
    std::vector<std::unique_ptr<TKSBand>> ownBands_;  // the no-band band and invisible group footers

    struct KeepBlock {
        int depth = 0;
        std::int64_t streamPos = 0;
        int pageIndex = -1;
        int x = 0, y = 0;
        std::string cut;     // object records cut from a closing page
        std::size_t outlineFrom = 0;  // outline entries made inside the block start here
        bool pending = false;
    } keep_;
};

class TKSDialogPage : public TKSCustomPage {
public:
    TK_CLASS_INFO
    TKSDialogPage();

    std::string Caption = "Form";
    int Left = 220, Top = 180, Width = 380, Height = 300;
    std::int32_t Color;         // the button-face colour
    std::int32_t BorderStyle;   // dialog
    std::int32_t Position;      // screen centre

    void LoadFromStream(streams::Stream& s) override;
    void SaveToStream(streams::Stream& s) const override;

    static constexpr std::uint16_t kRecordVersion = 1;
};

// A new template page of the class stored under `className` (engine name rule);
// null for any other name.
std::unique_ptr<TKSCustomPage> CreatePage(std::string_view className);
