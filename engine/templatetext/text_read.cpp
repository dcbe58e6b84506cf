// Template text -> model. The text is checked as it is read; the first fault
// ends reading with its line and column. Objects nest three deep at most
// (report, page, object), so no input can make the reader recurse further.
#include "templatetext/text_io.h"

#include "templatetext/base64.h"
#include "templatetext/field_text.h"
#include "templatetext/record.h"
#include "templatetext/schema.h"
#include "templatetext/templatetext.h"
#include "templatetext/text_check.h"

#include "objectmodel/formtext.h"
#include "objectmodel/formtext_lexer.h"
#include "platform/gbk.h"

#include <unordered_map>

namespace templatetext {

namespace {

using objectmodel::formtext::Lexer;
using objectmodel::formtext::Token;

// A stored object names its page by one byte, which allows at most 256 pages.
constexpr std::size_t kMaxPages = 256;  // a stored object names its page by a byte

TextPosition positionOf(const Token& token) { return {token.line, token.column}; }

// Reads the token stream in one pass, nesting report, page and object; the dictionary's lists use
// items instead. Name maps catch duplicates across the whole text. objects_ counts objects and
// dictionary entries together.
class TextReader {
public:
    explicit TextReader(std::string_view text) : lexer_(text) {}

    TemplateModel read();

private:
    // Built from "object Name: Class" or "object Class". at is the 'object' word and classAt the
    // class word, so class errors can point at the class.
    struct ObjectHeader {
        std::string name;
        std::string className;
        TextPosition at, classAt;
    };
    // The fields a record was given in the text, with their places.
    struct Given {
        explicit Given(const Record& record) : at(record.values.size()) {}
        std::vector<TextPosition> at;
        // Set only by the "Events = <...>" list form. at[eventsIndex] is set by both the list form
        // and single event properties.
        TextPosition events;  // "Events = <...>" form
    };

    [[noreturn]] void fail(TextPosition at, const std::string& message) const
    {
        throw TemplateTextError(at.line, at.column, message);
    }
    Token next() { return lexer_.next(); }
    const Token& peek() const { return lexer_.peek(); }
    // Compares an identifier with a word case-insensitively.
    bool peekWord(std::string_view word) const
    {
        return peek().kind == Token::Kind::Identifier && platform::sameName(peek().text, word);
    }
    Token expectIdentifier(const char* what);
    void expectSymbol(char symbol, const char* after);

    ObjectHeader readObjectHeader();
    void readReport();
    void readPage(const ObjectHeader& header);
    void readObject(PageRecord& page, const ObjectHeader& header);
    void readDictionary(const ObjectHeader& header);
    std::vector<Record> readEntries(const std::string& listName, int version);

    // One "Name = value" line for the record; false when the name is not one
    // of its fields (the caller decides).
    std::string readPropertyName(Token& first);
    bool readField(Record& record, Given& given, const std::string& name, const Token& nameToken, bool isPage);
    void readEvents(FieldValue& value);
    void checkVersions(const Record& record, const Given& given) const;
    void setName(Record& record, Given& given, const ObjectHeader& header);
    void noteName(std::unordered_map<std::string, TextPosition>& names, const std::string& name, TextPosition at,
                  const char* what);
    std::string readBytes(const std::string& field);
    void checkEnd(const ObjectHeader& header);

