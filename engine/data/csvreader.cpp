// CsvReader: a byte-level RFC 4180 state machine over a buffered file, and
// the encoding decision (byte-order mark, UTF-8 validity, else GB 18030, whose
// bytes are engine text as they are; GBK files are GB 18030 files).
#include "data/csvreader.h"

#include "platform/gbk.h"

#include <algorithm>
#include <cstring>

namespace data {

namespace {

// Each fill reads up to 64 KiB; detectEncoding uses this first buffer as its sample.
constexpr std::size_t kBufferBytes = 64 * 1024;

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Well-formed UTF-8; a sequence cut off by the end counts as valid when
// `truncatedEndOk` (the end of a sample, not of the text).
bool isUtf8(std::string_view text, bool truncatedEndOk)
{
    // Lead bytes 0xC0, 0xC1 and above 0xF4 are rejected; a multi-byte lead whose continuation
    // bytes run past the end is valid only with truncatedEndOk.
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                                          : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (length == 0)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= text.size())
                return truncatedEndOk;
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

std::optional<TextEncoding> parseTextEncoding(std::string_view name)
{
    // Case is folded before comparing, so UTF-8 and Gb18030 match; every GB alias maps to Gbk.
    const std::string n = lowerAscii(name);
    if (n == "auto")
        return TextEncoding::Auto;
    if (n == "utf-8" || n == "utf8")
        return TextEncoding::Utf8;
    if (n == "gbk" || n == "gb2312" || n == "cp936" || n == "gb18030" || n == "gb-18030")
        return TextEncoding::Gbk;
    return std::nullopt;
}

CsvReader::CsvReader(const std::string& path, TextEncoding encoding, char delimiter, bool strictText)
    : file_(std::make_unique<streams::FileStream>(path, streams::FileStream::Mode::Read))
    , buffer_(kBufferBytes)
    , encoding_(encoding)
    , delimiter_(delimiter)
    , strictText_(strictText)
{
    // These characters drive the state machine in readRecord, so they cannot double as the
    // delimiter.
    if (delimiter == '"' || delimiter == '\r' || delimiter == '\n')
        throw CsvError("a quote or a line break cannot separate fields");
    // The first buffer is filled before detection, so the sample is the file's first bytes, up to
    // 64 KiB.
    fill();
    detectEncoding();
}

CsvReader::~CsvReader() = default;

void CsvReader::detectEncoding()
{
    const std::string_view sample(buffer_.data(), end_);
    // Either UTF-16 byte-order mark refuses the file, even when an encoding was stated.
    if (sample.starts_with("\xFF\xFE") || sample.starts_with("\xFE\xFF"))
        throw CsvError("UTF-16 text is not read; save the file as UTF-8 or GB 18030");
    if (sample.find('\0') != std::string_view::npos)
        throw CsvError("not a text file (it contains NUL bytes)");
    if (sample.starts_with("\xEF\xBB\xBF")) {
        // pos_ skips the mark in the current buffer and dataStart_ makes rewind skip it again.
        pos_ = dataStart_ = 3;
        // The mark decides only Auto; a stated encoding is kept.
        if (encoding_ == TextEncoding::Auto)
            encoding_ = TextEncoding::Utf8;
        return;
    }
    // With a stated encoding, an all-ASCII sample or strict text, any remaining Auto decision is
    // left to toEngineText at the first field with non-ASCII bytes.
    if (encoding_ != TextEncoding::Auto || isAscii(sample) || strictText_)
        return;
    // A short read means the whole file is in the sample, so a cut-off sequence at its end is
    // invalid; otherwise the buffer end may split a character and the cut is accepted.
    const bool wholeFile = end_ < buffer_.size();
    encoding_ = isUtf8(sample, !wholeFile) ? TextEncoding::Utf8 : TextEncoding::Gbk;
}

bool CsvReader::fill()
{
    // end_ is the byte count just read; zero means end of file and makes get and peek return -1.
    end_ = file_->read(buffer_.data(), buffer_.size());
    pos_ = 0;
    return end_ > 0;
}

int CsvReader::get()
{
    if (pos_ >= end_ && !fill())
        return -1;
    // Bytes come back as 0..255, leaving -1 free to mean end of input.
    return static_cast<unsigned char>(buffer_[pos_++]);
}

int CsvReader::peek()
{
    if (pos_ >= end_ && !fill())
        return -1;
    return static_cast<unsigned char>(buffer_[pos_]);
}

void CsvReader::rewind()
{
    // Emptying the buffer makes the next peek refill from the first record; line counting starts
    // again at 1.
    file_->seek(dataStart_);
    end_ = pos_ = 0;
    line_ = 1;
    recordLine_ = 0;
}

std::string CsvReader::toEngineText(std::string&& bytes, std::size_t field)
{
    // ASCII needs no conversion and does not settle an Auto encoding.
    if (isAscii(bytes))
        return std::move(bytes);
    // Under Auto the first non-ASCII field decides the encoding for the rest of the file.
    if (encoding_ == TextEncoding::Auto)
        encoding_ = isUtf8(bytes, false) ? TextEncoding::Utf8 : TextEncoding::Gbk;
    if (strictText_)
        checkText(bytes, field);
    // GBK bytes are already engine text and pass through unchanged.
    if (encoding_ == TextEncoding::Gbk)
        return std::move(bytes);
    // A field that is not UTF-8 in a UTF-8 file keeps its bytes rather than
    // turning into question marks.
    if (encoding_ == TextEncoding::Utf8 && isUtf8(bytes, false))
        return platform::utf8ToGbk(bytes);
    return std::move(bytes);
}

void CsvReader::checkText(std::string_view bytes, std::size_t field) const
{
    // The line is the record's first line and the field is 1-based, as readRecord passes it.
    const std::string where = "line " + std::to_string(recordLine_) + ", field " + std::to_string(field) + ": ";
    if (encoding_ == TextEncoding::Gbk) {
        if (platform::invalidGbkAt(bytes) != std::string_view::npos)
            throw CsvError(where + "bytes that are not GB 18030 text");
        return;
    }
    if (!isUtf8(bytes, false))
        throw CsvError(where + "bytes that are not UTF-8 text");
    // Valid UTF-8 with a character GBK cannot hold is refused with the converter's message.
    if (const std::string problem = platform::utf8ToGbkProblem(bytes); !problem.empty())
        throw CsvError(where + problem);
}

bool CsvReader::readRecord(std::vector<Field>& fields)
{
    // FieldStart: nothing read yet; Unquoted: plain bytes; Quoted: inside quotes; AfterQuote: a
    // closing quote was seen and only a delimiter or line end may follow.
    enum class State { FieldStart, Unquoted, Quoted, AfterQuote };
    for (;;) {
        fields.clear();
        // End of input ends reading only before a record starts; a final line without a line break
        // still yields its record.
        if (peek() < 0)
            return false;
        recordLine_ = line_;
        State state = State::FieldStart;
        Field field;
        // bytes counts every byte of the record, quotes and line breaks included, against
        // kMaxRecordBytes.
        std::size_t bytes = 0;
        auto endField = [&] {
            if (fields.size() >= kMaxFields)
                throw CsvError("line " + std::to_string(recordLine_) + ": more than " + std::to_string(kMaxFields)
                               + " fields");
            // Conversion happens per field, so under strict text the error names the exact field.
            field.text = toEngineText(std::move(field.text), fields.size() + 1);
            fields.push_back(std::move(field));
            field = Field{};
        };
        auto addToField = [&](int c) {
            if (field.text.size() >= kMaxValueBytes)
                throw CsvError("line " + std::to_string(recordLine_) + ", field " + std::to_string(fields.size() + 1)
                               + ": a value longer than " + std::to_string(kMaxValueBytes >> 20) + " MiB");
            field.text += static_cast<char>(c);
        };
        bool recordDone = false;
        while (!recordDone) {
            const int c = get();
            // This bounds memory for a quote left open in a large file before its end is reached.
            if (++bytes > kMaxRecordBytes)
                throw CsvError("line " + std::to_string(recordLine_) + ": a record longer than "
                               + std::to_string(kMaxRecordBytes >> 20) + " MiB (a quote left open?)");
            if (c == 0)
                throw CsvError("line " + std::to_string(line_) + ": not a text file (it contains NUL bytes)");
            // CR, LF or end of input ends a record outside quotes.
            const bool lineEnd = c == '\n' || c == '\r' || c < 0;
            switch (state) {
            case State::Quoted:
                if (c < 0)
                    throw CsvError("line " + std::to_string(recordLine_) + ": a quoted field is not closed");
                if (c == '"') {
                    // A doubled quote inside a quoted field is one literal quote, so "a""b" reads
                    // as a"b.
                    if (peek() == '"') {
                        get();
                        addToField('"');
                    } else {
                        state = State::AfterQuote;
                    }
                } else {
                    // Line breaks inside quotes belong to the value but still advance the line
                    // counter, so later errors name the right line; a lone CR is not counted.
                    if (c == '\n')
                        ++line_;
                    addToField(c);
                }
                // Quoted bytes bypass the delimiter and line-end handling below.
                continue;
            case State::FieldStart:
                if (c == '"') {
                    field.quoted = true;
                    state = State::Quoted;
                    continue;
                }
                // Any other first byte falls through and is handled as unquoted.
                break;
            case State::AfterQuote:
                // After a closing quote, as in "ab"c, anything but a delimiter or line end is an
                // error.
                if (c != delimiter_ && !lineEnd)
                    throw CsvError("line " + std::to_string(line_) + ": text after the closing quote of field "
                                   + std::to_string(fields.size() + 1));
                break;
            case State::Unquoted:
                break;
            }
            if (c == delimiter_) {
                endField();
                state = State::FieldStart;
            } else if (lineEnd) {
                // CRLF counts as one line end, as does a lone CR or LF.
                if (c == '\r' && peek() == '\n')
                    get();
                // End of input ends the last record without counting a line.
                if (c >= 0)
                    ++line_;
                endField();
                recordDone = true;
            } else {
                addToField(c);
                state = State::Unquoted;
            }
        }
        // An empty line reads as one empty unquoted field and is skipped; a line holding only ""
        // is a record with one empty text.
        const bool blank = fields.size() == 1 && !fields[0].quoted && fields[0].text.empty();
        if (!blank)
            return true;
    }
}

} // namespace data
