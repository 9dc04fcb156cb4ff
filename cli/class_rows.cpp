/*
 * Turns a labelled input file into rows with class indices, then splits those rows into the two
 * sides each network is trained on. readClassRows reads the file, settles the classes, and only
 * then has repeated vectors resolved, because repeats are judged by class index. Failures travel
 * inside ClassRows as text, so a caller checks ok() before using the rows. networkClasses lists
 * the class pairs for a model, and pairVectors gathers the vectors of one such pair. The values,
 * classOf and lines vectors run in parallel, so whatever removes a row must remove it from all
 * three.
 */
#include "cli/class_rows.h"

#include <algorithm>
#include <map>

#include "cli/row_input.h"
#include "data/repeated_rows.h"
#include "vocabulary/limits.h"

namespace lumora::cli {
namespace {

// Numbers in numeric order first, then texts in byte order, as a sorted
// list of labels in the Python package.
bool labelBefore(const ClassLabel& a, const ClassLabel& b) {
    // With one number and one text, this is true exactly when `a` is the number. Numbers are then
    // compared by value, so 9 comes before 10, where byte order would reverse them.
    if (a.number != b.number) return a.number;
    if (a.number) return std::stod(a.text) < std::stod(b.text);
    return a.text < b.text;
}

// The plural is a bare "s", so the noun must be a regular one: "1 row", "0 rows", "3 rows".
std::string countOf(std::size_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string lineList(const ClassRows& rows, const std::vector<std::size_t>& indices) {
    std::string text;
    for (std::size_t k = 0; k < indices.size(); ++k) {
        text += k == 0 ? "" : k + 1 == indices.size() ? " and " : ", ";
        text += std::to_string(rows.lines[indices[k]]);
    }
    return text;
}

// What the rule did with one vector of more than one label, for the notes.
std::string conflictNote(const ClassRows& rows, const ConflictGroup& group) {
    const std::string where = "lines " + lineList(rows, group.rows) + " hold one vector with different labels: ";
    if (!group.keptClass) return where + "dropped";
    return where + "kept once with the label most of them carry, " +
           rows.classes[static_cast<std::size_t>(*group.keptClass)].text;
}

// Drops rows that repeat a vector of the same class; a vector of two classes
// is a conflict no network can meet, which the rule refuses, drops or gives
// to its majority label.
bool deduplicate(ClassRows& rows, const std::filesystem::path& path, ConflictRule rule) {
    // Compares classOf rather than the label text, so the classes must be assigned before this
    // runs.
    const RepeatedRows repeated = resolveRepeatedRows(rows.values, rows.dimension, rows.classOf, rule);
    if (repeated.refused(rule)) {
        for (const auto& group : repeated.conflicts) {
            const std::size_t first = group.rows.front();
            // Each row is compared with the first of its group, and those sharing its class are
            // skipped. Rows of classes A, B, A therefore give one message, for the first and
            // second rows.
            for (const auto i : group.rows) {
                if (rows.classOf[i] == rows.classOf[first]) continue;
                if (!rows.failure.empty()) rows.failure += '\n';
                rows.failure += "lines " + std::to_string(rows.lines[first]) + " and " + std::to_string(rows.lines[i]) +
                                " hold the same vector with different labels";
            }
        }
        rows.failure += "\nNo network can be built from " + pathText(path) +
                        " until one of each pair is removed (or --on-conflict drops them).";
        return false;
    }
    // As many rows kept as came in means nothing was removed, so the copy is skipped.
    if (repeated.kept.size() == rows.size()) return true;
    // Copying the whole struct carries over the dimension, classes, feature names and earlier
    // notes; only the three per-row vectors are emptied and refilled.
    ClassRows unique = rows;
    unique.values.clear();
    unique.classOf.clear();
    unique.lines.clear();
    for (const auto i : repeated.kept) {
        unique.values.insert(unique.values.end(), rows.row(i).begin(), rows.row(i).end());
        unique.classOf.push_back(rows.classOf[i]);
        unique.lines.push_back(rows.lines[i]);
    }
    if (repeated.duplicates > 0)
        unique.notes.push_back("dropped " + countOf(repeated.duplicates, "exact duplicate") + " (same vector, same label)");
    // Caps the notes for a file with many conflicts: 13 of them give ten single notes, "and 3
    // further vectors", then the total.
    constexpr std::size_t kConflictsNamed = 10;
    for (std::size_t k = 0; k < repeated.conflicts.size() && k < kConflictsNamed; ++k)
        unique.notes.push_back(conflictNote(rows, repeated.conflicts[k]));
    if (repeated.conflicts.size() > kConflictsNamed)
        unique.notes.push_back("and " + countOf(repeated.conflicts.size() - kConflictsNamed, "further vector") +
                               " with different labels");
    if (!repeated.conflicts.empty())
        unique.notes.push_back("dropped " + countOf(repeated.conflictRowsDropped, "row") + " of " +
                               countOf(repeated.conflicts.size(), "vector") + " with different labels");
    // Replaced last, because the kept indices and the conflict groups refer to positions in the
    // old rows.
    rows = std::move(unique);
    return true;
}

}  // namespace

ClassRows readClassRows(const std::filesystem::path& path, const InputChoice& choice, Symbols symbols,
                        ConflictRule onConflict, TwoLabels twoLabels) {
    ClassRows rows;
    const InputRows read =
        readInputRows(path, choice, symbols, {LabelNeed::Required, std::nullopt, BadRowPolicy::Skip});
    // Copied before the check, so that a failed read still hands its messages to the caller.
    rows.notes = read.notes;
    rows.failure = read.failure;
    rows.usage = read.usage;
    if (!read.ok()) return rows;
    rows.dimension = read.dimension;
    rows.values = read.values;
    rows.lines = read.lines;
    rows.featureNames = read.featureNames;
    rows.vpo = read.vpo;

    std::vector<ClassLabel> labels;
    for (const auto& label : read.labels) labels.push_back(labelFromText(label.value_or("")));
    // std::unique removes only neighbouring repeats, hence the sort; `labels` itself stays in row
    // order.
    std::vector<ClassLabel> distinct = labels;
    std::sort(distinct.begin(), distinct.end(), labelBefore);
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());

