// A tool's output, written whole or not at all. Opened before the work starts (so that a bad
// path stops the program before any work, without touching the target), handed its text
// piece by piece, finished (every byte out, flushed to the disk, closed) and only then put in
// place. Where it goes depends on what the path names:
//
// - a regular file, or nothing yet: a temporary file beside it (created exclusively, with the
//   target's permissions where it exists) takes the text, and is renamed over the target when
//   finished. A symbolic link to a file is followed: the file it names is replaced, the link
//   stays. Until then the target is as it was; a failure, a stop or an interrupt removes the
//   temporary and nothing else.
// - a character device or a FIFO (/dev/null, /dev/stdout, a named pipe): written to directly,
//   opened for writing, never truncated, replaced or removed.
// - anything else (a directory, a block device, a socket): refused.
//
// Standard output is written through stdio's stdout and closed when finished, so that a full
// device or a closed pipe is a failure too. Every failure is an OutputError: the path and why.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace tolix::kit {

class OutputError : public std::runtime_error {
public:
    OutputError(std::string path, const std::string& reason)
        : std::runtime_error("cannot write: " + reason), path_(std::move(path)) {}
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class OutputWriter {
public:
    enum class Kind { replaced, direct, standard_output };

    // The output at `path`: checked, its temporary created or the device opened. Throws
    // OutputError.
    explicit OutputWriter(const std::string& path);
    // Standard output.
    OutputWriter();
    // Removes the temporary unless it was put in place.
    ~OutputWriter();
    OutputWriter(const OutputWriter&) = delete;
    OutputWriter& operator=(const OutputWriter&) = delete;

    // Throws OutputError; a blocked write that an interrupt ends throws RunStopped.
    void write(std::string_view text);
    // Every byte written out, flushed to the disk and closed. Throws OutputError.
    void finish();
    // A finished output put in place: the temporary renamed over its target. Throws OutputError.
    void commit();
    // The temporary removed (nothing else): the target stays as it was.
    void abandon();

    Kind kind() const { return kind_; }
    const std::string& path() const { return path_; }
    // The file a replaced output replaces, its directory's links resolved: two outputs with
    // the same target would lose one of them.
    const std::string& target() const { return target_; }

private:
    void flush_buffer();
    void write_all(std::string_view text);
    [[noreturn]] void fail(int error);

    Kind kind_;
    std::string path_;
    std::string target_;
    std::unique_ptr<const std::string> temporary_;  // stays where it is: a signal handler may read it
    int fd_ = -1;
    std::string buffer_;
    bool finished_ = false;
};

// Standard output flushed and closed, for a tool that printed its report there: OutputError
// for a write that failed on the way.
void close_standard_output();

}  // namespace tolix::kit
