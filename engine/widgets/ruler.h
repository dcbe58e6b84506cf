// TKSDesignerRuler: a ruler along one edge of a page view. It shows a unit at
// a zoom factor from an origin (where the page starts) and a position marker.
#pragma once

#include <QWidget>

// Units in the order of the engine's unit type: screen pixels, inches,
// millimetres, thousandths of a millimetre (shown as millimetres).
enum TKSRulerUnit : int { ksruPixels, ksruInches, ksruMillimeters, ksruMMThousandths };

class TKSDesignerRuler : public QWidget {
public:
    explicit TKSDesignerRuler(Qt::Orientation orientation, QWidget* parent = nullptr);

    Qt::Orientation Orientation() const { return orientation_; }
    int Unit() const { return unit_; }
    // Codes outside the list show pixels.
    void SetUnit(int unit);
    double Zoom() const { return zoom_; }
    void SetZoom(double factor);
    // The page's start and length along the ruler, in the ruler's pixels.
    int Origin() const { return origin_; }
    int Length() const { return length_; }
    void SetPageExtent(int origin, int length);
    // The marker, in pixels from the origin (hidden until first set).
    int Marker() const { return marker_; }
    void SetMarker(int offset);

    QSize sizeHint() const override { return {29, 29}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Screen pixels at 100 % per minor tick, and minor ticks per numbered tick.
    double tickPixels() const;
    int ticksPerLabel() const;
    int unitsPerLabel() const;

    Qt::Orientation orientation_;
    int unit_ = ksruPixels;
    double zoom_ = 1.0;
    int origin_ = 0;
    int length_ = 0;
    int marker_ = 0;
    bool markerShown_ = false;
};
