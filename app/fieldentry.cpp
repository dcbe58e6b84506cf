// Selecting a field's text when the focus enters it: after the event that
// brought the focus, since a click places the cursor (and drops any
// selection) only after the focus has arrived.
#include "fieldentry.h"

#include "hostui/controls.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {

class SelectOnEntry : public QObject {
public:
    explicit SelectOnEntry(QLineEdit* edit) : QObject(edit) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn)
            return false;
        // Coming back from another window or a popup menu is no entering:
        // what the user was typing stays as it was.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        QPointer<QLineEdit> edit = static_cast<QLineEdit*>(watched);
        QTimer::singleShot(0, edit, [edit] {
            if (edit && edit->hasFocus())
                edit->selectAll();
        });
        return false;
    }
};

} // namespace

void SelectTextOnEntry(hostui::Edit& edit)
{
    if (auto* line = qobject_cast<QLineEdit*>(edit.widget()))
        line->installEventFilter(new SelectOnEntry(line));
}
