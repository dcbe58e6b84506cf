// Standard functions that reach outside the expression: command-line
// arguments, host components' properties, message and input boxes, and the
// report's dictionary and aggregates through the parser's owner.
#include "expr/stdfunctions_detail.h"

#include "expr/exprtext.h"
#include "objectmodel/component.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace stdfunctions {

namespace {

// The program's path (n = 0) or its n-th argument, as GBK; empty when absent.
std::string programArgument(int n)
{
    // For n = 0 the executable's link is tried first. If it cannot be read, the code falls through
    // and takes entry 0 of the command line instead.
    if (n == 0) {
        std::error_code error;
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
        if (!error)
            return platform::utf8ToGbk(exe.string());
    }
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    // The NUL-separated entries of the command line are counted from 0: for "report\0-p\0" and n =
    // 1 the result is "-p". A negative n, or one past the last entry, matches nothing and gives
    // the empty text.
    for (int index = 0; start < all.size(); ++index) {
        std::size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        if (index == n)
            return platform::utf8ToGbk(std::string_view(all).substr(start, end - start));
        start = end + 1;
    }
    return {};
}

// "A.B.C": window or data module A, then owned components; a plain name: a
// component owned by the report's owner.
objectmodel::Component* findComponent(std::string_view name, objectmodel::Component* reportOwner)
{
    // For "Form1.Panel1.Edit1", screen::find looks up Form1, then Form1's components are searched
    // for Panel1, then Panel1's for Edit1. The walk stops at the first name not found and answers
    // null.
    std::size_t dot = name.find('.');
    if (dot == std::string_view::npos)
        return reportOwner ? reportOwner->findComponent(name) : nullptr;
    objectmodel::Component* current = objectmodel::screen::find(name.substr(0, dot));
    while (current && dot != std::string_view::npos) {
        name.remove_prefix(dot + 1);
        dot = name.find('.');
        current = current->findComponent(name.substr(0, dot));
    }
    return current;
}

Variant propertyValue(const objectmodel::Component& component, std::string_view propertyName)
{
    // An unknown property, or one of any kind other than integer, enumeration, float or string,
    // gives Integer 0 rather than an error. A boolean read through an integer or enumeration
    // property comes out as 1 or 0.
    const objectmodel::PropInfo* prop = objectmodel::findProperty(component, propertyName);
    if (!prop)
        return Variant(0);
    switch (prop->kind()) {
    case objectmodel::PropKind::Integer:
    case objectmodel::PropKind::Enumeration: {
        Variant value = prop->get(component);
        return value.isBoolean() ? Variant(value.toBool() ? 1 : 0) : Variant(value.toInteger());
    }
    case objectmodel::PropKind::Float:
    case objectmodel::PropKind::String:
        return prop->get(component);
    default:
        return Variant(0);
    }
}

Variant getControlPropValue(Call& call)
{
    // The property name is evaluated before the component name, which matters when an argument has
    // side effects, such as a call to INPUT.
    std::string propertyName = call.value(2).toString();
    std::string componentName = call.value(1).toString();
    TKSParserOwner* owner = call.parser().Owner;
    objectmodel::Component* component = nullptr;
    try {
        component = findComponent(componentName, owner ? owner->ComponentOwner() : nullptr);
    } catch (const std::exception&) {
        throw EKSExpressionError("Missing " + componentName);
    }
    return component ? propertyValue(*component, propertyName) : Variant(0);
}

// The field reference as written, or the text of a quoted or handed-in value.
std::string fieldReference(Call& call)
{
    if (call.parser().ArgumentsAreValues)
        return call.value(1).toString();
    // Otherwise the text as written is used unevaluated, so a bare field reference passes as its
    // name. Only a text starting with a quote is evaluated, to get the quoted text itself.
    std::string written = call.raw(1).toString();
    std::string_view text = exprtext::trimmed(written);
    if (text.starts_with('\''))
        return call.value(1).toString();
    return std::string(text);
}

constexpr const char* kAggregateNames[] = {"AVG", "COUNT", "MAX", "MIN", "SUM"};

Variant aggregate(int number, Call& call)
{
    // fnAvg is 42 and fnSum is 46, so AVG gives kind 10 and SUM gives kind 14. The same kind minus
    // 10 indexes kAggregateNames.
    int kind = number - 32;  // 10 AVG .. 14 SUM
    Variant result;
    TKSParserOwner* owner = call.parser().Owner;
    // No owner, or an owner that declines, makes the call an error rather than a 0.
    if (!owner || !owner->CalcAggregate(call.parser(), kind, call.arguments(), result))
        throw EKSExpressionError(std::string("The aggregate function ") + kAggregateNames[kind - 10]
                                 + " is not available here (only in the text objects of a report's bands)");
    return result;
}

} // namespace

std::optional<Variant> callHostFunction(int number, Call& call)
{
    using L = TKSStdFunctionLibrary;
    switch (number) {
    case L::fnParamStr:
        return Variant(programArgument(call.value(1).toInteger()));
    case L::fnGetControlPropValue:
        return getControlPropValue(call);
    case L::fnInput: {
        std::string prompt = call.textOrEmpty(1);
        return Variant(platform::inputBox("", prompt, call.textOrEmpty(2)));
    }
    case L::fnMessageBox: {
        std::string text = call.textOrEmpty(1);
        std::string caption = call.textOrEmpty(2);
        return Variant(platform::messageBox(text, caption, call.valueOrZero(3).toInteger()));
    }
    case L::fnShowMessage:
        // Shows the text and answers nothing, so the call's value is the preset "0".
        platform::showMessage(call.textOrEmpty(1));
        return std::nullopt;
    case L::fnFieldIsNull: {
        TKSParserOwner* owner = call.parser().Owner;
        return Variant(owner != nullptr && owner->FieldIsNull(fieldReference(call)));
    }
    case L::fnAvg: case L::fnCount: case L::fnMax: case L::fnMin: case L::fnSum:
        return aggregate(number, call);
    default:
        return std::nullopt;
    }
}

} // namespace stdfunctions
