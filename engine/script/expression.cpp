// Expression evaluation: precedence climbing over the token stream, operators,
// set constructors, identifier lookup with arguments, indexes and member chains.
#include "script/expression.h"

#include "objectmodel/collection.h"
#include "objectmodel/component.h"
#include "script/memory_budget.h"

#include "script/array.h"
#include "script/symbols.h"

#include <pthread.h>

#include <stdexcept>

// Higher binds tighter. The table is the dialect's, and scripts stored in
// templates depend on it as written, odd corners included: "<=" and ">=" bind
// looser (2) than "=" "<>" "<" ">" (3), so  x = y >= z  groups as
// (x = y) >= z, and "and" binds tighter than "or" but looser than "*".
// The fast evaluator (fastexpr.cpp) shares this function, so both agree.
int InfixPriority(int code)
{
    switch (code) {
    case tok::Star:
    case tok::Slash:
    case tok::Div:
    case tok::Mod: return 6;
    case tok::And: return 5;
    case tok::Plus:
    case tok::Minus:
    case tok::Or: return 4;
    case tok::Equal:
    case tok::NotEqual:
    case tok::Less:
    case tok::Greater: return 3;
    case tok::LessEqual:
    case tok::GreaterEqual: return 2;
    // Any token that is not a binary operator gets 0, which ends the loop in infixTail.
    default: return 0;
    }
}

namespace {

// Higher than every infix priority (at most 6), so a prefix operator takes just the next operand:
// -a*b is (-a)*b and not a = b is (not a) = b.
constexpr int kPrefixPriority = 8;

// The lowest usable stack address of this thread, with room left for error handling.
const char* nativeStackLimit()
{
    // Computed once per thread. pthread_attr_getstack gives the lowest address and the size. With
    // an 8 MiB stack, the reserve is 2 MiB and the limit is base + 2 MiB. When the attributes
    // cannot be read, the limit is null.
    thread_local const char* limit = [] {
        pthread_attr_t attr;
        void* base = nullptr;
        std::size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) != 0)
            return static_cast<const char*>(nullptr);
        pthread_attr_getstack(&attr, &base, &size);
        pthread_attr_destroy(&attr);
        const std::size_t reserve = std::max<std::size_t>(size / 4, 256 * 1024);
        return static_cast<const char*>(base) + std::min(reserve, size);
    }();
    return limit;
}

// Comparison of references: empty and nil-like values count as payload 0.
bool referencesEqual(const Variant& l, const Variant& r)
{
    // Only custom, empty, dispatch and unknown values can match. An object compared with an
    // integer is never equal, while an empty value equals a nil reference because both have
    // payload 0.
    auto comparable = [](const Variant& v) {
        return v.isCustom() || v.isEmpty() || v.type() == values::varDispatch || v.type() == values::varUnknown;
    };
    if (!comparable(l) || !comparable(r))
        return false;
    return l.payload() == r.payload();
}

// Counts operands still waiting for their right side. The destructor lowers the count even when an
// exception leaves the frame.
struct PendingOperand {
    int& count;
    explicit PendingOperand(int& c) : count(c) { ++count; }
    ~PendingOperand() { --count; }
};

} // namespace

// Each nesting level of a call takes its own pooled args object, indexed by depth. unique_ptr
// keeps those objects in place when the pool vector grows.
TKSInterpreterExpression::ArgsLease::ArgsLease(TKSInterpreterExpression& owner) : owner_(owner)
{
    auto& pool = owner.argsPool_;
    if (std::size_t(owner.argsDepth_) == pool.size())
        pool.push_back(std::make_unique<TKSInterpreterArgs>());
    args_ = pool[std::size_t(owner.argsDepth_++)].get();
    args_->clearCall();
    args_->symbol = -1;
}

TKSInterpreterExpression::TKSInterpreterExpression()
    : adapter_(std::make_unique<TKSInterpreterAdapter>()), global_(&TKSInterpreterAdapter::global())
{
    // An empty token stream, so the token pointers are valid before any source is set.
    useStream(TKSInterpreterParser::tokenize({}));
}

