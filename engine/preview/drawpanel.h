// TKSDrawPanel: the surface of the preview on which the visible prepared
// pages are painted, and where the mouse drags, hovers and clicks.
#pragma once

#include "graphics/canvas.h"

#include <QPoint>
#include <QWidget>

#include <optional>
#include <vector>

class TKSPreview;
class TKSView;

class TKSDrawPanel : public QWidget {
public:
    TKSDrawPanel(TKSPreview& preview, QWidget* parent);

    // Indexes of the pages the last paint drew.
    const std::vector<int>& VisiblePages() const { return visiblePages_; }
    // Whether the last paint found the page on screen.
    bool PageVisible(int index) const;
    // The report object under the mouse and its 1-based page; none: null, 0.
    TKSView* HoverView() const { return hoverView_; }
    int HoverPageNo() const { return hoverPageNo_; }
    bool Dragging() const { return dragging_; }
    // Forgets what the last paint and the mouse found (pages were replaced).
    void Reset();
    // Repaints at once and inverts `mark` (panel pixels, left/top/width/height
    // in right/bottom) over the pages; the mark is not kept, the next repaint
    // removes it.
    void PaintMark(const graphics::Rect& mark);
    // The mark the last paint inverted, if it drew one.
    const std::optional<graphics::Rect>& LastMark() const { return lastMark_; }

    // Drawing-panel pixels from page left/top to the rulers' page origin.
    int RulerOffsetX() const { return rulerOffsetX_; }
    int RulerOffsetY() const { return rulerOffsetY_; }
    void SetRulerOffsets(int x, int y)
    {
        rulerOffsetX_ = x;
        rulerOffsetY_ = y;
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool mouseAllowed() const;
    void hover(QPoint at);
    void paintPages(class QPaintEvent* event);
    void invertMark(graphics::Canvas& canvas);

    TKSPreview& preview_;
    std::vector<int> visiblePages_;
    std::vector<char> pageVisible_;
    TKSView* hoverView_ = nullptr;
    int hoverPageNo_ = 0;
    bool dragging_ = false;
    QPoint lastDrag_;
    int wheelPending_ = 0;  // part-notches of high-resolution wheels
    bool painting_ = false;
    bool handlingMouse_ = false;
    int rulerOffsetX_ = 0;
    int rulerOffsetY_ = 0;
    std::optional<graphics::Rect> pendingMark_;
    std::optional<graphics::Rect> lastMark_;
};
