// PdfFile: objects buffered into the device with their offsets kept for the
// cross-reference table; the number and string syntax; deflated streams.
#include "documents/pdf_file.h"

#include "platform/invariant.h"

#include <QIODevice>

#include <libdeflate.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <stdexcept>

namespace documents {

namespace pdf {

void integer(std::string& out, long long value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void real(std::string& out, double value, int decimals)
{
    static constexpr long long kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    decimals = std::clamp(decimals, 0, 7);
    const double scaled = value * double(kPowers[decimals]);
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9e15) {
        integer(out, 0);
        return;
    }
    // Whole units and the digits after the point, from one rounded integer.
    long long units = std::llround(scaled);
    if (units < 0) {
        out += '-';
        units = -units;
    }
    integer(out, units / kPowers[decimals]);
    long long fraction = units % kPowers[decimals];
    if (fraction == 0)
        return;
    int digits = decimals;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    char text[8];
    for (int i = digits - 1; i >= 0; --i, fraction /= 10)
        text[i] = char('0' + fraction % 10);
    out += '.';
    out.append(text, std::size_t(digits));
}

void literal(std::string& out, std::string_view bytes)
{
    out += '(';
    for (char c : bytes) {
        // Line ends inside literal strings are read as one newline: escaped.
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        if (c == '\r') {
            out += "\\r";
            continue;
        }
        out += c;
    }
    out += ')';
}

void textString(std::string& out, std::u16string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    out += "<FEFF";
    for (char16_t unit : text)
        for (int shift = 12; shift >= 0; shift -= 4)
            out += hex[(unit >> shift) & 15];
    out += '>';
}

} // namespace pdf

// libdeflate rather than zlib: a content stream is one whole buffer, and its
// whole-buffer compressor is about twice as fast at the same level.
struct PdfDeflater::State {
    libdeflate_compressor* compressor = nullptr;
};

PdfDeflater::PdfDeflater(int level) : state_(std::make_unique<State>())
{
    state_->compressor = libdeflate_alloc_compressor(level);
    if (!state_->compressor)
        throw std::runtime_error("PDF compression could not start");
}

PdfDeflater::~PdfDeflater()
{
    libdeflate_free_compressor(state_->compressor);
}

std::string PdfDeflater::deflate(std::string_view bytes)
{
    // The zlib format: what FlateDecode reads.
    std::string out(libdeflate_zlib_compress_bound(state_->compressor, bytes.size()), '\0');
    const std::size_t size =
        libdeflate_zlib_compress(state_->compressor, bytes.data(), bytes.size(), out.data(), out.size());
    if (size == 0)
        throw std::runtime_error("PDF compression failed");
    out.resize(size);
    return out;
}

namespace {

constexpr std::size_t kFlushBytes = 256 * 1024;
// Fastest deflate: content streams repeat their operators, so the first
// level already takes most of the bytes away, at a fraction of level 6's time.
constexpr int kDeflateLevel = 1;

} // namespace

PdfFile::PdfFile(QIODevice& device, int reserved)
    : device_(device), offsets_(std::size_t(reserved), 0), deflater_(kDeflateLevel)
{
    // The comment's bytes above 127 mark the file as binary for transfer programs.
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

PdfFile::~PdfFile() = default;

int PdfFile::reserve()
{
    offsets_.push_back(0);
    return int(offsets_.size());
}

// Notes where object `number` starts and writes its head.
void PdfFile::beginObject(int number)
{
    if (number < 1 || std::size_t(number) > offsets_.size())
        throw std::logic_error("PdfFile: object number not reserved");
    TK_INVARIANT(offsets_[std::size_t(number) - 1] == 0,
                 "a PDF object is written once: the cross-reference table would name only the last copy");
    offsets_[std::size_t(number) - 1] = size();
    std::string head;
    pdf::integer(head, number);
    head += " 0 obj\n";
    write(head);
}

void PdfFile::object(int number, std::string_view body)
{
    beginObject(number);
    write(body);
    write("\nendobj\n");
}

void PdfFile::stream(int number, std::string_view entries, std::string_view data, bool plain)
{
    const std::string packed = plain ? std::string() : deflater_.deflate(data);
    const std::string_view bytes = plain ? data : std::string_view(packed);
    std::string dictionary = "<<";
    dictionary += entries;
    dictionary += "/Length ";
    pdf::integer(dictionary, static_cast<long long>(bytes.size()));
    if (!plain)
        dictionary += "/Filter/FlateDecode";
    dictionary += ">>\nstream\n";
    beginObject(number);
    write(dictionary);
    write(bytes);
    write("\nendstream\nendobj\n");
}

bool PdfFile::finish(int catalog, int info)
{
    const std::uint64_t xref = size();
    std::string table = "xref\n0 ";
    pdf::integer(table, static_cast<long long>(offsets_.size() + 1));
    table += "\n0000000000 65535 f \n";
    char entry[24];
    for (std::uint64_t offset : offsets_) {
        // An object that was never written is listed free.
        std::snprintf(entry, sizeof entry, "%010llu %05d %c \n", static_cast<unsigned long long>(offset),
                      offset ? 0 : 65535, offset ? 'n' : 'f');
        table += entry;
    }
    table += "trailer\n<</Size ";
    pdf::integer(table, static_cast<long long>(offsets_.size() + 1));
    table += "/Root ";
    pdf::integer(table, catalog);
    table += " 0 R/Info ";
    pdf::integer(table, info);
    table += " 0 R>>\nstartxref\n";
    pdf::integer(table, static_cast<long long>(xref));
    table += "\n%%EOF\n";
    write(table);
    flush();
    return !failed_;
}

void PdfFile::write(std::string_view bytes)
{
    buffer_.append(bytes);
    if (buffer_.size() >= kFlushBytes)
        flush();
}

void PdfFile::flush()
{
    if (buffer_.empty())
        return;
    if (!failed_) {
        errno = 0;
        if (device_.write(buffer_.data(), qint64(buffer_.size())) != qint64(buffer_.size())) {
            failed_ = true;
            systemError_ = errno;
        }
    }
    written_ += buffer_.size();
    buffer_.clear();
}

} // namespace documents