TKSInterpreterExpression::~TKSInterpreterExpression()
{
    freeLeftObjects();
    // Gives back the budget of every entry still tracked after the script-made roots are deleted.
    scriptmemory::charge(-scriptmemory::kObjectBytes * std::int64_t(createdObjects_.size()));
}

void TKSInterpreterExpression::noteCreatedObject(const objectmodel::Object* object)
{
    if (createdObjects_.size() >= pruneAt_)
        forgetDeletedObjects();
    // try_emplace charges an object only the first time it is seen. The stored life handle later
    // tells whether the object is still alive.
    if (createdObjects_.try_emplace(object, object->life()).second)
        scriptmemory::charge(scriptmemory::kObjectBytes);
    lastCreated_ = object;
    scriptmemory::check();  // the object is tracked: freed by the script, or counted until we go
}

// Objects their owners deleted stop counting; done when the tracked count
// doubles, so a script making many owned objects does not run out of budget.
void TKSInterpreterExpression::forgetDeletedObjects()
{
    const std::size_t before = createdObjects_.size();
    std::erase_if(createdObjects_, [](const auto& entry) { return !entry.second->alive; });
    scriptmemory::charge(-scriptmemory::kObjectBytes * std::int64_t(before - createdObjects_.size()));
    // Sets the next pruning point: 10 survivors give 64, and 100 survivors give 200.
    pruneAt_ = std::max<std::size_t>(64, 2 * createdObjects_.size());
}

namespace {

// The object that deletes `object` when it goes itself: a component's owner,
// a collection item's collection.
const objectmodel::Object* deletingOwner(const objectmodel::Object* object)
{
    if (const auto* component = dynamic_cast<const objectmodel::Component*>(object))
        return component->owner();
    if (const auto* item = dynamic_cast<const objectmodel::CollectionItem*>(object))
        return item->collection();
    return nullptr;
}

bool deletedWith(const objectmodel::Object* object, const objectmodel::Object* owner)
{
    // Follows the owner chain upward. An item whose collection belongs to a component owned by a
    // form counts as deleted with that form.
    for (const objectmodel::Object* up = deletingOwner(object); up; up = deletingOwner(up))
        if (up == owner)
            return true;
    return false;
}

} // namespace

// What the script made and never freed goes with the interpreter, since no
// script can reach it any more. Objects with an owner are left to the owner.
void TKSInterpreterExpression::freeLeftObjects()
{
    // Roots are collected before anything is deleted, and each keeps its life handle, so the alive
    // flag can still be read after other deletions.
    std::vector<std::pair<objectmodel::Object*, std::shared_ptr<const objectmodel::ObjectLife>>> roots;
    for (const auto& [object, life] : createdObjects_)
        if (life->alive && !deletingOwner(object))
            roots.emplace_back(const_cast<objectmodel::Object*>(object), life);
    for (const auto& [object, life] : roots)
        if (life->alive)  // deleting one root may have deleted another
            delete object;
}

bool TKSInterpreterExpression::forgetCreatedObject(const objectmodel::Object* object)
{
    auto found = createdObjects_.find(object);
    if (found == createdObjects_.end())
        return false;
    // Read before erase, since the map entry holds the life handle.
    const bool alive = found->second->alive;
    createdObjects_.erase(found);
    scriptmemory::charge(-scriptmemory::kObjectBytes);
    if (!alive)
        return false;  // a new object at a deleted one's address is not the script's
    // What the object owns goes with it: those are forgotten too, so that the
    // script's Free of one of them later does not delete it a second time.
    // Only live objects are asked for their owners.
    std::vector<const objectmodel::Object*> owned;
    // Matches are collected first and erased afterwards, so the map is not changed while it is
    // being iterated. Dead entries are dropped in the same pass.
    for (const auto& [tracked, life] : createdObjects_)
        if (!life->alive || deletedWith(tracked, object))
            owned.push_back(tracked);
    for (const objectmodel::Object* tracked : owned) {
        createdObjects_.erase(tracked);
        scriptmemory::charge(-scriptmemory::kObjectBytes);
        if (lastCreated_ == tracked)
            lastCreated_ = nullptr;
    }
    return true;
}

