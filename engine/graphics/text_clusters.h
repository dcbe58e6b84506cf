// Text whose glyphs depend on their neighbours (joining scripts, Indic
// conjuncts, combining marks, right-to-left runs) shaped as a whole by Qt's
// text layout and cut into clusters: the smallest groups of characters that
// own their glyphs, each placed as one piece.
#pragma once

#include <QFont>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <vector>

namespace graphics {

// The glyphs one font draws of a character or cluster, relative to its
// baseline origin.
struct GlyphPart {
    QRawFont font;
    std::vector<quint32> glyphs;
    std::vector<QPointF> positions;
    // Of a cluster's glyphs: the characters each stands for in the text
    // layer (empty: none; see shapeClusters).
    std::vector<QString> texts;
};

// Whether the character (one code point, UTF-16) takes its shape or its
// place from its neighbours, so that drawing characters one by one would
// show it wrongly.
bool needsContext(const QString& character);

// Whether `character` stays with the character before it, so that a line
// is never broken between them: combining marks, joiners, and whatever
// follows a virama (the Indic conjunct sign) or a joiner.
bool joinsPrevious(const QString& previous, const QString& character);

struct TextCluster {
    int firstCharacter = 0;  // logical index of its first character
    int characters = 1;
    QString text;  // its characters in logical order
    double width = 0;  // the shaper's advance of the whole cluster
    std::vector<GlyphPart> parts;  // relative to the cluster's left edge on the baseline
};

// Lines longer than this are shaped in pieces, and a run of combining marks
// is cut after this many (no script stacks more on one letter), so that the
// time and memory of a line stay bounded whatever its text.
inline constexpr int kMaxShapedCharacters = 512;
inline constexpr int kMaxMarksInCluster = 32;

// The clusters of the characters (each one code point) in visual order, as
// Qt's layout shapes them with `font` in a paragraph of the given direction.
// A cluster's characters are dealt to its glyphs in drawing order, one each
// and the rest to the last, so that reading the glyphs in that order gives
// the characters in logical order; glyphs beyond the characters get none.
std::vector<TextCluster> shapeClusters(const QFont& font, const std::vector<QString>& characters,
                                       bool rightToLeft);

} // namespace graphics
