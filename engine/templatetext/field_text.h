// Values of stored fields as the text gives them: numbers, names of
// enumeration values and constants, sets, strings, lines and pictures.
#pragma once

#include "templatetext/model.h"
#include "templatetext/schema.h"

#include <cstdint>
#include <string>

namespace objectmodel::formtext {
class Lexer;
}

namespace templatetext {

// 'text' ('+' 'text')*, as engine text.
std::string readStringValue(objectmodel::formtext::Lexer& lexer, const std::string& field);
// A number in the range of the stored type.
std::int64_t readNumberValue(objectmodel::formtext::Lexer& lexer, const std::string& field, FieldType type);
// Any value but a picture or event bindings, by the field's type.
void readFieldValue(objectmodel::formtext::Lexer& lexer, const Field& field, FieldValue& value);
// A picture (kind byte, data) the engine could not draw is refused.
void checkPicture(const std::string& field, const std::string& bytes, TextPosition at);

} // namespace templatetext
