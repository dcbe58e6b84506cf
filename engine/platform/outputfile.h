// Output files written whole or not at all: the bytes go to a temporary file
// and reach the output name only at commit, without replacing special files.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QFileDevice;

namespace platform {

// A name that is, or links to, a regular file (or nothing yet) gets a new file
// renamed onto it at commit: an older file stays whole until then, and keeps
// its permissions. A name that is, or links to, a character device or a pipe
// (/dev/null, /dev/stdout, a FIFO another program reads) is written to
// directly at commit; it is never replaced by a regular file. Other kinds of
// file (folders, block devices, sockets) are refused at open.
class OutputFile {
public:
    // path is engine text (GBK).
    explicit OutputFile(std::string_view path);
    ~OutputFile();  // without commit: the temporary file is removed, the name untouched
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False, with error() set, when the name cannot take an output.
    bool open();
    // The temporary file, open for writing (and reading) from a successful
    // open() until finish().
    QFileDevice& device();
    // Closes the written bytes, releasing the descriptor while they wait for
    // commit (outputs of many files keep none open); false on a write error.
    bool finish();
    // Puts the bytes under the output name (finishing first); false, with
    // error() set, when they could not all be written there.
    bool commit();
    // Opens, writes the bytes and commits them: the whole file or, on any
    // failure (error() set), the older file left as it was.
    bool writeWhole(std::string_view bytes);
    // Commits every file or none: when one cannot be put under its name, the
    // older files the ones before it replaced come back (devices and pipes,
    // whose bytes cannot be taken back, are written last). The file that
    // failed, with error() set; null when all were committed.
    static OutputFile* commitAll(const std::vector<OutputFile*>& files);
    const std::string& error() const { return error_; }  // engine text, naming the file
    const std::string& reason() const { return reason_; }  // the error without the name
    const std::string& path() const { return path_; }

private:
    bool fail(const std::string& reason);
    bool copyToSpecial();
    bool renameOntoTarget();
    // A copy of the older target (a second link to it where the file system
    // allows) that a failed commitAll puts back; empty when there is none.
    bool keepOlderTarget(std::string& kept);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_, error_, reason_;
};

} // namespace platform
