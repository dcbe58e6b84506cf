// Statement plans: assignments and calls whose every token is known, run
// without reading their tokens again; the interpreter decides when they apply.
#include "script/fastexpr.h"

#include "script/record.h"

#include <algorithm>

using values::Variant;

namespace {

bool endsStatement(int code)
{
    return code == tok::Semicolon || code == tok::End || code == tok::Else || code == tok::Until ||
           code == tok::Finally || code == tok::Except;
}

} // namespace

// A plan is made only where reading the statement could not go another way:
// clean tokens, an expression the fast evaluator compiles, and a statement end
// right after it (a call's tail is read as usual when it is no pure one).
int TKSFastExpressions::planStatement(int token)
{
    const std::vector<TKSToken>& toks = table_->stream->tokens;
    const int last = int(toks.size()) - 1;
    auto clean = [&](int i) { return i <= last && toks[std::size_t(i)].errorCode == 0; };
    auto endsAt = [&](int i) { return clean(i) && endsStatement(toks[std::size_t(i)].code); };
    const TKSToken& name = toks[std::size_t(token)];
    if (name.code != tok::Identifier || name.symbol < 0 || name.errorCode)
        return kNotPure;
    StatementPlan plan;
    plan.symbol = name.symbol;
    plan.nameToken = token;
    if (clean(token + 1) && toks[std::size_t(token + 1)].code == tok::Colon) {
        const int start = token + 3;
        if (!clean(token + 2) || toks[std::size_t(token + 2)].code != tok::Equal || !clean(start))
            return kNotPure;
        if (const Compiled* code = compiledAt(start)) {
            if (!endsAt(code->endToken))
                return kNotPure;
            plan.kind = StatementPlan::Kind::LocalAssign;
            plan.code = table_->byToken[std::size_t(start)].expression;
            plan.endToken = code->endToken;
        } else {
            const TKSToken& callee = toks[std::size_t(start)];
            if (callee.code != tok::Identifier || callee.symbol < 0 || !callShape(start))
                return kNotPure;
            plan.kind = StatementPlan::Kind::CallAssign;
            plan.callToken = start;
            plan.endToken = -1;
            int& tail = table_->byToken[std::size_t(start)].afterCall;
            if (tail == kUnknown)
                tail = compile(start, true);
            if (tail != kNotPure && endsAt(table_->compiled[std::size_t(tail)].endToken)) {
                plan.code = tail;
                plan.endToken = table_->compiled[std::size_t(tail)].endToken;
            }
        }
    } else {
        const CallShape* shape = callShape(token);
        if (!shape || !endsAt(shape->after))
            return kNotPure;
        plan.kind = StatementPlan::Kind::Call;
        plan.callToken = token;
        plan.endToken = shape->after;
    }
    if (plan.code >= 0) {
        const Compiled& code = table_->compiled[std::size_t(plan.code)];
        makeChain(code, plan.chain);
        for (const Op& op : code.ops)
            if (op.kind == OpKind::Local || op.kind == OpKind::BinaryLocal)
                plan.reads.push_back({op.value, -1});
    }
    table_->plans.push_back(std::move(plan));
    return int(table_->plans.size()) - 1;
}

// Only statements with a plan and a known end, separated by ';', the last
// one followed by 'end'. No token of the block opens or closes another one,
// so that a skip to its 'end' (after break, continue or exit) ends where the
// block does.
int TKSFastExpressions::planBlock(int beginToken)
{
    const std::vector<TKSToken>& toks = table_->stream->tokens;
    const int last = int(toks.size()) - 1;
    auto clean = [&](int i) { return i <= last && toks[std::size_t(i)].errorCode == 0; };
    BlockPlan block;
    int token = beginToken + 1;
    for (;;) {
        if (!clean(token))
            return kNotPure;
        int separator = token;
        int planIndex = -1;
        if (toks[std::size_t(token)].code != tok::End) {
            const StatementPlan* plan = statementPlan(token);
            if (!plan || plan->endToken < 0)
                return kNotPure;
            planIndex = table_->byToken[std::size_t(token)].statement;
            separator = plan->endToken;
            for (int i = token; i < separator; ++i) {
                const int code = toks[std::size_t(i)].code;
                if (code == tok::Begin || code == tok::Try || code == tok::Case || code == tok::End)
                    return kNotPure;
            }
        }
        const int code = toks[std::size_t(separator)].code;
        block.entries.push_back({token, planIndex, separator, code == tok::Semicolon});
        if (code == tok::End) {
            if (separator + 1 > last)
                return kNotPure;
            block.endToken = separator + 1;
            break;
        }
        if (code != tok::Semicolon)
            return kNotPure;
        token = separator + 1;
    }
    table_->blocks.push_back(std::move(block));
    return int(table_->blocks.size()) - 1;
}

