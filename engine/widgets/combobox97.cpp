// TKSComboBox97: Qt's editable combo box without insertion or completion,
// so that typed text is only read, never turned into an item.
#include "widgets/combobox97.h"

#include "platform/qtext.h"

#include <QKeyEvent>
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
    // Enter is taken from the edit part directly: the combo box would pass
    // the key on to the edit again and report it twice.
    lineEdit()->installEventFilter(this);
}

bool TKSComboBox97::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (OnEnter)
                OnEnter();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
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
