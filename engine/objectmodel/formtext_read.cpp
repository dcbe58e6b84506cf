// Form reader: parses the window description format and applies it to a
// root component, creating the nested components by class name.
#include "objectmodel/formtext.h"

#include "objectmodel/formtext_lexer.h"
#include "platform/gbk.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

namespace objectmodel {

using formtext::Lexer;
using formtext::Token;

namespace {


// One parsed property value.
struct Value {
    // The kind starts as Integer; readValue sets it for every kind it returns.
    enum class Kind { Integer, Float, String, Identifier, Set, List, Binary } kind = Kind::Integer;
    long long integer = 0;
    double number = 0;
    // Binary bytes can include zero bytes; std::string holds them as they are.
    std::string text;                // string, identifier (possibly dotted) or bytes
    std::vector<std::string> items;  // set element names or list texts
    int line = 0;
};

// Only "inherited" later changes behaviour, in childFor; "inline" is read exactly like "object".
bool isObjectKeyword(const Token& t)
{
    return t.kind == Token::Kind::Identifier &&
           (platform::sameName(t.text, "object") || platform::sameName(t.text, "inherited") || platform::sameName(t.text, "inline"));
}

// Meant for one read() per instance: created_, read_ and fixups_ only grow.
class FormReader {
public:
    FormReader(std::string_view text, Component& root, const MethodResolver& resolve)
        : lex_(text), root_(root), resolve_(resolve)
    {
    }

    void read();

private:
    // A component reference, set only after the whole text is read because the named component may
    // appear later in the text.
    struct Fixup {
        Object* target;
        const PropInfo* prop;
        std::string name;
        int line;
    };

    // These errors carry only a line; errors thrown by the lexer also carry a column.
    [[noreturn]] void fail(int line, const std::string& message) { throw FormTextError(line, message); }
    Token expect(Token::Kind kind, const char* what);
    void expectSymbol(char c);

    void readRootHeader();
    void readBody(Component& component, int depth);
    void readChild(Component& parent, int depth);
    Component* childFor(bool inherited, const std::string& name, const std::string& className, int line);
    void readProperty(Component& component);

    Value readValue();
    std::string readDottedIdentifier(Token first);
    void readStringContinuation(std::string& text);

    void apply(Object& target, const std::string& path, const Value& value);
    void applyProperty(Object& target, const PropInfo& prop, const Value& value);
    values::Variant scalarOf(const PropInfo& prop, const Value& value);
    void resolveFixups();

