// Docked toolbars: the dock at the top of a window, a toolbar holding its
// controls left to right, separators, and flat buttons that may toggle in
// groups (at most one button of a group is down).
#pragma once

#include <QFrame>
#include <QToolButton>

#include <functional>
#include <string>

class QHBoxLayout;
class QVBoxLayout;

class TKSToolbar;

// A row of toolbars along the top edge of its window; it does not float or
// move its toolbars.
class TKSDock : public QFrame {
public:
    explicit TKSDock(QWidget* parent = nullptr);
    void AddToolbar(TKSToolbar* toolbar);

private:
    QVBoxLayout* rows_;
};

class TKSToolbar : public QFrame {
public:
    explicit TKSToolbar(QWidget* parent = nullptr);

    // GBK, shown as the toolbar's window title when it has one.
    void SetCaption(const std::string& caption);
    std::string Caption() const;
    // Appends a control after the existing ones.
    void AddControl(QWidget* control);

private:
    QHBoxLayout* row_;
};

// A thin vertical groove between groups of toolbar controls.
class TKSToolbarSep : public QWidget {
public:
    explicit TKSToolbarSep(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {8, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A flat button. With a GroupIndex above 0 it toggles: clicking an up button
// puts it down and the other buttons of its group on the same toolbar up;
// clicking a down button puts it up only when AllowAllUp. OnClick follows
// every click, whatever the toggle did.
class TKSToolbarButton : public QToolButton {
public:
    explicit TKSToolbarButton(QWidget* parent = nullptr);

    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool allow) { allowAllUp_ = allow; }
    bool Down() const { return isChecked(); }
    // Putting a grouped button down puts the rest of its group up.
    void SetDown(bool down);
    // GBK hint.
    void SetHint(const std::string& hint);
    // Runs the click action as the user's click does (nothing when disabled).
    void Press() { click(); }

    std::function<void()> OnClick;

protected:
    void nextCheckState() override;

private:
    void releaseGroup();
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
};