TKSInterpreterVar* TKSFastExpressions::runLocalAssignmentNow(const StatementPlan& plan, TKSInterpreterVarList& locals,
                                                          int pendingRoom, Variant& value, bool& stored)
{
    pendingRoom_ = pendingRoom;
    // As assignment() does it, with what it checks of the tokens known already.
    TKSInterpreterVar* target = locals.findCached(plan.symbol, plan.slot);
    if (!target)
        return nullptr;
    const Compiled& code = table_->compiled[std::size_t(plan.code)];
    const int type = target->typeCode & ~kstype::VarParam;
    stored = false;
    if (code.ops.size() == 1) {
        if (code.ops[0].kind != OpKind::Local)
            return run(code, locals, nullptr, value) ? target : nullptr;
        const TKSInterpreterVar* var = locals.findCached(code.ops[0].value, code.ops[0].slot);
        if (!var || isRecordValue(var->value))
            return nullptr;
        value = var->value;
        return target;
    }
    if (code.maxPending > pendingRoom)
        return nullptr;
    Scalar result;
    if (!(plan.chain.count >= 0 ? runPlanChain(plan, nullptr, locals, result) : runScalar(code, locals, nullptr, result)))
        return nullptr;
    if ((type == values::varInteger || type == values::varBoolean) &&
        result.boolean == (type == values::varBoolean)) {
        stored = true;
        if (result.boolean)
            target->value.setBoolean(result.v != 0);
        else
            target->value.setInteger(result.v);
    } else if (result.boolean) {
        value.setBoolean(result.v != 0);
    } else {
        value.setInteger(result.v);
    }
    return target;
}

// Every statement of the body assigns a pure expression to a parameter or to
// Result and reads nothing else; the body is the routine's first token (no
// declarations) and a ';' follows it, as reading the routine requires.
int TKSFastExpressions::planPureRoutine(int startToken, std::span<const int> paramSymbols,
                                        std::span<const int> paramTypes, int resultSymbol, int resultType)
{
    const std::vector<TKSToken>& toks = table_->stream->tokens;
    const int last = int(toks.size()) - 1;
    if (startToken > last || toks[std::size_t(startToken)].code != tok::Begin ||
        toks[std::size_t(startToken)].errorCode)
        return kNotPure;
    if (resultType != 0 && scalarKind(resultType) == 0)
        return kNotPure;  // Result must start as an Integer or a Boolean
    PureRoutine routine;
    std::vector<int> names(paramSymbols.begin(), paramSymbols.end());
    if (resultType != 0)
        names.push_back(resultSymbol);
    if (int(names.size()) > PureRoutine::kMaxSlots)
        return kNotPure;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (std::count(names.begin(), names.end(), names[i]) != 1)
            return kNotPure;  // a redeclared name: reading the routine reports it
        const int type = i < paramTypes.size() ? paramTypes[i] : resultType;
        if (type != values::varInteger && type != values::varBoolean && type != values::varVariant &&
            type != kstype::Untyped)
            return kNotPure;  // a var parameter, or a type whose stores convert
        routine.kinds[i] = scalarKind(type);
    }
    routine.slots = int(names.size());
    auto slotOf = [&](int symbol) {
        const auto found = std::find(names.begin(), names.end(), symbol);
        return found == names.end() ? -1 : int(found - names.begin());
    };
    const BlockPlan* block = blockPlan(startToken);
    if (!block || block->endToken > last || toks[std::size_t(block->endToken)].code != tok::Semicolon ||
        toks[std::size_t(block->endToken)].errorCode)
        return kNotPure;
    routine.block = table_->byToken[std::size_t(startToken)].block;
    for (const BlockPlan::Entry& entry : block->entries) {
        routine.hooks += entry.semicolon ? 2 : 1;
        if (entry.plan < 0)
            continue;
        const StatementPlan& plan = table_->plans[std::size_t(entry.plan)];
        if (plan.kind != StatementPlan::Kind::LocalAssign)
            return kNotPure;
        PureRoutine::Step step{plan.code, slotOf(plan.symbol), {}, {}};
        if (step.target < 0)
            return kNotPure;
        for (const Op& op : table_->compiled[std::size_t(plan.code)].ops) {
            if (op.kind == OpKind::Callee && slotOf(op.value) >= 0)
                return kNotPure;  // a call of a parameter's name: reading it reports it
            if (op.kind != OpKind::Local && op.kind != OpKind::BinaryLocal)
                continue;
            const int slot = slotOf(op.value);
            if (slot < 0)
                return kNotPure;
            step.reads.push_back(slot);
        }
        // The chain reads slots: its n-th local read becomes that read's slot.
        makeChain(table_->compiled[std::size_t(plan.code)], step.chain);
        if (step.chain.count >= 0) {
            auto toSlot = [&](Chain::Operand& operand) {
                if (operand.source >= 0)
                    operand.source = step.reads[std::size_t(operand.source)];
            };
            toSlot(step.chain.first);
            for (int i = 0; i < step.chain.count; ++i)
                toSlot(step.chain.steps[i].right);
        }
        routine.steps.push_back(std::move(step));
    }
    table_->pures.push_back(std::move(routine));
    return int(table_->pures.size()) - 1;
}

TKSInterpreterVar* TKSFastExpressions::runLocalAssignment(const StatementPlan& plan, TKSInterpreterVarList& locals,
                                                          int pendingRoom, Variant& value, bool& stored)
{
    Attempt attempt(*this);
    return attempt.settle(runLocalAssignmentNow(plan, locals, pendingRoom, value, stored));
}
