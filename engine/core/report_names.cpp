// TKSReport: the names expressions and scripts can use: built-in variables,
// variables, objects by (dotted) name, report functions and named values.
#include "core/report.h"

#include "core/engine_init.h"
#include "core/report_windows.h"
#include "expr/exprtext.h"
#include "expr/functionlibrary.h"
#include "objects/view.h"
#include "platform/gbk.h"
#include "platform/scopeexit.h"
#include "platform/uithread.h"
#include "script/args.h"
#include "script/values.h"
#include "streams/units.h"

#include <cmath>
#include <utility>

using values::Variant;
using platform::sameName;

namespace {

// Case-insensitive match against each candidate; every name test in this file goes through it, so
// script spellings such as self or curreport match too.
bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    for (std::string_view candidate : names)
        if (platform::compareTextIgnoreCase(name, candidate) == 0)
            return true;
    return false;
}

bool namesReport(std::string_view name) { return isOneOf(name, {"Self", "KSCurReport", "CurReport"}); }

std::string upper(std::string_view name) { return platform::upperCase(name); }

// Copies at most count values, clamped to the vector's size: a count of 5 with 3 stored values
// gives 3 arguments.
TKSPropArgs argumentsOf(const TKSInterpreterArgs& args)
{
    return TKSPropArgs(args.values.begin(), args.values.begin() + std::min<std::size_t>(args.count, args.values.size()));
}

} // namespace

// currentView_ stays set after the call; GetValue and CalcAggregate read it to reach the view's
// own properties and its band.
values::Variant TKSReport::EvaluateExpression(TKSReportView& view, std::string_view expression)
{
    currentView_ = &view;
    return parser_.Evaluate(expression);
}

// Pages are searched in order and the first page holding the name wins, so a duplicate name on a
// later page is not found.
TKSView* TKSReport::FindObject(std::string_view name) const
{
    for (int i = 0; i < Pages.Count(); ++i)
        if (TKSView* view = Pages.Page(i)->FindObject(name))
            return view;
    return nullptr;
}

bool TKSReport::dictionaryValue(std::string_view name, Variant& value) { return Dictionary.GetValue(name, value); }
bool TKSReport::dictionaryVariable(std::string_view name, Variant& value) { return Dictionary.GetVariable(name, value); }
bool TKSReport::setDictionaryVariable(std::string_view name, const Variant& value)
{
    return Dictionary.SetVariable(name, value);
}

// The script's dictionary functions; false for other names.
bool TKSReport::dictionaryFunction(std::string_view name, const std::vector<Variant>& args, Variant& value)
{
    auto arg = [&args](std::size_t i) { return i < args.size() ? args[i] : Variant(); };
    // "Arr_" + array name + "_" + index.
    auto element = [&] { return "Arr_" + arg(0).toString() + "_" + arg(1).toString(); };
    // A field's blank value is returned while appendBlanking_ is set, and null for an unknown
    // field; for arrays, GetArray('A', 3) reads the variable named Arr_A_3.
    if (isOneOf(name, {"GetFieldValue", "Get"})) {
        const TKSFieldRef* field = Dictionary.FindField(arg(0).toString());
        value = !field ? Variant::null() : appendBlanking_ ? field->BlankValue() : field->Value();
    } else if (isOneOf(name, {"FieldIsNull"})) {
        value = Variant(Dictionary.IsNull(arg(0).toString()));
    } else if (isOneOf(name, {"GetArray", "GetVariable"})) {
        if (!Dictionary.GetVariable(element(), value))
            value = Variant::null();
    } else if (isOneOf(name, {"SetArray", "SetVariable"})) {
        Dictionary.SetVariable(element(), arg(2), true);
    } else {
        return false;
    }
    return true;
}

