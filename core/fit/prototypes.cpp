/*
 * Cuts labelled rows down by a vote of their nearest neighbours, and stands k-means centres in for
 * groups of vectors. Both go by brute force: squaredDistance compares a row with the other rows in
 * use, or a vector with the centres, and inShares spreads those comparisons over threads. A thread
 * writes just the positions of its own share, while collecting the kept rows, drawing the start
 * centres and adding up the means stay on the calling thread in index order, so the thread count
 * does not change the answer.
 */
#include "fit/prototypes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <random>
#include <thread>

namespace lumora {
namespace {

// Sums in double over the length of `a`, so `b` must be at least as long. The root is left out
// because the callers only compare distances or weigh by their squares.
double squaredDistance(std::span<const float> a, std::span<const float> b) {
    double sum = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const double d = static_cast<double>(a[k]) - static_cast<double>(b[k]);
        sum += d * d;
    }
    return sum;
}

// Runs work(from, to) over [0, count) in one contiguous share per thread
// (0: every processor), the caller's thread taking the first.
template <typename Work>
void inShares(std::size_t count, int threads, const Work& work) {
    if (count == 0) return;
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t workers =
        std::clamp<std::size_t>(threads > 0 ? static_cast<std::size_t>(threads) : processors, 1, count);
    // The share is rounded up, so fewer threads than asked may be enough. With 5 items and 4
    // workers the share is 2: the caller takes 0 to 2, helpers take 2 to 4 and 4 to 5, and the
    // start 6 for the fourth lies past the end, which the loop's second test catches.
    const std::size_t share = (count + workers - 1) / workers;
    std::vector<std::thread> helpers;
    for (std::size_t w = 1; w < workers && w * share < count; ++w)
        helpers.emplace_back(work, w * share, std::min(count, (w + 1) * share));
    work(0, std::min(count, share));
    for (auto& helper : helpers) helper.join();
}

}  // namespace

std::vector<std::size_t> rowsKeptByNeighbours(std::span<const float> rows, int dimension, std::span<const int> classOf,
                                              const std::vector<std::size_t>& use, int k, int threads) {
    if (k <= 0 || use.size() < 2) return use;
    const auto n = static_cast<std::size_t>(dimension);
    const auto row = [&](std::size_t i) { return rows.subspan(i * n, n); };
    const std::size_t neighbours = std::min(static_cast<std::size_t>(k), use.size() - 1);
    // Each position of `use` is decided on its own: one flag per position.
    std::vector<char> keep(use.size(), 0);
    const auto decide = [&](std::size_t from, std::size_t to) {
        // One buffer per thread, reused for its rows. It has room for the other entries of `use`,
        // which must therefore hold distinct indices: a repeated one would leave the tail
        // unfilled.
        std::vector<std::pair<double, std::size_t>> distances(use.size() - 1);
        for (std::size_t at = from; at < to; ++at) {
            const std::size_t i = use[at];
            std::size_t m = 0;
            for (const std::size_t j : use)
                if (j != i) distances[m++] = {squaredDistance(row(i), row(j)), j};
            // Pairs compare by distance and then by index, so equal distances give the same
            // neighbours on every run.
            std::partial_sort(distances.begin(), distances.begin() + static_cast<std::ptrdiff_t>(neighbours),
                              distances.end());
            std::map<int, int> votes;
            for (std::size_t q = 0; q < neighbours; ++q) ++votes[classOf[distances[q].second]];
            const int own = votes.count(classOf[i]) ? votes[classOf[i]] : 0;
            // A row stays unless another label has strictly more votes. With three neighbours
            // voting 2 to 1 against its label it goes; a 1 to 1 split of two neighbours keeps it.
            keep[at] = std::none_of(votes.begin(), votes.end(), [&](const auto& v) { return v.second > own; });
        }
    };
    inShares(use.size(), threads, decide);
    std::vector<std::size_t> kept;
    for (std::size_t at = 0; at < use.size(); ++at)
        if (keep[at]) kept.push_back(use[at]);
    return kept;
}

