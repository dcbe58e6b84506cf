// TKSPreview: construction of its parts, connecting and disconnecting the
// report, zoom and navigation commands, and the seams of later commands.
#include "preview/preview.h"

#include "platform/qtext.h"
#include "platform/uitexts.h"
#include "preview/drawpanel.h"
#include "script/values.h"
#include "widgets/ruler.h"
#include "widgets/scrollbox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using objectmodel::ClassInfo;

namespace {

// This is the thickness of both ruler bars and the width of the empty corner that starts the top
// bar.
constexpr int kRulerBarSize = 29;
// These are widths for the three status panels. For the message panel, the width is only a
// minimum.
constexpr int kStatusWidths[3] = {100, 260, 100};
// Zoom percentages the preview accepts; outside them pages would vanish or
// their pixel coordinates overflow.
constexpr int kMinZoomPercent = 1;
constexpr int kMaxZoomPercent = 1000;

QWidget* rulerBar(QWidget* parent, bool top, TKSDesignerRuler* ruler)
{
    // The top bar is a row whose empty corner is as wide as the left bar, so the horizontal ruler
    // starts where the draw panel starts. The left bar is a column with a fixed width. Both start
    // hidden; Connect shows them when the options ask for rulers.
    auto* bar = new QWidget(parent);
    auto* row = top ? static_cast<QBoxLayout*>(new QHBoxLayout(bar)) : new QVBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (top) {
        auto* corner = new QWidget(bar);
        corner->setFixedWidth(kRulerBarSize);
        row->addWidget(corner);
        bar->setFixedHeight(kRulerBarSize);
    } else {
        bar->setFixedWidth(kRulerBarSize);
    }
    row->addWidget(ruler, 1);
    bar->hide();
    return bar;
}

} // namespace

TKSPreviewCommandHandlers& PreviewCommandHandlers()
{
    // One table is shared by every preview. A command whose handler is left unset does nothing.
    static TKSPreviewCommandHandlers handlers;
    return handlers;
}

const ClassInfo& TKSPreview::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::define<TKSPreview>("TKSPreview", &TKSCustomPreview::staticClassInfo())
        .prop("InitialDir", &TKSPreview::InitialDir)
        .event("OnPageChanged", "TNotifyEvent", &TKSPreview::OnPageChanged)
        .event("OnStatusChange", "TNotifyEvent", &TKSPreview::OnStatusChange)
        .event("OnBeforeShowReport", "TKSBeforeShowReport", &TKSPreview::OnBeforeShowReport);
    return info;
}

