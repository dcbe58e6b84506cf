// TKSInterpreterFunction: routine frames, saved lexer states, calls of
// routines and the frame's variables.
#include "script/function.h"

#include "platform/gbk.h"
#include "platform/scopeexit.h"
#include "script/array.h"
#include "script/datatype.h"
#include "script/symbols.h"

namespace {

// Symbol of the implicit Result local, interned once and shared by every frame.
const int resultSymbol = internSymbol("RESULT");
const std::string resultName = "Result";
// Value given to parameters for which the caller passed no argument.
const Variant kMissingArgument;

} // namespace


// Saves the token and the assignment mode; the stream is saved only when pinned, so popState
// switches streams only for those states. Going over kMaxStates fails as a stack overflow.
void TKSInterpreterFunction::pushState(bool pinStream)
{
    if (states_.size() >= std::size_t(kMaxStates))
        fail(kserr::Internal, -1, "stack overflow");
    if (pinStream)
        states_.push_back({stream_, cur_, assignmentAllowed_});
    else
        states_.push_back({nullptr, cur_, assignmentAllowed_});
}

void TKSInterpreterFunction::popState()
{
    SavedState& saved = states_.back();
    // The stream must come back before gotoToken, since the saved token index refers to that
    // stream.
    if (saved.stream && saved.stream != stream_)
        useStream(std::move(saved.stream));
    gotoToken(saved.token);
    assignmentAllowed_ = saved.assignmentAllowed;
    states_.pop_back();
}

// Frame objects are reused across calls: frames_ only grows, and frameDepth_ indexes the next free
// one. locals_ then points at the new frame's variables.
TKSInterpreterFunction::Frame& TKSInterpreterFunction::openFrame(const TKSInterpreterFunDesc* routine)
{
    if (std::size_t(frameDepth_) == frames_.size())
        frames_.push_back(std::make_unique<Frame>());
    Frame& f = *frames_[std::size_t(frameDepth_++)];
    f.vars.clear();
    f.routine = routine;
    locals_ = &f.vars;
    return f;
}

void TKSInterpreterFunction::switchToUnit(const std::string& unitName)
{
    setCurrentUnit(unitName);
    // If the unit has no source, only the unit name changes and the current stream stays.
    if (const TKSInterpreterSrcUnit* unit = adapter().sourceUnit(unitName))
        useStream(unit->stream());
}

Variant TKSInterpreterFunction::executeRoutine(const TKSInterpreterFunDesc& routine, TKSInterpreterArgs* callerArgs)
{
    // runBody leaves the routine's result in result_, which is returned from there.
    runRoutine(routine, argumentValues(callerArgs), callerArgs, runsInOtherUnit(routine));
    return result_;
}

bool TKSInterpreterFunction::runsInOtherUnit(const TKSInterpreterFunDesc& routine) const
{
    // An empty unit name counts as the current unit; otherwise names are compared exactly and then
    // with platform::sameName.
    return !routine.unitName.empty() && routine.unitName != currentUnit_ &&
           !platform::sameName(routine.unitName, currentUnit_);
}

std::span<const Variant> TKSInterpreterFunction::argumentValues(const TKSInterpreterArgs* args)
{
    // A null argument block gives an empty span; only the first count values are exposed.
    return args ? std::span<const Variant>(args->values.data(), std::size_t(args->count)) : std::span<const Variant>();
}

void TKSInterpreterFunction::runRoutine(const TKSInterpreterFunDesc& routine, std::span<const Variant> values,
                                        TKSInterpreterArgs* callerArgs, bool switched)
{
    if (!switched) {
        // Within the current unit only the token and the assignment mode come
        // back afterwards: kept here rather than in a saved state.
        if (states_.size() + std::size_t(sameUnitCalls_) >= std::size_t(kMaxStates))
            fail(kserr::Internal, -1, "stack overflow");
        // The destructor runs on both normal return and exception, so the call counter, the
        // caller's token and the assignment mode come back either way.
        struct Restore {
            TKSInterpreterFunction& self;
            int token;
            bool assignmentAllowed;
            ~Restore()
            {
                --self.sameUnitCalls_;
                self.returnToToken(token);
                self.assignmentAllowed_ = assignmentAllowed;
            }
        } restore{*this, cur_, assignmentAllowed_};
        ++sameUnitCalls_;
        assignmentAllowed_ = true;
        try {
            gotoToken(routine.startToken);
            runBody(&routine, values, callerArgs);
        } catch (EKSInterpreterError& e) {
            applyPosition(e);
            throw;
        } catch (std::exception& e) {
            recordHostError(e);
            throw;
        }
        return;
    }
    // A call into another unit saves the stream too, so popState brings back the caller's stream
    // after the callee's.
    pushState(switched);
    assignmentAllowed_ = true;
    const std::string savedUnit = switched ? currentUnit_ : std::string();
    try {
        if (switched)
            switchToUnit(routine.unitName);
        gotoToken(routine.startToken);
        runBody(&routine, values, callerArgs);
    } catch (EKSInterpreterError& e) {
        // On either kind of error the caller's unit name is restored before the lexer state, as on
        // the normal path.
        applyPosition(e);
        if (switched)
            setCurrentUnit(savedUnit);
        popState();
        throw;
    } catch (std::exception& e) {
        recordHostError(e);
        if (switched)
            setCurrentUnit(savedUnit);
        popState();
        throw;
    }
    if (switched)
        setCurrentUnit(savedUnit);
    popState();
}

