// TKSPreview: the control that shows a report's prepared pages: layout at a
// zoom, scrolling, the current page, status bar, outline tree, rulers, mouse,
// and the commands the preview window binds to its toolbar, menu and keys.
#pragma once

#include "core/report.h"
#include "graphics/canvas.h"
#include "objectmodel/componentref.h"
#include "objectmodel/reflection.h"
#include "preview/custompreview.h"
#include "widgets/scrollbar.h"

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TKSDesignerRuler;
class TKSDrawPanel;
class TKSEndPages;
class TKSExportFilter;
class TKSPreview;
class TKSScrollBox;
class TKSView;

// Commands whose dialogs and jobs live in other parts of the engine (print
// dialog and job, page setup, text search). Each is one handler, installed by
// the part that implements it; until then the command does nothing.
struct TKSPreviewCommandHandlers {
    std::function<void(TKSPreview&)> Print;
    std::function<void(TKSPreview&)> PrintCurrentPage;
    std::function<void(TKSPreview&)> PageSetup;
    std::function<void(TKSPreview&)> Find;
    std::function<void(TKSPreview&)> FindNext;
};
TKSPreviewCommandHandlers& PreviewCommandHandlers();

// What a text search keeps between finds.
struct TKSPreviewSearch {
    std::string Text;       // upper-cased unless CaseSensitive
    std::string Typed;      // as the user typed it, for messages
    bool CaseSensitive = false;
    bool WholeWords = false;
    int Page = 0;           // 0-based page being searched
    int ResumePoint = 0;    // recorded text outputs of that page to pass over
    bool Found = false;
    graphics::Rect FoundRect;  // screen pixels at 100 %, relative to the page
};

// The file name with its extension (if any) replaced; GBK.
std::string ReplaceExtension(const std::string& fileName, const std::string& extension);

class TKSPreview : public TKSCustomPreview {
public:
    TK_CLASS_INFO
    explicit TKSPreview(objectmodel::Component* owner = nullptr);
    ~TKSPreview() override;

    // --- State
    TKSReport* Report() const { return report_; }
    int CurrentPage() const { return currentPage_; }
    // Clamped into 1 .. PageCount; scrolls the page's top 10 pixels below the
    // top of the view.
    void SetCurrentPage(int page);
    int PageCount() const;
    // Percent (zoom factor x 100).
    double Zoom() const { return zoom_ * 100; }
    double ZoomFactor() const { return zoom_; }
    TKSPreviewZoom ZoomMode() const { return zoomMode_; }
    // The mode takes effect at the next layout.
    void SetZoomMode(TKSPreviewZoom mode) { zoomMode_ = mode; }
    // The last fixed-percentage factor; RedrawAll puts it back.
    double SavedZoom = 1.0;
    // False while pages are replaced, reprinted or edited: the drawing panel
    // then shows only its background and ignores the mouse.
    bool Ready() const { return ready_; }
    void SetReady(bool ready) { ready_ = ready; }
    // Small scroll steps per arrow key or wheel notch.
    int ScrollStep = 30;
    std::string InitialDir;

    // Raised by UpdateStatus and each change of the current page.
    objectmodel::MethodValue OnPageChanged;
    // Raised after each zoom change and at the end of each layout.
    objectmodel::MethodValue OnStatusChange;
    // Raised by ShowReport with the report before it connects.
    objectmodel::MethodValue OnBeforeShowReport;
    // Receives the page settings after a confirmed page setup (the report's
    // notification, passed on by the preview window).
    objectmodel::MethodValue OnPageSetupChange;

    TKSPreviewSearch Search;
    // The pages shown were loaded from a file rather than built from the
    // report's template (page setup then does not rebuild them).
    bool PagesFromFile = false;