// The panel holds a column with a splitter (outline, then scroll box) above the status row. Inside
// the scroll box's viewport, a grid places the top ruler bar across both columns, the left ruler
// bar, and the draw panel in the stretching cell.
TKSPreview::TKSPreview(objectmodel::Component* owner) : TKSCustomPreview(owner, new QWidget)
{
    QWidget* panel = widget();
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    splitter_ = new QSplitter(Qt::Horizontal, panel);
    splitter_->setChildrenCollapsible(false);
    outline_ = new QTreeWidget(splitter_);
    outline_->setHeaderHidden(true);
    outline_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outline_->hide();
    QObject::connect(outline_, &QTreeWidget::itemClicked, outline_,
                     [this](QTreeWidgetItem* item) { OutlineClicked(item); });

    viewport_ = new TKSScrollBox(splitter_);
    viewport_->OnScroll = [this](TKSScrollBarKind kind) { handleScroll(kind); };
    // Stretch on the scroll box makes it, not the outline, take any extra width.
    splitter_->setStretchFactor(1, 1);
    column->addWidget(splitter_, 1);

    horzRuler_ = new TKSDesignerRuler(Qt::Horizontal);
    vertRuler_ = new TKSDesignerRuler(Qt::Vertical);
    QWidget* client = viewport_->Viewport();
    topRulerBar_ = rulerBar(client, true, horzRuler_);
    leftRulerBar_ = rulerBar(client, false, vertRuler_);

    auto* status = new QWidget(panel);
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 1, 0, 0);
    statusRow->setSpacing(2);
    for (int i = 0; i < 3; ++i) {
        status_[i] = new QLabel(status);
        status_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The message panel takes the rest of the row: a printer's name and
        // a searched text have no fixed length.
        if (i == kMessagePanel) {
            status_[i]->setMinimumWidth(kStatusWidths[i]);
            status_[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        } else {
            status_[i]->setFixedWidth(kStatusWidths[i]);
        }
        statusRow->addWidget(status_[i], i == kMessagePanel ? 1 : 0);
    }
    column->addWidget(status);

    drawPanel_ = new TKSDrawPanel(*this, client);
    auto* grid = new QGridLayout(client);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(topRulerBar_, 0, 0, 1, 2);
    grid->addWidget(leftRulerBar_, 1, 0);
    grid->addWidget(drawPanel_, 1, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
}

TKSPreview::~TKSPreview()
{
    // Disconnecting gives the report back the ReportInfo it had when it was connected.
    Disconnect();
}

int TKSPreview::PageCount() const
{
    return report_ ? report_->EndPages.Count() : 0;
}

TKSScrollBar& TKSPreview::HorzScrollBar() const { return viewport_->HorzScrollBar(); }
TKSScrollBar& TKSPreview::VertScrollBar() const { return viewport_->VertScrollBar(); }

bool TKSPreview::RulersShown() const
{
    // This uses isHidden, so the answer reflects the bar's own state even while the preview itself
    // is not shown.
    return !topRulerBar_->isHidden();
}

std::string TKSPreview::StatusText(int panel) const
{
    // Panels outside 0 .. 2 read as empty, and SetStatusText ignores them.
    return panel >= 0 && panel < 3 ? platform::fromQString(status_[panel]->text()) : std::string();
}

void TKSPreview::SetStatusText(int panel, const std::string& text)
{
    if (panel >= 0 && panel < 3)
        status_[panel]->setText(platform::toQString(text));
}

graphics::Rect TKSPreview::PageLayoutRect(int index) const
{
    // The rectangle has no scroll offsets applied. Indexes outside the layout give an empty Rect.
    return index >= 0 && index < static_cast<int>(layout_.size()) ? layout_[static_cast<std::size_t>(index)]
                                                                   : graphics::Rect{};
}

void TKSPreview::fireNotify(const objectmodel::MethodValue& event)
{
    objectmodel::EventArgs none;
    event(this, none);
}

// --- Connecting -------------------------------------------------------------

void TKSPreview::ShowReport(TKSReport* report)
{
    PagesFromFile = false;
    if (OnBeforeShowReport) {
        // The report is passed as the event's argument before Connect runs, so a handler sees it
        // first.
        objectmodel::EventArgs args{makeObjectValue(report)};
        OnBeforeShowReport(this, args);
    }
    Connect(report);
}

void TKSPreview::Connect(TKSReport* report)
{
    // The ruler visibility and units come from the options on every Connect, even when the report
    // is unchanged.
    const bool rulers = Options()->RulerVisible;
    topRulerBar_->setVisible(rulers);
    leftRulerBar_->setVisible(rulers);
    horzRuler_->SetUnit(Options()->RulerUnit);
    vertRuler_->SetUnit(Options()->RulerUnit);

    // A new report disconnects the old one, which restores the old report's ReportInfo. Connecting
    // to null then stops with nothing connected.
    if (report != report_) {
        Disconnect();
        report_.set(report);
        if (!report_)
            return;
        // Taken once per report: connecting again after loading a file into
        // the preview must not take the file's information for the report's.
        savedInfo_ = report_->ReportInfo;
    }
    if (!report_)
        return;
    // With InitialZoom set to pzDefault, the zoom goes back to 100 %. Any other value sets only
    // the mode.
    if (report_->InitialZoom == pzDefault) {
        zoom_ = 1.0;
        zoomMode_ = pzDefault;
    } else {
        zoomMode_ = report_->InitialZoom;
    }
    // The panel is reset before the outline is built and the pages are redrawn, so no hover from
    // earlier pages survives. Navigation restarts at page 1.
    drawPanel_->Reset();
    BuildOutline();
    currentPage_ = 1;
    RedrawAll(true);
}

void TKSPreview::Disconnect()
{
    if (!report_)
        return;
    // This restores the ReportInfo snapshot taken when the report was connected.
    report_->ReportInfo = savedInfo_;
    forgetReport();
}

void TKSPreview::forgetReport()
{
    // Nothing of the report is touched here, so notification can call this while the report is
    // being destroyed. ready_ false then makes paints fill gray and makes the panel ignore the
    // mouse.
    report_.set(nullptr);
    ready_ = false;
    layout_.clear();
    drawPanel_->Reset();
    drawPanel_->update();
}

void TKSPreview::TakeReport(TKSReport* report)
{
    // Another report is fully connected. The same report, with its pages replaced, only clears
    // what the panel found.
    if (report != report_) {
        Connect(report);
        return;
    }
    drawPanel_->Reset();
}

void TKSPreview::notification(objectmodel::Component* component, Operation operation)
{
    TKSCustomPreview::notification(component, operation);
    // The report is being destroyed: nothing of it may be touched any more.
    if (report_.forget(component, operation))
        forgetReport();
}

// --- Zoom and navigation ----------------------------------------------------

void TKSPreview::SetZoomPercent(int percent)
{
    if (!report_)
        return;
    // The percentage is clamped before dividing, so 0 gives a zoom of 0.01 and 2500 gives 10.0.
    // The result is kept in SavedZoom as well.
    zoom_ = std::clamp(percent, kMinZoomPercent, kMaxZoomPercent) / 100.0;
    zoomMode_ = pzDefault;
    SavedZoom = zoom_;
    RecalcLayout();
    drawPanel_->update();
    fireNotify(OnStatusChange);
}

void TKSPreview::ZoomPageWidth()
{
    if (!report_)
        return;
    // Only the mode changes here; the layout is then recomputed and the panel repainted.
    zoomMode_ = pzPageWidth;
    RecalcLayout();
    drawPanel_->update();
    fireNotify(OnStatusChange);
}

void TKSPreview::ZoomOnePage()
{
    if (!report_)
        return;
    zoomMode_ = pzOnePage;
    RecalcLayout();
    drawPanel_->update();
    fireNotify(OnStatusChange);
}

void TKSPreview::ZoomTwoPages()
{
    if (!report_)
        return;
    zoomMode_ = pzTwoPages;
    RecalcLayout();
    drawPanel_->update();
    fireNotify(OnStatusChange);
}

void TKSPreview::ShowOutline(bool visible)
{
    if (visible == OutlineVisible())
        return;
    // The live splitter width is saved before hiding, and the same width is put back when the
    // outline is shown again.
    if (!visible)
        outlineWidth_ = OutlineWidth();
    outline_->setVisible(visible);
    if (visible)
        SetOutlineWidth(outlineWidth_);
}

int TKSPreview::OutlineWidth() const
{
    // The splitter's first size is used only while both the outline and the splitter are shown.
    // Otherwise the remembered width is returned.
    return OutlineVisible() && splitter_->isVisible() ? splitter_->sizes().value(0) : outlineWidth_;
}

void TKSPreview::SetOutlineWidth(int width)
{
    if (width < 1)
        return;
    outlineWidth_ = width;
    if (!OutlineVisible())
        return;
    // The total is at least width + 1, so the scroll box keeps one pixel or more. For example, a
    // splitter 800 wide with width 200 gives {200, 600}; a splitter not yet laid out gives {200,
    // 1}.
    const int total = std::max(splitter_->width(), width + 1);
    splitter_->setSizes({width, total - width});
}

bool TKSPreview::OutlineVisible() const
{
    return !outline_->isHidden();
}

// --- Commands of later parts -----------------------------------------------

void TKSPreview::Print()
{
    // This runs only with a connected report and an installed handler.
    if (report_ && PreviewCommandHandlers().Print)
        PreviewCommandHandlers().Print(*this);
}

void TKSPreview::PrintCurrentPage()
{
    if (report_ && PreviewCommandHandlers().PrintCurrentPage)
        PreviewCommandHandlers().PrintCurrentPage(*this);
}

void TKSPreview::PageSetup()
{
    if (report_ && PreviewCommandHandlers().PageSetup)
        PreviewCommandHandlers().PageSetup(*this);
}

void TKSPreview::Find()
{
    if (report_ && PreviewCommandHandlers().Find)
        PreviewCommandHandlers().Find(*this);
}

void TKSPreview::FindNext()
{
    if (report_ && PreviewCommandHandlers().FindNext)
        PreviewCommandHandlers().FindNext(*this);
}

void TKSPreview::FindNextFromCurrentPage()
{
    // Search.Page is 0-based and currentPage_ is 1-based. For example, if the last find was on
    // Search.Page 4 while page 7 is current, the search restarts at Page 6 with ResumePoint 0.
    if (!report_ || Search.Text.empty())
        return;
    // Continue on the page where the last find stopped only when it is still
    // the current page; otherwise start at the current page's beginning.
    if (currentPage_ != Search.Page + 1) {
        Search.Page = currentPage_ - 1;
        Search.ResumePoint = 0;
    }
    FindNext();
}
