// Reads a text file line by line.  A line ends at CR LF, at CR alone, or at
// LF alone (files written on Linux); the file's last line needs no end.
#pragma once

#include <vector>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace lumora {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens `path` for binary reading; on failure `error` holds the system's
// description.
FileHandle openForReading(const std::filesystem::path& path, std::string& error);

class LineSource {
public:
    explicit LineSource(std::FILE* file) : file_(file) {}

    // The next line without its end; false at the end of the file or on a
    // read error.
    bool next(std::string& line);

    bool failed() const { return failed_; }
    const std::string& errorDescription() const { return error_; }

private:
    bool refill();

    std::FILE* file_;
    std::vector<char> buffer_ = std::vector<char>(1 << 16);
    std::size_t size_ = 0;
    std::size_t position_ = 0;
    bool skipLineFeed_ = false;  // the last line ended at a CR
    bool failed_ = false;
    std::string error_;
};

}  // namespace lumora
