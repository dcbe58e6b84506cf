// Template texts (".kst") are read by a room above the core; it installs its
// reader here, so that the report's stream entry point takes a template text
// as it takes a template stream.
#pragma once

#include "streams/stream.h"

#include <functional>
#include <string>
#include <string_view>

// Whether bytes at the start of a stream begin a template text.
using TemplateTextProbe = std::function<bool(std::string_view start)>;
// The template stream a text (read from the stream's position) describes;
// platform::Error with the place and the fault ("LINE:COLUMN: message", engine
// text) when it describes none.
using TemplateTextReader = std::function<std::string(streams::Stream& text)>;

void SetTemplateTextReader(TemplateTextProbe probe, TemplateTextReader reader);

// Whether a reader is installed and the stream, from its position, holds a
// template text; the position is kept.
bool IsTemplateTextStream(streams::Stream& s);
// The template stream of the text at the stream's position.
std::string ReadTemplateText(streams::Stream& s);
