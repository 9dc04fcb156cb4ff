// lumora-cli cv: stratified K-fold cross-validation over strip pairs, with
// one network per pair of classes for more than two.  Every fold of every
// pair is one task; tasks run side by side in child processes (the engine
// holds its result in process-wide state), each build on one engine thread,
// and the results are put together in task order, as a serial run would.
#include <algorithm>
#include <chrono>
#include <charconv>
#include <iomanip>
#include <map>
#include <sstream>

#include "binding/build_failure.h"
#include "binding/built_network.h"
#include "cli/class_rows.h"
#include "cli/cv_command.h"
#include "cli/command_parser.h"
#include "cli/engine_run.h"
#include "cli/json_output.h"
#include "cli/thread_tasks.h"
#include "fit/fit.h"
#include "cli/progress_display.h"
#include "cli/row_input.h"
#include "common/number_text.h"
#include "data/min_max_scaling.h"
#include "evaluation/classification_metrics.h"
#include "vocabulary/limits.h"

namespace lumora::cli {
namespace {

// failure decides which fields count: when it is set, accuracy, h and c are no usable means and
// the printers show the text instead. lost always comes with a failure text, but a failure without
// lost is a pair that could not be built in a run that is otherwise complete.
struct PairResult {
    StripPair strips;
    MeanAndDeviation accuracy;
    double h = 0;  // means over the folds (summed over the networks of a fold)
    double c = 0;
    double seconds = 0;  // all folds' builds together
    std::string failure;  // not empty: some fold could not be built
    std::vector<std::optional<double>> foldAccuracies;  // in fold order; empty: a fold without held-out rows
    bool lost = false;    // a fold's build gave no result at all (its process died): the run is incomplete
};

// One fold's outcome, as a task hands it back.
struct FoldResult {
    bool skipped = false;  // an empty held-out fold
    bool lost = false;     // the build's process died or gave nothing back
    std::string failure;
    std::size_t correct = 0;
    std::size_t total = 0;
    // h and c are sums over the networks of this fold's model; they become means only in
    // PairResult.
    int h = 0;
    int c = 0;
    double seconds = 0;
};

// A task hands its result back as one string, which foldOf reads again: skip, or fail and the
// message, or ok and five numbers. A fold with 18 of 20 right, h 7, c 3 and 0.25 seconds becomes
// "ok 18 20 7 3 0.25". The two functions must change together, with the fields in the same order.
std::string foldText(const FoldResult& r) {
    if (r.skipped) return "skip";
    if (!r.failure.empty()) return "fail " + r.failure;
    char seconds[64];
    // Without a precision to_chars writes the shortest text that reads back as the same double,
    // and it ignores the locale, so no decimal comma can get in.
    const auto [end, error] = std::to_chars(seconds, seconds + sizeof seconds, r.seconds);
    return "ok " + std::to_string(r.correct) + " " + std::to_string(r.total) + " " + std::to_string(r.h) + " " +
           std::to_string(r.c) + " " + std::string(seconds, end);
}

// A fold is lost in two cases: the task itself was not ok, or its text has neither a known word
// nor five readable numbers. A text with fail is not lost, because that fold ran and reported why
// it could not be built.
FoldResult foldOf(const ThreadTaskResult& task) {
    FoldResult r;
    if (!task.ok) {
        r.lost = true;
        r.failure = task.text;
        return r;
    }
    std::istringstream in(task.text);
    std::string word;
    in >> word;
    // The failure message is cut from the raw text, since >> would stop at its first blank. The 5
    // is the length of "fail" and its blank, and the min keeps substr within a text that is
    // shorter.
    if (word == "skip") r.skipped = true;
    else if (word == "fail") r.failure = task.text.substr(std::min<std::size_t>(5, task.text.size()));  // every line
    else if (!(in >> r.correct >> r.total >> r.h >> r.c >> r.seconds)) {
        r.lost = true;
        r.failure = "a build process gave no result";
    }
    return r;
}

// rows and context are references, so both must outlive the plan; runCv holds them until the last
// task is done. The tasks share the plan as const, and a fold that scales its rows works on its
// own copy.
struct CvPlan {
    const ClassRows& rows;
    std::vector<int> folds;
    int foldCount = 0;
    std::vector<StripPair> pairs;
    const CliContext& context;
    int threads = 0;  // of each build
    std::optional<float> scaleLow;  // scale each fold by its training rows to [low, 1]
    MultiClass multiClass = MultiClass::OneVsOne;
    BuildTolerance tolerance;
    BuildEnsemble ensemble;
    std::uint32_t seed = 0;
};

// The rows scaled as a model built on `train` would scale them: the held-out
// rows never take part in the parameters.
ClassRows scaledByTraining(const ClassRows& rows, const std::vector<int>& train, float low) {
    // The parameters come from the training rows alone and are then applied to each row, held out
    // or not. With low 0, training values from 2 to 6 map to 0 to 1, so a 4 becomes 0.5.
    RowVectors training;
    training.dimension = rows.dimension;
    for (const int i : train) training.add(rows.row(static_cast<std::size_t>(i)), std::nullopt);
    const ScalingParameters parameters = fitScaling(training, low, 1.0f);
    RowVectors all;
    all.dimension = rows.dimension;
    all.values = rows.values;
    all.outputs.assign(rows.size(), std::nullopt);
    if (const auto beyond = applyScaling(all, parameters)) {
        // A held-out row far outside the training rows' range.
        ClassRows failed;
        // The problem travels in the failure field of an otherwise empty ClassRows, which runFold
        // tests before it uses the rows. beyond counts from 0, so index 0 is reported as row 1.
        failed.failure = "row " + std::to_string(*beyond + 1) + " lies beyond single precision once scaled by this "
                         "fold's training rows";
        return failed;
    }
    // Only the values change; the classes and the order of the rows are copied, so the indices in
    // train and test hold for the scaled rows too.
    ClassRows scaled = rows;
    scaled.values = std::move(all.values);
    return scaled;
}

// Builds the networks of one fold on the other folds' rows and scores the
// held-out rows.
FoldResult runFold(const CvPlan& plan, StripPair strips, int fold) {
    // Problems are returned as text in result.failure, so one fold that cannot be built does not
    // stop the others. The steps are: split, scale, check the limits, build, score.
    FoldResult result;
    std::vector<int> train;
    std::vector<int> test;
    // Both lists hold indices into plan.rows in ascending order. With the folds 0, 1, 0, 2 and
    // fold 0, test is 0, 2 and train is 1, 3.
    for (std::size_t i = 0; i < plan.rows.size(); ++i)
        (plan.folds[i] == fold ? test : train).push_back(static_cast<int>(i));
    // Without held-out rows there is no accuracy to give; counting it as 0 would pull the pair's
    // mean down.
    if (test.empty()) {
        result.skipped = true;
        return result;
    }
    // scaled owns the copy that rows may refer to, so it has to live until the end of the
    // function. Without scaling, rows refers to the plan's own rows and nothing is copied.
    std::optional<ClassRows> scaled;
    if (plan.scaleLow) scaled = scaledByTraining(plan.rows, train, *plan.scaleLow);
    const ClassRows& rows = scaled ? *scaled : plan.rows;
    if (!rows.failure.empty()) {
        result.failure = rows.failure;
        return result;
    }
    // This loop builds nothing. It checks the limits for each network of the fold first, so that a
    // fold with one network too large fails before any time goes into the others.
    for (const auto& [positive, negative] : networkClasses(static_cast<int>(rows.classes.size()), plan.multiClass)) {
        const PairVectors pair = pairVectors(rows, positive, negative, train);
        // ones and zeros are flat arrays of components, so their sizes are divided by the
        // dimension to count vectors: 1200 values of dimension 4 are 300 vectors.
        const auto n = static_cast<std::size_t>(rows.dimension);
        constexpr auto kMost = static_cast<std::size_t>(kMostVectorsOfOneKind);
        if (pair.ones.size() / n > kMost || pair.zeros.size() / n > kMost) {
            // The rest of a one-vs-rest network can outgrow the engine's counts.
            result.failure = "A fold's build would use " + std::to_string(pair.ones.size() / n) + " 1-vecs and " +
                             std::to_string(pair.zeros.size() / n) + " 0-vecs; the engine takes at most " +
                             std::to_string(kMost) + " of each kind in one build.";
            return result;
        }
        // This must stay below the test against kMost, as a larger count might not fit the 16-bit
        // fields.
        const Selection all{static_cast<std::int16_t>(pair.ones.size() / n),
                            static_cast<std::int16_t>(pair.zeros.size() / n)};
        // The candidate search keeps none of the exact search's N1 x N0 tables.
        if (usedCandidates(plan.tolerance.candidates, all.ones, all.zeros) > 0) continue;
        // This is needed besides jobsThatFit, which lets one build run however little memory there
        // is.
        if (auto problem = memoryShortage(all, plan.context); !problem.empty()) {
            result.failure = problem;
            return result;
        }
    }
    // The training rows, built by the core's fit as build --model does.
    std::vector<float> values;
    // values and classOf are filled in the order of train, so position k in both belongs to row
    // train[k]. rowPlace below depends on that.
    std::vector<int> classOf;
    for (const int i : train) {
        const auto row = rows.row(static_cast<std::size_t>(i));
        values.insert(values.end(), row.begin(), row.end());
        classOf.push_back(rows.classOf[static_cast<std::size_t>(i)]);
    }
    FitParameters parameters;
    parameters.strip1 = strips.first;
    parameters.strip0 = strips.second;
    parameters.multiClass = plan.multiClass;
    parameters.dropRepeats = false;  // the rows are read as build reads them
    parameters.zerosInside = plan.tolerance.zerosInside;
    parameters.onesUncovered = plan.tolerance.onesUncovered;
    parameters.candidates = plan.tolerance.candidates;
    parameters.generalisation = plan.tolerance.generalisation;
    parameters.bothDirections = plan.ensemble.bothDirections;
    parameters.bags = plan.ensemble.bags;
    parameters.bagRows = plan.ensemble.bagRows;
    parameters.seed = plan.seed;
    parameters.threads = plan.threads;
    // fit knows a row only by its position among the training rows; this gives back its number
    // among all rows, counted from 1. If train is 1, 3, position 1 becomes "row 4". train is
    // captured by reference, which works because it outlives the call to fit.
    parameters.rowPlace = [&train](int row) { return "row " + std::to_string(train[static_cast<std::size_t>(row)] + 1); };
    parameters.source = "this fold";
    // The clock runs around fit alone, so scaling, the limit checks and the scoring are not part
    // of the seconds. A steady clock is not moved by changes to the system time.
    const auto started = std::chrono::steady_clock::now();
    const FitOutcome fitted = fit({rows.dimension, values, classOf, rows.classes, {}}, parameters);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!fitted.model) {
        result.failure = fitted.problem;
        return result;
    }
    const Model& model = *fitted.model;
    // A model with several networks counts them together: two networks with 4 and 6 rows in their
    // first layer give h 10.
    for (const auto& network : model.networks) {
        result.h += network.weights.layers[0].rows;
        result.c += network.weights.layers[1].rows;
    }
    const ModelEvaluator evaluator(model);
    for (const int i : test) {
        // In the two-class case a value of exactly 0.5 counts as class 1.
        const auto row = rows.row(static_cast<std::size_t>(i));
        // Two classes: the PNN alone decides, as the window's evaluation does;
        // an ensemble by its summed margins.
        const int label = model.multiClass == MultiClass::Binary && !model.ensemble
                              ? (pnnValue(model.networks[0].weights, row) >= 0.5f ? 1 : 0)
                              : evaluator.decide(row).label;
        // The comparison adds 1 when it holds. It needs label and classOf to number the classes
        // alike, by their position in rows.classes.
        result.correct += label == rows.classOf[static_cast<std::size_t>(i)];
    }
    result.total = test.size();
    return result;
}

// Every lost fold of a pair, each with its reason.
std::string lostFoldsText(const std::vector<FoldResult>& folds) {
    // Each entry starts with its fold's number, so the text is not empty when a fold was lost
    // without a reason; pairResultOf relies on this. Folds 2 and 4 lost give "fold 2: ...; fold 4:
    // ...".
    std::string text;
    for (std::size_t k = 0; k < folds.size(); ++k)
        if (folds[k].lost) text += (text.empty() ? "fold " : "; fold ") + std::to_string(k + 1) + ": " + folds[k].failure;
    return text;
}

// Lost folds are looked for across the whole pair before anything else. A lost fold makes the run
// incomplete, and an ordinary failure in an earlier fold must not hide that.
PairResult pairResultOf(StripPair strips, const std::vector<FoldResult>& folds) {
    PairResult result{strips, {}, 0, 0, 0, {}, {}, false};
    result.failure = lostFoldsText(folds);
    if (!result.failure.empty()) {
        result.lost = true;
        return result;
    }
    std::vector<double> accuracies;
    for (const auto& f : folds) {
        result.seconds += f.seconds;
        // The first failed fold, in fold order, decides the pair's message; a mean over the
        // remaining folds would not compare with that of other pairs.
        if (!f.failure.empty()) {
            result.failure = f.failure;
            return result;
        }
        // The empty entry keeps foldAccuracies in step with the fold numbers, while accuracies,
        // and so the divisor below, leaves the fold out.
        if (f.skipped) {
            result.foldAccuracies.emplace_back();
            continue;
        }
        accuracies.push_back(f.total ? static_cast<double>(f.correct) / static_cast<double>(f.total) : 0.0);
        result.foldAccuracies.emplace_back(accuracies.back());
        result.h += f.h;
        result.c += f.c;
    }
    // Each fold weighs the same whatever its size: 9 of 10 and 3 of 4 give 0.825, not 12 of 14.
    result.accuracy = meanAndDeviation(accuracies);
    // The divisor is the number of folds that held rows out: with 5 folds, one of them empty, it
    // is 4.
    result.h /= static_cast<double>(accuracies.size());
    result.c /= static_cast<double>(accuracies.size());
    return result;
}

// A failed pair carries its widths and error but no accuracy, so a reader has to look for error
// first. The key lost is present only when it is true.
Json resultJson(const PairResult& r) {
    Json json{{"strip1", floatJson(r.strips.first)}, {"strip0", floatJson(r.strips.second)}};
    if (!r.failure.empty()) {
        json["error"] = r.failure;
        if (r.lost) json["lost"] = true;
        return json;
    }
    json["accuracy"] = r.accuracy.mean;
    json["accuracy_std"] = r.accuracy.deviation;
    Json folds = Json::array();
    // A fold without held-out rows becomes null and is not dropped, so position k of the array is
    // still fold k + 1.
    for (const auto& accuracy : r.foldAccuracies) folds.push_back(accuracy ? Json(*accuracy) : Json(nullptr));
    json["fold_accuracy"] = folds;
    json["H"] = r.h;
    json["C"] = r.c;
    json["seconds"] = fixedJson(r.seconds, 3);
    return json;
}

std::string stripsText(StripPair strips, DecimalSymbol d) {
    return "Strip1 " + stripText(strips.first, d) + ", Strip0 " + stripText(strips.second, d);
}

std::string classCountsText(const ClassRows& rows, MultiClass multiClass) {
    // With two classes, index 1 is the 1-vecs and index 0 the 0-vecs, as in the scoring of
    // runFold. With more, the text lists each class, for example "3 classes (a: 10, b: 12, c: 9),
    // one network per pair".
    std::vector<std::size_t> counts(rows.classes.size(), 0);
    for (const int c : rows.classOf) ++counts[static_cast<std::size_t>(c)];
    if (rows.classes.size() == 2)
        return std::to_string(counts[1]) + " 1-vecs, " + std::to_string(counts[0]) + " 0-vecs";
    std::string text = std::to_string(rows.classes.size()) + " classes (";
    for (std::size_t k = 0; k < counts.size(); ++k)
        text += (k ? ", " : "") + rows.classes[k].text + ": " + std::to_string(counts[k]);
    return text + (multiClass == MultiClass::OneVsRest ? "), one network per class against the rest"
                                                       : "), one network per pair");
}

// What the builds of an ensemble are, after the networks; empty without one.
std::string ensembleText(const BuildEnsemble& e, DecimalSymbol d) {
    if (e.none()) return {};
    std::string text = e.bothDirections ? ", both directions" : ", one direction";
    // 10 bags with bagRows 0.5 add ", 10 bags of 0.500 of the rows"; with no bags only the
    // directions are named.
    if (e.bags > 0) text += ", " + std::to_string(e.bags) + " bags of " + formatFixed(e.bagRows, 3, d) + " of the rows";
    return text;
}

void printText(std::ostream& out, const CvOptions& options, const ClassRows& rows,
               const std::vector<PairResult>& results, const PairResult* best, DecimalSymbol d) {
    out << "Cross-validation of " << pathText(options.training) << ": " << rows.size() << " vectors, "
        << classCountsText(rows, options.multiClass) << ensembleText(options.ensemble, d) << "; " << options.folds
        << " folds, seed " << options.seed << "\n"
        << "  Strip1  Strip0  accuracy     std        H        C   seconds\n";
    for (const auto& r : results) {
        out << "  " << stripText(r.strips.first, d) << "   " << stripText(r.strips.second, d);
        // A failed pair has no means to show, so its row ends with the reason in place of the
        // numbers.
        if (!r.failure.empty()) {
            out << "  " << r.failure << "\n";
            continue;
        }
        // setw holds only for the next item, so each percent sign takes one more column than the
        // width says. The widths belong to the header line above and change together with it.
        out << std::setw(9) << formatPercentage(100 * r.accuracy.mean, d) << "%" << std::setw(7)
            << formatPercentage(100 * r.accuracy.deviation, d) << "%" << std::setw(9) << formatFixed(r.h, 1, d)
            << std::setw(9) << formatFixed(r.c, 1, d) << std::setw(10) << formatFixed(r.seconds, 3, d) << "\n";
    }
    // best is null after a lost build; the table is still printed, only without this line.
    if (best)
        out << "Best: " << stripsText(best->strips, d) << ", accuracy " << formatPercentage(100 * best->accuracy.mean, d)
            << "%\n";
}

// The message of a run that lost builds, naming every pair and fold lost;
// empty when none was.
std::string lostPairsText(const std::vector<PairResult>& results, DecimalSymbol d) {
    // runCv uses the result twice: a text that is not empty keeps any pair from being named best,
    // and it becomes the message of the failed run.
    std::string pairs;
    int count = 0;
    for (const auto& r : results)
        if (r.lost) {
            pairs += "\n  " + stripsText(r.strips, d) + ": " + r.failure;
            ++count;
        }
    if (count == 0) return {};
    return "The cross-validation is incomplete: the builds of " + std::to_string(count) +
           (count == 1 ? " strip pair were" : " strip pairs were") + " lost, so no pair is the best." + pairs;
}

// The grid comes first, then the listed pairs, then the product of the two width lists, where a
// missing list is replaced by its default width. Two Strip1 widths and no Strip0 list give two
// pairs. The result is never empty, which runCv needs for results.front(), and its order decides
// ties between equal accuracies.
std::vector<StripPair> pairsOf(const CvOptions& options) {
    if (options.grid) return stripGrid();
    if (!options.strips.empty()) return options.strips;
    const float default1 = stripWidth(kDefaultStrip1Thousandths);
    const float default0 = stripWidth(kDefaultStrip0Thousandths);
    if (options.strip1s.empty() && options.strip0s.empty()) return {{default1, default0}};
    const std::vector<float> ones = options.strip1s.empty() ? std::vector<float>{default1} : options.strip1s;
    const std::vector<float> zeros = options.strip0s.empty() ? std::vector<float>{default0} : options.strip0s;
    std::vector<StripPair> pairs;
    for (const auto s1 : ones)
        for (const auto s0 : zeros) pairs.emplace_back(s1, s0);
    return pairs;
}

// Why a fold's training rows cannot go to the engine, or empty: its counts
// are 16-bit.
std::string engineCountProblem(const ClassRows& rows, const std::vector<int>& folds, int foldCount) {
    // Each fold is left out in turn, as runFold does, and the remaining rows are counted by class:
    // 100 rows of a class with 20 of them in the fold count as 80. A network of one class against
    // the rest joins several classes, and that sum is checked only in runFold.
    for (int fold = 0; fold < foldCount; ++fold) {
        std::vector<std::size_t> counts(rows.classes.size(), 0);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (folds[i] != fold) ++counts[static_cast<std::size_t>(rows.classOf[i])];
        constexpr auto kMost = static_cast<std::size_t>(kMostVectorsOfOneKind);
        const auto most = *std::max_element(counts.begin(), counts.end());
        if (most <= kMost) continue;
        const std::string tail = "; the engine takes at most " + std::to_string(kMost) + " of each kind in one build.";
        // With two classes both counts are named, in the words runFold uses for the same limit;
        // with more, only the largest class matters here.
        if (rows.classes.size() == 2)
            return "A fold's build would use " + std::to_string(counts[1]) + " 1-vecs and " +
                   std::to_string(counts[0]) + " 0-vecs" + tail;
        return "A fold's build would use " + std::to_string(most) + " vectors of one class" + tail;
    }
    return {};
}

// The most builds that fit in memory side by side: each holds its own tables.
int jobsThatFit(int jobs, const ClassRows& rows, int candidates, const CliContext& context, std::string& note) {
    // The number of jobs stays as it is, without a note, when the context cannot tell the
    // available memory or gives no figure.
    if (jobs <= 1 || !context.availableMemory) return jobs;
    const auto available = context.availableMemory();
    if (!available) return jobs;
    std::vector<std::int64_t> counts(rows.classes.size(), 0);
    for (const int c : rows.classOf) ++counts[static_cast<std::size_t>(c)];
    // Sorted from the largest down, so counts[0] and counts[1] are the two biggest classes. There
    // must be at least two classes for this.
    std::sort(counts.rbegin(), counts.rend());
    // The largest pair as a fold would build it; the candidate search keeps no N1 x N0 tables.
    const std::uint64_t one = usedCandidates(candidates, counts[0], counts[1]) > 0
                                  ? 1
                                  : std::max<std::uint64_t>(1, engineTableBytes(counts[0], counts[1]));
    // With room for three and a half builds, 8 wanted jobs become 3. The lower bound of 1 lets the
    // run go on when not even one build fits, and runFold then reports the shortage. one is at
    // least 1, so the division is defined.
    const int fit = static_cast<int>(std::clamp<std::uint64_t>(*available / one, 1, static_cast<std::uint64_t>(jobs)));
    if (fit < jobs) note = "running " + std::to_string(fit) + " builds side by side, as many as fit in memory";
    return fit;
}

// Why these rows cannot be cross-validated in options.folds folds: the usage
// error or the failure, or neither.
struct CvRefusal {
    // runCv turns usage into a usage error that points to the help, and failure into a plain
    // failure; when both are empty the run goes on.
    std::string usage;
    std::string failure;
};

CvRefusal cvRefusal(const CvOptions& options, const ClassRows& rows) {
    if (rows.dimension > kLargestBuildableDimension) {
        VectorSet shape;
        // The cap serves only the message: a dimension of 40000 would turn negative in 16 bits.
        shape.dimension = static_cast<std::int16_t>(std::min(rows.dimension, 32767));
        return {{}, dimensionTooLarge(shape)};
    }
    std::vector<std::size_t> counts(rows.classes.size(), 0);
    for (const int c : rows.classOf) ++counts[static_cast<std::size_t>(c)];
    // A class with a single row would be missing from the training rows of the fold that holds
    // that row out.
    if (*std::min_element(counts.begin(), counts.end()) < 2)
        return {{}, rows.classes.size() == 2 ? "Cross-validation needs at least two 1-vecs and two 0-vecs."
                                             : "Cross-validation needs at least two vectors of every class."};
    // This is a usage error because the option asks for too much, not because the rows are
    // unusable: 10 folds of 8 rows would leave at least two folds empty.
    if (rows.size() < static_cast<std::size_t>(options.folds))
        return {"--folds " + std::to_string(options.folds) + " is more than the " + std::to_string(rows.size()) +
                    " vectors of the file",
                {}};
    return {};
}

// Every fold of every strip pair, side by side in `jobs` processes, with a
// line per finished pair; the results in the order of the pairs.
std::vector<PairResult> runAllFolds(const CvPlan& plan, int jobs, const CommandRun& run) {
    const auto& pairs = plan.pairs;
    const int foldCount = plan.foldCount;
    // The tasks go pair by pair, so task / foldCount is the pair and task % foldCount the fold.
    // With 5 folds, task 12 is fold 2 of pair 2, both counted from 0.
    const int tasks = static_cast<int>(pairs.size()) * foldCount;
    // A slot for each fold exists from the start, so a result goes to its place by number, in
    // whatever order the tasks finish.
    std::vector<std::vector<FoldResult>> byPair(pairs.size(), std::vector<FoldResult>(static_cast<std::size_t>(foldCount)));
    std::vector<int> foldsDone(pairs.size(), 0);
    std::vector<PairResult> results(pairs.size());
    std::optional<std::size_t> bestSoFar;
    bool anyLost = false;  // from then on no pair is best so far
    const auto d = run.symbols.decimal;
    ProgressDisplay progress(run.err, tasks, run.context.terminal, run.quiet);
    // The first function does the work and reads only the plan and its pairs. The second changes
    // byPair, foldsDone, results and bestSoFar without a lock, so it must be called for one task
    // at a time.
    runTasksOnThreads(
        tasks, jobs,
        [&](int task) { return foldText(runFold(plan, pairs[static_cast<std::size_t>(task / foldCount)], task % foldCount)); },
        [&](int task, const ThreadTaskResult& outcome) {
            const auto p = static_cast<std::size_t>(task / foldCount);
            byPair[p][static_cast<std::size_t>(task % foldCount)] = foldOf(outcome);
            progress.buildFinished();
            // A pair is summed up once, when the last of its folds has come in.
            if (++foldsDone[p] < foldCount) return;
            results[p] = pairResultOf(pairs[p], byPair[p]);
            const PairResult& r = results[p];
            anyLost = anyLost || r.lost;
            // Ties go to the earlier pair, as in the final "Best:", whatever order the pairs finish in.
            if (r.failure.empty() && (!bestSoFar || r.accuracy.mean > results[*bestSoFar].accuracy.mean ||
                                      (r.accuracy.mean == results[*bestSoFar].accuracy.mean && p < *bestSoFar)))
                bestSoFar = p;
            // This comes after the update above, so a good pair that finishes later than a lost
            // one is not named as best either.
            if (anyLost) bestSoFar.reset();
            std::string line = stripsText(r.strips, d) + ": ";
            line += r.failure.empty() ? "accuracy " + formatPercentage(100 * r.accuracy.mean, d) + "%" : r.failure;
            if (bestSoFar)
                line += " (best so far " + formatPercentage(100 * results[*bestSoFar].accuracy.mean, d) + "% at " +
                        stripsText(results[*bestSoFar].strips, d) + ")";
            progress.line(line);
        });
    return results;
}

// The best in the order of the pairs, whatever order they finished in.
const PairResult* bestOf(const std::vector<PairResult>& results) {
    // The strict comparison in the loop keeps the earlier pair on a tie. The pointer leads into
    // results, which has to outlive it; null means that no pair could be built in full.
    const PairResult* best = nullptr;
    for (const auto& r : results)
        if (r.failure.empty() && (!best || r.accuracy.mean > best->accuracy.mean)) best = &r;
    return best;
}

void printJson(std::ostream& out, const CvOptions& options, const ClassRows& rows,
               const std::vector<PairResult>& results, const PairResult* best) {
    Json list = Json::array();
    for (const auto& r : results) list.push_back(resultJson(r));
    Json json{{"folds", options.folds}, {"seed", options.seed}};
    // The class names and the multi-class rule appear only for more than two classes, so a reader
    // must not count on these keys.
    if (rows.classes.size() > 2) {
        Json classes = Json::array();
        for (const auto& c : rows.classes) classes.push_back(c.text);
        json["classes"] = classes;
        json["multi_class"] = multiClassName(options.multiClass);
    }
    if (!options.ensemble.none())
        json["ensemble"] = Json{{"directions", options.ensemble.bothDirections ? "both" : "one"},
                                {"bags", options.ensemble.bags},
                                {"bag_rows", options.ensemble.bagRows}};
    json["results"] = list;
    // best repeats the whole entry from results; it is null when no pair may be called best.
    json["best"] = best ? resultJson(*best) : Json();
    json["rows_not_read"] = false;
    out << jsonLine(json);
}

std::optional<float> scaleLowOf(const CvOptions& options) {
    return scaleLowerBound(options.scale, true);
}

}  // namespace