void TKSInterpreterExpression::setSource(std::string text)
{
    source_ = std::move(text);
    useStream(TKSInterpreterParser::tokenize(source_));
}

void TKSInterpreterExpression::useStream(std::shared_ptr<const TKSTokenStream> stream)
{
    // The fast evaluator gets the same stream, and the cursor returns to the first token.
    stream_ = std::move(stream);
    fast_.use(stream_);
    toks_ = stream_->tokens.data();
    tokenCount_ = int(stream_->tokens.size());
    cur_ = 0;
    tok_ = &toks_[0];
    cc_ = tok_->code;
}

void TKSInterpreterExpression::raiseTokenError() const
{
    throw EKSInterpreterError(tok_->errorCode, tok_->errorPosition, tok_->text);
}

std::string TKSInterpreterExpression::foundText() const
{
    // The end of text appears unquoted as "End of File", and any other token appears quoted, e.g.
    // "')' expected but 'then' found".
    if (cc_ == tok::EndOfText)
        return std::string(interpreterErrorText(kserr::TextEndOfFile));
    return "'" + tok_->text + "'";
}

void TKSInterpreterExpression::expected(std::string_view what) const
{
    throw EKSInterpreterError(kserr::Expected, tokenStart(), std::string(what), foundText());
}

void TKSInterpreterExpression::fail(int code, int pos, std::string name1, std::string name2) const
{
    throw EKSInterpreterError(code, pos, std::move(name1), std::move(name2));
}

void TKSInterpreterExpression::nativeStackExhausted() const
{
    fail(kserr::TooComplex, position());
}

void TKSInterpreterExpression::reset()
{
    result_ = Variant::null();
    pendingOperands_ = 0;
    argsDepth_ = 0;
    // Tokenizes again only if the source text has changed since the current stream was built.
    if (stream_->source != source_)
        useStream(TKSInterpreterParser::tokenize(source_));
    fast_.prune();  // a run starts: no plan of an earlier one is running
    gotoToken(0);
    // Code 0 ("Ok") marks that no error has happened in this run.
    lastError_ = EKSInterpreterError(0);
    recordedHostError_ = nullptr;
    assignmentAllowed_ = true;
    nativeStackLimit_ = nativeStackLimit();  // the thread that runs the script
}

Variant TKSInterpreterExpression::Run()
{
    reset();
    return runReportingErrors([this] { result_ = expression(); });
}

void TKSInterpreterExpression::applyPosition(EKSInterpreterError& error)
{
    error.applyPosition(position(), currentUnit_, stream_->source);
}

void TKSInterpreterExpression::recordHostError(const std::exception& error)
{
    // The same exception object may be seen again on its way out through outer levels. Comparing
    // addresses records it only once, at the innermost position.
    if (recordedHostError_ == &error)
        return;
    recordedHostError_ = &error;
    EKSInterpreterError recorded(kserr::ExternalInUnit, -1);
    // The host's own message is used in place of the table text, and applyPosition then turns it
    // into "External error in unit ... on line ...".
    recorded.messageWithoutPosition = recorded.message = error.what();
    applyPosition(recorded);
    lastError_ = recorded;
}

// --- Evaluation -------------------------------------------------------------

