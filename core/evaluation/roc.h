// The ROC curve of scored vectors and the area under it: how well the scores
// (for instance the SNN outputs) rank the 1-vecs above the 0-vecs, whatever
// cutoff is chosen.  Shared by the CLI's metrics and the outputs picture.
#pragma once

#include <span>
#include <vector>

namespace lumora {

// One corner of the curve: the fractions of 0-vecs and of 1-vecs that score
// at or above some threshold.
struct RocPoint {
    double falsePositiveRate = 0.0;
    double truePositiveRate = 0.0;
    bool operator==(const RocPoint&) const = default;
};

// The curve from (0, 0) to (1, 1) over the scores of the 1-vecs and of the
// 0-vecs, one point per distinct score taken from the highest down, so that
// tied scores make one diagonal step.  Empty when either class is empty.
std::vector<RocPoint> rocCurve(std::span<const double> oneScores, std::span<const double> zeroScores);

// The area under that curve: the chance that a random 1-vec scores above a
// random 0-vec, ties counting one half.  NaN when either class is empty.
double rocArea(std::span<const double> oneScores, std::span<const double> zeroScores);

}  // namespace lumora
