// The PDF file format's outer layer: numbered objects written one after the
// other into a device, streams deflated, and the cross-reference table and
// trailer at the end; plus the syntax of numbers, names and strings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

namespace documents {

// PDF syntax appended to a byte string. Numbers never depend on the locale.
namespace pdf {
void integer(std::string& out, long long value);
// At most `decimals` digits after the point, trailing zeros dropped.
void real(std::string& out, double value, int decimals = 3);
// A literal string "(...)" holding the bytes.
void literal(std::string& out, std::string_view bytes);
// A text string: UTF-16BE with byte order mark, as a hex string.
void textString(std::string& out, std::u16string_view text);
} // namespace pdf

// zlib-format streams of PDF content; one deflater reused for every stream of a
// document (setting a compressor up costs more than compressing a page).
class PdfDeflater {
public:
    explicit PdfDeflater(int level);
    ~PdfDeflater();
    PdfDeflater(const PdfDeflater&) = delete;
    PdfDeflater& operator=(const PdfDeflater&) = delete;
    std::string deflate(std::string_view bytes);

private:
    struct State;
    std::unique_ptr<State> state_;
};

class PdfFile {
public:
    // Writes the header; objects 1 to `reserved` are numbered for the caller
    // to write later (catalog, page tree, ...).
    PdfFile(QIODevice& device, int reserved);
    ~PdfFile();
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    // A number for an object written later.
    int reserve();
    // Writes "dictionary" as object `number` (a number reserve() handed out).
    void object(int number, std::string_view body);
    // A stream object: its dictionary entries (without Length and Filter),
    // its data deflated unless `plain`.
    void stream(int number, std::string_view entries, std::string_view data, bool plain = false);
    // Writes the cross-reference table and the trailer naming the catalog and
    // the document information; false when the device refused a write.
    bool finish(int catalog, int info);
    bool failed() const { return failed_; }
    // errno of the write that failed (0 when none did, or the system gave none).
    int systemError() const { return systemError_; }
    std::uint64_t size() const { return written_ + buffer_.size(); }

private:
    void write(std::string_view bytes);
    void beginObject(int number);
    void flush();

    QIODevice& device_;
    std::string buffer_;
    std::uint64_t written_ = 0;
    std::vector<std::uint64_t> offsets_;  // by object number - 1; 0 = not written
    PdfDeflater deflater_;
    bool failed_ = false;
    int systemError_ = 0;
};

} // namespace documents
