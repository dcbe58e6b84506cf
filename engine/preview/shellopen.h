// Opening a document or address with the desktop's handler (hyperlinks of
// report objects), with a hook that takes the request instead.
#pragma once

#include <functional>
#include <string>

// Text is GBK; answers whether the desktop accepted it.
bool ShellOpen(const std::string& target);
// Tests: the hook receives every request instead; empty restores the desktop.
void SetShellOpenHook(std::function<void(const std::string&)> hook);
