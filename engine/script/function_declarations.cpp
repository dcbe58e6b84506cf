// TKSInterpreterFunction: var and const sections of units and routines.
#include "script/function.h"

#include "script/array.h"
#include "script/datatype.h"


// Resolves a type name in three steps: a simple type code, then a record type known to either
// adapter, then code 0 with the data type that simpleDataType gives for code 0. An unknown name
// raises no error here.
TKSInterpreterFunction::DeclaredType TKSInterpreterFunction::typeOfName(const std::string& name)
{
    DeclaredType type{name, simpleTypeCode(name), nullptr};
    if (type.code != 0) {
        type.dataType = simpleDataType(type.code);
    } else if (adapter().hasRecordType(name) || globalAdapter().hasRecordType(name)) {
        // When both adapters know the record name, the local adapter owns the data type.
        const TKSInterpreterAdapter* owner = adapter().hasRecordType(name) ? &adapter() : &globalAdapter();
        type.dataType = std::make_shared<TKSInterpreterRecordDataType>(owner, name);
        type.code = ksKinds().record;
    } else {
        type.dataType = simpleDataType(0);
    }
    return type;
}

// Reads either a named type or "array [l..h, ...] of Elem" / "array of Elem", and leaves the lexer
// on the token after the type.
TKSInterpreterFunction::DeclaredType TKSInterpreterFunction::readType()
{
    if (cc_ != tok::Array) {
        if (cc_ != tok::Identifier)
            expected(interpreterErrorText(kserr::TextIdentifier));
        DeclaredType type = typeOfName(tok_->text);
        nextToken();
        return type;
    }
    nextToken();
    std::vector<std::pair<int, int>> bounds;
    if (cc_ == tok::LBracket) {
        auto readBound = [this] {
            // An optional leading minus is folded into the literal, so "-3" yields -3. Only
            // integer literals are accepted as bounds.
            const bool negative = cc_ == tok::Minus;
            if (negative)
                nextToken();
            if (cc_ != tok::IntegerLit)
                expected("'..'");
            const int value = tok_->intValue;
            nextToken();
            return negative ? -value : value;
        };
        nextToken();
        commaList(tok::RBracket, "']'", [&] {
            const int low = readBound();
            if (cc_ != tok::DotDot)
                expected("'..'");
            nextToken();
            const int high = readBound();
            // For example "[5..2]" fails with InvalidRange, while "[2..2]" is a one-element range.
            if (high < low)
                fail(kserr::InvalidRange, position());
            bounds.emplace_back(low, high);
            // The check comes after the append, so exactly kMaxDimensions ranges are accepted and
            // one more fails.
            if (bounds.size() > std::size_t(TKSScriptArray::kMaxDimensions))
                fail(kserr::InvalidDimension, position());
        });
        // Steps past the ']' on which commaList stops.
        nextToken();
        if (cc_ != tok::Of)
            expected("'of'");
    } else if (cc_ != tok::Of) {
        expected("'[' or 'Of'");
    } else {
        // "array of T" gets one dimension with high below low (0..-1), a range that an explicit
        // bound list would reject.
        bounds.emplace_back(0, -1);
    }
    nextToken();
    if (cc_ != tok::Identifier)
        expected(interpreterErrorText(kserr::TextIdentifier));
    // The element type must be a single name, so an array type cannot be nested here.
    const DeclaredType element = typeOfName(tok_->text);
    nextToken();
    return {"array", ksKinds().array,
            std::make_shared<TKSInterpreterArrayDataType>(std::move(bounds), element.code, element.dataType)};
}

// Unit-level variables go to the adapter tagged with the current unit; all others go into the
// current frame's list.
void TKSInterpreterFunction::addVariable(TKSInterpreterVar var, bool unitLevel)
{
    if (unitLevel) {
        var.unitName = currentUnit_;
        adapter().RegisterVariable(std::move(var));
    } else {
        frame()->vars.add(std::move(var));
    }
}

// Entered on the first identifier; reads "a, b, c : T ;" through the semicolon and returns the
// name tokens, with the shared type placed in the caller's variable.
std::vector<const TKSToken*> TKSInterpreterFunction::namesAndType(DeclaredType& type)
{
    std::vector<const TKSToken*> names{tok_};
    nextToken();
    while (cc_ == tok::Comma) {
        nextToken();
        if (cc_ != tok::Identifier)
            expected(interpreterErrorText(kserr::TextIdentifier));
        names.push_back(tok_);
        nextToken();
    }
    if (cc_ != tok::Colon)
        expected("':'");
    nextToken();
    type = readType();
    if (cc_ != tok::Semicolon)
        expected("';'");
    nextToken();
    return names;
}

// Entered on 'var'; each declaration line must start with an identifier, and every name on it gets
// its own initial value from the shared data type.
void TKSInterpreterFunction::varSection(bool unitLevel)
{
    nextToken();
    while (cc_ == tok::Identifier) {
        DeclaredType type;
        const std::vector<const TKSToken*> names = namesAndType(type);
        for (const TKSToken* name : names) {
            TKSInterpreterVar var;
            var.symbol = name->symbol;
            var.name = name->text;
            var.typeName = type.name;
            var.typeCode = type.code;
            var.dataType = type.dataType;
            // A null data type leaves the variable as an empty Variant.
            var.value = type.dataType ? type.dataType->initialValue() : Variant();
            addVariable(std::move(var), unitLevel);
        }
    }
}

// Entered on 'const'; each "name = expression ;" is evaluated at once, and its type code is the
// runtime type of the value. No type name or data type is recorded.
void TKSInterpreterFunction::constSection(bool unitLevel)
{
    nextToken();
    while (cc_ == tok::Identifier) {
        const TKSToken* name = tok_;
        nextToken();
        if (cc_ != tok::Equal)
            expected("=");
        nextToken();
        TKSInterpreterVar var;
        var.symbol = name->symbol;
        var.name = name->text;
        var.value = expression();
        var.typeCode = var.value.type();
        if (cc_ != tok::Semicolon)
            expected("';'");
        nextToken();
        addVariable(std::move(var), unitLevel);
    }
}

// Takes var and const sections in any number and order and returns with 'begin' as the current
// token; any other token is an error.
void TKSInterpreterFunction::declarations(bool unitLevel)
{
    for (;;) {
        if (cc_ == tok::Var)
            varSection(unitLevel);
        else if (cc_ == tok::Const)
            constSection(unitLevel);
        else if (cc_ == tok::Begin)
            return;
        else
            expected("'begin'");
    }
}
