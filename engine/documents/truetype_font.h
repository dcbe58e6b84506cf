// A TrueType face read from its font file (one face of a collection): the
// tables a PDF needs, glyph metrics, and subsets holding only the used glyphs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace documents {

struct GlyphBox {
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // font units, y up
};

class TrueTypeFont {
public:
    // Reads the face at `faceIndex` of the font file bytes (which must stay
    // valid while the object lives); nothing when they hold no TrueType face
    // with glyph outlines (CFF and bitmap fonts, damaged files).
    static std::optional<TrueTypeFont> parse(std::string_view file, int faceIndex);

    int unitsPerEm() const { return unitsPerEm_; }
    int glyphCount() const { return glyphCount_; }
    // head: the 54 bytes that identify the face (checksum, dates, bounding box).
    std::string_view headTable() const { return head_; }
    bool bold() const { return (macStyle_ & 1) != 0; }
    bool italic() const { return (macStyle_ & 2) != 0; }
    bool fixedPitch() const { return fixedPitch_; }
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int capHeight() const { return capHeight_; }
    int italicAngle() const { return italicAngle_; }
    GlyphBox fontBox() const { return fontBox_; }

    int advance(std::uint32_t glyph) const;
    // The glyph's outline box; empty for glyphs without outline.
    GlyphBox box(std::uint32_t glyph) const;

    // A font file whose glyph i is glyphs[i] of this face (glyphs[0] is
    // taken as the face's .notdef), followed by the glyphs their composites
    // use. Hinting is left out: PDF viewers draw the design outlines.
    std::string subset(const std::vector<std::uint32_t>& glyphs) const;

private:
    std::string_view table(const char* tag) const;
    std::string_view glyphData(std::uint32_t glyph) const;

    std::string_view file_;
    struct Table {
        std::uint32_t tag;
        std::string_view bytes;
    };
    std::vector<Table> tables_;
    std::string_view head_, hhea_, maxp_, hmtx_, loca_, glyf_, post_;
    int unitsPerEm_ = 1000;
    int glyphCount_ = 0;
    int hMetrics_ = 0;
    bool longOffsets_ = false;
    int macStyle_ = 0;
    bool fixedPitch_ = false;
    int ascent_ = 0, descent_ = 0, capHeight_ = 0, italicAngle_ = 0;
    GlyphBox fontBox_;
};

} // namespace documents
