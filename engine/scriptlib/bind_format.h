// Format's text formatting of an argument list: %[index:][-][width][.precision]
// followed by d, u, x, e, f, g, n, m, p or s ("%%" is a percent sign).
#pragma once

#include "script/values.h"

#include <span>
#include <vector>
#include <string>
#include <string_view>

// Width and precision may be "*" (taken from the next argument). A specifier
// without a matching argument, or with an argument of the wrong kind, raises
// EKSHostError "Format '<format>' invalid or incompatible with argument".
std::string formatArguments(std::string_view format, std::span<const Variant> args);

// The elements of an open array argument (an array literal; any other value
// is a list of itself). EKSHostError for an array of more than one dimension.
std::vector<Variant> openArrayElements(const Variant& value);
// Format's argument list: an open array of at most 33 elements.
std::vector<Variant> formatArgumentList(const Variant& value);