// The refusals that depend on the rows and options alone come before the first build. When builds
// were lost, the table or JSON is still printed, so the finished pairs can be seen, but the run
// ends with the failure status.
int runCv(const CvOptions& options, const CommandRun& run) {
    const ClassRows rows =
        readClassRows(options.training, options.choice, run.symbols, options.onConflict, TwoLabels::SecondSorted);
    if (!rows.usage.empty()) return run.usageError(rows.usage);
    if (!rows.failure.empty()) return failure(run.err, rows.failure);
    printNotes(rows.notes, run);
    if (const auto refusal = cvRefusal(options, rows); !refusal.usage.empty()) return run.usageError(refusal.usage);
    else if (!refusal.failure.empty()) return failure(run.err, refusal.failure);
    // The folds are drawn once and shared by the strip pairs, so their accuracies differ by the
    // strips and not by the split.
    const auto folds =
        stratifiedClassFolds(rows.classOf, static_cast<int>(rows.classes.size()), options.folds, options.seed);
    if (auto problem = engineCountProblem(rows, folds, options.folds); !problem.empty())
        return failure(run.err, problem);
    const std::vector<StripPair> pairs = pairsOf(options);

    const int tasks = static_cast<int>(pairs.size()) * options.folds;
    std::string memoryNote;
    // Jobs beyond the number of tasks would have nothing to do: 2 pairs in 5 folds never need more
    // than 10.
    const int wanted = std::min(options.jobs.value_or(usableProcessors()), tasks);
    // The candidate search holds no tables whose size would limit the jobs.
    const int jobs = jobsThatFit(wanted, rows, options.tolerance.candidates, run.context, memoryNote);
    if (!memoryNote.empty()) run.note(memoryNote);
    // Side by side, each build takes one core unless told otherwise.
    const int threads = options.threads ? *options.threads : jobs > 1 ? 1 : 0;
    run.out.flush();

    const CvPlan plan{rows,    folds,   options.folds,      pairs, run.context, threads, scaleLowOf(options),
                      options.multiClass, options.tolerance, options.ensemble, options.seed};
    const std::vector<PairResult> results = runAllFolds(plan, jobs, run);
    // A lost build leaves the run incomplete: no pair is best among those
    // that happened to survive.
    const std::string lost = lostPairsText(results, run.symbols.decimal);
    const PairResult* best = lost.empty() ? bestOf(results) : nullptr;
    // Without a lost build, no best means that each pair failed, and the first pair's reason is
    // reported. One pair that could be built is enough for the run to succeed; the others show
    // their failure in the table.
    if (!best && lost.empty()) return failure(run.err, results.front().failure);
    if (options.json) printJson(run.out, options, rows, results, best);
    else printText(run.out, options, rows, results, best, run.symbols.decimal);
    if (!lost.empty()) return failure(run.err, lost);
    return kSuccess;
}

