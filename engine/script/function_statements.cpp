// TKSInterpreterFunction: assignments, calls, blocks, conditionals and loops.
#include "script/function.h"
#include "script/memory_budget.h"

#include "platform/gbk.h"
#include "script/array.h"


// Runs one statement starting at cc_ and leaves the lexer after it. A token that starts no
// statement is an empty statement and is not consumed.
void TKSInterpreterFunction::statement()
{
    checkNativeStack();
    statementHook();
    switch (cc_) {
    case tok::Identifier:
        // Plans are tried only with a frame's locals in place and namesBeforeLocals_ false; a plan
        // that declines falls back to the ordinary reading.
        if (locals_ && !namesBeforeLocals_) {
            if (const TKSFastExpressions::StatementPlan* plan = fast_.statementPlan(cur_); plan && runPlan(*plan))
                break;
        }
        assignmentOrCall();
        break;
    case tok::Begin: compound(); break;
    case tok::If: ifStatement(); break;
    case tok::While: whileStatement(); break;
    case tok::Repeat: repeatStatement(); break;
    case tok::For: forStatement(); break;
    case tok::Case: caseStatement(); break;
    case tok::Try: tryStatement(); break;
    case tok::Raise: raiseStatement(); break;
    // break, continue and exit only set flags; enclosing lists and loops act on them.
    case tok::Break:
        breakFlag_ = true;
        nextToken();
        break;
    case tok::Continue:
        continueFlag_ = true;
        nextToken();
        break;
    case tok::Exit:
        exitFlag_ = true;
        nextToken();
        break;
    default: break;  // an empty statement
    }
}

bool TKSInterpreterFunction::runPlan(const TKSFastExpressions::StatementPlan& plan)
{
    // A plan that is not a local assignment goes to runCallPlan. A null target means the plan
    // declined, and false is returned so the caller reads the statement itself.
    if (plan.kind != TKSFastExpressions::StatementPlan::Kind::LocalAssign)
        return runCallPlan(plan);
    Variant value;
    bool stored = false;
    TKSInterpreterVar* target =
        fast_.runLocalAssignment(plan, *locals_, kMaxOperands - pendingOperands_, value, stored);
    if (!target)
        return false;
    // Moving to the end token first makes a type mismatch in storeInto report the position of the
    // statement's end.
    returnToToken(plan.endToken);  // a clean token that ends the statement (planStatement)
    if (!stored)
        storeInto(target, value);
    return true;
}

void TKSInterpreterFunction::assignmentOrCall()
{
    // An identifier followed by ':' is taken as "name := expression" on a plain variable.
    if (peekCode() == tok::Colon) {
        // A plain variable target: no argument block, no object.
        const TKSToken* name = tok_;
        const int nameToken = cur_;
        // When appendAssignment returns true it has handled the whole assignment.
        if (appendAssignment(nameToken)) {
            if (!endsStatement(cc_))
                expected("';'");
            return;
        }
        Variant value;
        int endToken = 0;
        bool impure = false, stored = false;
        if (TKSInterpreterVar* target = locals_ ? fast_.assignment(nameToken, *locals_, kMaxOperands - pendingOperands_,
                                                                  value, endToken, impure, stored)
                                                : nullptr) {
            // The fast path evaluated the whole expression and reports where the statement ends.
            gotoToken(endToken);
            if (!stored)
                storeInto(target, value);
        } else {
            if (impure) {
                // The fast path declined after seeing the name, ':' and '='; reading resumes at
                // the expression through impureExpression.
                gotoToken(nameToken + 3);  // ':' and '=' were seen clean
            } else {
                nextToken();
                nextToken();
                if (cc_ != tok::Equal)
                    expected("'='");
                nextToken();
            }
            value = impure ? impureExpression() : expression();
            // Locals are tried first, then the general SetValue; if neither takes the name, it is
            // Undeclared at the name.
            if (!storeLocalAt(nameToken, name->symbol, value)) {
                ArgsLease plain(*this);
                if (!SetValue(name->symbol, name->text, value, *plain))
                    fail(kserr::Undeclared, name->start, name->text);
            }
        }
        if (!endsStatement(cc_))
            expected("';'");
        return;
    }
    // A call that fastCall recognises completes the statement.
    if (Variant ignored; fastCall(true, ignored)) {
        if (!endsStatement(cc_))
            expected("';'");
        return;
    }
    AssignTarget target;
    bool isTarget = false;
    // The general path reads the qualified name with its arguments. isTarget reports an assignable
    // target with the ':' as the current token.
    identifierValue(Variant(), true, &target, &isTarget);
    if (isTarget) {
        nextToken();
        if (cc_ != tok::Equal)
            expected("'='");
        nextToken();
        assign(target);
    }
    if (!endsStatement(cc_))
        expected("';'");
}

