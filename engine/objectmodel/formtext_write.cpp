// Form writer: the window description format of a root component and the
// components nested under it.
#include "objectmodel/formtext.h"

#include "platform/gbk.h"

#include <charconv>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace objectmodel {

namespace {

// Bounds the recursion through class-valued properties that are not components: each component
// starts at depth 0 and recursion happens only while depth is below 8, so plain sub-objects such
// as Font or Font.X are written at most eight levels deep, and deeper ones are skipped without an
// error.
constexpr int kMaxSubObjectDepth = 8;
// 64 hex digits per line, which is 32 bytes of data.
constexpr std::size_t kHexPerLine = 64;

// ASCII control characters and DEL never appear raw inside a literal; they go out as #NNN codes.
bool isControlByte(unsigned char c) { return c < 32 || c == 127; }

// An engine text as a literal: printable characters quoted (as UTF-8), control
// bytes and bytes that are no character as #NNN.
std::string quote(std::string_view gbk)
{
    std::string out;
    // Tracks whether a quoted run is open: code closes it before a #NNN, and text opens it again,
    // so "a", tab, "b" becomes 'a'#9'b'.
    bool open = false;
    auto code = [&](unsigned char byte) {
        if (open)
            out += '\'';
        open = false;
        out += '#';
        out += std::to_string(byte);
    };
    auto text = [&](std::string_view utf8) {
        if (!open)
            out += '\'';
        open = true;
        out += utf8;
    };
    for (std::size_t pos = 0; pos < gbk.size();) {
        // The bytes of the GBK character at pos are handled as one unit, and pos always advances
        // by this length.
        std::size_t len = platform::charLength(gbk, pos);
        auto byte = static_cast<unsigned char>(gbk[pos]);
        if (len == 1) {
            // A lone byte of 0x80 or more has no UTF-8 form by itself, so it is written as a code;
            // a quote inside the text is doubled.
            if (isControlByte(byte) || byte >= 0x80)
                code(byte);
            else
                text(byte == '\'' ? std::string_view("''") : gbk.substr(pos, 1));
        } else {
            std::string utf8 = platform::gbkToUtf8(gbk.substr(pos, len));
            // The converter put the UTF-8 replacement character in, so the character did not
            // convert; writing each of its bytes as a code keeps the exact GBK bytes.
            if (utf8.find("\xEF\xBF\xBD") != std::string::npos) {
                for (std::size_t k = 0; k < len; ++k)
                    code(static_cast<unsigned char>(gbk[pos + k]));
            } else {
                text(utf8);
            }
        }
        pos += len;
    }
    if (open)
        out += '\'';
    // An empty input still gives the empty literal '', never a blank value.
    return out.empty() ? "''" : out;
}

std::string floatText(double value)
{
    char buffer[64];
    auto [end, err] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, end);
    // to_chars gives the shortest text that reads back to the same double; an integral value such
    // as 3 comes out as "3" and gets ".0" so it still reads as a float, while "1e+20" already has
    // an exponent and is kept as is.
    if (text.find_first_of(".eE") == std::string::npos)
        text += ".0";
    return text;
}

