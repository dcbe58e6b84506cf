// PNG output of an off-screen canvas into an output file whose commit the
// caller chooses (several files that appear together).
#pragma once

#include "graphics/image_canvas.h"

namespace platform {
class OutputFile;
}

namespace graphics {

// Writes the canvas's picture into an opened output and finishes it; false on
// a write error. savePng is this with the output opened and committed.
bool writePng(const ImageCanvas& canvas, platform::OutputFile& output);

} // namespace graphics
