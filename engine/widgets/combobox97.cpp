// TKSComboBox97: Qt's editable combo box without insertion or completion,
// so that typed text is only read, never turned into an item.
#include "widgets/combobox97.h"

#include "platform/qtext.h"

#include <QLineEdit>

TKSComboBox97::TKSComboBox97(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (OnSelect)
            OnSelect(index);
    });
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (OnEnter)
            OnEnter();
    });
}

void TKSComboBox97::SetItems(const std::vector<std::string>& items)
{
    clear();
    for (const std::string& item : items)
        addItem(platform::toQString(item));
}

void TKSComboBox97::SetItemIndex(int index)
{
    if (index < 0 || index >= count()) {
        const QString text = currentText();
        setCurrentIndex(-1);
        setEditText(text);
        return;
    }
    setCurrentIndex(index);
}

std::string TKSComboBox97::Text() const
{
    return platform::fromQString(currentText());
}

void TKSComboBox97::SetText(const std::string& text)
{
    const QString q = platform::toQString(text);
    setCurrentIndex(findText(q, Qt::MatchExactly));
    setEditText(q);
}

void TKSComboBox97::SetHint(const std::string& hint)
{
    setToolTip(platform::toQString(hint));
}
