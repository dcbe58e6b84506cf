// Units: headers, declarations, uses clauses with loading of other units,
// routine registration, running main and calling routines by name.
#include "script/unit.h"

#include "platform/gbk.h"
#include "script/datatype.h"
#include "script/symbols.h"

#include <memory>

// The fast expression reader resolves names and callees through this unit.
TKSInterpreterUnit::TKSInterpreterUnit() { fast_.setResolver(this); }

void TKSInterpreterUnit::reset()
{
    TKSInterpreterFunction::reset();
    if (clearOnReset)
        adapter().clearSourceData();
    // Routines retired by findCurrentUnitRoutine stay alive only until this point.
    retiredRoutines_.clear();
    // sectionMode_ 0 means neither an interface part nor an implementation part;
    // readRoutineDeclaration skips bodies only in mode 1.
    sectionMode_ = 0;
}

void TKSInterpreterUnit::Compile()
{
    reset();
    runReportingErrors([this] {
        // Compile accepts only a unit text. compiled_ is set only after the whole unit has been
        // read without an error.
        if (cc_ != tok::Unit)
            expected("'unit'");
        readUnit();
        compiled_ = true;
    });
}

Variant TKSInterpreterUnit::Run()
{
    reset();
    return runReportingErrors([this] {
        // The first token decides what runs. A unit is read and then its main runs. 'begin' or
        // 'var' runs a body. A routine header is only declared. Anything else is evaluated as one
        // expression into result_.
        switch (cc_) {
        case tok::Unit: {
            readUnit();
            compiled_ = true;
            auto main = adapter().findSourceRoutine(currentUnit_, internSymbol("main"));
            // The lookup may return a routine of another unit, so main must also be named for this
            // unit.
            if (!main || !platform::sameName(main->unitName, currentUnit_))
                fail(kserr::MainUndefined);
            ownArgs_.clearCall();
            executeRoutine(*main, &ownArgs_);
            break;
        }
        case tok::Begin:
        case tok::Var:
            runBody(nullptr, {}, &ownArgs_);
            break;
        case tok::Procedure:
        case tok::Function:
            readRoutineDeclaration();
            break;
        default:
            result_ = expression();
        }
    });
}

void TKSInterpreterUnit::readHeaderName()
{
    // Steps past the keyword that is current on entry. It then requires an identifier and ';', and
    // leaves the reader on the first declaration.
    nextToken();
    if (cc_ != tok::Identifier)
        expected(interpreterErrorText(kserr::TextIdentifier));
    setCurrentUnit(tok_->text);
    nextToken();
    if (cc_ != tok::Semicolon)
        expected("';'");
    nextToken();
}

void TKSInterpreterUnit::readUnit()
{
    readHeaderName();
    std::vector<std::string> usesNames;
    while (cc_ != tok::End) {
        if (!readUnitDeclaration(usesNames)) {
            // Running off the end of the text is reported as a missing 'end' rather than as a bad
            // declaration.
            if (cc_ == tok::EndOfText)
                expected("'end'");
            expected(interpreterErrorText(kserr::TextDeclaration));
        }
    }
    nextToken();
    if (cc_ != tok::Dot)
        expected("'.'");
    // The uses names are joined by commas, so uses A, B registers "A,B".
    std::string joined;
    for (const std::string& name : usesNames)
        joined += (joined.empty() ? "" : ",") + name;
    adapter().RegisterSourceUnit(currentUnit_, stream_->source, joined);
    // The stream is attached only if the registered unit holds this very source text.
    if (const TKSInterpreterSrcUnit* unit = adapter().sourceUnit(currentUnit_); unit && unit->source == stream_->source)
        unit->tokens = stream_;  // no second lexing when its routines run
}

bool TKSInterpreterUnit::readUnitDeclaration(std::vector<std::string>& usesNames)
{
    // Returns false for a token that starts no declaration, and readUnit reports it. 'interface'
    // sets mode 1 and 'implementation' sets mode 2.
    switch (cc_) {
    case tok::Procedure:
    case tok::Function:
        readRoutineDeclaration();
        if (cc_ != tok::Semicolon)
            expected("';'");
        nextToken();
        return true;
    case tok::Var: varSection(true); return true;
    case tok::Const: constSection(true); return true;
    case tok::Uses: readUses(usesNames); return true;
    case tok::Type: typeDeclaration(); return true;
    case tok::Interface:
        sectionMode_ = 1;
        nextToken();
        return true;
    case tok::Implementation:
        sectionMode_ = 2;
        nextToken();
        return true;
    default: return false;
    }
}

