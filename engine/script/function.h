// TKSInterpreterFunction: statements executed while they are parsed, loops that
// re-read their bodies, routine frames with local variables, event bindings.
//
// Invariant: every statement form the runner knows (statement()) is also
// known to the skip walk (skipStatement()), which passes over branches not
// taken. A form the skip walk misreads shows up as a syntax error in a
// branch that never runs; tests/script/statement_test.cpp runs every form
// both ways.
#pragma once

#include "script/event.h"
#include "script/expression.h"
#include "script/vars.h"

#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class TKSInterpreterFunction : public TKSInterpreterExpression {
public:
    TKSInterpreterFunction();
    ~TKSInterpreterFunction() override;

    // Executes the source as one routine body (declarations, begin ... end).
    Variant Run() override;
    void reset() override;

    bool GetValue(int symbol, const std::string& identifier, Variant& value, TKSInterpreterArgs& args) override;
    bool SetValue(int symbol, const std::string& identifier, const Variant& value, TKSInterpreterArgs& args) override;

    // Called before every statement and at every ';' of a statement list.
    // Here: the host's statement watch, every watch interval.
    virtual void statementHook()
    {
        if (--watchCountdown_ <= 0)
            runStatementWatch();
    }
    // A host's watch over long-running scripts, called every `interval`
    // statements: it may let the user interface run, and it stops the script
    // by raising an error (kserr::UserBreak passes every except handler, so a
    // script cannot hold on to a stop request). An empty watch removes it.
    // True while statementHook() does nothing but count down to the watch:
    // then a run of N hooks may count down by N at once.
    virtual bool statementHookCountsOnly() const { return true; }
    static constexpr int kWatchInterval = 4096;
    void setStatementWatch(std::function<void()> watch, int interval = kWatchInterval);

    // Runs a routine by descriptor with the caller's argument block; the
    // routine's result (null for procedures).
    Variant executeRoutine(const TKSInterpreterFunDesc& routine, TKSInterpreterArgs* callerArgs);
    // The same with the argument values apart, for a caller that knows
    // whether the routine's unit is another one than the current
    // (runsInOtherUnit); the result is left in result_ and var arguments are
    // written back to `callerArgs` when there is one.
    void runRoutine(const TKSInterpreterFunDesc& routine, std::span<const Variant> values,
                    TKSInterpreterArgs* callerArgs, bool switched);
    bool runsInOtherUnit(const TKSInterpreterFunDesc& routine) const;

    objectmodel::Object* currentInstance() const { return currentInstance_; }
    const std::string& currentUnit() const { return currentUnit_; }

    // The exception the innermost running except handler handles, as an
    // object (the same one `on E:` names); nil outside handlers.
    Variant handledException();

    static constexpr int kMaxStates = 200;

