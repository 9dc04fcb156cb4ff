// Progress of one engine build as it runs.  The engine writes short lines
// to the descriptor LUMORA_PROGRESS_FD names; a listener owns a pipe for
// them and a thread that reads each line and hands it on as a ProgressEvent.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace lumora {

struct ProgressEvent {
    enum class Kind { Start, Step, End };
    Kind kind = Kind::Start;
    int ones = 0;      // N1: the 1-vecs of the build
    int zeros = 0;     // N0: the 0-vecs
    int threads = 0;   // start only
    int covered = 0;   // step: 1-vecs covered so far
    int excluded = 0;  // step: 0-vecs kept out of the current cell
    int neurons = 0;   // step: first-layer neurons so far (H)
    int cells = 0;     // step: cells so far (C)
    int result = 0;    // end: CalcularRed's result
};

// One line without its newline; nothing when it is not a whole, well-formed
// line of the engine (a torn or foreign line is skipped, not guessed at).
std::optional<ProgressEvent> parseProgressLine(std::string_view line);

using ProgressCallback = std::function<void(const ProgressEvent&)>;

// The pipe and its reader.  The callback runs on the reader thread.  The
// destructor closes the write end, lets the reader drain what is left,
// joins it and closes the read end, whichever way the build ended.
class ProgressListener {
public:
    explicit ProgressListener(ProgressCallback callback);
    ~ProgressListener();
    ProgressListener(const ProgressListener&) = delete;
    ProgressListener& operator=(const ProgressListener&) = delete;

    // The descriptor the engine writes to; -1 when no pipe could be made
    // (the build then runs without progress).
    int writeDescriptor() const { return writeEnd_; }

    // Closes the write end and waits until every line has been handed on.
    void finish();

private:
    void readLines();

    ProgressCallback callback_;
    int readEnd_ = -1;
    int writeEnd_ = -1;
    std::thread reader_;
};

// Sets LUMORA_PROGRESS_FD for its lifetime (clears it for a descriptor < 0)
// and puts back what was there.
// The environment is the process's: only where one build runs at a time.
class ProgressEnvironment {
public:
    explicit ProgressEnvironment(int descriptor);
    ~ProgressEnvironment();
    ProgressEnvironment(const ProgressEnvironment&) = delete;
    ProgressEnvironment& operator=(const ProgressEnvironment&) = delete;

private:
    std::optional<std::string> previous_;
    bool set_ = false;
};

}  // namespace lumora
