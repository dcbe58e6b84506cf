// Pure expressions compiled once per token into postfix code and run on a
// small stack of Integers and Booleans; anything else is left to the caller.
#include "script/fastexpr.h"

#include "platform/invariant.h"
#include "script/expression.h"
#include "script/record.h"

#include <algorithm>
#include <climits>
#include <functional>

using values::Variant;

namespace {

// After a sign, expression(kPrefixPriority) stops at any infix operator of priority 8 or less.
// Such an operator then applies to the signed operand as a whole.
constexpr int kPrefixPriority = 8;

using Slot = TKSFastExpressions::Scalar;
using fastchain::integerOp;
using fastchain::runChain;
using fastchain::scalarOf;

} // namespace

// Makes table_ the table of this token stream, creating it on first use. The table keeps a
// shared_ptr to the stream, so the raw pointer used as its key cannot be reused by another stream
// while the table exists.
void TKSFastExpressions::use(const std::shared_ptr<const TKSTokenStream>& stream)
{
    if (table_ && table_->stream == stream)
        return;
    StreamTable& table = tables_[stream.get()];
    if (!table.stream) {
        // The counter is function-local and static, so serials are shared by every instance and
        // each new table gets a fresh one.
        static std::uint64_t serials = 0;
        table.serial = ++serials;
        table.stream = stream;
        // One entry per token, each starting as unknown. A token is compiled only on its first
        // request, and the outcome is then kept, including a refusal.
        table.byToken.assign(stream->tokens.size(), {kUnknown, kUnknown, kUnknown, -1, kUnknown, kUnknown});
    }
    table_ = &table;
}

// With 32 tables or fewer nothing is removed. Above that, every table except table_ is erased, or
// every table when table_ is null.
void TKSFastExpressions::prune()
{
    if (tables_.size() <= 32)
        return;
    // Streams of sources set again and again: only the one in use stays.
    for (auto it = tables_.begin(); it != tables_.end();)
        it = &it->second == table_ ? std::next(it) : tables_.erase(it);
}

void TKSFastExpressions::clear()
{
    tables_.clear();
    // Resetting table_ means nothing points into the erased tables. The evaluate functions return
    // false until use is called again.
    table_ = nullptr;
}

bool TKSFastExpressions::evaluateNow(int start, TKSInterpreterVarList* locals, int pendingRoom, Variant& value,
                                  int& endToken)
{
    // pendingRoom_ is set before any early return, because nested pure calls read it.
    pendingRoom_ = pendingRoom;
    if (!locals || !table_)
        return false;
    const Compiled* compiled = compiledAt(start);
    if (!compiled)
        return false;
    const Compiled& code = *compiled;
    // A lone local is copied as a Variant, so it keeps its type (a String, for example), while run
    // yields only Integers and Booleans. This path makes no maxPending check, because a single op
    // has no pending operators.
    if (code.ops.size() == 1 && code.ops[0].kind == OpKind::Local) {
        // A lone name (an argument, say): the variable's value as it is; a
        // record is left to the ordinary reading, which checks its type.
        const TKSInterpreterVar* var = locals->findCached(code.ops[0].value, code.ops[0].slot);
        if (!var || isRecordValue(var->value))
            return false;
        value = var->value;
    } else if (code.maxPending > pendingRoom || !run(code, *locals, nullptr, value)) {
        return false;
    }
    endToken = code.endToken;
    return true;
}

// Handles `name := expression`. The tokens are the name, ':', '=' and then the expression, so
// nameToken 10 puts the expression at token 13. It returns the target on success. impure means the
// expression cannot be compiled. stored means the value is already in the target; otherwise it is
// in value for the caller to store.
TKSInterpreterVar* TKSFastExpressions::assignmentNow(int nameToken, TKSInterpreterVarList& locals, int pendingRoom,
                                                  Variant& value, int& endToken, bool& impure, bool& stored)
{
    pendingRoom_ = pendingRoom;
    impure = stored = false;
    if (!table_)
        return nullptr;
    const std::vector<TKSToken>& toks = table_->stream->tokens;
    const std::size_t start = std::size_t(nameToken) + 3;
    if (start >= toks.size())
        return nullptr;
    // The ordinary reading steps on ':' and '=' before the expression checks its own tokens.
    const TKSToken& colon = toks[start - 2];
    const TKSToken& equal = toks[start - 1];
    if (colon.errorCode || equal.errorCode || equal.code != tok::Equal)
        return nullptr;
    TKSInterpreterVar* target = findLocal(locals, nameToken, toks[std::size_t(nameToken)].symbol);
    if (!target)
        return nullptr;
    const Compiled* code = compiledAt(int(start));
    if (!code) {
        impure = true;
        return nullptr;
    }
    const int type = target->typeCode & ~kstype::VarParam;
    Slot result;
    // A single op goes through evaluate below, so a lone local keeps its Variant type. Other
    // Integer or Boolean targets are computed as a scalar and written in place.
    if ((type == values::varInteger || type == values::varBoolean) && code->ops.size() > 1 &&
        code->maxPending <= pendingRoom) {
        if (!runScalar(*code, locals, nullptr, result))
            return nullptr;
        endToken = code->endToken;
        // A result is stored only when its kind matches the target. An Integer result for a
        // Boolean target comes back in value, for the caller to convert or report.
        stored = result.boolean == (type == values::varBoolean);
        if (!stored)
            value = result.boolean ? Variant(result.v != 0) : Variant(int(result.v));
        else if (result.boolean)
            target->value.setBoolean(result.v != 0);
        else
            target->value.setInteger(result.v);
        return target;
    }
    if (!evaluate(int(start), &locals, pendingRoom, value, endToken))
        return nullptr;
    return target;
}