    Lexer lex_;
    Component& root_;
    const MethodResolver& resolve_;
    std::vector<Component*> created_;
    std::vector<Component*> read_;  // root and every component read, in order
    std::unordered_set<Component*> wasRead_;  // the same, to ask in constant time
    std::vector<Fixup> fixups_;
};

Token FormReader::expect(Token::Kind kind, const char* what)
{
    // Checks the lookahead before consuming it, so the error names the line of the offending
    // token.
    if (lex_.peek().kind != kind)
        fail(lex_.line(), std::string(what) + " expected");
    return lex_.next();
}

void FormReader::expectSymbol(char c)
{
    if (!lex_.peek().isSymbol(c))
        fail(lex_.line(), std::string("'").append(1, c).append("' expected"));  // appended: GCC 12 -Wrestrict
    lex_.next();
}

void FormReader::read()
{
    // The steps run in order: header, root body, end of text, then references. On any failure,
    // every component marked loading is reset and the components this read created are deleted
    // newest first. Property values already set on the root or on reused components stay as they
    // are. loaded() runs only after success, in reading order, root first.
    try {
        readRootHeader();
        readBody(root_, 1);
        if (lex_.peek().kind != Token::Kind::End)
            fail(lex_.line(), "End of text expected");
        resolveFixups();
    } catch (...) {
        for (Component* c : read_)
            c->setLoading(false);
        for (auto it = created_.rbegin(); it != created_.rend(); ++it)
            delete *it;
        throw;
    }
    for (Component* c : read_)
        c->loaded();
}

void FormReader::readRootHeader()
{
    Token keyword = lex_.next();
    if (!isObjectKeyword(keyword))
        fail(keyword.line, "'object' expected");
    Token first = expect(Token::Kind::Identifier, "Name");
    // "object Form1: TForm1" gives name Form1 and class TForm1. "object TForm1" gives class TForm1
    // and no name, which leaves the root's name as it is.
    std::string name, className = first.text;
    if (lex_.peek().isSymbol(':')) {
        lex_.next();
        name = first.text;
        className = expect(Token::Kind::Identifier, "Class name").text;
    }
    const ClassInfo* declared = findClass(className);
    // An unregistered class name passes unchecked; a registered one must be the root's class or
    // one of its ancestors.
    if (declared && !root_.classInfo().inheritsFrom(*declared))
        fail(first.line, "The form is a " + className + ", not a " + root_.className());
    try {
        if (!name.empty())
            root_.setName(name);
    } catch (const std::exception& e) {
        fail(first.line, e.what());
    }
    // Loading begins only once the header is accepted, and each component enters read_ as it is
    // marked, so the reset in read() covers exactly the marked ones.
    root_.setLoading(true);
    read_.push_back(&root_);
    wasRead_.insert(&root_);
}

void FormReader::readBody(Component& component, int depth)
{
    while (true) {
        const Token& t = lex_.peek();
        // Loops over properties and child objects until this object's own 'end'; running out of
        // text first is an error.
        if (t.kind == Token::Kind::End)
            fail(t.line, "'end' expected");
        if (t.kind != Token::Kind::Identifier)
            fail(t.line, "Property name expected");
        if (platform::sameName(t.text, "end")) {
            lex_.next();
            return;
        }
        if (isObjectKeyword(t))
            readChild(component, depth);
        else
            readProperty(component);
    }
}

void FormReader::readChild(Component& parent, int depth)
{
    Token keyword = lex_.next();
    // The root is depth 1, so an object opened at depth kMaxFormNesting is refused. The count uses
    // read_, which also holds the root and reused components.
    if (depth >= kMaxFormNesting)
        fail(keyword.line, "Objects are nested too deeply");
    if (read_.size() > std::size_t(kMaxFormComponents))
        fail(keyword.line, "More than " + std::to_string(kMaxFormComponents) + " objects in one form");
    Token first = expect(Token::Kind::Identifier, "Name");
    std::string name, className = first.text;
    if (lex_.peek().isSymbol(':')) {
        lex_.next();
        name = first.text;
        className = expect(Token::Kind::Identifier, "Class name").text;
    }
    Component* child = childFor(platform::sameName(keyword.text, "inherited"), name, className, first.line);
    // The child is marked loading and recorded before setParentComponent, so its flag is still
    // reset if that call throws.
    child->setLoading(true);
    read_.push_back(child);
    wasRead_.insert(child);
    try {
        child->setParentComponent(&parent);
    } catch (const std::exception& e) {
        fail(first.line, e.what());
    }
    readBody(*child, depth + 1);
}

Component* FormReader::childFor(bool inherited, const std::string& name, const std::string& className, int line)
{
    // A component of this name already owned by the root is reused only once per read and only if
    // it is of className. A second object of the same name in one text is refused, and "inherited"
    // requires an existing component.
    Component* existing = name.empty() ? nullptr : root_.findComponent(name);
    if (existing) {
        bool readBefore = wasRead_.count(existing) != 0;
        if (readBefore || !existing->inheritsFrom(className))
            fail(line, "A component named " + name + " already exists");
        return existing;
    }
    if (inherited)
        fail(line, "Cannot find inherited component " + name);
    const ClassInfo* info = findClass(className);
    if (!info)
        fail(line, "Class " + className + " not found");
    // create() hands over ownership. The release happens only after the Component check, so a
    // non-component object is freed by the unique_ptr when fail throws.
    std::unique_ptr<Object> object = info->create();
    auto* component = dynamic_cast<Component*>(object.get());
    if (!component)
        fail(line, "Class " + className + " cannot be created as a component");
    object.release();
    // Recorded in created_ before insertComponent and setName, so a failure in either still leads
    // to its deletion in read().
    created_.push_back(component);
    try {
        root_.insertComponent(component);
        component->setName(name);
    } catch (const std::exception& e) {
        fail(line, e.what());
    }
    return component;
}

void FormReader::readProperty(Component& component)
{
    // A property line is a dotted path, '=' and a value. It is applied at once, except component
    // references, which wait for resolveFixups.
    Token first = lex_.next();
    std::string path = readDottedIdentifier(first);
    expectSymbol('=');
    Value value = readValue();
    apply(component, path, value);
}

std::string FormReader::readDottedIdentifier(Token first)
{
    std::string path = first.text;
    while (lex_.peek().isSymbol('.')) {
        lex_.next();
        path += '.';
        path += expect(Token::Kind::Identifier, "Identifier").text;
    }
    return path;
}

void FormReader::readStringContinuation(std::string& text)
{
    // 'a' + 'b' joins into ab, and every piece after '+' must be a string. The pieces can sit on
    // separate lines because the lexer skips line breaks between tokens.
    while (lex_.peek().isSymbol('+')) {
        lex_.next();
        text += expect(Token::Kind::String, "String").text;
    }
}

Value FormReader::readValue()
{
    Token t = lex_.next();
    Value v;
    v.line = t.line;
    switch (t.kind) {
    case Token::Kind::Integer: {
        v.kind = Value::Kind::Integer;
        std::string_view digits = t.text;
        int base = 10;
        bool negative = false;
        // The lexer never puts a sign before '$', since advance() treats a sign as numeric only
        // before a digit or '.'; both checks still strip whichever appears.
        if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
            negative = digits[0] == '-';
            digits.remove_prefix(1);
        }
        if (!digits.empty() && digits[0] == '$') {
            base = 16;
            digits.remove_prefix(1);
        }
        unsigned long long magnitude = 0;
        auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
        // Magnitudes up to 2^63-1 are allowed, or 2^63 when negative, so the full long long range
        // fits. "$FFFFFFFFFFFFFFFF" fails.
        if (err != std::errc() || end != digits.data() + digits.size() ||
            magnitude > (negative ? 0x8000000000000000ULL : 0x7FFFFFFFFFFFFFFFULL))
            fail(t.line, "Invalid number " + t.text);
        // Negating in unsigned arithmetic avoids signed overflow: "-9223372036854775808" becomes
        // LLONG_MIN.
        v.integer = negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
        return v;
    }
    case Token::Kind::Float: {
        v.kind = Value::Kind::Float;
        std::string_view digits = t.text;
        // from_chars accepts a leading '-' but not '+', hence the strip.
        if (!digits.empty() && digits[0] == '+')
            digits.remove_prefix(1);
        auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), v.number);
        if (err != std::errc() || end != digits.data() + digits.size())
            fail(t.line, "Invalid number " + t.text);
        return v;
    }
    case Token::Kind::String:
        v.kind = Value::Kind::String;
        v.text = t.text;
        readStringContinuation(v.text);
        return v;
    case Token::Kind::Identifier:
        v.kind = Value::Kind::Identifier;
        v.text = readDottedIdentifier(t);
        return v;
    case Token::Kind::Binary:
        v.kind = Value::Kind::Binary;
        v.text = std::move(t.text);
        return v;
    case Token::Kind::Symbol:
        // A set is identifiers separated by commas; "[]" is empty, and a leading or trailing comma
        // fails. A list is strings with no separators, and each may be joined with '+'.
        if (t.isSymbol('[')) {
            v.kind = Value::Kind::Set;
            while (!lex_.peek().isSymbol(']')) {
                if (!v.items.empty())
                    expectSymbol(',');
                v.items.push_back(expect(Token::Kind::Identifier, "Set element").text);
            }
            lex_.next();
            return v;
        }
        if (t.isSymbol('(')) {
            v.kind = Value::Kind::List;
            while (!lex_.peek().isSymbol(')')) {
                std::string item = expect(Token::Kind::String, "String").text;
                readStringContinuation(item);
                v.items.push_back(std::move(item));
            }
            lex_.next();
            return v;
        }
        // '<' opens a collection, refused with its own message rather than the general one below.
        if (t.isSymbol('<'))
            fail(t.line, "Collections are not supported");
        break;
    case Token::Kind::End:
        break;
    }
    fail(t.line, "Property value expected");
}

