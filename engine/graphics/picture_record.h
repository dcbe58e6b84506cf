// The Picture primitive: kind Byte, Integer end position, the graphic's bytes.
// A reader always resumes at the end position, whatever it understood.
#pragma once

#include "graphics/graphic.h"
#include "streams/stream.h"

#include <memory>

// Kind 0 (and any graphic-less picture) writes no data.
void writePicture(streams::Stream& s, const graphics::Graphic* graphic);

// A graphic of the stored kind, or none for kind 0 and unknown kinds. Data
// that cannot be decoded is kept in the graphic. An end position before the
// data or past the stream's end is a StreamError.
std::unique_ptr<graphics::Graphic> readPicture(streams::Stream& s);
