// OutputFile: a temporary file beside the target (renamed onto it) or in the
// temporary folder (copied into a device or pipe), removed unless committed.
#include "platform/outputfile.h"

#include "platform/diskpath.h"
#include "platform/qtext.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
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

// The file a name finally stands for: links resolved, even to a name that does not exist yet.
QString resolvedTarget(const QString& name)
{
    QFileInfo info(name);
    for (int depth = 0; depth < kMaxLinkDepth && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.filePath();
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
}

bool OutputFile::fail(const std::string& reason)
{
    reason_ = reason;
    error_ = "The file \"" + path_ + "\" cannot be written: " + reason;
    impl_->temporary.reset();
    if (!impl_->temporaryName.isEmpty())
        QFile::remove(impl_->temporaryName);
    impl_->temporaryName.clear();
    return false;
}

bool OutputFile::open()
{
    const QString name = QString::fromStdString(diskPathText(path_));
    struct stat st {};
    if (::stat(QFile::encodeName(name).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return fail("it is a folder");
        impl_->special = S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode);
        if (!impl_->special && !S_ISREG(st.st_mode))
            return fail("it is neither a regular file nor a device or pipe that can be written to");
        if (::access(QFile::encodeName(name).constData(), W_OK) != 0)
            return fail(std::strerror(errno));
        impl_->mode = st.st_mode & 07777;
    } else {
        impl_->mode = newFileMode();
    }
    impl_->target = impl_->special ? name : resolvedTarget(name);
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
    return true;
}

QFileDevice& OutputFile::device()
{
    return *impl_->temporary;
}

bool OutputFile::finish()
{
    if (impl_->finished)
        return !impl_->temporaryName.isEmpty();
    if (!impl_->temporary)
        return false;
    impl_->finished = true;
    QTemporaryFile& file = *impl_->temporary;
    const bool flushed = file.flush() && file.error() == QFileDevice::NoError && ::fsync(file.handle()) == 0;
    if (!flushed)
        return fail(file.error() == QFileDevice::NoError ? std::strerror(errno) : fromQString(file.errorString()));
    impl_->temporary.reset();
    return true;
}

bool OutputFile::copyToSpecial()
{
    const int fd = ::open(QFile::encodeName(impl_->target).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(std::strerror(errno));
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
    return true;
}

bool OutputFile::commit()
{
    if (impl_->committed)
        return true;
    if (!finish())
        return false;
    if (impl_->special) {
        if (!copyToSpecial())
            return false;
    } else {
        const QByteArray from = QFile::encodeName(impl_->temporaryName);
        if (::chmod(from.constData(), impl_->mode) != 0
            || ::rename(from.constData(), QFile::encodeName(impl_->target).constData()) != 0)
            return fail(std::strerror(errno));
    }
    impl_->committed = true;
    return true;
}

} // namespace platform
