/*
 * Puts a failed build into words and looks for the equal vectors that can explain it.
 * findRepeatedVectors views the selected rows as candidates, sorts them so that equal vectors
 * stand side by side, and lets firstRepeat pick one pair. buildFailureText does no search of its
 * own: the caller hands it that pair together with the engine's result code.
 */
#include "binding/build_failure.h"

#include <algorithm>
#include <numeric>
#include <span>
#include <string_view>
#include <vector>

#include "lumora.h"
#include "vocabulary/limits.h"

namespace lumora {
namespace {

struct Candidate {
    // A view into the set's own storage, so the VectorSet must outlive the list and keep its
    // arrays unchanged.
    std::span<const float> vector;
    bool one = false;
    int row = 0;
};

// Component-wise order in which -0 and 0 are equal, as they are to the
// engine's distances.
bool lessVector(std::span<const float> a, std::span<const float> b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

// Reads as many components of `b` as `a` has, so both must have the same dimension.
bool equalVector(std::span<const float> a, std::span<const float> b) { return std::equal(a.begin(), a.end(), b.begin()); }

// Takes the first `selection.ones` and `selection.zeros` vectors, which must not exceed what the
// set holds. Vector i starts at component i * n: with dimension 3, vector 2 covers components 6 to
// 8.
std::vector<Candidate> candidates(const VectorSet& set, Selection selection, bool ones, bool zeros) {
    std::vector<Candidate> list;
    const auto n = static_cast<std::size_t>(set.dimension);
    if (ones)
        for (int i = 0; i < selection.ones; ++i)
            list.push_back({std::span(set.ex).subspan(i * n, n), true, set.exRows[static_cast<std::size_t>(i)]});
    if (zeros)
        for (int i = 0; i < selection.zeros; ++i)
            list.push_back({std::span(set.xx).subspan(i * n, n), false, set.xxRows[static_cast<std::size_t>(i)]});
    std::stable_sort(list.begin(), list.end(),
                     [](const Candidate& a, const Candidate& b) { return lessVector(a.vector, b.vector); });
    return list;
}

// The first equal pair whose kinds `wanted` accepts, earliest rows first.
std::optional<RepeatedVectors> firstRepeat(const std::vector<Candidate>& sorted, RepeatedVectors::Kinds kinds) {
    std::optional<RepeatedVectors> best;
    // Each pass handles one run of equal vectors, [start, end). This relies on the sorting in
    // candidates, since only neighbours are compared.
    for (std::size_t start = 0; start < sorted.size();) {
        std::size_t end = start + 1;
        while (end < sorted.size() && equalVector(sorted[start].vector, sorted[end].vector)) ++end;
        for (std::size_t i = start; i < end; ++i)
            for (std::size_t j = start; j < end; ++j) {
                const auto& a = sorted[i];
                const auto& b = sorted[j];
                // A run is not in row order: 1-vecs come before 0-vecs. Both loops therefore cover
                // the whole run, and this test drops self-pairs and keeps the lower row first. A
                // 1-vec in row 7 and an equal 0-vec in row 3 give the pair 3, 7.
                if (a.row >= b.row) continue;
                const bool fits = kinds == RepeatedVectors::Kinds::OneAndZero ? a.one != b.one
                                  : kinds == RepeatedVectors::Kinds::Ones     ? a.one && b.one
                                                                              : !a.one && !b.one;
                // The pair that is complete at the earliest row wins: equal vectors in rows 1, 4
                // and 6 report 1 and 4.
                if (fits && (!best || b.row < best->secondRow)) best = RepeatedVectors{kinds, a.row, b.row};
            }
        start = end;
    }
    return best;
}

}  // namespace

// LUMORA_NO_PROGRESS takes the default here and shares the text of LUMORA_INCONSISTENT;
// buildFailureText tells the two apart.
std::string buildErrorMessage(std::int32_t result) {
    switch (result) {
        case LUMORA_OUT_OF_MEMORY: return std::string(kBuildOutOfMemory);
        case LUMORA_TOO_LARGE: return std::string(kBuildTooLargeToShow);
        default: return std::string(kConstructionError) + std::string(kBuildInconsistentCause);
    }
}

// A vector of both kinds is reported ahead of repeats within one kind, even when those lie in
// earlier rows.
std::optional<RepeatedVectors> findRepeatedVectors(const VectorSet& set, Selection selection) {
    if (auto both = firstRepeat(candidates(set, selection, true, true), RepeatedVectors::Kinds::OneAndZero))
        return both;
    if (auto ones = firstRepeat(candidates(set, selection, true, false), RepeatedVectors::Kinds::Ones)) return ones;
    return firstRepeat(candidates(set, selection, false, true), RepeatedVectors::Kinds::Zeros);
}

std::string buildFailureText(std::int32_t result, const std::optional<RepeatedVectors>& repeat,
                             const RowPlace& place, const std::string& fileName) {
    const std::string prefix = std::string(kConstructionError) + ": ";
    const std::string code = " (engine result " + std::to_string(result) + ")";
    // Carries its own leading blank, so an empty file name leaves no gap in the sentence.
    const std::string of = fileName.empty() ? std::string() : " of " + fileName;
    switch (result) {
        case LUMORA_INCONSISTENT: {
            // The engine found a distance of 0 where no two vectors are equal.
            if (!repeat) return prefix + std::string(kVectorsBelowResolution) + code + std::string(kNoHyperplaneHelp);
            // `place` is called only here, so other results never need a row description.
            const std::string first = place(repeat->firstRow);
            const std::string second = place(repeat->secondRow);
            switch (repeat->kinds) {
                case RepeatedVectors::Kinds::OneAndZero:
                    return prefix + "the same vector is a 1-vec and a 0-vec, on " + first + " and " + second + of + code + ".";
                case RepeatedVectors::Kinds::Ones:
                    return prefix + "1-vecs repeat: " + first + " and " + second + of + " hold the same vector" + code + ".";
                case RepeatedVectors::Kinds::Zeros:
                    return prefix + "0-vecs repeat: " + first + " and " + second + of + " hold the same vector" + code + ".";
            }
            break;
        }
        case LUMORA_NO_PROGRESS:
            return prefix + std::string(kNoHyperplane) + code + std::string(kNoHyperplaneHelp);
        case LUMORA_OUT_OF_MEMORY:
            return prefix + std::string(kBuildNeedsLessMemory) + code + std::string(kSelectFewer);
        case LUMORA_TOO_LARGE:
            return prefix + std::string(kLayerTooLarge) + code + ".";
        default: break;
    }
    return prefix + "unknown engine result" + code + ".";
}

}  // namespace lumora
