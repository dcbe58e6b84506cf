// OutputFile: a temporary file beside the target (renamed onto it) or in the
// temporary folder (copied into a device or pipe), removed unless committed.
#include "platform/outputfile.h"

#include "platform/diskpath.h"
#include "platform/fileerror.h"
#include "platform/partfiles.h"
#include "platform/qtext.h"

#include <QDir>
#include <QTemporaryFile>

#include <cerrno>
#include <climits>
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

} // namespace

struct OutputFile::Impl {
    // Open while written; destroyed (closing the descriptor, keeping the
    // file) once finished, since QTemporaryFile::close() keeps it open.
    std::unique_ptr<QTemporaryFile> temporary;
    QString temporaryName;  // empty until created
    std::unique_ptr<PartFileMark> mark;  // of temporaryName, until committed or removed
    QString target;       // the regular file renamed onto, or the special file written into
    bool special = false;  // target is a character device or a pipe
    mode_t mode = 0;
    bool finished = false, committed = false;
};

OutputFile::OutputFile(std::string_view path) : impl_(std::make_unique<Impl>()), path_(path) {}

OutputFile::~OutputFile()
{
    impl_->temporary.reset();
    if (!impl_->temporaryName.isEmpty() && !impl_->committed)
        QFile::remove(impl_->temporaryName);
    impl_->mark.reset();
}

bool OutputFile::fail(const std::string& reason)
{
    reason_ = reason;
    error_ = "The file \"" + path_ + "\" cannot be written: " + reason;
    impl_->temporary.reset();
    if (!impl_->temporaryName.isEmpty())
        QFile::remove(impl_->temporaryName);
    impl_->temporaryName.clear();
    impl_->mark.reset();
    return false;
}

bool OutputFile::open()
{
    const QString name = QString::fromStdString(diskPathText(path_));
    std::string target, refusal;
    if (!resolveTarget(QFile::encodeName(name).toStdString(), target, refusal))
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
    impl_->target = impl_->special ? name : QFile::decodeName(QByteArray::fromStdString(target));
    // Beside the target, so the rename stays on one file system; a special
    // file's bytes wait in the temporary folder.
    const QString pattern = impl_->special ? QDir::tempPath() + QStringLiteral("/tabellomatics-out-XXXXXX")
                                           : impl_->target + QStringLiteral(".XXXXXX");
    impl_->temporary = std::make_unique<QTemporaryFile>(pattern);
    impl_->temporary->setAutoRemove(false);
    if (!impl_->temporary->open()) {
        const std::string reason = fromQString(impl_->temporary->errorString());
        impl_->temporary.reset();
        return fail(reason);
    }
    impl_->temporaryName = impl_->temporary->fileName();
    impl_->mark = std::make_unique<PartFileMark>(QFile::encodeName(impl_->temporaryName).toStdString());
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
        return !impl_->temporaryName.isEmpty();
    if (!impl_->temporary)
        return false;
    impl_->finished = true;
    QTemporaryFile& file = *impl_->temporary;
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
    const int fd = ::open(QFile::encodeName(impl_->target).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fail(errno == ENXIO ? std::string("no program reads from the pipe") : std::strerror(errno));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // the writes wait for the reader
    QFile file(impl_->temporaryName);
    bool written = file.open(QIODevice::ReadOnly);
    std::string reason = written ? std::string() : fromQString(file.errorString());
    char buffer[65536];
    while (written) {
        const qint64 got = file.read(buffer, sizeof buffer);
        if (got <= 0) {
            written = got == 0;
            break;
        }
        written = writeAll(fd, buffer, got);
        if (!written)
            reason = std::strerror(errno);
    }
    ::close(fd);
    file.close();
    if (!written)
        return fail(reason.empty() ? std::string("read error") : reason);
    QFile::remove(impl_->temporaryName);
    impl_->mark.reset();
    return true;
}

bool OutputFile::renameOntoTarget()
{
    const QByteArray from = QFile::encodeName(impl_->temporaryName);
    if (::chmod(from.constData(), impl_->mode) != 0
        || ::rename(from.constData(), QFile::encodeName(impl_->target).constData()) != 0)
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
    const QByteArray target = QFile::encodeName(impl_->target);
    if (::access(target.constData(), F_OK) != 0)
        return true;
    QTemporaryFile backup(impl_->target + QStringLiteral(".old-XXXXXX"));
    backup.setAutoRemove(false);
    if (!backup.open())
        return fail(fromQString(backup.errorString()));
    const std::string name = QFile::encodeName(backup.fileName()).toStdString();
    backup.close();
    bool copied = ::unlink(name.c_str()) == 0 && ::link(target.constData(), name.c_str()) == 0;
    if (!copied)  // no second links here: a copy then
        copied = QFile::copy(impl_->target, backup.fileName());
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
        const QByteArray target = QFile::encodeName(r.file->impl_->target);
        if (failed && !r.kept.empty())
            ::rename(r.kept.c_str(), target.constData());
        else if (failed)
            ::unlink(target.constData());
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
