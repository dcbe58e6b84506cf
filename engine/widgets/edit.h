// TKSEdit: a small flat single-line edit for toolbars, reporting Enter.
#pragma once

#include <QLineEdit>

#include <functional>
#include <string>

class TKSEdit : public QLineEdit {
public:
    explicit TKSEdit(QWidget* parent = nullptr);

    // GBK text.
    std::string Text() const;
    void SetText(const std::string& text);

    // The user pressed Enter.
    std::function<void()> OnEnter;
};
