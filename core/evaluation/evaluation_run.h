// An evaluation run over a test set, without the window: the actual-output
// texts and colours per grid row, the four counters, the texts of the
// counter labels, and the cutoffs of an SNN run.  The window only shows what
// these return.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/colour_role.h"
#include "common/number_format.h"
#include "data/vector_set.h"
#include "weights/network_weights.h"

namespace lumora {

// The actual-output cell of one grid row.
struct ActualOutputCell {
    std::string text;
    ColourRole colour = ColourRole::Normal;
    bool operator==(const ActualOutputCell&) const = default;
};

struct EvaluationCounters {
    std::int16_t n1a1 = 0;  // 1-vecs that succeed
    std::int16_t n1a0 = 0;  // 1-vecs that fail
    std::int16_t n0a0 = 0;  // 0-vecs that succeed
    std::int16_t n0a1 = 0;  // 0-vecs that fail
};

// The texts of the twelve labels of the counter frame, named after them:
// counts read "12/15", percentages "80.00%".
struct CounterLabels {
    std::string label1a1, porc1a1;          // 1-vecs that succeed
    std::string label0a0, porc0a0;          // 0-vecs that succeed
    std::string num1a1o0a0, porc0a0o1a1;    // all that succeed
    std::string label1a0, porc1a0;          // 1-vecs that fail
    std::string label0a1, porc0a1;          // 0-vecs that fail
    std::string num1a0o0a1, porc1a0o0a1;    // all that fail
    bool operator==(const CounterLabels&) const = default;
};

// The four counters and the class sizes, wide: a run's own, or the sums
// over the parts of an evaluation larger than one run's counters hold.
struct CounterTotals {
    std::int64_t n1a1 = 0;
    std::int64_t n1a0 = 0;
    std::int64_t n0a0 = 0;
    std::int64_t n0a1 = 0;
    std::int64_t ones = 0;   // numEx
    std::int64_t zeros = 0;  // numXx
    bool operator==(const CounterTotals&) const = default;
};
CounterTotals totalsOf(const EvaluationCounters& counters, const VectorSet& test);

// The labels a run shows for these counts: after a PNN run, after an SNN
// run, and after a recount of one class (the 1-vecs when `ones`) with the
// two "all" rows.  The runs below use them, so any counts read alike.
CounterLabels pnnCounterLabels(const CounterTotals& totals, DecimalSymbol decimal);
CounterLabels snnCounterLabels(const CounterTotals& totals, DecimalSymbol decimal);
void recountCounterLabels(CounterLabels& labels, const CounterTotals& totals, bool ones, DecimalSymbol decimal);

// The row captions of a PNN run.
inline constexpr std::string_view kPnnCaption1a1 = " 1 --> 1";
inline constexpr std::string_view kPnnCaption0a0 = " 0 --> 0";
inline constexpr std::string_view kPnnCaption1a0 = " 1 --> 0 ";
inline constexpr std::string_view kPnnCaption0a1 = " 0 --> 1 ";

// One cutoff's texts: c1 "0.90" (or c0 "0.05"), the captions of its success
// and failure rows, and the width of its coloured bar.
struct CutoffLabels {
    std::string cutoffText;
    std::string successCaption;  // LabelSigmCut1 "1 --> [0.90, 1)" / LabelSigmCut0 "0 --> (0, 0.10]"
    std::string failureCaption;  // LabelNotSigmCut1 "1 --> (0, 0.90)" / LabelNotSigmCut0 "0 --> (0.10, 1)"
    int barWidthTwips = 0;       // ShapeRojo1 / ShapeAzul0
};

// Cutoff bar values a stand for a / 100.
inline constexpr std::int16_t kInitialCutoff1 = 90;
inline constexpr std::int16_t kInitialCutoff0 = 10;

CutoffLabels ShowCutoff1(std::int16_t a, DecimalSymbol decimal);
CutoffLabels ShowCutoff0(std::int16_t a, DecimalSymbol decimal);

// What a user's move of a cutoff bar to `a` becomes: 1-vec cutoffs 50 to 99
// (below 50 snaps to 50), 0-vec cutoffs 1 to 49 (50 or more snaps to 49).
std::int16_t effectiveCutoff1(int a);
std::int16_t effectiveCutoff0(int a);

struct EvaluationRun {
    NetworkKind kind = NetworkKind::PNN;
    // Indexed by data-row index: grid row r + 1 shows cell r.
    std::vector<ActualOutputCell> cells;
    EvaluationCounters counters;
    CounterLabels labels;
    // SNN runs only: each vector's output as shown, indexed by data-row index.
    std::vector<float> actualOutputs;
    float cutoff1 = 0.9f;
    float cutoff0 = 0.1f;
    CutoffLabels cutoff1Labels;
    CutoffLabels cutoff0Labels;
};

// Evaluates every vector of `test` with Heaviside transfers.  Empty when the
// network cannot be evaluated on vectors of the test set's dimension.
std::optional<EvaluationRun> runPnnEvaluation(const NetworkWeights& network, const VectorSet& test,
                                              DecimalSymbol decimal);

// Evaluates every vector with sigmoid transfers, at cutoffs 0.90 and 0.10.
std::optional<EvaluationRun> runSnnEvaluation(const NetworkWeights& network, const VectorSet& test,
                                              DecimalSymbol decimal);

// Recolour and recount one class of an SNN run at cutoff a / 100 without
// evaluating again; the cell texts stay.  `test` is the run's test set.
void RecountOneVecs(EvaluationRun& run, const VectorSet& test, std::int16_t a, DecimalSymbol decimal);
void RecountZeroVecs(EvaluationRun& run, const VectorSet& test, std::int16_t a, DecimalSymbol decimal);

// A user's move of a cutoff bar: snap, the cutoff's labels, the recount.
// Returns the value the bar must show.
std::int16_t moveCutoff1(EvaluationRun& run, const VectorSet& test, int a, DecimalSymbol decimal);
std::int16_t moveCutoff0(EvaluationRun& run, const VectorSet& test, int a, DecimalSymbol decimal);

}  // namespace lumora
