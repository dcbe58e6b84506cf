// The template stream to and from the model.
#pragma once

#include "templatetext/model.h"

#include <string>
#include <string_view>

namespace templatetext {

// TemplateTextError for a stream that is no template, or whose records the
// text cannot hold as they are (damaged framing).
TemplateModel readTemplateStream(std::string_view bytes);
std::string writeTemplateStream(const TemplateModel& model);

} // namespace templatetext
