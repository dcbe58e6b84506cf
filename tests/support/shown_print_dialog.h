// The print dialog a test has opened, found once it shows: a modal dialog
// runs its own event loop, so the test acts on it from a timer.
#pragma once

#include "objectmodel/component.h"
#include "print/dialogs/printdialog.h"

#include <QTimer>
#include <QWidget>

#include <functional>

namespace testdialogs {

inline TKSPrintDialogForm* shownPrintDialog()
{
    for (objectmodel::Component* component : objectmodel::screen::components())
        if (auto* dialog = dynamic_cast<TKSPrintDialogForm*>(component);
            dialog && dialog->widget() && dialog->widget()->isVisible())
            return dialog;
    return nullptr;
}

// Runs `act` on the print dialog as soon as it is shown (polling every 10 ms).
inline void whenPrintDialogShown(std::function<void(TKSPrintDialogForm&)> act, int tries = 500)
{
    QTimer::singleShot(10, [act = std::move(act), tries]() mutable {
        if (TKSPrintDialogForm* dialog = shownPrintDialog())
            act(*dialog);
        else if (tries > 0)
            whenPrintDialogShown(std::move(act), tries - 1);
    });
}

} // namespace testdialogs
