// Radio buttons, list boxes and static texts: property tables and the
// widgets behind them.
#include "scriptforms/controls_extra.h"

#include "platform/qtext.h"

#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>

using objectmodel::ClassInfo;

// --- TKSRadioButton --------------------------------------------------------------

const ClassInfo& TKSRadioButton::staticClassInfo()
{
    // TRadioButton takes WinControl's table plus the tab properties. Checked defaults to false.
    static const ClassInfo info =
        hostui::withTabProperties(ClassInfo::define<TKSRadioButton>("TRadioButton", &WinControl::staticClassInfo()))
            .prop("Caption", &TKSRadioButton::caption, &TKSRadioButton::setCaption).type("TCaption")
            .prop("Checked", &TKSRadioButton::checked, &TKSRadioButton::setChecked).byDefault(false)
            .event("OnClick", "TNotifyEvent", &TKSRadioButton::onClick);
    return info;
}

TKSRadioButton::TKSRadioButton(Component* owner) : WinControl(owner, new QRadioButton, graphics::clBtnFace, true)
{
    setBounds(0, 0, 113, 17);
    // OnClick fires only when the button turns on. A script's setChecked(true) on an unchecked
    // button fires it too, while unchecking or re-checking an already checked button does not.
    QObject::connect(button(), &QRadioButton::toggled, button(), [this](bool on) {
        if (on)
            fire(onClick);
    });
}

// The static_cast holds because the constructor gave WinControl a QRadioButton. The accessors
// below check for a null widget before using it.
QRadioButton* TKSRadioButton::button() const { return static_cast<QRadioButton*>(widget()); }

std::string TKSRadioButton::caption() const { return button() ? platform::fromQString(button()->text()) : std::string(); }

void TKSRadioButton::setCaption(const std::string& caption)
{
    if (button())
        button()->setText(platform::toQString(caption));
}

bool TKSRadioButton::checked() const { return button() && button()->isChecked(); }

void TKSRadioButton::setChecked(bool checked)
{
    if (button())
        button()->setChecked(checked);
}

// --- TKSListBox -------------------------------------------------------------------

const ClassInfo& TKSListBox::staticClassInfo()
{
    static const ClassInfo info =
        hostui::withTabProperties(ClassInfo::define<TKSListBox>("TListBox", &WinControl::staticClassInfo()))
            .prop("Color", &TKSListBox::color, &TKSListBox::setColor).type("TColor").byDefault(graphics::clWindow)
            .object("Items", objectmodel::Strings::staticClassInfo(), &TKSListBox::items, &TKSListBox::setItems)
            .prop("ItemIndex", &TKSListBox::itemIndex, &TKSListBox::setItemIndex).notStored()
            .event("OnClick", "TNotifyEvent", &TKSListBox::onClick);
    return info;
}

TKSListBox::TKSListBox(Component* owner) : WinControl(owner, new QListWidget, graphics::clWindow, true)
{
    // Every change to the string list rebuilds the widget's rows, whether it comes from setItems
    // or from editing Items directly.
    items_.onChange = [this] { applyItems(); };
    setBounds(0, 0, 121, 97);
    // currentRowChanged also fires when setItemIndex moves the selection, so script changes raise
    // OnClick as well. applyItems blocks the signal while it rebuilds.
    QObject::connect(list(), &QListWidget::currentRowChanged, list(), [this] { fire(onClick); });
}

QListWidget* TKSListBox::list() const { return static_cast<QListWidget*>(widget()); }

void TKSListBox::applyItems()
{
    if (!list())
        return;
    // The selection stays on its row while the row exists.
    const int selected = list()->currentRow();
    // Blocking signals keeps clear and refill from firing OnClick.
    const QSignalBlocker quiet(list());
    list()->clear();
    for (const std::string& item : items_.lines())
        list()->addItem(platform::toQString(item));
    // Example: row 4 selected, new list of 3 lines: 4 < 3 fails, so the selection stays cleared
    // after clear. A previous -1 passes the test and sets -1 again.
    if (selected < list()->count())
        list()->setCurrentRow(selected);
}

// Returns -1 both when there is no widget and when no row is selected.
int TKSListBox::itemIndex() const { return list() ? list()->currentRow() : -1; }

void TKSListBox::setItemIndex(int index)
{
    // An out-of-range index clears the selection instead of failing: setItemIndex(5) on 3 items
    // sets row -1. That still fires OnClick if a row was selected.
    if (list())
        list()->setCurrentRow(index >= 0 && index < list()->count() ? index : -1);
}

int TKSListBox::topIndex() const
{
    // The item at viewport point (0, 0) is the first visible row. An empty list, or no widget,
    // gives 0.
    const QListWidgetItem* top = list() ? list()->itemAt(0, 0) : nullptr;
    return top ? list()->row(top) : 0;
}

void TKSListBox::setTopIndex(int index)
{
    // Indexes outside 0..count-1 are ignored. A valid one is scrolled to the top of the view.
    if (list() && index >= 0 && index < list()->count())
        list()->scrollToItem(list()->item(index), QAbstractItemView::PositionAtTop);
}

int TKSListBox::itemAt(int x, int y) const
{
    const QListWidgetItem* item = list() ? list()->itemAt(x, y) : nullptr;
    return item ? list()->row(item) : -1;
}

graphics::Rect TKSListBox::itemRect(int index) const
{
    if (!list() || index < 0 || index >= list()->count())
        return {};
    const QRect r = list()->visualItemRect(list()->item(index));
    // QRect's right and bottom are inclusive, so 1 is added to each. Example: a row at top 0 and
    // 16 high has bottom() 15 and is returned with bottom 16.
    return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

// --- TKSStaticText ----------------------------------------------------------------

const ClassInfo& TKSStaticText::staticClassInfo()
{
    // Unlike the other two classes, TStaticText gets no tab properties, only Caption.
    static const ClassInfo info =
        ClassInfo::define<TKSStaticText>("TStaticText", &WinControl::staticClassInfo())
            .prop("Caption", &TKSStaticText::caption, &TKSStaticText::setCaption).type("TCaption");
    return info;
}

TKSStaticText::TKSStaticText(Component* owner) : WinControl(owner, new QLabel, graphics::clBtnFace, false)
{
    label()->setFrameShape(QFrame::NoFrame);
    setBounds(0, 0, 65, 17);
}

QLabel* TKSStaticText::label() const { return static_cast<QLabel*>(widget()); }

std::string TKSStaticText::caption() const { return label() ? platform::fromQString(label()->text()) : std::string(); }

void TKSStaticText::setCaption(const std::string& caption)
{
    if (label())
        label()->setText(platform::toQString(caption));
}
