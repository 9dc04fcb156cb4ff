#include "binding/progress_listener.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace lumora {

namespace {

// The whole numbers after the line's keyword, exactly `count` of them,
// separated by single spaces.
std::optional<std::vector<int>> numbersAfter(std::string_view rest, std::size_t count) {
    std::vector<int> numbers;
    const char* at = rest.data();
    const char* const end = rest.data() + rest.size();
    while (numbers.size() < count) {
        // Each number needs one space before it: " 3 4" gives 3 and 4, while " 3  4" fails because
        // from_chars does not skip blanks. An empty `rest` stops here without being dereferenced.
        if (at == end || *at != ' ') return std::nullopt;
        ++at;
        int value = 0;
        const auto [next, error] = std::from_chars(at, end, value);
        // A number too large for int is also refused here.
        if (error != std::errc() || next == at) return std::nullopt;
        numbers.push_back(value);
        at = next;
    }
    // Anything after the last number, even a blank, makes the line malformed.
    if (at != end) return std::nullopt;
    return numbers;
}

}  // namespace

std::optional<ProgressEvent> parseProgressLine(std::string_view line) {
    const auto keywordEnd = line.find(' ');
    const std::string_view keyword = line.substr(0, keywordEnd);
    // `rest` keeps its leading space, which numbersAfter expects; a keyword standing alone leaves
    // it empty.
    const std::string_view rest = keywordEnd == std::string_view::npos ? std::string_view{} : line.substr(keywordEnd);
    ProgressEvent event;
    if (keyword == "start") {
        const auto n = numbersAfter(rest, 3);
        if (!n) return std::nullopt;
        event.kind = ProgressEvent::Kind::Start;
        event.ones = (*n)[0];
        event.zeros = (*n)[1];
        event.threads = (*n)[2];
    } else if (keyword == "step") {
        // "step 3 10 2 8 4 1" means 3 of 10 1-vecs covered, 2 of 8 0-vecs excluded, 4 neurons and
        // 1 cell.
        const auto n = numbersAfter(rest, 6);
        if (!n) return std::nullopt;
        event.kind = ProgressEvent::Kind::Step;
        event.covered = (*n)[0];
        event.ones = (*n)[1];
        event.excluded = (*n)[2];
        event.zeros = (*n)[3];
        event.neurons = (*n)[4];
        event.cells = (*n)[5];
    } else if (keyword == "end") {
        const auto n = numbersAfter(rest, 1);
        if (!n) return std::nullopt;
        event.kind = ProgressEvent::Kind::End;
        event.result = (*n)[0];
    } else {
        return std::nullopt;
    }
    return event;
}

#if !defined(_WIN32)

ProgressListener::ProgressListener(ProgressCallback callback) : callback_(std::move(callback)) {
    int fds[2];
    // Close-on-exec: a program the host starts meanwhile must not hold the
    // write end open, or the reader would never see the end of the lines.
    if (::pipe(fds) != 0) return;
    for (const int fd : fds) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // Both ends are stored before the thread starts, because readLines uses readEnd_.
    readEnd_ = fds[0];
    writeEnd_ = fds[1];
    try {
        reader_ = std::thread([this] { readLines(); });
    } catch (...) {
        ::close(readEnd_);
        ::close(writeEnd_);
        // Without a reader a full pipe would block the engine; -1 makes ProgressEnvironment leave
        // the variable alone, so the build runs without progress.
        readEnd_ = writeEnd_ = -1;
    }
}

ProgressListener::~ProgressListener() {
    finish();
    // Closed after the join in finish(), since the reader uses this descriptor until then.
    if (readEnd_ >= 0) ::close(readEnd_);
}

// May be called repeatedly: the write end is closed once, and a joined thread is no longer
// joinable. The destructor relies on this after runEngine has already called it.
void ProgressListener::finish() {
    if (writeEnd_ >= 0) {
        ::close(writeEnd_);
        writeEnd_ = -1;
    }
    if (reader_.joinable()) reader_.join();
}

void ProgressListener::readLines() {
    std::string pending;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t got = ::read(readEnd_, buffer.data(), buffer.size());
        // A signal interrupted the read before any data came; nothing is lost by trying again.
        if (got < 0 && errno == EINTR) continue;
        // 0 means that all write ends are closed and the pipe is drained; other errors end the
        // reading too.
        if (got <= 0) break;
        pending.append(buffer.data(), static_cast<std::size_t>(got));
        std::size_t from = 0;
        for (std::size_t newline; (newline = pending.find('\n', from)) != std::string::npos; from = newline + 1) {
            const auto event = parseProgressLine(std::string_view(pending).substr(from, newline - from));
            if (!event || !callback_) continue;
            // A display that fails must not end the program from this thread.
            try {
                callback_(*event);
            } catch (...) {
            }
        }
        // Drops the lines handled and keeps the beginning of the next: after "end 0\nst" the "st"
        // waits for more bytes.
        pending.erase(0, from);
    }
    // What is left has no newline: a line cut short, not handed on.
}

ProgressEnvironment::ProgressEnvironment(int descriptor) {
    if (const char* old = std::getenv("LUMORA_PROGRESS_FD")) previous_ = old;
    // Without a pipe of its own the variable is cleared: one inherited from
    // whoever started the program names a descriptor of this process that
    // is not the engine's to write (its saved output, a result pipe).
    set_ = descriptor < 0 ? (previous_ && ::unsetenv("LUMORA_PROGRESS_FD") == 0)
                          : ::setenv("LUMORA_PROGRESS_FD", std::to_string(descriptor).c_str(), 1) == 0;
}

ProgressEnvironment::~ProgressEnvironment() {
    // If nothing was set, there is nothing to undo.
    if (!set_) return;
    if (previous_) ::setenv("LUMORA_PROGRESS_FD", previous_->c_str(), 1);
    else ::unsetenv("LUMORA_PROGRESS_FD");
}

#else

// The engine writes no progress lines on this platform.
ProgressListener::ProgressListener(ProgressCallback callback) : callback_(std::move(callback)) {}
ProgressListener::~ProgressListener() = default;
void ProgressListener::finish() {}
void ProgressListener::readLines() {}
// Leaves the environment untouched.
ProgressEnvironment::ProgressEnvironment(int) {}
ProgressEnvironment::~ProgressEnvironment() = default;

#endif

}  // namespace lumora
