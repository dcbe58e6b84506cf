// The characters behind drawn glyphs, per font face, in the order a paint
// engine meets them: what a PDF writer needs to name the text of glyphs it
// cannot map back to a character itself (Qt's: those beyond U+FFFF).
#pragma once

#include <QList>
#include <QRawFont>
#include <QString>

#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class GlyphLog {
public:
    struct Face {
        std::string postscriptName;
        QRawFont font;                           // one size of the face, for checks against its cmap
        std::vector<quint32> order{0};           // distinct glyphs by first use; glyph 0 first, as subsets number them
        std::unordered_map<quint32, std::size_t> position{{0, 0}};  // glyph -> its index in order
        std::unordered_map<quint32, QString> text;  // the character a glyph was drawn for
    };

    // Glyphs drawn, in order, for one character (its text goes with the first).
    void add(const QRawFont& font, const QList<quint32>& glyphs, const QString& text);
    const std::vector<Face>& faces() const { return faces_; }

private:
    Face& faceOf(const QRawFont& font);

    std::vector<std::pair<QRawFont, std::size_t>> seen_;  // each raw font met -> index in faces_
    std::vector<Face> faces_;
};

// The PostScript name of a font (name record 6); empty when it has none.
std::string postscriptNameOf(const QRawFont& font);

} // namespace platform