    // --- Commands (each does nothing without a report)
    void ShowReport(TKSReport* report) override;
    void Connect(TKSReport* report) override;
    // Writes the report information back and forgets the report.
    void Disconnect();
    // Takes the report again after its pages were rebuilt or reloaded,
    // without connecting anew (outline and report information are kept).
    void TakeReport(TKSReport* report);
    // The report's information as it is now is what goes back to the report
    // at the end (a command changed the report's own record).
    void KeepReportInfo();
    void RedrawAll(bool resetPosition);
    void RecalcLayout();
    void UpdateStatus();
    void BuildOutline();
    void SetZoomPercent(int percent);
    void ZoomPageWidth();
    void ZoomOnePage();
    void ZoomTwoPages();
    void FirstPage() { SetCurrentPage(1); }
    void PrevPage() { SetCurrentPage(currentPage_ - 1); }
    void NextPage() { SetCurrentPage(currentPage_ + 1); }
    void LastPage() { SetCurrentPage(PageCount()); }
    void ShowOutline(bool visible);
    bool OutlineVisible() const;
    // The outline tree's width while it is shown (values below 1 are ignored).
    int OutlineWidth() const;
    void SetOutlineWidth(int width);
    // The first file replaces the prepared pages, the others are appended;
    // files that do not exist are passed over. Connects again afterwards.
    void LoadFromFiles(const std::vector<std::string>& files);
    // Filter index 1 saves a prepared-report file (extension ".ksp"); an
    // index above 1 exports through registered export filter index - 2.
    void SaveToFile(const std::string& fileName, int filterIndex);
    // Exports the pages through the filter under the file name with the
    // filter's extension; a failure shows its message.
    void ExportToFile(const std::string& fileName, TKSExportFilter& filter);
    // Seams: see TKSPreviewCommandHandlers.
    virtual void Print();
    virtual void PrintCurrentPage();
    virtual void PageSetup();
    virtual void Find();
    virtual void FindNext();
    // F3 of the preview window: continue the search from the current page.
    void FindNextFromCurrentPage();
    // Shows a find: page `index` (0-based) becomes the current page, the
    // view scrolls as little as needed to show `found` (page pixels at 100 %)
    // and the drawing panel repaints at once with the find marked (inverted
    // until the next repaint).
    void ShowFound(int index, const graphics::Rect& found);

    // --- Parts and layout results
    TKSScrollBox& Viewport() const { return *viewport_; }
    TKSScrollBar& HorzScrollBar() const;
    TKSScrollBar& VertScrollBar() const;
    TKSDrawPanel& DrawPanel() const { return *drawPanel_; }
    QTreeWidget& OutlineTree() const { return *outline_; }
    TKSDesignerRuler& HorzRuler() const { return *horzRuler_; }
    TKSDesignerRuler& VertRuler() const { return *vertRuler_; }
    bool RulersShown() const;
    // Status panels 0 (page), 1 (hyperlink), 2 (what the last command came
    // to: a print job, a search); GBK.
    static constexpr int kMessagePanel = 2;
    std::string StatusText(int panel) const;
    void SetStatusText(int panel, const std::string& text);
    // A page's rectangle in drawing-panel coordinates before scrolling;
    // empty outside the last layout.
    graphics::Rect PageLayoutRect(int index) const;
    // The drawing offsets: negated scroll positions.
    int OffsetX() const { return offsetX_; }
    int OffsetY() const { return offsetY_; }
    // The page's width and height in screen pixels at 100 %.
    static graphics::Size PagePixels(const TKSEndPages& pages, int index);

    // --- Mouse (the drawing panel forwards its events)
    void MouseWheel(int notches);
    // Runs the click of a hovered object on the given page; true when a
    // handler took it. targetPage may be changed by an "@page" hyperlink.
    bool ObjectClick(TKSView& view, int pageNo, int button, int shift, int& targetPage);
    void OutlineClicked(QTreeWidgetItem* item);

protected:
    void notification(objectmodel::Component* component, Operation operation) override;

private:
    void handleScroll(TKSScrollBarKind kind);
    void scrollToCurrentPage();
    void deriveCurrentPage();
    void updateRulers();
    void fireNotify(const objectmodel::MethodValue& event);
    double fitFactor(int pw, int ph) const;
    int rowLength(double factor, int pw) const;
    void placePages(double factor, int rowLength, int pw);
    void setScrollRanges();
    void forgetReport();
    void exportPages(const std::string& fileName, TKSExportFilter& filter);

    objectmodel::ComponentRef<TKSReport> report_{*this};
    // The report's information while connected; loading a file into the
    // preview replaces the report's, this copy goes back at the end.
    TKSReportInfo savedInfo_;
    int currentPage_ = 1;
    double zoom_ = 1.0;
    TKSPreviewZoom zoomMode_ = pzDefault;
    bool ready_ = false;
    int offsetX_ = 0, offsetY_ = 0;
    int lastX_ = 0, lastY_ = 0;
    // Set while the preview itself moves the vertical bar to the current
    // page, so that the page is not re-derived from the line under the top.
    bool placingPage_ = false;
    int outlineWidth_ = 180;
    std::vector<graphics::Rect> layout_;

    QSplitter* splitter_ = nullptr;
    QTreeWidget* outline_ = nullptr;
    TKSScrollBox* viewport_ = nullptr;
    QWidget* topRulerBar_ = nullptr;
    QWidget* leftRulerBar_ = nullptr;
    TKSDesignerRuler* horzRuler_ = nullptr;
    TKSDesignerRuler* vertRuler_ = nullptr;
    QLabel* status_[3] = {};
    TKSDrawPanel* drawPanel_ = nullptr;

    friend class TKSDrawPanel;
};
