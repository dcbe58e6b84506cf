// TKSInterpreterUnit: reads unit texts (uses, variables, constants, types,
// routine headers and bodies, external routines) and calls routines by name.
#pragma once

#include "script/function.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TKSInterpreterUnit : public TKSInterpreterFunction, private TKSPureCallResolver {
public:
    using UnitSourceHook = std::function<bool(TKSInterpreterUnit& sender, const std::string& unitName, std::string& source)>;

    TKSInterpreterUnit();

    // Reads the unit in the source (it must start with 'unit').
    void Compile();
    // 'unit': compiles and runs its routine main; 'begin'/'var': a routine body;
    // 'procedure'/'function': reads one declaration; else: one expression.
    Variant Run() override;
    void reset() override;

    using TKSInterpreterExpression::callRoutine;
    Variant callRoutine(objectmodel::Object* instance, const std::string& unitName, const std::string& name,
                        TKSInterpreterArgs* args, const std::vector<Variant>& values) override;
    std::shared_ptr<TKSInterpreterFunDesc> findRoutine(std::string_view unitName, std::string_view name);

    bool GetValue(int symbol, const std::string& identifier, Variant& value, TKSInterpreterArgs& args) override;
    // The routine branch of GetValue taken directly: a class that overrides
    // GetValue must override this too (returning false is always correct).
    bool fastCall(bool statementLevel, Variant& value) override;
    bool runCallPlan(const TKSFastExpressions::StatementPlan& plan) override;
    // The pure-routine plan of a routine of the current stream, or null.
    const TKSFastExpressions::PureRoutine* pureRoutineOf(const TKSInterpreterFunDesc& routine)
    {
        if (routine.pureTable != fast_.tableSerial())
            planPureRoutine(routine);
        return routine.purePlan >= 0 ? &fast_.pureRoutine(routine.purePlan) : nullptr;
    }
    void planPureRoutine(const TKSInterpreterFunDesc& routine);
    // The fast evaluator's question: fastCall()'s answer for a call inside an
    // expression, when the routine reached is a pure one.
    const void* pureCallee(int symbol, int argumentCount, int depth, int pendingHooks, Memo& memo) override;
    void countStatementHooks(int count) override { watchCountdown_ -= count; }
    // Calls a pure routine of the current unit on scalars; false, with
    // nothing done, when the ordinary call must run.
    bool runPureCall(const TKSFastExpressions::PureRoutine& pure, const TKSInterpreterFunDesc& routine,
                     const TKSFastExpressions::Scalar* arguments, TKSFastExpressions::Scalar& result);
    // The routine a call at the current token reaches when fastCall() may
    // make it (its shape and whether it is in another unit); null otherwise.
    const TKSInterpreterFunDesc* fastCallee(const TKSFastExpressions::CallShape*& shape, bool& otherUnit);
    // Calls a pure routine of the current unit, the reader at its name, with
    // pure scalar arguments: its Result (the reader after the call), or false
    // with nothing done.
    bool tryPureCall(const TKSInterpreterFunDesc& routine, const TKSFastExpressions::CallShape& shape,
                     TKSFastExpressions::Scalar& result);
    static constexpr std::size_t kFastArguments = 6;
    // The statement hooks of a routine body that ran without being read, each
    // where reading the body calls it.
    void replayStatementHooks(const TKSFastExpressions::BlockPlan& block);
    Variant callExternalRoutine(const TKSInterpreterFunDesc& routine, TKSInterpreterArgs& args) override;

    bool compiled() const { return compiled_; }
    bool clearOnReset = true;
    // Routines in shared libraries may be declared only when this is set
    // (templates built into the program); scripts from files opened by the
    // user must not load arbitrary libraries.
    bool AllowExternalRoutines = false;
    UnitSourceHook OnGetUnitSource;

protected:
    // After "unit" or "program": the name and its ";"; the name becomes the current unit.
    void readHeaderName();
    void readUnit();
    void readRoutineDeclaration();
    void readExternal(TKSInterpreterFunDesc& routine);
    void readUses(std::vector<std::string>& names);
    void loadUnit(const std::string& name, int nameStart);
    void typeDeclaration();
    bool readUnitDeclaration(std::vector<std::string>& usesNames);
    // The text of a unit by name; false when there is none.
    virtual bool unitSource(const std::string& name, std::string& source);
    void resetRun();
    // findSourceRoutine for the current unit, remembered per name while the
    // routine table and the current unit stay the same. The routine stays
    // alive until the next reset, also when the table drops it meanwhile.
    struct CurrentUnitRoutine {
        const TKSInterpreterFunDesc* routine = nullptr;
        bool otherUnit = false;  // runsInOtherUnit(*routine)
    };
    CurrentUnitRoutine currentUnitRoutine(int symbol)
    {
        if (std::size_t(symbol) < routineCache_.size()) {
            const CachedRoutine& cached = routineCache_[std::size_t(symbol)];
            if (cached.generation == adapter().sourceRoutineGeneration() && cached.unitSerial == unitSerial_)
                return {cached.routine.get(), cached.otherUnit};
        }
        return findCurrentUnitRoutine(symbol);
    }
    CurrentUnitRoutine findCurrentUnitRoutine(int symbol);
    bool callSourceRoutine(const TKSInterpreterFunDesc* routine, int symbol, const std::string& identifier,
                           Variant& value, TKSInterpreterArgs& args);

    int sectionMode_ = 0;  // 0 none, 1 interface, 2 implementation
    bool compiled_ = false;

private:
    struct CachedRoutine {
        std::uint64_t generation = 0;  // the registry's routine generation when found; 0: nothing kept
        std::uint64_t unitSerial = 0;  // unitSerial_ when found
        std::shared_ptr<TKSInterpreterFunDesc> routine;
        bool otherUnit = false;
    };
    std::vector<CachedRoutine> routineCache_;  // by symbol
    // Routines replaced in the cache while one of them may still be running.
    std::vector<std::shared_ptr<TKSInterpreterFunDesc>> retiredRoutines_;
};
