// Bold for faces that have none. Every canvas draws such a run the same way:
// the glyphs' own outlines filled and stroked with a pen a 24th of the size
// wide, which is what the PDF writer asks of the reader. Qt's rasteriser
// would embolden such faces itself, but only below 64 pixels and by growing
// the glyphs upward, so the same bold line came out light on a zoomed
// preview or a 300 dpi picture and different again on paper.
#pragma once

#include <QPainterPath>
#include <QRawFont>

#include <vector>

namespace graphics {

// The pen's width, as a share of the font's pixel size.
inline constexpr double kEmboldenPerEm = 1.0 / 24.0;

// Whether the face is bold itself (its header says so).
bool faceIsBold(const QRawFont& font);

// Whether glyphs of this font must be emboldened by the canvas: the font
// asks for bold and its face has none.
bool needsSyntheticBold(const QRawFont& font);

// The glyphs' outlines as the face has them (no emboldening of the font
// engine's), each moved to its position, at the font's size. Glyphs without
// an outline (blanks, a colour face's pictures) are left out and, when
// `bare` is given, their indexes added to it. The outlines of the face last
// asked for are kept for the thread.
QPainterPath glyphOutlines(const QRawFont& font, const quint32* glyphs, const QPointF* positions, int count,
                           std::vector<int>* bare = nullptr);

// Lets go of the kept outlines and their face (when a canvas ends: no font
// may outlive the application that made it).
void releaseGlyphOutlines();

} // namespace graphics