protected:
    struct Frame {
        TKSInterpreterVarList vars;
        const TKSInterpreterFunDesc* routine = nullptr;
    };
    // A saved lexer state: the stream, the token and the unit it belongs to.
    struct SavedState {
        std::shared_ptr<const TKSTokenStream> stream;
        int token = 0;
        bool assignmentAllowed = true;
    };

    // pinStream false: the caller comes back to the current stream itself
    // (a call within it), so the state need not keep the stream alive.
    void pushState(bool pinStream = true);
    void popState();
    Frame* frame() { return frameDepth_ > 0 ? frames_[std::size_t(frameDepth_ - 1)].get() : nullptr; }
    Frame& openFrame(const TKSInterpreterFunDesc* routine);
    void closeFrame()
    {
        --frameDepth_;
        locals_ = frameDepth_ > 0 ? &frames_[std::size_t(frameDepth_ - 1)]->vars : nullptr;
    }
    // Stores into a frame variable as SetValue does (null: not a frame variable).
    bool storeLocal(int symbol, const Variant& value);
    // The same for the name at token `nameToken` of the current stream.
    bool storeLocalAt(int nameToken, int symbol, const Variant& value);
    // False when there is no such variable; a value of the wrong type is error 'type mismatch'.
    bool storeInto(TKSInterpreterVar* var, const Variant& value);
    bool flagsSet() const { return breakFlag_ || continueFlag_ || exitFlag_; }
    void runBody(const TKSInterpreterFunDesc* routine, std::span<const Variant> values, TKSInterpreterArgs* callerArgs);
    static std::span<const Variant> argumentValues(const TKSInterpreterArgs* args);
    void switchToUnit(const std::string& unitName);

    // Tokens that may follow a statement.
    static bool endsStatement(int code)
    {
        return code == tok::Semicolon || code == tok::End || code == tok::Else || code == tok::Until ||
               code == tok::Finally || code == tok::Except;
    }
    // Tokens that open a block closed by a matching 'end'.
    static bool opensBlock(int code) { return code == tok::Begin || code == tok::Try || code == tok::Case; }

    // --- Statements ---
    void statement();
    void assignmentOrCall();
    // Runs a statement from its plan; false, with nothing done, when the
    // statement must be read as usual.
    bool runPlan(const TKSFastExpressions::StatementPlan& plan);
    // The plans that call script routines (the unit interpreter knows them).
    virtual bool runCallPlan(const TKSFastExpressions::StatementPlan& /*plan*/) { return false; }
    void assign(AssignTarget& target);
    bool tryEventAssignment(AssignTarget& target);
    // `s := s + piece` on a String variable of the frame, appending in place
    // where the result is the same; false (nothing read) for other statements.
    // The shape is checked here so that other assignments pay a few compares.
    bool appendAssignment(int nameToken)
    {
        if (nameToken + 5 >= tokenCount_)
            return false;
        const TKSToken* t = toks_ + nameToken;
        return t[3].code == tok::Identifier && t[3].symbol == t[0].symbol && t[4].code == tok::Plus &&
               appendToVariable(nameToken);
    }
    [[gnu::noinline]] bool appendToVariable(int nameToken);
    void compound();
    void runBlock(const TKSFastExpressions::BlockPlan& block);
    void ifStatement();
    void whileStatement();
    void repeatStatement();
    void forStatement();
    void caseStatement();
    void tryStatement();
    void raiseStatement();
    void adoptRaisedObject(Variant& object, int start);
    // Statements up to and including the matching 'end'.
    void runStatementList();
    // After a statement of a list: true when another statement follows
    // (the reader is on it), false after the list's 'end'.
    bool statementListGoesOn();
    void exceptPart(std::exception_ptr pending);
    struct Handled {
        std::exception_ptr error;
        Variant object;  // made on first request
    };
    std::vector<Handled> handled_;  // the except handlers running, innermost last

    // --- Declarations ---
    // Unit-level declarations go to the private registry, others to the frame.
    void declarations(bool unitLevel);
    void varSection(bool unitLevel);
    void constSection(bool unitLevel);
    void addVariable(TKSInterpreterVar var, bool unitLevel);
    struct DeclaredType {
        std::string name;
        int code = 0;
        std::shared_ptr<const IKSInterpreterDataType> dataType;
    };
    DeclaredType readType();
    // "a, b, c: Type;" from the first name on: the name tokens, the type in `type`.
    std::vector<const TKSToken*> namesAndType(DeclaredType& type);
    DeclaredType typeOfName(const std::string& name);

    // --- Skipping ---
    void skipStatement();
    void skipExpression();
    void skipToMatchingEnd();   // from inside a block to just after its 'end'
    void skipUntil(int code, std::string_view expectedText);
    int findHandlerStart(int tryToken);
    // The handler of each try statement found so far in `handlerStream_`:
    // an error unwinding through nested try statements finds each level's
    // handler past the inner ones in a step, not by scanning them again.
    std::shared_ptr<const TKSTokenStream> handlerStream_;
    std::unordered_map<int, int> handlerStarts_;

    bool breakFlag_ = false;
    bool continueFlag_ = false;
    bool exitFlag_ = false;
    std::vector<std::unique_ptr<Frame>> frames_;
    int frameDepth_ = 0;
    std::vector<SavedState> states_;
    objectmodel::Object* currentInstance_ = nullptr;
    int sameUnitCalls_ = 0;  // routine calls running without a saved state
    std::vector<std::shared_ptr<TKSInterpreterEvent>> events_;
    bool inHandler_ = false;
    std::function<void()> watch_;
    int watchInterval_ = kWatchInterval;
    int watchCountdown_ = kWatchInterval;

private:
    void runStatementWatch();
};