// Lookup order: the OnGetValue handler, the dictionary's values, built-in variables, the
// application's variables, the report's Variables, a dotted object path or the current view's
// property, then the name's expression form, and last NamesAsText, the functions and the
// unknown-name rule.
void TKSReport::GetValue(std::string_view name, Variant& value)
{
    // An empty name leaves value untouched.
    if (name.empty())
        return;
    value = Variant();
    objectmodel::EventArgs args{Variant(name), Variant()};
    // The handler answers only by putting a non-empty value in the second slot; otherwise the
    // search goes on.
    if (fire(OnGetValue, args) && !args[1].isEmpty()) {
        value = args[1];
        return;
    }
    value = Variant(0);
    if (dictionaryValue(name, value))
        return;
    if (auto builtIn = BuiltInVariable(name)) {
        value = *builtIn;
        return;
    }
    if (const Variant* global = KSApplication().KSVariables().Find(name)) {
        value = *global;
        return;
    }
    if (const Variant* own = Variables.Find(name)) {
        value = *own;
        return;
    }
    // A dotted name that no object path resolves falls through to expression conversion; a plain
    // name is asked of the current view as an upper-case property.
    if (name.find('.') != std::string_view::npos) {
        if (auto found = ObjectPathValue(name)) {
            value = *found;
            return;
        }
    } else if (currentView_ && currentView_->GetPropValue(upper(name), {}, value)) {
        return;
    }
    // resolving_ keeps a name whose expression refers back to itself from recursing: the inner
    // lookup skips this block and reaches the steps below. The scope guard clears it on every
    // exit, including an exception from Calc.
    if (name != resolving_) {
        resolving_ = std::string(name);
        platform::ScopeExit resolved([this] { resolving_.clear(); });
        Variant expressionValue;
        if (!dictionaryVariable(name, expressionValue)) {
            // A name's expression form is converted once per pass.
            if (const std::string* alias = Dictionary.FindExpressionAlias(name)) {
                expressionValue = parser_.Calc(*alias);
            } else {
                // The converted text is stored before Calc runs on the stored copy, so the next
                // lookup of this name takes the cached branch above.
                std::string converted = parser_.Convert(name);
                Dictionary.AddExpressionAlias(std::string(name), converted);
                expressionValue = parser_.Calc(*Dictionary.FindExpressionAlias(name));
            }
        }
        value = expressionValue;
        return;
    }
    if (NamesAsText) {
        value = Variant(name);
        return;
    }
    // A bare name is tried as a call with every argument slot holding an empty string.
    TKSArguments none;
    none.fill(Variant(std::string()));
    Variant result;
    if (CallFunctionLibraries(parser_, name, none, result) || userFunction(name, none, result)) {
        value = result;
        return;
    }
    // An unknown name Foo becomes the text [Foo] when KeepUnknownNames is set, otherwise null.
    value = KeepUnknownNames ? Variant("[" + std::string(name) + "]") : Variant::null();
}

// The handler receives the name, the arguments as an array, the current value and a false flag;
// its result is taken only when it sets the flag to true, else value is left as it was.
bool TKSReport::userFunction(std::string_view name, const TKSArguments& arguments, Variant& value)
{
    if (!OnUserFunction)
        return false;
    objectmodel::EventArgs args{Variant(name), Variant::arrayOf(std::vector<Variant>(arguments.begin(), arguments.end())), value,
                             Variant(false)};
    OnUserFunction(this, args);
    if (!args[3].toBool())
        return false;
    value = args[2];
    return true;
}

// Libraries and the user function see the arguments as given; only when both decline are the
// arguments evaluated with CalcArgument for the report's own functions. A name no step handles
// raises EKSExpressionError.
void TKSReport::CallFunction(std::string_view name, TKSArguments& arguments, bool& handled, Variant& value)
{
    handled = CallFunctionLibraries(parser_, name, arguments, value) || userFunction(name, arguments, value);
    if (handled)
        return;
    std::vector<Variant> values;
    for (const Variant& argument : arguments)
        values.push_back(parser_.CalcArgument(argument));
    handled = ReportFunction(name, values, value);
    if (!handled)
        throw EKSExpressionError("Unknown function " + std::string(name));
}

