// The Picture primitive. The end position is patched in after the data so
// that readers can skip kinds and data they do not understand.
#include "graphics/picture_record.h"

#include "streams/streamio.h"

#include <string>

// Writes the kind Byte, an end-position placeholder, then the graphic's own bytes, and patches the
// placeholder last, once the data's length is known.
void writePicture(streams::Stream& s, const graphics::Graphic* graphic)
{
    // A null graphic is written as kind 0 with no data, so its end position equals the position
    // just after the placeholder.
    writeByte(s, graphic ? static_cast<std::uint8_t>(graphic->kind()) : 0);
    const std::int64_t endAt = writeEndPositionPlaceholder(s);
    if (graphic)
        graphic->saveToStream(s);
    patchEndPosition(s, endAt);
}

namespace {

bool knownKind(std::uint8_t kind)
{
    return kind >= static_cast<std::uint8_t>(graphics::GraphicKind::Bitmap)
        && kind <= static_cast<std::uint8_t>(graphics::GraphicKind::Jpeg);
}

} // namespace

std::unique_ptr<graphics::Graphic> readPicture(streams::Stream& s)
{
    const std::uint8_t kind = readByte(s);
    const std::int32_t end = readInteger(s);
    const std::int64_t start = s.position();
    // The end is checked before anything is allocated, so a damaged end cannot size the buffer:
    // with start 10 and size 100, an end of 5 or 120 throws with "outside 10..100".
    if (end < start || end > s.size())
        throw streams::StreamError("Stream read error: picture end position " + std::to_string(end)
                                    + " outside " + std::to_string(start) + ".."
                                    + std::to_string(s.size()));
    std::unique_ptr<graphics::Graphic> graphic;
    // Unknown kinds are not read at all; the seek below skips their bytes.
    if (knownKind(kind)) {
        std::string bytes(static_cast<std::size_t>(end - start), '\0');
        s.readExact(bytes.data(), bytes.size());
        graphic = std::make_unique<graphics::Graphic>(static_cast<graphics::GraphicKind>(kind));
        graphic->loadFromBytes(std::move(bytes));
    }
    // After readExact the stream already stands at end; for unknown kinds this seek is what moves
    // past the data.
    s.seek(end);
    return graphic;
}
