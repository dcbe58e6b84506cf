// The text form of a report template (".kst"): the whole template stream —
// report options, pages, bands and objects with every stored field, pictures,
// the script, event bindings and the dictionary — in the object/property/end
// notation of the engine's form text, one property a line, so that templates
// can be reviewed, diffed, generated and edited without a designer.
// Conversions are lossless both ways: stream -> text -> stream gives the same
// bytes, text -> stream -> text the same text (once written by this writer).
#pragma once

#include "platform/error.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace templatetext {

// A text that is not a template, or a stream that cannot be written as text.
// line and column are 1-based (column in characters); 0 when the fault has
// no place in a text (a damaged stream).
class TemplateTextError : public platform::Error {
public:
    TemplateTextError(int line, int column, const std::string& message);
    int line() const { return line_; }
    int column() const { return column_; }
    const std::string& message() const { return message_; }
    // "NAME:LINE:COLUMN: message" (or "NAME: message" without a place).
    std::string located(std::string_view name) const;

private:
    int line_, column_;
    std::string message_;
};

// Largest text read: a template's text is a few megabytes at most, pictures
// included; beyond this the reader stops before holding it.
inline constexpr std::size_t kMaxTemplateText = 32u << 20;
// Most objects one template text may hold.
inline constexpr int kMaxTemplateObjects = 20000;

// The text of a template stream (engine text becomes UTF-8 here).
std::string templateToText(std::string_view stream);
// The template stream of a text (UTF-8; strings become engine text).
std::string textToTemplate(std::string_view text);

// Whether the bytes start like a template text ("object" after blanks and an
// optional byte-order mark); a template stream never does.
bool looksLikeTemplateText(std::string_view start);

// Lets the report component load template texts through its stream entry
// point. Called once at start-up by the programs.
void InstallTemplateText();

} // namespace templatetext
