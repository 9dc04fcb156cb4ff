// Captures what the process writes to its standard output (file descriptor 1)
// while the object lives; text() stops the capture and returns it.
#pragma once

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace lumora::testing {

class StdoutCapture {
public:
    StdoutCapture() {
        std::fflush(stdout);
        std::snprintf(path_, sizeof path_, "/tmp/lumora-stdout-XXXXXX");
        file_ = mkstemp(path_);
        saved_ = dup(1);
        dup2(file_, 1);
    }
    ~StdoutCapture() { text(); }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    std::string text() {
        if (saved_ >= 0) {
            std::fflush(stdout);
            dup2(saved_, 1);
            close(saved_);
            saved_ = -1;
            lseek(file_, 0, SEEK_SET);
            char buffer[4096];
            ssize_t got = 0;
            while ((got = read(file_, buffer, sizeof buffer)) > 0) text_.append(buffer, static_cast<size_t>(got));
            close(file_);
            unlink(path_);
        }
        return text_;
    }

private:
    char path_[64];
    int file_ = -1;
    int saved_ = -1;
    std::string text_;
};

}  // namespace lumora::testing
