// Reading comma-separated text (RFC 4180) record by record from a file:
// quoted fields with delimiters, quotes and line breaks, UTF-8 (with or
// without byte-order mark) or GBK, detected or stated. Fields come out as GBK.
#pragma once

#include "platform/error.h"
#include "streams/stream.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {

// Malformed text; the message starts with the line number.
class CsvError : public platform::Error {
public:
    using platform::Error::Error;
};

enum class TextEncoding { Auto, Utf8, Gbk };

// "auto", "utf-8"/"utf8", "gbk"/"gb2312"/"cp936"/"gb18030" (any letter case; GBK
// is the part of GB 18030 that has one- and two-byte codes); nothing otherwise.
std::optional<TextEncoding> parseTextEncoding(std::string_view name);

class CsvReader {
public:
    struct Field {
        std::string text;
        bool quoted = false;  // written between quotes (so an empty one is an empty text, not a missing value)
    };

    // `path` is GBK. StreamError when the file does not open; CsvError when it
    // is plainly not text (NUL bytes, UTF-16). With strictText, a field that
    // is not text of the encoding in force, or UTF-8 text with a character
    // GBK has no form for, raises CsvError naming its line and field instead
    // of keeping its bytes; an encoding that is neither stated nor marked is
    // then decided by the first field with non-ASCII bytes alone, so a bad
    // byte is reported on its own line.
    explicit CsvReader(const std::string& path, TextEncoding encoding = TextEncoding::Auto, char delimiter = ',',
                       bool strictText = false);
    ~CsvReader();

    // The next record's fields; false at the end of the file. Blank lines are
    // skipped. CsvError for a quote left open, text after a closing quote, a
    // NUL byte, a field longer than kMaxValueBytes (naming line and field),
    // or a record longer than kMaxRecordBytes or of more than kMaxFields fields.
    bool readRecord(std::vector<Field>& fields);
    // Back to the first record (the byte-order mark is skipped again).
    void rewind();
    // The line on which the record read last started (1-based).
    int recordLine() const { return recordLine_; }
    // The encoding in force: stated, detected from the file's start, or (for
    // a start without non-ASCII bytes) from the first field that has some.
    TextEncoding encoding() const { return encoding_; }

    // A value that large shows nowhere, and its copies on the way to a page
    // or an export would take many times its size in memory.
    static constexpr std::size_t kMaxValueBytes = 16u << 20;
    static constexpr std::size_t kMaxRecordBytes = 32u << 20;
    // A record of more fields is refused as it is read, before its fields
    // cost memory (a line of commas would otherwise make millions of them).
    static constexpr std::size_t kMaxFields = 16384;

private:
    int get();
    int peek();
    bool fill();
    void detectEncoding();
    std::string toEngineText(std::string&& bytes, std::size_t field);
    void checkText(std::string_view bytes, std::size_t field) const;

    std::unique_ptr<streams::FileStream> file_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0, end_ = 0;
    std::int64_t dataStart_ = 0;  // behind a byte-order mark
    TextEncoding encoding_;
    char delimiter_;
    bool strictText_;
    int line_ = 1, recordLine_ = 0;
};

} // namespace data
