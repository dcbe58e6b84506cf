// The root of the errors the engine raises, and the platform layer's own.
// Every layer derives its error type from platform::Error, so a caller can
// tell "the engine refused" apart from failures of the standard library.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An index or count outside its list (scripts see it as ERangeError).
class RangeError : public Error {
public:
    using Error::Error;
};

} // namespace platform
