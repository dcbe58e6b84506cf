// One page tab: the design surface in a scroll area with rulers along its top
// and left edges, in the design unit, counted from the printable area's corner.
#pragma once

#include <QWidget>

class QScrollArea;
class TKSDesignerRuler;

namespace designer {

class PageCanvas;

class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(PageCanvas* canvas, QWidget* parent = nullptr);

    PageCanvas* canvas() const { return canvas_; }
    QScrollArea* area() const { return area_; }
    // Follows the unit, the zoom and the scroll position.
    void syncRulers();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    PageCanvas* canvas_;
    QScrollArea* area_;
    TKSDesignerRuler* top_;
    TKSDesignerRuler* left_;
};

} // namespace designer
