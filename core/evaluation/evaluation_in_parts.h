// An hvs or sgm network evaluated on more rows than one run's 16-bit
// counters and row indices hold: the window's run over parts of the rows,
// the counts added in a wide type, and the labels the one run would show
// if its counters were wide enough.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "data/row_vectors.h"
#include "evaluation/evaluation_run.h"
#include "vocabulary/limits.h"

namespace lumora {

struct PartedEvaluation {
    NetworkKind kind = NetworkKind::PNN;
    CounterTotals totals;
    CounterLabels labels;
    std::vector<ActualOutputCell> cells;  // per row, in the rows' order
    std::vector<float> actualOutputs;     // SNN only: each row's output as shown
    float cutoff1 = 0.9f;
    float cutoff0 = 0.1f;
    CutoffLabels cutoff1Labels;
    CutoffLabels cutoff0Labels;
};

// A part holds at most this many rows, so its row indices and counters fit.
inline constexpr std::size_t kRowsPerEvaluationPart = kMostVectorsOfOneKind;

// Evaluates every row of `rows` (each with its output, 1 or 0) as `kind`,
// then moves the SNN cutoffs to the values given (hundredths, snapped as a
// bar snaps them).  Empty when the network cannot take rows of their
// dimension.  `rowsPerPart` (at most kRowsPerEvaluationPart) is a parameter
// so that tests can force many parts.
std::optional<PartedEvaluation> evaluateInParts(const NetworkWeights& network, NetworkKind kind,
                                                const RowVectors& rows, std::optional<int> cutoff1,
                                                std::optional<int> cutoff0, DecimalSymbol decimal,
                                                std::size_t rowsPerPart = kRowsPerEvaluationPart);

}  // namespace lumora
