// How the tool's C library heap behaves over a long run.
#pragma once

// Keeps freed memory in the heap for the rest of the run instead of giving
// it back to the system after every page. Call once, before any work.
void KeepHeapForTheRun();
