// File handles of group SysUtils (FileOpen, FileRead, FileSeek, ...): small
// integers naming files a script opened, closed when its interpreter goes.
#include "scriptlib/bind_util.h"
#include "scriptlib/bindings.h"
#include "scriptlib/file_info.h"

#include "platform/diskpath.h"
#include "script/expression.h"
#include "script/memory_budget.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace bind;

constexpr const char* kUnit = "SysUtils";
// Open at once by one interpreter: a script that forgets to close files in a
// loop gets -1 from FileOpen instead of taking the process's descriptors.
constexpr int kMaxHandles = 64;
// What one FileRead takes from a pipe or device, whose size is unknown.
constexpr std::int64_t kStreamChunk = 64 * 1024;
// One FileRead never asks for more than this, whatever the count.
constexpr std::int64_t kMaxTransfer = std::int64_t(256) << 20;

// --- Sharing -----------------------------------------------------------------------------
// The share part of an open mode (bits 4..7) says what other openers of the
// same file may do: fmShareCompat and fmShareExclusive nothing, DenyWrite
// read, DenyRead write, DenyNone both. Enforced between the handles of this
// process (every interpreter's); other processes see ordinary open files.

struct Access {
    bool read = false, write = false;
};

struct SharedOpen {
    dev_t device;
    ino_t inode;
    Access access, shared;
};

std::mutex& sharingLock()
{
    static std::mutex lock;
    return lock;
}

std::map<long, SharedOpen>& openFiles()  // by serial of the open
{
    static std::map<long, SharedOpen> open;
    return open;
}

std::optional<Access> shareOf(int mode)
{
    switch ((mode & 0xF0) >> 4) {
    case 0:
    case 1: return Access{};
    case 2: return Access{true, false};
    case 3: return Access{false, true};
    case 4: return Access{true, true};
    default: return std::nullopt;
    }
}

bool conflicts(const SharedOpen& a, const SharedOpen& b)
{
    return (a.access.read && !b.shared.read) || (a.access.write && !b.shared.write) ||
           (b.access.read && !a.shared.read) || (b.access.write && !a.shared.write);
}

// Registers an open unless it conflicts with one already there; its serial or 0.
long admit(const SharedOpen& wanted)
{
    static long serial = 0;
    std::lock_guard guard(sharingLock());
    for (const auto& [id, other] : openFiles())
        if (other.device == wanted.device && other.inode == wanted.inode && conflicts(wanted, other))
            return 0;
    openFiles().emplace(++serial, wanted);
    return serial;
}

void release(long id)
{
    std::lock_guard guard(sharingLock());
    openFiles().erase(id);
}

// --- Handle tables --------------------------------------------------------------------

struct OpenFile {
    int fd = -1;
    long shareId = 0;
};

// One interpreter's open files. It is an object the interpreter holds as
// one it made, so that the interpreter's end deletes it (and closes the
// files); the script never gets a reference to it.
class HandleTable final : public objectmodel::Object {
public:
    explicit HandleTable(const TKSInterpreterExpression* owner) : owner_(owner) {}
    ~HandleTable() override;
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    // The handle of a newly opened file; -1 (and the file closed) when all are in use.
    int add(OpenFile file)
    {
        for (int i = 0; i < kMaxHandles; ++i)
            if (files_[std::size_t(i)].fd < 0) {
                files_[std::size_t(i)] = file;
                return i + 1;
            }
        closeFile(file);
        return -1;
    }
    // The descriptor of an open handle, or -1.
    int fd(int handle) const { return valid(handle) ? files_[std::size_t(handle - 1)].fd : -1; }
    void close(int handle)
    {
        if (!valid(handle))
            return;
        closeFile(files_[std::size_t(handle - 1)]);
        files_[std::size_t(handle - 1)] = OpenFile{};
    }

private:
    static bool valid(int handle) { return handle >= 1 && handle <= kMaxHandles; }
    static void closeFile(const OpenFile& file)
    {
        if (file.fd >= 0)
            ::close(file.fd);
        if (file.shareId)
            release(file.shareId);
    }

    const TKSInterpreterExpression* owner_;
    std::array<OpenFile, kMaxHandles> files_{};
};

std::map<const TKSInterpreterExpression*, HandleTable*>& tables()
{
    static std::map<const TKSInterpreterExpression*, HandleTable*> all;
    return all;
}