// Handles "s := s + piece" in place. It requires tokens 1 to 4 after the name to be free of lexer
// errors and the second of them to be '='; otherwise it returns false without moving.
bool TKSInterpreterFunction::appendToVariable(int nameToken)
{
    // `s := s + piece` with s a String variable of this frame: every token up
    // to '+' is clean and reading them has no effect but to yield s's value.
    const TKSToken* t = toks_ + nameToken;
    if (!locals_ || t[1].errorCode || t[2].errorCode || t[3].errorCode || t[4].errorCode || t[2].code != tok::Equal)
        return false;
    TKSInterpreterVar* var = fast_.findLocal(*locals_, nameToken, t[0].symbol);
    // The VarParam bit is masked, so a var String parameter qualifies; -1 marks a missing
    // variable.
    const int code = var ? var->typeCode & ~kstype::VarParam : -1;
    // The variable must currently hold a string and be declared as String, Variant or untyped.
    if (!var || var->value.type() != values::varString ||
        (code != values::varString && code != values::varVariant && code != kstype::Untyped))
        return false;
    // From here on as the ordinary reading: the left operand, '+', the right
    // operand at the priority of '+', then whatever operators follow.
    checkNativeStack();
    Variant left = var->value;
    // nameToken + 5 is the first token of the right operand, after name, ':', '=', name and '+'.
    gotoToken(nameToken + 5);
    Variant right;
    {
        // The destructor lowers the count on every exit, including exceptions, so nesting stays
        // bounded by kMaxOperands.
        struct Pending {
            int& count;
            ~Pending() { --count; }
        } pending{++pendingOperands_};
        if (pendingOperands_ > kMaxOperands)
            fail(kserr::TooComplex, position());
        // The right operand is read at the priority of '+'. In "s := s + a * b" it takes a * b but
        // stops before a following '+'; infixTail handles what follows.
        right = expression(InfixPriority(tok::Plus));
    }
    // The piece joins the variable's own text when the expression ends here,
    // both are texts and the variable still holds the text read as the left
    // operand (the right operand may have called routines).
    if (InfixPriority(cc_) == 0 && right.type() == values::varString) {
        TKSInterpreterVar* target = fast_.findLocal(*locals_, nameToken, t[0].symbol);
        if (target && target->value.sharesStorageWith(left)) {
            // left is emptied so it no longer shares the variable's storage. If the in-place
            // append fails, left is read again from the variable.
            left = Variant();
            // The piece's byte count is charged to the script memory budget before the append.
            scriptmemory::require(std::int64_t(right.stringValue().size()));
            if (target->value.appendToSoleString(right.stringValue()))
                return true;
            left = target->value;
        }
    }
    // In the general case the '+' is combined and any following operators are applied at priority
    // 0, as the ordinary expression reader would.
    const Variant value = infixTail(combine(tok::Plus, left, right), 0);
    if (!storeLocalAt(nameToken, t[0].symbol, value)) {
        ArgsLease plain(*this);
        if (!SetValue(t[0].symbol, t[0].text, value, *plain))
            fail(kserr::Undeclared, t[0].start, t[0].text);
    }
    return true;
}

