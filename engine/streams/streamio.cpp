// Binary primitives: strings, text blocks and patched end positions.
#include "streams/streamio.h"

#include "platform/gbk.h"
#include "values/textutil.h"

#include <limits>

namespace {

// The longest prefix of at most `limit` bytes that does not split a character.
std::size_t cutOnCharBoundary(std::string_view text, std::size_t limit)
{
    // Walks whole characters from the start and stops before the first one that would end past
    // limit, so a character straddling the limit is dropped entirely; e.g. limit 3 over characters
    // of 1, 2 and 2 bytes gives 3.
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t next = pos + platform::charLength(text, pos);
        if (next > limit)
            break;
        pos = next;
    }
    return pos;
}

} // namespace

std::string readString(streams::Stream& s)
{
    // The count is an unsigned 16-bit Word, so a stored string holds 0 to 65535 bytes; readExact
    // throws StreamError on a short stream rather than returning a partly filled string.
    const std::uint16_t count = readWord(s);
    std::string text(count, '\0');
    s.readExact(text.data(), count);
    return text;
}

void writeString(streams::Stream& s, std::string_view text)
{
    // Only text over the limit is cut, and only at a character boundary, so the kept length may
    // fall a byte short of kMaxStoredStringLength and the cast below never wraps.
    if (text.size() > kMaxStoredStringLength)
        text = text.substr(0, cutOnCharBoundary(text, kMaxStoredStringLength));
    writeWord(s, static_cast<std::uint16_t>(text.size()));
    s.write(text.data(), text.size());
}

std::vector<std::string> readTextBlock(streams::Stream& s)
{
    // A count of 0 or less gives no lines rather than an error, and the check against remaining()
    // is done in 64 bits.
    const std::int32_t count = readInteger(s);
    if (count <= 0)
        return {};
    // Check before allocating: a damaged count must not reserve gigabytes.
    if (count > s.remaining())
        throw streams::StreamError("Stream read error: text block of " + std::to_string(count)
                                    + " bytes at position " + std::to_string(s.position())
                                    + ", " + std::to_string(s.remaining()) + " available");
    std::string text(static_cast<std::size_t>(count), '\0');
    s.readExact(text.data(), text.size());
    return splitLines(text);
}

void writeTextBlock(streams::Stream& s, const std::vector<std::string>& lines)
{
    const std::string text = joinLines(lines);
    // The count is stored as a signed Integer, so a joined text over 2147483647 bytes cannot be
    // framed and is refused before anything is written.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw streams::StreamError("Stream write error: text block too large");
    writeInteger(s, static_cast<std::int32_t>(text.size()));
    s.write(text.data(), text.size());
}

std::int64_t writeEndPositionPlaceholder(streams::Stream& s)
{
    // The returned offset is where four zero bytes start; hand it to patchEndPosition once the
    // data behind it is written.
    const std::int64_t at = s.position();
    writeInteger(s, 0);
    return at;
}

void patchEndPosition(streams::Stream& s, std::int64_t at)
{
    // The end is the position after the data; e.g. a placeholder at 10 followed by 20 bytes of
    // data gives 34.
    const std::int64_t end = s.position();
    if (end > std::numeric_limits<std::int32_t>::max())
        throw streams::StreamError("Stream write error: end position beyond 2 GB");
    s.seek(at);
    writeInteger(s, static_cast<std::int32_t>(end));
    // Writing resumes at the stream's end, not at the saved end position; the two differ only when
    // bytes already lay beyond the written data.
    s.seekToEnd();
}