    // The limit doesn't apply with --positive, which folds any number of labels into two classes.
    if (distinct.size() > static_cast<std::size_t>(kMostClasses) && !choice.positive) {
        rows.failure = pathText(path) + " holds " + tooManyClassesText(distinct.size()) + ".";
        return rows;
    }
    if (distinct.size() <= 2 || choice.positive) {
        // Two classes: 1-vecs and 0-vecs by the rule every command shares.
        BinaryOutputs binary = binaryOutputs(read, choice.positive);
        // Steps in only when the shared rule could not choose: for the labels "cat" and "dog", the
        // second try makes "dog" positive.
        if (!binary.usage.empty() && !choice.positive && distinct.size() == 2 && twoLabels == TwoLabels::SecondSorted) {
            binary = binaryOutputs(read, distinct[1].text);
            rows.notes.push_back("the positive class is " + distinct[1].text + ", the second of the two labels in "
                                 "sorted order (--positive chooses)");
        }
        if (!binary.usage.empty()) {
            rows.usage = binary.usage;
            return rows;
        }
        const ClassLabel positive = labelFromText(binary.positive);
        std::optional<ClassLabel> negative;
        // The first other label names the negative class, and a second one turns the name into
        // "rest". With no other label it becomes "none".
        for (const auto& label : distinct)
            if (label != positive) negative = negative ? ClassLabel{"rest", false} : label;
        rows.classes = {negative.value_or(ClassLabel{"none", false}), positive};
        // From here, labels folded into class 0 count as the same. With --positive b, one vector
        // labelled both a and c is a duplicate, not a conflict.
        for (const auto& output : binary.outputs) rows.classOf.push_back(output.value_or(0));
        if (distinct.size() > 2) {
            rows.classes[0] = ClassLabel{"not " + positive.text, false};
            rows.restIsOneClass = true;
        }
    } else {
        rows.classes = distinct;
        // The search needs the same order `distinct` was sorted by. Rows labelled 3, 1, 2 get the
        // indices 2, 0, 1.
        for (const auto& label : labels)
            rows.classOf.push_back(static_cast<int>(
                std::lower_bound(distinct.begin(), distinct.end(), label, labelBefore) - distinct.begin()));
    }
    // A vpo file is taken as it is, unless repeats are to be resolved.
    if (!rows.vpo || onConflict != ConflictRule::Error) deduplicate(rows, path, onConflict);
    // The result of deduplicate is not needed here, since a refusal has already filled
    // rows.failure and ok() reports it.
    return rows;
}

std::vector<NetworkClasses> networkClasses(int classCount, MultiClass multiClass) {
    std::vector<NetworkClasses> networks;
    // Asks multiClassOf instead of testing the argument, so two classes give a single network even
    // when one-vs-rest was requested.
    if (multiClassOf(classCount, multiClass) == MultiClass::OneVsRest) {
        for (int k = 0; k < classCount; ++k) networks.emplace_back(k, std::nullopt);
        return networks;
    }
    for (const auto& [positive, negative] : oneVsOnePairs(classCount)) networks.emplace_back(positive, negative);
    return networks;
}

MultiClass multiClassOf(int classCount, MultiClass asked) { return classCount <= 2 ? MultiClass::Binary : asked; }

std::string multiClassName(MultiClass multiClass) {
    switch (multiClass) {
    case MultiClass::OneVsOne: return "ovo";
    case MultiClass::OneVsRest: return "ovr";
    case MultiClass::Binary: break;
    }
    return "binary";
}

std::string negativeName(const std::vector<ClassLabel>& classes, const std::optional<int>& negative) {
    return negative ? classes[static_cast<std::size_t>(*negative)].text : std::string("the rest");
}

PairVectors pairVectors(const ClassRows& rows, int ones, std::optional<int> zeros, std::span<const int> use) {
    PairVectors pair;
    const auto take = [&](std::size_t i) {
        const int c = rows.classOf[i];
        // With ones = 2 and zeros = 0, a row of class 1 is left out; with zeros empty, it joins
        // class 0 among the 0-vecs.
        if (c != ones && zeros && c != *zeros) return;
        const auto vector = rows.row(i);
        // Vector and row index go to the same side together, so entry k of oneRows belongs to the
        // k-th vector in ones.
        auto& target = c == ones ? pair.ones : pair.zeros;
        target.insert(target.end(), vector.begin(), vector.end());
        (c == ones ? pair.oneRows : pair.zeroRows).push_back(static_cast<int>(i));
    };
    // An empty `use` means every row, so a selection that came out empty must be caught by the
    // caller.
    if (use.empty())
        for (std::size_t i = 0; i < rows.size(); ++i) take(i);
    else
        for (const int i : use) take(static_cast<std::size_t>(i));
    return pair;
}

}  // namespace lumora::cli
