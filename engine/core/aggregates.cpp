// The aggregate store of data bands and the scan for aggregate calls.
#include "core/aggregates.h"

#include "core/report.h"
#include "core/report_error.h"
#include "expr/exprtext.h"
#include "platform/gbk.h"
#include "values/textutil.h"

#include <algorithm>

using values::Variant;

namespace aggregates {

namespace {

// Start value for MIN, so any ordinary first value is below it and replaces it; every other kind
// starts at 0.
constexpr double kMinStart = 1e300;

Variant startValue(int kind) { return kind == ksakMin ? Variant(kMinStart) : Variant(0); }

bool isLess(const Variant& a, const Variant& b) { return values::compare(values::VarCompare::Less, a, b); }

// The value of a call's expression for the current row; Null counts 0.
Variant rowValue(TKSAggregate& a, TKSReport& report)
{
    // The converted form is cached on the aggregate at first use, so later rows only evaluate it.
    if (a.Converted.empty())
        a.Converted = report.ConvertExpression(a.Expression);
    const Variant v = report.EvaluateConverted(a.Converted);
    // Null and empty count as 0, so they add nothing to a sum, but MAX and MIN compare them as 0.
    return v.isNull() || v.isEmpty() ? Variant(0) : v;
}

void add(TKSAggregate& a, const Variant& v)
{
    switch (a.Kind) {
    case ksakCount:
        a.Value = a.Value + Variant(1);
        break;
    case ksakMax:
        if (isLess(a.Value, v))
            a.Value = v;
        break;
    case ksakMin:
        if (isLess(v, a.Value))
            a.Value = v;
        break;
    default:
        a.Value = a.Value + v;
        break;
    }
}

const char* kindName(int kind)
{
    // Indexed by kind - ksakAvg, so these names must follow the order of the kinds from ksakAvg to
    // ksakSum; a kind outside that range gives ?.
    static const char* names[] = {"AVG", "COUNT", "MAX", "MIN", "SUM"};
    return kind >= ksakAvg && kind <= ksakSum ? names[kind - ksakAvg] : "?";
}

// Per-column copies of the column templates, made when a column first prints.
void addColumnCopies(TKSBand& data, int column)
{
    // The size is taken first, so copies pushed below are not visited as templates; only entries
    // with Column 0 are templates.
    const std::size_t templates = data.Aggregates.size();
    for (std::size_t i = 0; i < templates; ++i) {
        if (data.Aggregates[i].Column != 0)
            continue;
        TKSAggregate copy = data.Aggregates[i];
        copy.Column = column;
        copy.Key = Key(column, copy.BandName, copy.Kind, copy.Expression, copy.Flag);
        // A copy whose key already exists is skipped, so a column's copies are added only the
        // first time it prints.
        if (Find(data, copy.Key))
            continue;
        // A MIN starts above every value in a new column too.
        copy.Value = startValue(copy.Kind);
        data.Aggregates.push_back(std::move(copy));
    }
}

} // namespace

// Each field is followed by \x01, and a column below 0 leaves out the column prefix. Key(2,
// "Footer", k, "[x]", "") gives 2, Footer, one byte holding k, [x] and an empty flag, each
// followed by \x01.
std::string Key(int column, std::string_view band, int kind, std::string_view expression, std::string_view flag)
{
    std::string key;
    if (column >= 0)
        key = std::to_string(column) + '\x01';
    key.append(band).append(1, '\x01');
    key.append(1, static_cast<char>(kind)).append(1, '\x01');
    key.append(expression).append(1, '\x01');
    key.append(flag).append(1, '\x01');
    return key;
}

void Register(TKSBand& data, TKSBand& shown, bool crossColumn, int kind, const std::string& expression,
              const std::string& flag)
{
    // Cross-column calls become column templates (Column 0); the others get -1 and accumulate on
    // plain passes.
    const int column = crossColumn ? 0 : -1;
    std::string key = Key(column, shown.Name(), kind, expression, flag);
    // The data band is linked once as a source of the shown band, so Reset can reach its
    // aggregates. The link is kept even when the call below is already registered.
    if (std::find(shown.AggregateSources.begin(), shown.AggregateSources.end(), &data) == shown.AggregateSources.end())
        shown.AggregateSources.push_back(&data);
    if (Find(data, key))
        return;
    data.Aggregates.push_back({std::move(key), column, shown.Name(), kind, expression, flag, {}, startValue(kind)});
}

const TKSAggregate* Find(const TKSBand& data, std::string_view key)
{
    for (const TKSAggregate& a : data.Aggregates)
        if (a.Key == key)
            return &a;
    return nullptr;
}

void Accumulate(TKSBand& data, int column, TKSReport& report)
{
    // Nothing is accumulated or counted while blank rows are appended. A band without aggregates
    // still counts its rows on a plain pass (column below 0).
    if (report.AppendBlanking() || data.Aggregates.empty()) {
        if (column < 0 && !report.AppendBlanking())
            ++data.AggregateRows;
        return;
    }
    if (column > 0)
        addColumnCopies(data, column);
    const std::string* previous = nullptr;
    Variant previousValue;
    for (TKSAggregate& a : data.Aggregates) {
        // A plain pass handles only aggregates with a negative Column; a column pass handles only
        // those of that exact column.
        if (column < 0 ? a.Column >= 0 : a.Column != column)
            continue;
        Variant v;
        if (a.Kind != ksakCount) {
            // Calls over the same expression share one evaluation.
            if (!previous || *previous != a.Expression)
                previousValue = rowValue(a, report);
            previous = &a.Expression;
            v = previousValue;
        }
        // On an invisible data band the value is still evaluated, but it is added only to calls
        // whose trimmed flag is 1.
        if (!data.Visible && exprtext::trimmed(a.Flag) != "1")
            continue;
        try {
            add(a, v);
        } catch (const values::VariantError& e) {
            throw EKSReportError(std::string(kindName(a.Kind)) + "(" + a.Expression + ") in " + a.BandName + ": "
                                 + e.what());
        }
    }
    if (column < 0)
        ++data.AggregateRows;
}

void Reset(TKSBand& shown)
{
    // Only the aggregates shown on this band restart (names compared ignoring case), yet each
    // source band's row count goes to 0 as a whole.
    for (TKSBand* data : shown.AggregateSources) {
        for (TKSAggregate& a : data->Aggregates)
            if (platform::compareTextIgnoreCase(a.BandName, shown.Name()) == 0)
                a.Value = startValue(a.Kind);
        data->AggregateRows = 0;
    }
}

void Restart(TKSBand& data)
{
    // Unlike Reset, restarts every aggregate of the band, whichever band shows it.
    for (TKSAggregate& a : data.Aggregates)
        a.Value = startValue(a.Kind);
    data.AggregateRows = 0;
}

} // namespace aggregates

