// TKSEvalContext: variables and function libraries behind a parser, resolved
// in the order a report uses for names it has no dictionary entry for.
#include "expr/evalcontext.h"

#include "expr/functionlibrary.h"
#include "platform/scopeexit.h"

#include <utility>

using values::Variant;

// The parser's callbacks capture this, which is why the context is neither copied nor assigned.
TKSEvalContext::TKSEvalContext()
{
    parser_.Owner = this;
    parser_.OnGetValue = [this](std::string_view name, Variant& value) { getValue(name, value); };
    parser_.OnFunction = [this](std::string_view name, TKSArguments& arguments, bool& handled, Variant& value) {
        callFunction(name, arguments, handled, value);
    };
}

Variant TKSEvalContext::Evaluate(std::string_view expression)
{
    return parser_.Evaluate(expression);
}

void TKSEvalContext::getValue(std::string_view name, Variant& value)
{
    if (const Variant* variable = Variables.Find(name)) {
        value = *variable;
        return;
    }
    // resolving_ holds the name while its expression form is evaluated, so a lookup of the same
    // name inside it falls through to the function branch instead of recursing.
    if (name != resolving_) {
        platform::ScopedValue resolving(resolving_, std::string(name));
        value = parser_.Evaluate(name);
        return;
    }
    // The libraries are called with every argument set to an empty string; the value stays Null
    // when no library knows the name.
    TKSArguments none;
    none.fill(Variant(std::string()));
    value = Variant::null();
    CallFunctionLibraries(parser_, name, none, value);
}

void TKSEvalContext::callFunction(std::string_view name, TKSArguments& arguments, bool& handled, Variant& value)
{
    // handled is true whenever this returns; an unknown name always throws.
    handled = CallFunctionLibraries(parser_, name, arguments, value);
    if (!handled)
        throw EKSExpressionError("Unknown function " + std::string(name));
}
