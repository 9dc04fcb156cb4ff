// The published sonar Mines-vs-Rocks data set, embedded at build time from
// data/sonar_table.txt: 104 training rows, then 104 test rows.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace lumora {

inline constexpr int kSonarDimension = 60;
inline constexpr int kSonarRowsPerPart = 104;

struct SonarRow {
    std::array<float, kSonarDimension> values{};
    bool mine = false;  // mines are 1-vecs, rocks 0-vecs
};

// The embedded text, byte for byte.
std::string_view embeddedSonarTable();

// The rows of the embedded text, read once with "." as decimal point.
std::span<const SonarRow> sonarTrainingRows();
std::span<const SonarRow> sonarTestRows();

}  // namespace lumora