std::string hexText(std::string_view bytes)
{
    // Upper-case digits, high nibble first: the byte 0x3A becomes "3A".
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

bool equalValues(const values::Variant& a, const values::Variant& b)
{
    try {
        // identicalTo is tried first; a VariantError from comparing values of incompatible types
        // counts as "different", so the value gets written and the whole write does not abort.
        return a.identicalTo(b) || values::compare(values::VarCompare::Equal, a, b);
    } catch (const values::VariantError&) {
        return false;
    }
}

class FormWriter {
public:
    explicit FormWriter(const Component& root) : root_(root) {}

    std::string write()
    {
        // Each component's nested ones, in the root's order, gathered once:
        // asking every component about every other would be quadratic.
        for (Component* child : root_.components()) {
            const Component* parent = child->parentComponent();
            // A child with no parent component, or with the root as parent, is listed directly
            // under the root.
            if (!parent || parent == &root_)
                parent = &root_;
            nested_[parent].push_back(child);
        }
        writeObject(root_, 0);
        // The writer is used once per form, as writeForm does; out_ is moved out and nested_ stays
        // filled.
        return std::move(out_);
    }

private:
    void line(int indent, const std::string& text)
    {
        // Two spaces per nesting level.
        out_.append(static_cast<std::size_t>(indent) * 2, ' ');
        out_ += text;
        out_ += '\n';
    }

    void writeObject(const Component& component, int indent);
    void writeProperties(const Object& object, const std::string& prefix, int indent, int depth);
    void writeValue(const Object& object, const PropInfo& prop, const std::string& name, int indent);
    std::optional<std::string> valueText(const PropInfo& prop, const values::Variant& value) const;
    std::optional<std::string> referenceName(const Component& component) const;
    void writeBinary(const std::string& name, std::string_view bytes, int indent);
    void writeList(const std::string& name, const std::vector<std::string>& items, int indent);

    const Component& root_;
    std::string out_;
    // Parent to children, each list in the order of root_.components().
    std::unordered_map<const Component*, std::vector<const Component*>> nested_;
};

void FormWriter::writeObject(const Component& component, int indent)
{
    // An unnamed component gets the header "object ClassName"; a named one gets "object Name:
    // ClassName".
    line(indent, "object " + (component.name().empty() ? component.className()
                                                       : component.name() + ": " + component.className()));
    // What the reader would refuse is not written either.
    if (indent >= kMaxFormNesting)
        throw ComponentError("Objects are nested too deeply to be written (" + component.name() + ")");
    // The properties come first, then each nested object one level deeper; a ComponentError thrown
    // for deep nesting ends the whole write.
    writeProperties(component, "", indent + 1, 0);
    if (auto it = nested_.find(&component); it != nested_.end())
        for (const Component* child : it->second)
            writeObject(*child, indent + 1);
    line(indent, "end");
}

void FormWriter::writeProperties(const Object& object, const std::string& prefix, int indent, int depth)
{
    // Properties come in classInfo order; those not stored are skipped.
    for (const PropInfo* prop : object.classInfo().properties()) {
        if (!prop->isStored())
            continue;
        std::string name = prefix + prop->name();
        switch (prop->kind()) {
        case PropKind::Class: {
            Object* value = prop->getObject(object);
            if (!value)
                break;
            // A component is written only as a reference, and only when the property is settable
            // and the component has a name that can be given; any other object has its own
            // properties inlined at this indent with a dotted prefix, such as Font.Size.
            if (const auto* component = dynamic_cast<const Component*>(value)) {
                std::optional<std::string> ref = referenceName(*component);
                if (ref && !prop->isReadOnly())
                    line(indent, name + " = " + *ref);
            } else if (depth < kMaxSubObjectDepth) {
                writeProperties(*value, name + ".", indent, depth + 1);
            }
            break;
        }
        case PropKind::Method: {
            MethodValue method = prop->getMethod(object);
            // An event is written by its method name, and only when it is assigned and named.
            if (method && !method.name.empty())
                line(indent, name + " = " + method.name);
            break;
        }
        default:
            // Read-only value properties are left out, because reading the form could not set
            // them.
            if (!prop->isReadOnly())
                writeValue(object, *prop, name, indent);
            break;
        }
    }
    // Binary and list data come after all ordinary properties; form properties of other kinds are
    // ignored.
    for (const PropInfo* prop : object.classInfo().formProperties()) {
        std::string name = prefix + prop->name();
        if (prop->kind() == PropKind::Binary)
            writeBinary(name, prop->getBytes(object), indent);
        else if (prop->kind() == PropKind::List)
            writeList(name, prop->getList(object), indent);
    }
}

void FormWriter::writeValue(const Object& object, const PropInfo& prop, const std::string& name, int indent)
{
    values::Variant value = prop.get(object);
    // With a declared default, an equal value is omitted; without one, only an empty String or a
    // zero Float is omitted, so an Integer with no default is always written.
    if (prop.defaultValue()) {
        if (equalValues(value, *prop.defaultValue()))
            return;
    } else if ((prop.kind() == PropKind::String && value.toString().empty()) ||
               (prop.kind() == PropKind::Float && value.toDouble() == 0)) {
        return;
    }
    // No text (a non-finite float or an unsupported variant) means no line at all.
    if (std::optional<std::string> text = valueText(prop, value))
        line(indent, name + " = " + *text);
}

std::optional<std::string> FormWriter::valueText(const PropInfo& prop, const values::Variant& value) const
{
    switch (prop.kind()) {
    case PropKind::Integer:
        // The property's type may name this value; otherwise the decimal value is written.
        if (std::optional<std::string> constant = integerConstantName(prop.typeName(), value.toInteger()))
            return constant;
        return std::to_string(value.toInt64());
    case PropKind::Int64:
        return std::to_string(value.toInt64());
    case PropKind::Enumeration: {
        if (prop.isBoolean())
            return value.toBool() ? "True" : "False";
        std::string name = prop.enumType() ? prop.enumType()->nameOf(value.toInteger()) : std::string();
        // An ordinal that has no name in the enum type is written as its number.
        return name.empty() ? std::to_string(value.toInteger()) : name;
    }
    case PropKind::Set: {
        auto mask = static_cast<unsigned>(value.toInteger());
        std::string text = "[";
        // Each set bit with a name is listed; named elements {A, B, C} and mask 5 give "[A, C]",
        // and set bits without a name are dropped.
        for (int bit = 0; bit < 32; ++bit) {
            std::string element = prop.enumType() ? prop.enumType()->nameOf(bit) : std::string();
            if (!(mask & (1u << bit)) || element.empty())
                continue;
            // More than "[" in text means an element is already listed.
            if (text.size() > 1)
                text += ", ";
            text += element;
        }
        return text + "]";
    }
    case PropKind::Float:
        // NaN and infinities have no literal, so the property is left out.
        if (!std::isfinite(value.toDouble()))
            return std::nullopt;
        return floatText(value.toDouble());
    case PropKind::Char:
    case PropKind::String:
        return quote(value.toString());
    // Only booleans, integers, finite floats and strings are written; any other variant content
    // drops the line.
    case PropKind::Variant:
        if (value.isBoolean())
            return value.toBool() ? "True" : "False";
        if (value.isInteger())
            return std::to_string(value.toInt64());
        if (value.isFloat() && std::isfinite(value.toDouble()))
            return floatText(value.toDouble());
        if (value.isString())
            return quote(value.stringValue());
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<std::string> FormWriter::referenceName(const Component& component) const
{
    // An unnamed component cannot be referred to.
    if (component.name().empty())
        return std::nullopt;
    if (&component == &root_ || component.owner() == &root_)
        return component.name();
    const Component* owner = component.owner();
    // A component owned elsewhere is written as OwnerName.Name; if its owner is missing or unnamed
    // there is nothing to write.
    if (owner && !owner->name().empty())
        return owner->name() + "." + component.name();
    return std::nullopt;
}

void FormWriter::writeBinary(const std::string& name, std::string_view bytes, int indent)
{
    if (bytes.empty()) {
        // Empty data is written on one line as "{}".
        line(indent, name + " = {}");
        return;
    }
    line(indent, name + " = {");
    std::string hex = hexText(bytes);
    for (std::size_t pos = 0; pos < hex.size(); pos += kHexPerLine) {
        std::string chunk = hex.substr(pos, kHexPerLine);
        // The closing brace joins the last chunk: 40 bytes give 80 digits, written as one line of
        // 64 and then one line of 16 followed by "}".
        if (pos + kHexPerLine >= hex.size())
            chunk += '}';
        line(indent + 1, chunk);
    }
}

void FormWriter::writeList(const std::string& name, const std::vector<std::string>& items, int indent)
{
    // An empty list writes nothing at all, not even an empty pair of parentheses.
    if (items.empty())
        return;
    line(indent, name + " = (");
    for (std::size_t i = 0; i < items.size(); ++i)
        line(indent + 1, quote(items[i]) + (i + 1 == items.size() ? ")" : ""));
}

} // namespace

std::string quoteFormString(std::string_view gbk)
{
    return quote(gbk);
}

std::string writeForm(const Component& root)
{
    // Each call uses a fresh writer, so nested_ is built again from the current components.
    return FormWriter(root).write();
}

} // namespace objectmodel