void TKSInterpreterUnit::readRoutineDeclaration()
{
    auto routine = std::make_shared<TKSInterpreterFunDesc>();
    const bool isFunction = cc_ == tok::Function;
    routine->unitName = currentUnit_;
    nextToken();
    if (cc_ != tok::Identifier)
        expected(interpreterErrorText(kserr::TextIdentifier));
    routine->identifier = tok_->text;
    nextToken();
    // In Name.Method, the first identifier becomes the class and the second becomes the routine.
    if (cc_ == tok::Dot) {
        nextToken();
        if (cc_ != tok::Identifier)
            expected(interpreterErrorText(kserr::TextIdentifier));
        routine->classIdentifier = routine->identifier;
        routine->identifier = tok_->text;
        nextToken();
    }
    if (cc_ == tok::LParen) {
        nextToken();
        // Parameter groups are separated by ';'. A 'var' group sets the VarParam bit on every name
        // in the group, and 'const' is skipped.
        while (cc_ != tok::RParen) {
            const bool byReference = cc_ == tok::Var;
            if (cc_ == tok::Var || cc_ == tok::Const)
                nextToken();
            std::vector<const TKSToken*> names;
            for (;;) {
                if (cc_ != tok::Identifier)
                    expected(interpreterErrorText(kserr::TextIdentifier));
                names.push_back(tok_);
                nextToken();
                if (cc_ != tok::Comma)
                    break;
                nextToken();
            }
            if (cc_ != tok::Colon)
                expected("':'");
            nextToken();
            if (cc_ != tok::Identifier)
                expected(interpreterErrorText(kserr::TextIdentifier));
            const int code = typeOfName(tok_->text).code | (byReference ? kstype::VarParam : 0);
            nextToken();
            // Skips whatever follows the type up to ';' or ')', such as a default value like = 0.
            while (cc_ != tok::Semicolon && cc_ != tok::RParen) {  // default values and the like
                if (cc_ == tok::EndOfText)
                    expected("')'");
                nextToken();
            }
            for (const TKSToken* name : names) {
                // The check comes before each name is added, so kMaxParams parameters fit. The
                // next one fails at that name's position.
                if (routine->paramCount == TKSInterpreterFunDesc::kMaxParams)
                    fail(kserr::TooManyParams, name->start);
                routine->paramNames.push_back(name->text);
                routine->paramSymbols.push_back(name->symbol);
                routine->paramTypes.push_back(code);
                routine->hasVarParams = routine->hasVarParams || byReference;
                ++routine->paramCount;
            }
            if (cc_ == tok::Semicolon)
                nextToken();
        }
        nextToken();
    }
    if (isFunction) {
        if (cc_ != tok::Colon)
            expected("':'");
        nextToken();
        if (cc_ != tok::Identifier)
            expected(interpreterErrorText(kserr::TextIdentifier));
        DeclaredType type = typeOfName(tok_->text);
        // A result type whose code is 0 is read as a Variant.
        routine->resultType = type.code ? type.code : values::varVariant;
        routine->resultDataType = type.dataType;
        if (type.dataType && type.dataType->initialValueShared())
            routine->sharedResultStart = type.dataType->initialValue();
        nextToken();
    }
    if (cc_ != tok::Semicolon)
        expected("';'");
    // The index of the header's ';' is remembered so that an interface header can rewind to it.
    const int semicolon = cur_;
    nextToken();
    routine->startToken = cur_;
    if (cc_ == tok::External) {
        readExternal(*routine);
        return;
    }
    // An interface header registers nothing here. Rewinding to ';' lets the caller's ';' check
    // pass.
    if (sectionMode_ == 1) {
        gotoToken(semicolon);  // an interface header only announces the routine
        return;
    }
    // Local declarations are skipped up to 'begin' and the body is skipped to its matching end.
    // None of this is interpreted now; only the start and end token positions are kept for the
    // routine.
    while (cc_ != tok::Begin) {
        if (cc_ == tok::EndOfText)
            expected("'begin'");
        nextToken();
    }
    nextToken();
    skipToMatchingEnd();
    routine->endToken = cur_;
    adapter().RegisterSourceRoutine(std::move(routine));
}

