// The aggregate store of data bands: keys of registered calls, registration,
// accumulation per printed row (and per cross column), reading and resets;
// and the scan that finds aggregate calls in the texts of a band's objects.
#pragma once

#include "expr/functionsplitter.h"
#include "objects/band.h"

#include <string>
#include <string_view>

class TKSReport;

namespace aggregates {

// band part 01 kind 01 expression 01 flag 01; a cross column (0 for the
// template of every column) goes first with its own 01.
std::string Key(int column, std::string_view band, int kind, std::string_view expression, std::string_view flag);
// Registers a call of `shown`'s objects with `data` (once per key) and links
// `shown` to `data`. A band may show totals of several data bands.
void Register(TKSBand& data, TKSBand& shown, bool crossColumn, int kind, const std::string& expression,
              const std::string& flag);
const TKSAggregate* Find(const TKSBand& data, std::string_view key);
// A printed row of `data` (column -1) or its cross column n: every matching
// call's expression is evaluated and accumulated; rows count when `data` is
// visible or the call's flag is "1". Nothing while blank rows are appended.
void Accumulate(TKSBand& data, int column, TKSReport& report);
// After `shown` printed: the totals it shows start again, and so does the
// row counter of its data band.
void Reset(TKSBand& shown);
// Every total of `data` back to its start (a new pass).
void Restart(TKSBand& data);

} // namespace aggregates

// Finds the AVG, COUNT, MAX, MIN and SUM calls in the bracketed parts of a
// text object, also inside the dictionary's expression variables.
class TAggregateFunctionsSplitter : public TKSFunctionSplitter {
public:
    explicit TAggregateFunctionsSplitter(const TKSVariables* variables);
    void Scan(const TKSView& view);
};
