// Template files as the tool reads them: a template text (.kst) is converted
// into the template stream here, so that every command that takes a template
// takes its text too.
#pragma once

#include "streams/stream.h"

#include <memory>
#include <stdexcept>
#include <string>

// A template text with a fault: what() is "FILE:LINE:COLUMN: message". The
// tool prints it as it is and ends with status 2.
class TemplateInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file (UTF-8 path) as a stream: a template text as the template stream
// it describes, anything else as the file itself.
std::unique_ptr<streams::Stream> OpenTemplateInput(const std::string& path);

// The bytes of a file or, for "-", of standard input: a template text up to
// one byte beyond the largest text (so that its reader refuses a longer one
// with its place), anything else up to `streamLimit` bytes and one more.
std::string ReadTemplateBytes(const std::string& path, std::size_t streamLimit);
