/*
 * Evaluates the vectors of a test set one by one and turns the results into cell texts, colours,
 * counters and label texts. The PNN and SNN runs share the classify helpers, which colour a row
 * and count it in one step; the label functions then read the finished counters. An SNN run also
 * stores each output as shown, so that a later cutoff move can classify one class again from those
 * values without the network. The label functions take wide totals, so that sums over several runs
 * can use them too.
 */
#include "evaluation/evaluation_run.h"

#include <algorithm>

#include "common/number_text.h"
#include "evaluation/network_evaluation.h"
#include "vocabulary/limits.h"

namespace lumora {
namespace {

constexpr int kTwipsPerCutoffUnit = 24;

// A percentage as the counters hold it: a 32-bit float.
float percentage(std::int64_t count, std::int64_t total) {
    // Divides in double and narrows only the result, so 12 of 15 gives 80. `total` must not be 0;
    // the callers test for that first.
    return static_cast<float>(static_cast<double>(count) / static_cast<double>(total) * 100.0);
}

std::string countText(std::int64_t count, std::int64_t total) {
    return std::to_string(count) + "/" + std::to_string(total);
}

std::string percentText(float value, DecimalSymbol decimal) { return formatPercentage(value, decimal) + "%"; }

// A PNN percentage label: a zero percentage reads 0.00% (0,00% under the
// "," symbol), whatever the class size.
std::string pnnPercentText(float value, DecimalSymbol decimal) {
    // The comparison is also false for a negative zero or a NaN, so neither reaches the text.
    return percentText(value > 0.0f ? value : 0.0f, decimal);
}

// The two 16-bit sizes are added as int, so even 32767 + 32767 = 65534 does not overflow.
int totalOf(const VectorSet& test) { return test.numEx + test.numXx; }

void setAllRows(CounterLabels& labels, const CounterTotals& c, DecimalSymbol decimal) {
    const std::int64_t total = c.ones + c.zeros;
    const std::int64_t succeed = c.n0a0 + c.n1a1;
    const std::int64_t fail = c.n0a1 + c.n1a0;
    labels.num1a1o0a0 = countText(succeed, total);
    labels.num1a0o0a1 = countText(fail, total);
    // An empty test set would divide 0 by 0, so it reads as a zero percentage.
    labels.porc0a0o1a1 = percentText(total >= 1 ? percentage(succeed, total) : 0.0f, decimal);
    labels.porc1a0o0a1 = percentText(total >= 1 ? percentage(fail, total) : 0.0f, decimal);
}

void setClassCounts(CounterLabels& labels, const CounterTotals& c) {
    labels.label1a1 = countText(c.n1a1, c.ones);
    labels.label1a0 = countText(c.n1a0, c.ones);
    labels.label0a0 = countText(c.n0a0, c.zeros);
    labels.label0a1 = countText(c.n0a1, c.zeros);
}

// The percentage labels of one class after an SNN run: "00.00%" when the
// class is empty.
std::string snnClassPercentText(std::int64_t count, std::int64_t size, DecimalSymbol decimal) {
    // The fixed text has a point under either decimal symbol, unlike the formatted percentages.
    return size < 1 ? "00.00%" : percentText(percentage(count, size), decimal);
}

// After a recount an empty class reads a formatted zero.
std::string recountPercentText(std::int64_t count, std::int64_t size, DecimalSymbol decimal) {
    return percentText(size < 1 ? 0.0f : percentage(count, size), decimal);
}

// An SNN output as the grid shows it, b ten-thousandths (at least 1) written
// with four decimals, and the 32-bit value of that text that the cutoffs
// compare.
float shownOutput(std::int16_t b, DecimalSymbol decimal) {
    // An output of 0 becomes 1 and so shows as 0.0001. Going through the text makes the comparison
    // agree with what the grid displays.
    const std::int16_t atLeastOne = std::max<std::int16_t>(b, 1);
    return parseComponent(formatFixed4(atLeastOne / 10000.0, decimal), decimal).value_or(0.0f);
}

// Divides in double and rounds once to float, so cutoff 90 is the float nearest 0.90 and an output
// shown as 0.9000 meets it exactly.
float cutoffValue(std::int16_t a) { return static_cast<float>(a / 100.0); }

std::string cutoffText(std::int16_t a, DecimalSymbol decimal) {
    std::string text = "0";
    text += symbolChar(decimal);
    // Pads to two decimals: 5 gives "0.05" and 90 gives "0.90". This holds for 0 to 99; 100 would
    // read "0.100".
    if (a < 10) text += '0';
    return text + std::to_string(a);
}

void classifyOneVec(EvaluationRun& run, std::int16_t row, bool succeeds) {
    // Colour and counter change together, so each 1-vec must pass here exactly once per count,
    // starting from zeroed counters.
    run.cells[static_cast<std::size_t>(row)].colour = succeeds ? ColourRole::OneVec : ColourRole::Failure;
    ++(succeeds ? run.counters.n1a1 : run.counters.n1a0);
}

void classifyZeroVec(EvaluationRun& run, std::int16_t row, bool succeeds) {
    run.cells[static_cast<std::size_t>(row)].colour = succeeds ? ColourRole::ZeroVec : ColourRole::Failure;
    ++(succeeds ? run.counters.n0a0 : run.counters.n0a1);
}

// Recounts work on the outputs of an SNN run over this very test set.
bool canRecount(const EvaluationRun& run, const VectorSet& test) {
    // Only the kind and the sizes are compared; another test set of the same size would pass, so
    // handing over the run's own set is up to the caller.
    return run.kind == NetworkKind::SNN && run.actualOutputs.size() == static_cast<std::size_t>(totalOf(test)) &&
           run.cells.size() == run.actualOutputs.size();
}

EvaluationRun emptyRun(NetworkKind kind, const VectorSet& test) {
    EvaluationRun run;
    run.kind = kind;
    // Both classes write into this one vector by data-row index, in whatever way their rows
    // interleave, so it has its full size from the start.
    run.cells.resize(static_cast<std::size_t>(totalOf(test)));
    return run;
}

// One kind's colours, counters and labels at cutoff a (hundredths): a 1-vec
// succeeds from cutoff 1 on, a 0-vec up to cutoff 0.
void recountKind(EvaluationRun& run, const VectorSet& test, bool ones, std::int16_t a, DecimalSymbol decimal) {
    // On a mismatch the stored cutoff, colours, counters and counter labels stay as they were.
    if (!canRecount(run, test)) return;
    float& cutoff = ones ? run.cutoff1 : run.cutoff0;
    cutoff = cutoffValue(a);
    auto& c = run.counters;
    std::int16_t& succeed = ones ? c.n1a1 : c.n0a0;
    std::int16_t& fail = ones ? c.n1a0 : c.n0a1;
    // Only this class starts again from 0. The other class's counters stay, since the labels over
    // all rows need them.
    succeed = fail = 0;
    for (const auto row : ones ? test.exRows : test.xxRows) {
        const float output = run.actualOutputs[static_cast<std::size_t>(row)];
        // The cutoff itself counts as success for both classes: at 0.90 a 1-vec of 0.9000 succeeds
        // and one of 0.8999 fails; at 0.10 a 0-vec of 0.1000 succeeds and one of 0.1001 fails.
        if (ones)
            classifyOneVec(run, row, output >= cutoff);
        else
            classifyZeroVec(run, row, !(output > cutoff));
    }
    recountCounterLabels(run.labels, totalsOf(c, test), ones, decimal);
}

}  // namespace

CounterTotals totalsOf(const EvaluationCounters& counters, const VectorSet& test) {
    // The values are matched by position, so their order must follow the fields of CounterTotals.
    return {counters.n1a1, counters.n1a0, counters.n0a0, counters.n0a1, test.numEx, test.numXx};
}

CounterLabels pnnCounterLabels(const CounterTotals& c, DecimalSymbol decimal) {
    const auto classPercent = [](std::int64_t count, std::int64_t size) {
        return size >= 1 && count >= 1 ? percentage(count, size) : 0.0f;
    };
    const std::int64_t total = c.ones + c.zeros;
    // Needs no test of `total`: a sum of at least 1 means that some class has a vector.
    const auto allPercent = [&](std::int64_t sum) { return sum >= 1 ? percentage(sum, total) : 0.0f; };
    CounterLabels labels;
    setClassCounts(labels, c);
    labels.num1a1o0a0 = countText(c.n1a1 + c.n0a0, total);
    labels.num1a0o0a1 = countText(c.n1a0 + c.n0a1, total);
    labels.porc1a1 = pnnPercentText(classPercent(c.n1a1, c.ones), decimal);
    labels.porc1a0 = pnnPercentText(classPercent(c.n1a0, c.ones), decimal);
    labels.porc0a0 = pnnPercentText(classPercent(c.n0a0, c.zeros), decimal);
    labels.porc0a1 = pnnPercentText(classPercent(c.n0a1, c.zeros), decimal);
    labels.porc0a0o1a1 = pnnPercentText(allPercent(c.n1a1 + c.n0a0), decimal);
    labels.porc1a0o0a1 = pnnPercentText(allPercent(c.n1a0 + c.n0a1), decimal);
    return labels;
}

CounterLabels snnCounterLabels(const CounterTotals& c, DecimalSymbol decimal) {
    CounterLabels labels;
    setClassCounts(labels, c);
    labels.porc1a1 = snnClassPercentText(c.n1a1, c.ones, decimal);
    labels.porc1a0 = snnClassPercentText(c.n1a0, c.ones, decimal);
    labels.porc0a0 = snnClassPercentText(c.n0a0, c.zeros, decimal);
    labels.porc0a1 = snnClassPercentText(c.n0a1, c.zeros, decimal);
    setAllRows(labels, c, decimal);
    return labels;
}

// Rewrites the four labels of the chosen class and the four over all rows; the other class's texts
// keep the form they had.
void recountCounterLabels(CounterLabels& labels, const CounterTotals& c, bool ones, DecimalSymbol decimal) {
    const std::int64_t size = ones ? c.ones : c.zeros;
    const std::int64_t succeed = ones ? c.n1a1 : c.n0a0;
    const std::int64_t fail = ones ? c.n1a0 : c.n0a1;
    (ones ? labels.label1a1 : labels.label0a0) = countText(succeed, size);
    (ones ? labels.label1a0 : labels.label0a1) = countText(fail, size);
    (ones ? labels.porc1a1 : labels.porc0a0) = recountPercentText(succeed, size, decimal);
    (ones ? labels.porc1a0 : labels.porc0a1) = recountPercentText(fail, size, decimal);
    setAllRows(labels, c, decimal);
}

CutoffLabels ShowCutoff1(std::int16_t a, DecimalSymbol decimal) {
    const std::string c1 = cutoffText(a, decimal);
    // For 90 this gives "0.90", "1 --> [0.90, 1)", "1 --> (0, 0.90)" and a width of 24 * 90 =
    // 2160. The square bracket marks the cutoff as a success, matching the >= of the
    // classification.
    return {c1, "1 --> [" + c1 + ", 1)", "1 --> (0, " + c1 + ")", kTwipsPerCutoffUnit * a};
}

CutoffLabels ShowCutoff0(std::int16_t a, DecimalSymbol decimal) {
    const std::string c0 = cutoffText(a, decimal);
    // Here the closed end is on the right, because a 0-vec exactly at the cutoff succeeds.
    return {c0, "0 --> (0, " + c0 + "]", "0 --> (" + c0 + ", 1)", kTwipsPerCutoffUnit * a};
}

// Clamps as int before narrowing, so a large value ends at the upper limit instead of wrapping
// round in 16 bits.
std::int16_t effectiveCutoff1(int a) { return static_cast<std::int16_t>(std::clamp(a, kLeastCutoff1, kMostCutoff1)); }

// The two cutoff ranges do not overlap, so snapped values keep cutoff 0 below cutoff 1.
std::int16_t effectiveCutoff0(int a) { return static_cast<std::int16_t>(std::clamp(a, kLeastCutoff0, kMostCutoff0)); }

std::optional<EvaluationRun> runPnnEvaluation(const NetworkWeights& network, const VectorSet& test,
                                              DecimalSymbol decimal) {
    if (!canEvaluate(network, test.dimension)) return std::nullopt;
    EvaluationRun run = emptyRun(NetworkKind::PNN, test);
    // The 16-bit index cannot overflow: it stops at numEx, itself a 16-bit value.
    for (std::int16_t k = 0; k < test.numEx; ++k) {
        const auto row = test.exRows[static_cast<std::size_t>(k)];
        const auto d = EvaluarRedPerceptronEnEjemplos(network, test, k);
        run.cells[static_cast<std::size_t>(row)].text.assign(1, d == 1 ? '1' : '0');
        classifyOneVec(run, row, d == 1);
    }
    for (std::int16_t k = 0; k < test.numXx; ++k) {
        const auto row = test.xxRows[static_cast<std::size_t>(k)];
        const auto e = EvaluarRedPerceptronEnXjemplos(network, test, k);
        // The text is the network's output, not the verdict: a 0-vec that reads "1" is a failure.
        run.cells[static_cast<std::size_t>(row)].text.assign(1, e == 1 ? '1' : '0');
        classifyZeroVec(run, row, e == 0);
    }
    run.labels = pnnCounterLabels(totalsOf(run.counters, test), decimal);
    return run;
}

std::optional<EvaluationRun> runSnnEvaluation(const NetworkWeights& network, const VectorSet& test,
                                              DecimalSymbol decimal) {
    if (!canEvaluate(network, test.dimension)) return std::nullopt;
    EvaluationRun run = emptyRun(NetworkKind::SNN, test);
    // The cutoffs must be set before the loops below, which classify each vector against them.
    run.cutoff1 = cutoffValue(kInitialCutoff1);
    run.cutoff0 = cutoffValue(kInitialCutoff0);
    run.cutoff1Labels = ShowCutoff1(kInitialCutoff1, decimal);
    run.cutoff0Labels = ShowCutoff0(kInitialCutoff0, decimal);
    run.actualOutputs.assign(static_cast<std::size_t>(totalOf(test)), 0.0f);

    // Stores the shown output and returns that same value for classifying, so a recount at an
    // unchanged cutoff reaches the same verdicts as the run.
    const auto record = [&](std::int16_t row, std::int16_t b) {
        const float v = shownOutput(b, decimal);
        run.actualOutputs[static_cast<std::size_t>(row)] = v;
        run.cells[static_cast<std::size_t>(row)].text = formatFixed4(v, decimal);
        return v;
    };
    for (std::int16_t k = 0; k < test.numEx; ++k) {
        const auto row = test.exRows[static_cast<std::size_t>(k)];
        const float v = record(row, EvaluarRedSigmoideEnteraEnEjemplos(network, test, k));
        classifyOneVec(run, row, v >= run.cutoff1);
    }
    for (std::int16_t k = 0; k < test.numXx; ++k) {
        const auto row = test.xxRows[static_cast<std::size_t>(k)];
        const float v = record(row, EvaluarRedSigmoideEnteraEnXjemplos(network, test, k));
        classifyZeroVec(run, row, !(v > run.cutoff0));
    }

    run.labels = snnCounterLabels(totalsOf(run.counters, test), decimal);
    return run;
}

// Takes `a` as it is, without snapping it, and leaves cutoff1Labels alone; moveCutoff1 does both
// before calling it.
void RecountOneVecs(EvaluationRun& run, const VectorSet& test, std::int16_t a, DecimalSymbol decimal) {
    recountKind(run, test, true, a, decimal);
}

void RecountZeroVecs(EvaluationRun& run, const VectorSet& test, std::int16_t a, DecimalSymbol decimal) {
    recountKind(run, test, false, a, decimal);
}

std::int16_t moveCutoff1(EvaluationRun& run, const VectorSet& test, int a, DecimalSymbol decimal) {
    // A move to 30 becomes 50: the texts, the recount and the returned bar position all use the
    // snapped value.
    const auto value = effectiveCutoff1(a);
    run.cutoff1Labels = ShowCutoff1(value, decimal);
    RecountOneVecs(run, test, value, decimal);
    return value;
}

std::int16_t moveCutoff0(EvaluationRun& run, const VectorSet& test, int a, DecimalSymbol decimal) {
    // A move to 75 becomes 49, and only the 0-vecs are classified again.
    const auto value = effectiveCutoff0(a);
    run.cutoff0Labels = ShowCutoff0(value, decimal);
    RecountZeroVecs(run, test, value, decimal);
    return value;
}

}  // namespace lumora