void TKSInterpreterUnit::readExternal(TKSInterpreterFunDesc& routine)
{
    // Refused outright unless AllowExternalRoutines is set.
    if (!AllowExternalRoutines)
        fail(kserr::AccessDenied, tokenStart(), "external routine " + routine.identifier);
    nextToken();
    // The library is either a string literal or an identifier that GetValue must resolve to a
    // string. After it, exactly one 'name' string or 'index' integer is required.
    if (cc_ == tok::StringLit) {
        routine.library = tok_->stringValue;
    } else if (cc_ == tok::Identifier) {
        Variant value;
        ArgsLease args(*this);
        if (!GetValue(tok_->symbol, tok_->text, value, *args))
            fail(kserr::Undeclared, tokenStart(), tok_->text);
        if (!value.isString())
            expected("'string constant'");
        routine.library = value.stringValue();
    } else {
        expected("'string constant'");
    }
    nextToken();
    if (cc_ == tok::Identifier && platform::sameName(tok_->text, "name")) {
        nextToken();
        if (cc_ != tok::StringLit)
            expected("'string constant'");
        routine.exportName = tok_->stringValue;
    } else if (cc_ == tok::Identifier && platform::sameName(tok_->text, "index")) {
        nextToken();
        if (cc_ != tok::IntegerLit)
            expected("'integer constant'");
        routine.exportIndex = tok_->intValue;
    } else {
        expected("'name' or 'index'");
    }
    nextToken();
    // Registers a new descriptor copied from the routine. The reader stops after the name or index
    // value, and the caller checks ';'.
    adapter().RegisterExternalRoutine(std::make_shared<TKSInterpreterFunDesc>(routine));
}

void TKSInterpreterUnit::readUses(std::vector<std::string>& names)
{
    nextToken();
    // Each unit is loaded as soon as its name is read, in the order listed.
    commaList(tok::Semicolon, "','", [&] {
        if (cc_ != tok::Identifier && cc_ != tok::StringLit)
            expected(interpreterErrorText(kserr::TextIdentifier));
        const std::string name = cc_ == tok::Identifier ? tok_->text : tok_->stringValue;
        const int nameStart = tokenStart();
        nextToken();
        // 'in' and the single token after it are skipped.
        if (cc_ == tok::In) {  // a file name of the unit: not used
            nextToken();
            nextToken();
        }
        names.push_back(name);
        loadUnit(name, nameStart);
    });
    nextToken();
}

void TKSInterpreterUnit::loadUnit(const std::string& name, int nameStart)
{
    // A unit already known to this adapter or to the global one is not read again.
    if (adapter().isUnitKnown(name) || globalAdapter().isUnitKnown(name))
        return;
    // If the current unit is not yet registered, it is registered with empty source and uses
    // before the other unit is read.
    if (!adapter().sourceUnit(currentUnit_))
        adapter().RegisterSourceUnit(currentUnit_, {}, {});
    std::string source;
    if (!unitSource(name, source))
        fail(kserr::UnitNotFound, nameStart, name);
    // Every exit restores the current unit, the section mode and the parser state. On an error,
    // the position or host error is recorded before the restore, while the loaded unit's stream is
    // still current.
    pushState();
    const std::string savedUnit = currentUnit_;
    const int savedMode = sectionMode_;
    auto restore = [&] {
        setCurrentUnit(savedUnit);
        sectionMode_ = savedMode;
        popState();
    };
    try {
        setCurrentUnit(name);
        sectionMode_ = 0;
        useStream(TKSInterpreterParser::tokenize(std::move(source)));
        gotoToken(0);
        if (cc_ != tok::Unit)
            expected("'unit'");
        readUnit();
    } catch (EKSInterpreterError& e) {
        applyPosition(e);
        restore();
        throw;
    } catch (std::exception& e) {
        recordHostError(e);
        restore();
        throw;
    }
    restore();
}

