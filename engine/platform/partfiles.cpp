// PartFileMark over a list of slots that only grows, so that a signal handler
// can walk it while the program marks and forgets paths; a slot's state says
// whether its path may be read.
#include "platform/partfiles.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>

#include <pthread.h>
#include <unistd.h>

namespace platform {

struct PartFileSlot {
    enum State : int { Free, Writing, Marked };
    std::atomic<int> state{Writing};
    PartFileMark::Kind kind = PartFileMark::Kind::File;
    char path[PATH_MAX] = {};
    PartFileSlot* next = nullptr;
};

namespace {

std::atomic<PartFileSlot*> slots{nullptr};
std::atomic<void (*)() noexcept> lastWords{nullptr};

PartFileSlot* claimSlot()
{
    for (PartFileSlot* s = slots.load(std::memory_order_acquire); s; s = s->next) {
        int expected = PartFileSlot::Free;
        if (s->state.compare_exchange_strong(expected, PartFileSlot::Writing, std::memory_order_acq_rel))
            return s;
    }
    auto* s = new PartFileSlot;  // never freed: a handler may be walking the list
    s->next = slots.load(std::memory_order_acquire);
    while (!slots.compare_exchange_weak(s->next, s, std::memory_order_acq_rel)) {
    }
    return s;
}

void removeAndEnd(int signal)
{
    if (void (*write)() noexcept = lastWords.load(std::memory_order_acquire))
        write();
    removePartFiles();
    std::signal(signal, SIG_DFL);
    std::raise(signal);  // delivered once this handler returns
}

} // namespace

PartFileMark::PartFileMark(std::string_view path, Kind kind)
{
    if (path.empty() || path.size() >= PATH_MAX || path.find('\0') != std::string_view::npos)
        return;
    slot_ = claimSlot();
    slot_->kind = kind;
    std::memcpy(slot_->path, path.data(), path.size());
    slot_->path[path.size()] = '\0';
    slot_->state.store(PartFileSlot::Marked, std::memory_order_release);
}

PartFileMark::~PartFileMark()
{
    if (slot_)
        slot_->state.store(PartFileSlot::Free, std::memory_order_release);
}

void removePartFiles() noexcept
{
    for (PartFileMark::Kind kind : {PartFileMark::Kind::File, PartFileMark::Kind::Folder}) {
        for (PartFileSlot* s = slots.load(std::memory_order_acquire); s; s = s->next) {
            if (s->state.load(std::memory_order_acquire) != PartFileSlot::Marked || s->kind != kind)
                continue;
            if (kind == PartFileMark::Kind::File)
                ::unlink(s->path);
            else
                ::rmdir(s->path);
        }
    }
}

void removePartFilesOnSignals()
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;  // a run started to ignore it (nohup, a background job) keeps doing so
        struct sigaction action {};
        action.sa_handler = removeAndEnd;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

void setLastWordsOnSignal(void (*write)() noexcept)
{
    lastWords.store(write, std::memory_order_release);
}

PartFileSignalsHeld::PartFileSignalsHeld()
{
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &saved_);
}

PartFileSignalsHeld::~PartFileSignalsHeld()
{
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

} // namespace platform
