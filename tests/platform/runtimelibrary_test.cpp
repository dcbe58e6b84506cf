// Libraries opened at run time: a missing library or function is a message
// naming it, never a null function called later.
#include "platform/runtimelibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Compress = unsigned long (*)(unsigned long, const unsigned char*, unsigned);

// Each case builds a fresh RuntimeLibrary from a library name, a version number and a description,
// then resolves one function. The error text must contain the expected fragment and is empty
// exactly when the function was found; the empty fragment in the first case matches any text, so
// only the emptiness check applies there.
TEST(RuntimeLibrary, LoadsAndResolvesOrSaysWhatIsMissing)
{
    struct Case {
        const char* library;
        int version;
        const char* symbol;
        bool found;
        const char* errorHas;
    };
    const Case cases[] = {
        {"z", 1, "crc32", true, ""},
        {"z", 1, "no_such_function", false, "has no function no_such_function"},
        {"tk-no-such-library", 7, "crc32", false, "the test library cannot be loaded"},
    };
    for (const Case& c : cases) {
        platform::RuntimeLibrary library(c.library, c.version, "the test library");
        Compress function = nullptr;
        library.resolve(function, c.symbol);
        EXPECT_EQ(function != nullptr, c.found) << c.library << " " << c.symbol;
        EXPECT_NE(library.error().find(c.errorHas), std::string::npos) << library.error();
        EXPECT_EQ(library.error().empty(), c.found) << library.error();
        // Only a resolved pointer is called, and comparing its result for the one-byte input "a"
        // against a fixed value shows it reaches the real function.
        if (function) {
            EXPECT_EQ(function(0, reinterpret_cast<const unsigned char*>("a"), 1), 0xE8B7BE43UL);
        }
    }
}

// Resolving a missing function first makes the whole library unusable, so a later lookup of a
// function that does exist still leaves its pointer null, and the error keeps naming the first
// missing one.
TEST(RuntimeLibrary, AFailedLookupLeavesLaterLookupsUnresolved)
{
    platform::RuntimeLibrary library("z", 1, "the test library");
    Compress missing = nullptr, present = nullptr;
    library.resolve(missing, "no_such_function");
    library.resolve(present, "crc32");
    EXPECT_EQ(present, nullptr);  // the library is unusable once a function is missing
    EXPECT_NE(library.error().find("no_such_function"), std::string::npos);
}

} // namespace
