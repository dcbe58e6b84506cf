// The process's printing system: the system's (CUPS) unless a test or a
// program put another in its place.
#include "print/printsystem.h"

#include <mutex>

namespace print {
namespace {

std::mutex systemMutex;
unsigned replacements = 0;

std::unique_ptr<PrintSystem>& current()
{
    static std::unique_ptr<PrintSystem> system;
    return system;
}

} // namespace

PrintSystem& printSystem()
{
    std::lock_guard lock(systemMutex);
    if (!current())
        current() = makeSystemPrintSystem();
    return *current();
}

std::unique_ptr<PrintSystem> setPrintSystem(std::unique_ptr<PrintSystem> system)
{
    std::lock_guard lock(systemMutex);
    std::unique_ptr<PrintSystem> previous = std::move(current());
    current() = std::move(system);
    ++replacements;
    return previous;
}

unsigned printSystemGeneration()
{
    std::lock_guard lock(systemMutex);
    return replacements;
}

} // namespace print