bool TKSInterpreterUnit::unitSource(const std::string& name, std::string& source)
{
    // Without OnGetUnitSource no unit can be found, and loadUnit reports UnitNotFound.
    return OnGetUnitSource && OnGetUnitSource(*this, name, source);
}

void TKSInterpreterUnit::typeDeclaration()
{
    nextToken();
    // Declarations are read while each one starts with an identifier.
    while (cc_ == tok::Identifier) {
        const std::string name = tok_->text;
        nextToken();
        if (cc_ != tok::Equal)
            expected("'='");
        nextToken();
        // Everything in a class declaration is skipped up to the first 'end', and only its name is
        // registered as a form class.
        if (cc_ == tok::Class) {
            while (cc_ != tok::End) {
                if (cc_ == tok::EndOfText)
                    expected("'end'");
                nextToken();
            }
            adapter().addFormClass(currentUnit_, name);
        } else if (cc_ == tok::Record) {
            nextToken();
            std::vector<TKSRecordField> fields;
            while (cc_ == tok::Identifier) {
                DeclaredType type;
                for (const TKSToken* fieldName : namesAndType(type)) {
                    TKSRecordField field;
                    field.name = fieldName->text;
                    field.typeCode = 0;  // every field of a script record holds one dynamic value
                    field.dataType = type.dataType;
                    fields.push_back(std::move(field));
                }
            }
            if (cc_ != tok::End)
                expected("'end'");
            // The record's fields carry data types but code 0, so a holder keeps every field as a
            // dynamic value.
            adapter().RegisterScriptRecord(currentUnit_, name, std::move(fields));
        } else {
            expected(interpreterErrorText(kserr::TextClassDeclaration));
        }
        nextToken();  // past 'end'
        if (cc_ != tok::Semicolon)
            expected("';'");
        nextToken();
    }
}

std::shared_ptr<TKSInterpreterFunDesc> TKSInterpreterUnit::findRoutine(std::string_view unitName, std::string_view name)
{
    // The name is interned first, because routines are looked up by symbol.
    return adapter().findSourceRoutine(unitName, internSymbol(name));
}

bool TKSInterpreterUnit::GetValue(int symbol, const std::string& identifier, Variant& value, TKSInterpreterArgs& args)
{
    // When no object is involved, no registry may claim the symbol and the frame has no such
    // variable, only OnGetValue is consulted before the current unit's routine. The full lookup is
    // skipped in that case.
    if (!args.hasObject() && !registriesMayClaim(symbol) && !(frameDepth_ > 0 && frame()->vars.find(symbol))) {
        // The frame and the registries cannot answer this name: of the full
        // order only OnGetValue is left before the routines (a script call).
        if (OnGetValue && OnGetValue(*this, identifier, value, args))
            return true;
        return callSourceRoutine(currentUnitRoutine(symbol).routine, symbol, identifier, value, args);
    }
    // The full lookup order runs first. Without an object the current unit's routine follows. With
    // an object, the routine comes from the source unit that owns the object, and without such a
    // unit the result is false.
    if (TKSInterpreterFunction::GetValue(symbol, identifier, value, args))
        return true;
    if (!args.hasObject())
        return callSourceRoutine(currentUnitRoutine(symbol).routine, symbol, identifier, value, args);
    const TKSInterpreterSrcUnit* unit = adapter().sourceUnitOf(args.object);
    if (!unit)
        return false;
    return callSourceRoutine(adapter().findSourceRoutine(unit->name, symbol).get(), symbol, identifier, value, args);
}

