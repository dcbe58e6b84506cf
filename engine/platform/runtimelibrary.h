// A system library loaded when it is first needed rather than at program start,
// so that processes which never use it neither map it nor what it pulls in.
#pragma once

#include <QLibrary>

#include <string>

namespace platform {

class RuntimeLibrary {
public:
    // Loads libNAME.so.VERSION; what names it in error messages ("the CUPS library").
    RuntimeLibrary(const char* name, int version, const char* what);
    RuntimeLibrary(const RuntimeLibrary&) = delete;
    RuntimeLibrary& operator=(const RuntimeLibrary&) = delete;

    // Points function at the library's symbol; a missing symbol makes the
    // library unusable (error() says which).
    template <class Function>
    void resolve(Function*& function, const char* symbol)
    {
        function = reinterpret_cast<Function*>(address(symbol));
    }

    // Empty when the library and every resolved symbol are there.
    const std::string& error() const { return error_; }

private:
    QFunctionPointer address(const char* symbol);

    QLibrary library_;
    std::string what_;
    std::string error_;
};

} // namespace platform
