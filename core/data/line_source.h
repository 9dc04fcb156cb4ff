// Reads a text file line by line.  A line ends at CR LF, at CR alone, or at
// LF alone (files written on Linux); the file's last line needs no end.
#pragma once

#include <vector>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "common/file_handle.h"

namespace lumora {

// Opens `path` for binary reading; on failure `error` holds the system's
// description.  Only a regular file is opened: a directory, device or FIFO
// is refused (without blocking on a FIFO that has no writer).
FileHandle openForReading(const std::filesystem::path& path, std::string& error);

// No valid row of any of the system's files comes near this length (32767
// components of a few dozen characters each); a longer line is a format
// error, and no more than this is ever held in memory for one line.
inline constexpr std::size_t kMaxLineLength = std::size_t{16} << 20;

class LineSource {
public:
    // Reads `file` from its current position.  When it is a regular file, its
    // size then is remembered, so a file cut or extended while it is read is
    // noticed at its end.
    explicit LineSource(std::FILE* file);

    // The next line without its end; false at the end of the file, on a read
    // error, on a line longer than `maxLineLength`, or when the file's size
    // changed while it was read.
    bool next(std::string& line);

    // Reading stopped on an error (read error or changed file);
    // errorDescription() says which, in the system's words.
    bool failed() const { return failed_; }
    // Reading stopped on a line longer than the limit.
    bool lineTooLong() const { return lineTooLong_; }
    const std::string& errorDescription() const { return error_; }

    void setMaxLineLength(std::size_t length) { maxLineLength_ = length; }

private:
    bool refill();
    void fail(std::string description);

    std::FILE* file_;
    std::vector<char> buffer_ = std::vector<char>(1 << 16);
    std::size_t size_ = 0;
    std::size_t position_ = 0;
    std::size_t maxLineLength_ = kMaxLineLength;
    std::optional<std::uintmax_t> expectedBytes_;  // regular files only
    std::uintmax_t bytesRead_ = 0;
    bool skipLineFeed_ = false;  // the last line ended at a CR
    bool failed_ = false;
    bool lineTooLong_ = false;
    std::string error_;
};

// Opens `path` and answers `read(file)`, or `openFailed(error)` with the
// system's description when it cannot be opened.
template <typename Read, typename OpenFailed>
auto readFileAt(const std::filesystem::path& path, Read&& read, OpenFailed&& openFailed) {
    std::string error;
    const FileHandle file = openForReading(path, error);
    if (!file) return openFailed(error);
    return read(file.get());
}

// Answers `read(lines)` over the lines of `file`, or `outOfMemory()` when
// reading runs out of memory.
template <typename Read, typename OutOfMemory>
auto readFileLines(std::FILE* file, Read&& read, OutOfMemory&& outOfMemory) {
    try {
        LineSource lines(file);
        return read(lines);
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

// The description of a file that changed while it was read.
inline constexpr char kFileChangedWhileRead[] = "the file changed while it was read";

}  // namespace lumora
