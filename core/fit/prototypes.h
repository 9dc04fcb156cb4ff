// Rows a build can generalise from: the training set edited by its nearest
// neighbours, then each class stood for by a few k-means centroids.  An
// exact build on those separates a handful of points per class, so its
// hyperplanes are few and fall between groups of rows instead of around
// every single (possibly mislabelled) one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lumora {

// The rows of `use` (indices into the rows, count x dimension) whose label
// agrees with the most common label of their k nearest other rows of `use`
// (squared distances, ties in distance broken by index; a tie in the vote
// keeps the row).  k = 0 keeps every row.  The rows are shared out over
// `threads` threads (0: every processor); the answer does not depend on it.
[[nodiscard]] std::vector<std::size_t> rowsKeptByNeighbours(std::span<const float> rows, int dimension,
                                                            std::span<const int> classOf,
                                                            const std::vector<std::size_t>& use, int k,
                                                            int threads = 1);

// `count` centroids of the vectors (n x dimension) by Lloyd's k-means from a
// k-means++ start drawn with `seed`; the vectors themselves when there are no
// more than `count` of them.  Deterministic for a given seed, on any number
// of `threads` (0: every processor) for the assignment steps.
[[nodiscard]] std::vector<float> kMeansCentroids(std::span<const float> vectors, int dimension, int count,
                                                 std::uint32_t seed, int threads = 1);

// How many prototypes stand for a class of `rows` rows: `factor` times the
// square root of the count, rounded up, at least 1 and at most `rows`.
[[nodiscard]] int prototypeCount(std::size_t rows, double factor);

}  // namespace lumora
