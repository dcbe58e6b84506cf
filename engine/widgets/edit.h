// TKSEdit: a small single-line edit for toolbars (the preview's page box),
// reporting Enter.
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