// Names match without regard to case, in this order; any other name gives nullopt so callers
// continue their own search.
std::optional<Variant> TKSReport::BuiltInVariable(std::string_view name) const
{
    if (isOneOf(name, {"_KS_Page"}))
        return Variant(PageNumber());
    if (isOneOf(name, {"_KS_ApplicationPath"}))
        return Variant(ApplicationPath());
    if (isOneOf(name, {"_KS_Date"}))
        return Variant::fromDate(StartDate);
    if (isOneOf(name, {"_KS_Time"}))
        return Variant::fromDate(StartTime);
    if (isOneOf(name, {"_KS_DateTime"}))
        return Variant::fromDate(StartDateTime);
    if (isOneOf(name, {"_KS_Line"}))
        return Variant(CurLine);
    if (isOneOf(name, {"_KS_LineThough"}))
        return Variant(CurLineThrough);
    if (isOneOf(name, {"_KS_Column"}))
        return Variant(CurColumn);
    if (isOneOf(name, {"_KS_Current"}))
        return Variant(CurPosition);
    if (isOneOf(name, {"_KS_TotalPages"}))
        return Variant(TotalPages);
    if (isOneOf(name, {"Value"}))
        return CurrentValue;
    return std::nullopt;
}

// Search order: a view on any template page, a page, the report's own aliases, an open window,
// then a component of the owner; null when none matches.
objectmodel::Object* TKSReport::FindNamedObject(std::string_view name)
{
    if (TKSView* view = FindObject(name))
        return view;
    if (TKSCustomPage* page = Pages.FindPage(name))
        return page;
    if (namesReport(name))
        return this;
    if (objectmodel::Component* window = objectmodel::screen::find(name))
        return window;
    if (owner())
        return owner()->findComponent(name);
    return nullptr;
}

// Walks the path up to its last dot: for Form1.Table1.Active, Form1 comes from FindNamedObject,
// Table1 from Form1's components, and Active is read from Table1. A middle part on an object that
// is not a component ends the walk with nullopt.
std::optional<Variant> TKSReport::ObjectPathValue(std::string_view path)
{
    std::size_t dot = path.find('.');
    objectmodel::Object* object = FindNamedObject(path.substr(0, dot));
    while (object && dot != std::string_view::npos) {
        const std::size_t next = path.find('.', dot + 1);
        if (next == std::string_view::npos)
            break;
        auto* component = dynamic_cast<objectmodel::Component*>(object);
        object = component ? component->findComponent(path.substr(dot + 1, next - dot - 1)) : nullptr;
        dot = next;
    }
    if (!object || dot == std::string_view::npos)
        return std::nullopt;
    // Engine objects are asked for the upper-case name; other objects go through the object model
    // with the name as written.
    const std::string last = upper(path.substr(dot + 1));
    Variant value;
    if (auto* persistent = dynamic_cast<TKSPersistent*>(object))
        return persistent->GetPropValue(last, {}, value) ? std::optional(value) : std::nullopt;
    if (auto* engine = dynamic_cast<TKSComponent*>(object))
        return engine->GetNamedValue(last, {}, value) ? std::optional(value) : std::nullopt;
    return objectmodel::getProperty(*object, path.substr(dot + 1));
}