Variant TKSInterpreterExpression::expression(int callerPriority)
{
    // The fast evaluator is tried only for a whole expression (priority 0) with locals present. It
    // gets the operand budget left over by enclosing levels. If it declines, the expression is
    // read the slow way.
    if (callerPriority == 0 && locals_ && !namesBeforeLocals_) {
        Variant value;
        int endToken = 0;
        if (fast_.evaluate(cur_, locals_, kMaxOperands - pendingOperands_, value, endToken)) {
            gotoToken(endToken);
            return value;
        }
        return impureExpression();
    }
    // The stack is checked before each recursion into operand, so deep nesting ends in error 8
    // instead of running off the native stack.
    checkNativeStack();
    return infixTail(operand(), callerPriority);
}

Variant TKSInterpreterExpression::impureExpression()
{
    // A call first: what follows it is read as operand() would leave it.
    const int start = cur_;
    if (Variant left; locals_ && cc_ == tok::Identifier && fastCall(false, left)) {
        // An operand directly after the call, as in f(1) 2, is error 110, just as operand() would
        // report it.
        if (isOperandToken(cc_))
            fail(kserr::MissingOperator, position());
        Variant value;
        int endToken = 0;
        // The fast evaluator continues from the call's start token with the call's value already
        // known.
        if (fast_.evaluateAfterCall(start, left, locals_, kMaxOperands - pendingOperands_, value, endToken)) {
            gotoToken(endToken);
            return value;
        }
        return infixTail(std::move(left), 0);
    }
    checkNativeStack();
    return infixTail(operand(), 0);
}

Variant TKSInterpreterExpression::infixTail(Variant left, int callerPriority)
{
    for (;;) {
        const int priority = InfixPriority(cc_);
        // Stopping at equal priority makes operators left-associative. In a - b - c, the inner
        // call returns b at the second '-', giving (a - b) - c.
        if (priority == 0 || priority <= callerPriority)
            return left;
        const int op = cc_;
        nextToken();
        PendingOperand pending(pendingOperands_);
        // Caps how many operands may wait at once, raising error 8 once kMaxOperands is exceeded.
        if (pendingOperands_ > kMaxOperands)
            fail(kserr::TooComplex, position());
        Variant right = expression(priority);
        left = combine(op, left, right);
    }
}

Variant TKSInterpreterExpression::operand()
{
    Variant value;
    switch (cc_) {
    case tok::IntegerLit:
    case tok::FloatLit:
    case tok::StringLit:
    case tok::True:
    case tok::False:
        // Literals carry their value on the token.
        value = tok_->value;
        nextToken();
        break;
    case tok::Identifier:
        if (!fastCall(false, value))
            value = identifierValue(Variant(), false, nullptr, nullptr);
        break;
    case tok::Minus:
    case tok::Plus: {
        const bool minus = cc_ == tok::Minus;
        nextToken();
        value = expression(kPrefixPriority);
        if (minus) {
            try {
                // INT32_MIN is left to values::negate, because negating it does not fit in 32
                // bits.
                if (value.type() == values::varInteger && value.toInteger() != INT32_MIN)
                    return Variant(-value.toInteger());
                return values::negate(value);
            } catch (const values::VariantError&) {
                // A value that cannot be negated is reported as type mismatch (53).
                fail(kserr::TypeMismatch, position());
            }
        }
        return value;
    }
    case tok::Not:
        nextToken();
        value = expression(kPrefixPriority);
        try {
            return values::notValue(value);
        } catch (const values::VariantError&) {
            fail(kserr::TypeMismatch, position());
        }
    case tok::LParen:
        nextToken();
        value = expression();
        if (cc_ != tok::RParen)
            expected("')'");
        nextToken();
        break;
    case tok::LBracket:
        value = setConstructor();
        break;
    default:
        // An unexpected token here gives "Expression expected but ... found".
        expected(interpreterErrorText(kserr::TextExpression));
    }
    // Two operands in a row, as in a b, give error 110.
    if (isOperandToken(cc_))
        fail(kserr::MissingOperator, position());
    return value;
}

namespace {

// The length of a text operand; other operands become short texts.
std::size_t textBytes(const Variant& value) { return value.isString() ? value.stringValue().size() : 32; }

} // namespace