TKSInterpreterUnit::CurrentUnitRoutine TKSInterpreterUnit::findCurrentUnitRoutine(int symbol)
{
    // Negative symbols are never cached and resolve to no routine.
    if (symbol < 0)
        return {};  // routines are registered by interned name only
    // The cache is indexed by symbol and grows with 64 spare slots: symbol 100 in an empty cache
    // gives a size of 164.
    if (std::size_t(symbol) >= routineCache_.size())
        routineCache_.resize(std::size_t(symbol) + 64);
    CachedRoutine& cached = routineCache_[std::size_t(symbol)];
    const std::uint64_t generation = adapter().sourceRoutineGeneration();
    // An entry is looked up again only when the routine table's generation or the current unit's
    // serial differs from the one it was stored with.
    if (cached.generation != generation || cached.unitSerial != unitSerial_) {
        std::shared_ptr<TKSInterpreterFunDesc> found = adapter().findSourceRoutine(currentUnit_, symbol);
        // Only a changed table may have dropped the routine kept here, which
        // may still be running: then it stays alive until the next reset.
        if (cached.generation != generation && cached.routine && cached.routine != found)
            retiredRoutines_.push_back(std::move(cached.routine));
        cached.routine = std::move(found);
        cached.otherUnit = cached.routine && runsInOtherUnit(*cached.routine);
        cached.unitSerial = unitSerial_;
        cached.generation = generation;
    }
    return {cached.routine.get(), cached.otherUnit};
}

bool TKSInterpreterUnit::callSourceRoutine(const TKSInterpreterFunDesc* routine, int symbol,
                                           const std::string& identifier, Variant& value, TKSInterpreterArgs& args)
{
    // Returning false lets the caller report the name as undeclared. Otherwise the arguments are
    // checked against the routine's count and types before it runs.
    if (!routine)
        return false;
    TKSInterpreterAdapter::checkArguments(routine->paramCount, routine->paramTypes, symbol, identifier, args);
    value = executeRoutine(*routine, &args);
    return true;
}

void TKSInterpreterUnit::resetRun()
{
    // Clears what a run leaves behind: pending operands, argument depth, loop and exit flags, and
    // recorded errors.
    pendingOperands_ = 0;
    argsDepth_ = 0;
    breakFlag_ = continueFlag_ = exitFlag_ = false;
    lastError_ = EKSInterpreterError(0);
    recordedHostError_ = nullptr;
}

Variant TKSInterpreterUnit::callRoutine(objectmodel::Object* instance, const std::string& unitName,
                                        const std::string& name, TKSInterpreterArgs* args,
                                        const std::vector<Variant>& values)
{
    // The unit is compiled lazily on the first host call.
    if (!compiled_)
        Compile();
    // A call from the host while the script itself runs (an event fired by a
    // script statement) must leave the running script's state alone.
    const bool nested = !states_.empty() || frameDepth_ > 0;
    if (!nested)
        resetRun();
    objectmodel::Object* savedInstance = currentInstance_;
    currentInstance_ = instance;
    struct RestoreInstance {
        TKSInterpreterUnit& self;
        objectmodel::Object* saved;
        ~RestoreInstance() { self.currentInstance_ = saved; }
    } restore{*this, savedInstance};
    auto routine = adapter().findSourceRoutine(unitName, internSymbol(name));
    if (!routine)
        throw EKSInterpreterError(kserr::Undeclared, -1, name);
    // Without a caller's block, the shared ownArgs_ is cleared and filled with values.
    TKSInterpreterArgs* block = args;
    if (!block) {
        ownArgs_.clearCall();
        ownArgs_.setValues(values);
        block = &ownArgs_;
    }
    // The break and continue flags are cleared even for a nested call, so that a flag left by the
    // running script cannot end the routine early.
    breakFlag_ = continueFlag_ = false;
    try {
        return executeRoutine(*routine, block);
    } catch (EKSInterpreterError& e) {
        // The error is kept in lastError_ and then rethrown unchanged.
        lastError_ = e;
        throw;
    }
}

const TKSInterpreterFunDesc* TKSInterpreterUnit::fastCallee(const TKSFastExpressions::CallShape*& shape,
                                                             bool& otherUnit)
{
    // The same answer as GetValue gives for a plain name that neither the
    // frame, the registries nor a hook can claim: the current unit's routine.
    const int symbol = tok_->symbol;
    // A null result sends the name to the ordinary reading. This happens with no locals, with an
    // OnGetValue hook, with a negative symbol, or with a symbol a registry may claim.
    if (!locals_ || OnGetValue || symbol < 0 || registriesMayClaim(symbol))
        return nullptr;
    const int nameToken = cur_;
    shape = fast_.callShape(nameToken);
    // A call shape is required, and a local with the same name shadows the routine.
    if (!shape || fast_.findLocal(*locals_, nameToken, symbol))
        return nullptr;
    const CurrentUnitRoutine found = currentUnitRoutine(symbol);
    const TKSInterpreterFunDesc* routine = found.routine;
    if (!routine || routine->paramCount != int(shape->arguments.size()))
        return nullptr;  // the ordinary reading reports a wrong count
    if (routine->hasVarParams)
        return nullptr;  // var arguments are written back by name
    // Arguments go straight to the routine's parameters: no argument block
    // (nothing of it is read without var parameters).
    if (shape->arguments.size() > kFastArguments)
        return nullptr;
    otherUnit = found.otherUnit;
    return routine;
}

