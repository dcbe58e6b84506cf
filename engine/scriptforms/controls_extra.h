// Standard controls that only script windows use: radio buttons, list boxes
// and static texts, each a thin wrapper of one Qt widget.
#pragma once

#include "hostui/controls_base.h"
#include "objectmodel/reflection_strings.h"

class QListWidget;
class QRadioButton;
class QLabel;

// A radio button ("TRadioButton"); buttons with one parent exclude each other.
class TKSRadioButton : public platform::WinControl {
public:
    TK_CLASS_INFO
    explicit TKSRadioButton(platform::Component* owner = nullptr);
    std::string caption() const;
    void setCaption(const std::string& caption);
    bool checked() const;
    void setChecked(bool checked);
    platform::MethodValue onClick;

private:
    QRadioButton* button() const;
};

// A list of texts with one selected item ("TListBox").
class TKSListBox : public platform::WinControl {
public:
    TK_CLASS_INFO
    explicit TKSListBox(platform::Component* owner = nullptr);
    platform::Strings* items() const { return &items_; }
    void setItems(platform::Strings* items) { items_.assign(*items); }
    int itemIndex() const;
    void setItemIndex(int index);
    int topIndex() const;
    void setTopIndex(int index);
    // The item under a point of the control, -1 when none.
    int itemAt(int x, int y) const;
    platform::Rect itemRect(int index) const;
    QListWidget* list() const;
    platform::MethodValue onClick;

private:
    void applyItems();
    mutable platform::StringList items_;
};

// A caption in a frame of its own ("TStaticText").
class TKSStaticText : public platform::WinControl {
public:
    TK_CLASS_INFO
    explicit TKSStaticText(platform::Component* owner = nullptr);
    std::string caption() const;
    void setCaption(const std::string& caption);

private:
    QLabel* label() const;
};
