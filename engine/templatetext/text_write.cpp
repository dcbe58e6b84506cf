// Model -> template text: one property a line in the schema's order, fields
// at their defaults left out, objects in z-order, so that equal templates
// give equal texts and a change gives a small diff.
#include "templatetext/text_io.h"

#include "templatetext/base64.h"
#include "templatetext/schema.h"
#include "templatetext/templatetext.h"

#include "objectmodel/formtext.h"

#include <cstdio>

namespace templatetext {

namespace {

// Width of a base64 line: writeBytes keeps a text up to this long on one line and cuts longer ones
// into pieces of this size.
constexpr std::size_t kBase64PerLine = 76;

// Always eight hex digits after '$', so 0xFF becomes "$000000FF"; the nine characters and the
// terminator fit the buffer.
std::string hexNumber(std::uint32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "$%08X", value);
    return buffer;
}

// Only bits 0 to 31 are read; higher bits are dropped. With names A, B and C, the value 5 gives
// "[A, C]", and 0 gives "[]".
std::string setText(const NameTable& names, std::int64_t value)
{
    std::string text = "[";
    for (int bit = 0; bit < 32; ++bit) {
        if (!(value & (std::int64_t(1) << bit)))
            continue;
        // Anything past the opening bracket means an earlier member was written, so a separator is
        // needed.
        if (text.size() > 1)
            text += ", ";
        // A bit beyond the name table, or with an empty name, is written as "Bit" plus its number,
        // e.g. Bit7.
        const std::string* name = static_cast<std::size_t>(bit) < names.names.size() ? &names.names[bit] : nullptr;
        text += name && !name->empty() ? *name : "Bit" + std::to_string(bit);
    }
    return text + "]";
}

// Checks run in this order: set, named value from the table, boolean, colour, cursor constant,
// plain decimal. A field with a name table uses it before the Boolean check. A Boolean holding 2
// falls through to decimal.
std::string numberText(const Field& field, std::int64_t value)
{
    if (field.isSet)
        return setText(*field.names, value);
    if (field.names && value >= 0 && static_cast<std::size_t>(value) < field.names->names.size())
        return field.names->names[static_cast<std::size_t>(value)];
    if (field.type == FieldType::Boolean && (value == 0 || value == 1))
        return value ? "True" : "False";
    if (field.type == FieldType::Colour) {
        if (auto name = objectmodel::integerConstantName("TColor", static_cast<int>(value)))
            return *name;
        return hexNumber(static_cast<std::uint32_t>(value));
    }
    if (field.name == "Cursor")
        if (auto name = objectmodel::integerConstantName("TCursor", static_cast<int>(value)))
            return *name;
    return std::to_string(value);
}

// A value with any event pairs is never a default, so every event binding is written.
bool isDefault(const Field& field, const FieldValue& value)
{
    return value.number == field.defaultNumber && value.text == field.defaultText && value.pairs.empty();
}

// Builds the whole text in out_. write moves it out at the end, so each instance serves one model.
class TextWriter {
public:
    std::string write(const TemplateModel& model);

private:
    // Two spaces per indent level, one line per call.
    void line(int indent, const std::string& text)
    {
        out_.append(static_cast<std::size_t>(indent) * 2, ' ');
        out_ += text;
        out_ += '\n';
    }
    void objectLine(int indent, const std::string& name, const std::string& className)
    {
        // A name that is not an identifier is left out here; writeRecord then writes it as a Name
        // property.
        line(indent, "object " + (isIdentifier(name) ? name + ": " : std::string()) + className);
    }
    void writeRecord(const Record& record, int indent, bool isPage);
    void writeField(const Field& field, const FieldValue& value, int indent, const Record& record, bool isPage);
    void writeLines(const std::string& name, const std::string& block, int indent);
    void writeBytes(const std::string& name, const std::string& bytes, int indent);
    void writeEvents(const FieldValue& value, int indent, const std::string& className, bool isPage);
    void writePage(const PageRecord& page, int indent);
    void writeObject(const ObjectRecord& object, int indent);
    void writeDictionary(const DictionaryBlock& dictionary, int indent);