void FormReader::apply(Object& target, const std::string& path, const Value& value)
{
    Object* object = &target;
    std::string_view rest = path;
    std::size_t dot;
    // Each dotted prefix must be a class-kind property that currently holds an object. "Font.Name"
    // fetches the Font object and sets Name on it.
    while ((dot = rest.find('.')) != std::string_view::npos) {
        std::string part(rest.substr(0, dot));
        const PropInfo* prop = findProperty(*object, part);
        if (!prop || prop->kind() != PropKind::Class)
            fail(value.line, "Property " + object->className() + "." + part + " does not exist");
        object = prop->getObject(*object);
        if (!object)
            fail(value.line, "Property " + part + " holds no object");
        rest.remove_prefix(dot + 1);
    }
    std::string last(rest);
    const PropInfo* prop = findProperty(*object, last);
    // Only the last segment falls back to the class's form-only properties.
    if (!prop)
        prop = object->classInfo().findFormProperty(last);
    if (!prop)
        fail(value.line, "Property " + object->className() + "." + last + " does not exist");
    try {
        applyProperty(*object, *prop, value);
    } catch (const FormTextError&) {
        throw;
    } catch (const std::exception& e) {
        fail(value.line, "Error reading " + path + ": " + e.what());
    }
}

void FormReader::applyProperty(Object& target, const PropInfo& prop, const Value& value)
{
    // fail is [[noreturn]], so invalid() never returns, and the switch cases below do not fall
    // through after it.
    auto invalid = [&]() { fail(value.line, "Invalid property value for " + prop.name()); };
    switch (prop.kind()) {
    case PropKind::Class:
        if (value.kind != Value::Kind::Identifier || prop.isReadOnly())
            invalid();
        // Stores raw pointers to the target and the property, which must stay valid until
        // resolveFixups runs.
        fixups_.push_back({&target, &prop, value.text, value.line});
        return;
    case PropKind::Method: {
        if (value.kind != Value::Kind::Identifier)
            invalid();
        // Without a resolver, every event property fails. A MethodValue returned with no name
        // takes the name written in the text.
        std::optional<MethodValue> method = resolve_ ? resolve_(value.text) : std::nullopt;
        if (!method)
            fail(value.line, "Event handler " + value.text + " not found");
        if (method->name.empty())
            method->name = value.text;
        prop.setMethod(target, std::move(*method));
        return;
    }
    case PropKind::Binary:
        if (value.kind != Value::Kind::Binary)
            invalid();
        prop.setBytes(target, value.text);
        return;
    case PropKind::List:
        if (value.kind != Value::Kind::List)
            invalid();
        prop.setList(target, value.items);
        return;
    default:
        // Read-only is checked before the value is converted.
        if (prop.isReadOnly())
            fail(value.line, "Property " + prop.name() + " is read-only");
        prop.set(target, scalarOf(prop, value));
        return;
    }
}

