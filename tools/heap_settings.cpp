// A report of many pages builds each page's objects, writes them out and
// frees them all before the next page. With the C library's defaults the
// freed top of the heap (more than 128 KB) is handed back to the system
// and asked for again a moment later: two system calls a page, hundreds of
// thousands over a long report, and the run's time per row grows with its
// length. A page's storage is the same size every time, so keeping it is
// what every run wants; the peak stays what the largest page needs.
#include "heap_settings.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace {

// Larger than any page's objects and streams, small beside the memory a
// machine that runs reports has: the heap keeps up to this much free at its
// top, and blocks below it come from the heap rather than from a mapping of
// their own that would be unmapped again when the page is freed.
constexpr int kKeptFreeBytes = 64 * 1024 * 1024;
constexpr int kOwnMappingFromBytes = 4 * 1024 * 1024;

} // namespace

void KeepHeapForTheRun()
{
#if defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD)
    mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFromBytes);
#endif
}