Variant TKSInterpreterExpression::combine(int op, const Variant& left, const Variant& right)
{
    // Two 32-bit integers are handled here without going through the variant library. An overflow,
    // a zero divisor, INT32_MIN div -1 or mod -1 falls through to values::binaryOp below. Slash
    // always takes the general path.
    if (left.type() == values::varInteger && right.type() == values::varInteger) {
        const int32_t a = int32_t(left.integerBits()), b = int32_t(right.integerBits());
        int32_t r;
        switch (op) {
        case tok::Plus:
            if (!__builtin_add_overflow(a, b, &r))
                return Variant(int(r));
            break;
        case tok::Minus:
            if (!__builtin_sub_overflow(a, b, &r))
                return Variant(int(r));
            break;
        case tok::Star:
            if (!__builtin_mul_overflow(a, b, &r))
                return Variant(int(r));
            break;
        case tok::Div:
            if (b != 0 && !(a == INT32_MIN && b == -1))
                return Variant(int(a / b));
            break;
        case tok::Mod:
            if (b != 0 && b != -1)
                return Variant(int(a % b));
            break;
        case tok::Equal: return Variant(a == b);
        case tok::NotEqual: return Variant(a != b);
        case tok::Less: return Variant(a < b);
        case tok::Greater: return Variant(a > b);
        case tok::LessEqual: return Variant(a <= b);
        case tok::GreaterEqual: return Variant(a >= b);
        default: break;
        }
    }
    using values::VarOp;
    using values::VarCompare;
    try {
        switch (op) {
        case tok::Plus:
            // Set masks combine as bits: [1,2] + [2,3] gives bits 1–3, and [1,2] - [2] gives [1].
            if (isSetValue(left) && isSetValue(right))
                return makeSetValue(setMaskOf(left) | setMaskOf(right));
            // Budget is requested before concatenation. A 10-byte text plus an integer asks for 10
            // + 32 = 42 bytes.
            if (left.isString() || right.isString())
                scriptmemory::require(std::int64_t(textBytes(left) + textBytes(right)));
            return values::binaryOp(VarOp::Add, left, right);
        case tok::Minus:
            if (isSetValue(left) && isSetValue(right))
                return makeSetValue(setMaskOf(left) & ~setMaskOf(right));
            return values::binaryOp(VarOp::Subtract, left, right);
        case tok::Star: return values::binaryOp(VarOp::Multiply, left, right);
        case tok::Slash: return values::binaryOp(VarOp::Divide, left, right);
        case tok::Div: return values::binaryOp(VarOp::IntDivide, left, right);
        case tok::Mod: return values::binaryOp(VarOp::Modulus, left, right);
        case tok::And: return values::binaryOp(VarOp::And, left, right);
        case tok::Or: return values::binaryOp(VarOp::Or, left, right);
        case tok::Equal:
        case tok::NotEqual: {
            // When either side is a reference, the comparison is by payload. An object = 5 is
            // false, and object <> 5 is true.
            const bool references = isPayloadCompared(left) || isPayloadCompared(right) ||
                                    left.type() == values::varUnknown || right.type() == values::varUnknown ||
                                    left.type() == values::varDispatch || right.type() == values::varDispatch;
            const bool equal = references ? referencesEqual(left, right)
                                          : values::compare(VarCompare::Equal, left, right);
            return Variant(op == tok::Equal ? equal : !equal);
        }
        case tok::Less: return Variant(values::compare(VarCompare::Less, left, right));
        case tok::Greater: return Variant(values::compare(VarCompare::Greater, left, right));
        case tok::LessEqual: return Variant(values::compare(VarCompare::LessEqual, left, right));
        case tok::GreaterEqual: return Variant(values::compare(VarCompare::GreaterEqual, left, right));
        default: break;
        }
    } catch (const values::VariantError& e) {
        // Division by zero and overflow are arithmetic faults, not type errors:
        // they travel on as host exceptions (recorded as error 6).
        if (e.kind() == values::VariantError::Kind::DivisionByZero ||
            e.kind() == values::VariantError::Kind::Overflow)
            throw;
        // Any other failure of the variant library is reported as type mismatch (53).
        fail(kserr::TypeMismatch, position());
    }
    // Reached only for an operator code outside both switches.
    fail(kserr::Internal, position(), "unknown operator");
}

