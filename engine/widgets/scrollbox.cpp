// TKSScrollBox: the viewport and its two bars in a grid; bar changes become
// the box's scroll event.
#include "widgets/scrollbox.h"

#include <QGridLayout>
#include <QScrollBar>

TKSScrollBox::TKSScrollBox(QWidget* parent) : QWidget(parent), viewport_(new QWidget(this))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto* vbar = new QScrollBar(Qt::Vertical, this);
    auto* hbar = new QScrollBar(Qt::Horizontal, this);
    grid->addWidget(viewport_, 0, 0);
    grid->addWidget(vbar, 0, 1);
    grid->addWidget(hbar, 1, 0);
    horizontal_ = std::make_unique<TKSScrollBar>(kssbHorizontal, hbar);
    vertical_ = std::make_unique<TKSScrollBar>(kssbVertical, vbar);
    auto raise = [this](TKSScrollBarKind kind) {
        if (OnScroll)
            OnScroll(kind);
    };
    horizontal_->OnChange = raise;
    vertical_->OnChange = raise;
}

TKSScrollBox::~TKSScrollBox() = default;
