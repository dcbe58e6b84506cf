// Files and folders a run is still writing: output files waiting for their
// commit, private temporary folders. A signal or a time limit ends the
// process without unwinding its stack, so the code that removes them on the
// normal paths never runs then; what is marked here is removed by
// removePartFiles(), which a signal handler may call.
#pragma once

#include <csignal>
#include <string_view>

namespace platform {

struct PartFileSlot;

// Marks a path (a file, or a folder whose files are marked as well) for the
// lifetime of this object; a path longer than the system allows is not
// marked. Destroying the mark forgets the path without removing it.
class PartFileMark {
public:
    enum class Kind { File, Folder };
    explicit PartFileMark(std::string_view path, Kind kind = Kind::File);
    ~PartFileMark();
    PartFileMark(const PartFileMark&) = delete;
    PartFileMark& operator=(const PartFileMark&) = delete;

private:
    PartFileSlot* slot_ = nullptr;
};

// Holds SIGINT, SIGTERM and SIGHUP back while it lives, so that a path made
// and then marked cannot be left behind by a signal arriving in between; a
// signal that came meanwhile is handled once it ends.
class PartFileSignalsHeld {
public:
    PartFileSignalsHeld();
    ~PartFileSignalsHeld();
    PartFileSignalsHeld(const PartFileSignalsHeld&) = delete;
    PartFileSignalsHeld& operator=(const PartFileSignalsHeld&) = delete;

private:
    sigset_t saved_;  // the thread's signal mask before
};

// Removes every marked file, then every marked folder that is empty by then.
// Makes only calls that are safe in a signal handler.
void removePartFiles() noexcept;

// SIGINT, SIGTERM and SIGHUP (unless ignored) remove the marked files first
// and then end the process as the signal would have.
void removePartFilesOnSignals();

// What those signal handlers call before they remove anything: output the run
// still holds back, which would be lost with the process. The call must be
// safe in a signal handler; nullptr for none. One at a time.
void setLastWordsOnSignal(void (*write)() noexcept);

} // namespace platform
