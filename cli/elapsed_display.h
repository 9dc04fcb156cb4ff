// While it lives, shows the time since it was made on a terminal: one line
// of standard error, rewritten a few times a second by a thread that only
// watches the clock, and erased at the end.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace lumora::cli {

// "Building: 4.2 s" or, from a minute on, "Building: 3 min 07 s".
std::string elapsedText(std::chrono::steady_clock::duration elapsed);

class ElapsedDisplay {
public:
    explicit ElapsedDisplay(std::FILE* terminal);
    ~ElapsedDisplay();
    ElapsedDisplay(const ElapsedDisplay&) = delete;
    ElapsedDisplay& operator=(const ElapsedDisplay&) = delete;

private:
    void show();

    std::FILE* terminal_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace lumora::cli