    Lexer lexer_;
    TemplateModel model_;
    std::unordered_map<std::string, TextPosition> objectNames_, pageNames_;
    int objects_ = 0;
};

Token TextReader::expectIdentifier(const char* what)
{
    if (peek().kind != Token::Kind::Identifier)
        fail(positionOf(peek()), std::string(what) + " expected");
    return next();
}

void TextReader::expectSymbol(char symbol, const char* after)
{
    if (!peek().isSymbol(symbol))
        fail(positionOf(peek()), std::string("'") + symbol + "' expected after " + after);
    next();
}

// With a ':' the first identifier is the name and the second the class. Without one the first is
// the class and the name stays empty.
TextReader::ObjectHeader TextReader::readObjectHeader()
{
    ObjectHeader header;
    header.at = positionOf(peek());
    if (!peekWord("object"))
        fail(header.at, "'object' expected");
    next();
    Token first = expectIdentifier("a name or class");
    header.classAt = positionOf(first);
    if (peek().isSymbol(':')) {
        next();
        header.name = first.text;
        Token type = expectIdentifier("a class name");
        header.classAt = positionOf(type);
        header.className = type.text;
    } else {
        header.className = first.text;
    }
    return header;
}

// Each property loop calls this first, so a text ending before 'end' names the open object and the
// line it began on.
void TextReader::checkEnd(const ObjectHeader& header)
{
    if (peek().kind == Token::Kind::End)
        fail(positionOf(peek()), "object " + (header.name.empty() ? header.className : header.name) + " of line "
                                     + std::to_string(header.at.line) + " is not closed by 'end'");
}

// The whole text is one TKSReport object, and nothing may follow its 'end'. Page kinds are
// reconciled against the header version only after the whole report has been read.
TemplateModel TextReader::read()
{
    ObjectHeader header = readObjectHeader();
    if (!platform::sameName(header.className, "TKSReport"))
        fail(header.classAt, "a template text starts with 'object Report: TKSReport'");
    readReport();
    if (peek().kind != Token::Kind::End)
        fail(positionOf(peek()), "text after the end of the report");
    // Header field 0 is the version, the same field the stream reader reads alone.
    const int version = static_cast<int>(model_.header.values[0].number);
    for (PageRecord& page : model_.pages) {
        if (version > kLastByteClassVersion) {
            if (page.kindByte >= 0)
                fail(page.kindAt, "PageKind is stored only up to version 50");
            continue;
        }
        // For version 50 or below, a page without PageKind gets 0 for a dialog page and 1
        // otherwise. A given PageKind such as 2 is kept, since the stream reader also maps any
        // nonzero byte to a report page.
        if (page.kindByte < 0)
            page.kindByte = page.className == "TKSDialogPage" ? 0 : 1;
    }
    return std::move(model_);
}

// Child objects and properties may come in any order. HeaderExtra and Trailer are not schema
// fields; they are base64 bytes kept in the model beside the header.
void TextReader::readReport()
{
    model_.header = defaultRecord(headerSchema());
    Given given(model_.header);
    TextPosition dictionaryAt;
    while (!peekWord("end")) {
        checkEnd({"Report", "TKSReport", {1, 1}, {}});
        if (peekWord("object")) {
            ObjectHeader child = readObjectHeader();
            if (platform::sameName(child.className, "TKSDictionary")) {
                if (model_.dictionary.present)
                    fail(child.at, "a second dictionary (the first is at line " + std::to_string(dictionaryAt.line)
                                       + ")");
                dictionaryAt = child.at;
                readDictionary(child);
            } else if (pageSchema(child.className)) {
                readPage(child);
            } else {
                fail(child.classAt, "unknown class " + child.className
                                        + " (a report holds TKSReportPage, TKSDialogPage and TKSDictionary)");
            }
            continue;
        }
        Token nameToken;
        const std::string name = readPropertyName(nameToken);
        if (platform::sameName(name, "HeaderExtra"))
            model_.headerExtra = readBytes(name);
        else if (platform::sameName(name, "Trailer"))
            model_.trailer = readBytes(name);
        else if (!readField(model_.header, given, name, nameToken, false))
            fail(positionOf(nameToken), "unknown property " + name + " of TKSReport");
    }
    next();
    checkVersions(model_.header, given);
    if (!model_.headerExtra.empty() && model_.header.values[0].number < 52)
        fail({1, 1}, "HeaderExtra is stored only from version 52 on");
}

// A dotted name such as "A.B.C" is joined into one name, and '=' must follow it.
std::string TextReader::readPropertyName(Token& first)
{
    first = expectIdentifier("a property name, 'object' or 'end'");
    std::string name = first.text;
    while (peek().isSymbol('.')) {
        next();
        name += '.' + expectIdentifier("a property name").text;
    }
    expectSymbol('=', name.c_str());
    return name;
}

void TextReader::noteName(std::unordered_map<std::string, TextPosition>& names, const std::string& name,
                          TextPosition at, const char* what)
{
    // Unnamed records are never registered. The first place seen is kept so the duplicate message
    // can point back to it.
    if (name.empty())
        return;
    auto [it, added] = names.emplace(platform::upperCase(name), at);
    if (!added)
        fail(at, std::string("duplicate ") + what + " name " + platform::gbkToUtf8(name) + " (first at line "
                     + std::to_string(it->second.line) + ")");
}

// Called after all properties are read, so a Name given as a property is already known and the two
// ways of naming collide.
void TextReader::setName(Record& record, Given& given, const ObjectHeader& header)
{
    const int index = record.schema->indexOf("Name");
    if (header.name.empty())
        return;
    if (index < 0)
        fail(header.at, record.schema->className + " has no name");
    if (given.at[static_cast<std::size_t>(index)].line)
        fail(given.at[static_cast<std::size_t>(index)], "the name is given twice (also in the object line)");
    record.values[static_cast<std::size_t>(index)].text = header.name;
}

void TextReader::readPage(const ObjectHeader& header)
{
    // The limit is checked before the page is read, so a 257th page fails at its 'object' line.
    if (model_.pages.size() >= kMaxPages)
        fail(header.at, "more than 256 pages");
    PageRecord page;
    page.at = header.at;
    // The class is stored in the schema's spelling. A ClassName property may only bring back a
    // spelling that differs in letter case.
    page.className = pageSchema(header.className)->className;
    page.fields = defaultRecord(*pageSchema(header.className));
    Given given(page.fields);
    while (!peekWord("end")) {
        checkEnd(header);
        if (peekWord("object")) {
            ObjectHeader child = readObjectHeader();
            readObject(page, child);
            continue;
        }
        Token nameToken;
        const std::string name = readPropertyName(nameToken);
        if (platform::sameName(name, "ClassName")) {
            page.className = readStringValue(lexer_, name);
            if (!platform::sameName(page.className, page.fields.schema->className))
                fail(positionOf(nameToken), "ClassName must name the page's class in other letters");
        } else if (platform::sameName(name, "PageKind")) {
            page.kindAt = positionOf(nameToken);
            page.kindByte = static_cast<int>(readNumberValue(lexer_, name, FieldType::Byte));
            // The byte must match the class the text names: nonzero only for TKSReportPage, zero
            // only for TKSDialogPage.
            if ((page.kindByte != 0) != (page.fields.schema->className == "TKSReportPage"))
                fail(page.kindAt, "PageKind " + std::to_string(page.kindByte) + " names the other page class");
        } else if (!readField(page.fields, given, name, nameToken, true)) {
            fail(positionOf(nameToken), "unknown property " + name + " of " + page.fields.schema->className);
        }
    }
    next();
    setName(page.fields, given, header);
    checkVersions(page.fields, given);
    noteName(pageNames_, page.fields.values[1].text, header.at, "page");
    model_.pages.push_back(std::move(page));
}

void TextReader::readObject(PageRecord& page, const ObjectHeader& header)
{
    if (++objects_ > kMaxTemplateObjects)
        fail(header.at, "more than " + std::to_string(kMaxTemplateObjects) + " objects");
    ObjectRecord object;
    object.at = header.at;
    // A known class takes the engine's spelling and type. Any other class starts as an add-in type
    // and can be changed by ObjectType or ClassName.
    const int classType = canonicalType(header.className);
    // A class the engine knows is stored in its own spelling.
    object.className = classType >= 0 ? canonicalClass(classType) : header.className;
    object.type = static_cast<std::uint8_t>(classType < 0 ? kAddInType : classType);
    const RecordSchema* schema = nullptr;
    std::optional<Given> given;
    TextPosition bodyAt;
    while (!peekWord("end")) {
        checkEnd(header);
        if (peekWord("object"))
            fail(positionOf(peek()), header.className + " cannot hold objects");
        Token nameToken;
        const std::string name = readPropertyName(nameToken);
        const TextPosition at = positionOf(nameToken);
        const bool framing = platform::sameName(name, "ObjectType") || platform::sameName(name, "ClassName");
        // ObjectType and ClassName pick the schema, which is fixed at the first ordinary property.
        // They must therefore come before any field or Body.
        if (framing && (schema || bodyAt.line))
            fail(at, name + " comes before the object's other properties");
        if (platform::sameName(name, "ObjectType")) {
            const auto type = readNumberValue(lexer_, name, FieldType::Byte);
            // Band classes take only types 50 to 66; every class is held to the add-in type as the
            // upper bound.
            if (isBandClass(header.className) && (type < 50 || type > 66))
                fail(at, "band type " + std::to_string(type) + " out of range (50 to 66)");
            if (type > kAddInType)
                fail(at, "object type " + std::to_string(type) + " out of range (0 to 100)");
            object.type = static_cast<std::uint8_t>(type);
        } else if (platform::sameName(name, "ClassName")) {
            object.className = readStringValue(lexer_, name);
        } else if (platform::sameName(name, "Body")) {
            // Body is the raw stored record and cannot be mixed with decoded fields, so it must be
            // the only property besides the framing ones.
            if (schema || bodyAt.line)
                fail(at, "Body stands alone: it holds the whole stored object");
            bodyAt = at;
            object.rawBody = true;
            object.body = readBytes(name);
        } else {
            if (bodyAt.line)
                fail(at, "Body stands alone: it holds the whole stored object");
            if (!schema) {
                // Looked up from the type and class as set so far. When neither framing property
                // changed an unknown class, the error points at the class in the object line.
                schema = objectSchema(object.type, object.className);
                if (!schema)
                    fail(canonicalType(header.className) < 0 && object.type == kAddInType ? header.classAt : at,
                         "unknown class " + header.className);
                object.fields = defaultRecord(*schema);
                given.emplace(object.fields);
            }
            if (!readField(object.fields, *given, name, nameToken, false))
                fail(at, "unknown property " + name + " of " + header.className);
        }
    }
    next();
    // An object given with no properties still needs its schema, and all its fields take their
    // defaults.
    if (!schema && !object.rawBody) {
        schema = objectSchema(object.type, object.className);
        if (!schema)
            fail(header.classAt, "unknown class " + header.className);
        object.fields = defaultRecord(*schema);
        given.emplace(object.fields);
    }
    if (object.rawBody) {
        // A raw body already holds the stored name, so a name in the object line could not be
        // stored.
        if (!header.name.empty())
            fail(header.at, "an object given by its Body takes its name from there");
    } else {
        setName(object.fields, *given, header);
        checkVersions(object.fields, *given);
        const int index = schema->indexOf("Name");
        if (index >= 0)
            noteName(objectNames_, object.fields.values[static_cast<std::size_t>(index)].text, header.at, "object");
    }
    page.objects.push_back(std::move(object));
}

void TextReader::readDictionary(const ObjectHeader& header)
{
    DictionaryBlock& dictionary = model_.dictionary;
    // The dictionary is marked present as soon as its object starts, so even an empty one is
    // written back.
    dictionary.present = true;
    std::optional<std::string> listSeen;
    while (!peekWord("end")) {
        checkEnd(header);
        Token nameToken;
        const std::string name = readPropertyName(nameToken);
        if (platform::sameName(name, "Version")) {
            // Entries are checked against the dictionary version, so Version must come before
            // either list.
            if (listSeen)
                fail(positionOf(nameToken), "Version comes before " + *listSeen);
            dictionary.version = static_cast<std::uint16_t>(readNumberValue(lexer_, name, FieldType::Word));
        } else if (platform::sameName(name, "Variables") || platform::sameName(name, "FieldAliases")) {
            std::vector<Record>& list =
                platform::sameName(name, "Variables") ? dictionary.variables : dictionary.aliases;
            if (!list.empty())
                fail(positionOf(nameToken), name + " is given twice");
            listSeen = name;
            list = readEntries(name, dictionary.version);
        } else {
            fail(positionOf(nameToken), "unknown property " + name + " of TKSDictionary");
        }
    }
    next();
}

// Parses "< item ... end item ... end >". Each entry counts toward the same limit as objects.
std::vector<Record> TextReader::readEntries(const std::string& listName, int version)
{
    std::vector<Record> entries;
    expectSymbol('<', (listName + " =").c_str());
    while (!peek().isSymbol('>')) {
        const TextPosition itemAt = positionOf(peek());
        if (!peekWord("item"))
            fail(itemAt, "'item' or '>' expected in " + listName);
        next();
        if (++objects_ > kMaxTemplateObjects)
            fail(itemAt, "more than " + std::to_string(kMaxTemplateObjects) + " objects and entries");
        Record entry = defaultRecord(dictionaryEntrySchema());
        Given given(entry);
        while (!peekWord("end")) {
            checkEnd({"item", "item", itemAt, {}});
            Token nameToken;
            const std::string name = readPropertyName(nameToken);
            if (!readField(entry, given, name, nameToken, false))
                fail(positionOf(nameToken), "unknown property " + name + " of a dictionary entry");
        }
        next();
        // An entry field given in the text must be present in the dictionary version read before
        // the list.
        for (std::size_t i = 0; i < entry.values.size(); ++i)
            if (given.at[i].line && entry.schema->fields[i].minVersion > version)
                fail(given.at[i], entry.schema->fields[i].name + " is stored only from dictionary version "
                                      + std::to_string(entry.schema->fields[i].minVersion) + " on");
        entries.push_back(std::move(entry));
    }
    next();
    return entries;
}

bool TextReader::readField(Record& record, Given& given, const std::string& name, const Token& nameToken,
                           bool isPage)
{
    const RecordSchema& schema = *record.schema;
    const int eventsIndex = schema.indexOf("Events");
    // When the record has an Events field, a known event name is taken as a single binding to a
    // script procedure. Pairs are kept in the order given.
    if (eventsIndex >= 0 && name.size() > 2 && isKnownEvent(schema.className, name, isPage)) {
        FieldValue& events = record.values[static_cast<std::size_t>(eventsIndex)];
        if (given.events.line)
            fail(positionOf(nameToken), name + " beside Events: bindings are given one way or the other");
        for (const auto& [event, routine] : events.pairs)
            if (platform::sameName(event, name))
                fail(positionOf(nameToken), name + " is given twice");
        Token handler = expectIdentifier("a script procedure name");
        events.pairs.emplace_back(name, handler.text);
        given.at[static_cast<std::size_t>(eventsIndex)] = positionOf(nameToken);
        return true;
    }
    // Field names are looked up case-insensitively; a name that is no field returns false so the
    // caller can report it against its own class.
    const int index = schema.indexOf(name);
    if (index < 0)
        return false;
    const auto slot = static_cast<std::size_t>(index);
    const Field& field = schema.fields[slot];
    if (given.at[slot].line && field.type != FieldType::Events)
        fail(positionOf(nameToken), field.name + " is given twice");
    if (field.type == FieldType::Events) {
        if (given.at[slot].line)
            fail(positionOf(nameToken), "Events beside event properties: bindings are given one way or the other");
        given.events = positionOf(nameToken);
        readEvents(record.values[slot]);
    } else if (field.type == FieldType::Picture) {
        // The decoded bytes start with the picture kind, which is split into number, with the data
        // in text, just as the stream reader joins them for checking. readBytes has already
        // refused empty bytes.
        std::string bytes = readBytes(field.name);
        checkPicture(field.name, bytes, positionOf(nameToken));
        record.values[slot].number = static_cast<unsigned char>(bytes[0]);
        record.values[slot].text = bytes.substr(1);
    } else {
        readFieldValue(lexer_, field, record.values[slot]);
    }
    given.at[slot] = positionOf(nameToken);
    return true;
}

// Each item needs exactly one Event and one Handler, both as string values.
void TextReader::readEvents(FieldValue& value)
{
    expectSymbol('<', "Events =");
    while (!peek().isSymbol('>')) {
        const TextPosition itemAt = positionOf(peek());
        if (!peekWord("item"))
            fail(itemAt, "'item' or '>' expected in Events");
        next();
        std::optional<std::string> event, handler;
        while (!peekWord("end")) {
            checkEnd({"item", "item", itemAt, {}});
            Token nameToken;
            const std::string name = readPropertyName(nameToken);
            std::optional<std::string>* target = platform::sameName(name, "Event")     ? &event
                                               : platform::sameName(name, "Handler") ? &handler
                                                                                     : nullptr;
            if (!target)
                fail(positionOf(nameToken), "unknown property " + name + " of an event binding");
            if (*target)
                fail(positionOf(nameToken), name + " is given twice");
            *target = readStringValue(lexer_, name);
        }
        next();
        if (!event || !handler)
            fail(itemAt, "an event binding needs its Event and its Handler");
        value.pairs.emplace_back(std::move(*event), std::move(*handler));
    }
    next();
}

// Fields are walked in order, and each Version field sets the version for the fields after it.
// Before any Version field the limit is 0xFFFF, so nothing fails. For example, Version 40 followed
// by a given field whose minVersion is 45 fails.
void TextReader::checkVersions(const Record& record, const Given& given) const
{
    int version = 0xFFFF;
    for (std::size_t i = 0; i < record.values.size(); ++i) {
        const Field& field = record.schema->fields[i];
        if (field.type == FieldType::Version)
            version = static_cast<int>(record.values[i].number);
        else if (given.at[i].line && field.minVersion > version)
            fail(given.at[i], field.name + " is stored only from version " + std::to_string(field.minVersion)
                                  + " of " + record.schema->className + " on, not by version "
                                  + std::to_string(version));
    }
}

// Empty decoded bytes are refused as well, which guarantees a Picture at least its kind byte.
std::string TextReader::readBytes(const std::string& field)
{
    const TextPosition at = positionOf(peek());
    const std::string text = readStringValue(lexer_, field);
    std::optional<std::string> bytes = fromBase64(text);
    if (!bytes || bytes->empty())
        fail(at, field + " is not base64 of stored bytes");
    return std::move(*bytes);
}

} // namespace

TemplateModel readTemplateText(std::string_view text)
{
    // The text is checked and its byte-order mark removed first. Lexer errors are then rethrown as
    // TemplateTextError with the same line, column and detail.
    text = checkTemplateText(text);
    try {
        return TextReader(text).read();
    } catch (const objectmodel::FormTextError& error) {
        throw TemplateTextError(error.line(), error.column(), error.detail());
    }
}

} // namespace templatetext
