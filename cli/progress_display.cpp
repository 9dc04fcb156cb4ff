/*
 * Draws a bar on the last line of a terminal and keeps it below the lines that stay. Each redraw
 * returns to the start of the line and clears it, so the display relies on nobody else writing to
 * the stream while a bar is up.
 */
#include "cli/progress_display.h"

#include <cmath>
#include <cstdio>

namespace lumora::cli {
namespace {

// Short times are rounded up, so 4.2 gives 5 s; from a minute on fractions are cut, so 65.9 gives
// 1 min 05 s.
std::string durationText(double seconds) {
    char text[48];
    if (seconds < 60) {
        std::snprintf(text, sizeof text, "%.0f s", std::ceil(seconds));
    } else {
        const auto whole = static_cast<long long>(seconds);
        std::snprintf(text, sizeof text, "%lld min %02lld s", whole / 60, whole % 60);
    }
    return text;
}

}  // namespace

std::string progressBarText(int done, int total, std::chrono::steady_clock::duration elapsed, int width) {
    // Rounds down: 12 of 30 builds fill 9 of 24 places. A total of 0 counts as complete and avoids
    // a division by zero.
    const int filled = total > 0 ? done * width / total : width;
    std::string text(1, '[');
    text.append(static_cast<std::size_t>(filled), '#');
    text.append(static_cast<std::size_t>(width - filled), '.');
    text += "] ";
    text += std::to_string(done);
    text += '/';
    text += std::to_string(total);
    text += " builds";
    if (done > 0 && done < total) {
        const double seconds = std::chrono::duration<double>(elapsed).count();
        // With 12 of 30 builds done after 60 seconds, each took 5 seconds of elapsed time, so 18
        // more need 90.
        text += ", " + durationText(seconds / done * (total - done)) + " left";
    }
    return text;
}

ProgressDisplay::ProgressDisplay(std::ostream& err, int total, bool bar, bool quiet)
    : err_(err), total_(total), bar_(bar && !quiet), quiet_(quiet) {
    drawBar();
}

ProgressDisplay::~ProgressDisplay() { eraseBar(); }

void ProgressDisplay::buildFinished() {
    ++done_;
    drawBar();
}

void ProgressDisplay::line(const std::string& text) {
    if (quiet_) return;
    // The bar is removed first, or the text would be written behind it on the same line.
    eraseBar();
    err_ << text << "\n" << std::flush;
    drawBar();
}

void ProgressDisplay::drawBar() {
    if (!bar_) return;
    err_ << "\r\033[K" << progressBarText(done_, total_, std::chrono::steady_clock::now() - start_) << std::flush;
}

void ProgressDisplay::eraseBar() {
    if (!bar_) return;
    err_ << "\r\033[K" << std::flush;
}

}  // namespace lumora::cli
