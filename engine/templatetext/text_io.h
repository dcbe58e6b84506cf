// The template text to and from the model.
#pragma once

#include "templatetext/model.h"

#include <string>
#include <string_view>

namespace templatetext {

inline constexpr int kAddInTypeCode = 100;

std::string writeTemplateText(const TemplateModel& model);
// TemplateTextError with the line and column of the first fault.
TemplateModel readTemplateText(std::string_view text);

// An ASCII identifier of the notation: a letter or '_', then letters, digits, '_'.
bool isIdentifier(std::string_view text);

} // namespace templatetext
