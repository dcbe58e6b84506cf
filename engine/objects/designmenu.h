// Entries an object adds to the designer's context menu: check entries for
// options a person toggles often. The objects know nothing of widgets, so the
// menu is a plain list the designer turns into its own menu.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct TKSDesignMenuEntry {
    std::string caption;  // GBK
    bool checked = false;
    bool enabled = true;
    std::function<void()> toggle;  // flips the option on the object
};

using TKSDesignMenu = std::vector<TKSDesignMenuEntry>;