Variant TKSInterpreterExpression::setConstructor()
{
    uint32_t mask = 0;
    nextToken();
    if (cc_ != tok::RBracket) {
        commaList(tok::RBracket, "']'", [&] {
            int element = 0;
            if (cc_ == tok::IntegerLit) {
                element = tok_->intValue;
                nextToken();
            } else if (cc_ == tok::Identifier) {
                Variant v = identifierValue(Variant(), false, nullptr, nullptr);
                if (v.type() != values::varInteger)
                    fail(kserr::IntegerRequired, position());
                element = v.toInteger();
            } else {
                fail(kserr::IntegerRequired, position());
            }
            // Only the low five bits pick the bit, so 35 and 3 set the same member.
            mask |= 1u << (unsigned(element) & 31u);
        });
    }
    nextToken();
    return makeSetValue(mask);
}

void TKSInterpreterExpression::readArguments(TKSInterpreterArgs& args, int closer)
{
    // Skips the opener. An empty list leaves the closer as the current token for the caller to
    // skip.
    nextToken();
    if (cc_ == closer)
        return;
    commaList(closer, closer == tok::RParen ? "')'" : "']'", [&] {
        // The variable an argument was written as (for var parameters).
        const int after = peekCode();
        // A name is recorded only for a bare identifier. In Inc(x), "x" is kept for var
        // write-back, while Inc(x + 1) records none.
        const TKSToken* name = cc_ == tok::Identifier && (after == tok::Comma || after == closer) ? tok_ : nullptr;
        Variant value;
        // A bracket list as an argument, e.g. F([1, 2]), becomes a variant array, not a set.
        if (cc_ == tok::LBracket) {
            // An array literal: a variant array of the listed values.
            std::vector<Variant> items;
            nextToken();
            if (cc_ != tok::RBracket)
                commaList(tok::RBracket, "']'", [&] { items.push_back(expression()); });
            nextToken();
            value = Variant::arrayOf(std::move(items));
        } else {
            value = expression();
        }
        args.pushValue(std::move(value));
        if (name)
            args.names[std::size_t(args.count - 1)] = name->text;
    });
}

Variant TKSInterpreterExpression::identifierValue(const Variant& object, bool statementLevel, AssignTarget* target,
                                                  bool* isTarget)
{
    checkNativeStack();
    const TKSToken* name = tok_;
    const int nameIndex = cur_;
    ArgsLease args(*this);
    nextToken();
    // Brackets mark the arguments as indexes. GetValue may consume them; otherwise GetElement
    // applies them to the value afterwards.
    if (cc_ == tok::LBracket)
        args->indexed = true;
    if (cc_ == tok::LParen || cc_ == tok::LBracket) {
        readArguments(*args, cc_ == tok::LParen ? tok::RParen : tok::RBracket);
        nextToken();
    }
    args->object = object;
    args->objectKind = object.isEmpty() ? 0 : int(object.type());
    // At statement level, an identifier followed by ':' is an assignment target. Its name and
    // arguments are kept, and the value is not fetched.
    if (statementLevel && cc_ == tok::Colon && assignmentAllowed_) {
        target->symbol = name->symbol;
        target->name = name->text;
        target->nameToken = nameIndex;
        target->args = *args;
        *isTarget = true;
        return Variant();
    }
    // The result counts as unused only for a statement-level call with no member access after it.
    args->resultUsed = !statementLevel || cc_ == tok::Dot;
    Variant value;
    if (!GetValue(name->symbol, name->text, value, *args))
        fail(kserr::Undeclared, name->start, name->text);
    // Record types are looked up first in this interpreter's adapter, then in the global registry.
    if (isRecordValue(value) && !adapter_->bindRecord(value) && !global_->bindRecord(value))
        fail(kserr::RecordNotDefined, -1, "Unknown RecordType");
    if (args->hasVarArgs)
        writeBackVarArguments(*args);
    if (args->indexed && !args->indexesConsumed) {
        Variant container = std::move(value);
        if (!GetElement(container, value, *args))
            fail(kserr::ArrayRequired);
    }
    if (cc_ != tok::Dot)
        return value;
    nextToken();
    if (cc_ != tok::Identifier)
        expected(interpreterErrorText(kserr::TextIdentifier));
    // Member access needs an object, a class, a record, a dispatch/unknown value or a unit value.
    // The recursion then resolves a.b.c from left to right.
    const bool member = isObjectValue(value) || isClassValue(value) || isRecordValue(value) ||
                        value.type() == values::varDispatch || value.type() == values::varUnknown ||
                        adapter_->sourceUnitOf(value);
    if (!member)
        fail(kserr::RecordObjectClassRequired);
    return identifierValue(value, statementLevel, target, isTarget);
}

