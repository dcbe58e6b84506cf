// Standard controls that only script windows use: radio buttons, list boxes
// and static texts, each a thin wrapper of one Qt widget.
#pragma once

#include "hostui/controls_base.h"
#include "objectmodel/reflection_strings.h"

class QListWidget;
class QRadioButton;
class QLabel;

// A radio button ("TRadioButton"); buttons with one parent exclude each other.
class TKSRadioButton : public hostui::WinControl {
public:
    TK_CLASS_INFO
    explicit TKSRadioButton(objectmodel::Component* owner = nullptr);
    std::string caption() const;
    void setCaption(const std::string& caption);
    bool checked() const;
    void setChecked(bool checked);
    objectmodel::MethodValue onClick;

private:
    QRadioButton* button() const;
};

// A list of texts with one selected item ("TListBox").
class TKSListBox : public hostui::WinControl {
public:
    TK_CLASS_INFO
    explicit TKSListBox(objectmodel::Component* owner = nullptr);
    objectmodel::Strings* items() const { return &items_; }
    void setItems(objectmodel::Strings* items) { items_.assign(*items); }
    int itemIndex() const;
    void setItemIndex(int index);
    int topIndex() const;
    void setTopIndex(int index);
    // The item under a point of the control, -1 when none.
    int itemAt(int x, int y) const;
    graphics::Rect itemRect(int index) const;
    QListWidget* list() const;
    objectmodel::MethodValue onClick;

private:
    void applyItems();
    mutable objectmodel::StringList items_;
};

// A caption in a frame of its own ("TStaticText").
class TKSStaticText : public hostui::WinControl {
public:
    TK_CLASS_INFO
    explicit TKSStaticText(objectmodel::Component* owner = nullptr);
    std::string caption() const;
    void setCaption(const std::string& caption);

private:
    QLabel* label() const;
};
