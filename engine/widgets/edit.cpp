// TKSEdit: QLineEdit with GBK text and an Enter event.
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
