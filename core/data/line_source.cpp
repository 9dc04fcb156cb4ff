/*
 * Opens regular files and cuts their bytes into lines through a fixed buffer. next() scans the
 * buffer and calls refill() when it is used up, so one line may be joined from several reads. The
 * constructor notes how many bytes a regular file still has, and refill() compares its running
 * count with that to notice a changed file. After an error or an overlong line, next() keeps
 * answering false.
 */
#include "data/line_source.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lumora {
namespace {

// An errno of 0 would be described as success, so it is reported as an I/O error.
std::string systemError(int error) { return std::generic_category().message(error != 0 ? error : EIO); }

#if !defined(_WIN32)
std::string notRegularReason(mode_t mode) {
    if (S_ISDIR(mode)) return systemError(EISDIR);
    if (S_ISFIFO(mode)) return "not a regular file (a pipe)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "not a regular file (a device)";
    if (S_ISSOCK(mode)) return "not a regular file (a socket)";
    return "not a regular file";
}
#endif

}  // namespace

FileHandle openForReading(const std::filesystem::path& path, std::string& error) {
#if defined(_WIN32)
    errno = 0;
    FileHandle file(_wfopen(path.c_str(), L"rb"));
    if (!file) {
        error = systemError(errno);
        return file;
    }
    std::error_code status;
    if (!std::filesystem::is_regular_file(path, status)) {
        error = status ? status.message() : "not a regular file";
        file.reset();
    }
    return file;
#else
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for
    // one forever.  It is cleared once the file is known to be regular.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        error = systemError(errno);
        return {};
    }
    struct stat status {};
    // Asks the open descriptor, not the path, so the answer concerns the file that will be read
    // even if the path now names another.
    const bool known = ::fstat(descriptor, &status) == 0;
    if (!known || !S_ISREG(status.st_mode)) {
        error = known ? notRegularReason(status.st_mode) : systemError(errno);
        ::close(descriptor);
        return {};
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    FileHandle file(::fdopen(descriptor, "rb"));
    if (!file) {
        // Read before close, which may change errno. After a successful fdopen the descriptor
        // belongs to the FILE and must not be closed here.
        error = systemError(errno);
        ::close(descriptor);
    }
    return file;
#endif
}

LineSource::LineSource(std::FILE* file) : file_(file) {
#if !defined(_WIN32)
    struct stat status {};
    if (::fstat(::fileno(file), &status) == 0 && S_ISREG(status.st_mode)) {
        const auto at = ::ftello(file);
        const auto size = static_cast<std::uintmax_t>(status.st_size);
        // Counts from the current position: a file of 1000 bytes already read up to 100 leaves
        // 900.
        if (at >= 0 && static_cast<std::uintmax_t>(at) <= size) expectedBytes_ = size - static_cast<std::uintmax_t>(at);
    }
#endif
}

void LineSource::fail(std::string description) {
    failed_ = true;
    error_ = std::move(description);
}

bool LineSource::refill() {
    errno = 0;
    size_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    position_ = 0;
    bytesRead_ += size_;
    // Growth shows as soon as too many bytes arrive; a cut file shows only at its end, below.
    if (expectedBytes_ && bytesRead_ > *expectedBytes_) {
        fail(kFileChangedWhileRead);
        return false;
    }
    if (size_ > 0) return true;
    if (std::ferror(file_)) {
        fail(systemError(errno));
    } else if (expectedBytes_ && bytesRead_ != *expectedBytes_) {
        fail(kFileChangedWhileRead);
    }
    return false;
}

bool LineSource::next(std::string& line) {
    constexpr std::string_view kLineEnds = "\r\n";
    line.clear();
    if (failed_ || lineTooLong_) return false;
    bool readAny = false;
    while (true) {
        // A last line without an end is still delivered, unless the refill failed.
        if (position_ == size_ && !refill()) return readAny && !failed_;
        const char* const start = buffer_.data() + position_;
        const char* const end = buffer_.data() + size_;
        // A CR may be the last byte of one buffer and its LF the first of the next, so the flag is
        // kept between refills and calls.
        if (skipLineFeed_) {
            skipLineFeed_ = false;
            if (*start == '\n') {
                ++position_;
                continue;
            }
        }
        const char* const lineEnd = std::find_first_of(start, end, kLineEnds.begin(), kLineEnds.end());
        // Checked before the append, so `line` never grows past the limit.
        if (line.size() + static_cast<std::size_t>(lineEnd - start) > maxLineLength_) {
            lineTooLong_ = true;
            line.clear();
            return false;
        }
        line.append(start, lineEnd);
        readAny = true;
        position_ = static_cast<std::size_t>(lineEnd - buffer_.data());
        if (lineEnd != end) {
            skipLineFeed_ = *lineEnd == '\r';
            ++position_;
            return true;
        }
    }
}

}  // namespace lumora
