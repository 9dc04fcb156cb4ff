// What a refused build says: in the window, one short message by the
// engine's result; outside it (lumora-cli), which vectors repeat and where,
// a lack of memory, or a network too large, with the engine's result.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "data/training_selection.h"
#include "data/vector_set.h"

namespace lumora {

// Two selected vectors with the same components.  The rows are zero-based
// data-row indices of the file.
struct RepeatedVectors {
    enum class Kinds { OneAndZero, Ones, Zeros };
    Kinds kinds = Kinds::OneAndZero;
    int firstRow = 0;
    int secondRow = 0;
};

// The first repeat among the selected vectors, looked for in the engine's
// order: a 1-vec equal to a 0-vec, then two 1-vecs, then two 0-vecs.
std::optional<RepeatedVectors> findRepeatedVectors(const VectorSet& set, Selection selection);

// The window's message for an engine result other than 0: inconsistent data
// or no progress, memory, or a layer too large.
std::string buildErrorMessage(std::int32_t result);

// The largest dimension a network can have: layer 1 has one column more.
inline constexpr int kLargestBuildableDimension = 32766;

// Says where a data row is: "line 12" (from `lineOfRow`, which maps a
// zero-based data row to its 1-based file line) or "vector line 3".
using RowPlace = std::function<std::string(int row)>;

// lumora-cli's message for an engine result other than 0; without a file name
// the rows are named alone.
std::string buildFailureText(std::int32_t result, const std::optional<RepeatedVectors>& repeat,
                             const RowPlace& place, const std::string& fileName);

}  // namespace lumora
