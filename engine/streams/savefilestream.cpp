// SaveFileStream over QSaveFile, which writes beside the target and renames
// onto it, keeping the permissions a newly created file would get.
#include "streams/savefilestream.h"

#include "platform/diskpath.h"
#include "platform/qtext.h"

#include <QSaveFile>
#include <QString>

namespace platform {

struct SaveFileStream::Impl {
    QSaveFile file;
    bool committed = false;
};

SaveFileStream::SaveFileStream(std::string_view path) : impl_(std::make_unique<Impl>()), path_(path)
{
    impl_->file.setFileName(QString::fromStdString(diskPathText(path)));
    if (!impl_->file.open(QIODevice::WriteOnly))
        throw StreamError("The file \"" + path_ + "\" cannot be written: " + fromQString(impl_->file.errorString()));
}

SaveFileStream::~SaveFileStream()
{
    if (!impl_->committed)
        impl_->file.cancelWriting();
}

std::size_t SaveFileStream::read(void*, std::size_t)
{
    throw StreamError("Stream read error in \"" + path_ + "\": the file is being written");
}

void SaveFileStream::write(const void* buffer, std::size_t n)
{
    if (n == 0)
        return;
    const qint64 put = impl_->file.write(static_cast<const char*>(buffer), static_cast<qint64>(n));
    if (put != static_cast<qint64>(n))
        throw StreamError("Stream write error in \"" + path_ + "\": " + fromQString(impl_->file.errorString()));
}

void SaveFileStream::seek(std::int64_t position)
{
    if (position < 0 || !impl_->file.seek(position))
        throw StreamError("Stream seek error in \"" + path_ + "\" at " + std::to_string(position));
}

std::int64_t SaveFileStream::position() const
{
    return impl_->file.pos();
}

std::int64_t SaveFileStream::size() const
{
    return impl_->file.size();
}

void SaveFileStream::setSize(std::int64_t size)
{
    if (!impl_->file.resize(size))
        throw StreamError("Cannot resize \"" + path_ + "\": " + fromQString(impl_->file.errorString()));
}

void SaveFileStream::commit()
{
    if (impl_->committed)
        return;
    impl_->committed = true;
    if (!impl_->file.commit())
        throw StreamError("The file \"" + path_ + "\" cannot be written: " + fromQString(impl_->file.errorString()));
}

} // namespace platform
