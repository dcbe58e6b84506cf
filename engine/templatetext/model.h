// The template as the text form sees it: its records as stored, each field
// kept as its stored value, so that stream and text convert without loss.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace templatetext {

struct RecordSchema;

// Where a value stood in a text (1-based; 0 when it came from a stream).
struct TextPosition {
    int line = 0;
    int column = 0;
};

// One stored field. Numbers (bytes, booleans, words, integers, colours) use
// `number`; strings, text blocks (their stored bytes) and raw bytes `text`; a
// picture its kind in `number` and its data in `text`; event bindings `pairs`.
struct FieldValue {
    std::int64_t number = 0;
    std::string text;
    std::vector<std::pair<std::string, std::string>> pairs;
};

// A stored record read through its schema: one value per schema field.
struct Record {
    const RecordSchema* schema = nullptr;
    std::vector<FieldValue> values;
};

// A framed object record. A body no schema describes (an unknown add-in
// class, a type that creates no object, a body a reader would only partly
// understand) is kept as its bytes.
struct ObjectRecord {
    std::uint8_t type = 0;
    std::string className;      // as stored
    bool rawBody = false;
    std::string body;           // the bytes when rawBody
    Record fields;              // otherwise
    TextPosition at;
};

struct PageRecord {
    std::string className;      // as stored ("TKSReportPage", "TKSDialogPage")
    int kindByte = -1;          // streams up to version 50 name the class by a byte
    TextPosition kindAt;        // where a text gave it
    Record fields;
    std::vector<ObjectRecord> objects;
    TextPosition at;
};

struct DictionaryBlock {
    bool present = false;
    std::uint16_t version = 62;
    std::vector<Record> variables;
    std::vector<Record> aliases;
};

struct TemplateModel {
    Record header;
    std::string headerExtra;    // header fields of later versions, before the header end
    std::vector<PageRecord> pages;
    DictionaryBlock dictionary;
    std::string trailer;        // bytes behind the dictionary block (damaged streams only)
};

} // namespace templatetext
