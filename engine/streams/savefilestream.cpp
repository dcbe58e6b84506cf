// SaveFileStream over OutputFile, which writes beside the target and renames
// onto it (or copies into a device or pipe named as the target).
#include "streams/savefilestream.h"

#include "platform/fileerror.h"
#include "platform/outputfile.h"
#include "platform/qtext.h"

#include <QFileDevice>

#include <cerrno>

namespace streams {

// committed makes commit run OutputFile's commit at most once.
struct SaveFileStream::Impl {
    explicit Impl(std::string_view path) : output(path) {}
    platform::OutputFile output;
    bool committed = false;
    QFileDevice& file() { return output.device(); }
};

SaveFileStream::SaveFileStream(std::string_view path) : path_(path)
{
    // The Impl stays local until the output opens, so impl_ is set only on a stream that was
    // constructed successfully.
    auto impl = std::make_unique<Impl>(path);
    if (!impl->output.open())
        throw StreamError(impl->output.error());
    impl_ = std::move(impl);
}

SaveFileStream::~SaveFileStream() = default;

std::size_t SaveFileStream::read(void*, std::size_t)
{
    // The stream is write-only, so every read fails.
    throw StreamError("Stream read error in \"" + path_ + "\": the file is being written");
}

void SaveFileStream::write(const void* buffer, std::size_t n)
{
    if (n == 0)
        return;
    // errno is cleared first, so fileErrorText sees only the errno this write set.
    errno = 0;
    const qint64 put = impl_->file().write(static_cast<const char*>(buffer), static_cast<qint64>(n));
    if (put != static_cast<qint64>(n))
        throw StreamError("Stream write error in \"" + path_ + "\": " + platform::fileErrorText(impl_->file(), errno));
}

void SaveFileStream::seek(std::int64_t position)
{
    if (position < 0)
        throw StreamError("Stream seek error in \"" + path_ + "\" at " + std::to_string(position));
    // Seeking writes what is buffered: a full disk shows here.
    errno = 0;
    if (!impl_->file().seek(position))
        throw StreamError("Stream write error in \"" + path_ + "\": " + platform::fileErrorText(impl_->file(), errno));
}

std::int64_t SaveFileStream::position() const
{
    // Position and size are those of the device being written, not of the target.
    return impl_->file().pos();
}

std::int64_t SaveFileStream::size() const
{
    return impl_->file().size();
}

void SaveFileStream::setSize(std::int64_t size)
{
    if (!impl_->file().resize(size))
        throw StreamError("Cannot resize \"" + path_ + "\": " + platform::fromQString(impl_->file().errorString()));
}

void SaveFileStream::commit()
{
    if (impl_->committed)
        return;
    // The flag is set before committing, so a later call returns at once whatever the first call's
    // outcome was.
    impl_->committed = true;
    if (!impl_->output.commit())
        throw StreamError(impl_->output.error());
}

} // namespace streams
