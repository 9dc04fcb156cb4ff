// lumora-cli cv: stratified K-fold cross-validation over strip pairs.  Folds
// run one after another: the engine holds one result per process.
#include <iomanip>
#include <sstream>

#include "binding/build_failure.h"
#include "evaluation/classification_metrics.h"
#include "cli/commands.h"
#include "cli/engine_run.h"
#include "cli/json_output.h"
#include "evaluation/network_evaluation.h"
#include "common/number_text.h"
#include "binding/built_network.h"
#include "cli/row_input.h"

namespace lumora::cli {
namespace {

struct PairResult {
    StripPair strips;
    MeanAndDeviation accuracy;
    double h = 0;  // means over the folds
    double c = 0;
    double seconds = 0;  // all folds' builds together
    std::string failure;  // not empty: some fold could not be built
};

// The rows of `fold` (or all the others) as a vector set, in file order.
VectorSet foldSet(const RowVectors& rows, const std::vector<int>& folds, int fold, bool inFold) {
    VectorSet set;
    set.dimension = static_cast<std::int16_t>(rows.dimension);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if ((folds[i] == fold) != inFold) continue;
        const auto vector = rows.row(i);
        auto& target = *rows.outputs[i] == 1 ? set.ex : set.xx;
        target.insert(target.end(), vector.begin(), vector.end());
        (*rows.outputs[i] == 1 ? set.exRows : set.xxRows).push_back(static_cast<std::int16_t>(i));
    }
    set.numEx = static_cast<std::int16_t>(set.exRows.size());
    set.numXx = static_cast<std::int16_t>(set.xxRows.size());
    return set;
}

// Held-out accuracy of a PNN on the test fold.
double heldOutAccuracy(const NetworkWeights& network, const VectorSet& test) {
    const auto n = static_cast<std::size_t>(test.dimension);
    int correct = 0;
    for (std::size_t k = 0; k < test.exRows.size(); ++k)
        correct += pnnOutput(network, std::span(test.ex).subspan(k * n, n)) == 1;
    for (std::size_t k = 0; k < test.xxRows.size(); ++k)
        correct += pnnOutput(network, std::span(test.xx).subspan(k * n, n)) == 0;
    const auto total = test.exRows.size() + test.xxRows.size();
    return total ? static_cast<double>(correct) / static_cast<double>(total) : 0.0;
}

PairResult crossValidate(const RowVectors& rows, const std::vector<int>& folds, int foldCount, StripPair strips,
                         const EngineLibrary& engine, const CommandRun& run) {
    PairResult result{strips, {}, 0, 0, 0, {}};
    std::vector<double> accuracies;
    for (int fold = 0; fold < foldCount; ++fold) {
        const VectorSet train = foldSet(rows, folds, fold, false);
        const VectorSet test = foldSet(rows, folds, fold, true);
        if (test.exRows.empty() && test.xxRows.empty()) continue;
        const Selection all{train.numEx, train.numXx};
        if (auto problem = memoryShortage(all, run.context); !problem.empty()) {
            result.failure = problem;
            return result;
        }
        const BuildRequest request{train.dimension, train.numEx, train.numXx, stripWidth(strips.first),
                                   stripWidth(strips.second), train.ex.data(), train.xx.data()};
        const auto built = runEngineQuietly(engine, request, run.context, EngineText::Dropped);
        result.seconds += built.seconds;
        if (built.outcome.result != LUMORA_OK) {
            result.failure = buildFailureText(built.outcome.result, std::nullopt,
                                              [](int row) { return "row " + std::to_string(row + 1); }, "this fold");
            return result;
        }
        accuracies.push_back(heldOutAccuracy(networkFromBuild(built.outcome), test));
        result.h += built.outcome.shapes[0].rows;
        result.c += built.outcome.shapes[1].rows;
    }
    result.accuracy = meanAndDeviation(accuracies);
    result.h /= static_cast<double>(accuracies.size());
    result.c /= static_cast<double>(accuracies.size());
    return result;
}

Json resultJson(const PairResult& r) {
    Json json{{"strip1", fixedJson(r.strips.first / 1000.0, 3)},
              {"strip0", fixedJson(r.strips.second / 1000.0, 3)}};
    if (!r.failure.empty()) {
        json["error"] = r.failure;
        return json;
    }
    json["accuracy"] = r.accuracy.mean;
    json["accuracy_std"] = r.accuracy.deviation;
    json["H"] = r.h;
    json["C"] = r.c;
    json["seconds"] = fixedJson(r.seconds, 3);
    return json;
}

void printText(std::ostream& out, const CvOptions& options, const RowVectors& rows, const std::vector<PairResult>& results,
               const PairResult* best, DecimalSymbol d) {
    const auto ones = std::count(rows.outputs.begin(), rows.outputs.end(), std::optional<std::int8_t>(1));
    out << "Cross-validation of " << pathText(options.training) << ": " << rows.size() << " vectors, " << ones
        << " 1-vecs, " << rows.size() - static_cast<std::size_t>(ones) << " 0-vecs; " << options.folds
        << " folds, seed " << options.seed << "\n"
        << "  Strip1  Strip0  accuracy     std        H        C   seconds\n";
    for (const auto& r : results) {
        out << "  " << formatStripWidth(r.strips.first / 1000.0, d) << "   " << formatStripWidth(r.strips.second / 1000.0, d);
        if (!r.failure.empty()) {
            out << "  " << r.failure << "\n";
            continue;
        }
        out << std::setw(9) << formatPercentage(100 * r.accuracy.mean, d) << "%" << std::setw(7)
            << formatPercentage(100 * r.accuracy.deviation, d) << "%" << std::setw(9) << formatFixed(r.h, 1, d)
            << std::setw(9) << formatFixed(r.c, 1, d) << std::setw(10) << formatFixed(r.seconds, 3, d) << "\n";
    }
    if (best)
        out << "Best: Strip1 " << formatStripWidth(best->strips.first / 1000.0, d) << ", Strip0 "
            << formatStripWidth(best->strips.second / 1000.0, d) << ", accuracy "
            << formatPercentage(100 * best->accuracy.mean, d) << "%\n";
}

}  // namespace

