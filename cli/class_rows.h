// Labelled rows as classes: what a model is built from.  Two classes are
// 1-vecs and 0-vecs by the rule of --positive; more classes keep their
// labels, each row with the index of its class.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/command_support.h"
#include "data/repeated_rows.h"
#include "model/model.h"

namespace lumora::cli {

struct ClassRows {
    int dimension = 0;
    std::vector<float> values;        // size() x dimension
    std::vector<int> classOf;         // index into classes, per row
    std::vector<int> lines;           // 1-based file line, per row
    std::vector<ClassLabel> classes;  // two classes: {the label that became 0, the one that became 1}
    std::vector<std::string> featureNames;
    bool vpo = false;
    bool restIsOneClass = false;  // --positive made the other labels one class
    std::vector<std::string> notes;
    std::string failure;  // exit 1
    std::string usage;    // exit 2

    bool ok() const { return failure.empty() && usage.empty(); }
    std::size_t size() const { return classOf.size(); }
    std::span<const float> row(std::size_t i) const {
        const auto n = static_cast<std::size_t>(dimension);
        return std::span(values).subspan(i * n, n);
    }
};

// Every labelled row of `path`.  With --positive the file has two classes
// whatever its labels (the rest become 0).  A foreign file's exact
// duplicates are dropped and a vector with two labels is a failure naming
// both lines, or by `onConflict` dropped or kept once with its majority
// label (the notes say which); a vpo file is taken as it is unless
// `onConflict` resolves its repeats.  For a model, two labels that the rule
// of --positive cannot tell apart (two texts) take the second in sorted
// order as the positive class, as scikit-learn does, with a note.
enum class TwoLabels { AskForPositive, SecondSorted };
ClassRows readClassRows(const std::filesystem::path& path, const InputChoice& choice, Symbols symbols,
                        ConflictRule onConflict = ConflictRule::Error,
                        TwoLabels twoLabels = TwoLabels::AskForPositive);

// The networks of a model of `classCount` classes, each its 1-vecs' class
// and its 0-vecs' class (empty: every other class): one per pair for
// one-vs-one, one per class against the rest for one-vs-rest, one for two
// classes (class 1 against class 0).
using NetworkClasses = std::pair<int, std::optional<int>>;
std::vector<NetworkClasses> networkClasses(int classCount, MultiClass multiClass);

// The multi-class scheme a model of `classCount` classes takes.
MultiClass multiClassOf(int classCount, MultiClass asked);

// "ovo", "ovr" or "binary", as the model file and JSON name them.
std::string multiClassName(MultiClass multiClass);

// The name of a network's 0-vecs: their class, or "the rest".
std::string negativeName(const std::vector<ClassLabel>& classes, const std::optional<int>& negative);

// The rows of classes `ones` and `zeros` (empty: every other class) as the
// engine takes them, in file order, among `use` (every row when empty).
struct PairVectors {
    std::vector<float> ones;
    std::vector<float> zeros;
    std::vector<int> oneRows;  // row indices, for the messages
    std::vector<int> zeroRows;
};
PairVectors pairVectors(const ClassRows& rows, int ones, std::optional<int> zeros, std::span<const int> use = {});

}  // namespace lumora::cli
