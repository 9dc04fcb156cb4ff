// Per-component min-max scaling, with its parameters kept in a small text
// file so that a test set is scaled with the training set's parameters.
#pragma once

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
// outside [low, high].  The dimensions must agree.
void applyScaling(RowVectors& rows, const ScalingParameters& parameters);

// The parameter file: a "lumora-cli scale" line, the range, then one line
// "minimum maximum" per component, every value in exact form with ".".
std::string scalingFileText(const ScalingParameters& parameters);

// Reads that text; empty with `error` set when it is no such file.
std::optional<ScalingParameters> parseScalingFile(std::string_view text, std::string& error);

}  // namespace lumora
