// The stored records a template holds, field by field: their order, stored
// types, the versions from which they are present, their names in the text
// and the values the text may leave out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace templatetext {

enum class FieldType {
    Version,    // Word: the version of the part it starts; later fields may depend on it
    Byte,
    Boolean,
    Word,
    Integer,
    LongWord,
    Colour,     // Integer, written by colour name where one matches
    Char,       // Byte written as a one-character text
    String,     // Word-counted
    TextBlock,  // Integer-counted lines
    Picture,    // kind Byte, end position, data
    Events,     // Word count, then pairs of Strings
};

// Names of the values of an enumeration, or of the bits of a set (index = bit).
struct NameTable {
    std::vector<std::string> names;
    std::optional<int> find(std::string_view name) const;  // case-insensitive
};

struct Field {
    std::string name;           // the name in the text
    FieldType type = FieldType::Integer;
    int minVersion = 0;         // present when the part's version is at least this
    std::int64_t defaultNumber = 0;
    std::string defaultText;
    const NameTable* names = nullptr;  // enumeration values, or set bits
    bool isSet = false;
};

struct RecordSchema {
    std::string className;
    std::vector<Field> fields;
    int indexOf(std::string_view name) const;  // case-insensitive; -1 when absent
};

// The header of a template stream, the page classes and the dictionary entry.
const RecordSchema& headerSchema();
const RecordSchema* pageSchema(std::string_view className);
const RecordSchema& dictionaryEntrySchema();

// The schema of an object record's body by its stored type and class name;
// none for a type that creates no object or an add-in class described nowhere.
const RecordSchema* objectSchema(int objectType, std::string_view className);

// The class the engine creates for an object type (empty for 100 and for
// types that create none), and the type of such a class (-1 for others).
std::string canonicalClass(int objectType);
int canonicalType(std::string_view className);
bool isBandClass(std::string_view className);

// Event names the engine binds on pages and on report objects.
bool isKnownEvent(std::string_view className, std::string_view event, bool isPage);

inline constexpr std::uint16_t kTemplateVersion = 62;
inline constexpr int kDictionaryTypedVersion = 61;
inline constexpr int kLastByteClassVersion = 50;

} // namespace templatetext
