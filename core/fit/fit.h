// Training: labelled rows in, a model out.  The one place where classes
// become two-class builds (binary, one-vs-one, one-vs-rest), the scaling is
// fitted, repeated rows are dropped and the engine is run, in this process,
// on as many threads as asked.  lumora-cli and the Python package (through
// lumora_core.h) both train through it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "binding/build_failure.h"
#include "binding/progress_listener.h"
#include "data/repeated_rows.h"
#include "data/training_selection.h"
#include "model/model.h"

namespace lumora {

// The defaults of the build parameters: the strip bars' first values, the
// one constant the window, lumora-cli and the Python package read.
inline constexpr double kDefaultStrip1 = kDefaultStrip1Thousandths / 1000.0;
inline constexpr double kDefaultStrip0 = kDefaultStrip0Thousandths / 1000.0;

enum class FitScale { None, ZeroToOne, MinusOneToOne };

// The scaling of a model when none is asked for (lumora-cli build --model
// and cv, the Python classifier, lumora_fit_defaults): min-max to 0:1,
// which measured better on every set tried.  FitParameters keeps None,
// since lumora-cli scales its rows before it calls fit.
inline constexpr FitScale kDefaultModelScale = FitScale::ZeroToOne;

// A scaling's lower bound (the upper is 1), none for FitScale::None, and
// its text as lumora-cli's --scale takes it.
inline std::optional<float> scaleLowerBound(FitScale scale) {
    if (scale == FitScale::None) return std::nullopt;
    return scale == FitScale::ZeroToOne ? 0.0f : -1.0f;
}
inline std::string_view scaleText(FitScale scale) {
    return scale == FitScale::None ? "none" : scale == FitScale::ZeroToOne ? "0:1" : "-1:1";
}

struct FitParameters {
    double strip1 = kDefaultStrip1;
    double strip0 = kDefaultStrip0;
    // The adjustment error E in hundredths (1 to 49), which sets g3; none
    // keeps the engine's g3.
    std::optional<int> errorUnits;
    // More than two classes: OneVsOne or OneVsRest.
    MultiClass multiClass = MultiClass::OneVsOne;
    FitScale scale = FitScale::None;
    // Scaling fitted before (lumora-cli --scaled-with): applied, and kept.
    std::optional<ScalingParameters> scaledWith;
    // Two classes: the index of the class whose rows are the 1-vecs; none
    // for the second.
    std::optional<int> positive;
    // Exact repeats with the same label count once (a foreign table's rows);
    // false hands every row to the engine (a vpo file, taken as it is).
    bool dropRepeats = true;
    // A vector with more than one label: refused (the default), dropped, or
    // kept once with the label most of its rows carry.  Read when repeats
    // are dropped.
    ConflictRule onConflict = ConflictRule::Error;
    // Platt scaling of each network's cell margin, fitted on five held-out
    // folds of its vectors and kept in the model: the probabilities then
    // follow the margin in place of the SNN output.
    bool probability = false;
    // Noise tolerance (0 and 0: the exact build).  A region may end once
    // the 0-vecs left inside its cell are at most `zerosInside` times the
    // 1-vecs in it, and the covering once at most `onesUncovered` of the
    // 1-vecs are left out: a few wrong labels then cost no neurons of their own.
    double zerosInside = 0;
    double onesUncovered = 0;
    // Threads of each build: 0 for every processor the process may use.
    int threads = 0;
    // Called on the building thread: network k of `networks`, and how far
    // its build is.
    std::function<void(int k, int networks, const ProgressEvent&)> progress;
    // The engine's text (its dots, its diagnostics); none drops it.
    std::function<void(std::string_view)> engineText;
    // The model's "program".
    std::string program;
    // How a failed build names a row (index into the fit's rows) and the
    // rows' source; "sample N" of nothing by default.
    RowPlace rowPlace;
    std::string source;
    // The candidate search in place of the exact one, for tables too large
    // for its N1 x N0 tables (engine/candidate_search.h): each step tries
    // this many nearest 1-vecs of the 0-vec it cuts off; 0 for the exact
    // search; kAutomaticCandidates chooses by each network's size (model.h).
    int candidates = kAutomaticCandidates;
    // Editing by neighbours, prototypes and centred thresholds (model.h):
    // all off builds the exact networks.
    Generalisation generalisation;
    // An ensemble in place of one network per pair (false and 0: today's
    // build).  bothDirections also builds each pair the other way round;
    // bags > 0 builds that many networks per direction, each on a random
    // share bagRows of each class's rows (without replacement), drawn from
    // `seed`.  A row then goes by the summed cell margins (model.h).
    bool bothDirections = false;
    int bags = 0;
    double bagRows = 0.5;
    std::uint32_t seed = 0;

    bool ensemble() const { return bothDirections || bags > 0; }
};

// The parameters' problem in words, or an empty text: strips strictly
// between 0 and 1, an error from 1 to 49 hundredths, threads from 0 on,
// tolerances from 0 to below 1, candidates automatic or from 0 to kMostCandidates, edit
// neighbours from 0 to 99, a prototype factor from 0 to 100, bags from 0 to
// 1000 of a share above 0 and at most 1.
[[nodiscard]] std::string fitParametersProblem(const FitParameters& parameters);

struct FitInput {
    int dimension = 0;
    std::span<const float> rows;     // count x dimension
    std::span<const int> classOf;    // per row, an index into classes
    std::vector<ClassLabel> classes;
    std::vector<std::string> featureNames;  // empty when the rows have none
};

// What a fit did with one network.
struct FitNetworkReport {
    int positive = 0;
    std::optional<int> negative;
    double seconds = 0;
};

struct FitOutcome {
    std::optional<Model> model;
    std::string problem;        // why there is none, ready to show
    std::int32_t engineResult = 0;  // the engine's code when a build failed, else 0
    int failedNetwork = -1;     // which network of the plan failed
    bool repeatedLabels = false;  // the problem is a vector with two labels
    // The two rows (indices into the fit's rows) of a vector with two labels
    // or of a repeat the engine refused, when known.
    std::optional<std::pair<std::size_t, std::size_t>> repeatedRows;
    std::optional<RepeatedVectors> engineRepeat;
    std::vector<FitNetworkReport> networks;
    std::optional<std::size_t> scalingOverflow;  // a scaled row beyond single precision
    // The vectors with more than one label that the conflict rule dropped
    // or gave to one label (rows: indices into the fit's rows).
    std::vector<ConflictGroup> conflicts;
    // The rows that editing by neighbours left out (indices into the fit's rows).
    std::vector<std::size_t> editedOut;
};

[[nodiscard]] FitOutcome fit(const FitInput& input, const FitParameters& parameters);

// The networks a fit builds for `count` classes, in order: (1-vecs' class,
// 0-vecs' class or none for the rest).
[[nodiscard]] std::vector<std::pair<int, std::optional<int>>> fitPlan(int count, MultiClass multiClass,
                                                                      std::optional<int> positive);

}  // namespace lumora
