// Stream objects: reading, writing, seeking and copying on the owned stream.
#include "objectmodel/reflection_stream.h"

#include "values/heldtext.h"

#include <algorithm>

namespace objectmodel {

namespace {

// A script asking for more than this in one call is refused, not allocated.
constexpr std::int64_t kMaxTransfer = std::int64_t(256) << 20;

// Maps the runtime mode number to a platform open mode; a write-only mode (low bits 1) also opens
// read-write.
streams::FileStream::Mode fileMode(int mode)
{
    if (mode == FileStreamObject::fmCreate)
        return streams::FileStream::Mode::Create;
    return FileStreamObject::modeWrites(mode) ? streams::FileStream::Mode::ReadWrite : streams::FileStream::Mode::Read;
}

} // namespace

TK_DEFINE_PLAIN_CLASS_INFO(StreamObject, "TStream", Object)

TK_DEFINE_PLAIN_CLASS_INFO(FileStreamObject, "TFileStream", StreamObject)

TK_DEFINE_PLAIN_CLASS_INFO(MemoryStreamObject, "TMemoryStream", StreamObject)

TK_DEFINE_PLAIN_CLASS_INFO(StringStreamObject, "TStringStream", MemoryStreamObject)

StreamObject::StreamObject(std::unique_ptr<streams::Stream> stream, bool countBytes)
    : stream_(std::move(stream)), countBytes_(countBytes)
{
    // Counts the bytes a memory stream starts with, so the destructor's subtraction balances them.
    recount();
}

StreamObject::~StreamObject() { values::changeHeldTextBytes(-heldBytes_); }

void StreamObject::recount()
{
    // File streams never report, so their heldBytes_ stays 0 and the destructor subtracts nothing.
    if (!countBytes_)
        return;
    const std::int64_t bytes = stream_->size();
    // Only the difference from the last count is reported, so the global total follows the current
    // size.
    values::changeHeldTextBytes(bytes - heldBytes_);
    heldBytes_ = bytes;
}

void StreamObject::write(std::string_view bytes)
{
    stream_->write(bytes.data(), bytes.size());
    recount();
}

void StreamObject::setSize(std::int64_t size)
{
    stream_->setSize(size);
    recount();
}

std::string StreamObject::read(std::int64_t count)
{
    // The count is clamped to 0 .. min(256 MiB, remaining), with a negative remaining taken as 0;
    // for example 100 requested with 10 left allocates 10 bytes.
    count = std::clamp<std::int64_t>(count, 0, std::min(kMaxTransfer, std::max<std::int64_t>(0, stream_->remaining())));
    std::string bytes(static_cast<std::size_t>(count), '\0');
    // Shrinks to what the stream actually delivered.
    bytes.resize(stream_->read(bytes.data(), bytes.size()));
    return bytes;
}

std::int64_t StreamObject::seek(std::int64_t offset, int origin)
{
    // Any origin other than 1 or 2 seeks from the beginning.
    const std::int64_t base = origin == 1 ? stream_->position() : origin == 2 ? stream_->size() : 0;
    stream_->seek(base + offset);
    return stream_->position();
}

std::int64_t StreamObject::copyFrom(StreamObject& source, std::int64_t count)
{
    // Count 0 rewinds the source and takes its whole size, which is then checked against the
    // transfer limit like an explicit count.
    if (count == 0) {
        source.stream().seek(0);
        count = source.stream().size();
    }
    if (count < 0 || count > kMaxTransfer)
        throw streams::StreamError("Stream read error");
    stream_->copyFrom(source.stream(), count);
    // The destination may have grown, so its byte count is refreshed.
    recount();
    return count;
}

FileStreamObject::FileStreamObject(std::string_view path, int mode)
    : StreamObject(std::make_unique<streams::FileStream>(path, fileMode(mode)), false)
{
}

MemoryStreamObject::MemoryStreamObject(std::string_view bytes)
    : StreamObject(std::make_unique<streams::MemoryStream>(bytes), true)
{
}

} // namespace objectmodel
