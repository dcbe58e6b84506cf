// The main window's fields: entering one by Tab, Enter or a click selects its
// text, so that typing replaces it (the placeholder above all) instead of
// adding to it.
#pragma once

namespace platform {
class Edit;
}

void SelectTextOnEntry(platform::Edit& edit);
