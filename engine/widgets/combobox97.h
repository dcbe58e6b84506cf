// TKSComboBox97: a flat editable combo box for toolbars. Picking an item and
// pressing Enter on typed text are two separate events; typed text is never
// added to the items.
#pragma once

#include <QComboBox>

#include <functional>
#include <string>
#include <vector>

class TKSComboBox97 : public QComboBox {
public:
    explicit TKSComboBox97(QWidget* parent = nullptr);

    // Items and text are GBK.
    void SetItems(const std::vector<std::string>& items);
    int ItemIndex() const { return currentIndex(); }
    // -1 selects nothing and keeps the text.
    void SetItemIndex(int index);
    std::string Text() const;
    // Shows the text; selects the item with exactly that text, or none.
    void SetText(const std::string& text);
    void SetHint(const std::string& hint);

    // The user picked an item from the list.
    std::function<void(int index)> OnSelect;
    // The user pressed Enter in the edit part.
    std::function<void()> OnEnter;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
