/*
 * Cuts the rows into consecutive slices, evaluates each as a run of its own and merges the
 * results. For each slice, evaluateInParts builds a vector set and has runPart evaluate it and
 * move the SNN cutoffs, then adds the 16-bit counters to 64-bit totals and appends the cells and
 * outputs. Percentages of slices cannot be added up, so the labels are written once, at the end,
 * from the summed totals.
 */
#include "evaluation/evaluation_in_parts.h"

#include <algorithm>
#include <iterator>

namespace lumora {
namespace {

void addCounters(CounterTotals& totals, const EvaluationCounters& c, const VectorSet& part) {
    totals.n1a1 += c.n1a1;
    totals.n1a0 += c.n1a0;
    totals.n0a0 += c.n0a0;
    totals.n0a1 += c.n0a1;
    totals.ones += part.numEx;
    totals.zeros += part.numXx;
}

std::optional<EvaluationRun> runPart(const NetworkWeights& network, NetworkKind kind, const VectorSet& part,
                                     std::optional<int> cutoff1, std::optional<int> cutoff0, DecimalSymbol decimal) {
    auto run = kind == NetworkKind::PNN ? runPnnEvaluation(network, part, decimal)
                                        : runSnnEvaluation(network, part, decimal);
    // A PNN run keeps no outputs to compare again, so cutoffs given with that kind are ignored.
    if (run && kind == NetworkKind::SNN) {
        if (cutoff1) moveCutoff1(*run, part, *cutoff1, decimal);
        if (cutoff0) moveCutoff0(*run, part, *cutoff0, decimal);
    }
    return run;
}

// The labels of one run over all the rows, followed by the recounts the
// cutoffs asked for, in the order a single run takes them.
CounterLabels labelsOfWhole(const PartedEvaluation& whole, bool cutoff1Moved, bool cutoff0Moved,
                            DecimalSymbol decimal) {
    if (whole.kind == NetworkKind::PNN) return pnnCounterLabels(whole.totals, decimal);
    // The order shows when a class is empty: the run's labels give it "00.00%", and a recount
    // replaces that with a formatted zero. A class whose cutoff was not moved must therefore keep
    // the first form.
    CounterLabels labels = snnCounterLabels(whole.totals, decimal);
    if (cutoff1Moved) recountCounterLabels(labels, whole.totals, true, decimal);
    if (cutoff0Moved) recountCounterLabels(labels, whole.totals, false, decimal);
    return labels;
}

}  // namespace

std::optional<PartedEvaluation> evaluateInParts(const NetworkWeights& network, NetworkKind kind,
                                                const RowVectors& rows, std::optional<int> cutoff1,
                                                std::optional<int> cutoff0, DecimalSymbol decimal,
                                                std::size_t rowsPerPart) {
    // A part of 0 rows would leave `first` where it is and the loop would not end.
    rowsPerPart = std::clamp<std::size_t>(rowsPerPart, 1, kRowsPerEvaluationPart);
    PartedEvaluation whole;
    whole.kind = kind;
    whole.cells.reserve(rows.size());
    if (kind == NetworkKind::SNN) whole.actualOutputs.reserve(rows.size());
    std::size_t first = 0;
    // At least one part, so that the cutoffs' texts come from a run even for no rows.
    do {
        // Ten rows in parts of 4 give counts of 4, 4 and 2, starting at rows 0, 4 and 8.
        const std::size_t count = std::min(rowsPerPart, rows.size() - first);
        const VectorSet part = vectorSetOfRows(rows, first, count);
        auto run = runPart(network, kind, part, cutoff1, cutoff0, decimal);
        if (!run) return std::nullopt;
        addCounters(whole.totals, run->counters, part);
        // Cells are indexed by row within the part, so appending the parts in turn restores the
        // order of all the rows.
        std::move(run->cells.begin(), run->cells.end(), std::back_inserter(whole.cells));
        whole.actualOutputs.insert(whole.actualOutputs.end(), run->actualOutputs.begin(), run->actualOutputs.end());
        // Each part is given the same cutoffs, so overwriting these fields leaves the values that
        // hold for the whole.
        whole.cutoff1 = run->cutoff1;
        whole.cutoff0 = run->cutoff0;
        whole.cutoff1Labels = run->cutoff1Labels;
        whole.cutoff0Labels = run->cutoff0Labels;
        first += count;
    } while (first < rows.size());
    whole.labels = labelsOfWhole(whole, kind == NetworkKind::SNN && cutoff1, kind == NetworkKind::SNN && cutoff0,
                                 decimal);
    return whole;
}

}  // namespace lumora
