// How many of a training set's 1-vecs and 0-vecs a build uses, and the strip
// widths: the defaults and limits of the data panel, without the panel.
#pragma once

#include <cstdint>

namespace lumora {

// At most this many of each kind, and this many together, are selected.
inline constexpr std::int16_t kMaxSelectedOfOneKind = 299;
inline constexpr std::int16_t kMaxSelectedTogether = 300;

struct SelectionLimits {
    std::int16_t maxOnes = 0;   // M1
    std::int16_t maxZeros = 0;  // M0
    std::int16_t together = 0;  // T, the selection limit
};

struct Selection {
    std::int16_t ones = 0;   // s1: the first s1 1-vecs
    std::int16_t zeros = 0;  // s0: the first s0 0-vecs
};

// M1 = min(numEx, 299), M0 = min(numXx, 299), T = min(M1 + M0, 300).
SelectionLimits ComputeSelectionLimits(std::int16_t numEx, std::int16_t numXx);

// Everything when the set holds at most 300 vectors; otherwise 150 of each,
// or the whole of a kind with fewer than 150 and the rest of 300 of the other.
Selection ComputeDefaultSelection(std::int16_t numEx, std::int16_t numXx);

// The selection after the user moves the 1-vec bar to `ones` (1 to M1):
// when the two counts together would exceed T, the 0-vecs are lowered to
// T - ones.  SelectZeros is the same with the kinds exchanged.
Selection SelectOnes(Selection current, SelectionLimits limits, std::int16_t ones);
Selection SelectZeros(Selection current, SelectionLimits limits, std::int16_t zeros);

// Strip widths in thousandths, as the strip bars hold them.
inline constexpr std::int16_t kMinStripThousandths = 1;
inline constexpr std::int16_t kMaxStripThousandths = 999;
inline constexpr std::int16_t kDefaultStrip1Thousandths = 311;
inline constexpr std::int16_t kDefaultStrip0Thousandths = 301;

// The strip a build receives for a bar value: value / 1000 as a 32-bit float,
// whatever the number format.
inline float stripWidth(std::int16_t thousandths) { return static_cast<float>(thousandths) / 1000.0f; }

}  // namespace lumora
