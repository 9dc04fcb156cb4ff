// Scores of a two-class evaluation for the 1-vecs, and the stratified folds
// of a cross-validation.  Plain code over counts and labels.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace lumora {

// The confusion counts: 1-vecs read as 1 and as 0, 0-vecs read as 1 and as 0.
struct Confusion {
    int n1a1 = 0;
    int n1a0 = 0;
    int n0a1 = 0;
    int n0a0 = 0;
};

// Fractions; precision, recall or F1 is NaN where its denominator is 0.
struct ClassificationScores {
    double accuracy = 0;
    double precision = 0;
    double recall = 0;
    double f1 = 0;
};

ClassificationScores scoresOf(const Confusion& confusion);

// The fold (0 to folds - 1) of each of the vectors labelled by `ones` (true:
// a 1-vec): each class is shuffled by `seed` on its own and dealt out in
// turn, so that every fold holds its share of both classes, the sizes of a
// class in two folds differing by at most one.  The same seed gives the same
// folds.
std::vector<int> stratifiedFolds(const std::vector<bool>& ones, int folds, std::uint32_t seed);

// The same for `classCount` classes (0 to classCount - 1), dealt out from
// the last class to the first, so that two classes give the folds above.
// The order within a class is the rule other programs repeat to get the
// same folds (the Python package's StratifiedFolds does): row i (from 0)
// has the key SplitMix64((seed << 32) + i), each class's rows go by rising
// key, and the rows of all classes are dealt to folds 0, 1, ..., K-1, 0, ...
// in that order, one counter running through the classes.
std::vector<int> stratifiedClassFolds(const std::vector<int>& classes, int classCount, int folds, std::uint32_t seed);

// Cross-validation's folds and seed when none are asked for.
inline constexpr int kDefaultFolds = 5;
inline constexpr std::uint32_t kDefaultFoldSeed = 0;

// Mean and (sample) standard deviation; the deviation of one value is 0.
struct MeanAndDeviation {
    double mean = 0;
    double deviation = 0;
};
MeanAndDeviation meanAndDeviation(std::span<const double> values);

}  // namespace lumora