void TKSInterpreterExpression::writeBackVarArguments(const TKSInterpreterArgs& args)
{
    for (int i = 0; i < args.count; ++i) {
        const std::string& name = args.names[std::size_t(i)];
        // Only arguments written as bare names whose parameter type carries VarParam are assigned
        // back. A failed assignment raises error 104.
        if (name.empty() || !(args.types[std::size_t(i)] & kstype::VarParam))
            continue;
        ArgsLease plain(*this);
        if (!SetValue(internSymbol(name), name, args.values[std::size_t(i)], *plain))
            fail(kserr::Undeclared, -1, name);
    }
}

Variant TKSInterpreterExpression::evaluateTyped(int typeCode, int errorCode, int errorPosition)
{
    const bool saved = assignmentAllowed_;
    // Switched off so that a ':' inside the expression is not read as an assignment. The value's
    // type must then match typeCode exactly.
    assignmentAllowed_ = false;
    Variant value = expression();
    assignmentAllowed_ = saved;
    if (value.type() != typeCode)
        fail(errorCode, errorPosition);
    return value;
}

// --- Name resolution ------------------------------------------------------------

bool TKSInterpreterExpression::GetValue(int symbol, const std::string& identifier, Variant& value,
                                        TKSInterpreterArgs& args)
{
    // This interpreter's adapter is asked first, so its names hide global ones. The OnGetValue
    // callback is the last resort.
    if (adapter_->GetValue(*this, symbol, identifier, args, value))
        return true;
    if (global_->GetValue(*this, symbol, identifier, args, value))
        return true;
    return OnGetValue && OnGetValue(*this, identifier, value, args);
}

bool TKSInterpreterExpression::SetValue(int symbol, const std::string& identifier, const Variant& value,
                                        TKSInterpreterArgs& args)
{
    try {
        if (adapter_->SetValue(*this, symbol, identifier, args, value))
            return true;
        if (global_->SetValue(*this, symbol, identifier, args, value))
            return true;
    } catch (EKSInterpreterError& e) {
        // Errors raised by setters without a position get the start of the current token.
        if (e.position == -1)
            e.position = tokenStart();
        throw;
    }
    return OnSetValue && OnSetValue(*this, identifier, value, args);
}

