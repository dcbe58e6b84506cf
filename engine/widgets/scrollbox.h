// TKSScrollBox: a client area with a horizontal and a vertical TKSScrollBar.
// The box does not move its contents; its owner scrolls them on OnScroll.
#pragma once

#include "widgets/scrollbar.h"

#include <QWidget>

#include <functional>
#include <memory>

class TKSScrollBox : public QWidget {
public:
    explicit TKSScrollBox(QWidget* parent = nullptr);
    ~TKSScrollBox() override;

    TKSScrollBar& HorzScrollBar() { return *horizontal_; }
    TKSScrollBar& VertScrollBar() { return *vertical_; }
    // The area inside the bars, where the owner puts its contents.
    QWidget* Viewport() const { return viewport_; }
    int ClientWidth() const { return viewport_->width(); }
    int ClientHeight() const { return viewport_->height(); }

    // Raised with the bar's kind whenever a bar's position changed.
    std::function<void(TKSScrollBarKind)> OnScroll;

private:
    QWidget* viewport_;
    std::unique_ptr<TKSScrollBar> horizontal_;
    std::unique_ptr<TKSScrollBar> vertical_;
};