std::mutex& tablesLock()
{
    static std::mutex lock;
    return lock;
}

HandleTable::~HandleTable()
{
    for (int handle = 1; handle <= kMaxHandles; ++handle)
        close(handle);
    std::lock_guard guard(tablesLock());
    if (auto found = tables().find(owner_); found != tables().end() && found->second == this)
        tables().erase(found);
}

// The calling interpreter's table; made on first use when `make`.
HandleTable* tableOf(TKSInterpreterArgs& a, bool make)
{
    TKSInterpreterExpression* interpreter = a.interpreter;
    if (!interpreter)
        throw EKSHostError("File handles belong to a running script");
    {
        std::lock_guard guard(tablesLock());
        auto found = tables().find(interpreter);
        if (found != tables().end())
            return found->second;
    }
    if (!make)
        return nullptr;
    auto* table = new HandleTable(interpreter);
    {
        std::lock_guard guard(tablesLock());
        tables()[interpreter] = table;
    }
    interpreter->noteCreatedObject(table);
    return table;
}

int descriptor(TKSInterpreterArgs& a, int handle)
{
    HandleTable* table = tableOf(a, false);
    return table ? table->fd(handle) : -1;
}

// --- Opening -----------------------------------------------------------------------------

// Opens (or, when `create`, creates or empties) a file with the access of
// mode bits 0..1 and the sharing of bits 4..7; its handle or -1.
int openHandle(TKSInterpreterArgs& a, const std::string& name, int mode, bool create)
{
    const int accessBits = mode & 3;
    const std::optional<Access> shared = shareOf(mode);
    if (accessBits == 3 || !shared || (mode & ~0xF3))
        return -1;
    const Access access{accessBits != 1, accessBits != 0};
    HandleTable& table = *tableOf(a, true);  // first: making it may fail, an open file must not
    const int flags = (accessBits == 0 ? O_RDONLY : accessBits == 1 ? O_WRONLY : O_RDWR) | O_CLOEXEC |
                      (create ? O_CREAT : 0);
    const int fd = ::open(platform::diskPath(name).c_str(), flags, 0666);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    const long shareId = admit(SharedOpen{info.st_dev, info.st_ino, access, *shared});
    // Emptied only once no other handle's sharing forbids it.
    if (!shareId || (create && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        if (shareId)
            release(shareId);
        return -1;
    }
    return table.add(OpenFile{fd, shareId});
}

// --- Reading and writing -------------------------------------------------------------------

// Up to `count` bytes from the handle's position; nothing when it fails.
std::optional<std::string> readBytes(int fd, std::int64_t count)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    std::int64_t want = std::min(count, kMaxTransfer);
    if (S_ISREG(info.st_mode)) {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        want = std::min<std::int64_t>(want, std::max<std::int64_t>(0, info.st_size - (at < 0 ? 0 : at)));
    } else {
        want = std::min(want, kStreamChunk);
    }
    scriptmemory::require(want);
    std::string bytes(std::size_t(want), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    bytes.resize(got);
    return bytes;
}

std::int64_t writeBytes(int fd, std::string_view bytes)
{
    std::size_t put = 0;
    while (put < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return put ? std::int64_t(put) : -1;
        put += std::size_t(n);
    }
    return std::int64_t(put);
}

// --- Dates and attributes ------------------------------------------------------------------

int setFileDate(int fd, int fileDate)
{
    if (fd < 0)
        return EBADF;
    const std::optional<std::time_t> time = fileinfo::fileDateToTime(fileDate);
    if (!time)
        return EINVAL;
    const int accessMode = ::fcntl(fd, F_GETFL) & O_ACCMODE;
    if (accessMode == O_RDONLY)
        return EBADF;  // as on the original platform: a date is written through a handle that writes
    const struct timespec times[2] = {{0, UTIME_OMIT}, {*time, 0}};
    return ::futimens(fd, times) == 0 ? 0 : errno;
}

// Read-only is the owner's (and everyone's) write permission; hidden is a name
// starting with a dot, so it cannot be set or cleared here, nor can the
// system and volume bits, which have no counterpart: asking for them answers
// EINVAL. The archive bit has none either and is accepted as it is.
int setFileAttributes(const std::string& name, int attr)
{
    namespace fs = std::filesystem;
    const fs::path path = platform::diskPath(name);
    const int now = fileinfo::fileAttributes(path);
    if (now < 0)
        return ENOENT;
    if ((attr & fileinfo::faHidden) != (now & fileinfo::faHidden) ||
        (attr & (fileinfo::faSysFile | fileinfo::faVolumeID)))
        return EINVAL;
    std::error_code error;
    const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if (attr & fileinfo::faReadOnly)
        fs::permissions(path, writable, fs::perm_options::remove, error);
    else if (now & fileinfo::faReadOnly)
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, error);
    return error ? error.value() : 0;
}

