// Preview windows in tests: the print button opens the preview modally, so a
// test arranges beforehand what happens once the window is up (look at it,
// then close it), and never waits on a modal loop of its own; or it shows the
// report's pages in a window that is not modal.
#pragma once

#include "core/report.h"
#include "objectmodel/component.h"
#include "preview/previewform.h"

#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace preview_windows {

// The preview window shown last; null when none is shown.
inline TKSPreviewForm* shownPreview()
{
    const auto& windows = objectmodel::screen::components();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (auto* form = dynamic_cast<TKSPreviewForm*>(*it); form && form->widget() && form->widget()->isVisible())
            return form;
    return nullptr;
}

// Shows the report's prepared pages in a preview window that is not modal;
// the window once it is on screen, null when it did not come up.
inline TKSPreviewForm* showModeless(TKSReport& report)
{
    report.ModalPreview = false;
    report.ShowPreparedReport();
    TKSPreviewForm* form = shownPreview();
    if (form && !QTest::qWaitForWindowExposed(form->widget()))
        return nullptr;
    return form;
}

// Polls until a preview window is shown, lets `inspect` look at it and
// closes it with its exit button. Gives up after `tries` polls of 10 ms.
inline void whenShown(std::function<void(TKSPreviewForm&)> inspect, int tries = 1000)
{
    QTimer::singleShot(tries == 1000 ? 0 : 10, [inspect = std::move(inspect), tries]() mutable {
        TKSPreviewForm* form = shownPreview();
        if (!form) {
            if (tries > 0)
                whenShown(std::move(inspect), tries - 1);
            return;
        }
        if (inspect)
            inspect(*form);
        form->ExitClick();
    });
}

// The next preview window is closed as soon as it is shown.
inline void closeWhenShown()
{
    whenShown({});
}

} // namespace preview_windows