std::vector<float> kMeansCentroids(std::span<const float> vectors, int dimension, int count, std::uint32_t seed,
                                   int threads) {
    const auto n = static_cast<std::size_t>(dimension);
    const std::size_t points = n == 0 ? 0 : vectors.size() / n;
    if (count <= 0 || points <= static_cast<std::size_t>(count)) return {vectors.begin(), vectors.end()};
    const auto k = static_cast<std::size_t>(count);
    const auto point = [&](std::size_t i) { return vectors.subspan(i * n, n); };
    std::mt19937 random(seed);

    // k-means++: each next centre drawn with probability proportional to the
    // squared distance to the nearest centre so far.
    std::vector<float> centres(k * n);
    std::vector<double> nearest(points, std::numeric_limits<double>::infinity());
    std::size_t chosen = std::uniform_int_distribution<std::size_t>(0, points - 1)(random);
    for (std::size_t c = 0; c < k; ++c) {
        std::copy_n(point(chosen).begin(), n, centres.begin() + static_cast<std::ptrdiff_t>(c * n));
        const std::span<const float> centre(centres.data() + c * n, n);
        for (std::size_t i = 0; i < points; ++i) nearest[i] = std::min(nearest[i], squaredDistance(point(i), centre));
        const double total = std::accumulate(nearest.begin(), nearest.end(), 0.0);
        if (!(total > 0)) break;  // fewer distinct vectors than centres: the rest stay copies
        double target = std::uniform_real_distribution<double>(0, total)(random);
        // The fallback for rounding, when the subtractions never take the target below zero.
        // Otherwise squared distances 0, 4, 1, 4 with a target of 4.5 leave 4.5, 0.5 and then
        // -0.5, which picks index 2.
        chosen = points - 1;
        for (std::size_t i = 0; i < points; ++i)
            if ((target -= nearest[i]) < 0) {
                chosen = i;
                break;
            }
    }

    // k is no centre's index, so the first round counts every point as moved and the means are
    // computed at least once.
    std::vector<std::size_t> owner(points, k);
    std::vector<double> sums(k * n);
    std::vector<std::size_t> members(k);
    for (int iteration = 0; iteration < 100; ++iteration) {
        // One char per point, not vector<bool>, whose packed bits would make neighbouring threads
        // write to the same byte.
        std::vector<char> moved(points, 0);
        inShares(points, threads, [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                std::size_t best = 0;
                double bestDistance = std::numeric_limits<double>::infinity();
                for (std::size_t c = 0; c < k; ++c) {
                    const double d = squaredDistance(point(i), std::span<const float>(centres.data() + c * n, n));
                    if (d < bestDistance) bestDistance = d, best = c;
                }
                moved[i] = owner[i] != best;
                owner[i] = best;
            }
        });
        // With no point moved the means would come out the same again, so the centres are final.
        if (std::none_of(moved.begin(), moved.end(), [](char m) { return m != 0; })) break;
        std::fill(sums.begin(), sums.end(), 0.0);
        std::fill(members.begin(), members.end(), 0);
        for (std::size_t i = 0; i < points; ++i) {
            ++members[owner[i]];
            for (std::size_t q = 0; q < n; ++q) sums[owner[i] * n + q] += point(i)[q];
        }
        for (std::size_t c = 0; c < k; ++c)
            if (members[c] > 0)  // an emptied centre keeps its place
                for (std::size_t q = 0; q < n; ++q)
                    centres[c * n + q] = static_cast<float>(sums[c * n + q] / static_cast<double>(members[c]));
    }
    return centres;
}

// The limits are applied before the cast to int. 10 rows with factor 1 give 4 (3.16 rounded up), 2
// rows with factor 5 give 2 in place of 8, and 0 rows give 1.
int prototypeCount(std::size_t rows, double factor) {
    const double wanted = std::ceil(factor * std::sqrt(static_cast<double>(rows)));
    return static_cast<int>(std::clamp(wanted, 1.0, static_cast<double>(std::max<std::size_t>(rows, 1))));
}

}  // namespace lumora
