// TKSFastExpressions: pure expressions (integer and Boolean literals, local
// variables, integer arithmetic and comparisons) compiled once per token.
#pragma once

#include "script/args.h"
#include "script/lexer.h"
#include "script/vars.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

// Evaluating such an expression reads the token stream no further and has no
// side effects, so whenever a value falls outside the fast cases (not an
// Integer, an overflow, a division by zero, a name that is not a local) the
// caller simply evaluates the same tokens the ordinary way; values, errors and
// their positions therefore stay those of the ordinary evaluator.
class TKSFastExpressions;

// Who tells the fast evaluator which routine a call in an expression reaches:
// the interpreter, whose lookup of the name the answer must match.
class TKSPureCallResolver {
public:
    virtual ~TKSPureCallResolver() = default;
    // The pure routine (TKSFastExpressions::PureRoutine) a call of `symbol`
    // with `argumentCount` arguments reaches at nesting `depth` (0: from the
    // frame's own expression), when its statement hooks may be counted on top
    // of `pendingHooks` ones; null when the ordinary reading must make the call.
    // `memo` keeps what the resolver found for one call between calls.
    struct Memo {
        std::uint64_t stamp = 0;
        const void* callee = nullptr;
    };
    virtual const void* pureCallee(int symbol, int argumentCount, int depth, int pendingHooks, Memo& memo) = 0;
    // The statement hooks of the routines an evaluation ran, once it gave a
    // value (an evaluation given up is read again, calls and all).
    virtual void countStatementHooks(int count) = 0;
};

class TKSFastExpressions {
public:
    // A value on the evaluation stack.
    struct Scalar {
        int32_t v;
        bool boolean;
    };

    // Switches to the tables of a token stream (kept while the stream is in use).
    void use(const std::shared_ptr<const TKSTokenStream>& stream);
    void clear();
    // Drops the tables of streams not in use once there are many. Only where
    // nothing planned runs (tables are not dropped while their plans run).
    void prune();
    // Calls in expressions run only with a resolver (none: they are left
    // to the ordinary reading).
    void setResolver(TKSPureCallResolver* resolver) { resolver_ = resolver; }
    static constexpr int kMaxCallDepth = 8;

    // Evaluates the expression that starts at `start` when it is a pure one
    // whose nested operands fit in `pendingRoom`; true with the value and the
    // token after the expression, false when the ordinary evaluator must run.
    bool evaluate(int start, TKSInterpreterVarList* locals, int pendingRoom, values::Variant& value,
                  int& endToken);

    // `name := expression` at `nameToken` (the caller has seen the ':'): when
    // the name is a frame variable and the expression is pure, the variable,
    // the value to store in it and the token after the expression; else null,
    // with `impure` set when the expression is known to need the ordinary reading.
    // `stored`: an Integer or Boolean variable took a value of its own type in
    // place (what storing it would do), so there is nothing left to store.
    TKSInterpreterVar* assignment(int nameToken, TKSInterpreterVarList& locals, int pendingRoom,
                                  values::Variant& value, int& endToken, bool& impure, bool& stored);

    // Evaluates the expression at `start` whose first operand is a call the
    // caller has just made (its value `leading`), as evaluate does the rest.
    bool evaluateAfterCall(int start, const values::Variant& leading, TKSInterpreterVarList* locals,
                           int pendingRoom, values::Variant& value, int& endToken);

    // Where a call written at a name token has its arguments: the ',' or ')'
    // ending each one, and the token after the call. Only plain calls have a
    // shape: a name followed by an index, a member, ':' or an error token has none.
    struct CallShape {
        struct Argument {
            int end;            // the ',' or ')' after it
            int symbol;         // a lone name: its symbol, else -1
            mutable int slot;   // a lone name: where it was found last in the frame
        };
        std::vector<Argument> arguments;
        int after = 0;
    };
    const CallShape* callShape(int nameToken)
    {
        if (!table_)
            return nullptr;
        int& entry = table_->byToken[std::size_t(nameToken)].call;
        if (entry == kUnknown)
            entry = shapeCall(nameToken);
        return entry == kNotPure ? nullptr : &table_->calls[std::size_t(entry)];
    }
    // Evaluates every argument of the call as a pure expression into `values`
    // (room for all of them); false when one of them is not pure.
    bool evaluateArguments(const CallShape& shape, int nameToken, TKSInterpreterVarList& locals, int pendingRoom,
                           values::Variant* values);