bool TKSFastExpressions::evaluateAfterCallNow(int start, const Variant& leading, TKSInterpreterVarList* locals,
                                           int pendingRoom, Variant& value, int& endToken)
{
    pendingRoom_ = pendingRoom;
    if (!locals || !table_)
        return false;
    // This reference into byToken stays valid across compile, which only appends to
    // table_->compiled and calls.
    int& entry = table_->byToken[std::size_t(start)].afterCall;
    if (entry == kUnknown)
        entry = compile(start, true);
    // kNotPure is kept in the entry, so an expression that failed to compile is not tried again.
    if (entry == kNotPure)
        return false;
    const Compiled& code = table_->compiled[std::size_t(entry)];
    if (code.maxPending > pendingRoom || !run(code, *locals, &leading, value))
        return false;
    endToken = code.endToken;
    return true;
}

// Mirrors the ordinary evaluator's expression and operand reading; gives up
// on every construct it does not cover, on error tokens and on deep nesting.
int TKSFastExpressions::compile(int start, bool leadingCall)
{
    const std::vector<TKSToken>& toks = table_->stream->tokens;
    const int last = int(toks.size()) - 1;
    Compiled out;
    // pending counts operators still waiting for their right operand; its peak becomes maxPending.
    // depth tracks the stack height the ops will reach. nesting counts open brackets, calls and
    // prefixes against kMaxNesting.
    int pos = start, pending = 0, depth = 0, nesting = 0;
    auto code = [&] { return toks[std::size_t(pos)].code; };
    // Refuses to step past the last token and reports false on an error token, so compiling gives
    // up rather than reading beyond the stream.
    auto advance = [&] {
        if (pos >= last)
            return false;
        ++pos;
        return toks[std::size_t(pos)].errorCode == 0;
    };
    // Binary pops two values and pushes one (net -1). Negate works in place. Every other kind
    // pushes one value.
    auto push = [&](OpKind kind, int v) {
        out.ops.push_back({kind, v});
        if (kind == OpKind::Binary)
            --depth;
        else if (kind != OpKind::Negate)
            out.maxStack = std::max(out.maxStack, ++depth);
    };
    std::function<bool(int)> expression;
    auto operand = [&]() -> bool {
        const TKSToken& t = toks[std::size_t(pos)];
        // The caller has already computed the call's value, so a Leading op stands in for the call
        // and pos jumps past its tokens.
        if (leadingCall && pos == start) {
            const CallShape* call = callShape(start);
            if (!call)
                return false;
            push(OpKind::Leading, 0);
            pos = call->after;
            // An operand directly followed by another operand is not a form this reader covers.
            return !isOperandToken(code());
        }
        switch (t.code) {
        case tok::IntegerLit:
            // Only literals held as Integer values are compiled here.
            if (t.value.type() != values::varInteger)
                return false;
            push(OpKind::Integer, int(t.value.toInteger()));
            break;
        case tok::True:
        case tok::False: push(OpKind::Boolean, t.code == tok::True); break;
        case tok::Identifier: {
            const int after = pos < last ? toks[std::size_t(pos + 1)].code : tok::EndOfText;
            if (after == tok::LBracket || after == tok::Dot)
                return false;
            if (after != tok::LParen) {
                push(OpKind::Local, t.symbol);
                break;
            }
            // A call with pure arguments: a pure routine runs here (the
            // resolver says which routine the name reaches).
            if (t.symbol < 0 || ++nesting > kMaxNesting || !advance() || !advance())
                return false;
            // The Callee op comes before the arguments and resolves the routine at run time. Its
            // count is filled in once the arguments are read. The matching Call op after the
            // arguments consumes them.
            const std::size_t callee = out.ops.size();
            out.ops.push_back({OpKind::Callee, t.symbol});
            int count = 0;
            if (code() != tok::RParen) {
                for (;;) {
                    if (!expression(0))
                        return false;
                    ++count;
                    if (code() == tok::Comma) {
                        if (!advance())
                            return false;
                        continue;
                    }
                    if (code() != tok::RParen)
                        return false;
                    break;
                }
            }
            --nesting;
            out.ops[callee].op = count;
            out.ops.push_back({OpKind::Call, t.symbol, -1, count});
            // count values are replaced by one result, so f() raises depth by 1 and a call with 3
            // arguments lowers it by 2.
            depth -= count - 1;  // the arguments give way to the result
            out.maxStack = std::max(out.maxStack, depth);
            break;
        }
        case tok::Minus:
        case tok::Plus: {
            // Prefixes nest like brackets: a long run of them is the
            // ordinary reader's, which reports it before the stack ends.
            const bool minus = t.code == tok::Minus;
            if (++nesting > kMaxNesting || !advance() || !expression(kPrefixPriority))
                return false;
            --nesting;
            if (minus)
                push(OpKind::Negate, 0);
            return true;  // as the ordinary reader: no operand check after a prefix
        }
        // Brackets only group, so they emit no op.
        case tok::LParen:
            if (++nesting > kMaxNesting || !advance() || !expression(0) || code() != tok::RParen)
                return false;
            --nesting;
            break;
        default: return false;
        }
        return advance() && !isOperandToken(code());
    };
    // Precedence climbing: the loop takes operators that bind tighter than the caller's. At equal
    // priority it returns, which makes operators left-associative.
    expression = [&](int callerPriority) -> bool {
        if (!operand())
            return false;
        for (;;) {
            const int priority = InfixPriority(code());
            if (priority == 0 || priority <= callerPriority)
                return true;
            const int op = code();
            if (!advance())
                return false;
            out.maxPending = std::max(out.maxPending, ++pending);
            const std::size_t rightStart = out.ops.size();
            if (!expression(priority))
                return false;
            --pending;
            Op& right = out.ops.back();
            // A right operand that is a single Integer or Local op absorbs the operator. So `a +
            // 1` becomes Local a, BinaryInteger(+, 1) instead of three ops, and the operator works
            // on the top of the stack directly.
            if (out.ops.size() == rightStart + 1 && (right.kind == OpKind::Integer || right.kind == OpKind::Local)) {
                right.kind = right.kind == OpKind::Integer ? OpKind::BinaryInteger : OpKind::BinaryLocal;
                right.op = op;
                --depth;  // the right operand no longer stays on the stack
            } else {
                push(OpKind::Binary, op);
            }
        }
    };
    // The run-time stack has kMaxStack slots, so deeper expressions are refused here.
    if (toks[std::size_t(start)].errorCode != 0 || !expression(0) || out.maxStack > kMaxStack)
        return kNotPure;
    out.endToken = pos;
    out.calls = std::any_of(out.ops.begin(), out.ops.end(), [](const Op& op) { return op.kind == OpKind::Callee; });
    // A chain has no calls, and every op after the first is folded or a Negate. `a + 1 - b` is a
    // chain; `a * (b + 1)` is not, because its bracket leaves a Binary op.
    out.chain = !out.calls &&
                std::all_of(out.ops.begin() + 1, out.ops.end(), [](const Op& op) {
                    return op.kind == OpKind::BinaryInteger || op.kind == OpKind::BinaryLocal ||
                           op.kind == OpKind::Negate;
                });
    table_->compiled.push_back(std::move(out));
    return int(table_->compiled.size()) - 1;
}

