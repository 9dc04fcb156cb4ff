// lumora-cli build: the window's Build on labelled rows, without the window;
// one network per pair of classes for more than two, and the model file.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "binding/build_failure.h"
#include "binding/built_network.h"
#include "cli/build_command.h"
#include "cli/command_parser.h"
#include "cli/elapsed_display.h"
#include "cli/engine_run.h"
#include "binding/engine_binding.h"
#include "cli/class_rows.h"
#include "cli/row_input.h"
#include "fit/fit.h"
#include "model/model_file.h"
#include "cli/json_output.h"
#include "weights/layer_gains.h"
#include "common/number_text.h"
#include "cli/standard_output_redirect.h"
#include "data/training_selection.h"
#include "evaluation/saved_precision.h"
#include "weights/weight_writer.h"

#ifndef LUMORA_VERSION
// Used when the build defines no version: both the program text given to fit and the one modelOf
// writes into a model then end in "unknown".
#define LUMORA_VERSION "unknown"
#endif

namespace lumora::cli {
namespace {

// The caller tests error before it uses selection: on an error the selection is only what had been
// worked out so far, and it may lie outside the limits.
struct SelectionChoice {
    Selection selection;
    std::string error;  // a usage error when not empty
};

// Every vector, or the window's selection with --window-selection, changed by
// --ones and --zeros.  A single given count lowers the other one as the
// window's bars do.
SelectionChoice chooseSelection(const VectorSet& set, const BuildOptions& options) {
    const bool all = !options.windowSelection;
    // Taking every vector, the limits are the file's own counts. Their sum is cut to 32767 before
    // the cast because it must fit 16 bits: 20000 1-vecs and 15000 0-vecs make 35000, which
    // becomes 32767 instead of wrapping to a negative limit.
    const SelectionLimits limits =
        all ? SelectionLimits{set.numEx, set.numXx, static_cast<std::int16_t>(std::min(32767, set.numEx + set.numXx))}
            : ComputeSelectionLimits(set.numEx, set.numXx);
    Selection selection = all ? Selection{set.numEx, set.numXx} : ComputeDefaultSelection(set.numEx, set.numXx);
    const auto outOfRange = [&](std::string_view option, int most, std::string_view kind) {
        return SelectionChoice{selection, std::string(option) + " must be from 1 to " + std::to_string(most) +
                                              " for this file, which holds " +
                                              std::to_string(kind == "1-vecs" ? set.numEx : set.numXx) + " " +
                                              std::string(kind)};
    };
    // Only the upper end is tested, since setup_build already reads both options as numbers from 1
    // up. The limit depends on the file, or on the window's selection of it, so this test has to
    // wait until the vectors are loaded.
    if (options.ones && *options.ones > limits.maxOnes) return outOfRange("--ones", limits.maxOnes, "1-vecs");
    if (options.zeros && *options.zeros > limits.maxZeros) return outOfRange("--zeros", limits.maxZeros, "0-vecs");
    // With both counts given neither may give way, so a sum that is too large is refused rather
    // than lowered. Where 300 is the limit together, --ones 200 --zeros 150 makes 350 and ends
    // here, while --ones 200 alone goes on to the adjustment below.
    if (options.ones && options.zeros && *options.ones + *options.zeros > limits.together)
        return {{*options.ones, *options.zeros},
                "--ones and --zeros select at most " + std::to_string(limits.together) +
                    " vectors together for this file"};
    // One count given: the other kind gives way, as the window's count bars do.
    if (options.ones) selection = SelectOnes(selection, limits, *options.ones);
    if (options.zeros) selection = SelectZeros(selection, limits, *options.zeros);
    return {selection, {}};
}

// What the two printers need of a two-class build. buildTwoClasses fills the selection, search and
// strips before the build and the network, gains, dmin and time after it; saveNetworkFiles then
// adds the warnings, so a report must not be printed before the files are saved.
struct BuildReport {
    Selection selection;
    std::string vectorsUsed;  // which vectors, in words
    float strip1 = 0;
    float strip0 = 0;
    NetworkWeights network;
    LayerGains gains;
    float dmin = 0;
    double seconds = 0;
    int candidates = 0;  // the candidate search's partners a step; 0 for the exact search
    // Saves whose four decimals change answers on the training vectors.
    std::vector<std::string> warnings;
};

// The candidate search in words, and how to leave it when the size chose it.
std::string searchText(const BuildOptions& options, int candidates) {
    std::string text = "the candidate search, " + std::to_string(candidates) + (candidates == 1 ? " partner" : " partners") +
                       " a step";
    // An explicit --candidates gets no such note, since that user chose the search. The callers
    // come here only with a count above 0, so the exact search is never described by this text.
    if (options.tolerance.candidates == kAutomaticCandidates) text += " (chosen by size; --candidates 0 for the exact search)";
    return text;
}

void printBuildText(std::ostream& out, const BuildOptions& options, const BuildReport& report, Symbols symbols) {
    const auto d = symbols.decimal;
    // The network must have at least two layers: the row count of layer 0 is reported as H and
    // that of layer 1 as C.
    const auto& layers = report.network.layers;
    out << "Network built from " << pathText(options.training) << "\n"
        << "  1-vecs used:  " << report.selection.ones << "\n"
        << "  0-vecs used:  " << report.selection.zeros << "\n"
        << "  Vectors:      " << report.vectorsUsed << "\n"
        << "  Strip1:       " << stripText(report.strip1, d) << "\n"
        << "  Strip0:       " << stripText(report.strip0, d) << "\n";
    if (report.candidates > 0) out << "  Search:       " << searchText(options, report.candidates) << "\n";
    out << "  H:            " << layers[0].rows << " first-layer neurons\n"
        << "  C:            " << layers[1].rows << " second-layer neurons\n"
        << "  dmin:         " << formatFixed4(report.dmin, d) << "\n"
        << "  g1:           " << formatFixed4(report.gains.g1, d) << "\n"
        << "  g2:           " << formatFixed4(report.gains.g2, d) << "\n"
        << "  g3:           " << formatFixed4(report.gains.g3, d) << "\n"
        << "  Build time:   " << formatFixed(report.seconds, 3, d) << " s\n";
    if (options.hvs) out << "Saved PNN weights to " << pathText(*options.hvs) << "\n";
    if (options.model) out << "Saved the model to " << pathText(*options.model) << "\n";
    if (options.sgm) {
        // The E label without its trailing space.
        const std::string e = options.error ? adjustErrorLabel(*options.error) : std::string();
        // Without --error the label e is empty and the condition takes the "as built" branch, so
        // the cut of its last character is made only on a label that adjustErrorLabel returned.
        out << "Saved SNN weights to " << pathText(*options.sgm) << ", g3 "
            << (options.error ? "for " + e.substr(0, e.size() - 1) : std::string("as built")) << "\n";
    }
}

// The keys for the candidate search, the error, the saved files and the warnings appear only when
// they apply. A reader of the JSON must take a missing "candidates" as the exact search and a
// missing "warnings" as no changed answers.
void printBuildJson(std::ostream& out, const BuildOptions& options, const BuildReport& report, bool rowsNotRead) {
    Json json{{"training", pathText(options.training)},
              {"ones", report.selection.ones},
              {"zeros", report.selection.zeros},
              {"vectors", report.vectorsUsed},
              {"strip1", floatJson(report.strip1)},
              {"strip0", floatJson(report.strip0)},
              {"H", report.network.layers[0].rows},
              {"C", report.network.layers[1].rows},
              {"dmin", floatJson(report.dmin)},
              {"g1", floatJson(report.gains.g1)},
              {"g2", floatJson(report.gains.g2)},
              {"g3", floatJson(report.gains.g3)},
              {"seconds", fixedJson(report.seconds, 3)}};
    if (report.candidates > 0) json["candidates"] = report.candidates;
    // The option is held as whole hundredths, so 25 is written as 0.25.
    if (options.error) json["error"] = fixedJson(*options.error / 100.0, 2);
    if (options.hvs) json["hvs"] = pathText(*options.hvs);
    if (options.sgm) json["sgm"] = pathText(*options.sgm);
    if (options.model) json["model"] = pathText(*options.model);
    json["rows_not_read"] = rowsNotRead;
    if (!report.warnings.empty()) json["warnings"] = report.warnings;
    out << jsonLine(json);
}

std::string sizeText(std::uint64_t bytes) {
    // Units are powers of 1024: 1610612736 bytes are 1536 MB, which is not below 1024 and is
    // therefore printed as "1.5 GB".
    const double megabytes = static_cast<double>(bytes) / (1 << 20);
    char text[32];
    if (megabytes < 1024) std::snprintf(text, sizeof text, "%.1f MB", megabytes);
    else std::snprintf(text, sizeof text, "%.1f GB", megabytes / 1024);
    return text;
}

// Where a data row of the training file is, for the messages.
RowPlace rowPlace(std::vector<int> fileLines) {
    // The returned function outlives this call and may be copied, so the line numbers sit behind a
    // shared pointer: every copy reads the same vector and none duplicates it.
    auto lines = std::make_shared<std::vector<int>>(std::move(fileLines));
    return [lines](int row) {
        if (row >= 0 && static_cast<std::size_t>(row) < lines->size())
            return "line " + std::to_string((*lines)[static_cast<std::size_t>(row)]);
        return "vector line " + std::to_string(row + 1);
    };
}

}  // namespace

// Returns an empty text when the build may go on, which includes a context with no memory query
// and a query that gives no figure: an unknown amount never stops a build. A need equal to what is
// available passes too. Callers use this for the exact search only, whose tables engineTableBytes
// measures.
std::string memoryShortage(const Selection& selection, const CliContext& context) {
    if (!context.availableMemory) return {};
    const std::optional<std::uint64_t> available = context.availableMemory();
    const std::uint64_t needed = engineTableBytes(selection.ones, selection.zeros);
    if (!available || needed <= *available) return {};
    return "Building with " + std::to_string(selection.ones) + " 1-vecs and " + std::to_string(selection.zeros) +
           " 0-vecs needs about " + sizeText(needed) + " of memory, but only " + sizeText(*available) +
           " are available.";
}

// Reads nothing of the set but its dimension, which lets buildMultiClass pass a set with only that
// field filled. An empty text means that the dimension can be built.
std::string dimensionTooLarge(const VectorSet& set) {
    if (set.dimension <= kLargestBuildableDimension) return {};
    return "A network of dimension " + std::to_string(set.dimension) + " cannot be built: its first layer would "
           "need " + std::to_string(set.dimension + 1) + " columns, and at most " +
           std::to_string(kLargestBuildableDimension) + " inputs fit.";
}

namespace {

// The files -o, --sgm and --model name.
std::vector<std::filesystem::path> outputsOf(const BuildOptions& options) {
    // Keeps standard output in the list as a path like the others; outputsProblem and
    // reportPlaceOf look for it there.
    std::vector<std::filesystem::path> outputs;
    for (const auto& path : {options.hvs, options.sgm, options.model})
        if (path) outputs.push_back(*path);
    return outputs;
}

// The words of the report for the vectors a build used.
std::string vectorsUsedText(const BuildOptions& options, const Selection& selection, const VectorSet& set) {
    // The counts decide, not the options: --ones 200 on a file with exactly 200 1-vecs still
    // reports every vector when the 0-vecs are complete as well.
    if (selection.ones == set.numEx && selection.zeros == set.numXx) return "every vector of the file";
    const std::string counts = "the first " + std::to_string(selection.ones) + " of " + std::to_string(set.numEx) +
                               " 1-vecs and " + std::to_string(selection.zeros) + " of " + std::to_string(set.numXx) +
                               " 0-vecs";
    // A count given by hand changes the window's selection, so the text then gives the counts
    // alone and no longer calls them the window's.
    if (options.windowSelection && !options.ones && !options.zeros) return counts + " (the window's selection)";
    return counts;
}

// The scaling the model keeps: fitted on the rows and applied to them, or
// the parameters they were scaled with before.
struct ScalingChoice {
    // Three outcomes: parameters set and no failure, the rows are scaled and the model keeps the
    // parameters; both empty, no scaling was asked for; failure set, the build must stop.
    std::optional<ScalingParameters> parameters;
    std::string failure;
};

// A model alone is scaled 0:1 unless told otherwise; with -o or --sgm the
// build is the window's, on the rows as they are.
std::optional<float> buildScaleLow(const BuildOptions& options) {
    // No lower bound means that this build scales nothing. Rows given with --scaled-with were
    // scaled before, and fitting again would scale them twice.
    if (options.scaledWith) return std::nullopt;
    return scaleLowerBound(options.scale, options.model && !options.hvs && !options.sgm);
}

// Changes rows.values in place when it fits a scaling, so it has to run before the rows are split
// into 1-vecs and 0-vecs. With --scaled-with the values stay as they are and only the parameters
// are read, for the model to keep.
ScalingChoice chooseScaling(const BuildOptions& options, ClassRows& rows) {
    ScalingChoice choice;
    if (const auto low = buildScaleLow(options)) {
        // The scaling works on a copy, so a row that fails leaves the caller's rows unscaled.
        // Minimum and maximum do not depend on the classes, so each row gets an empty output here.
        RowVectors plain;
        plain.dimension = rows.dimension;
        plain.values = rows.values;
        plain.outputs.assign(rows.size(), std::nullopt);
        choice.parameters = fitScaling(plain, *low, 1.0f);
        // A result here is the index of a row whose scaled value does not fit a float. That index
        // is looked up in rows.lines, so the message names the line of the training file and not
        // the row's position.
        if (const auto beyond = applyScaling(plain, *choice.parameters)) {
            choice.failure = pathText(options.training) + ": line " + std::to_string(rows.lines[*beyond]) +
                             " lies beyond single precision once scaled.";
            return choice;
        }
        rows.values = std::move(plain.values);
    } else if (options.scaledWith) {
        std::ifstream file(*options.scaledWith, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        std::string error;
        // Copying the buffer into the text does not mark the file stream, so this test finds a
        // file that could not be opened. An empty file passes it and reaches the parser as an
        // empty text.
        if (!file) {
            choice.failure = "Could not read " + pathText(*options.scaledWith) + ".";
            return choice;
        }
        choice.parameters = parseScalingFile(text.str(), error);
        if (!choice.parameters) {
            choice.failure = pathText(*options.scaledWith) + ": " + error + ".";
        } else if (static_cast<int>(choice.parameters->minimum.size()) != rows.dimension) {
            choice.failure = pathText(*options.scaledWith) + " scales " +
                             std::to_string(choice.parameters->minimum.size()) + " components, and " +
                             pathText(options.training) + " has " + std::to_string(rows.dimension) + ".";
            choice.parameters.reset();
        }
    }
    return choice;
}

// The search a network of `ones` and `zeros` vectors is built with: hvs and
// sgm files always come from the exact search, as the window builds them.
int candidatesFor(const BuildOptions& options, long long ones, long long zeros) {
    // The result is the count really used, with 0 for the exact search. An automatic setting is
    // resolved from the two vector counts, so networks of one build can get different answers. The
    // memory checks and the reports rely on this value, while fit gets the unresolved setting from
    // candidatesAsked.
    if (!options.model || options.hvs || options.sgm) return 0;
    return usedCandidates(options.tolerance.candidates, ones, zeros);
}

// What fit is asked for: automatic stays automatic on the model file's path.
int candidatesAsked(const BuildOptions& options) {
    return !options.model || options.hvs || options.sgm ? 0 : options.tolerance.candidates;
}

// Joins two sources: the networks, the ensemble and the candidate setting come from the fit, while
// the labels, feature names, scaling and options come from the command. The scaling has to be
// added here because fit is handed rows that are already scaled and is not told how.
Model modelOf(const BuildOptions& options, const ClassRows& rows, const std::optional<ScalingParameters>& scaling,
              const Model& fitted) {
    std::vector<ModelNetwork> networks = fitted.networks;
    Model model;
    model.program = std::string(kProgram) + " " + LUMORA_VERSION;
    model.featureCount = rows.dimension;
    if (!rows.featureNames.empty()) model.featureNames = rows.featureNames;
    model.scaling = scaling;
    model.classes = rows.classes;
    model.multiClass = multiClassOf(static_cast<int>(rows.classes.size()), options.multiClass);
    // A float widened directly keeps its binary error: 0.1 would become 0.10000000149. Going
    // through floatJson gives the model the same number that the JSON report prints for the strip.
    model.strip1 = floatJson(options.strip1).get<double>();
    model.strip0 = floatJson(options.strip0).get<double>();
    // Whole hundredths again, so 5 is kept as 0.05; without --error the model's field keeps its
    // default.
    if (options.error) model.error = *options.error / 100.0;
    model.zerosInside = options.tolerance.zerosInside;
    model.onesUncovered = options.tolerance.onesUncovered;
    model.candidates = fitted.candidates;  // automatic is kept only where the size chose the candidate search
    model.generalisation = options.tolerance.generalisation;
    model.networks = std::move(networks);
    model.ensemble = fitted.ensemble;
    return model;
}

// Standard output has to go through the run's own stream, so the text is made here and written by
// writeOutput; a real path is left to writeModelFile. Either way the outcome tests false on
// failure.
WriteOutcome saveModel(const std::filesystem::path& path, const Model& model, std::ostream& out) {
    return isStandardStream(path) ? writeOutput(path, modelFileText(model), out) : writeModelFile(path, model);
}

std::string classList(const std::vector<ClassLabel>& classes) {
    // The comma goes before a label and only once there is text, so a, b and c give "a, b, c" with
    // none at either end.
    std::string text;
    for (const auto& c : classes) text += (text.empty() ? "" : ", ") + c.text;
    return text;
}

// The ensemble's line of the report: its directions and bags.
std::string ensembleText(const BuildOptions& options, DecimalSymbol d) {
    // With 5 bags of 0.632 in both directions and seed 0 the line reads "both directions, 5 bags
    // of 0.632 of each class's rows, seed 0, summed cell margins". Without bags the seed is left
    // out, as nothing is drawn.
    const auto& e = options.ensemble;
    std::string text = e.bothDirections ? "both directions" : "one direction";
    if (e.bags > 0)
        text += ", " + std::to_string(e.bags) + " bags of " + formatFixed(e.bagRows, 3, d) +
                " of each class's rows, seed " + std::to_string(options.seed);
    return text + ", summed cell margins";
}

// One network with the classes it separates. positive and negative are indexes into rows.classes,
// and an empty negative stands for all the other classes together. They keep the order of the plan
// even when the network itself is reversed.
struct PairBuild {
    int positive = 0;
    std::optional<int> negative;
    ModelNetwork network;
    double seconds = 0;
};

void printMultiClassText(std::ostream& out, const BuildOptions& options, const ClassRows& rows,
                         const std::vector<PairBuild>& builds, Symbols symbols) {
    const auto d = symbols.decimal;
    out << "Networks built from " << pathText(options.training) << ": " << rows.classes.size() << " classes ("
        << classList(rows.classes) << "), "
        << (options.multiClass == MultiClass::OneVsRest ? "one network per class against the rest, every vector"
                                                        : "one network per pair, every vector of each pair")
        << "\n"
        << "  Strip1:       " << stripText(options.strip1, d) << "\n"
        << "  Strip0:       " << stripText(options.strip0, d) << "\n";
    if (!options.ensemble.none()) out << "  Ensemble:     " << ensembleText(options, d) << "\n";
    for (const auto& b : builds) {
        const auto& w = b.network.weights;
        // A reversed network's 1-vecs are the negative class's.
        const std::string positive = rows.classes[static_cast<std::size_t>(b.positive)].text;
        const std::string negative = negativeName(rows.classes, b.negative);
        // Only the names change places, because the counts already belong to the network's own
        // 1-vecs and 0-vecs. With positive B of 60 rows and negative A of 40, the reversed network
        // prints "A (40 1-vecs) against B (60 0-vecs)".
        out << "  " << (b.network.reversed ? negative : positive) << " (" << b.network.ones << " 1-vecs) against "
            << (b.network.reversed ? positive : negative) << " (" << b.network.zeros
            << " 0-vecs): H " << w.layers[0].rows << ", C " << w.layers[1].rows << ", "
            << formatFixed(b.seconds, 3, d) << " s";
        // Worked out again from each network's own counts, since the automatic choice depends on
        // size and may differ from one pair to the next.
        if (const int k = candidatesFor(options, b.network.ones, b.network.zeros); k > 0)
            out << ", " << searchText(options, k);
        out << "\n";
    }
    if (options.model) out << "Saved the model to " << pathText(*options.model) << "\n";
}

void printMultiClassJson(std::ostream& out, const BuildOptions& options, const ClassRows& rows,
                         const std::vector<PairBuild>& builds) {
    Json classes = Json::array();
    for (const auto& c : rows.classes) classes.push_back(c.text);
    Json networks = Json::array();
    for (const auto& b : builds) {
        // Unlike the text report, the names are not swapped for a reversed network: "positive"
        // stays the plan's positive class while "ones" counts the network's own 1-vecs. A reader
        // has to look at "reversed", written for ensembles only, to know which class the counts
        // belong to.
        Json network{{"positive", rows.classes[static_cast<std::size_t>(b.positive)].text},
                     {"negative", negativeName(rows.classes, b.negative)},
                     {"ones", b.network.ones},
                     {"zeros", b.network.zeros},
                     {"H", b.network.weights.layers[0].rows},
                     {"C", b.network.weights.layers[1].rows},
                     {"seconds", fixedJson(b.seconds, 3)}};
        if (const int k = candidatesFor(options, b.network.ones, b.network.zeros); k > 0) network["candidates"] = k;
        if (!options.ensemble.none()) network["reversed"] = b.network.reversed;
        networks.push_back(std::move(network));
    }
    Json json{{"training", pathText(options.training)},
              {"classes", classes},
              {"multi_class", multiClassName(options.multiClass)},
              {"vectors", options.multiClass == MultiClass::OneVsRest ? "every vector" : "every vector of each pair"},
              {"strip1", floatJson(options.strip1)},
              {"strip0", floatJson(options.strip0)},
              {"networks", networks}};
    if (!options.ensemble.none())
        json["ensemble"] = Json{{"directions", options.ensemble.bothDirections ? "both" : "one"},
                                {"bags", options.ensemble.bags},
                                {"bag_rows", options.ensemble.bagRows},
                                {"seed", options.seed}};
    if (options.model) json["model"] = pathText(*options.model);
    json["rows_not_read"] = false;
    out << jsonLine(json);
}

// The multi-class refusals: what -o, --sgm and the selection options cannot
// do with more than two classes; empty when none applies.
std::string multiClassUsage(const BuildOptions& options, const ClassRows& rows) {
    // Reached with more than two classes or with an ensemble. An ensemble with any of these
    // options was already turned away by outputsProblem, so the wording can speak of more than two
    // classes.
    if (options.hvs || options.sgm)
        return pathText(options.training) + " holds " + std::to_string(rows.classes.size()) +
               " classes, which take one network per pair; -o and --sgm write one network: "
               "save the model with --model, then lumora-cli export names the network";
    if (options.ones || options.zeros || options.windowSelection)
        return "--ones, --zeros and --window-selection choose 1-vecs and 0-vecs of two classes; "
               "with more classes every vector of each pair is used";
    return {};
}

// One network per pair of classes (class j's vectors the 1-vecs, class i's
// the 0-vecs, i < j), or per class against the rest, every vector, in file
// order.
// The rows that editing by neighbours left out, on standard error: the
// model no longer says which.
void reportEdited(const CommandRun& run, const FitOutcome& fitted, std::size_t rows) {
    // Without editing the list is empty and nothing is printed. The number is set against all rows
    // read, not against those of a selection.
    if (run.quiet || fitted.editedOut.empty()) return;
    run.err << "Editing by neighbours left out " << fitted.editedOut.size() << " of " << rows << " rows.\n";
}

// Every network in the plan is checked for size and memory first, then one call of fit builds them
// all, and the results are matched to their times, saved and reported. This is also the path of a
// two-class ensemble, which is several networks as well.
int buildMultiClass(const BuildOptions& options, const CommandRun& run, const ClassRows& rows,
                    const std::optional<ScalingParameters>& scaling) {
    if (const auto problem = multiClassUsage(options, rows); !problem.empty()) return run.usageError(problem);
    if (rows.dimension > kLargestBuildableDimension) {
        // The check needs a vector set, so an empty one carries the dimension. It is cut to 32767
        // before the cast: 40000 would wrap to -25536, pass as small enough and return an empty
        // message.
        VectorSet shape;
        shape.dimension = static_cast<std::int16_t>(std::min(rows.dimension, 32767));
        return failure(run.err, dimensionTooLarge(shape));
    }
    const auto plan = networkClasses(static_cast<int>(rows.classes.size()), options.multiClass);
    // The whole plan is gone through before anything is built, so a last pair that is too large is
    // refused at once and not after the others have been built.
    for (const auto& [positive, negative] : plan) {
        const PairVectors pair = pairVectors(rows, positive, negative);
        const auto n = static_cast<std::size_t>(rows.dimension);
        // The vectors lie end to end in one array, so the count is the number of floats divided by
        // the dimension: 600 floats of dimension 4 are 150 vectors.
        const std::size_t ones = pair.ones.size() / n;
        const std::size_t zeros = pair.zeros.size() / n;
        if (ones > 32767 || zeros > 32767)
            return failure(run.err, "The network of " + rows.classes[static_cast<std::size_t>(positive)].text +
                                        " against " + negativeName(rows.classes, negative) + " would use " +
                                        std::to_string(ones) + " 1-vecs and " + std::to_string(zeros) +
                                        " 0-vecs; the engine takes at most 32767 of each kind.");
        // The casts are exact only because counts above 32767 have just been refused; the test
        // must stay ahead of them.
        const Selection used{static_cast<std::int16_t>(ones), static_cast<std::int16_t>(zeros)};
        // The candidate search keeps none of the exact search's N1 x N0 tables.
        if (candidatesFor(options, static_cast<long long>(ones), static_cast<long long>(zeros)) > 0) continue;
        if (const auto problem = memoryShortage(used, run.context); !problem.empty()) return failure(run.err, problem);
    }
    // Text still held in the buffer goes out before the long build starts.
    run.out.flush();
    // The core's fit builds the pairs in this process; on a terminal the
    // elapsed time of each build shows.
    FitParameters parameters;
    // These settings repeat much of what buildSelection passes for two classes; a new build option
    // has to be added in both places, and in modelOf if the model keeps it.
    parameters.strip1 = options.strip1;
    parameters.strip0 = options.strip0;
    if (options.error) parameters.errorUnits = *options.error;
    parameters.multiClass = options.multiClass;
    // 0 stands for no number given, which leaves the thread count to the fit.
    parameters.threads = options.threads.value_or(0);
    parameters.dropRepeats = false;  // readClassRows has dropped a table's repeats, a vpo file is taken as it is
    parameters.onConflict = options.onConflict;  // resolved as the rows were read, each dropped line named
    parameters.probability = options.probability;
    parameters.zerosInside = options.tolerance.zerosInside;
    parameters.onesUncovered = options.tolerance.onesUncovered;
    parameters.candidates = candidatesAsked(options);
    parameters.generalisation = options.tolerance.generalisation;
    parameters.bothDirections = options.ensemble.bothDirections;
    parameters.bags = options.ensemble.bags;
    parameters.bagRows = options.ensemble.bagRows;
    parameters.seed = options.seed;
    parameters.program = std::string(kProgram) + " " + LUMORA_VERSION;
    parameters.rowPlace = rowPlace(rows.lines);
    parameters.source = pathText(options.training);
    std::optional<ElapsedDisplay> display;
    // No network has the index -1, so the first progress event always opens a display.
    int shown = -1;
    // An ensemble's networks come pair by pair, each bag forward then reversed.
    const int perPair = std::max(1, options.ensemble.bags) * (options.ensemble.bothDirections ? 2 : 1);
    // The callback holds references to the plan, the rows, the display and the shown index. They
    // are all locals or arguments of this function, so they live until fit returns, and the
    // callback must not be kept longer.
    if (!run.quiet && run.context.terminal)
        parameters.progress = [&](int k, int networks, const ProgressEvent& event) {
            if (k != shown) {
                const auto& [positive, negative] = plan[static_cast<std::size_t>(k / perPair)];
                // The display of the finished network is closed before the next label is made, so
                // two of them never write to the terminal at once.
                display.reset();
                const std::string which = options.ensemble.none() ? "pair " : "network ";
                display.emplace(stderr, which + std::to_string(k + 1) + " of " + std::to_string(networks) + " (" +
                                            rows.classes[static_cast<std::size_t>(positive)].text + " against " +
                                            negativeName(rows.classes, negative) + ")");
                shown = k;
            }
            display->report(event);
        };
    const FitOutcome fitted = fit({rows.dimension, rows.values, rows.classOf, rows.classes, {}}, parameters);
    // Closed before any message is printed, so that errors and notes do not land in the middle of
    // the progress line.
    display.reset();
    if (!fitted.model) return failure(run.err, fitted.problem);
    reportEdited(run, fitted, rows.classOf.size());
    std::vector<PairBuild> builds;
    // The model's networks and the fit's own list run in parallel: entry k of one holds the
    // weights and entry k of the other the seconds. Sorting or filtering one of them alone would
    // give networks the wrong times.
    std::vector<ModelNetwork> networks = fitted.model->networks;
    for (std::size_t k = 0; k < networks.size(); ++k)
        builds.push_back({networks[k].positive, networks[k].negative, networks[k], fitted.networks[k].seconds});
    // Saved before the report, so a printed "Saved the model" is true and a failed save ends the
    // command without a report.
    if (options.model) {
        const auto saved = saveModel(*options.model, modelOf(options, rows, scaling, *fitted.model), run.out);
        if (!saved) return failure(run.err, saveFailure(*options.model, saved));
    }
    const bool toStandardOutput = options.model && isStandardStream(*options.model);
    // -q drops the text report but not JSON that was asked for. If the model itself goes to
    // standard output, -q drops the JSON as well, since it would have to go to standard error.
    if (run.quiet && (toStandardOutput || !options.json)) return kSuccess;
    std::ostream& reportStream = toStandardOutput ? run.err : run.out;
    if (options.json) printMultiClassJson(reportStream, options, rows, builds);
    else printMultiClassText(reportStream, options, rows, builds, run.symbols);
    return kSuccess;
}

// The files a build writes: none may be an input or another output, and only
// one may be standard output.
std::string outputsProblem(const BuildOptions& options) {
    // Runs before any input is read, so a wrong combination of options costs no time and no
    // existing file is touched. The first problem found is the only one reported.
    const auto outputs = outputsOf(options);
    std::vector<std::filesystem::path> inputs{options.training};
    if (options.scaledWith) inputs.push_back(*options.scaledWith);
    // The scaling parameter file counts as an input like the training rows: saving a network over
    // either would destroy what the build was made from.
    if (const auto problem = sameFileProblem(inputs, outputs); !problem.empty()) return problem;
    if (std::count_if(outputs.begin(), outputs.end(), isStandardStream) > 1)
        return "only one of -o, --sgm and --model can be - (standard output)";
    if (options.probability && !options.model) return "--probability is kept in the model file: give --model";
    // hvs and sgm files hold exact builds only, as the window makes them.
    if (!options.tolerance.exact() && (!options.model || options.hvs || options.sgm))
        return "--zeros-inside, --ones-uncovered, --edit-neighbours, --prototypes and --centre-thresholds are kept in "
               "the model file only: give --model, without -o or --sgm";
    // Only a count above 0 is refused. --candidates 0 asks for the exact search, which -o and
    // --sgm get in any case, so the two agree.
    if (options.tolerance.candidates > 0 && (!options.model || options.hvs || options.sgm))
        return "--candidates is kept in the model file only: give --model, without -o or --sgm";
    if (!options.ensemble.none() && (!options.model || options.hvs || options.sgm))
        return "--directions both and --bags build several networks, which the model file keeps: give --model, "
               "without -o or --sgm";
    // This comes after the test for a model, so an ensemble that reaches it has somewhere to be
    // saved and only the choice of vectors is in its way.
    if (!options.ensemble.none() && (options.ones || options.zeros || options.windowSelection))
        return "--ones, --zeros and --window-selection choose the vectors of one network; an ensemble builds on "
               "every vector";
    return {};
}

// Where the report goes.  A network written to standard output takes it: the
// report goes to standard error instead, and JSON there stands alone, so
// that it parses.
struct ReportPlace {
    // Worked out once, before the rows are read, because it also decides whether the notes of the
    // reading may be printed.
    bool toStandardOutput = false;
    bool jsonOnStandardError = false;
    bool quiet = false;  // no notes: -q, or JSON that must stand alone
};

ReportPlace reportPlaceOf(const BuildOptions& options, const CommandRun& run) {
    const auto outputs = outputsOf(options);
    ReportPlace place;
    place.toStandardOutput = std::any_of(outputs.begin(), outputs.end(), isStandardStream);
    place.jsonOnStandardError = options.json && place.toStandardOutput;
    // Broader than -q alone, so it may silence notes and progress but not the result: reportBuild
    // goes by run.quiet, and the JSON on standard error is still written.
    place.quiet = run.quiet || place.jsonOnStandardError;
    return place;
}

// The two classes as the engine's vector set, or the failure to print.
std::optional<VectorSet> twoClassSet(const BuildOptions& options, const ClassRows& rows, std::string& failureText) {
    // The class index doubles as the engine's output: class 1 gives the 1-vecs and class 0 the
    // 0-vecs. This holds only for two classes, so runBuild sends larger sets elsewhere.
    RowVectors binary;
    binary.dimension = rows.dimension;
    binary.values = rows.values;
    for (const int c : rows.classOf) binary.outputs.push_back(static_cast<std::int8_t>(c));
    std::string tooMany;
    auto loaded = vectorSetOf(binary, tooMany);
    if (!loaded) {
        failureText = pathText(options.training) + ": " + tooMany;
        return std::nullopt;
    }
    // A file with rows of one kind only passes the reading but leaves nothing to separate, so it
    // stops here with the counts in the message.
    if (loaded->dimension < 2 || loaded->numEx < 1 || loaded->numXx < 1) {
        failureText = "A build needs rows of at least 2 components, and 1-vecs and 0-vecs; " +
                      pathText(options.training) + " holds " + std::to_string(loaded->numEx) + " 1-vecs and " +
                      std::to_string(loaded->numXx) + " 0-vecs of " + std::to_string(loaded->dimension) +
                      " components.";
        return std::nullopt;
    }
    return loaded;
}

// Writes the hvs and sgm files asked for, each checked as it reads back on
// the vectors it was built from; a failure's message, or empty.
std::string saveNetworkFiles(const BuildOptions& options, const CommandRun& run, const VectorSet& set,
                             BuildReport& report) {
    const auto checkSaved = [&](const std::filesystem::path& path, std::string_view text, NetworkKind kind) {
        // The sgm text holds weights multiplied by the gains, so it is compared with a network
        // scaled the same way; the unscaled one would differ for that reason alone. The
        // conditional yields a temporary, which the reference keeps alive to the end of the
        // lambda.
        const auto& inMemory = kind == NetworkKind::PNN ? report.network : scaledNetwork(report.network, report.gains);
        const auto answers = compareSavedAnswers(inMemory, text, kind, set, report.selection, run.symbols.decimal);
        // Changed answers are a warning and not a failure: the file is already written, and the
        // build goes on to its other outputs.
        if (answers.changes()) report.warnings.push_back(savedPrecisionWarning(answers, pathText(path)));
    };
    if (options.hvs) {
        const std::string text = hvsFileText(report.network, run.symbols.decimal);
        const auto saved = writeOutput(*options.hvs, text, run.out);
        // Returning here means that the sgm file is not attempted, nor the model file after it.
        if (!saved) return saveFailure(*options.hvs, saved);
        checkSaved(*options.hvs, text, NetworkKind::PNN);
    }
    if (options.sgm) {
        const std::string text = sgmFileText(report.network, report.gains, run.symbols.decimal);
        const auto saved = writeOutput(*options.sgm, text, run.out);
        if (!saved) {
            std::string message = saveFailure(*options.sgm, saved);
            // The first file is already in place and is not removed, so the message says that part
            // of the work was saved.
            if (options.hvs) message += "\nThe PNN weights were saved to " + pathText(*options.hvs) + ".";
            return message;
        }
        checkSaved(*options.sgm, text, NetworkKind::SNN);
    }
    return {};
}

// The report of a two-class build, with the saved files' warnings.
int reportBuild(const BuildOptions& options, const CommandRun& run, const BuildReport& report,
                const ReportPlace& place) {
    const bool rowsNotRead = false;
    // The warnings are not printed as text on this path, because a line before the object would
    // stop standard error from parsing; they are in the object's "warnings" instead.
    if (place.jsonOnStandardError) {
        // Asked for, so a JSON that cannot be delivered is a failure; what
        // earlier failed on standard error does not count against it.
        run.err.clear();
        printBuildJson(run.err, options, report, rowsNotRead);
        run.err.flush();
        // The state is read after the flush, since a write can fail only when the buffer is
        // emptied.
        return run.err ? kSuccess : kFailure;
    }
    // Even -q says so: the file does not do what the network did.
    for (const auto& warning : report.warnings) printMessage(run.err, "Warning: " + warning);
    // Quiet leaves only errors, and JSON the caller asked for.
    if (run.quiet && !options.json) return kSuccess;
    // A network on standard output must stay alone there, so its report moves to standard error.
    std::ostream& reportStream = place.toStandardOutput ? run.err : run.out;
    if (options.json) printBuildJson(reportStream, options, report, rowsNotRead);
    else printBuildText(reportStream, options, report, run.symbols);
    return kSuccess;
}

// The fit's result with its wall time, measured around the whole call and so including the extra
// builds of --probability.
struct SelectionBuild {
    FitOutcome fitted;
    double seconds = 0;
};

// The selected 1-vecs and 0-vecs built by the core's fit in this process:
// the engine's text goes to standard error (on a terminal a line of how far
// the build is takes its place), never to standard output.
SelectionBuild buildSelection(const BuildOptions& options, const CommandRun& run, const ClassRows& rows,
                              const VectorSet& set, Selection selection, bool quiet) {
    const auto n = static_cast<std::size_t>(set.dimension);
    FitInput input;
    input.dimension = set.dimension;
    // The first vectors of each kind are taken, counted in floats: 3 1-vecs of dimension 4 are the
    // first 12 values. The 1-vecs come first and the 0-vecs after them; classOf and dataRows are
    // filled in the same order and must stay so, as one index addresses all three.
    std::vector<float> values(set.ex.begin(), set.ex.begin() + static_cast<std::ptrdiff_t>(selection.ones * n));
    values.insert(values.end(), set.xx.begin(), set.xx.begin() + static_cast<std::ptrdiff_t>(selection.zeros * n));
    std::vector<int> classOf(static_cast<std::size_t>(selection.ones), 1);
    classOf.insert(classOf.end(), static_cast<std::size_t>(selection.zeros), 0);
    // Picking and regrouping change the row numbers, so the original data row of each vector is
    // kept beside it for the messages.
    std::vector<int> dataRows(set.exRows.begin(), set.exRows.begin() + selection.ones);
    dataRows.insert(dataRows.end(), set.xxRows.begin(), set.xxRows.begin() + selection.zeros);
    input.rows = values;
    input.classOf = classOf;
    input.classes = rows.classes;
    FitParameters parameters;
    parameters.strip1 = options.strip1;
    parameters.strip0 = options.strip0;
    if (options.error) parameters.errorUnits = *options.error;
    // Matches the 1 given to the selected 1-vecs in classOf, so that the fit's 1-vecs are the
    // user's.
    parameters.positive = 1;
    parameters.threads = options.threads.value_or(0);
    parameters.dropRepeats = false;  // the engine names the repeats, as the window's build does
    parameters.onConflict = options.onConflict;  // resolved as the rows were read, each dropped line named
    parameters.probability = options.probability;
    parameters.zerosInside = options.tolerance.zerosInside;
    parameters.onesUncovered = options.tolerance.onesUncovered;
    parameters.candidates = candidatesAsked(options);
    parameters.generalisation = options.tolerance.generalisation;
    parameters.program = std::string(kProgram) + " " + LUMORA_VERSION;
    const RowPlace place = rowPlace(rows.lines);
    // Two steps lead back to the file. If the chosen 1-vecs are data rows 0 and 3 and the one
    // 0-vec is data row 1, the fit's row 2 is dataRows[2] = 1, and the place is the line recorded
    // for data row 1. Both parts are copied into the function.
    parameters.rowPlace = [place, dataRows](int row) { return place(dataRows[static_cast<std::size_t>(row)]); };
    parameters.source = pathText(options.training);
    std::optional<ElapsedDisplay> display;
    // Off a terminal the engine's dots would fill a log without a line end;
    // the window's files keep them on standard error, a model goes without.
    const bool engineText = !quiet && !run.context.terminal && (options.hvs || options.sgm);
    if (!quiet && run.context.terminal) {
        display.emplace(stderr, std::string());
        // The display is held by reference and is reset only after fit has returned, so it exists
        // for every event.
        parameters.progress = [&display](int, int, const ProgressEvent& event) { display->report(event); };
    } else if (engineText) {
        // Flushed at each piece, so the dots appear as the engine makes them and keep their order
        // with later messages on standard error.
        parameters.engineText = [](std::string_view text) {
            std::fwrite(text.data(), 1, text.size(), stderr);
            std::fflush(stderr);
        };
    }
    SelectionBuild built;
    // The steady clock does not jump when the system time is set during a long build.
    const auto started = std::chrono::steady_clock::now();
    built.fitted = fit(input, parameters);
    built.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    display.reset();
    // The engine's text ends on a dot: the line is ended where the text went.
    if (engineText && built.fitted.model) std::fputs("\n", stderr);
    return built;
}

// One network of the 1-vecs against the 0-vecs, saved as asked.
int buildTwoClasses(const BuildOptions& options, const CommandRun& run, const ClassRows& rows,
                    const std::optional<ScalingParameters>& scaling, const ReportPlace& place) {
    std::string problem;
    const auto loaded = twoClassSet(options, rows, problem);
    if (!loaded) return failure(run.err, problem);
    const VectorSet& set = *loaded;
    const auto choice = chooseSelection(set, options);
    // A count the file cannot meet is the user's choice and ends as a usage error, while the size,
    // memory and build problems around it end as failures.
    if (!choice.error.empty()) return run.usageError(choice.error);
    if (problem = dimensionTooLarge(set); !problem.empty()) return failure(run.err, problem);
    // Tested on the selection and not on the whole file, so lowering --ones or --zeros can bring a
    // build within memory.
    if (candidatesFor(options, choice.selection.ones, choice.selection.zeros) == 0)
        if (problem = memoryShortage(choice.selection, run.context); !problem.empty()) return failure(run.err, problem);
    BuildReport report;
    report.selection = choice.selection;
    report.candidates = candidatesFor(options, choice.selection.ones, choice.selection.zeros);
    report.vectorsUsed = vectorsUsedText(options, choice.selection, set);
    report.strip1 = options.strip1;
    report.strip0 = options.strip0;
    run.out.flush();
    const auto built = buildSelection(options, run, rows, set, report.selection, place.quiet);
    report.seconds = built.seconds;
    if (!built.fitted.model) return failure(run.err, built.fitted.problem);
    reportEdited(run, built.fitted, rows.classOf.size());
    // One pair of classes without an ensemble gives one network, so the first is the whole result.
    const ModelNetwork network = built.fitted.model->networks.front();
    report.network = network.weights;
    report.gains = network.gains;
    report.dmin = network.dmin;

    // The hvs and sgm files come before the model: if one of them fails, the model is not written.
    // This also has to precede the report, which prints the warnings collected here.
    if (problem = saveNetworkFiles(options, run, set, report); !problem.empty()) return failure(run.err, problem);
    if (options.model) {
        const auto saved = saveModel(*options.model, modelOf(options, rows, scaling, *built.fitted.model), run.out);
        if (!saved) return failure(run.err, saveFailure(*options.model, saved));
    }
    return reportBuild(options, run, report, place);
}

}  // namespace

// The options are checked first, then the rows are read and scaled, and only then is the path
// chosen by the number of classes. Usage errors are kept apart from failures at each step, because
// the two are returned through different calls.
int runBuild(const BuildOptions& options, const CommandRun& run) {
    if (const auto problem = outputsProblem(options); !problem.empty()) return run.usageError(problem);
    const ReportPlace place = reportPlaceOf(options, run);
    // With a model file the second label in sorted order may become the 1-vecs unasked, since the
    // model keeps the labels; without one the reader is told to ask for --positive, because hvs
    // and sgm builds get no labels saved with them.
    ClassRows rows = readClassRows(options.training, options.choice, run.symbols, options.onConflict,
                                   options.model ? TwoLabels::SecondSorted : TwoLabels::AskForPositive);
    if (!rows.usage.empty()) return run.usageError(rows.usage);
    if (!rows.failure.empty()) return failure(run.err, rows.failure);
    if (!place.quiet)
        for (const auto& text : rows.notes) printMessage(run.err, text);
    // --positive over more labels makes "the rest" a class no row is labelled with.
    if (options.model && rows.restIsOneClass)
        return run.usageError("--positive makes two classes of the labels of " + pathText(options.training) +
                                       "; a model file keeps the labels: leave --positive out to build one network "
                                       "per pair of classes");
    const ScalingChoice scaling = chooseScaling(options, rows);
    if (!scaling.failure.empty()) return failure(run.err, scaling.failure);
    // The default scaling applies only to a model saved alone, so parameters without --model come
    // from an explicit --scale or --scaled-with. An hvs or sgm file would hold weights for scaled
    // rows and nothing to say so.
    if (scaling.parameters && !options.model)
        return run.usageError("--scale and --scaled-with are kept in the model file: give --model");
    // An ensemble takes the path of several networks, two classes too.
    if (rows.classes.size() > 2 || !options.ensemble.none()) return buildMultiClass(options, run, rows, scaling.parameters);
    return buildTwoClasses(options, run, rows, scaling.parameters, place);
}

void setup_build(CommandParser& parser) {
    // The parser fills the options through references to o while it reads the command line, and
    // the parsed options then go to runBuild. Values that fail their range are caught during
    // parsing, so the build code above does not test them again.
    auto declared = parser.add<BuildOptions>("build", "build a network (one per pair of classes for more than two) from labelled rows", runBuild);
    auto& o = declared.options;
    auto& problems = declared.problems;
    auto* c = &declared.command;
    addPositional(*c, "TRAIN", o.training, "the training rows (vpo, CSV, libsvm or table), - for standard input");
    addInputChoice(*c, problems, o.choice);
    addConflictRule(*c, problems, o.onConflict);
    addTolerance(*c, problems, o.tolerance);
    addEnsemble(*c, problems, o.ensemble);
    valued(*c, problems, "--seed", "seed of the bags' draws (default 0)", seedInto("--seed", o.seed));
    // 32767 is the most that the 16-bit counts of a Selection hold; the file's own limits are
    // applied later by chooseSelection.
    valued(*c, problems, "--ones", "the first N 1-vecs (default: every one)", countInto("--ones", 1, 32767, o.ones));
    valued(*c, problems, "--zeros", "the first N 0-vecs (default: every one)", countInto("--zeros", 1, 32767, o.zeros));
    // Sets nothing, as every vector is the default already. It is declared so that a script can
    // say it outright and so that giving it with --window-selection is refused.
    auto* all = c->add_flag_callback("--all", [] {}, "every vector of the file (the default)");
    auto* window = c->add_flag("--window-selection", o.windowSelection,
                               "the main window's selection: at most 299 of each kind and 300 together");
    all->excludes(window);
    valued(*c, problems, "--strip1", "Strip1, " + std::string(kStripRangeText) + " (default " + defaultStripText(kDefaultStrip1Thousandths) + ")",
           stripInto("--strip1", o.strip1));
    valued(*c, problems, "--strip0", "Strip0, " + std::string(kStripRangeText) + " (default " + defaultStripText(kDefaultStrip0Thousandths) + ")",
           stripInto("--strip0", o.strip0));
    valued(*c, problems, "-o", "save the network as an hvs file", optionalPathInto(o.hvs));
    valued(*c, problems, "--sgm", "save it as an sgm file, each layer scaled by its gain", optionalPathInto(o.sgm));
    // Read with two decimals into whole hundredths, so 0.25 is stored as 25; the reports and the
    // model divide by 100 again.
    valued(*c, problems, "--error", "adjustment error E of the sgm file, 0.01 to 0.49; sets g3",
           unitsInto("--error", 2, kLeastAdjustError, kMostAdjustError, std::string(kAdjustErrorRangeText), o.error));
    valued(*c, problems, "--threads", "threads of the engine (default: every allowed core)",
           intInto("--threads", 1, kMostThreads, o.threads));
    c->add_flag("--json", o.json, "print one JSON object instead");
    addMultiClass(*c, problems, o.multiClass);
    valued(*c, problems, "--model", "save the model file: networks, labels, scaling and features (JSON)",
           optionalPathInto(o.model));
    c->add_flag("--probability", o.probability,
                "also fit calibrated probabilities for the model file: five more builds per network, each on four "
                "fifths of its vectors, and a logistic curve of the cell margins of the fifth left out");
    auto* scale = valued(*c, problems, "--scale",
                         "min-max scale the rows to 0:1 or -1:1 first, the model keeps it; none leaves them "
                         "(default: " + defaultModelScaleText() + " for a model alone, none with -o or --sgm)",
                         scaleChoiceInto(o.scale));
    auto* scaledWith = valued(*c, problems, "--scaled-with",
                              "the rows were scaled with this parameter file of scale --save; the model keeps it",
                              optionalPathInto(o.scaledWith));
    // The two contradict each other: one fits a new scaling on the rows, the other says that they
    // have one already. Refusing the pair here lets chooseScaling treat them as alternatives.
    scale->excludes(scaledWith);
}

}  // namespace lumora::cli