bool TKSInterpreterUnit::tryPureCall(const TKSInterpreterFunDesc& routine, const TKSFastExpressions::CallShape& shape,
                                     TKSFastExpressions::Scalar& result)
{
    const TKSFastExpressions::PureRoutine* pure = pureRoutineOf(routine);
    TKSFastExpressions::Scalar arguments[kFastArguments];
    // Only a routine with a pure plan qualifies, and its arguments must all evaluate as scalars
    // within the remaining operand room. On failure the reader has not moved past the call.
    if (!pure || !fast_.evaluateScalarArguments(shape, cur_, *locals_, kMaxOperands - pendingOperands_, arguments))
        return false;
    gotoToken(shape.after);
    return runPureCall(*pure, routine, arguments, result);
}

bool TKSInterpreterUnit::fastCall(bool /*statementLevel*/, Variant& value)
{
    const TKSFastExpressions::CallShape* shape = nullptr;
    bool otherUnit = false;
    const TKSInterpreterFunDesc* routine = fastCallee(shape, otherUnit);
    if (!routine)
        return false;
    checkNativeStack();
    const int nameToken = cur_;
    // A routine of another unit never takes the pure path.
    if (TKSFastExpressions::Scalar result; !otherUnit && tryPureCall(*routine, *shape, result)) {
        // A procedure yields null. Otherwise the scalar's boolean flag chooses between a Boolean
        // and an Integer.
        value = routine->resultType == 0 ? Variant::null() : result.boolean ? Variant(result.v != 0) : Variant(int(result.v));
        return true;
    }
    // Only the values in use are constructed: this runs for every call.
    const std::size_t count = shape->arguments.size();
    alignas(Variant) unsigned char storage[kFastArguments * sizeof(Variant)];
    // The call returns the end of the constructed range, so subtracting count gives its start:
    // with two arguments the end is storage+2, and minus 2 is storage.
    Variant* values = std::uninitialized_value_construct_n(reinterpret_cast<Variant*>(storage), count) - count;
    struct Destroy {
        Variant* values;
        std::size_t count;
        // Destroys exactly the constructed values on every path, including the early false return
        // and exceptions.
        ~Destroy() { std::destroy_n(values, count); }
    } destroy{values, count};
    if (!fast_.evaluateArguments(*shape, nameToken, *locals_, kMaxOperands - pendingOperands_, values))
        return false;
    gotoToken(shape->after);
    runRoutine(*routine, std::span<const Variant>(values, count), nullptr, otherUnit);
    value = std::move(result_);  // nothing reads result_ before the caller's body ends and sets it again
    // A record result must be bound by this adapter or by the global one, or the call fails.
    if (isRecordValue(value) && !adapter_->bindRecord(value) && !global_->bindRecord(value))
        fail(kserr::RecordNotDefined, -1, "Unknown RecordType");
    return true;
}

