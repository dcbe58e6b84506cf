// The preview toolbar's glyphs: a strip of 19 images of 16 x 16 pixels,
// addressed by the indexes the toolbar table uses.
#pragma once

#include <QPixmap>

inline constexpr int kPreviewGlyphCount = 19;

// The glyph at index (0 .. 18); an empty pixmap outside the strip.
QPixmap PreviewGlyph(int index);
