// Calls of routines in shared libraries: loaded with the system's dynamic
// loader at each call, arguments passed as machine words in declaration order.
#include "script/unit.h"

#include "script/host_exports.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdint>

namespace {

using Word = std::intptr_t;

// Calls the routine through a pointer cast to a type taking as many Words as there are arguments,
// each passed as an intptr_t, and returns its Word result. The routine's real signature must match
// this word-by-word calling. With more than six arguments nothing is called and 0 comes back;
// callExternalRoutine rejects such counts first.
Word callWords(void* address, const std::vector<Word>& a)
{
    switch (a.size()) {
    case 0: return reinterpret_cast<Word (*)()>(address)();
    case 1: return reinterpret_cast<Word (*)(Word)>(address)(a[0]);
    case 2: return reinterpret_cast<Word (*)(Word, Word)>(address)(a[0], a[1]);
    case 3: return reinterpret_cast<Word (*)(Word, Word, Word)>(address)(a[0], a[1], a[2]);
    case 4: return reinterpret_cast<Word (*)(Word, Word, Word, Word)>(address)(a[0], a[1], a[2], a[3]);
    case 5: return reinterpret_cast<Word (*)(Word, Word, Word, Word, Word)>(address)(a[0], a[1], a[2], a[3], a[4]);
    case 6:
        return reinterpret_cast<Word (*)(Word, Word, Word, Word, Word, Word)>(address)(a[0], a[1], a[2], a[3], a[4],
                                                                                      a[5]);
    default: return 0;
    }
}

// Owns the handle from dlopen and closes it when callExternalRoutine leaves, whether it returns or
// throws. Every later step in that method can throw after the library is open.
struct Library {
    void* handle;
    ~Library()
    {
        const int saved = errno;  // the caller may want the routine's error value
        dlclose(handle);
        errno = saved;
    }
};

} // namespace

// Checks run in this order: host export, permission, loading, symbol lookup, result type and
// argument types. Then the arguments are marshalled into words, the routine is called,
// by-reference cells are copied back into args and the raw result is narrowed. The library is
// opened and closed again on every call.
Variant TKSInterpreterUnit::callExternalRoutine(const TKSInterpreterFunDesc& routine, TKSInterpreterArgs& args)
{
    constexpr int kMaxWords = 6;
    // System routines this platform lacks are answered by the host (no library is loaded).
    if (const TKSHostExport* host = FindHostExport(routine.library, routine.exportName)) {
        // Only the argument count is checked here; the host export gets args as they are.
        if (args.count != routine.paramCount)
            throw EKSInterpreterError(args.count < routine.paramCount ? kserr::NotEnoughParams : kserr::TooManyParams);
        return (*host)(args);
    }
    // Host exports are answered before this check, so they work even when external routines are
    // not allowed.
    if (!AllowExternalRoutines)
        throw EKSInterpreterError(kserr::AccessDenied, -1, "external routine " + routine.identifier);
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here rather than
    // during the call. RTLD_LOCAL keeps the library's symbols out of later lookups.
    void* handle = dlopen(routine.library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw EKSInterpreterError(kserr::LibraryLoad, -1, routine.library);
    Library library{handle};
    void* address = dlsym(handle, routine.exportName.c_str());
    if (!address)
        throw EKSInterpreterError(kserr::ProcAddress, -1, routine.identifier);

    const int resultType = routine.resultType;
    if (resultType != 0 && resultType != values::varSmallint && resultType != values::varInteger &&
        resultType != values::varBoolean)
        throw EKSInterpreterError(kserr::ResultType, -1, routine.identifier);
    // Both vectors are sized before any pointer into them is taken, so they never reallocate. The
    // c_str() pointers and &cells[k] passed to the routine stay valid until it returns.
    std::vector<std::string> texts(std::size_t(args.count));
    std::vector<int32_t> cells(std::size_t(args.count));
    std::vector<Word> words;
    if (args.count > kMaxWords)
        throw EKSInterpreterError(kserr::ArgumentType, -1, routine.identifier);
    for (int i = 0; i < args.count; ++i) {
        const std::size_t k = std::size_t(i);
        const int type = routine.paramTypes[k];
        const int base = type & ~kstype::VarParam;
        const Variant& value = args.values[k];
        // Smallint, Integer and Boolean are accepted by value or by reference; String is accepted
        // by value only.
        if (base != values::varSmallint && base != values::varInteger && base != values::varBoolean &&
            !(base == values::varString && !(type & kstype::VarParam)))
            throw EKSInterpreterError(kserr::ArgumentType, -1, routine.identifier);
        if (base == values::varString) {
            texts[k] = value.toString();
            words.push_back(reinterpret_cast<Word>(texts[k].c_str()));
            continue;
        }
        // Booleans become 0 or 1. Other values are converted and then held as a 32-bit integer
        // cell.
        cells[k] = base == values::varBoolean ? int32_t(value.toBool()) : convertToType(value, 3).toInteger();
        // By reference the routine gets the cell's address; by value it gets the cell widened to a
        // word, so -5 is passed as the Word -5.
        words.push_back((type & kstype::VarParam) ? reinterpret_cast<Word>(&cells[k]) : Word(cells[k]));
    }
    const Word raw = callWords(address, words);
    // Strings can never be by-reference, so only the integer cells are read back here. For a
    // Boolean parameter, any nonzero cell becomes true.
    for (int i = 0; i < args.count; ++i) {
        const int type = routine.paramTypes[std::size_t(i)];
        if (type & kstype::VarParam)
            args.values[std::size_t(i)] = (type & ~kstype::VarParam) == values::varBoolean
                                              ? Variant(cells[std::size_t(i)] != 0)
                                              : Variant(int(cells[std::size_t(i)]));
    }
    switch (resultType) {
    // Smallint keeps the low 16 bits, so raw 0x12345 gives 0x2345. Boolean looks only at the low
    // byte, so raw 0x100 gives false.
    case values::varSmallint: return Variant::fromSmallint(int16_t(raw));
    case values::varInteger: return Variant(int(int32_t(raw)));
    case values::varBoolean: return Variant((raw & 0xFF) != 0);
    default: return Variant::null();
    }
}
