#include "tools/kit/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/kit/interrupts.h"
#include "tools/kit/progress.h"

namespace tolix::kit {

namespace {

// Text gathered before it goes to the file, in writes of about this size.
constexpr std::size_t buffer_bytes = 1 << 16;
// A temporary's name keeps at most this much of the target's, well inside a name's 255 bytes.
constexpr std::size_t kept_name_bytes = 200;

std::string reason_of(int error) { return std::strerror(error); }

// What a path that is neither a file nor a device or FIFO is, for the refusal.
std::string refused_kind(mode_t mode) {
    if (S_ISDIR(mode)) {
        return reason_of(EISDIR);
    }
    if (S_ISBLK(mode)) {
        return "it is a block device, which is never written";
    }
    if (S_ISSOCK(mode)) {
        return "it is a socket";
    }
    return "it is not a file";
}

// A path's directory and its last name: "a/b.svg" -> "a", "b.svg"; "b.svg" -> ".", "b.svg".
std::pair<std::string, std::string> split_path(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The directory with its links resolved, or the error.
int resolved_directory(const std::string& directory, std::string& resolved) {
    char* real = realpath(directory.c_str(), nullptr);
    if (real == nullptr) {
        return errno;
    }
    resolved = real;
    std::free(real);
    return 0;
}

std::string joined(const std::string& directory, const std::string& name) {
    return directory == "/" ? "/" + name : directory + "/" + name;
}

}  // namespace

OutputWriter::OutputWriter(const std::string& path) : kind_(Kind::replaced), path_(path) {
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;  // through a link to what it names
    if (!exists && errno != ENOENT) {
        fail(errno);
    }
    if (exists && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
        kind_ = Kind::direct;
        for (;;) {  // a FIFO's open waits for its reader
            fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd_ >= 0) {
                return;
            }
            if (errno != EINTR) {
                fail(errno);
            }
            if (interrupted()) {
                throw RunStopped();
            }
        }
    }
    if (exists && !S_ISREG(st.st_mode)) {
        throw OutputError(path_, refused_kind(st.st_mode));
    }
    if (exists && ::access(path.c_str(), W_OK) != 0) {
        fail(errno);  // a file made read-only stays so
    }

    // The file it replaces: a link followed to the file it names.
    std::string file = path;
    if (exists) {
        char* real = realpath(path.c_str(), nullptr);
        if (real == nullptr) {
            fail(errno);
        }
        file = real;
        std::free(real);
    }
    auto [directory, name] = split_path(file);
    if (name.empty() || name == "." || name == "..") {
        fail(EISDIR);
    }
    if (const int error = resolved_directory(directory, directory)) {
        fail(error);
    }
    target_ = joined(directory, name);

    const std::string stem = joined(directory, "." + name.substr(0, kept_name_bytes) + ".part-" +
                                                   std::to_string(static_cast<long>(::getpid())) + "-");
    for (int attempt = 0;; ++attempt) {
        std::string candidate = stem + std::to_string(attempt);
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd_ >= 0) {
            temporary_ = std::make_unique<const std::string>(std::move(candidate));
            register_temporary(temporary_->c_str());
            break;
        }
        if (errno != EEXIST || attempt >= 1000) {
            fail(errno);
        }
    }
    if (exists) {
        // The target's permissions; its owner where this process may give it.
        if (::fchmod(fd_, st.st_mode & 0777) != 0) {
            const int error = errno;
            abandon();
            fail(error);
        }
        if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(fd_, st.st_uid, st.st_gid) != 0) {
            // kept as created: this process's own
        }
    }
}

OutputWriter::OutputWriter() : kind_(Kind::standard_output), path_("-") {}

OutputWriter::~OutputWriter() { abandon(); }

void OutputWriter::fail(int error) { throw OutputError(path_, reason_of(error)); }

void OutputWriter::write(std::string_view text) {
    if (kind_ == Kind::standard_output) {
        if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
            fail(errno != 0 ? errno : EIO);
        }
        return;
    }
    if (buffer_.size() + text.size() > buffer_bytes) {
        flush_buffer();
    }
    if (text.size() >= buffer_bytes) {
        write_all(text);
    } else {
        buffer_ += text;
    }
}

void OutputWriter::flush_buffer() {
    write_all(buffer_);
    buffer_.clear();
}

void OutputWriter::write_all(std::string_view text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno != EINTR) {
                fail(errno);
            }
            if (interrupted()) {
                throw RunStopped();  // a pipe that nobody reads, and Ctrl-C
            }
            continue;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void OutputWriter::finish() {
    if (finished_) {
        return;
    }
    if (kind_ == Kind::standard_output) {
        close_standard_output();
    } else {
        flush_buffer();
        if (kind_ == Kind::replaced) {
            while (::fsync(fd_) != 0) {
                if (errno != EINTR) {
                    fail(errno);
                }
            }
        }
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) {  // after EINTR the descriptor is closed all the same
            fail(errno);
        }
    }
    finished_ = true;
}

void OutputWriter::commit() {
    finish();
    if (kind_ != Kind::replaced || !temporary_) {
        return;
    }
    if (std::rename(temporary_->c_str(), target_.c_str()) != 0) {
        fail(errno);
    }
    withdraw_temporary(temporary_->c_str());
    temporary_.reset();
    // The rename itself on the disk: the directory flushed too (where it can be).
    const int directory = ::open(split_path(target_).first.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        static_cast<void>(::fsync(directory));
        ::close(directory);
    }
}

void OutputWriter::abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (temporary_) {
        ::unlink(temporary_->c_str());
        withdraw_temporary(temporary_->c_str());
        temporary_.reset();
    }
}

void close_standard_output() {
    static bool closed = false;
    if (closed) {
        return;
    }
    closed = true;
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    const int flush_error = errno != 0 ? errno : EIO;
    if (std::fclose(stdout) != 0 && flushed) {
        throw OutputError("-", reason_of(errno));
    }
    if (!flushed) {
        throw OutputError("-", reason_of(flush_error));
    }
}

}  // namespace tolix::kit
