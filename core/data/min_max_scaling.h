// Per-component min-max scaling, with its parameters kept in a small text
// file so that a test set is scaled with the training set's parameters.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/row_vectors.h"

namespace lumora {

struct ScalingParameters {
    float low = 0;  // the range the training values are mapped to
    float high = 1;
    std::vector<float> minimum;  // per component, over the training rows
    std::vector<float> maximum;
};

// The parameters of `rows` for the range [low, high].
ScalingParameters fitScaling(const RowVectors& rows, float low, float high);

// Maps each component from [minimum, maximum] to [low, high]; a component
// that was constant maps to low.  Values outside the training range land
// outside [low, high].  The dimensions must agree.  Scales every row and
// returns the index of the first row whose scaled value lies beyond single
// precision, or none: every caller reports it.
[[nodiscard]] std::optional<std::size_t> applyScaling(RowVectors& rows, const ScalingParameters& parameters);

// The parameter file: a "lumora-cli scale" line, the range, then one line
// "minimum maximum" per component, every value in exact form with ".".
std::string scalingFileText(const ScalingParameters& parameters);

// Reads that text; empty with `error` set when it is no such file, naming
// the line and what was expected.  The range must rise, each minimum be at
// most its maximum, and at least two components be given (a vpo row needs
// two).
std::optional<ScalingParameters> parseScalingFile(std::string_view text, std::string& error);

// The same on an open file (standard input too) read to its end with the
// checks of every input: a read error or a file that changes while it is
// read is reported as such, with the system's reason.
std::optional<ScalingParameters> readScalingFile(std::FILE* file, std::string& error);

}  // namespace lumora
