// Reading and writing the fields of one stored record through its schema,
// and the constants of the stream's framing.
#pragma once

#include "templatetext/model.h"
#include "templatetext/schema.h"

#include "streams/stream.h"

#include <string>

namespace templatetext {

inline constexpr std::uint8_t kDictionaryRecord = 254;
inline constexpr std::uint8_t kPageRecord = 255;
inline constexpr std::uint8_t kAddInType = 100;

const std::string& templateMagic();
const std::string& dictionaryMagic();

// A record of the schema with every field at its default.
Record defaultRecord(const RecordSchema& schema);

// Reads (writes) the fields [from, to) of the record; `version` is the
// version in force before the first of them and is updated by version fields.
// A damaged stream raises streams::StreamError.
void readFields(streams::Stream& s, Record& record, std::size_t from, std::size_t to, int& version);
void writeFields(streams::Stream& s, const Record& record, std::size_t from, std::size_t to, int& version);

inline void readRecord(streams::Stream& s, Record& record, int version = 0xFFFF)
{
    readFields(s, record, 0, record.values.size(), version);
}
inline void writeRecord(streams::Stream& s, const Record& record, int version = 0xFFFF)
{
    writeFields(s, record, 0, record.values.size(), version);
}

} // namespace templatetext
