// Metafile headers read and rewritten in place: an enhanced header's frame
// and description, a placeable header's box, units per inch and checksum.
#include "scriptlib/metafile_header.h"

#include "platform/qtext.h"
#include "script/error.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <limits>

namespace bind::metafile {

namespace {

// Offsets of the enhanced header (all 32-bit little-endian).
constexpr std::size_t kFrameLeft = 24, kFrameTop = 28, kFrameRight = 32, kFrameBottom = 36;
// The enhanced header keeps the description's length in UTF-16 units at offset 60 and its byte
// offset at 64. A header shorter than 88 bytes is not taken as enhanced, so every fixed-offset
// read stays inside the bytes.
constexpr std::size_t kDescriptionLength = 60, kDescriptionOffset = 64, kEnhancedHeader = 88;
// Offsets of the placeable header (16-bit little-endian).
constexpr std::size_t kBoxLeft = 6, kBoxTop = 8, kBoxRight = 10, kBoxBottom = 12, kInch = 14, kChecksum = 20;
// The checksum word at 20 ends the placeable header, so 22 bytes are needed before any of its
// fields are read.
constexpr std::size_t kPlaceableHeader = 22;

// Callers check the header size first; read32 itself does no bounds check.
std::uint32_t read32(std::string_view b, std::size_t at)
{
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

std::uint16_t read16(std::string_view b, std::size_t at)
{
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

void write32(std::string& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = char(v >> (8 * i) & 0xFF);
}

void write16(std::string& b, std::size_t at, std::uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

bool enhanced(std::string_view b)
{
    return b.size() >= kEnhancedHeader && read32(b, 0) == 1 && b.substr(40, 4) == " EMF";
}

// Only the four-byte placeable signature at the start is checked, plus enough length for the whole
// header.
bool placeable(std::string_view b) { return b.size() >= kPlaceableHeader && b.starts_with("\xD7\xCD\xC6\x9A"); }

// The placeable header's checksum: the XOR of its first ten words.
void resum(std::string& b)
{
    // The ten words at offsets 0, 2, ..., 18 are folded together. Every write to the box or the
    // inch must be followed by this, or the stored checksum no longer matches.
    std::uint16_t sum = 0;
    for (std::size_t at = 0; at < kChecksum; at += 2)
        sum ^= read16(b, at);
    write16(b, kChecksum, sum);
}

std::optional<int> extent(std::string_view b, bool horizontal)
{
    // The far edge minus the near edge as signed 32-bit values. For example, a frame from 100 to
    // 2200 gives 2100.
    if (enhanced(b))
        return int(std::int32_t(read32(b, horizontal ? kFrameRight : kFrameBottom)) -
                   std::int32_t(read32(b, horizontal ? kFrameLeft : kFrameTop)));
    // The inch test keeps the division below from dividing by zero.
    if (placeable(b) && read16(b, kInch) > 0) {
        const int units = std::int16_t(read16(b, horizontal ? kBoxRight : kBoxBottom)) -
                          std::int16_t(read16(b, horizontal ? kBoxLeft : kBoxTop));
        // Box units are converted to hundredths of a millimetre, at 2540 per inch. For example, a
        // box from 0 to 1440 at 1440 units per inch gives 1440 * 2540 / 1440 = 2540.
        return int(std::int64_t(units) * 2540 / read16(b, kInch));
    }
    return std::nullopt;
}

// Sets one side of the frame or box to `mm` hundredths of a millimetre.
void resize(std::string& b, bool horizontal, int mm)
{
    const char* side = horizontal ? "MMWidth" : "MMHeight";
    if (mm < 0)
        throw EKSHostError(std::string("TMetafile.") + side + " must not be negative");
    if (enhanced(b)) {
        // Only the right or bottom edge moves; the left or top stays put. The sum is formed in 64
        // bits, so the range test cannot itself overflow.
        const std::int64_t start = std::int32_t(read32(b, horizontal ? kFrameLeft : kFrameTop));
        if (start + mm > std::numeric_limits<std::int32_t>::max())
            throw EKSHostError(std::string("TMetafile.") + side + " is too large");
        write32(b, horizontal ? kFrameRight : kFrameBottom, std::uint32_t(std::int32_t(start + mm)));
        return;
    }
    // Hundredths of a millimetre become box units, rounded to nearest, since 1270 is half of 2540.
    // For example, mm = 2540 at 1440 units per inch gives (3657600 + 1270) / 2540 = 1440.
    const int units = int((std::int64_t(mm) * read16(b, kInch) + 1270) / 2540);
    const int start = std::int16_t(read16(b, horizontal ? kBoxLeft : kBoxTop));
    if (start + units > std::numeric_limits<std::int16_t>::max())
        throw EKSHostError(std::string("TMetafile.") + side + " is too large for the metafile's units per inch");
    write16(b, horizontal ? kBoxRight : kBoxBottom, std::uint16_t(std::int16_t(start + units)));
    // The box changed, so the checksum is recomputed.
    resum(b);
}

// Part `index` (0: creator, 1: title) of the enhanced description.
std::string descriptionPart(std::string_view b, int index)
{
    if (!enhanced(b))
        return {};
    const std::uint64_t count = read32(b, kDescriptionLength), offset = read32(b, kDescriptionOffset);
    // Count is in 16-bit units. Comparing it with the remaining bytes divided by two avoids
    // overflowing count * 2.
    if (count == 0 || offset >= b.size() || count > (b.size() - offset) / 2)
        return {};
    QString text(qsizetype(count), Qt::Uninitialized);
    for (std::uint64_t i = 0; i < count; ++i)
        text[qsizetype(i)] = QChar(read16(b, std::size_t(offset + 2 * i)));
    // Parts are separated by NUL characters, so part 0 is the creator and part 1 the title. An
    // index past the last part yields an empty string.
    const QStringList parts = text.split(QChar(0));
    return index < parts.size() ? platform::fromQString(parts[index]) : std::string();
}

} // namespace

// A placeable header with zero units per inch counts as unsized, because extent would divide by
// that value.
bool sized(std::string_view bytes) { return enhanced(bytes) || (placeable(bytes) && read16(bytes, kInch) > 0); }

std::optional<int> mmWidth(std::string_view bytes) { return extent(bytes, true); }
std::optional<int> mmHeight(std::string_view bytes) { return extent(bytes, false); }

std::string withMMSize(std::string bytes, std::optional<int> width, std::optional<int> height)
{
    // Both sides are checked up front, so neither is written when the header has no size. A throw
    // from the height side can still follow a width change, but only in this local copy.
    if (!sized(bytes))
        throw EKSHostError("TMetafile has no header to size: load an enhanced or placeable metafile first");
    if (width)
        resize(bytes, true, *width);
    if (height)
        resize(bytes, false, *height);
    return bytes;
}

int inch(std::string_view bytes) { return placeable(bytes) ? read16(bytes, kInch) : 0; }

std::string withInch(std::string bytes, int inch)
{
    if (!placeable(bytes))
        throw EKSHostError("TMetafile.Inch belongs to placeable Windows metafiles; this metafile has none");
    // 65535 is the largest value the 16-bit field can hold.
    if (inch <= 0 || inch > 0xFFFF)
        throw EKSHostError("TMetafile.Inch must be between 1 and 65535");
    write16(bytes, kInch, std::uint16_t(inch));
    resum(bytes);
    return bytes;
}

std::string createdBy(std::string_view bytes) { return descriptionPart(bytes, 0); }
std::string description(std::string_view bytes) { return descriptionPart(bytes, 1); }

} // namespace bind::metafile
