// Arguments are UTF-8 text: bytes that are no character (a cut sequence, an
// encoded surrogate) are refused by the argument's name, never carried on as
// "?" or U+FFFD.
#pragma once

#include <string_view>

// True when the argument converts; otherwise prints
// "tabellomatics COMMAND: WHAT: why" and returns false (exit status 2).
bool ArgumentIsText(const char* command, std::string_view what, std::string_view utf8);
