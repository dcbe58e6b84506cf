// The temporary page store: finished prepared pages beyond the in-memory
// budget are written here and read back when they are touched again, so
// that a report's memory does not grow with its page count.
#pragma once

#include <QTemporaryFile>

#include <cstdint>
#include <string>
#include <string_view>

class TKSPageStore {
public:
    struct Slot {
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
    };

    // What the store may hold: beyond it a report (endless data, a script that
    // keeps adding pages) ends with a message of its own instead of filling
    // the temporary folder's disk first.
    static constexpr std::uint64_t kMaxBytes = std::uint64_t(16) << 30;

    // The file is made (exclusively, in the temporary folder) on the first
    // write and removed with the object.
    explicit TKSPageStore(std::uint64_t maxBytes = kMaxBytes) : maxBytes_(maxBytes) {}
    TKSPageStore(const TKSPageStore&) = delete;
    TKSPageStore& operator=(const TKSPageStore&) = delete;

    // Appends the bytes; EKSReportError when the file cannot be written or
    // would grow beyond its limit.
    Slot Write(std::string_view bytes);
    // The bytes of a slot; EKSReportError when they cannot be read back.
    std::string Read(const Slot& slot);
    // Bytes written so far (slots of rewritten pages are not reused).
    std::uint64_t Size() const { return size_; }
    // The file's path; empty before the first write.
    QString FileName() const { return open_ ? file_.fileName() : QString(); }

private:
    QTemporaryFile file_;
    bool open_ = false;
    std::uint64_t size_ = 0;
    std::uint64_t maxBytes_;
};