    // evaluateArguments() for a callee that takes scalars: every argument an
    // Integer or a Boolean, else false.
    bool evaluateScalarArguments(const CallShape& shape, int nameToken, TKSInterpreterVarList& locals,
                                 int pendingRoom, Scalar* values);

    // The frame variable a name token stands for (null: not a frame variable);
    // the slot it was found in is remembered per token.
    TKSInterpreterVar* findLocal(TKSInterpreterVarList& locals, int token, int symbol)
    {
        if (!table_)
            return locals.find(symbol);
        return locals.findCached(symbol, table_->byToken[std::size_t(token)].slot);
    }


    // A chain (a first operand, then operators with their right operand)
    // with each local named by its place among the expression's local reads:
    // run on one accumulator without looking at the ops again.
    struct Chain {
        static constexpr int kMaxSteps = 8;
        struct Operand {
            int source;       // the n-th local read; -1 the literal; -2 a call's value (first only)
            int32_t literal;
            bool boolean;     // the literal is a Boolean
        };
        // Applies one operator to the accumulator (an Integer) and the right
        // operand; false where the ordinary evaluator goes another way.
        using Apply = bool (*)(Scalar& acc, int32_t right);
        struct Step {
            Apply apply;      // the operator, or negation (which ignores `right`)
            Operand right;
        };
        Operand first;
        Step steps[kMaxSteps];
        int count = -1;       // -1: the expression is no such chain
    };

    // A statement that can run from what is known of its tokens, without
    // reading them: `name := pure`, `name := Call(pure, ...) ...` and
    // `Call(pure, ...)`. Its last token ends a statement and every token of
    // it is clean, so that running it leaves the reader where reading would.
    struct StatementPlan {
        enum class Kind : uint8_t { LocalAssign, CallAssign, Call };
        Kind kind;
        int symbol = -1;         // the assigned name (assignments)
        mutable int slot = -1;   // where it was found last in the frame
        int nameToken = 0;       // the statement's first token
        int callToken = 0;       // calls: the routine's name token
        int code = -1;           // the right side's compiled code (CallAssign: led by the call), or -1
        int endToken = 0;        // the token after the statement; -1: only known once read (a call's tail)
        Chain chain;             // the code as a chain, when it is one
        struct Read {
            int symbol;
            mutable int slot;    // where it was found last in the frame
        };
        std::vector<Read> reads; // the code's locals in op order (the chain's sources)
    };
    const StatementPlan* statementPlan(int token)
    {
        if (!table_)
            return nullptr;
        int& entry = table_->byToken[std::size_t(token)].statement;
        if (entry == kUnknown)
            entry = planStatement(token);
        return entry == kNotPure ? nullptr : &table_->plans[std::size_t(entry)];
    }
    const StatementPlan& plan(int index) const { return table_->plans[std::size_t(index)]; }

    // A 'begin' ... 'end' block of planned statements (and empty ones before
    // 'end'), with the ';' or 'end' after each: run without reading it.
    struct BlockPlan {
        struct Entry {
            int start;      // the statement's first token
            int plan;       // its plan, or -1 for an empty statement
            int separator;  // the ';' after it, or the block's 'end'
            bool semicolon; // the separator is a ';'
        };
        std::vector<Entry> entries;
        int endToken = 0;  // the token after 'end'
    };
    const BlockPlan* blockPlan(int beginToken)
    {
        if (!table_)
            return nullptr;
        int& entry = table_->byToken[std::size_t(beginToken)].block;
        if (entry == kUnknown)
            entry = planBlock(beginToken);
        return entry == kNotPure ? nullptr : &table_->blocks[std::size_t(entry)];
    }

