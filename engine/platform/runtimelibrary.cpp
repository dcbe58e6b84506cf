// Loading of a library at run time and lookup of its functions, with the reason
// it failed kept for the caller's error message.
#include "platform/runtimelibrary.h"

namespace platform {

RuntimeLibrary::RuntimeLibrary(const char* name, int version, const char* what)
    : library_(QString::fromLatin1(name), version), what_(what)
{
    // Never unloaded: the library may have started threads or registered exit handlers.
    library_.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library_.load())
        error_ = what_ + " cannot be loaded (" + library_.errorString().toStdString() + ")";
}

QFunctionPointer RuntimeLibrary::address(const char* symbol)
{
    if (!error_.empty())
        return nullptr;
    QFunctionPointer found = library_.resolve(symbol);
    if (!found)
        error_ = what_ + " " + library_.fileName().toStdString() + " has no function " + symbol;
    return found;
}

} // namespace platform
