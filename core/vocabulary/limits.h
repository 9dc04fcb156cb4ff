// The limits of the system's values and the texts that name them, in one
// place: the command line, the pictures and the evaluation word them alike.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace lumora {

// Counts, dimensions and indices are 16-bit: at most this many components
// per vector, and of each kind of vector in one build.
inline constexpr int kMostComponents = std::numeric_limits<std::int16_t>::max();
inline constexpr int kMostVectorsOfOneKind = std::numeric_limits<std::int16_t>::max();

// Strip widths: the engine takes any width strictly between 0 and 1.
inline constexpr double kStripAbove = 0.0;
inline constexpr double kStripBelow = 1.0;
inline constexpr std::string_view kStripRangeText = "a width greater than 0 and less than 1";
inline bool stripInRange(double width) { return width > kStripAbove && width < kStripBelow; }

// SNN cutoffs and the adjustment error E, in hundredths, as their bars hold them.
inline constexpr int kLeastCutoff1 = 50;
inline constexpr int kMostCutoff1 = 99;
inline constexpr int kLeastCutoff0 = 1;
inline constexpr int kMostCutoff0 = 49;
inline constexpr int kLeastAdjustError = 1;
inline constexpr int kMostAdjustError = 49;
inline constexpr std::string_view kCutoff1RangeText = "a cutoff from 0.50 to 0.99 in steps of 0.01";
inline constexpr std::string_view kCutoff0RangeText = "a cutoff from 0.01 to 0.49 in steps of 0.01";
inline constexpr std::string_view kAdjustErrorRangeText = "an error from 0.01 to 0.49 in steps of 0.01";

// How an option's value outside its range is refused, everywhere.
inline std::string optionValueRefusal(std::string_view option, std::string_view value, std::string_view expected) {
    return std::string(option) + " takes " + std::string(expected) + ", not '" + std::string(value) + "'";
}

// The window reads at most this many data rows of a vpo file and says so.
inline constexpr int kWindowDataRows = 10001;
inline std::string rowsNotReadMessage(const std::string& path) {
    return "Only the first " + std::to_string(kWindowDataRows) + " data rows were read: the rest of " + path +
           " was not read.";
}

// Classes of one model.  One-vs-one takes a network per pair, 499,500 for
// 1000 classes: far beyond any build that finishes, and far below where a
// count of pairs overflows.
inline constexpr int kMostClasses = 1000;
inline std::string tooManyClassesText(std::size_t count) {
    return std::to_string(count) + " classes, and a model takes at most " + std::to_string(kMostClasses) +
           " (one network per pair of classes)";
}

// Labels are printed one to a line and cross into C as texts: a label that
// holds a line end or a NUL byte would break either, so it is refused
// where it is read.
inline bool labelBreaksLines(std::string_view label) {
    return label.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}
inline constexpr std::string_view kLabelBreaksLinesText = "holds a line end or a NUL byte, which no label may";

// What a refused build says.
inline constexpr std::string_view kConstructionError = "Error in network construction";
inline constexpr std::string_view kBuildOutOfMemory = "Not enough memory to build this network.";
inline constexpr std::string_view kBuildTooLargeToShow =
    "The network is too large to be shown: a layer has more than 32767 neurons.";
inline constexpr std::string_view kBuildInconsistentCause =
    ". Possible cause: Almost identical vectors appear as 1-vec and as 0-vec.";
inline constexpr std::string_view kVectorsRepeat = "the selected vectors repeat";
inline constexpr std::string_view kVectorsBelowResolution =
    "no two selected vectors are equal, but some lie closer than single precision resolves (their squared "
    "distance rounds to 0)";
inline constexpr std::string_view kNoHyperplane =
    "the construction could not go on; no hyperplane separates the remaining vectors";
inline constexpr std::string_view kNoHyperplaneHelp =
    ". Narrower strips, or components scaled to a small range (lumora-cli scale), may help.";
inline constexpr std::string_view kBuildNeedsLessMemory = "not enough memory to build this network";
inline constexpr std::string_view kSelectFewer = ". Select fewer vectors.";
inline constexpr std::string_view kLayerTooLarge = "the network is too large: a layer would have more than 32767 neurons";

}  // namespace lumora
