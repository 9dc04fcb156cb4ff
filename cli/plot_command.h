// lumora-cli plot: pictures of a network over its data, or of SNN outputs.
// Its options, for the code and tests that read them; the options are
// declared in plot_command.cpp, the pictures drawn in plot_drawing.cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_options.h"

namespace lumora::cli {

// The pictures: the network over its two-dimensional data, or the SNN
// outputs of a test set.
struct PlotOptions : CommonOptions {
    std::filesystem::path network;
    std::filesystem::path data;
    std::optional<std::filesystem::path> picture;
    std::optional<std::pair<int, int>> size;  // width and height in pixels
    bool outputs = false;
    // What the network's build used, when the caller tells.
    std::optional<float> strip1;
    std::optional<float> strip0;
    std::optional<std::int16_t> ones;
    std::optional<std::int16_t> zeros;
    bool all = false;
    std::optional<std::int16_t> cutoff1;  // hundredths
    std::optional<std::int16_t> cutoff0;
    InputChoice choice;  // how DATA is read
    std::optional<int> networkNumber;  // 1-based: which network of a model of several
    std::optional<int> pairNumber;  // 1-based: which pair of an ensemble's outputs picture

    bool buildDescribed() const { return strip1 || strip0 || ones || zeros || all; }
};

// The sides --size takes, in pixels.
inline constexpr int kSmallestPictureSide = 200;
inline constexpr int kLargestPictureSide = 8000;

// Width and height in pixels, and the sizes without --size.
using PictureSize = std::pair<int, int>;
inline constexpr PictureSize kNetworkPictureSize{900, 640};
inline constexpr PictureSize kOutputsPictureSize{1000, 480};

int runPlot(const PlotOptions& options, const CommandRun& run);

}  // namespace lumora::cli