// Takes "obj.Prop := Routine;" where the right side is a single identifier that ends the statement
// and names a routine of the current unit. Otherwise it returns false so that assign evaluates an
// expression.
bool TKSInterpreterFunction::tryEventAssignment(AssignTarget& target)
{
    objectmodel::Object* object = objectOf(target.args.object);
    if (!object || cc_ != tok::Identifier || !endsStatement(peekCode()))
        return false;
    auto routine = adapter().findSourceRoutine(currentUnit_, tok_->symbol);
    if (!routine || !platform::sameName(routine->unitName, currentUnit_))
        return false;
    const objectmodel::PropInfo* prop = objectmodel::findProperty(*object, target.name);
    // For a method-typed property the binding comes from the local adapter, then the global one;
    // if neither gives one, EventNotRegistered is raised. The event object is held in events_.
    if (prop && prop->kind() == objectmodel::PropKind::Method) {
        std::shared_ptr<TKSInterpreterEvent> event;
        objectmodel::MethodValue method = adapter().createEventBinding(currentUnit_, routine->identifier,
                                                                    prop->typeName(), currentInstance_, this, &event);
        if (!method)
            method = globalAdapter().createEventBinding(currentUnit_, routine->identifier, prop->typeName(),
                                                        currentInstance_, this, &event);
        if (!method)
            fail(kserr::EventNotRegistered, -1, prop->typeName());
        prop->setMethod(*object, std::move(method));
        events_.push_back(std::move(event));
        nextToken();
        return true;
    }
    // For a registered event property, the routine's identifier is stored as a string value
    // through SetValue.
    if (adapter().hasEventProperty(object->classInfo(), target.name) ||
        globalAdapter().hasEventProperty(object->classInfo(), target.name)) {
        if (!SetValue(target.symbol, target.name, Variant(routine->identifier), target.args))
            fail(kserr::Undeclared, toks_[target.nameToken].start, target.name);
        nextToken();
        return true;
    }
    return false;
}

// Entered with the current token at the start of the right-hand expression.
void TKSInterpreterFunction::assign(AssignTarget& target)
{
    if (target.args.hasObject() && tryEventAssignment(target))
        return;
    const Variant value = expression();
    const int nameStart = toks_[target.nameToken].start;
    if (!target.args.indexed) {
        if (!SetValue(target.symbol, target.name, value, target.args))
            fail(kserr::Undeclared, nameStart, target.name);
        return;
    }
    // An object gets the first chance at an indexed store, and the store counts only if it
    // consumed the indexes.
    if (target.args.hasObject()) {
        ArgsLease indexed(*this);
        *indexed = target.args;
        if (SetValue(target.symbol, target.name, value, *indexed) && indexed->indexesConsumed)
            return;
    }
    // The container is read, updated element-wise and, for strings and variant
    // arrays (which are values, not references), stored back.
    ArgsLease plain(*this);
    // The container is read without the indexes but with the same object qualifier.
    plain->object = target.args.object;
    plain->objectKind = target.args.objectKind;
    Variant container;
    if (!GetValue(target.symbol, target.name, container, *plain))
        fail(kserr::Undeclared, nameStart, target.name);
    try {
        if (!SetElement(container, value, target.args))
            fail(kserr::ArrayRequired);
    } catch (const values::VariantError&) {
        fail(kserr::TypeMismatch, position());
    }
    // Only strings and arrays are written back; other containers were updated in place by
    // SetElement.
    if (container.isString() || container.isArray()) {
        // clearCall resets the lease before it is used for a second call, and the object qualifier
        // is set again.
        plain->clearCall();
        plain->object = target.args.object;
        plain->objectKind = target.args.objectKind;
        if (!SetValue(target.symbol, target.name, container, *plain))
            fail(kserr::Undeclared, nameStart, target.name);
    }
}