bool TKSInterpreterUnit::runCallPlan(const TKSFastExpressions::StatementPlan& plan)
{
    using Kind = TKSFastExpressions::StatementPlan::Kind;
    // A plain call statement. Any other plan is an assignment whose right side starts with a call.
    if (plan.kind == Kind::Call) {
        Variant ignored;
        return fastCall(true, ignored);  // leaves the reader at the plan's end, which ends the statement
    }
    returnToToken(plan.callToken);
    Variant left;
    // A pure routine's Integer or Boolean goes to the tail as it is.
    TKSFastExpressions::Scalar result;
    bool scalar = false;
    if (plan.code >= 0) {
        const TKSFastExpressions::CallShape* shape = nullptr;
        bool otherUnit = false;
        const TKSInterpreterFunDesc* routine = fastCallee(shape, otherUnit);
        // The pure scalar path is tried only for a same-unit function. If it fails, the reader
        // returns to the call.
        if (routine && !otherUnit && routine->resultType != 0) {
            checkNativeStack();
            scalar = tryPureCall(*routine, *shape, result);
            if (!scalar)
                returnToToken(plan.callToken);
        }
    }
    // If no fast call applies, the reader returns to the assignment's name and the ordinary
    // statement reader starts over.
    if (!scalar && !fastCall(false, left)) {
        returnToToken(plan.nameToken);
        return false;
    }
    // The call has run: the rest is read as impureExpression() and
    // assignmentOrCall() read it after a call.
    Variant value;
    if (plan.code >= 0) {
        TKSInterpreterVar* target = nullptr;
        bool stored = false;
        const bool done = scalar ? fast_.runCallTail(plan, result, *locals_, kMaxOperands - pendingOperands_, value,
                                                     target, stored)
                                 : fast_.runCallTail(plan, left, *locals_, kMaxOperands - pendingOperands_, value,
                                                     target, stored);
        // A tail that failed after a pure call still needs the call's value, so the scalar becomes
        // a Variant for the general tail.
        if (!done && scalar)
            left = result.boolean ? Variant(result.v != 0) : Variant(int(result.v));
        if (done) {
            returnToToken(plan.endToken);  // clean, and it ends the statement (planStatement)
            // The value is stored by the tail itself, or by storeInto, or finally by SetValue
            // under the target's name.
            if (stored || storeInto(target, value))
                return true;
            const TKSToken& name = toks_[plan.nameToken];
            ArgsLease plain(*this);
            if (!SetValue(name.symbol, name.text, value, *plain))
                fail(kserr::Undeclared, name.start, name.text);
            return true;
        }
    }
    // An operand right after the call means an operator is missing.
    if (isOperandToken(cc_))
        fail(kserr::MissingOperator, position());
    int endToken = 0;
    // The fast reading of the rest of the expression is tried first. infixTail reads it from the
    // call's value when that fails.
    if (fast_.evaluateAfterCall(plan.callToken, left, locals_, kMaxOperands - pendingOperands_, value, endToken))
        gotoToken(endToken);
    else
        value = infixTail(std::move(left), 0);
    const TKSToken& name = toks_[plan.nameToken];
    // A local of the target's name is stored directly. Otherwise SetValue must accept the name, or
    // it is reported as undeclared.
    if (!storeLocalAt(plan.nameToken, name.symbol, value)) {
        ArgsLease plain(*this);
        if (!SetValue(name.symbol, name.text, value, *plain))
            fail(kserr::Undeclared, name.start, name.text);
    }
    if (!endsStatement(cc_))
        expected("';'");
    return true;
}

void TKSInterpreterUnit::planPureRoutine(const TKSInterpreterFunDesc& routine)
{
    // Interned once, the first time this runs.
    static const int resultSymbol = internSymbol("RESULT");
    const std::size_t count = std::size_t(routine.paramCount);
    // -1 marks a routine without a plan, which is what happens when its parameter lists are
    // shorter than paramCount. pureTable records which fast table the plan belongs to.
    routine.purePlan = count > routine.paramSymbols.size() || count > routine.paramTypes.size()
                           ? -1
                           : fast_.planPureRoutine(routine.startToken, std::span(routine.paramSymbols.data(), count),
                                                   std::span(routine.paramTypes.data(), count), resultSymbol,
                                                   routine.resultType);
    routine.pureTable = fast_.tableSerial();
}