    // Runs a LocalAssign plan's right side: the target variable, with the
    // value to store (or `stored` when it took the value in place); null when
    // the ordinary reading must run (nothing has happened then).
    TKSInterpreterVar* runLocalAssignment(const StatementPlan& plan, TKSInterpreterVarList& locals, int pendingRoom,
                                          values::Variant& value, bool& stored);
    // Runs a CallAssign plan's code after its call answered `leading`: true
    // with the value, or with `stored` when the frame variable `target`
    // (null when the name is none) took it in place; false when the ordinary
    // reading of the tail must run (nothing has happened then).
    bool runCallTail(const StatementPlan& plan, const values::Variant& leading, TKSInterpreterVarList& locals,
                     int pendingRoom, values::Variant& value, TKSInterpreterVar*& target, bool& stored);
    bool runCallTail(const StatementPlan& plan, const Scalar& leading, TKSInterpreterVarList& locals,
                     int pendingRoom, values::Variant& value, TKSInterpreterVar*& target, bool& stored);


    // A LocalAssign plan bound to the variables of one frame: the target and
    // every local its right side reads, found once for a loop that runs it
    // again and again while the frame keeps its variables.
    struct BoundAssignment {
        static constexpr int kMaxLocals = 8;
        const StatementPlan* plan = nullptr;
        TKSInterpreterVar* target = nullptr;
        TKSInterpreterVar* locals[kMaxLocals];
        Chain chain;
        const void* code = nullptr;  // the right side's Compiled
        int maxPending = 0;
        bool copiesLocal = false;  // the right side is one local, copied as it is
        bool calls = false;        // the right side calls routines
        uint8_t targetKind = 0;    // 1 Integer, 2 Boolean: takes a value of its type in place
    };
    // False when a name is no variable of the frame or there are too many.
    bool bind(const StatementPlan& plan, TKSInterpreterVarList& locals, BoundAssignment& bound);
    // runLocalAssignment() over the bound variables.
    TKSInterpreterVar* runBound(const BoundAssignment& bound, int pendingRoom, values::Variant& value,
                                bool& stored);
    TKSInterpreterVar* runBoundNow(const BoundAssignment& bound, int pendingRoom, values::Variant& value,
                                   bool& stored);

