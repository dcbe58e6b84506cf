// Scroll bars and the scroll box of script windows: a stand-alone scroll bar
// ("TScrollBar") and a box whose area scrolls ("TScrollBox") with its two bars.
#pragma once

#include "hostui/controls_base.h"

class QScrollArea;
class QScrollBar;
class TKSScriptScrollBox;

// A scroll bar of its own: Position within Min .. Max.
class TKSScriptScrollBar : public hostui::WinControl {
public:
    TK_CLASS_INFO
    explicit TKSScriptScrollBar(objectmodel::Component* owner = nullptr);
    int kind() const;  // sbHorizontal 0, sbVertical 1
    void setKind(int kind);
    int min() const;
    void setMin(int min);
    int max() const;
    void setMax(int max);
    int position() const;
    void setPosition(int position);
    int smallChange() const;
    void setSmallChange(int step);
    int largeChange() const;
    void setLargeChange(int step);
    // Position, Min and Max at once; raises when Min > Max.
    void setParams(int position, int min, int max);
    objectmodel::MethodValue onChange;

private:
    QScrollBar* bar() const;
};

// One bar of a scroll box: Range is the extent of the scrolled area in its
// direction, Position how far it is scrolled.
class TKSControlScrollBar : public objectmodel::Persistent {
public:
    TK_CLASS_INFO
    TKSControlScrollBar(TKSScriptScrollBox* box, int kind) : box_(box), kind_(kind) {}
    void assign(const objectmodel::Persistent& source) override;
    int kind() const { return kind_; }
    int range() const { return range_; }
    void setRange(int range);  // turns the box's AutoScroll off
    int position() const;
    void setPosition(int position);
    int scrollPos() const { return visible_ ? position() : 0; }
    int increment() const;
    void setIncrement(int increment);
    int margin() const { return margin_; }
    void setMargin(int margin) { margin_ = margin < 0 ? 0 : margin; }
    bool tracking() const;
    void setTracking(bool tracking);
    bool visible() const { return visible_; }
    void setVisible(bool visible);

private:
    friend class TKSScriptScrollBox;  // sets the range its controls need
    QScrollBar* bar() const;
    TKSScriptScrollBox* box_;
    int kind_;
    int range_ = 0;
    int margin_ = 0;
    bool visible_ = true;
};

class TKSScriptScrollBox : public hostui::WinControl {
public:
    TK_CLASS_INFO
    explicit TKSScriptScrollBox(objectmodel::Component* owner = nullptr);
    QWidget* clientWidget() const override;
    TKSControlScrollBar* horzScrollBar() const { return &horz_; }
    void setHorzScrollBar(TKSControlScrollBar* bar) { horz_.assign(*bar); }
    TKSControlScrollBar* vertScrollBar() const { return &vert_; }
    void setVertScrollBar(TKSControlScrollBar* bar) { vert_.assign(*bar); }
    int borderStyle() const;  // bsNone 0, bsSingle 1
    void setBorderStyle(int style);
    QScrollArea* area() const;
    // Sizes the scrolled area to the two ranges (at least the visible part).
    void applyRanges();

    // With AutoScroll the ranges follow the controls on the box (their far
    // edges plus the bar's margin); setting a Range by hand turns it off.
    bool autoScroll() const { return autoScroll_; }
    void setAutoScroll(bool on);
    void disableAutoRange() { ++autoRangeLocks_; }
    void enableAutoRange();
    // Recomputes the ranges from the controls when AutoScroll is on and no
    // DisableAutoRange is pending.
    void autoRange();

private:
    friend class TKSControlScrollBar;
    QWidget* content_;
    mutable TKSControlScrollBar horz_;
    mutable TKSControlScrollBar vert_;
    bool autoScroll_ = true;
    int autoRangeLocks_ = 0;
};