TAggregateFunctionsSplitter::TAggregateFunctionsSplitter(const TKSVariables* variables)
{
    FunctionNames = {"AVG", "COUNT", "MAX", "MIN", "SUM"};
    Variables = variables;
}

namespace {

// The first "[" at or after `from`, stepping over whole GBK characters.
std::size_t findOpening(const std::string& text, std::size_t from)
{
    // Stepping by charLength moves over whole GBK characters, so a second byte equal to '[' is not
    // taken for a bracket.
    for (std::size_t p = from; p < text.size(); p += platform::charLength(text, p))
        if (text[p] == '[')
            return p;
    return std::string::npos;
}

} // namespace

void TAggregateFunctionsSplitter::Scan(const TKSView& view)
{
    for (const std::string& line : view.Memo) {
        for (std::size_t p = findOpening(line, 0); p != std::string::npos;) {
            const std::size_t close = exprtext::findMatchingBracket(line, p);
            // An unmatched bracket ends the scan of this line only; the following lines are still
            // scanned.
            if (close == exprtext::npos)
                break;
            std::string expression(1, '[');  // appended, not "[" + ..., which GCC 12 warns of wrongly
            expression.append(line, p + 1, close - p - 1).append(1, ']');
            // The expression keeps its outer brackets, and scanning resumes after the closing one,
            // so brackets nested inside are not scanned again.
            Split(expression);
            p = findOpening(line, close + 1);
        }
    }
}