    // A routine whose body is a block of assignments of pure expressions to
    // its own parameters and Result: it runs on a few scalars, without a frame.
    // Slots: the parameters, then Result. Kinds: 0 any scalar, 1 Integer,
    // 2 Boolean (what storing into the parameter or Result keeps as it is).
    struct PureRoutine {
        static constexpr int kMaxSlots = 8;
        int block = -1;
        int slots = 0;
        uint8_t kinds[kMaxSlots] = {};
        struct Step {
            int code;                // the right side's compiled code
            int target;              // the slot assigned
            std::vector<int> reads;  // the slot of each local the code reads, in op order
            Chain chain;             // the code as a chain whose sources are slots
        };
        std::vector<Step> steps;
        int hooks = 0;  // statement hooks reading the body calls: one per statement and per ';'
    };
    static uint8_t scalarKind(int typeCode)
    {
        const int code = typeCode & ~kstype::VarParam;
        return code == values::varInteger ? 1 : code == values::varBoolean ? 2 : 0;
    }
    // The plan of a routine body at `startToken` with these parameters (type
    // codes as declared) and result type code (0: a procedure); -1 when the
    // body is no such block.
    int planPureRoutine(int startToken, std::span<const int> paramSymbols, std::span<const int> paramTypes,
                        int resultSymbol, int resultType);
    const PureRoutine& pureRoutine(int index) const { return table_->pures[std::size_t(index)]; }
    const BlockPlan& block(int index) const { return table_->blocks[std::size_t(index)]; }
    // Runs the routine's statements on `slots`; false (the slots then mean
    // nothing) when a value falls outside what the plan covers.
    bool runPureRoutine(const PureRoutine& routine, Scalar* slots, int pendingRoom);
    // Tells the token tables in use apart from every other table, also from
    // one that later takes its address.
    std::uint64_t tableSerial() const { return table_ ? table_->serial : 0; }

private:
    // BinaryInteger and BinaryLocal are a Binary whose right operand is a
    // literal or a local, taken from the op instead of the stack.
    // Leading stands for the value of a call made before the code runs.
    // Callee (before a call's arguments) finds the routine of a call, Call
    // (after them) makes it: `value` the routine's name, `op` the count of
    // arguments.
    enum class OpKind : uint8_t {
        Integer, Boolean, Local, Negate, Binary, BinaryInteger, BinaryLocal, Leading, Callee, Call
    };
    struct Op {
        OpKind kind;
        int value;              // literal, token code of a binary operator, or symbol of a local
        mutable int slot = -1;  // Local: where the name was found last in the frame
        int op = 0;             // BinaryInteger, BinaryLocal: token code of the operator
        mutable TKSPureCallResolver::Memo memo{};  // Callee: the routine found last
    };
    struct Compiled {
        std::vector<Op> ops;  // postfix
        int endToken = 0;
        int maxPending = 0;
        int maxStack = 0;
        // A first operand followed by operators whose right operand is in the
        // op itself: it runs on one accumulator (runChain).
        bool chain = false;
        bool calls = false;  // some op calls a routine
    };
    // What is known of the token at the same index.
    struct TokenEntry {
        int expression;  // kUnknown, kNotPure or an index into compiled
        int afterCall;   // as expression, for an expression led by a call
        int call;        // kUnknown, kNotPure or an index into calls
        int slot;        // frame slot of the name found here last, or -1
        int statement;   // kUnknown, kNotPure or an index into plans
        int block;       // kUnknown, kNotPure or an index into blocks
    };
    struct StreamTable {
        std::shared_ptr<const TKSTokenStream> stream;  // pins the address the table is keyed by
        std::vector<TokenEntry> byToken;
        // Deques: planning goes on while what was planned before runs (a call
        // in an expression plans its routine), so entries must stay in place.
        std::deque<Compiled> compiled;
        std::deque<CallShape> calls;
        std::deque<StatementPlan> plans;
        std::deque<BlockPlan> blocks;
        std::deque<PureRoutine> pures;
        std::uint64_t serial = 0;
    };
    static constexpr int kUnknown = -1;
    static constexpr int kNotPure = -2;
    static constexpr int kMaxStack = 16;
    static constexpr int kMaxNesting = 16;