// Records where each argument of a call ends: the index of its ',' or closing ')'. It also records
// the token after the call. A name without '(' gives a shape with no arguments.
int TKSFastExpressions::shapeCall(int nameToken)
{
    const std::vector<TKSToken>& toks = table_->stream->tokens;
    const int last = int(toks.size()) - 1;
    auto clean = [&](int pos) { return pos <= last && toks[std::size_t(pos)].errorCode == 0; };
    CallShape shape;
    int pos = nameToken + 1;
    if (!clean(pos))
        return kNotPure;
    if (toks[std::size_t(pos)].code == tok::LParen) {
        ++pos;
        if (clean(pos) && toks[std::size_t(pos)].code == tok::RParen) {
            ++pos;
        } else {
            // depth counts brackets opened inside the arguments, so commas within them do not
            // split arguments.
            for (int depth = 0;; ++pos) {
                if (!clean(pos))
                    return kNotPure;
                const int code = toks[std::size_t(pos)].code;
                if (code == tok::EndOfText)
                    return kNotPure;
                if (code == tok::LParen || code == tok::LBracket) {
                    ++depth;
                } else if (code == tok::RParen || code == tok::RBracket) {
                    if (depth-- > 0)
                        continue;
                    if (code != tok::RParen)
                        return kNotPure;
                    // For `f(x, y+1)` with the name at n, the arguments end at n+3 (the comma) and
                    // n+7 (the ')'), and after becomes n+8.
                    shape.arguments.push_back({pos++, -1, -1});
                    break;
                } else if (code == tok::Comma && depth == 0) {
                    shape.arguments.push_back({pos, -1, -1});
                }
            }
        }
    }
    if (!clean(pos))
        return kNotPure;
    const int after = toks[std::size_t(pos)].code;
    // A call followed by '.', ':', '[' or '(' has its result used further, which this reader does
    // not cover.
    if (after == tok::Dot || after == tok::Colon || after == tok::LBracket || after == tok::LParen)
        return kNotPure;
    shape.after = pos;
    int start = nameToken + 2;
    for (CallShape::Argument& argument : shape.arguments) {
        // An argument whose only token is an identifier gets that symbol and is later read
        // directly. In the example above, x ends at n+3 == (n+2)+1; y+1 ends at n+7, not n+5.
        if (argument.end == start + 1 && toks[std::size_t(start)].code == tok::Identifier)
            argument.symbol = toks[std::size_t(start)].symbol;
        start = argument.end + 1;
    }
    table_->calls.push_back(std::move(shape));
    return int(table_->calls.size()) - 1;
}

