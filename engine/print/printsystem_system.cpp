// The system's printing system is CUPS. A file of its own: the one place that
// names CUPS for the rest of the engine (see makeSystemPrintSystem).
#include "print/printsystem.h"
#include "print/printsystem_cups.h"

namespace print {

std::unique_ptr<PrintSystem> makeSystemPrintSystem()
{
    return std::make_unique<CupsPrintSystem>();
}

} // namespace print
