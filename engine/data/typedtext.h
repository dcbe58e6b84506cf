// The typed value of a text read from a data file: whole numbers, decimal
// numbers and ISO dates become numbers and dates, everything else stays text.
#pragma once

#include "values/variant.h"

#include <string>
#include <string_view>

namespace data {

// "42" and "-7" give integers (Int64 beyond 32 bits); "3.25", "-0.5" and
// "1.5e3" floating-point numbers; "2024-03-01" a date and "2024-03-01 08:30"
// or "2024-03-01T08:30:15" a date-time. The decimal separator is always ".".
// Texts that merely look numeric stay texts: leading zeros ("007"), a plus
// sign, blanks around the digits, more than 18 digits, impossible dates.
values::Variant typedTextValue(std::string text);

// Only the date and date-time forms of typedTextValue; other texts stay texts.
values::Variant dateTextValue(std::string text);

} // namespace data