// The value of a literal for a value-kind property, checked against its kind.
values::Variant FormReader::scalarOf(const PropInfo& prop, const Value& value)
{
    auto invalid = [&]() -> values::Variant { fail(value.line, "Invalid property value for " + prop.name()); };
    auto integerVariant = [](long long n) {
        // Values that fit 32 bits become int variants and others become long long: 5 gives int,
        // 5000000000 gives long long.
        return n >= INT32_MIN && n <= INT32_MAX ? values::Variant(static_cast<int>(n)) : values::Variant(n);
    };
    const bool isIdent = value.kind == Value::Kind::Identifier;
    switch (prop.kind()) {
    case PropKind::Integer:
        if (value.kind == Value::Kind::Integer)
            return integerVariant(value.integer);
        if (isIdent) {
            // Identifiers fall back to the named constants registered for the property's type
            // name, such as clBtnFace for TColor.
            if (std::optional<int> constant = integerConstant(prop.typeName(), value.text))
                return values::Variant(*constant);
        }
        return invalid();
    case PropKind::Int64:
        return value.kind == Value::Kind::Integer ? values::Variant(value.integer) : invalid();
    case PropKind::Float:
        // An integer literal is accepted for a float property: 3 becomes 3.0.
        if (value.kind == Value::Kind::Integer)
            return values::Variant(static_cast<double>(value.integer));
        return value.kind == Value::Kind::Float ? values::Variant(value.number) : invalid();
    case PropKind::String:
    case PropKind::Char:
        return value.kind == Value::Kind::String ? values::Variant(value.text) : invalid();
    case PropKind::Enumeration: {
        // Boolean properties look names up in booleanType and yield a bool; other enumerations
        // yield the int ordinal.
        const EnumType& type = prop.isBoolean() ? booleanType() : *prop.enumType();
        if (isIdent) {
            if (std::optional<int> ordinal = type.valueOf(value.text))
                return prop.isBoolean() ? values::Variant(*ordinal != 0) : values::Variant(*ordinal);
        }
        return invalid();
    }
    case PropKind::Set: {
        if (value.kind != Value::Kind::Set || !prop.enumType())
            return invalid();
        // One bit per element. Ordinals above 31 are refused because the mask is 32 bits wide;
        // elements with ordinals 0 and 2 give 5, and a repeated element sets the same bit again.
        unsigned mask = 0;
        for (const std::string& element : value.items) {
            std::optional<int> ordinal = prop.enumType()->valueOf(element);
            if (!ordinal || *ordinal > 31)
                fail(value.line, "Invalid set element " + element + " for " + prop.name());
            mask |= 1u << *ordinal;
        }
        return values::Variant(static_cast<int>(mask));
    }
    case PropKind::Variant:
        switch (value.kind) {
        case Value::Kind::Integer: return integerVariant(value.integer);
        case Value::Kind::Float: return values::Variant(value.number);
        case Value::Kind::String: return values::Variant(value.text);
        case Value::Kind::Identifier:
            // The only identifiers a Variant property accepts are boolean names.
            if (std::optional<int> b = booleanType().valueOf(value.text))
                return values::Variant(*b != 0);
            return invalid();
        default: return invalid();
        }
    default:
        return invalid();
    }
}

