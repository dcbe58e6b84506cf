// Docked toolbars: layout of the dock and its toolbars, the separator's
// groove, and the group rules of toggle buttons.
#include "widgets/toolbar.h"

#include "platform/qtext.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

TKSDock::TKSDock(QWidget* parent) : QFrame(parent), rows_(new QVBoxLayout(this))
{
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    // With a fixed vertical policy the dock takes only the height of its stacked toolbars.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TKSDock::AddToolbar(TKSToolbar* toolbar)
{
    rows_->addWidget(toolbar);
}

TKSToolbar::TKSToolbar(QWidget* parent) : QFrame(parent), row_(new QHBoxLayout(this))
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    row_->setContentsMargins(2, 2, 2, 2);
    row_->setSpacing(1);
    // AddControl inserts just before this stretch, which relies on the stretch staying the last
    // item of the row.
    row_->addStretch(1);
}

void TKSToolbar::SetCaption(const std::string& caption)
{
    setWindowTitle(platform::toQString(caption));
}

std::string TKSToolbar::Caption() const
{
    return platform::fromQString(windowTitle());
}

void TKSToolbar::AddControl(QWidget* control)
{
    // Before the trailing stretch, so controls stay packed to the left.
    row_->insertWidget(row_->count() - 1, control);
}

TKSToolbarSep::TKSToolbarSep(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void TKSToolbarSep::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A dark line and a light line beside it form the groove; at the 8-pixel hint width they sit
    // at x 3 and 4.
    const int x = width() / 2 - 1;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(x, 2, x, height() - 3);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(x + 1, 2, x + 1, height() - 3);
}

TKSToolbarButton::TKSToolbarButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setIconSize({16, 16});
    connect(this, &QToolButton::clicked, this, [this] {
        if (OnClick)
            OnClick();
    });
}

void TKSToolbarButton::SetGroupIndex(int index)
{
    groupIndex_ = index;
    // Only an index above 0 makes the button checkable; 0 or a negative index leaves a plain push
    // button.
    setCheckable(index > 0);
}

void TKSToolbarButton::SetHint(const std::string& hint)
{
    setToolTip(platform::toQString(hint));
}

void TKSToolbarButton::SetDown(bool down)
{
    // Ungrouped buttons have no down state, so the call is ignored for them.
    if (groupIndex_ <= 0)
        return;
    setChecked(down);
    if (down)
        releaseGroup();
}

// Replaces QToolButton's own toggle on a click: an up button goes down and releases its group,
// while a down button stays down unless AllowAllUp.
void TKSToolbarButton::nextCheckState()
{
    if (groupIndex_ <= 0)
        return;
    if (!isChecked())
        SetDown(true);
    else if (allowAllUp_)
        SetDown(false);
}

void TKSToolbarButton::releaseGroup()
{
    // A group is bounded by the parent widget, so a button without a parent has no siblings to
    // release.
    if (!parentWidget())
        return;
    // No meta-object of its own, so siblings are told apart by dynamic_cast.
    for (QObject* child : parentWidget()->children()) {
        auto* other = dynamic_cast<TKSToolbarButton*>(child);
        if (other && other != this && other->groupIndex_ == groupIndex_)
            other->setChecked(false);
    }
}
