// One stored record, field by field, in both directions.
#include "templatetext/record.h"

#include "streams/streamio.h"

namespace templatetext {

// Built once on first use and returned by reference, so every caller compares against the same
// bytes: the text followed by one extra byte added with `+`.
const std::string& templateMagic()
{
    static const std::string magic = std::string("Tabellomatics Report File 3.0") + '\x1A';
    return magic;
}

const std::string& dictionaryMagic()
{
    static const std::string magic = std::string("Tabellomatics Dictionary File 30") + '\x1A';
    return magic;
}

// Gives one value per schema field, each holding both the field's number and text defaults
// whatever its type. Event pairs stay empty. The record keeps a pointer to `schema`, so the schema
// must outlive it.
Record defaultRecord(const RecordSchema& schema)
{
    Record record;
    record.schema = &schema;
    record.values.resize(schema.fields.size());
    for (std::size_t i = 0; i < schema.fields.size(); ++i) {
        record.values[i].number = schema.fields[i].defaultNumber;
        record.values[i].text = schema.fields[i].defaultText;
    }
    return record;
}

namespace {

// The length is checked against what is left before anything is allocated. A damaged length, or a
// negative one, throws instead of allocating or reading past the end.
std::string readBytes(streams::Stream& s, std::int64_t count)
{
    if (count < 0 || count > s.remaining())
        throw streams::StreamError("a length beyond the end of the stream");
    std::string bytes(static_cast<std::size_t>(count), '\0');
    s.readExact(bytes.data(), bytes.size());
    return bytes;
}

// Only the member that matches the type is set; the others keep whatever `value` held before. Word
// and byte types are widened into the 64-bit `number`.
void readField(streams::Stream& s, const Field& field, FieldValue& value)
{
    switch (field.type) {
    case FieldType::Byte:
    case FieldType::Boolean:
    case FieldType::Char: value.number = readByte(s); break;
    case FieldType::Version:
    case FieldType::Word: value.number = readWord(s); break;
    case FieldType::Integer:
    case FieldType::Colour: value.number = readInteger(s); break;
    case FieldType::LongWord: value.number = readLongWord(s); break;
    case FieldType::String: value.text = readString(s); break;
    case FieldType::TextBlock: {
        const std::int32_t count = readInteger(s);
        // A negative count reads as no lines but would not come back as itself.
        if (count < 0)
            throw streams::StreamError("a text block of negative length");
        value.text = readBytes(s, count);
        break;
    }
    case FieldType::Picture: {
        // A picture stores its kind byte, then the absolute stream position where its data ends.
        // For example, with the position at 105 after that integer and an end of 125, 20 data
        // bytes follow. An end before the current position gives a negative count, which
        // `readBytes` refuses.
        value.number = readByte(s);
        const std::int64_t end = readInteger(s);
        value.text = readBytes(s, end - s.position());
        break;
    }
    case FieldType::Events: {
        const unsigned count = readWord(s);
        value.pairs.clear();
        for (unsigned i = 0; i < count; ++i) {
            // The event is read into its own variable first because the order in which
            // `emplace_back` evaluates its arguments is unspecified; this keeps the event name
            // ahead of the routine name.
            std::string event = readString(s);
            value.pairs.emplace_back(std::move(event), readString(s));
        }
        break;
    }
    }
}

// Numbers are narrowed by `static_cast` to the stored width, so only values that fit the field's
// type are written back unchanged.
void writeField(streams::Stream& s, const Field& field, const FieldValue& value)
{
    switch (field.type) {
    case FieldType::Byte:
    case FieldType::Boolean:
    case FieldType::Char: writeByte(s, static_cast<std::uint8_t>(value.number)); break;
    case FieldType::Version:
    case FieldType::Word: writeWord(s, static_cast<std::uint16_t>(value.number)); break;
    case FieldType::Integer:
    case FieldType::Colour: writeInteger(s, static_cast<std::int32_t>(value.number)); break;
    case FieldType::LongWord: writeLongWord(s, static_cast<std::uint32_t>(value.number)); break;
    case FieldType::String: writeString(s, value.text); break;
    case FieldType::TextBlock:
        writeInteger(s, static_cast<std::int32_t>(value.text.size()));
        s.write(value.text.data(), value.text.size());
        break;
    case FieldType::Picture: {
        writeByte(s, static_cast<std::uint8_t>(value.number));
        // The end position is known only after the data is written. A placeholder is written first
        // and patched afterwards, which gives the layout `readField` expects.
        const std::int64_t end = writeEndPositionPlaceholder(s);
        s.write(value.text.data(), value.text.size());
        patchEndPosition(s, end);
        break;
    }
    case FieldType::Events:
        writeWord(s, static_cast<std::uint16_t>(value.pairs.size()));
        for (const auto& [event, routine] : value.pairs) {
            writeString(s, event);
            writeString(s, routine);
        }
        break;
    }
}

} // namespace

// `version` is taken by reference, so a caller reading a record in several ranges carries the
// version in force into the next call.
void readFields(streams::Stream& s, Record& record, std::size_t from, std::size_t to, int& version)
{
    for (std::size_t i = from; i < to; ++i) {
        const Field& field = record.schema->fields[i];
        FieldValue& value = record.values[i];
        // Version fields are always read. Any other field newer than the version in force is
        // skipped and keeps its default, e.g. `DoubleFrame` (since 1) under a stored `Version` of
        // 0.
        if (field.type != FieldType::Version && field.minVersion > version)
            continue;  // not stored by this version: stays at its default
        readField(s, field, value);
        if (field.type == FieldType::Version)
            version = static_cast<int>(value.number);
    }
}

// Mirrors `readFields`. The version comes from the values being written, so lowering a record's
// version field drops its newer fields from the output.
void writeFields(streams::Stream& s, const Record& record, std::size_t from, std::size_t to, int& version)
{
    for (std::size_t i = from; i < to; ++i) {
        const Field& field = record.schema->fields[i];
        const FieldValue& value = record.values[i];
        if (field.type != FieldType::Version && field.minVersion > version)
            continue;
        writeField(s, field, value);
        if (field.type == FieldType::Version)
            version = static_cast<int>(value.number);
    }
}

} // namespace templatetext