// Fills values[i] for each argument in order; values needs room for every argument in the shape.
// The first argument starts just after '(' and each next one just after the previous end token.
bool TKSFastExpressions::evaluateArgumentsNow(const CallShape& shape, int nameToken, TKSInterpreterVarList& locals,
                                           int pendingRoom, Variant* values)
{
    pendingRoom_ = pendingRoom;
    int start = nameToken + 2;
    for (const CallShape::Argument& argument : shape.arguments) {
        if (argument.symbol >= 0) {
            // A lone name, read as evaluate reads it.
            const TKSInterpreterVar* var = locals.findCached(argument.symbol, argument.slot);
            if (!var || isRecordValue(var->value))
                return false;
            *values = var->value;
        } else {
            int endToken = 0;
            // The compiled expression must stop exactly at the argument's ',' or ')'; otherwise
            // the argument is more than this reader covers.
            if (!evaluate(start, &locals, pendingRoom, *values, endToken) || endToken != argument.end)
                return false;
        }
        ++values;
        start = argument.end + 1;
    }
    return true;
}

namespace {


// Reads locals by name from a frame (each op remembers the slot it found).
struct FrameReader {
    TKSInterpreterVarList& locals;
    // Fails when the variable is not found or scalarOf does not accept its value.
    template <class Op> [[gnu::always_inline]] bool operator()(const Op& op, Slot& out) const
    {
        const TKSInterpreterVar* var = locals.findCached(op.value, op.slot);
        return var && scalarOf(var->value, out);
    }
};

} // namespace

bool TKSFastExpressions::run(const Compiled& code, TKSInterpreterVarList& locals, const Variant* leading,
                             Variant& value)
{
    Slot result;
    if (!runScalar(code, locals, leading, result))
        return false;
    if (result.boolean)
        value.setBoolean(result.v != 0);
    else
        value.setInteger(result.v);
    return true;
}

bool TKSFastExpressions::runScalar(const Compiled& code, TKSInterpreterVarList& locals, const Variant* leading,
                                   Slot& result)
{
    FrameReader read{locals};
    return evaluateWith(code, read, leading, result);
}

