// The fonts of one PDF document: every face Qt draws with becomes one PDF
// font, embedded once at the end of the document with just the glyphs used
// and a map back to the text they show. TrueType faces are embedded as
// subsets of their font files; other faces as outlines (Type 3).
#pragma once

#include "documents/truetype_font.h"

#include <QFile>
#include <QRawFont>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace documents {

class PdfFile;

// One face in the document.
class PdfFace {
public:
    PdfFace(PdfFile& file, const QRawFont& font, std::string key);
    ~PdfFace();
    PdfFace(const PdfFace&) = delete;
    PdfFace& operator=(const PdfFace&) = delete;

    const std::string& key() const { return key_; }
    // Codes are two bytes (glyph numbers of the embedded subset) or, for
    // outline faces, one byte in one of several PDF fonts of 256 glyphs.
    bool twoByteCodes() const { return truetype_.has_value(); }
    struct Code {
        int font = 0;  // index into resourceNumbers()
        std::uint16_t code = 0;
    };
    struct GlyphInfo {
        Code code;
        double width = 0;  // advance in thousandths of the font size, as the document states it
        GlyphBox box;      // outline box in thousandths of the font size (y up)
        QString text;      // what the code shows in the text layer
    };
    // A glyph's code and measures for showing `text` (null: nothing, the
    // glyph continues the previous one's characters).
    const GlyphInfo& glyph(std::uint32_t glyph, const QString* text);
    // The glyph's advance in the face's design, in thousandths of the font size.
    double designAdvance(std::uint32_t glyph) const { return advanceOf(glyph); }
    // Whether the face itself is bold or italic (else Qt slants and
    // emboldens its glyphs when asked to).
    bool bold() const { return bold_; }
    bool italic() const { return italic_; }

    // Object numbers of the face's PDF fonts, in code-font order; a font's
    // resource name is "F" and its number.
    const std::vector<int>& objectNumbers() const { return objects_; }
    // Writes the font objects (after the last page).
    void write();

private:
    struct Glyph {
        std::uint32_t glyph = 0;
        QString text;
        double width = 0;
    };
    double advanceOf(std::uint32_t glyph) const;
    GlyphBox boxOf(std::uint32_t glyph) const;
    void writeTrueType();
    void writeOutlines();
    std::string toUnicode(std::size_t first, std::size_t count, bool twoBytes) const;
    std::string baseName() const;

    PdfFile& file_;
    std::string key_;
    QRawFont design_;  // the face at one pixel per font unit
    std::unique_ptr<QFile> fontFile_;  // mapped while the document is written
    std::optional<TrueTypeFont> truetype_;
    QString family_, style_;
    int unitsPerEm_ = 1000;
    bool bold_ = false, italic_ = false;
    std::vector<Glyph> glyphs_;  // by code: CID, or chunk * 256 + byte
    std::unordered_multimap<std::uint32_t, GlyphInfo> info_;  // a glyph's codes, one per text
    std::array<GlyphInfo*, 512> lowGlyphs_{};  // entries of info_ used last: Latin faces number their letters low
    std::vector<int> objects_;
};

// How the glyphs of a Qt font reach the document.
enum class FaceKind {
    Outlines,  // a face of its own: a TrueType subset or Type 3 outlines
    Bitmaps,   // colour bitmaps (emoji) without outlines: pictures
    StandIn,   // Qt's box for characters no installed face has: no font file, no names
};

class PdfFonts {
public:
    explicit PdfFonts(PdfFile& file) : file_(file) {}
    ~PdfFonts();

    // The face Qt draws a glyph run of this font with; null when the font
    // is not of the kind Outlines.
    PdfFace* face(const QRawFont& font, FaceKind& kind);
    // "/F1 12 0 R/F2 ..." for the resource dictionary.
    std::string resourceEntries() const;
    void write();

private:
    PdfFile& file_;
    std::vector<std::unique_ptr<PdfFace>> faces_;
    struct Known {
        QRawFont font;
        FaceKind kind;
        PdfFace* face;
    };
    std::vector<Known> recent_;  // sizes of a face are fonts of their own to Qt
};

} // namespace documents