bool TKSInterpreterUnit::runPureCall(const TKSFastExpressions::PureRoutine& pure, const TKSInterpreterFunDesc& routine,
                                     const TKSFastExpressions::Scalar* arguments, TKSFastExpressions::Scalar& result)
{
    // Returning false leaves the call, and the report of its depth, to the ordinary reading.
    // Same-unit calls count toward the depth.
    if (states_.size() + std::size_t(sameUnitCalls_) >= std::size_t(kMaxStates))
        return false;  // the ordinary call reports the depth
    using Scalar = TKSFastExpressions::Scalar;
    Scalar slots[TKSFastExpressions::PureRoutine::kMaxSlots];
    for (int i = 0; i < routine.paramCount; ++i) {
        // Stored as the parameter's type keeps it; anything else converts.
        const uint8_t kind = pure.kinds[i];
        // Kind 0 accepts any scalar. Any other kind needs a matching boolean flag, where 2 means
        // Boolean. A mismatch falls back to the ordinary call.
        if (kind != 0 && arguments[i].boolean != (kind == 2))
            return false;
        slots[i] = arguments[i];
    }
    // Result (a procedure's slot is never read).
    slots[routine.paramCount] = {0, routine.resultType != 0 && pure.kinds[routine.paramCount] == 2};
    if (!fast_.runPureRoutine(pure, slots, kMaxOperands - pendingOperands_))
        return false;
    // Nothing the routine did is visible but its result and the statement
    // hook, which is called now as often and where reading the body calls it
    // (a hook that only counts down to the watch is simply counted down).
    if (statementHookCountsOnly() && watchCountdown_ > pure.hooks) {
        watchCountdown_ -= pure.hooks;
    } else {
        replayStatementHooks(fast_.block(pure.block));
    }
    result = slots[routine.paramCount];
    return true;
}

void TKSInterpreterUnit::replayStatementHooks(const TKSFastExpressions::BlockPlan& block)
{
    // The reader's position, assignmentAllowed_ and the same-unit call count are all restored on
    // every exit, exceptions included.
    const int token = cur_;
    const bool assignment = assignmentAllowed_;
    struct Restore {
        TKSInterpreterUnit& self;
        int token;
        bool assignment;
        ~Restore()
        {
            --self.sameUnitCalls_;
            self.returnToToken(token);
            self.assignmentAllowed_ = assignment;
        }
    } restore{*this, token, assignment};
    ++sameUnitCalls_;
    assignmentAllowed_ = true;
    try {
        // For each statement, the hook runs at its start, and again at its separating ';' when it
        // has one.
        for (const TKSFastExpressions::BlockPlan::Entry& entry : block.entries) {
            returnToToken(entry.start);
            statementHook();
            if (entry.semicolon) {
                returnToToken(entry.separator);
                statementHook();
            }
        }
    } catch (EKSInterpreterError& e) {
        applyPosition(e);
        throw;
    } catch (std::exception& e) {
        recordHostError(e);
        throw;
    }
}

const void* TKSInterpreterUnit::pureCallee(int symbol, int argumentCount, int depth, int pendingHooks, Memo& memo)
{
    // As fastCallee() decides, for the frame's own expressions; a pure
    // routine's own names were ruled out when it was planned.
    if (!locals_ || namesBeforeLocals_ || OnGetValue || (depth == 0 && locals_->find(symbol)))
        return nullptr;
    // Deeper calls are the ordinary reading's, which reports a recursion
    // that never ends.
    if (depth >= TKSFastExpressions::kMaxCallDepth ||
        states_.size() + std::size_t(sameUnitCalls_) + std::size_t(depth) + 1 >= std::size_t(kMaxStates))
        return nullptr;
    // The registries' claims, the routine table and the current unit decide
    // the rest: found again only when one of them changed.
    const std::uint64_t stamp = adapter_->claimGeneration() + global_->claimGeneration() +
                                adapter_->sourceRoutineGeneration() + unitSerial_ + globalSerial_;
    if (memo.stamp != stamp) {
        memo.stamp = stamp;
        memo.callee = nullptr;
        if (!registriesMayClaim(symbol)) {
            const CurrentUnitRoutine found = currentUnitRoutine(symbol);
            const TKSInterpreterFunDesc* routine = found.routine;
            if (routine && !found.otherUnit && routine->paramCount == argumentCount && !routine->hasVarParams &&
                routine->resultType != 0)
                memo.callee = pureRoutineOf(*routine);
        }
    }
    const auto* pure = static_cast<const TKSFastExpressions::PureRoutine*>(memo.callee);
    // Its statement hooks are counted with the expression's value: a hook
    // that does more, or a watch due within them, needs the ordinary call.
    if (!pure || !statementHookCountsOnly() || watchCountdown_ <= pendingHooks + pure->hooks)
        return nullptr;
    return pure;
}
