/*
 * Splits a file into lines through a buffer that refill() loads in blocks, so next() may assemble
 * one line from several reads. position_ and size_ bound the unread part, and skipLineFeed_
 * carries a CR over to the following call. The FILE stays the caller's to close.
 */
#include "data/line_source.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>

namespace lumora {

FileHandle openForReading(const std::filesystem::path& path, std::string& error) {
    errno = 0;
#if defined(_WIN32)
    FileHandle file(_wfopen(path.c_str(), L"rb"));
#else
    FileHandle file(std::fopen(path.c_str(), "rb"));
#endif
    if (!file) error = std::generic_category().message(errno);
    return file;
}

bool LineSource::refill() {
    errno = 0;
    size_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    position_ = 0;
    if (size_ > 0) return true;
    if (std::ferror(file_)) {
        failed_ = true;
        error_ = std::generic_category().message(errno != 0 ? errno : EIO);
    }
    return false;
}

bool LineSource::next(std::string& line) {
    constexpr std::string_view kLineEnds = "\r\n";
    line.clear();
    bool readAny = false;
    while (true) {
        // Returns text left without a line end as the last line, and false when nothing was read.
        if (position_ == size_ && !refill()) return readAny;
        const char* const start = buffer_.data() + position_;
        const char* const end = buffer_.data() + size_;
        if (skipLineFeed_) {
            skipLineFeed_ = false;
            // A CR LF pair may be split between two buffers; its LF must not count as an empty
            // line.
            if (*start == '\n') {
                ++position_;
                continue;
            }
        }
        const char* const lineEnd = std::find_first_of(start, end, kLineEnds.begin(), kLineEnds.end());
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