void TKSInterpreterFunction::runStatementList()
{
    // Runs statements until statementListGoesOn consumes the list's 'end' or a control flag skips
    // to it.
    do
        statement();
    while (statementListGoesOn());
}

bool TKSInterpreterFunction::statementListGoesOn()
{
    // A set break, continue or exit flag skips the rest of the list, including its 'end'.
    if (flagsSet()) {
        skipToMatchingEnd();
        return false;
    }
    if (cc_ == tok::Semicolon) {
        statementHook();
        nextToken();
        return true;
    }
    if (cc_ == tok::End) {
        nextToken();
        return false;
    }
    // 'else' or 'do' in this position means a statement is missing.
    if (cc_ == tok::Else || cc_ == tok::Do)
        expected("statement");
    expected("'end'");
}

void TKSInterpreterFunction::compound()
{
    if (cc_ != tok::Begin)
        expected("'begin'");
    // A block plan is used under the same conditions as statement plans; otherwise the list is
    // read statement by statement after 'begin'.
    if (locals_ && !namesBeforeLocals_) {
        if (const TKSFastExpressions::BlockPlan* block = fast_.blockPlan(cur_)) {
            runBlock(*block);
            return;
        }
    }
    nextToken();
    runStatementList();
}

// The statement list as runStatementList() reads it, each statement from its
// plan where the plan applies and read as usual where it does not.
void TKSInterpreterFunction::runBlock(const TKSFastExpressions::BlockPlan& block)
{
    // Each entry gets the stack check and the hook that statement() would give it.
    for (const TKSFastExpressions::BlockPlan::Entry& entry : block.entries) {
        returnToToken(entry.start);  // a clean token (planBlock)
        checkNativeStack();
        statementHook();
        // Only an entry with a plan runs here; when that plan declines, the statement is read
        // through assignmentOrCall.
        if (entry.plan >= 0 && !runPlan(fast_.plan(entry.plan)))
            assignmentOrCall();
        if (flagsSet()) {
            // block.endToken lies after the block's 'end'.
            gotoToken(block.endToken);  // where skipping to the matching 'end' arrives
            return;
        }
        // If the statement ended somewhere other than its planned separator, the list goes on from
        // the current token through statementListGoesOn.
        if (cur_ != entry.separator) {
            // Read otherwise than planned: the list goes on as usual from here.
            while (statementListGoesOn())
                statement();
            return;
        }
        // The hook for a ';' matches the one statementListGoesOn calls.
        if (entry.semicolon)
            statementHook();
    }
    gotoToken(block.endToken);
}

void TKSInterpreterFunction::ifStatement()
{
    nextToken();
    // The condition must be Boolean. The branch not taken is skipped, so the lexer ends up after
    // the whole if.
    const bool condition = evaluateTyped(values::varBoolean, kserr::BooleanRequired).toBool();
    if (cc_ != tok::Then)
        expected("'then'");
    nextToken();
    if (condition) {
        statement();
        if (cc_ == tok::Else) {
            nextToken();
            skipStatement();
        }
    } else {
        skipStatement();
        if (cc_ == tok::Else) {
            nextToken();
            statement();
        }
    }
}