void TKSInterpreterFunction::runBody(const TKSInterpreterFunDesc* routine, std::span<const Variant> values,
                                     TKSInterpreterArgs* callerArgs)
{
    Frame& f = openFrame(routine);
    platform::ScopeExit closed([this] { closeFrame(); });
    // A null routine, the main body, always gets a Result of Variant type that starts as null.
    const bool hasResult = !routine || routine->resultType != 0;
    const int paramCount = routine ? routine->paramCount : 0;
    // A layout kept under the routine's layoutId is reused; otherwise the list is rebuilt as
    // parameters followed by Result and then kept.
    if (!f.vars.reopenLayout(routine ? routine->layoutId : 0)) {
        f.vars.dropLayout();
        f.vars.clear();
        for (int i = 0; i < paramCount; ++i)
            f.vars.addLocal(routine->paramSymbols[std::size_t(i)], routine->paramNames[std::size_t(i)],
                            routine->paramTypes[std::size_t(i)]);
        if (hasResult)
            f.vars.addLocal(resultSymbol, resultName, routine ? routine->resultType : int(values::varVariant));
        if (routine)
            f.vars.keepLayout(routine->layoutId);
    }
    for (int i = 0; i < paramCount; ++i) {
        TKSInterpreterVar& var = f.vars[std::size_t(i)];
        // Parameters beyond the supplied arguments receive the empty kMissingArgument.
        const Variant& arg = std::size_t(i) < values.size() ? values[std::size_t(i)] : kMissingArgument;
        if ((var.typeCode & kstype::VarParam) && (isRecordValue(arg) || isArrayValue(arg)))
            var.value = arg;  // a var argument shares the caller's record or array
        else
            var.store(arg);  // a value argument copies a record's fields
    }
    const std::size_t resultIndex = std::size_t(paramCount);  // variables are only added while the body runs
    if (hasResult) {
        TKSInterpreterVar& result = f.vars[resultIndex];
        if (routine && routine->sharedResultStart)
            result.value = *routine->sharedResultStart;
        else if (routine)
            result.value = routine->resultDataType ? routine->resultDataType->initialValue() : Variant();
        else
            result.value = Variant::null();
    }
    // Local var and const sections may precede the body's 'begin'.
    if (cc_ != tok::Begin)
        declarations(false);
    compound();
    // After its body a routine needs a ';' unless exit ended it.
    if (routine && cc_ != tok::Semicolon && !exitFlag_)
        expected("';'");
    // Var parameters are copied back into the caller's argument block by symbol, up to the smaller
    // of the two counts.
    if (routine && routine->hasVarParams && callerArgs) {
        for (int i = 0; i < routine->paramCount && i < callerArgs->count; ++i)
            if (routine->paramTypes[std::size_t(i)] & kstype::VarParam)
                callerArgs->values[std::size_t(i)] = f.vars.find(routine->paramSymbols[std::size_t(i)])->value;
    }
    if (hasResult)
        result_ = f.vars[resultIndex].value;
    else
        result_ = Variant::null();
    // exit only leaves this routine; clearing the flag lets the caller go on.
    exitFlag_ = false;
}

bool TKSInterpreterFunction::GetValue(int symbol, const std::string& identifier, Variant& value,
                                      TKSInterpreterArgs& args)
{
    // Without an object qualifier, a local of the current frame hides any name the base class
    // would find.
    if (!args.hasObject() && frameDepth_ > 0) {
        if (TKSInterpreterVar* var = frame()->vars.find(symbol)) {
            value = var->value;
            return true;
        }
    }
    return TKSInterpreterExpression::GetValue(symbol, identifier, value, args);
}

bool TKSInterpreterFunction::SetValue(int symbol, const std::string& identifier, const Variant& value,
                                      TKSInterpreterArgs& args)
{
    // Assignment follows the same order as GetValue: locals first, then the base class.
    if (!args.hasObject() && storeLocal(symbol, value))
        return true;
    return TKSInterpreterExpression::SetValue(symbol, identifier, value, args);
}

bool TKSInterpreterFunction::storeLocal(int symbol, const Variant& value)
{
    // Uses locals_, which openFrame sets to the newest frame.
    return storeInto(locals_ ? locals_->find(symbol) : nullptr, value);
}

bool TKSInterpreterFunction::storeLocalAt(int nameToken, int symbol, const Variant& value)
{
    // The same as storeLocal, but the local is found through the fast lookup keyed by the name
    // token.
    return storeInto(locals_ ? fast_.findLocal(*locals_, nameToken, symbol) : nullptr, value);
}

// Returns false only for a null variable; a VariantError from store becomes TypeMismatch at the
// current position.
bool TKSInterpreterFunction::storeInto(TKSInterpreterVar* var, const Variant& value)
{
    if (!var)
        return false;
    try {
        var->store(value);
    } catch (const values::VariantError&) {
        fail(kserr::TypeMismatch, position());
    }
    return true;
}
