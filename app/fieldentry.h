// The main window's fields: entering one by Tab, Enter or a click selects its
// text, so that typing replaces it (the placeholder above all) instead of
// adding to it.
#pragma once

namespace hostui {
class Edit;
}

void SelectTextOnEntry(hostui::Edit& edit);
