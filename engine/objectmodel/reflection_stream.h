// Streams as objects scripts can hold ("TStream", "TFileStream",
// "TMemoryStream", "TStringStream"): each owns one platform stream.
#pragma once

#include "objectmodel/reflection.h"
#include "streams/stream.h"

#include <memory>
#include <string>
#include <string_view>

namespace objectmodel {

// Memory streams count their bytes in heldTextBytes() while they live (what
// scripts hold), as long as they grow through these operations.
class StreamObject : public Object {
public:
    TK_CLASS_INFO
    ~StreamObject() override;
    StreamObject(const StreamObject&) = delete;
    StreamObject& operator=(const StreamObject&) = delete;

    streams::Stream& stream() const { return *stream_; }

    // Reads up to count bytes (fewer at the end).
    std::string read(std::int64_t count);
    void write(std::string_view bytes);
    // Origin 0 beginning, 1 current position, 2 end; answers the new position.
    std::int64_t seek(std::int64_t offset, int origin);
    // Copies count bytes from the source's position (0: the whole source from
    // its start); answers the bytes copied.
    std::int64_t copyFrom(StreamObject& source, std::int64_t count);
    void setSize(std::int64_t size);

protected:
    StreamObject(std::unique_ptr<streams::Stream> stream, bool countBytes);

private:
    void recount();

    std::unique_ptr<streams::Stream> stream_;
    bool countBytes_ = false;
    std::int64_t heldBytes_ = 0;
};

class FileStreamObject : public StreamObject {
public:
    TK_CLASS_INFO
    // Mode as the runtime numbers it: 0xFFFF creates, low bits 0 read, 1 write, 2 both.
    FileStreamObject(std::string_view path, int mode);
    static constexpr int fmCreate = 0xFFFF;
    // Whether a file opened with this mode may be changed (created, written).
    static bool modeWrites(int mode) { return mode == fmCreate || (mode & 3) != 0; }
};

class MemoryStreamObject : public StreamObject {
public:
    TK_CLASS_INFO
    MemoryStreamObject() : MemoryStreamObject(std::string_view()) {}
    explicit MemoryStreamObject(std::string_view bytes);
    std::string bytes() const { return static_cast<streams::MemoryStream&>(stream()).toString(); }
};

class StringStreamObject : public MemoryStreamObject {
public:
    TK_CLASS_INFO
    explicit StringStreamObject(std::string_view text = {}) : MemoryStreamObject(text) {}
};

} // namespace objectmodel
