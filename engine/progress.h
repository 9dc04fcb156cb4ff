// Progress lines for a host that asks for them: LUMORA_PROGRESS_FD names a
// file descriptor the host keeps open, and every CalcularRed writes a few
// short lines of text to it (their format is in lumora.h).  Without the
// variable, nothing is written.
#pragma once

#include <cstdint>

namespace lumora::engine {

class ProgressLines {
public:
    ProgressLines() = default;
    explicit ProgressLines(int fd) : fd_(fd) {}

    // The descriptor LUMORA_PROGRESS_FD names, as the environment holds it
    // now; none when the variable is unset, is not a whole number from 0 on,
    // or names no open descriptor.
    static ProgressLines from_environment();

    bool active() const { return fd_ >= 0; }

    void start(int numEx, int numXx, int threads);
    void step(int covered, int numEx, int excluded, int numXx, int H, int C);
    void end(int32_t result);

private:
    // Writes one line whole; a failed write (the host closed its end) ends
    // the lines of this build, and never raises SIGPIPE in the host.
    void write_line(const char* text, int length);

    int fd_ = -1;
};

// The descriptor a text of LUMORA_PROGRESS_FD names, or -1: a whole number
// from 0 on, without sign or spaces.
int progress_fd(const char* text);

}  // namespace lumora::engine