// The locals an expression reads come from `read`, once per Local and
// BinaryLocal op in the order of the ops.
template <class Read>
bool TKSFastExpressions::evaluateWith(const Compiled& code, Read& read, const Variant* leading, Slot& result)
{
    // A chain runs on one accumulator with no stack. Other code runs on a fixed stack whose height
    // compile has bounded by kMaxStack.
    const Op* op = code.ops.data();
    const Op* const end = op + code.ops.size();
    if (code.chain) {
        // One accumulator: a first operand, then operators whose right operand is in the op.
        Slot& acc = result;
        switch (op->kind) {
        case OpKind::Leading:
            if (!scalarOf(*leading, acc))
                return false;
            break;
        case OpKind::Integer: acc = {op->value, false}; break;
        case OpKind::Boolean: acc = {op->value, true}; break;
        case OpKind::Local:
            if (!read(*op, acc))
                return false;
            break;
        default: return false;
        }
        while (++op != end) {
            if (acc.boolean)
                return false;  // every chained operator wants an Integer on its left
            int32_t right;
            switch (op->kind) {
            case OpKind::BinaryInteger: right = op->value; break;
            case OpKind::BinaryLocal: {
                Slot local;
                if (!read(*op, local) || local.boolean)
                    return false;
                right = local.v;
                break;
            }
            case OpKind::Negate:
                // -INT32_MIN does not fit in int32_t, so that case goes back to the ordinary
                // evaluator.
                if (acc.v == INT32_MIN)
                    return false;
                acc.v = -acc.v;
                continue;
            default: return false;
            }
            // Any case integerOp refuses goes back to the ordinary evaluator.
            if (!integerOp(op->op, acc.v, right, acc))
                return false;
        }
        return true;
    }
    Slot stack[kMaxStack];
    int top = -1;
    // callDepth_ is 0 only in the outermost evaluation. Callee entries from an earlier evaluation
    // that gave up before its matching Call ops are dropped here.
    if (callDepth_ == 0)
        calleeCount_ = 0;  // what an evaluation given up left
    for (; op != end; ++op) {
        switch (op->kind) {
        case OpKind::Callee: {
            // Callee ops are resolved on a stack, so calls nested inside arguments pair with their
            // own Call ops in last-in, first-out order. The calleeCount_ cap keeps callees_ in
            // bounds. hooksNow_ adds up each routine's hooks.
            const void* callee = resolver_ && calleeCount_ < kMaxNesting
                                     ? resolver_->pureCallee(op->value, op->op, callDepth_, hooksNow_, op->memo)
                                     : nullptr;
            if (!callee)
                return false;
            callees_[calleeCount_++] = static_cast<const PureRoutine*>(callee);
            hooksNow_ += callees_[calleeCount_ - 1]->hooks;
            break;
        }
        case OpKind::Call:
            // The routine's own expressions may use only the room left once this expression's
            // worst case of waiting operators is taken out.
            if (!callPure(*callees_[--calleeCount_], stack, top, op->op, pendingRoom_ - code.maxPending))
                return false;
            break;
        case OpKind::Leading:
            if (!scalarOf(*leading, stack[++top]))
                return false;
            break;
        case OpKind::Integer: stack[++top] = {op->value, false}; break;
        case OpKind::Boolean: stack[++top] = {op->value, true}; break;
        case OpKind::Local:
            if (!read(*op, stack[++top]))
                return false;
            break;
        case OpKind::BinaryInteger:
            if (stack[top].boolean || !integerOp(op->op, stack[top].v, op->value, stack[top]))
                return false;
            break;
        case OpKind::BinaryLocal: {
            Slot right;
            if (!read(*op, right) || stack[top].boolean || right.boolean ||
                !integerOp(op->op, stack[top].v, right.v, stack[top]))
                return false;
            break;
        }
        case OpKind::Negate:
            if (stack[top].boolean || stack[top].v == INT32_MIN)
                return false;
            stack[top].v = -stack[top].v;
            break;
        // Binary ops keep their operator in value; folded ops keep it in op.
        case OpKind::Binary:
            if (stack[top].boolean || stack[top - 1].boolean)
                return false;
            if (!integerOp(op->value, stack[top - 1].v, stack[top].v, stack[top - 1]))
                return false;
            --top;
            break;
        }
    }
    TK_INVARIANT(top == 0, "an expression leaves exactly its value on the stack");
    result = stack[0];
    return true;
}

namespace {

// Reads the locals of an expression from a list made in op order.
template <class Source> struct SequenceReader {
    // Each call hands out the next variable from a list that bind built in op order.
    const Source* next;
    template <class Op> [[gnu::always_inline]] bool operator()(const Op&, Slot& out)
    {
        return read(*next++, out);
    }
    static bool read(TKSInterpreterVar* var, Slot& out) { return scalarOf(var->value, out); }
};

// Each call reads the slot whose index comes next in the list.
struct SlotReader {
    const Slot* slots;
    const int* next;
    template <class Op> [[gnu::always_inline]] bool operator()(const Op&, Slot& out)
    {
        out = slots[*next++];
        return true;
    }
};

} // namespace

