// TKSPreviewForm: the key table. The window sees each key first; keys it
// handles are consumed, and with Ctrl held every key is.
#include "preview/previewform.h"

#include "hostui/controls_base.h"
#include "preview/preview.h"
#include "widgets/toolbar.h"

#include <QAction>

// Returns false without a report, so keys pass on to the focused control.
bool TKSPreviewForm::HandleKey(int key, int shift)
{
    if (!Report())
        return false;
    const bool ctrl = (shift & hostui::ssCtrl) != 0;
    TKSScrollBar& vertical = Preview->VertScrollBar();
    TKSScrollBar& horizontal = Preview->HorzScrollBar();
    // Arrow keys move by the bar's SmallChange times the preview's ScrollStep.
    const int lineStep = Preview->ScrollStep;
    switch (key) {
    case hostui::VK_UP:
        vertical.SetPosition(vertical.Position() - vertical.SmallChange() * lineStep);
        return true;
    case hostui::VK_DOWN:
        vertical.SetPosition(vertical.Position() + vertical.SmallChange() * lineStep);
        return true;
    case hostui::VK_LEFT:
        horizontal.SetPosition(horizontal.Position() - horizontal.SmallChange() * lineStep);
        return true;
    case hostui::VK_RIGHT:
        horizontal.SetPosition(horizontal.Position() + horizontal.SmallChange() * lineStep);
        return true;
    case hostui::VK_PRIOR:
        // Ctrl+PgUp and Ctrl+PgDn change the page through the buttons. Without Ctrl they scroll
        // one LargeChange.
        if (ctrl)
            btnPrev->Press();
        else
            vertical.SetPosition(vertical.Position() - vertical.LargeChange());
        return true;
    case hostui::VK_NEXT:
        if (ctrl)
            btnNext->Press();
        else
            vertical.SetPosition(vertical.Position() + vertical.LargeChange());
        return true;
    case hostui::VK_ESCAPE:
        // Escape is consumed even when Ctrl is held.
        BtnExit->Press();
        return true;
    default:
        break;
    }
    // Without Ctrl only F3 is consumed. All other keys go on to the control.
    if (!ctrl) {
        if (key == hostui::VK_F1 + 2) {  // F3
            Preview->FindNextFromCurrentPage();
            return true;
        }
        return false;
    }
    // With Ctrl every key is consumed, including ones not listed here.
    switch (key) {
    case hostui::VK_HOME: vertical.SetPosition(0); break;
    case hostui::VK_END: btnLast->Press(); break;
    case 'O': btnOpen->Press(); break;
    case 'S': btnSave->Press(); break;
    case 'F': btnFind->Press(); break;
    case 'P':
        // A disabled print button blocks both kinds of print. Alt+Ctrl+P prints only the current
        // page.
        if (btnPrint->isEnabled()) {
            if (shift & hostui::ssAlt)
                Preview->PrintCurrentPage();
            else
                btnPrint->Press();
        }
        break;
    case 'E':
        // buildMenu and PreparePopup hide this entry, so Ctrl+E does nothing now.
        if (itmEditPage->isVisible())
            itmEditPage->trigger();
        break;
    default: break;
    }
    return true;
}