void FormReader::resolveFixups()
{
    // References resolve in text order. "Edit1" names the root when it matches the root's name,
    // otherwise a component the root owns. "Form2.Edit1" finds the window Form2 through
    // screen::find and then follows the rest as a path; only the first dot splits.
    for (const Fixup& f : fixups_) {
        std::string_view name = f.name;
        Component* found = nullptr;
        std::size_t dot = name.find('.');
        if (dot == std::string_view::npos) {
            found = platform::sameName(name, root_.name()) ? &root_ : root_.findComponent(name);
        } else if (Component* window = screen::find(name.substr(0, dot))) {
            Object* object = findObjectPath(*window, name.substr(dot + 1));
            found = dynamic_cast<Component*>(object);
        }
        if (!found)
            fail(f.line, "Component " + f.name + " not found");
        try {
            f.prop->setObject(*f.target, found);
        } catch (const std::exception& e) {
            fail(f.line, "Error reading " + f.prop->name() + ": " + e.what());
        }
    }
}

// The class named in the header of a description.
std::string headerClass(std::string_view text)
{
    // Lexes only the header with its own lexer, so readNewForm can create the root first; readForm
    // then lexes the whole text again. With no ':', the first identifier is the class.
    Lexer lex(text);
    Token keyword = lex.next();
    if (!isObjectKeyword(keyword))
        throw FormTextError(keyword.line, "'object' expected");
    Token first = lex.next();
    if (first.kind != Token::Kind::Identifier)
        throw FormTextError(first.line, "Name expected");
    if (!lex.peek().isSymbol(':'))
        return first.text;
    lex.next();
    Token className = lex.next();
    if (className.kind != Token::Kind::Identifier)
        throw FormTextError(className.line, "Class name expected");
    return className.text;
}

} // namespace

void readForm(std::string_view text, Component& root, const MethodResolver& resolveMethod)
{
    // A temporary reader, used for this one read only.
    FormReader(text, root, resolveMethod).read();
}

std::unique_ptr<Component> readNewForm(std::string_view text, const MethodResolver& resolveMethod)
{
    std::string className = headerClass(text);
    const ClassInfo* info = findClass(className);
    if (!info)
        throw FormTextError(1, "Class " + className + " not found");
    std::unique_ptr<Object> object = info->create();
    auto* component = dynamic_cast<Component*>(object.get());
    if (!component)
        throw FormTextError(1, "Class " + className + " cannot be created as a component");
    object.release();
    // The unique_ptr owns the root from here, so it is deleted if readForm throws.
    std::unique_ptr<Component> root(component);
    readForm(text, *root, resolveMethod);
    return root;
}

} // namespace objectmodel
