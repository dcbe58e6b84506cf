// Byte streams: the slow read path, the memory stream and the file stream
// (over QFile, so that any local path works).
#include "streams/stream.h"

#include "platform/diskpath.h"
#include "platform/fileerror.h"
#include "platform/gbk.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

namespace streams {

namespace {

std::size_t toOffset(std::int64_t position)
{
    if (position < 0)
        throw StreamError("Stream seek error: negative position " + std::to_string(position));
    if (static_cast<std::uint64_t>(position) > std::numeric_limits<std::size_t>::max() / 2)
        throw StreamError("Stream seek error: position " + std::to_string(position) + " out of range");
    return static_cast<std::size_t>(position);
}

} // namespace

// ---- Stream

std::int64_t Stream::remaining() const
{
    return std::max<std::int64_t>(0, size() - position());
}

void Stream::readExactSlow(void* buffer, std::size_t n)
{
    const std::int64_t start = position();
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t got = 0;
    if (memData_) {
        // A memory stream only gets here when it holds too few bytes: read nothing.
        got = static_cast<std::size_t>(remaining());
    } else {
        while (got < n) {
            const std::size_t chunk = read(out + got, n - got);
            if (chunk == 0)
                break;
            got += chunk;
        }
        if (got == n)
            return;
        seek(start);
    }
    throw StreamError("Stream read error: " + std::to_string(n) + " bytes expected at position "
                      + std::to_string(start) + ", " + std::to_string(got) + " available");
}

void Stream::copyFrom(Stream& source, std::int64_t count)
{
    if (count < 0 || count > source.remaining())
        throw StreamError("Stream read error: " + std::to_string(count) + " bytes expected at position "
                          + std::to_string(source.position()) + ", "
                          + std::to_string(source.remaining()) + " available");
    std::vector<unsigned char> chunk(static_cast<std::size_t>(std::min<std::int64_t>(count, 64 * 1024)));
    while (count > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(count, std::ssize(chunk)));
        source.readExact(chunk.data(), n);
        write(chunk.data(), n);
        count -= static_cast<std::int64_t>(n);
    }
}

// ---- MemoryStream

MemoryStream::MemoryStream() = default;

MemoryStream::MemoryStream(std::string_view bytes)
    : buffer_(bytes.begin(), bytes.end())
{
    memData_ = buffer_.data();
    memSize_ = buffer_.size();
}

MemoryStream::MemoryStream(std::vector<unsigned char> bytes)
    : buffer_(std::move(bytes))
{
    memData_ = buffer_.data();
    memSize_ = buffer_.size();
}

MemoryStream MemoryStream::wrap(const void* data, std::size_t size)
{
    MemoryStream stream;
    stream.memData_ = static_cast<const unsigned char*>(data);
    stream.memSize_ = size;
    stream.readOnly_ = true;
    return stream;
}

MemoryStream::MemoryStream(MemoryStream&& other) noexcept
{
    *this = std::move(other);
}

MemoryStream& MemoryStream::operator=(MemoryStream&& other) noexcept
{
    if (this != &other) {
        buffer_ = std::move(other.buffer_);
        readOnly_ = other.readOnly_;
        memData_ = readOnly_ ? other.memData_ : buffer_.data();
        memSize_ = other.memSize_;
        memPos_ = other.memPos_;
        other.buffer_.clear();
        other.memData_ = nullptr;
        other.memSize_ = other.memPos_ = 0;
        other.readOnly_ = false;
    }
    return *this;
}

namespace {

// Readers and writers move one primitive at a time: a byte, a word, an
// integer or a double. Copies of those sizes are inlined; a call to the
// library's memcpy costs more than they do.
inline void copySmall(void* to, const void* from, std::size_t n)
{
    switch (n) {
    case 0: return;
    case 1: std::memcpy(to, from, 1); return;
    case 2: std::memcpy(to, from, 2); return;
    case 4: std::memcpy(to, from, 4); return;
    case 8: std::memcpy(to, from, 8); return;
    default: std::memcpy(to, from, n); return;
    }
}

} // namespace

std::size_t MemoryStream::read(void* buffer, std::size_t n)
{
    if (memPos_ >= memSize_)
        return 0;
    n = std::min(n, memSize_ - memPos_);
    copySmall(buffer, memData_ + memPos_, n);
    memPos_ += n;
    return n;
}

void MemoryStream::write(const void* buffer, std::size_t n)
{
    ensureWritable();
    if (n == 0)
        return;
    if (n > std::numeric_limits<std::size_t>::max() / 2 - memPos_)
        throw StreamError("Stream write error: stream too large");
    const std::size_t end = memPos_ + n;
    if (end > buffer_.size())
        growBuffer(end);
    copySmall(buffer_.data() + memPos_, buffer, n);
    memPos_ = end;
    memSize_ = std::max(memSize_, end);
}