namespace {

std::optional<std::string> parseStripPairs(const std::string& value, std::vector<StripPair>& pairs) {
    std::size_t start = 0;
    // The loop also runs when start equals the size, so the empty item after a trailing comma is
    // refused and not ignored. After the last item end is the size and start lies one past it,
    // which ends the loop.
    while (start <= value.size()) {
        const auto end = std::min(value.find(',', start), value.size());
        const std::string pair = value.substr(start, end - start);
        const auto colon = pair.find(':');
        // An item without a colon leaves both widths empty, so the one test below covers a missing
        // colon as well as a bad width.
        const auto s1 = colon == std::string::npos ? std::nullopt : parseStripWidth(pair.substr(0, colon));
        const auto s0 = colon == std::string::npos ? std::nullopt : parseStripWidth(pair.substr(colon + 1));
        if (!s1 || !s0)
            return badValue("--strips", value,
                            "pairs S1:S0 of widths greater than 0 and less than 1, separated by commas");
        pairs.emplace_back(*s1, *s0);
        start = end + 1;
    }
    return std::nullopt;
}

// This walks the list as parseStripPairs does. The option's name is passed in because --strip1 and
// --strip0 share the function and the message has to name the right one.
std::optional<std::string> parseWidthList(const std::string& option, const std::string& value,
                                          std::vector<float>& widths) {
    std::size_t start = 0;
    while (start <= value.size()) {
        const auto end = std::min(value.find(',', start), value.size());
        const auto width = parseStripWidth(value.substr(start, end - start));
        if (!width) return badValue(option, value, "widths separated by commas, each " + std::string(kStripRangeText));
        widths.push_back(*width);
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace

// Strip1 changes slowest, so the first five pairs all have Strip1 0.05. The widths are in
// thousandths, and five by five gives the 25 pairs that the help of --grid states.
std::vector<StripPair> stripGrid() {
    constexpr std::int16_t widths[] = {50, 275, 500, 725, 950};
    std::vector<StripPair> grid;
    for (const auto s1 : widths)
        for (const auto s0 : widths) grid.emplace_back(stripWidth(s1), stripWidth(s0));
    return grid;
}

void setup_cv(CommandParser& parser) {
    auto declared = parser.add<CvOptions>("cv", "stratified K-fold cross-validation over strip pairs", runCv);
    // The checks below hold o by reference and run only while the line is parsed, after this
    // function has returned; the parser's closure keeps the options alive until then.
    auto& o = declared.options;
    auto& problems = declared.problems;
    auto* c = &declared.command;
    addPositional(*c, "TRAIN", o.training, "the labelled vectors (vpo, CSV, libsvm or table)");
    addInputChoice(*c, problems, o.choice);
    addConflictRule(*c, problems, o.onConflict);
    addTolerance(*c, problems, o.tolerance);
    addEnsemble(*c, problems, o.ensemble);
    // folds is a plain int while intInto fills an optional, so the value passes through k. It is
    // read only after the check found no problem; otherwise the default stays.
    valued(*c, problems, "--folds", "number of folds, 2 to 100 (default " + std::to_string(kDefaultFolds) + ")",
           [&o](const std::string& value) -> std::optional<std::string> {
               std::optional<int> k;
               if (auto problem = intInto("--folds", 2, 100, k)(value)) return problem;
               o.folds = *k;
               return std::nullopt;
           });
    valued(*c, problems, "--seed", "seed of the shuffle and of the bags' draws (default " + std::to_string(kDefaultFoldSeed) + ")",
           seedInto("--seed", o.seed));
    auto* strips = valued(*c, problems, "--strips", "strip pairs S1:S0,S1:S0,... (default " + defaultStripText(kDefaultStrip1Thousandths) + ":" +
                              defaultStripText(kDefaultStrip0Thousandths) + ")",
                          [&o](const std::string& value) { return parseStripPairs(value, o.strips); });
    auto* grid = c->add_flag("--grid", o.grid, "a fixed grid of 25 pairs from 0.05 to 0.95");
    // CLI11 refuses a line that gives both. Without this, pairsOf would take the grid and silently
    // ignore the listed pairs.
    strips->excludes(grid);
    auto* strip1 = valued(*c, problems, "--strip1", "a grid's Strip1 widths S,S,... (each with every --strip0)",
                          [&o](const std::string& value) { return parseWidthList("--strip1", value, o.strip1s); });
    auto* strip0 = valued(*c, problems, "--strip0", "a grid's Strip0 widths S,S,... (each with every --strip1)",
                          [&o](const std::string& value) { return parseWidthList("--strip0", value, o.strip0s); });
    // The two width options do not exclude each other, as pairsOf combines them; they only rule
    // out the two other ways to choose pairs.
    for (auto* width : {strip1, strip0}) {
        width->excludes(strips);
        width->excludes(grid);
    }
    addMultiClass(*c, problems, o.multiClass);
    // o.jobs stays empty when the option is not given, which is how runCv knows to use the number
    // of processors.
    valued(*c, problems, "--jobs", "builds run side by side, each on one engine thread (default: one per core)",
           intInto("--jobs", 1, kMostThreads, o.jobs));
    valued(*c, problems, "--scale", "min-max scale each fold to 0:1 or -1:1 by its training rows, as build --scale; none "
           "leaves the rows as they are (default " + defaultModelScaleText() + ", as a model)",
           scaleChoiceInto(o.scale));
    // An empty o.threads likewise tells runCv to choose by the number of jobs, so the default
    // cannot be a fixed number here.
    valued(*c, problems, "--threads", "threads of each build (default: 1 with several jobs, else every core)",
           intInto("--threads", 1, kMostThreads, o.threads));
    c->add_flag("--json", o.json, "print one JSON object instead");
}

}  // namespace lumora::cli
