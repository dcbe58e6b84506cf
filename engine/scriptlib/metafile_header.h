// The header fields of metafile files that TMetafile shows: the frame in
// hundredths of a millimetre, units per inch, and the description texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bind::metafile {

// Enhanced metafiles (" EMF" header) and placeable Windows metafiles have a
// size; other bytes have none.
bool sized(std::string_view bytes);

// The size in hundredths of a millimetre; nothing without a sized header.
std::optional<int> mmWidth(std::string_view bytes);
std::optional<int> mmHeight(std::string_view bytes);
// The bytes with the frame (or box) resized from its top-left corner;
// EKSHostError when the header has no size or the size does not fit it.
std::string withMMSize(std::string bytes, std::optional<int> width, std::optional<int> height);

// Units per inch of a placeable Windows metafile; 0 for other metafiles.
int inch(std::string_view bytes);
// EKSHostError unless the bytes are a placeable Windows metafile and inch > 0.
std::string withInch(std::string bytes, int inch);

// The enhanced header's description: "creator\0title\0\0", as engine text;
// empty for other metafiles.
std::string createdBy(std::string_view bytes);
std::string description(std::string_view bytes);

} // namespace bind::metafile
