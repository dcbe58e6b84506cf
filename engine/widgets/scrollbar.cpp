// TKSScrollBar: the clamped position over a platform scroll bar that only
// mirrors it, and the mapping of the platform's scroll requests.
#include "widgets/scrollbar.h"

#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

TKSScrollBar::TKSScrollBar(TKSScrollBarKind kind, QScrollBar* bar) : kind_(kind), bar_(bar)
{
    bar_->setFocusPolicy(Qt::NoFocus);
    QObject::connect(bar_, &QAbstractSlider::actionTriggered, bar_, [this](int action) { HandleAction(action); });
    syncBar();
}

void TKSScrollBar::SetMin(int min)
{
    min_ = min;
    syncBar();
}

void TKSScrollBar::SetMax(int max)
{
    max_ = max;
    syncBar();
}

void TKSScrollBar::SetSmallChange(int change)
{
    smallChange_ = change;
    syncBar();
}

void TKSScrollBar::SetLargeChange(int change)
{
    largeChange_ = change;
    syncBar();
}

void TKSScrollBar::SetPosition(int position)
{
    // The lower bound is applied last so that it wins for an empty range.
    const int clamped = std::max(min_, std::min(position, max_ - largeChange_));
    if (clamped == position_)
        return;
    position_ = clamped;
    syncBar();
    if (OnChange)
        OnChange(kind_);
}

void TKSScrollBar::HandleAction(int action)
{
    int target = position_;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: target = position_ - smallChange_; break;
    case QAbstractSlider::SliderSingleStepAdd: target = position_ + smallChange_; break;
    case QAbstractSlider::SliderPageStepSub: target = position_ - largeChange_; break;
    case QAbstractSlider::SliderPageStepAdd: target = position_ + largeChange_; break;
    case QAbstractSlider::SliderMove: target = bar_->sliderPosition(); break;
    case QAbstractSlider::SliderToMinimum: target = min_; break;
    case QAbstractSlider::SliderToMaximum: target = max_; break;
    default: return;
    }
    SetPosition(std::max(min_, std::min(target, max_)));
    // Whatever the platform bar computed for the action, ours is the position.
    bar_->setSliderPosition(position_);
}

void TKSScrollBar::syncBar()
{
    const QSignalBlocker block(bar_);
    bar_->setRange(min_, std::max(min_, max_ - largeChange_));
    bar_->setPageStep(std::max(largeChange_, 0));
    bar_->setSingleStep(std::max(smallChange_, 1));
    bar_->setValue(position_);
    bar_->setEnabled(max_ - largeChange_ > min_);
}
