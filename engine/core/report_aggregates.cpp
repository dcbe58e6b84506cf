// TKSReport: the aggregate functions AVG, COUNT, MAX, MIN and SUM: registered
// with a data band while a page is prepared, read from that band's store
// while a total's text is expanded.
#include "core/aggregates.h"
#include "core/report.h"

#include "expr/exprtext.h"
#include "objects/band.h"
#include "objects/view.h"
#include "values/textutil.h"

using values::Variant;

namespace {

// An argument as written (a value's text when the parser hands values).
std::string argumentText(const TKSArguments& arguments, int i)
{
    const Variant& a = arguments[static_cast<std::size_t>(i)];
    return a.isNull() || a.isEmpty() ? std::string() : a.toString();
}

// A band name argument: blanks and enclosing single quotes are not part of it.
std::string bandNameOf(std::string text)
{
    std::string_view name = exprtext::trimmed(text);
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'')
        name = name.substr(1, name.size() - 2);
    return std::string(exprtext::trimmed(name));
}

} // namespace

Variant TKSReport::EvaluateConverted(TKSReportView& view, std::string_view converted)
{
    currentView_ = &view;
    return parser_.Calc(converted);
}

bool TKSReport::CalcAggregate(TKSParser& /*parser*/, int kind, TKSArguments& arguments, Variant& result)
{
    result = Variant();
    const bool count = kind == ksakCount;
    const std::string expression = count ? std::string() : argumentText(arguments, 0);
    const std::string bandName = bandNameOf(argumentText(arguments, count ? 0 : 1));
    const std::string flag = argumentText(arguments, count ? 1 : 2);
    if (AggregateData) {
        auto* shown = dynamic_cast<TKSBand*>(CurBand);
        const bool totalsThisBand = bandName.empty() ? !AggregateDefault || AggregateDefault == AggregateData
                                                     : namesEqual(bandName, AggregateData->Name());
        if (!shown || !totalsThisBand)
            return true;
        aggregates::Register(*AggregateData, *shown, AggregateColumn == 0, kind, expression, flag);
        return true;
    }
    auto* holder = currentView_ ? dynamic_cast<TKSBand*>(currentView_->ParentBand) : nullptr;
    if (!holder)
        return true;
    const std::string key = aggregates::Key(AggregateColumn, holder->Name(), kind, expression, flag);
    // The data band registered last answers first, as a single link would.
    for (auto it = holder->AggregateSources.rbegin(); it != holder->AggregateSources.rend(); ++it)
        if (const TKSAggregate* a = aggregates::Find(**it, key)) {
            const TKSBand* source = *it;
            if (kind != ksakAvg)
                result = a->Value;
            else
                result = source->AggregateRows == 0 ? Variant(0) : a->Value / Variant(source->AggregateRows);
            break;
        }
    return true;
}
