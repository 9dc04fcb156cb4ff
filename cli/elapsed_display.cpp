#include "cli/elapsed_display.h"

#include <utility>

#if !defined(_WIN32)
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace lumora::cli {

namespace {

// "4.2 s" or "3 min 07 s".
std::string timeText(std::chrono::steady_clock::duration elapsed) {
    using namespace std::chrono;
    const double seconds = duration<double>(elapsed).count();
    char text[64];
    if (seconds < 60) {
        std::snprintf(text, sizeof text, "%.1f s", seconds);
    } else {
        const auto whole = static_cast<long long>(seconds);
        std::snprintf(text, sizeof text, "%lld min %02lld s", whole / 60, whole % 60);
    }
    return text;
}

// Columns of the terminal, or 0 when unknown.  A line longer than the
// terminal wraps, and the carriage return would then rewrite only its tail.
std::size_t terminalColumns(std::FILE* terminal) {
#if !defined(_WIN32)
    winsize size{};
    if (::ioctl(::fileno(terminal), TIOCGWINSZ, &size) == 0) return size.ws_col;
#else
    (void)terminal;
#endif
    return 0;
}

// "1 cell", "3 cells".
std::string countOf(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string elapsedText(std::chrono::steady_clock::duration elapsed) { return "Building: " + timeText(elapsed); }

std::string buildProgressText(std::string_view which, const std::optional<ProgressEvent>& latest,
                              std::chrono::steady_clock::duration elapsed) {
    std::string text = "Building";
    if (!which.empty()) text.append(" ").append(which);
    text += ": ";
    if (!latest || latest->kind == ProgressEvent::Kind::End) return text + timeText(elapsed);
    if (latest->kind == ProgressEvent::Kind::Start)
        return text + std::to_string(latest->ones) + " 1-vecs and " + std::to_string(latest->zeros) + " 0-vecs, " +
               timeText(elapsed) + " elapsed";
    return text + std::to_string(latest->covered) + " of " + std::to_string(latest->ones) + " 1-vecs covered, " +
           countOf(latest->neurons, "first-layer neuron", "first-layer neurons") + ", " +
           countOf(latest->cells, "cell", "cells") + ", " + timeText(elapsed) + " elapsed";
}

ElapsedDisplay::ElapsedDisplay(std::FILE* terminal, std::string which)
    : terminal_(terminal), which_(std::move(which)), thread_([this] { show(); }) {}

ElapsedDisplay::~ElapsedDisplay() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_one();
    thread_.join();
    std::fputs("\r\033[K", terminal_);  // erase the line
    std::fflush(terminal_);
}

void ElapsedDisplay::report(const ProgressEvent& event) {
    std::lock_guard lock(mutex_);
    const bool newKind = !latest_ || latest_->kind != event.kind;
    latest_ = event;
    if (stopping_ || event.kind == ProgressEvent::Kind::End) return;
    // The engine may write thousands of lines a second: draw the news at
    // once when it is the first of its kind or the last drawing is old
    // enough, else at the next tick.
    if (newKind || std::chrono::steady_clock::now() - drawn_ >= std::chrono::milliseconds(100)) draw();
}

void ElapsedDisplay::draw() {
    const auto now = std::chrono::steady_clock::now();
    std::string text = buildProgressText(which_, latest_, now - start_);
    if (const std::size_t columns = terminalColumns(terminal_); columns > 1 && text.size() >= columns)
        text.resize(columns - 1);
    std::fprintf(terminal_, "\r\033[K%s", text.c_str());
    std::fflush(terminal_);
    drawn_ = now;
}

void ElapsedDisplay::show() {
    std::unique_lock lock(mutex_);
    do {
        draw();
    } while (!stop_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stopping_; }));
}

}  // namespace lumora::cli