namespace {

// The operator is a template argument, so a chain step needs only a function pointer.
template <int Op> bool applyOperator(Slot& acc, int32_t right) { return integerOp(Op, acc.v, right, acc); }

bool negate(Slot& acc, int32_t)
{
    if (acc.v == INT32_MIN)
        return false;
    acc.v = -acc.v;
    return true;
}

// Maps an operator token to its Chain::Apply function. Any other token gives null, which leaves
// makeChain's count at -1.
TKSFastExpressions::Chain::Apply operatorFunction(int op)
{
    switch (op) {
    case tok::Plus: return &applyOperator<tok::Plus>;
    case tok::Minus: return &applyOperator<tok::Minus>;
    case tok::Star: return &applyOperator<tok::Star>;
    case tok::Div: return &applyOperator<tok::Div>;
    case tok::Mod: return &applyOperator<tok::Mod>;
    case tok::Equal: return &applyOperator<tok::Equal>;
    case tok::NotEqual: return &applyOperator<tok::NotEqual>;
    case tok::Less: return &applyOperator<tok::Less>;
    case tok::Greater: return &applyOperator<tok::Greater>;
    case tok::LessEqual: return &applyOperator<tok::LessEqual>;
    case tok::GreaterEqual: return &applyOperator<tok::GreaterEqual>;
    default: return nullptr;  // no Integer operator: the ordinary evaluator decides
    }
}

} // namespace

// Turns a chained Compiled into a Chain; count stays -1 unless every op converts. A constant
// operand gets source -1, the leading value -2, and a local the index of its read in op order. So
// `a + 1 - b` becomes first {0}, then step + with constant 1, then step - with read 1.
void TKSFastExpressions::makeChain(const Compiled& code, Chain& chain)
{
    chain.count = -1;
    if (!code.chain || code.ops.size() > std::size_t(Chain::kMaxSteps) + 1)
        return;
    int reads = 0;
    auto operand = [&](const Op& op, Chain::Operand& out) {
        switch (op.kind) {
        case OpKind::Integer:
        case OpKind::BinaryInteger: out = {-1, op.value, false}; return true;
        case OpKind::Boolean: out = {-1, op.value, true}; return true;
        case OpKind::Local:
        case OpKind::BinaryLocal: out = {reads++, 0, false}; return true;
        case OpKind::Leading: out = {-2, 0, false}; return true;
        default: return false;
        }
    };
    if (!operand(code.ops[0], chain.first))
        return;
    int count = 0;
    for (std::size_t i = 1; i < code.ops.size(); ++i) {
        const Op& op = code.ops[i];
        Chain::Step& step = chain.steps[count++];
        if (op.kind == OpKind::Negate) {
            step = {&negate, {-1, 0, false}};
            continue;
        }
        step.apply = operatorFunction(op.op);
        // A Boolean right operand is refused, as evaluateWith refuses it, because chained
        // operators want Integers on both sides.
        if (!step.apply || !operand(op, step.right) || step.right.boolean)
            return;
    }
    chain.count = count;
}



// Resolves the target and every local the expression reads, in op order, the same order in which
// evaluateWith calls read. runBoundOps then reads them with no name lookup. It fails when a
// variable is missing or there are more than kMaxLocals reads.
bool TKSFastExpressions::bind(const StatementPlan& plan, TKSInterpreterVarList& locals, BoundAssignment& bound)
{
    bound.plan = &plan;
    bound.target = locals.findCached(plan.symbol, plan.slot);
    if (!bound.target)
        return false;
    int count = 0;
    for (const Op& op : table_->compiled[std::size_t(plan.code)].ops) {
        if (op.kind != OpKind::Local && op.kind != OpKind::BinaryLocal)
            continue;
        TKSInterpreterVar* var = locals.findCached(op.value, op.slot);
        if (!var || count == BoundAssignment::kMaxLocals)
            return false;
        bound.locals[count++] = var;
    }
    const Compiled& code = table_->compiled[std::size_t(plan.code)];
    makeChain(code, bound.chain);
    bound.code = &code;
    bound.maxPending = code.maxPending;
    bound.copiesLocal = code.ops.size() == 1 && code.ops[0].kind == OpKind::Local;
    bound.calls = code.calls;
    const int type = bound.target->typeCode & ~kstype::VarParam;
    // targetKind is 1 for an Integer target, 2 for a Boolean target and 0 for anything else.
    bound.targetKind = type == values::varInteger ? 1 : type == values::varBoolean ? 2 : 0;
    return true;
}