namespace {

std::vector<int> indexList(const TKSInterpreterArgs& args)
{
    std::vector<int> indexes;
    for (int i = 0; i < args.count; ++i)
        indexes.push_back(args.values[std::size_t(i)].toInteger());
    return indexes;
}

void checkVariantArrayIndexes(const Variant& array, const std::vector<int>& indexes)
{
    // The index count must equal the dimension count. Dimension numbers passed to bounds start at
    // 1.
    if (int(indexes.size()) > array.dimCount())
        throw EKSInterpreterError(kserr::TooManyBounds);
    if (int(indexes.size()) < array.dimCount())
        throw EKSInterpreterError(kserr::NotEnoughBounds);
    for (int d = 0; d < array.dimCount(); ++d) {
        const values::ArrayBound b = array.bounds(d + 1);
        if (indexes[std::size_t(d)] < b.low || indexes[std::size_t(d)] > b.high)
            throw EKSInterpreterError(kserr::IndexOutOfBounds);
    }
}

std::size_t stringIndex(const std::string& text, const TKSInterpreterArgs& args)
{
    if (args.count > 1)
        throw EKSInterpreterError(kserr::TooManyBounds);
    // Outside 1..length the string has no character: a range error like an empty string.
    const int index = args.values[0].toInteger();
    // Indexes are one-based: 'abc'[1] is 'a', and 'abc'[4] or any index into '' is a range error.
    if (text.empty() || index < 1 || std::size_t(index) > text.size())
        throw platform::RangeError("range check error");
    return std::size_t(index - 1);
}

} // namespace

bool TKSInterpreterExpression::GetElement(const Variant& container, Variant& value, TKSInterpreterArgs& args)
{
    // A container with no index gives false, letting the caller raise error 176.
    if (args.count < 1)
        return false;
    if (container.isString()) {
        const std::string& text = container.stringValue();
        value = Variant(std::string(1, text[stringIndex(text, args)]));
        return true;
    }
    if (TKSScriptArray* array = arrayOf(container)) {
        value = array->get(std::span<const Variant>(args.values.data(), std::size_t(args.count)));
        return true;
    }
    if (container.isArray()) {
        const std::vector<int> indexes = indexList(args);
        checkVariantArrayIndexes(container, indexes);
        value = container.at(indexes);
        return true;
    }
    // Objects and classes use their default indexed property, looked up first in this
    // interpreter's adapter and then in the global one.
    if (objectOf(container) || classOf(container))
        return adapter_->GetElement(*this, container, args, value) ||
               global_->GetElement(*this, container, args, value);
    return false;
}

bool TKSInterpreterExpression::SetElement(Variant& container, const Variant& value, TKSInterpreterArgs& args)
{
    if (args.count < 1)
        return false;
    if (container.isString()) {
        // The text is copied, the character replaced and the copy stored back into the container.
        // An empty replacement writes '\0'.
        std::string text = container.stringValue();
        const std::string replacement = value.toString();
        text[stringIndex(text, args)] = replacement.empty() ? '\0' : replacement[0];
        container = Variant(std::move(text));
        return true;
    }
    if (TKSScriptArray* array = arrayOf(container)) {
        array->set(std::span<const Variant>(args.values.data(), std::size_t(args.count)), value);
        return true;
    }
    if (container.isArray()) {
        const std::vector<int> indexes = indexList(args);
        checkVariantArrayIndexes(container, indexes);
        container.setAt(indexes, value);
        return true;
    }
    if (objectOf(container) || classOf(container))
        return adapter_->SetElement(*this, container, args, value) ||
               global_->SetElement(*this, container, args, value);
    return false;
}

Variant TKSInterpreterExpression::callRoutine(const std::string& name, const std::vector<Variant>& values)
{
    return callRoutine(nullptr, {}, name, nullptr, values);
}

Variant TKSInterpreterExpression::callRoutine(objectmodel::Object*, const std::string&, const std::string& name,
                                              TKSInterpreterArgs*, const std::vector<Variant>&)
{
    // Here every routine call fails as undeclared (104), naming the routine.
    throw EKSInterpreterError(kserr::Undeclared, -1, name);
}

Variant TKSInterpreterExpression::callExternalRoutine(const TKSInterpreterFunDesc& routine, TKSInterpreterArgs&)
{
    // Here every external routine fails with error 184, naming its library.
    throw EKSInterpreterError(kserr::LibraryLoad, -1, routine.library);
}
