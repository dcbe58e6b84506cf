// A file stream for outputs that must never be left half-written: the bytes go
// to a temporary file beside the target, which replaces the target at commit.
#pragma once

#include "streams/stream.h"

#include <memory>
#include <string>
#include <string_view>

namespace streams {

// Writable and seekable like a created FileStream. Until commit() the target
// (an older file of that name too) stays as it was; a stream destroyed
// without commit removes its temporary file.
class SaveFileStream final : public Stream {
public:
    // path is engine text (GBK). StreamError when no file can be created there.
    explicit SaveFileStream(std::string_view path);
    ~SaveFileStream() override;
    SaveFileStream(const SaveFileStream&) = delete;
    SaveFileStream& operator=(const SaveFileStream&) = delete;

    std::size_t read(void* buffer, std::size_t n) override;
    void write(const void* buffer, std::size_t n) override;
    void seek(std::int64_t position) override;
    std::int64_t position() const override;
    std::int64_t size() const override;
    void setSize(std::int64_t size) override;

    // Puts the written bytes under the target name; StreamError when they
    // could not all be written (the target is then unchanged).
    void commit();
    const std::string& path() const { return path_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
};

} // namespace streams
