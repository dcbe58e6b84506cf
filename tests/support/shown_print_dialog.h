// The print dialog a test has opened, found once it shows: a modal dialog
// runs its own event loop, so the test acts on it from a timer.
#pragma once

#include "objectmodel/component.h"
#include "print/dialogs/printdialog.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace testdialogs {

inline TKSPrintDialogForm* shownPrintDialog()
{
    for (objectmodel::Component* component : objectmodel::screen::components())
        if (auto* dialog = dynamic_cast<TKSPrintDialogForm*>(component);
            dialog && dialog->widget() && dialog->widget()->isVisible())
            return dialog;
    return nullptr;
}

// Runs `act` on the print dialog as soon as it is shown (polling every 10 ms,
// `tries` times at most). The flag it answers turns true once the watcher has
// acted or given up, so a test can wait for that instead of for a fixed time.
inline std::shared_ptr<const bool> whenPrintDialogShown(std::function<void(TKSPrintDialogForm&)> act, int tries = 500)
{
    auto finished = std::make_shared<bool>(false);
    struct Watch {
        static void next(std::function<void(TKSPrintDialogForm&)> act, int tries, std::shared_ptr<bool> finished)
        {
            QTimer::singleShot(10, [act = std::move(act), tries, finished]() mutable {
                if (TKSPrintDialogForm* dialog = shownPrintDialog()) {
                    act(*dialog);
                    *finished = true;
                } else if (tries > 0) {
                    next(std::move(act), tries - 1, finished);
                } else {
                    *finished = true;
                }
            });
        }
    };
    Watch::next(std::move(act), tries, finished);
    return finished;
}

} // namespace testdialogs
