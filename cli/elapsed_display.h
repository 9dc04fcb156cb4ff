// While it lives, shows how far a build is on a terminal: one line of
// standard error, rewritten a few times a second by a thread of its own
// from the clock and the engine's latest progress, and erased at the end.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "binding/progress_listener.h"

namespace lumora::cli {

// "Building: 4.2 s" or, from a minute on, "Building: 3 min 07 s".
std::string elapsedText(std::chrono::steady_clock::duration elapsed);

// The line for a build that has got as far as `latest` (nothing yet: the
// time alone).  `which` names the build among several ("pair 2 of 3").
// "Building pair 2 of 3: 40 of 60 1-vecs covered, 7 first-layer neurons,
// 3 cells, 4.2 s elapsed".
std::string buildProgressText(std::string_view which, const std::optional<ProgressEvent>& latest,
                              std::chrono::steady_clock::duration elapsed);

class ElapsedDisplay {
public:
    explicit ElapsedDisplay(std::FILE* terminal, std::string which = {});
    ~ElapsedDisplay();
    ElapsedDisplay(const ElapsedDisplay&) = delete;
    ElapsedDisplay& operator=(const ElapsedDisplay&) = delete;

    // Takes the engine's latest line; shown at the next redraw.  Callable
    // from any thread.
    void report(const ProgressEvent& event);

private:
    void show();
    void draw();  // with mutex_ held

    std::FILE* terminal_;
    const std::string which_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::optional<ProgressEvent> latest_;
    std::chrono::steady_clock::time_point drawn_ = start_;
    std::thread thread_;
};

}  // namespace lumora::cli
