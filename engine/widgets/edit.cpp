// TKSEdit: QLineEdit with GBK text and an Enter event; it takes the focus
// only when clicked, so toolbar keys keep going to the window.
#include "widgets/edit.h"

#include "platform/qtext.h"

TKSEdit::TKSEdit(QWidget* parent) : QLineEdit(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (OnEnter)
            OnEnter();
    });
}

std::string TKSEdit::Text() const
{
    return platform::fromQString(text());
}

void TKSEdit::SetText(const std::string& text)
{
    setText(platform::toQString(text));
}