void TKSInterpreterFunction::whileStatement()
{
    const int afterWhile = position();
    // The state is saved at 'while', so after the loop the lexer returns there and skips the whole
    // statement, wherever the body stopped.
    pushState();
    struct Pop {
        std::vector<SavedState>& states;
        bool done = false;
        // On an exception the saved state is dropped without being restored.
        ~Pop()
        {
            if (!done)
                states.pop_back();
        }
    } pop{states_};
    nextToken();
    // Each pass evaluates the condition again from its first token.
    const int conditionToken = cur_;
    for (;;) {
        const bool condition = evaluateTyped(values::varBoolean, kserr::BooleanRequired, afterWhile).toBool();
        if (cc_ != tok::Do)
            expected("'do'");
        if (!condition)
            break;
        nextToken();
        breakFlag_ = continueFlag_ = false;
        statement();
        // continue only ends the current pass; the flags are reset before each pass.
        if (breakFlag_ || exitFlag_)
            break;
        gotoToken(conditionToken);
    }
    pop.done = true;
    popState();  // back at 'while': the loop is skipped once to leave the lexer after it
    skipStatement();
    // break and continue are consumed by this loop, while exitFlag_ stays set so exit goes on
    // outward.
    breakFlag_ = continueFlag_ = false;
}

void TKSInterpreterFunction::repeatStatement()
{
    const int repeatToken = cur_;
    nextToken();
    const int bodyToken = cur_;
    for (;;) {
        gotoToken(bodyToken);
        for (;;) {
            breakFlag_ = continueFlag_ = false;
            // An empty body, or one already at 'until', goes straight to the condition.
            if (cc_ == tok::Until)
                break;
            statement();
            if (flagsSet())
                break;
            if (cc_ == tok::Semicolon) {
                statementHook();
                nextToken();
                continue;
            }
            if (cc_ == tok::Until)
                break;
            if (cc_ == tok::Else || cc_ == tok::Do)
                expected("statement");
            expected("'until'");
        }
        if (breakFlag_ || exitFlag_)
            break;
        // continue skips the rest of the body up to 'until', and the condition is still evaluated.
        if (continueFlag_) {
            continueFlag_ = false;
            skipUntil(tok::Until, "'until'");
        }
        nextToken();
        if (evaluateTyped(values::varBoolean, kserr::BooleanRequired).toBool())
            break;
    }
    // Back at 'repeat', the whole statement is skipped so the lexer lands after the condition.
    gotoToken(repeatToken);
    skipStatement();
    breakFlag_ = continueFlag_ = false;
}

