// OutputFile: a temporary file beside the target (renamed onto it) or in the
// temporary folder (copied into a device or pipe), removed unless committed.
#include "platform/outputfile.h"

#include "platform/diskpath.h"
#include "platform/fileerror.h"
#include "platform/partfiles.h"
#include "platform/qtext.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Links are followed this deep, as the system does.
constexpr int kMaxLinkDepth = 40;

// The permissions a newly created file gets: 0666 less the umask, read from
// the process status (umask() itself would have to change it to read it).
mode_t newFileMode()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return 0666 & ~mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 0644;
}

std::string folderOf(const std::string& name)
{
    const std::size_t slash = name.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

// A link the system would not follow for us (fs.protected_symlinks): one in a
// sticky folder that anybody may write to, made by neither us nor the
// folder's owner. Following it would let another user aim our output at any
// file we may write.
bool forbiddenLink(const std::string& name, const struct stat& link)
{
    struct stat folder {};
    if (::stat(folderOf(name).c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return shared && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid;
}

// The file a name finally stands for, links followed as open() follows them,
// even to a name that does not exist yet; false, with the reason, for a loop
// or a link the system would refuse to follow.
bool resolveTarget(std::string name, std::string& target, std::string& reason)
{
    for (int depth = 0;; ++depth) {
        struct stat link {};
        if (::lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            target = name;
            return true;
        }
        if (depth == kMaxLinkDepth) {
            reason = std::strerror(ELOOP);
            return false;
        }
        if (forbiddenLink(name, link)) {
            reason = "it is a link another user made in a shared folder";
            return false;
        }
        char to[PATH_MAX];
        const ssize_t length = ::readlink(name.c_str(), to, sizeof to);
        if (length < 0 || length == ssize_t(sizeof to)) {
            reason = std::strerror(length < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        const std::string linked(to, std::size_t(length));
        name = linked.front() == '/' ? linked : folderOf(name) + "/" + linked;
    }
}

bool writeAll(int fd, const char* bytes, qint64 n)
{
    while (n > 0) {
        const ssize_t put = ::write(fd, bytes, std::size_t(n));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        n -= put;
    }
    return true;
}

// A new file from a pattern ending in XXXXXX, open for writing and reading;
// -1 with errno set when none could be made. Names are bytes throughout, so a
// name that is no UTF-8 is used as it is.
int makeTemporary(std::string& pattern)
{
    return ::mkostemp(pattern.data(), O_CLOEXEC);
}

// The bytes of one file into another descriptor; false with errno set.
bool copyInto(const std::string& from, int to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    char buffer[65536];
    bool copied = true;
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        if (!writeAll(to, buffer, got)) {
            copied = false;
            break;
        }
    }
    const int error = errno;
    ::close(in);
    errno = error;
    return copied;
}

} // namespace

struct OutputFile::Impl {
    // Open while written; destroyed (closing the descriptor, keeping the
    // file) once finished.
    std::unique_ptr<QFile> temporary;
    std::string temporaryName;  // empty until created
    std::unique_ptr<PartFileMark> mark;  // of temporaryName, until committed or removed
    std::string target;   // the regular file renamed onto, or the special file written into
    bool special = false;  // target is a character device or a pipe
    mode_t mode = 0;
    bool finished = false, committed = false;
};

OutputFile::OutputFile(std::string_view path) : impl_(std::make_unique<Impl>()), path_(path) {}

OutputFile::~OutputFile()
{
    impl_->temporary.reset();
    if (!impl_->temporaryName.empty() && !impl_->committed)
        ::unlink(impl_->temporaryName.c_str());
    impl_->mark.reset();
}

bool OutputFile::fail(const std::string& reason)
{
    reason_ = reason;
    error_ = "The file \"" + path_ + "\" cannot be written: " + reason;
    impl_->temporary.reset();
    if (!impl_->temporaryName.empty())
        ::unlink(impl_->temporaryName.c_str());
    impl_->temporaryName.clear();
    impl_->mark.reset();
    return false;
}

bool OutputFile::open()
{
    const std::string name = diskPathText(path_);
    std::string target, refusal;
    if (!resolveTarget(name, target, refusal))
        return fail(refusal);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return fail(std::strerror(errno));
    if (exists) {
        if (S_ISDIR(st.st_mode))
            return fail("it is a folder");
        impl_->special = S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode);
        if (!impl_->special && !S_ISREG(st.st_mode))
            return fail("it is neither a regular file nor a device or pipe that can be written to");
        if (::access(target.c_str(), W_OK) != 0)
            return fail(std::strerror(errno));
        impl_->mode = st.st_mode & 07777;
    } else {
        impl_->mode = newFileMode();
    }
    impl_->target = impl_->special ? name : target;
    // Beside the target, so the rename stays on one file system; a special
    // file's bytes wait in the temporary folder.
    std::string pattern = impl_->special ? QFile::encodeName(QDir::tempPath()).toStdString() + "/tabellomatics-out-XXXXXX"
                                         : impl_->target + ".XXXXXX";
    const int fd = makeTemporary(pattern);
    if (fd < 0)
        return fail(std::strerror(errno));
    impl_->temporaryName = pattern;
    impl_->mark = std::make_unique<PartFileMark>(pattern);
    impl_->temporary = std::make_unique<QFile>();
    if (!impl_->temporary->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(fromQString(impl_->temporary->errorString()));
    }
    return true;
}

QFileDevice& OutputFile::device()
{
    return *impl_->temporary;
}

bool OutputFile::writeWhole(std::string_view bytes)
{
    if (!open())
        return false;
    errno = 0;
    if (device().write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        return fail(fileErrorText(device(), errno));
    return commit();
}

bool OutputFile::finish()
{
    if (impl_->finished)
        return !impl_->temporaryName.empty();
    if (!impl_->temporary)
        return false;
    impl_->finished = true;
    QFile& file = *impl_->temporary;
    errno = 0;
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return fail(fileErrorText(file, errno));
    if (::fsync(file.handle()) != 0)
        return fail(std::strerror(errno));
    impl_->temporary.reset();
    return true;
}

bool OutputFile::copyToSpecial()
{
    // Not waiting for a pipe nobody reads: that would hang until killed.
    const int fd = ::open(impl_->target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fail(errno == ENXIO ? std::string("no program reads from the pipe") : std::strerror(errno));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // the writes wait for the reader
    const bool written = copyInto(impl_->temporaryName, fd);
    const std::string reason = written ? std::string() : std::string(std::strerror(errno));
    ::close(fd);
    if (!written)
        return fail(reason);
    ::unlink(impl_->temporaryName.c_str());
    impl_->mark.reset();
    return true;
}

bool OutputFile::renameOntoTarget()
{
    const char* from = impl_->temporaryName.c_str();
    if (::chmod(from, impl_->mode) != 0 || ::rename(from, impl_->target.c_str()) != 0)
        return fail(std::strerror(errno));
    impl_->committed = true;
    impl_->mark.reset();
    return true;
}

bool OutputFile::commit()
{
    if (impl_->committed)
        return true;
    if (!finish())
        return false;
    if (!impl_->special)
        return renameOntoTarget();
    if (!copyToSpecial())
        return false;
    impl_->committed = true;
    return true;
}

bool OutputFile::keepOlderTarget(std::string& kept)
{
    kept.clear();
    const std::string& target = impl_->target;
    if (::access(target.c_str(), F_OK) != 0)
        return true;
    std::string name = target + ".old-XXXXXX";
    const int fd = makeTemporary(name);
    if (fd < 0)
        return fail(std::strerror(errno));
    bool copied = ::unlink(name.c_str()) == 0 && ::link(target.c_str(), name.c_str()) == 0;
    if (!copied) {
        // No second links here: a copy then, into a file made anew under the name.
        ::close(fd);
        const int again = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        copied = again >= 0 && copyInto(target, again);
        if (again >= 0)
            ::close(again);
        if (!copied)
            ::unlink(name.c_str());
    } else {
        ::close(fd);
    }
    if (!copied)
        return fail("the older file cannot be kept until all files are written");
    kept = name;
    return true;
}

OutputFile* OutputFile::commitAll(const std::vector<OutputFile*>& files)
{
    for (OutputFile* file : files)
        if (!file->finish())
            return file;
    struct Replaced {
        OutputFile* file;
        std::string kept;
        std::unique_ptr<PartFileMark> mark;
    };
    std::vector<Replaced> replaced;
    OutputFile* failed = nullptr;
    for (OutputFile* file : files) {
        if (file->impl_->special || file->impl_->committed)
            continue;
        Replaced r{file, {}, nullptr};
        if (!file->keepOlderTarget(r.kept)) {
            failed = file;
            break;
        }
        if (!r.kept.empty())
            r.mark = std::make_unique<PartFileMark>(r.kept);
        if (!file->renameOntoTarget()) {
            if (!r.kept.empty())
                ::unlink(r.kept.c_str());  // its target is still the older file
            failed = file;
            break;
        }
        replaced.push_back(std::move(r));
    }
    for (Replaced& r : replaced) {
        const std::string& target = r.file->impl_->target;
        if (failed && !r.kept.empty())
            ::rename(r.kept.c_str(), target.c_str());
        else if (failed)
            ::unlink(target.c_str());
        else if (!r.kept.empty())
            ::unlink(r.kept.c_str());
    }
    if (failed)
        return failed;
    for (OutputFile* file : files)
        if (file->impl_->special && !file->commit())
            return file;
    return nullptr;
}

} // namespace platform
