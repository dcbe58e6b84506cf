// Filter texts of datasets ("Filter"): conditions on the current row's fields
// such as  city = 'Beijing*' and (qty >= 10 or note is null).
#pragma once

#include "data/dataset.h"

#include <cstdint>
#include <string_view>

namespace data {

// Filter options as bits of a set (foCaseInsensitive bit 0, foNoPartialCompare bit 1).
enum FilterOption : std::uint32_t { foCaseInsensitive = 1, foNoPartialCompare = 2 };

// The row test of a filter text: comparisons (= <> < > <= >=) of field names
// (plain or in [brackets]), quoted texts, numbers and Null; "is [not] null";
// and, or, not and parentheses. A quoted text ending in "*" compared with "="
// or "<>" matches as a prefix unless foNoPartialCompare is set. A comparison
// with a null field value is false. An empty text accepts every row.
// DataSetError for a text that does not parse; the test raises DataSetError
// for a field the dataset does not have.
DataSet::RowFilter compileFilter(std::string_view text, std::uint32_t options);

} // namespace data
