// The design surface of one template page: the paper with its margins and
// grid, the bands with their captions, the objects drawn by the engine in
// design mode, and the mouse and keys that place, select, move and size them.
#pragma once

#include "designer/objectkinds.h"
#include "designer/snapguides.h"

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class TKSView;
class TKSCustomPage;
class TKSCustomBandView;

namespace designer {

class DesignDocument;

// What the surface shows and snaps to, shared by the pages of one window.
struct SurfaceSettings {
    double zoom = 1.0;
    bool showGrid = true;
    bool snapToGrid = true;
    bool snapToObjects = true;  // edges and centres of other objects and bands
    int gridUm = 2500;  // grid step, thousandths of a millimetre
};

class PageCanvas : public QWidget {
    Q_OBJECT
public:
    PageCanvas(DesignDocument& document, int pageIndex, const SurfaceSettings& settings, QWidget* parent = nullptr);

    int pageIndex() const { return pageIndex_; }
    TKSCustomPage* page() const;
    // Follows the settings (zoom, grid) after they changed.
    void settingsChanged();

    // Drawing a rectangle places an object of this kind; nothing: the arrow.
    void setInsertKind(std::optional<ObjectKind> kind);
    std::optional<ObjectKind> insertKind() const { return insertKind_; }

    // --- Geometry: page positions (thousandths of a millimetre from the
    // printable area's corner) and widget pixels
    QPointF widgetPoint(int umX, int umY) const;
    QRectF widgetRect(const TKSView& view) const;
    int umX(double widgetX) const;
    int umY(double widgetY) const;
    int snapped(int um) const;
    double zoom() const { return settings_.zoom; }
    // The page's printable area (inside the margins), in widget pixels.
    QRectF printableRect() const;

    // A memo "[Dataset."field"]" on the band under the widget position,
    // sized to the field's name; false when no band is there.
    bool dropField(const std::string& dataset, const std::string& field, QPoint at);
    // A data band under the position reads this dataset; false when none is there.
    bool dropDataset(const std::string& dataset, QPoint at);

    // Moves the selection (or sizes it, with size) by whole grid steps, or
    // by pixels when fine; one undo step.
    void nudge(int dx, int dy, bool size, bool fine);
    // Deletes the selected objects that may be deleted; one undo step.
    void deleteSelection();

    // Paints the whole surface onto a device of the widget's size (the
    // widget's own paint, the benchmarks and the screenshots).
    void render(QPaintDevice& device, const QRect& exposed);
    // The text the status bar shows for the selection.
    QString selectionStatus() const;
    // The lines the dragged objects snapped to, while a drag lasts.
    const std::vector<SnapGuide>& guides() const { return guides_; }

Q_SIGNALS:
    void selectionChanged();
    // The template changed and was committed.
    void changed();
    // An object was placed: the palette goes back to the arrow.
    void objectInserted();
    void editRequested(TKSView* view);
    // The context menu, at a screen position, for the selection.
    void contextMenuRequested(QPoint globalPos);
    void statusText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight, Rubber, Insert };
    // Geometry of a view when the drag started.
    struct Start {
        TKSView* view;
        int left, top, width, height;
    };

    void updateSize();
    double pixelsPerUm() const;
    QPointF origin() const;
    QRectF paperRect() const;

    // Painting (pagecanvas_paint.cpp).
    void paintPaper(QPainter& painter) const;
    void paintGrid(QPainter& painter, const QRect& exposed) const;
    void paintBands(QPainter& painter) const;
    void paintObjects(QPaintDevice& device, bool movingOnly, bool skipMoving);
    void paintSelection(QPainter& painter) const;
    void paintGuides(QPainter& painter) const;
    void cacheStill();

    // Hit tests.
    TKSView* objectAt(QPointF at) const;
    TKSCustomBandView* bandEdgeAt(QPointF at) const;
    TKSCustomBandView* bandCaptionOrStripAt(QPointF at) const;
    int handleAt(QPointF at, TKSView*& owner) const;  // -1 none; 0..7 clockwise from top-left

    // Dragging (pagecanvas_mouse.cpp).
    void beginDrag(Drag drag, QPoint at);
    void dragMoveTo(QPoint at);
    void dragResizeTo(QPoint at);
    void dragBandTo(QPoint at);
    int snapReach() const;
    void finishDrag(QPoint at);
    void cancelDrag();
    void insertAt(const QRect& widgetRect);
    void selectInRect(const QRectF& rect, bool add);
    void commit();
    int addSubReportPage();
    static std::string firstDataBandName(const TKSCustomPage& page);

    DesignDocument& document_;
    int pageIndex_;
    const SurfaceSettings& settings_;
    std::optional<ObjectKind> insertKind_;

    Drag drag_ = Drag::None;
    QPoint pressAt_, dragAt_;
    std::vector<Start> starts_;
    int handle_ = -1;
    TKSCustomBandView* band_ = nullptr;
    int bandStartHeight_ = 0;
    bool addToSelection_ = false;  // a rubber band started with Shift
    bool freeDrag_ = false;  // Alt held: no snapping to other objects
    QPixmap still_;  // everything but the moving objects, while dragging
    SnapTargets targets_;  // the still objects' lines, while dragging
    std::vector<SnapGuide> guides_;
};

} // namespace designer
