#include "cli/elapsed_display.h"

namespace lumora::cli {

std::string elapsedText(std::chrono::steady_clock::duration elapsed) {
    using namespace std::chrono;
    const double seconds = duration<double>(elapsed).count();
    char text[64];
    if (seconds < 60) {
        std::snprintf(text, sizeof text, "Building: %.1f s", seconds);
    } else {
        const auto whole = static_cast<long long>(seconds);
        std::snprintf(text, sizeof text, "Building: %lld min %02lld s", whole / 60, whole % 60);
    }
    return text;
}

ElapsedDisplay::ElapsedDisplay(std::FILE* terminal) : terminal_(terminal), thread_([this] { show(); }) {}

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

void ElapsedDisplay::show() {
    std::unique_lock lock(mutex_);
    do {
        const std::string text = elapsedText(std::chrono::steady_clock::now() - start_);
        std::fprintf(terminal_, "\r\033[K%s", text.c_str());
        std::fflush(terminal_);
    } while (!stop_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stopping_; }));
}

}  // namespace lumora::cli
