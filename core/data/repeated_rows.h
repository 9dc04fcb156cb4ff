// Rows that hold the same vector: repeats of one label are dropped, and a
// vector with more than one label, which no network can separate, is
// refused, dropped or given to its most frequent label by the caller's rule.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace lumora {

enum class ConflictRule { Error, Drop, Majority };

// "error", "drop" or "majority"; nothing for another text.
std::optional<ConflictRule> conflictRuleFromText(std::string_view text);

// One vector that more than one label holds.
struct ConflictGroup {
    std::vector<std::size_t> rows;  // every row holding it, in order
    std::optional<int> keptClass;   // the class its kept row has (Majority); none when the vector is dropped
};

struct RepeatedRows {
    std::vector<std::size_t> kept;         // the rows kept, in order, each vector once
    std::size_t duplicates = 0;            // rows dropped as repeats of a vector with its own label
    std::vector<ConflictGroup> conflicts;  // in the order of their first rows
    std::size_t conflictRowsDropped = 0;   // rows of conflicting vectors not kept

    // Error: the caller refuses the rows when there are conflicts (`kept` then
    // holds no row of a conflicting vector, as for Drop).
    bool refused(ConflictRule rule) const { return rule == ConflictRule::Error && !conflicts.empty(); }
};

// Rows of `dimension` components, row after row, each with its class.  -0
// and 0 are one value, as they are to the engine's distances.  Majority
// keeps the first row of the label most rows of the vector carry; a tie of
// labels drops the vector.
RepeatedRows resolveRepeatedRows(std::span<const float> values, int dimension, std::span<const int> classOf,
                                 ConflictRule rule);

}  // namespace lumora