// Order: dictionary functions, then the function libraries with the upper-case name and
// ArgumentsAreValues set for that call only, then the user function, the built-ins below, and last
// the page builder's functions. Arguments beyond the fixed TKSArguments size are dropped for the
// libraries and the user function.
bool TKSReport::ReportFunction(std::string_view name, const std::vector<Variant>& args, Variant& value)
{
    auto arg = [&args](std::size_t i) { return i < args.size() ? args[i] : Variant(); };
    if (dictionaryFunction(name, args, value))
        return true;
    TKSArguments arguments;
    for (std::size_t i = 0; i < arguments.size() && i < args.size(); ++i)
        arguments[i] = args[i];
    bool found = false;
    {
        platform::ScopedValue valuesOnly(parser_.ArgumentsAreValues, true);
        found = CallFunctionLibraries(parser_, upper(name), arguments, value) || userFunction(name, arguments, value);
    }
    if (found)
        return true;
    if (isOneOf(name, {"Int"})) {
        // Int and Frac cut toward zero: for -2.7, Int gives -2 and Frac gives -0.7.
        value = Variant(std::trunc(arg(0).toDouble()));
    } else if (isOneOf(name, {"Frac"})) {
        const double x = arg(0).toDouble();
        value = Variant(x - std::trunc(x));
    } else if (isOneOf(name, {"Round"})) {
        value = Variant(static_cast<long long>(roundHalfEven(arg(0).toDouble())));
    } else if (isOneOf(name, {"Str"})) {
        value = Variant(arg(0).toString());
    } else if (isOneOf(name, {"STOPREPORT"})) {
        // Stops both this report and the current one, which need not be the same object; value is
        // left unchanged.
        Terminated = true;
        if (CurReport)
            CurReport->Terminated = true;
        StopPages = true;
    } else if (isOneOf(name, {"FINALPASS"})) {
        value = Variant(finalPass_);
    } else {
        return BuilderFunction(name, args, value);
    }
    return true;
}

// Print offsets are kept in thousandths of a millimetre and shown to scripts in screen pixels, and
// SetNamedValue converts back; names are compared as passed, which callers give in upper case.
bool TKSReport::GetNamedValue(std::string_view name, const TKSPropArgs& args, Variant& value)
{
    if (isOneOf(name, {"APPENDBLANKING"}))
        value = Variant(appendBlanking_);
    else if (isOneOf(name, {"SPPRINTOFFSETLEFT"}))
        value = Variant(fromMMThousandths(mmPrintOffsetLeft, ksutScreenPixels));
    else if (isOneOf(name, {"SPPRINTOFFSETTOP"}))
        value = Variant(fromMMThousandths(mmPrintOffsetTop, ksutScreenPixels));
    else
        return TKSCustomReport::GetNamedValue(name, args, value);
    return true;
}

bool TKSReport::SetNamedValue(std::string_view name, const Variant& value)
{
    if (isOneOf(name, {"SPPRINTOFFSETLEFT"}))
        mmPrintOffsetLeft = toMMThousandths(value.toDouble(), ksutScreenPixels);
    else if (isOneOf(name, {"SPPRINTOFFSETTOP"}))
        mmPrintOffsetTop = toMMThousandths(value.toDouble(), ksutScreenPixels);
    else
        return TKSCustomReport::SetNamedValue(name, value);
    return true;
}