bool TKSFastExpressions::runBoundOps(const BoundAssignment& bound, Slot& result)
{
    SequenceReader<TKSInterpreterVar*> read{bound.locals};
    return evaluateWith(*static_cast<const Compiled*>(bound.code), read, nullptr, result);
}

// The arguments are the top count slots of stack. On success they are replaced by the routine's
// result. From the checks, a kind of 0 takes either scalar, 2 wants a Boolean and any other
// nonzero kind wants an Integer.
bool TKSFastExpressions::callPure(const PureRoutine& routine, Slot* stack, int& top, int count, int pendingRoom)
{
    // As a call binds its arguments: each stays as it is when the parameter's
    // type keeps it (else storing would convert it: the ordinary call does).
    Slot slots[PureRoutine::kMaxSlots];
    Slot* arguments = stack + top - count + 1;
    for (int i = 0; i < count; ++i) {
        const uint8_t kind = routine.kinds[i];
        if (kind != 0 && arguments[i].boolean != (kind == 2))
            return false;
        slots[i] = arguments[i];
    }
    slots[count] = {0, routine.kinds[count] == 2};  // Result (the resolver answers functions only)
    // runPureRoutineNow overwrites pendingRoom_, so the outer value is put back. Raising
    // callDepth_ keeps nested evaluations from resetting calleeCount_.
    const int outerRoom = pendingRoom_;
    ++callDepth_;
    const bool done = runPureRoutineNow(routine, slots, pendingRoom);
    --callDepth_;
    pendingRoom_ = outerRoom;
    if (!done)
        return false;
    // With top 4 and count 2, the arguments were in slots 3 and 4, and the result goes into slot
    // 3. With count 0, top rises by one.
    top -= count - 1;
    stack[top] = slots[count];
    return true;
}

// Runs the routine's steps in order, each assigning one slot, so a later step reads values that
// earlier steps stored. Parameters start in slots 0 to count-1, with Result just after them.
bool TKSFastExpressions::runPureRoutineNow(const PureRoutine& routine, Slot* slots, int pendingRoom)
{
    pendingRoom_ = pendingRoom;
    for (const PureRoutine::Step& step : routine.steps) {
        const Compiled& code = table_->compiled[std::size_t(step.code)];
        Slot result;
        if (code.maxPending > pendingRoom)
            return false;
        // A step with a usable chain reads its slot indices directly. Otherwise the general
        // evaluator takes its reads from step.reads.
        if (step.chain.count >= 0) {
            auto fetch = [slots](int source, Slot& out) {
                out = slots[source];
                return true;
            };
            if (!runChain(step.chain, fetch, result))
                return false;
        } else {
            SlotReader read{slots, step.reads.data()};
            if (!evaluateWith(code, read, nullptr, result))
                return false;
        }
        const uint8_t kind = routine.kinds[step.target];
        if (kind != 0 && result.boolean != (kind == 2))
            return false;  // storing would convert: the ordinary reading does that
        slots[step.target] = result;
    }
    return true;
}

bool TKSFastExpressions::runPlanChain(const StatementPlan& plan, const Slot* leading, TKSInterpreterVarList& locals,
                                      Slot& result)
{
    auto fetch = [&](int source, Slot& out) {
        // Negative sources take the leading value. Others index plan.reads and look up the local.
        if (source < 0) {
            out = *leading;
            return true;
        }
        const StatementPlan::Read& read = plan.reads[std::size_t(source)];
        const TKSInterpreterVar* var = locals.findCached(read.symbol, read.slot);
        return var && scalarOf(var->value, out);
    };
    return runChain(plan.chain, fetch, result);
}

// The result goes into the target when the target is an Integer or Boolean of the same kind.
// Otherwise it goes into value, including when no target is found.
void TKSFastExpressions::storeScalar(const StatementPlan& plan, const Slot& result, TKSInterpreterVarList& locals,
                                     Variant& value, TKSInterpreterVar*& target, bool& stored)
{
    target = locals.findCached(plan.symbol, plan.slot);
    const int type = target ? target->typeCode & ~kstype::VarParam : -1;
    stored = (type == values::varInteger || type == values::varBoolean) &&
             result.boolean == (type == values::varBoolean);
    Variant& into = stored ? target->value : value;
    if (result.boolean)
        into.setBoolean(result.v != 0);
    else
        into.setInteger(result.v);
}

