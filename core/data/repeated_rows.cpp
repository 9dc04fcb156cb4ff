/*
 * Reduces rows to one per distinct vector and reports what was lost. resolveRepeatedRows first
 * groups the row indices by vector, then settles each group: a single class keeps the first row,
 * mixed classes go by the ConflictRule, with majorityClass deciding for Majority. Each input row
 * ends up counted once, in kept, duplicates or conflictRowsDropped.
 */
#include "data/repeated_rows.h"

#include <algorithm>
#include <map>

namespace lumora {

std::optional<ConflictRule> conflictRuleFromText(std::string_view text) {
    if (text == "error") return ConflictRule::Error;
    if (text == "drop") return ConflictRule::Drop;
    if (text == "majority") return ConflictRule::Majority;
    return std::nullopt;
}

namespace {

// The class most rows of the group carry; none on a tie.
std::optional<int> majorityClass(const std::vector<std::size_t>& rows, std::span<const int> classOf) {
    std::map<int, std::size_t> counts;
    for (const auto r : rows) ++counts[classOf[r]];
    std::optional<int> best;
    std::size_t most = 0;
    bool tie = false;
    for (const auto& [c, count] : counts) {
        // A larger count clears an earlier tie: counts 2, 2, 3 yield the third class, while 3, 2,
        // 3 yield none.
        if (count > most) {
            best = c;
            most = count;
            tie = false;
        } else if (count == most) {
            tie = true;
        }
    }
    return tie ? std::nullopt : best;
}

}  // namespace

RepeatedRows resolveRepeatedRows(std::span<const float> values, int dimension, std::span<const int> classOf,
                                 ConflictRule rule) {
    const auto n = static_cast<std::size_t>(dimension);
    const std::size_t count = classOf.size();
    // Every row of each distinct vector, groups in the order of their first rows.
    std::map<std::vector<float>, std::size_t> groupOf;
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<float> key(values.begin() + static_cast<std::ptrdiff_t>(i * n),
                               values.begin() + static_cast<std::ptrdiff_t>((i + 1) * n));
        for (auto& v : key)
            if (v == 0.0f) v = 0.0f;
        // groups.size() is the index the new group will get, so emplace_back must follow each
        // insertion; for a known vector, where points to the existing entry.
        const auto [where, inserted] = groupOf.emplace(std::move(key), groups.size());
        if (inserted) groups.emplace_back();
        groups[where->second].push_back(i);
    }

    RepeatedRows result;
    for (const auto& rows : groups) {
        const int first = classOf[rows.front()];
        const bool mixed =
            std::any_of(rows.begin(), rows.end(), [&](std::size_t r) { return classOf[r] != first; });
        if (!mixed) {
            result.kept.push_back(rows.front());
            result.duplicates += rows.size() - 1;
            continue;
        }
        ConflictGroup group{rows, std::nullopt};
        // Error and Drop both leave keptClass empty, so the whole vector is dropped; refusing
        // under Error is left to refused().
        if (rule == ConflictRule::Majority) group.keptClass = majorityClass(rows, classOf);
        if (group.keptClass) {
            const auto keptRow = *std::find_if(rows.begin(), rows.end(),
                                               [&](std::size_t r) { return classOf[r] == *group.keptClass; });
            result.kept.push_back(keptRow);
            // Its own repeats are duplicates; only the rows of other labels are the conflict's loss.
            const auto same = static_cast<std::size_t>(
                std::count_if(rows.begin(), rows.end(), [&](std::size_t r) { return classOf[r] == *group.keptClass; }));
            // Classes 1, 0, 1 keep the first row and count one duplicate and one conflict row.
            result.duplicates += same - 1;
            result.conflictRowsDropped += rows.size() - same;
        } else {
            result.conflictRowsDropped += rows.size();
        }
        result.conflicts.push_back(std::move(group));
    }
    // A majority row need not be its group's first: with rows 0, 2, 3 of classes 0, 1, 1 and
    // another vector in row 1, kept is 2, 1 before sorting.
    std::sort(result.kept.begin(), result.kept.end());
    return result;
}

}  // namespace lumora
