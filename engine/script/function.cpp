// TKSInterpreterFunction: the statement runner's life cycle. Statements run
// while they are parsed; branches not taken are skipped token by token
// (function_skip.cpp), which must know every statement form.
#include "script/function.h"

#include <algorithm>

TKSInterpreterFunction::TKSInterpreterFunction() = default;

TKSInterpreterFunction::~TKSInterpreterFunction()
{
    for (auto& event : events_)
        event->owner = nullptr;  // bound host properties outlive us: their events go quiet
}

void TKSInterpreterFunction::reset()
{
    TKSInterpreterExpression::reset();
    breakFlag_ = continueFlag_ = exitFlag_ = false;
    frameDepth_ = 0;
    locals_ = nullptr;
    states_.clear();
    setCurrentUnit({});
    currentInstance_ = nullptr;
    sameUnitCalls_ = 0;
    inHandler_ = false;
}

void TKSInterpreterFunction::setStatementWatch(std::function<void()> watch, int interval)
{
    watch_ = std::move(watch);
    watchInterval_ = std::max(1, interval);
    watchCountdown_ = watchInterval_;
}

void TKSInterpreterFunction::runStatementWatch()
{
    watchCountdown_ = watchInterval_;
    if (watch_)
        watch_();
}

Variant TKSInterpreterFunction::Run()
{
    reset();
    return runReportingErrors([this] { runBody(nullptr, {}, &ownArgs_); });
}
