// Glyph outlines embedded in PDF files read as the font designed them: Qt's
// request for a glyph at its design size passes through here without hinting.
#include "documents/design_outlines.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <dlfcn.h>

// Qt embeds a glyph in a PDF file by loading it at the font's design size
// (one pixel per font unit) with hinting left on. Hinting at that size moves
// nothing useful, but for TrueType fonts without instructions (the CJK fonts
// this program uses) it starts FreeType's autohinter, which first reads about
// 140 reference glyphs scattered over the whole font file to find the
// script's blue zones: megabytes of a 20 MB font mapped for a few glyphs, and
// outlines that are no longer exactly the design. A glyph asked for at the
// design size without bitmaps is such a request; it is loaded unhinted.
//
// This definition takes the place of FreeType's for the libraries loaded
// with the program (the executable's symbols come first) and hands every
// call on to FreeType's own; FreeType's internal calls never come here.
extern "C" FT_Error FT_Load_Glyph(FT_Face face, FT_UInt glyphIndex, FT_Int32 loadFlags)
{
    using LoadGlyph = FT_Error (*)(FT_Face, FT_UInt, FT_Int32);
    static const auto freetypeLoadGlyph = reinterpret_cast<LoadGlyph>(dlsym(RTLD_NEXT, "FT_Load_Glyph"));
    if (!freetypeLoadGlyph)
        return FT_Err_Invalid_Library_Handle;
    const bool atDesignSize = face && face->size && face->units_per_EM != 0
                              && face->size->metrics.x_ppem == face->units_per_EM;
    if (loadFlags == FT_LOAD_NO_BITMAP && atDesignSize)
        loadFlags |= FT_LOAD_NO_HINTING;
    return freetypeLoadGlyph(face, glyphIndex, loadFlags);
}

namespace documents {

bool designOutlinesInPdf()
{
    return reinterpret_cast<void*>(dlsym(RTLD_DEFAULT, "FT_Load_Glyph")) == reinterpret_cast<void*>(&FT_Load_Glyph);
}

} // namespace documents