// OnGetValue comes first. A name after an object is read from that object as a property, report
// function or named value, or an owned component; a plain name tries views, pages, report aliases,
// built-ins, dictionary variables, globals, report functions, windows and the owner's components
// in turn. OnScriptGetValue answers last, only by setting its flag.
bool TKSReport::ScriptGetValue(const std::string& identifier, Variant& value, TKSInterpreterArgs& args)
{
    value = Variant();
    objectmodel::EventArgs event{Variant(identifier), Variant()};
    if (fire(OnGetValue, event) && !event[1].isEmpty()) {
        value = event[1];
        return true;
    }
    const TKSPropArgs propArgs = argumentsOf(args);
    if (args.hasObject()) {
        objectmodel::Object* object = objectOf(args.object);
        if (auto* persistent = dynamic_cast<TKSPersistent*>(object)) {
            if (persistent->GetPropValue(upper(identifier), propArgs, value))
                return true;
        } else if (object == this) {
            if (ReportFunction(identifier, propArgs, value) || GetNamedValue(upper(identifier), propArgs, value))
                return true;
        } else if (auto* engine = dynamic_cast<TKSComponent*>(object)) {
            if (engine->GetNamedValue(upper(identifier), propArgs, value))
                return true;
        } else if (auto* component = dynamic_cast<objectmodel::Component*>(object)) {
            if (objectmodel::Component* owned = component->findComponent(identifier)) {
                value = makeObjectValue(owned);
                return true;
            }
        }
    } else {
        if (TKSView* view = FindObject(identifier)) {
            value = makeObjectValue(view);
            return true;
        }
        if (TKSCustomPage* page = Pages.FindPage(identifier)) {
            value = makeObjectValue(page);
            return true;
        }
        if (namesReport(identifier)) {
            value = makeObjectValue(this);
            return true;
        }
        if (auto builtIn = BuiltInVariable(identifier)) {
            value = *builtIn;
            return true;
        }
        if (dictionaryVariable(identifier, value))
            return true;
        if (const Variant* global = KSApplication().KSVariables().Find(identifier)) {
            value = *global;
            return true;
        }
        if (ReportFunction(identifier, propArgs, value))
            return true;
        if (objectmodel::Component* window = objectmodel::screen::find(identifier)) {
            value = makeObjectValue(window);
            return true;
        }
        if (objectmodel::Component* owned = owner() ? owner()->findComponent(identifier) : nullptr) {
            value = makeObjectValue(owned);
            return true;
        }
    }
    if (!OnScriptGetValue)
        return false;
    objectmodel::EventArgs last{Variant(identifier), Variant(), Variant::arrayOf(propArgs), Variant(false)};
    OnScriptGetValue(this, last);
    if (!last[3].toBool())
        return false;
    value = last[1];
    return true;
}

// The report's assignable names, for members of the report and plain names.
bool TKSReport::reportName(std::string_view name, const Variant& value)
{
    if (isOneOf(name, {"MODALRESULT"}))
        return false;  // answered by dialog pages, which the page builder runs
    // The text goes to the progress window's second line, and pending events are processed so the
    // window can repaint while a script runs.
    if (isOneOf(name, {"PROGRESS"})) {
        if (progress_)
            progress_->SetLine2(value.toString());
        platform::processPendingEvents();
        return true;
    }
    if (isOneOf(name, {"CurY"}))
        return SetBuilderY(value);
    if (isOneOf(name, {"SetArray", "SetVariable"}))
        return false;  // a function of three arguments, not an assignable name
    return SetNamedValue(upper(name), value);
}

// A name on the report goes to reportName, a name on an engine object to its upper-case property,
// and other objects are left to the handler. A plain name is first a dictionary variable, then a
// report name. OnScriptSetValue is asked only when nothing took the value, and succeeds only if it
// sets its flag.
bool TKSReport::ScriptSetValue(const std::string& identifier, const Variant& value, TKSInterpreterArgs& args)
{
    bool done = false;
    if (args.hasObject()) {
        objectmodel::Object* object = objectOf(args.object);
        if (object == this)
            done = reportName(identifier, value);
        else if (auto* persistent = dynamic_cast<TKSPersistent*>(object))
            done = persistent->SetPropValue(upper(identifier), value);
    } else {
        done = setDictionaryVariable(identifier, value) || reportName(identifier, value);
    }
    if (done || !OnScriptSetValue)
        return done;
    objectmodel::EventArgs last{Variant(identifier), value, Variant::arrayOf(argumentsOf(args)), Variant(false)};
    OnScriptSetValue(this, last);
    return last[3].toBool();
}

// Always returns true: a unit that cannot be read yields an empty source. For unit Main the file
// read is KSExtendFormPath followed by Main.pas.
bool TKSReport::UnitSource(const std::string& unit, std::string& source)
{
    // The file stream turns the GBK path into a disk path (platform::diskPath).
    const std::string path = KSApplication().KSExtendFormPath + unit + ".pas";
    source.clear();
    try {
        streams::FileStream file(path, streams::FileStream::Mode::Read);
        source.resize(static_cast<std::size_t>(file.size()));
        file.readExact(source.data(), source.size());
    } catch (const streams::StreamError&) {
        source.clear();  // a missing unit compiles as an empty text
    }
    return true;
}