    std::string out_;
};

// Sections come in a fixed order: header fields, HeaderExtra, Trailer, pages, dictionary. Empty
// byte blocks and an absent dictionary are omitted.
std::string TextWriter::write(const TemplateModel& model)
{
    line(0, "object Report: TKSReport");
    writeRecord(model.header, 1, false);
    if (!model.headerExtra.empty())
        writeBytes("HeaderExtra", model.headerExtra, 1);
    if (!model.trailer.empty())
        writeBytes("Trailer", model.trailer, 1);
    for (const PageRecord& page : model.pages)
        writePage(page, 1);
    if (model.dictionary.present)
        writeDictionary(model.dictionary, 1);
    line(0, "end");
    return std::move(out_);
}

// The name stands in the object line when it can; otherwise it is a property.
std::string nameOf(const Record& record)
{
    // Empty when the record has no schema or its schema has no Name field.
    const int index = record.schema ? record.schema->indexOf("Name") : -1;
    return index < 0 ? std::string() : record.values[static_cast<std::size_t>(index)].text;
}

void TextWriter::writeRecord(const Record& record, int indent, bool isPage)
{
    const std::vector<Field>& fields = record.schema->fields;
    // Starts above any real minVersion, so fields before a Version field are all written. After a
    // Version field, later fields needing a higher version are skipped.
    int version = 0xFFFF;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field& field = fields[i];
        const FieldValue& value = record.values[i];
        if (field.type == FieldType::Version)
            version = static_cast<int>(value.number);
        else if (field.minVersion > version)
            continue;
        // An empty name, or one that is an identifier, is not repeated here: objectLine already
        // carries it or it is absent. Any other name falls through as a property.
        if (field.name == "Name" && (value.text.empty() || isIdentifier(value.text)))
            continue;
        if (!isDefault(field, value))
            writeField(field, value, indent, record, isPage);
    }
}

void TextWriter::writeField(const Field& field, const FieldValue& value, int indent, const Record& record,
                            bool isPage)
{
    switch (field.type) {
    case FieldType::Char:
        // The number's low byte becomes a one-character quoted string.
        line(indent, field.name + " = " + objectmodel::quoteFormString(std::string(1, char(value.number))));
        break;
    case FieldType::String:
        line(indent, field.name + " = " + objectmodel::quoteFormString(value.text));
        break;
    case FieldType::TextBlock:
        writeLines(field.name, value.text, indent);
        break;
    case FieldType::Picture:
        // The number is stored as one leading byte in front of the picture data, and the whole is
        // encoded together.
        writeBytes(field.name, std::string(1, char(value.number)) + value.text, indent);
        break;
    case FieldType::Events:
        writeEvents(value, indent, record.schema->className, isPage);
        break;
    default:
        line(indent, field.name + " = " + numberText(field, value.number));
        break;
    }
}

// Lines each ending in CR LF as a list of lines; any other block as one text.
void TextWriter::writeLines(const std::string& name, const std::string& block, int indent)
{
    // "a\r\nb\r\n" becomes a list "(", 'a', 'b')". "a\r\nb" lacks the final CR LF and is written
    // as one quoted text.
    if (block.size() < 2 || block.compare(block.size() - 2, 2, "\r\n") != 0) {
        line(indent, name + " = " + objectmodel::quoteFormString(block));
        return;
    }
    line(indent, name + " = (");
    std::size_t start = 0;
    while (start < block.size()) {
        const std::size_t end = block.find("\r\n", start);
        // find always succeeds, because the block ends in CR LF; for the last item it returns size
        // minus two.
        std::string item = objectmodel::quoteFormString(std::string_view(block).substr(start, end - start));
        start = end + 2;
        // The closing parenthesis goes on the last item's line.
        line(indent + 1, item + (start >= block.size() ? ")" : ""));
    }
}

void TextWriter::writeBytes(const std::string& name, const std::string& bytes, int indent)
{
    // A 200-character encoding becomes lines of 76, 76 and 48 characters. Each is quoted, and all
    // but the last end in " +".
    const std::string text = toBase64(bytes);
    if (text.size() <= kBase64PerLine) {
        line(indent, name + " = '" + text + "'");
        return;
    }
    line(indent, name + " =");
    for (std::size_t pos = 0; pos < text.size(); pos += kBase64PerLine) {
        const bool last = pos + kBase64PerLine >= text.size();
        line(indent + 1, "'" + text.substr(pos, kBase64PerLine) + (last ? "'" : "' +"));
    }
}