void MemoryStream::seek(std::int64_t position)
{
    memPos_ = toOffset(position);
}

void MemoryStream::setSize(std::int64_t size)
{
    ensureWritable();
    resizeBuffer(toOffset(size));
    memPos_ = std::min(memPos_, memSize_);
}

std::string_view MemoryStream::bytes() const
{
    return memSize_ ? std::string_view(reinterpret_cast<const char*>(memData_), memSize_) : std::string_view();
}

void MemoryStream::clear()
{
    buffer_.clear();
    readOnly_ = false;
    memData_ = nullptr;
    memSize_ = memPos_ = 0;
}

void MemoryStream::ensureWritable() const
{
    if (readOnly_)
        throw StreamError("Stream write error: the memory stream is read-only");
}

void MemoryStream::resizeBuffer(std::size_t size)
{
    buffer_.resize(size);
    memData_ = buffer_.data();
    memSize_ = size;
}

// Writers append one small primitive at a time: the buffer grows
// geometrically and is ahead of the stream's size, so that most writes are
// a copy. Bytes past the size are zeros (setSize trims the buffer), which a
// write after a seek beyond the end leaves in the gap.
void MemoryStream::growBuffer(std::size_t size)
{
    buffer_.resize(std::max(size, buffer_.size() * 2));
    memData_ = buffer_.data();
}

// ---- FileStream

struct FileStream::Impl {
    QFile file;
};

FileStream::FileStream(std::string_view path, Mode mode)
    : impl_(std::make_unique<Impl>())
    , path_(path)
{
    const std::string name = platform::diskPathText(path);
    QIODevice::OpenMode flags = QIODevice::ReadOnly;
    // Written through at once: a full disk is an error of the write that
    // meets it, not lost when the file closes with the stream.
    if (mode == Mode::Create)
        flags = QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered;
    else if (mode == Mode::ReadWrite)
        flags = QIODevice::ReadWrite | QIODevice::Unbuffered;
    if (platform::invalidUtf8At(name) != std::string::npos) {
        // A name that is no UTF-8 has no QString form: opened by its bytes.
        const int osFlags = mode == Mode::Create ? O_RDWR | O_CREAT | O_TRUNC
                            : mode == Mode::ReadWrite ? O_RDWR | O_CREAT : O_RDONLY;
        const int fd = ::open(name.c_str(), osFlags | O_CLOEXEC, 0666);
        if (fd < 0)
            throw StreamError("Cannot open file \"" + path_ + "\": " + std::strerror(errno));
        if (!impl_->file.open(fd, flags & ~QIODevice::Truncate, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            throw StreamError("Cannot open file \"" + path_ + "\": " + impl_->file.errorString().toStdString());
        }
        return;
    }
    impl_->file.setFileName(QString::fromStdString(name));
    if (!impl_->file.open(flags))
        throw StreamError("Cannot open file \"" + path_ + "\": " + impl_->file.errorString().toStdString());
}

FileStream::~FileStream() = default;

std::size_t FileStream::read(void* buffer, std::size_t n)
{
    const qint64 got = impl_->file.read(static_cast<char*>(buffer), static_cast<qint64>(n));
    if (got < 0)
        throw StreamError("Stream read error in \"" + path_ + "\": " + impl_->file.errorString().toStdString());
    return static_cast<std::size_t>(got);
}

void FileStream::write(const void* buffer, std::size_t n)
{
    if (n == 0)
        return;
    errno = 0;
    const qint64 put = impl_->file.write(static_cast<const char*>(buffer), static_cast<qint64>(n));
    if (put != static_cast<qint64>(n))
        throw StreamError("Stream write error in \"" + path_ + "\": " + platform::fileErrorText(impl_->file, errno));
}

void FileStream::seek(std::int64_t position)
{
    if (position < 0 || !impl_->file.seek(position))
        throw StreamError("Stream seek error in \"" + path_ + "\": position " + std::to_string(position));
}

std::int64_t FileStream::position() const
{
    return impl_->file.pos();
}

std::int64_t FileStream::size() const
{
    return impl_->file.size();
}

void FileStream::setSize(std::int64_t size)
{
    if (size < 0 || !impl_->file.resize(size))
        throw StreamError("Stream write error in \"" + path_ + "\": cannot set size " + std::to_string(size));
    if (position() > size)
        seek(size);
}

} // namespace streams
