// What the engine needs to know of the running application object: whether
// windows can be made, where the program lives, and its teardown.
#pragma once

#include <string>

namespace platform {

// A widget application exists, so windows can be created.
bool widgetApplicationExists();
// The program's folder in GBK with native separators (the current folder
// when no application object exists).
std::string applicationDirectory();
// Runs `routine` while the application object is torn down, before its
// widgets are destroyed.
void atApplicationTeardown(void (*routine)());

} // namespace platform