    // leadingCall: the first operand is the call at `start`, compiled as Leading.
    int compile(int start, bool leadingCall);
    int shapeCall(int nameToken);
    int planStatement(int token);
    int planBlock(int beginToken);
    bool run(const Compiled& code, TKSInterpreterVarList& locals, const values::Variant* leading,
             values::Variant& value);
    bool runScalar(const Compiled& code, TKSInterpreterVarList& locals, const values::Variant* leading,
                   Scalar& result);
    bool runBoundOps(const BoundAssignment& bound, Scalar& result);
    // A plan's chain with its locals read from the frame.
    static bool runPlanChain(const StatementPlan& plan, const Scalar* leading, TKSInterpreterVarList& locals,
                             Scalar& result);
    // Stores a result into the plan's target as storing would keep it; else
    // the value to store.
    static void storeScalar(const StatementPlan& plan, const Scalar& result, TKSInterpreterVarList& locals,
                            values::Variant& value, TKSInterpreterVar*& target, bool& stored);
    // The chain of a compiled expression (count -1 when it is none).
    static void makeChain(const Compiled& code, Chain& chain);
    // What the ways in do (fastexpr.cpp gives each its Attempt).
    bool evaluateNow(int start, TKSInterpreterVarList* locals, int pendingRoom, values::Variant& value,
                     int& endToken);
    TKSInterpreterVar* assignmentNow(int nameToken, TKSInterpreterVarList& locals, int pendingRoom,
                                     values::Variant& value, int& endToken, bool& impure, bool& stored);
    bool evaluateAfterCallNow(int start, const values::Variant& leading, TKSInterpreterVarList* locals,
                              int pendingRoom, values::Variant& value, int& endToken);
    bool evaluateArgumentsNow(const CallShape& shape, int nameToken, TKSInterpreterVarList& locals, int pendingRoom,
                              values::Variant* values);
    bool evaluateScalarArgumentsNow(const CallShape& shape, int nameToken, TKSInterpreterVarList& locals,
                                    int pendingRoom, Scalar* values);
    bool runPureRoutineNow(const PureRoutine& routine, Scalar* slots, int pendingRoom);
    TKSInterpreterVar* runLocalAssignmentNow(const StatementPlan& plan, TKSInterpreterVarList& locals,
                                             int pendingRoom, values::Variant& value, bool& stored);
    bool runCallTailNow(const StatementPlan& plan, const Scalar& leading, TKSInterpreterVarList& locals,
                        int pendingRoom, values::Variant& value, TKSInterpreterVar*& target, bool& stored);
    template <class Read>
    bool evaluateWith(const Compiled& code, Read& read, const values::Variant* leading, Scalar& result);
    // A pure routine called from an expression: its arguments on top of
    // `stack` (`count` of them) are replaced by its result.
    bool callPure(const PureRoutine& routine, Scalar* stack, int& top, int count, int pendingRoom);
    // The compiled expression at `start`, or null when it is not pure.
    const Compiled* compiledAt(int start)
    {
        int& entry = table_->byToken[std::size_t(start)].expression;
        if (entry == kUnknown)
            entry = compile(start, false);
        return entry == kNotPure ? nullptr : &table_->compiled[std::size_t(entry)];
    }

    std::unordered_map<const TKSTokenStream*, StreamTable> tables_;
    StreamTable* table_ = nullptr;
    TKSPureCallResolver* resolver_ = nullptr;
    // The routines found by Callee ops whose Call is still to come (calls
    // nest in arguments), and the nesting of calls running now.
    const PureRoutine* callees_[kMaxNesting];
    int calleeCount_ = 0;
    int callDepth_ = 0;
    int pendingRoom_ = 0;  // of the evaluation running: what nested calls may pend more
    // An evaluation asked for from outside: the statement hooks of the calls
    // it makes are counted when it gives a value, and only by the outermost.
    int attempts_ = 0;
    int hooksNow_ = 0;
    class Attempt {
    public:
        explicit Attempt(TKSFastExpressions& fast) : fast_(fast), outer_(fast.attempts_++ == 0)
        {
            if (outer_)
                fast.hooksNow_ = 0;
        }
        ~Attempt() { --fast_.attempts_; }
        Attempt(const Attempt&) = delete;
        Attempt& operator=(const Attempt&) = delete;
        template <class T> T settle(T result)
        {
            if (outer_ && result && fast_.hooksNow_ > 0) {
                fast_.resolver_->countStatementHooks(fast_.hooksNow_);
                fast_.hooksNow_ = 0;
            }
            return result;
        }

    private:
        TKSFastExpressions& fast_;
        bool outer_;
    };
};