void TKSInterpreterFunction::forStatement()
{
    const int forToken = cur_;
    nextToken();
    if (cc_ != tok::Identifier)
        expected(interpreterErrorText(kserr::TextIdentifier));
    const TKSToken* var = tok_;
    nextToken();
    if (cc_ != tok::Colon)
        expected("':'");
    nextToken();
    if (cc_ != tok::Equal)
        expected("'='");
    nextToken();
    // Both bounds are evaluated once before the loop, so "for i := 1 to 0" runs zero passes.
    const long long first = evaluateTyped(values::varInteger, kserr::IntegerRequired).toInteger();
    if (cc_ != tok::To && cc_ != tok::Downto)
        expected("'to' or 'downto'");
    const bool down = cc_ == tok::Downto;
    nextToken();
    const long long last = evaluateTyped(values::varInteger, kserr::IntegerRequired).toInteger();
    if (cc_ != tok::Do)
        expected("'do'");
    nextToken();
    const int bodyToken = cur_;
    ArgsLease plain(*this);
    // A body that assigns a pure expression to a local runs on the variables
    // found once (a pure assignment adds and removes none); they are found
    // again when the frame changed or the body was read the ordinary way.
    const TKSFastExpressions::StatementPlan* plan = nullptr;
    if (cc_ == tok::Identifier && locals_ && !namesBeforeLocals_) {
        plan = fast_.statementPlan(bodyToken);
        if (plan && plan->kind != TKSFastExpressions::StatementPlan::Kind::LocalAssign)
            plan = nullptr;
    }
    TKSFastExpressions::BoundAssignment bound;
    Variant value;
    const long long step = down ? -1 : 1;
    // The counter is computed as a long long, and the variable receives int(v).
    for (long long v = first; down ? v >= last : v <= last; v += step) {
        returnToToken(bodyToken);  // read clean before
        // An Integer variable takes the value in place, as store() would.
        TKSInterpreterVar* counter = locals_ ? fast_.findLocal(*locals_, forToken + 1, var->symbol) : nullptr;
        const bool integerCounter = counter && counter->typeCode == values::varInteger &&
                                    counter->value.type() == values::varInteger;
        // An Integer-typed counter holding an Integer is set in place; any other counter goes
        // through storeInto, and then through SetValue for a name that is not local.
        if (integerCounter)
            counter->value.setInteger(int(v));
        else if (!storeInto(counter, Variant(int(v)))) {
            plain->clearCall();
            if (!SetValue(var->symbol, var->text, Variant(int(v)), *plain))
                fail(kserr::Undeclared, var->start, var->text);
        }
        breakFlag_ = continueFlag_ = false;
        if (plan && integerCounter && fast_.bind(*plan, *locals_, bound)) {
            // Passes over the variables found: while the frame stays as it
            // was and the counter an Integer, each pass only runs the plan.
            const TKSInterpreterVarList* frame = locals_;
            const std::size_t size = frame->size();
            bool declined = false;
            for (;;) {
                checkNativeStack();
                statementHook();
                bool stored = false;
                TKSInterpreterVar* target = fast_.runBound(bound, kMaxOperands - pendingOperands_, value, stored);
                if (!target) {
                    declined = true;
                    break;
                }
                if (!stored) {
                    returnToToken(plan->endToken);
                    storeInto(target, value);
                    returnToToken(bodyToken);
                }
                // The inner loop advances the counter itself. It stops at the range end, on a
                // changed frame or size, or on a counter that is no longer an Integer; the outer
                // loop's v += step then takes the next value.
                const long long next = v + step;
                if (!(down ? next >= last : next <= last) || locals_ != frame || frame->size() != size ||
                    counter->value.type() != values::varInteger)
                    break;
                v = next;
                counter->value.setInteger(int(v));
            }
            if (!declined)
                continue;
            // The plan declined this pass after its hook: its body is read as usual.
            if (!runPlan(*plan))
                assignmentOrCall();
        } else {
            statement();
        }
        if (breakFlag_ || exitFlag_)
            break;
    }
    // Back at 'for', the whole statement is skipped so the lexer lands after the body.
    gotoToken(forToken);
    skipStatement();
    breakFlag_ = continueFlag_ = false;
}

void TKSInterpreterFunction::caseStatement()
{
    nextToken();
    // The selector and every label are evaluated as Integer expressions, so labels may be
    // identifiers.
    const int selector = evaluateTyped(values::varInteger, kserr::IntegerRequired).toInteger();
    if (cc_ != tok::Of)
        expected("'of'");
    nextToken();
    for (;;) {
        if (cc_ == tok::End) {
            nextToken();
            return;
        }
        if (cc_ == tok::Else) {
            nextToken();
            statement();
            skipToMatchingEnd();
            return;
        }
        if (cc_ != tok::Identifier && cc_ != tok::IntegerLit)
            expected("'end'");
        bool hit = false;
        // Every label in a list is evaluated, even after a hit. For example, "1, 3..5:" with
        // selector 4 hits through 3..5.
        commaList(tok::Colon, "':'", [&] {
            const int low = evaluateTyped(values::varInteger, kserr::IntegerRequired).toInteger();
            int high = low;
            if (cc_ == tok::DotDot) {
                nextToken();
                high = evaluateTyped(values::varInteger, kserr::IntegerRequired).toInteger();
            }
            // A range whose low is above its high never matches.
            hit = hit || (selector >= low && selector <= high);
        });
        nextToken();
        // Only the first matching branch runs, and the rest of the case, including its 'end', is
        // skipped; an else branch ends the same way.
        if (hit) {
            statement();
            skipToMatchingEnd();
            return;
        }
        // A branch that does not match is skipped together with its optional ';'.
        skipStatement();
        if (cc_ == tok::Semicolon)
            nextToken();
    }
}