int runCv(const CvOptions& options, const CommandRun& run) {
    const RowInput input = readLabelledRows(options.training, options.choice, run.symbols);
    if (!input.usage.empty()) return usageError(run.err, input.usage);
    if (!input.failure.empty()) return failure(run.err, input.failure);
    printNotes(input, run);
    const RowVectors& rows = input.rows;
    if (rows.dimension > kLargestBuildableDimension) {
        VectorSet shape;
        shape.dimension = static_cast<std::int16_t>(std::min(rows.dimension, 32767));
        return failure(run.err, dimensionTooLarge(shape));
    }
    std::vector<bool> ones(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) ones[i] = *rows.outputs[i] == 1;
    const auto oneCount = std::count(ones.begin(), ones.end(), true);
    if (oneCount < 2 || static_cast<std::size_t>(oneCount) + 2 > rows.size())
        return failure(run.err, "Cross-validation needs at least two 1-vecs and two 0-vecs.");
    if (rows.size() < static_cast<std::size_t>(options.folds))
        return usageError(run.err, "--folds " + std::to_string(options.folds) + " is more than the " +
                                       std::to_string(rows.size()) + " vectors of the file");
    const auto folds = stratifiedFolds(ones, options.folds, options.seed);
    const std::vector<StripPair> pairs =
        options.grid ? stripGrid() : options.strips.empty() ? std::vector<StripPair>{{311, 301}} : options.strips;

    EngineLibrary engine(run.context.applicationFolder);
    if (const auto problem = engine.load(); !problem.empty()) return failure(run.err, problem);
    setEngineThreads(options.threads);
    run.out.flush();
    std::vector<PairResult> results;
    const PairResult* best = nullptr;
    for (const auto& pair : pairs) results.push_back(crossValidate(rows, folds, options.folds, pair, engine, run));
    for (const auto& r : results)
        if (r.failure.empty() && (!best || r.accuracy.mean > best->accuracy.mean)) best = &r;
    if (!best) return failure(run.err, results.front().failure);

    if (options.json) {
        Json list = Json::array();
        for (const auto& r : results) list.push_back(resultJson(r));
        run.out << jsonLine(Json{{"folds", options.folds},
                                 {"seed", options.seed},
                                 {"results", list},
                                 {"best", resultJson(*best)},
                                 {"rows_not_read", input.rowsNotRead}});
    } else {
        printText(run.out, options, rows, results, best, run.symbols.decimal);
    }
    return kSuccess;
}

}  // namespace lumora::cli