// The chain runner and its pieces, inline: loops call them for every pass.
namespace fastchain {

using Scalar = TKSFastExpressions::Scalar;

// An Integer or Boolean value as a stack slot; false for anything else.
[[gnu::always_inline]] inline bool scalarOf(const values::Variant& value, Scalar& out)
{
    const values::VarType type = value.type();
    if (type != values::varInteger && type != values::varBoolean)
        return false;
    out = {int32_t(value.integerBits()), type == values::varBoolean};
    return true;
}

// Integer op Integer as the ordinary evaluator computes it without leaving
// 32 bits; false for every case it hands on to the general variant rules.
[[gnu::always_inline]] inline bool integerOp(int op, int32_t a, int32_t b, Scalar& out)
{
    out.boolean = false;
    switch (op) {
    case tok::Plus: return !__builtin_add_overflow(a, b, &out.v);
    case tok::Minus: return !__builtin_sub_overflow(a, b, &out.v);
    case tok::Star: return !__builtin_mul_overflow(a, b, &out.v);
    case tok::Div:
        if (b == 0 || (a == INT32_MIN && b == -1))
            return false;
        out.v = a / b;
        return true;
    case tok::Mod:
        if (b == 0 || b == -1)
            return false;
        out.v = a % b;
        return true;
    default: break;
    }
    out.boolean = true;
    switch (op) {
    case tok::Equal: out.v = a == b; return true;
    case tok::NotEqual: out.v = a != b; return true;
    case tok::Less: out.v = a < b; return true;
    case tok::Greater: out.v = a > b; return true;
    case tok::LessEqual: out.v = a <= b; return true;
    case tok::GreaterEqual: out.v = a >= b; return true;
    default: return false;
    }
}

// Runs a chain whose sources `fetch` reads: the same results, and the same
// refusals, as the ops it was made of.
template <class Fetch>
[[gnu::always_inline]] inline bool runChain(const TKSFastExpressions::Chain& chain, Fetch&& fetch, Scalar& acc)
{
    if (chain.first.source == -1)
        acc = {chain.first.literal, chain.first.boolean};
    else if (!fetch(chain.first.source, acc))
        return false;
    const TKSFastExpressions::Chain::Step* step = chain.steps;
    for (const auto* const end = step + chain.count; step != end; ++step) {
        if (acc.boolean)
            return false;  // every chained operator wants an Integer on its left
        Scalar right{step->right.literal, false};
        if (step->right.source >= 0 && (!fetch(step->right.source, right) || right.boolean))
            return false;
        if (!step->apply(acc, right.v))
            return false;
    }
    return true;
}

} // namespace fastchain

inline TKSInterpreterVar* TKSFastExpressions::runBound(const BoundAssignment& bound, int pendingRoom,
                                                       values::Variant& value, bool& stored)
{
    if (!bound.calls)
        return runBoundNow(bound, pendingRoom, value, stored);
    Attempt attempt(*this);
    return attempt.settle(runBoundNow(bound, pendingRoom, value, stored));
}

inline TKSInterpreterVar* TKSFastExpressions::runBoundNow(const BoundAssignment& bound, int pendingRoom,
                                                          values::Variant& value, bool& stored)
{
    stored = false;
    if (bound.copiesLocal) {
        const values::Variant& source = bound.locals[0]->value;
        if (source.type() >= values::varFirstCustom && isRecordValue(source))
            return nullptr;  // a record is left to the ordinary reading, which checks its type
        value = source;
        return bound.target;
    }
    if (bound.maxPending > pendingRoom)
        return nullptr;
    pendingRoom_ = pendingRoom;
    Scalar result;
    if (bound.chain.count >= 0) {
        auto fetch = [&bound](int source, Scalar& out) { return fastchain::scalarOf(bound.locals[source]->value, out); };
        if (!fastchain::runChain(bound.chain, fetch, result))
            return nullptr;
    } else if (!runBoundOps(bound, result)) {
        return nullptr;
    }
    values::Variant& into = bound.targetKind != 0 && result.boolean == (bound.targetKind == 2)
                                  ? (stored = true, bound.target->value)
                                  : value;
    if (result.boolean)
        into.setBoolean(result.v != 0);
    else
        into.setInteger(result.v);
    return bound.target;
}
