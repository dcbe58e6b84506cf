// Glyph outlines embedded in PDF files: the font's design, read without
// hinting (see design_outlines.cpp for why).
#pragma once

namespace documents {

// True when the libraries of this process load embedded glyphs through the
// program's own glyph loader (the loader is linked in and takes precedence).
bool designOutlinesInPdf();

} // namespace documents
