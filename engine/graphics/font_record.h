// The Font primitive of stored engine structures (templates, prepared pages):
// a font's face, size, style, colour and character set.
#pragma once

#include "graphics/font.h"
#include "streams/stream.h"

// Face name, Integer size (negative: character height in pixels, else points),
// Word style bits (bit 0 italic, bit 1 bold, bit 2 underline, bit 3 strike-out),
// Colour, Word character set. Writers store the size as a pixel height at 96
// pixels per inch, the resolution readers assume.
void readFont(streams::Stream& s, graphics::Font& font);
void writeFont(streams::Stream& s, const graphics::Font& font);