std::int64_t seek(int fd, std::int64_t offset, int origin)
{
    if (fd < 0 || origin < 0 || origin > 2)
        return -1;
    const off_t at = ::lseek(fd, off_t(offset), origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END);
    return at < 0 ? -1 : std::int64_t(at);
}

Variant sizeValue(std::int64_t n) { return n >= INT32_MIN && n <= INT32_MAX ? Variant(int(n)) : Variant((long long)n); }

} // namespace

void registerSysUtilsHandleBindings(TKSInterpreterAdapter& r)
{
    const int var = kstype::VarParam;
    // FileOpen with a mode that writes may change the file: refused to
    // untrusted scripts, as TFileStream.Create is; reading is theirs.
    function(r, kUnit, "FileOpen", 2, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(openHandle(a, text(a, 0), integer(a, 1), false));
    }, {}, kHostCallOpensFile);
    // Created (or emptied) for reading and writing, not shared.
    function(r, kUnit, "FileCreate", 1, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(openHandle(a, text(a, 0), 2, true));
    }, {}, kHostCallChangesFiles);
    function(r, kUnit, "FileClose", 1, [](Variant&, TKSInterpreterArgs& a) {
        if (HandleTable* table = tableOf(a, false))
            table->close(integer(a, 0));
    });
    // The buffer is a script string: it receives the bytes read (as many as
    // the result says); -1 for a handle not open for reading or a negative count.
    function(r, kUnit, "FileRead", 3, [](Variant& v, TKSInterpreterArgs& a) {
        const int fd = descriptor(a, integer(a, 0));
        const std::int64_t count = a.arg(2).toInt64();
        const std::optional<std::string> bytes = fd < 0 || count < 0 ? std::nullopt : readBytes(fd, count);
        v = bytes ? sizeValue(std::int64_t(bytes->size())) : Variant(-1);
        if (bytes)
            setVar(a, 1, Variant(*bytes));
    }, {3, var, 3});
    // Writes the first `count` bytes of the buffer's text (all of it when shorter).
    function(r, kUnit, "FileWrite", 3, [](Variant& v, TKSInterpreterArgs& a) {
        const int fd = descriptor(a, integer(a, 0));
        const std::int64_t count = a.arg(2).toInt64();
        if (fd < 0 || count < 0) {
            v = Variant(-1);
            return;
        }
        const std::string bytes = text(a, 1);
        const auto n = std::size_t(std::min<std::int64_t>(count, std::int64_t(bytes.size())));
        v = sizeValue(writeBytes(fd, std::string_view(bytes).substr(0, n)));
    }, {}, kHostCallChangesFiles);
    function(r, kUnit, "FileSeek", 3, [](Variant& v, TKSInterpreterArgs& a) {
        v = sizeValue(seek(descriptor(a, integer(a, 0)), a.arg(1).toInt64(), integer(a, 2)));
    });
    function(r, kUnit, "FileGetDate", 1, [](Variant& v, TKSInterpreterArgs& a) {
        const int fd = descriptor(a, integer(a, 0));
        struct stat info {};
        const bool known = fd >= 0 && ::fstat(fd, &info) == 0;
        v = Variant(known ? fileinfo::toFileDate(fileinfo::localDateTime(info.st_mtime)) : -1);
    });
    // 0, or the system's error code (SysErrorMessage gives its text).
    function(r, kUnit, "FileSetDate", 2, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(setFileDate(descriptor(a, integer(a, 0)), integer(a, 1)));
    }, {}, kHostCallChangesFiles);
    function(r, kUnit, "FileSetAttr", 2, [](Variant& v, TKSInterpreterArgs& a) {
        v = Variant(setFileAttributes(text(a, 0), integer(a, 1)));
    }, {}, kHostCallChangesFiles);
}