void TextWriter::writeEvents(const FieldValue& value, int indent, const std::string& className, bool isPage)
{
    // Plain properties are used only if every event is known for the class, every routine is an
    // identifier, and no event repeats. An empty list counts as plain and writes nothing.
    bool plain = true;
    for (std::size_t i = 0; i < value.pairs.size() && plain; ++i) {
        const auto& [event, routine] = value.pairs[i];
        plain = isKnownEvent(className, event, isPage) && isIdentifier(routine);
        for (std::size_t j = 0; j < i && plain; ++j)
            plain = value.pairs[j].first != event;
    }
    if (plain) {
        for (const auto& [event, routine] : value.pairs)
            line(indent, event + " = " + routine);
        return;
    }
    // Bindings the text cannot name as properties keep their stored form.
    line(indent, "Events = <");
    for (const auto& [event, routine] : value.pairs) {
        line(indent + 1, "item");
        line(indent + 2, "Event = " + objectmodel::quoteFormString(event));
        line(indent + 2, "Handler = " + objectmodel::quoteFormString(routine));
        line(indent + 1, "end");
    }
    // Drops the newline after the last "end" so that ">" closes the list on that line.
    out_.pop_back();
    out_ += ">\n";
}

void TextWriter::writePage(const PageRecord& page, int indent)
{
    const std::string& canonical = page.fields.schema->className;
    objectLine(indent, nameOf(page.fields), canonical);
    // PageKind is written for kinds above 1. A stored class name is kept only for a negative kind
    // whose name differs from the schema's.
    if (page.kindByte > 1)
        line(indent + 1, "PageKind = " + std::to_string(page.kindByte));
    else if (page.kindByte < 0 && page.className != canonical)
        line(indent + 1, "ClassName = " + objectmodel::quoteFormString(page.className));
    writeRecord(page.fields, indent + 1, true);
    for (const ObjectRecord& object : page.objects)
        writeObject(object, indent + 1);
    line(indent, "end");
}

void TextWriter::writeObject(const ObjectRecord& object, int indent)
{
    // A type code without a canonical class falls back to the stored class name, which must be an
    // identifier to stand in the object line.
    std::string className = canonicalClass(object.type);
    if (className.empty()) {
        if (!isIdentifier(object.className))
            throw TemplateTextError(0, 0, "an object's class name cannot be written as text: "
                                              + objectmodel::quoteFormString(object.className));
        className = object.className;
    }
    // A raw body has no parsed fields, so the object line carries no name.
    objectLine(indent, object.rawBody ? std::string() : nameOf(object.fields), className);
    const int classType = canonicalType(className);
    // ObjectType is written only when the code differs from what the class implies. A class with
    // no canonical type implies kAddInTypeCode.
    if (object.type != (classType < 0 ? kAddInTypeCode : classType))
        line(indent + 1, "ObjectType = " + std::to_string(object.type));
    if (object.className != className)
        line(indent + 1, "ClassName = " + objectmodel::quoteFormString(object.className));
    if (object.rawBody)
        writeBytes("Body", object.body, indent + 1);
    else
        writeRecord(object.fields, indent + 1, false);
    line(indent, "end");
}

void TextWriter::writeDictionary(const DictionaryBlock& dictionary, int indent)
{
    line(indent, "object Dictionary: TKSDictionary");
    // The version is written only when it differs from kTemplateVersion. It also decides which
    // entry fields appear below.
    if (dictionary.version != kTemplateVersion)
        line(indent + 1, "Version = " + std::to_string(dictionary.version));
    // Variables always come before FieldAliases; an empty list writes nothing.
    for (const auto& [name, list] : {std::pair{"Variables", &dictionary.variables},
                                     std::pair{"FieldAliases", &dictionary.aliases}}) {
        if (list->empty())
            continue;
        line(indent + 1, std::string(name) + " = <");
        for (const Record& entry : *list) {
            line(indent + 2, "item");
            const std::vector<Field>& fields = entry.schema->fields;
            // Unlike writeRecord, the filter uses the dictionary's version, and a Name field gets
            // no special treatment.
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (fields[i].minVersion <= dictionary.version && !isDefault(fields[i], entry.values[i]))
                    writeField(fields[i], entry.values[i], indent + 3, entry, false);
            line(indent + 2, "end");
        }
        // Same closing as in writeEvents: the ">" joins the last "end" line.
        out_.pop_back();
        out_ += ">\n";
    }
    line(indent, "end");
}

} // namespace

// ASCII only: a letter or underscore first, then letters, digits or underscores. "_a1" passes,
// while "1a" and "" fail.
bool isIdentifier(std::string_view text)
{
    if (text.empty())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

std::string writeTemplateText(const TemplateModel& model)
{
    // A fresh writer per call, since write moves its buffer out.
    return TextWriter().write(model);
}

} // namespace templatetext