// Runs the rest of a statement's expression after its leading call, whose value the caller
// supplies as a scalar.
bool TKSFastExpressions::runCallTailNow(const StatementPlan& plan, const Slot& leading, TKSInterpreterVarList& locals,
                                     int pendingRoom, Variant& value, TKSInterpreterVar*& target, bool& stored)
{
    pendingRoom_ = pendingRoom;
    const Compiled& code = table_->compiled[std::size_t(plan.code)];
    Slot result;
    if (code.maxPending > pendingRoom)
        return false;
    if (plan.chain.count >= 0) {
        if (!runPlanChain(plan, &leading, locals, result))
            return false;
    } else {
        // The general evaluator reads its Leading op from a Variant through scalarOf, so the
        // scalar is turned back into one.
        const Variant leadingValue = leading.boolean ? Variant(leading.v != 0) : Variant(int(leading.v));
        FrameReader read{locals};
        if (!evaluateWith(code, read, &leadingValue, result))
            return false;
    }
    storeScalar(plan, result, locals, value, target, stored);
    return true;
}

// A leading value that is not a scalar fails before any attempt starts.
bool TKSFastExpressions::runCallTail(const StatementPlan& plan, const Variant& leading, TKSInterpreterVarList& locals,
                                     int pendingRoom, Variant& value, TKSInterpreterVar*& target, bool& stored)
{
    Slot scalar;
    return scalarOf(leading, scalar) && runCallTail(plan, scalar, locals, pendingRoom, value, target, stored);
}

bool TKSFastExpressions::runCallTail(const StatementPlan& plan, const Slot& leading, TKSInterpreterVarList& locals,
                                     int pendingRoom, Variant& value, TKSInterpreterVar*& target, bool& stored)
{
    Attempt attempt(*this);
    return attempt.settle(runCallTailNow(plan, leading, locals, pendingRoom, value, target, stored));
}

// Like evaluateArgumentsNow, but every argument must be a scalar. Compiled arguments run directly
// through runScalar rather than through a nested evaluate.
bool TKSFastExpressions::evaluateScalarArgumentsNow(const CallShape& shape, int nameToken, TKSInterpreterVarList& locals,
                                                 int pendingRoom, Slot* values)
{
    pendingRoom_ = pendingRoom;
    int start = nameToken + 2;
    for (const CallShape::Argument& argument : shape.arguments) {
        if (argument.symbol >= 0) {
            const TKSInterpreterVar* var = locals.findCached(argument.symbol, argument.slot);
            if (!var || !scalarOf(var->value, *values))
                return false;
        } else {
            const Compiled* code = compiledAt(start);
            // The compiled code must end exactly at the argument's ',' or ')'.
            if (!code || code->endToken != argument.end || code->maxPending > pendingRoom ||
                !runScalar(*code, locals, nullptr, *values))
                return false;
        }
        ++values;
        start = argument.end + 1;
    }
    return true;
}

// The ways in: each one an attempt whose calls count their statement hooks once it succeeds.
bool TKSFastExpressions::evaluate(int start, TKSInterpreterVarList* locals, int pendingRoom, Variant& value, int& endToken)
{
    // The Now variant does the work; this wrapper only brackets it with an Attempt and returns
    // what settle gives back.
    Attempt attempt(*this);
    return attempt.settle(evaluateNow(start, locals, pendingRoom, value, endToken));
}

TKSInterpreterVar* TKSFastExpressions::assignment(int nameToken, TKSInterpreterVarList& locals, int pendingRoom, Variant& value, int& endToken, bool& impure, bool& stored)
{
    Attempt attempt(*this);
    return attempt.settle(assignmentNow(nameToken, locals, pendingRoom, value, endToken, impure, stored));
}

bool TKSFastExpressions::evaluateAfterCall(int start, const Variant& leading, TKSInterpreterVarList* locals, int pendingRoom, Variant& value, int& endToken)
{
    Attempt attempt(*this);
    return attempt.settle(evaluateAfterCallNow(start, leading, locals, pendingRoom, value, endToken));
}

bool TKSFastExpressions::evaluateArguments(const CallShape& shape, int nameToken, TKSInterpreterVarList& locals, int pendingRoom, Variant* values)
{
    Attempt attempt(*this);
    return attempt.settle(evaluateArgumentsNow(shape, nameToken, locals, pendingRoom, values));
}

bool TKSFastExpressions::evaluateScalarArguments(const CallShape& shape, int nameToken, TKSInterpreterVarList& locals, int pendingRoom, Slot* values)
{
    Attempt attempt(*this);
    return attempt.settle(evaluateScalarArgumentsNow(shape, nameToken, locals, pendingRoom, values));
}

bool TKSFastExpressions::runPureRoutine(const PureRoutine& routine, Slot* slots, int pendingRoom)
{
    Attempt attempt(*this);
    return attempt.settle(runPureRoutineNow(routine, slots, pendingRoom));
}
