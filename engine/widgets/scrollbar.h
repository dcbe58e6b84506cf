// TKSScrollBar: one bar of a TKSScrollBox. The engine's windows depend on its
// exact clamping and on which requests move it by how much.
#pragma once

#include <functional>

class QScrollBar;

enum TKSScrollBarKind { kssbHorizontal, kssbVertical };

// Position always lies in Min .. Max - LargeChange (Min when that range is
// empty). The platform bar only mirrors these values; every change of
// Position, by the program or by the user, is reported through OnChange.
class TKSScrollBar {
public:
    // The platform bar belongs to the box's widget tree.
    TKSScrollBar(TKSScrollBarKind kind, QScrollBar* bar);
    TKSScrollBar(const TKSScrollBar&) = delete;
    TKSScrollBar& operator=(const TKSScrollBar&) = delete;

    TKSScrollBarKind Kind() const { return kind_; }
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    int SmallChange() const { return smallChange_; }
    int LargeChange() const { return largeChange_; }

    // Range changes leave Position alone (its owner clamps it when needed).
    void SetMin(int min);
    void SetMax(int max);
    void SetSmallChange(int change);
    void SetLargeChange(int change);
    // The client extent becomes both LargeChange and the platform page size.
    void SetPageSize(int extent) { SetLargeChange(extent); }
    // Clamped as above; OnChange fires when the position changed.
    void SetPosition(int position);

    // A scroll request of the platform bar (a QAbstractSlider action):
    // line and page steps, tracking, top, bottom.
    void HandleAction(int action);

    QScrollBar* Bar() const { return bar_; }
    std::function<void(TKSScrollBarKind)> OnChange;

private:
    void syncBar();

    TKSScrollBarKind kind_;
    QScrollBar* bar_;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int smallChange_ = 1;
    int largeChange_ = 10;
};
