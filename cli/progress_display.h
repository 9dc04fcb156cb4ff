// The progress of many builds on standard error: lines that stay (one per
// finished strip pair) and, on a terminal, a bar with the remaining time
// under them, redrawn as builds finish.
#pragma once

#include <chrono>
#include <ostream>
#include <string>

namespace lumora::cli {

// "[########............] 12/30 builds, 1 min 05 s left"; the time left is
// the mean time of a finished build times the builds still to run, over
// the builds running side by side.
std::string progressBarText(int done, int total, std::chrono::steady_clock::duration elapsed, int width = 24);

class ProgressDisplay {
public:
    // `bar`: draw the bar (a terminal); `quiet`: show nothing at all.
    ProgressDisplay(std::ostream& err, int total, bool bar, bool quiet);
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    void buildFinished();
    void line(const std::string& text);

private:
    void drawBar();
    void eraseBar();

    std::ostream& err_;
    int total_;
    int done_ = 0;
    bool bar_;
    bool quiet_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace lumora::cli
