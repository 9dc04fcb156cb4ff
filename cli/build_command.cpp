// lumora-cli build: the window's Build on a vpo file, without the window.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "binding/build_failure.h"
#include "binding/built_network.h"
#include "cli/commands.h"
#include "cli/elapsed_display.h"
#include "cli/engine_run.h"
#include "binding/engine_binding.h"
#include "cli/input_files.h"
#include "cli/json_output.h"
#include "weights/layer_gains.h"
#include "common/number_text.h"
#include "cli/standard_output_redirect.h"
#include "data/training_selection.h"
#include "evaluation/saved_precision.h"
#include "weights/weight_writer.h"

namespace lumora::cli {
namespace {

struct SelectionChoice {
    Selection selection;
    std::string error;  // a usage error when not empty
};

// The window's selection, or every vector with --all, changed by --ones and
// --zeros.  A single given count lowers the other one as the window's bars do.
SelectionChoice chooseSelection(const VectorSet& set, const BuildOptions& options) {
    const SelectionLimits limits =
        options.all ? SelectionLimits{set.numEx, set.numXx, static_cast<std::int16_t>(set.numEx + set.numXx)}
                    : ComputeSelectionLimits(set.numEx, set.numXx);
    Selection selection = options.all ? Selection{set.numEx, set.numXx} : ComputeDefaultSelection(set.numEx, set.numXx);
    const auto outOfRange = [&](std::string_view option, int most, std::string_view kind) {
        return SelectionChoice{selection, std::string(option) + " must be from 1 to " + std::to_string(most) +
                                              " for this file, which holds " +
                                              std::to_string(kind == "1-vecs" ? set.numEx : set.numXx) + " " +
                                              std::string(kind)};
    };
    if (options.ones && *options.ones > limits.maxOnes) return outOfRange("--ones", limits.maxOnes, "1-vecs");
    if (options.zeros && *options.zeros > limits.maxZeros) return outOfRange("--zeros", limits.maxZeros, "0-vecs");
    if (options.ones && options.zeros && *options.ones + *options.zeros > limits.together)
        return {{*options.ones, *options.zeros},
                "--ones and --zeros select at most " + std::to_string(limits.together) +
                    " vectors together for this file"};
    // One count given: the other kind gives way, as the window's count bars do.
    if (options.ones) selection = SelectOnes(selection, limits, *options.ones);
    if (options.zeros) selection = SelectZeros(selection, limits, *options.zeros);
    return {selection, {}};
}

struct BuildReport {
    Selection selection;
    float strip1 = 0;
    float strip0 = 0;
    NetworkWeights network;
    LayerGains gains;
    float dmin = 0;
    double seconds = 0;
    // Saves whose four decimals change answers on the training vectors.
    std::vector<std::string> warnings;
};

void printBuildText(std::ostream& out, const BuildOptions& options, const BuildReport& report, Symbols symbols) {
    const auto d = symbols.decimal;
    const auto& layers = report.network.layers;
    out << "Network built from " << pathText(options.training) << "\n"
        << "  1-vecs used:  " << report.selection.ones << "\n"
        << "  0-vecs used:  " << report.selection.zeros << "\n"
        << "  Strip1:       " << formatStripWidth(report.strip1, d) << "\n"
        << "  Strip0:       " << formatStripWidth(report.strip0, d) << "\n"
        << "  H:            " << layers[0].rows << " first-layer neurons\n"
        << "  C:            " << layers[1].rows << " second-layer neurons\n"
        << "  dmin:         " << formatFixed4(report.dmin, d) << "\n"
        << "  g1:           " << formatFixed4(report.gains.g1, d) << "\n"
        << "  g2:           " << formatFixed4(report.gains.g2, d) << "\n"
        << "  g3:           " << formatFixed4(report.gains.g3, d) << "\n"
        << "  Build time:   " << formatFixed(report.seconds, 3, d) << " s\n";
    if (options.hvs) out << "Saved PNN weights to " << pathText(*options.hvs) << "\n";
    if (options.sgm) {
        // The E label without its trailing space.
        const std::string e = options.error ? adjustErrorLabel(*options.error) : std::string();
        out << "Saved SNN weights to " << pathText(*options.sgm) << ", g3 "
            << (options.error ? "for " + e.substr(0, e.size() - 1) : std::string("as built")) << "\n";
    }
}

void printBuildJson(std::ostream& out, const BuildOptions& options, const BuildReport& report, bool rowsNotRead) {
    Json json{{"training", pathText(options.training)},
              {"ones", report.selection.ones},
              {"zeros", report.selection.zeros},
              {"strip1", fixedJson(report.strip1, 3)},
              {"strip0", fixedJson(report.strip0, 3)},
              {"H", report.network.layers[0].rows},
              {"C", report.network.layers[1].rows},
              {"dmin", floatJson(report.dmin)},
              {"g1", floatJson(report.gains.g1)},
              {"g2", floatJson(report.gains.g2)},
              {"g3", floatJson(report.gains.g3)},
              {"seconds", fixedJson(report.seconds, 3)}};
    if (options.error) json["error"] = fixedJson(*options.error / 100.0, 2);
    if (options.hvs) json["hvs"] = pathText(*options.hvs);
    if (options.sgm) json["sgm"] = pathText(*options.sgm);
    json["rows_not_read"] = rowsNotRead;
    if (!report.warnings.empty()) json["warnings"] = report.warnings;
    out << jsonLine(json);
}

std::string sizeText(std::uint64_t bytes) {
    const double megabytes = static_cast<double>(bytes) / (1 << 20);
    char text[32];
    if (megabytes < 1024) std::snprintf(text, sizeof text, "%.1f MB", megabytes);
    else std::snprintf(text, sizeof text, "%.1f GB", megabytes / 1024);
    return text;
}

// Where a data row of the training file is, for the messages.
RowPlace rowPlace(const std::filesystem::path& training) {
    auto lines = std::make_shared<std::vector<int>>(dataRowLineNumbers(training));
    return [lines](int row) {
        if (row >= 0 && static_cast<std::size_t>(row) < lines->size())
            return "line " + std::to_string((*lines)[static_cast<std::size_t>(row)]);
        return "vector line " + std::to_string(row + 1);
    };
}

}  // namespace

std::string memoryShortage(const Selection& selection, const CliContext& context) {
    if (!context.availableMemory) return {};
    const std::optional<std::uint64_t> available = context.availableMemory();
    const std::uint64_t needed = engineTableBytes(selection.ones, selection.zeros);
    if (!available || needed <= *available) return {};
    return "Building with " + std::to_string(selection.ones) + " 1-vecs and " + std::to_string(selection.zeros) +
           " 0-vecs needs about " + sizeText(needed) + " of memory, but only " + sizeText(*available) +
           " are available.";
}

std::string dimensionTooLarge(const VectorSet& set) {
    if (set.dimension <= kLargestBuildableDimension) return {};
    return "A network of dimension " + std::to_string(set.dimension) + " cannot be built: its first layer would "
           "need " + std::to_string(set.dimension + 1) + " columns, and at most " +
           std::to_string(kLargestBuildableDimension) + " inputs fit.";
}

void setEngineThreads(const std::optional<int>& threads) {
    if (threads) ::setenv("LUMORA_THREADS", std::to_string(*threads).c_str(), 1);
}

EngineRun runEngineQuietly(const EngineLibrary& engine, const BuildRequest& request, const CliContext& context,
                           EngineText text) {
    EngineRun run;
    // On a terminal the elapsed time takes the place of the engine's dots.
    const bool dropped = context.terminal || text == EngineText::Dropped;
    const StandardOutputRedirect engineText(dropped ? StandardOutputRedirect::Target::Discard
                                                    : StandardOutputRedirect::Target::StandardError);
    std::optional<ElapsedDisplay> elapsed;
    if (context.terminal && text == EngineText::ToStandardError) elapsed.emplace(stderr);
    const auto started = std::chrono::steady_clock::now();
    run.outcome = runEngine(engine, request);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return run;
}

int runBuild(const BuildOptions& options, const CommandRun& run) {
    std::vector<std::filesystem::path> outputs;
    if (options.hvs) outputs.push_back(*options.hvs);
    if (options.sgm) outputs.push_back(*options.sgm);
    if (const auto problem = sameFileProblem({options.training}, outputs); !problem.empty())
        return usageError(run.err, problem);

    const auto load = readTrainingInput(options.training, run.symbols);
    if (!load.loaded()) {
        for (const auto& message : load.messages) printMessage(run.err, message.text);
        return kFailure;
    }
    const VectorSet& set = *load.set;
    // A network written to standard output takes it: the report goes to
    // standard error instead, and JSON there stands alone, so that it parses.
    const bool toStandardOutput = (options.hvs && isStandardStream(*options.hvs)) ||
                                  (options.sgm && isStandardStream(*options.sgm));
    const bool jsonOnStandardError = options.json && toStandardOutput;
    const bool quiet = run.quiet || jsonOnStandardError;
    const auto note = [&](std::string_view text) {
        if (!quiet) printMessage(run.err, text);
    };
    const bool notRead = rowsNotRead(load);
    if (notRead) note(rowsNotReadText(options.training));
    const auto choice = chooseSelection(set, options);
    if (!choice.error.empty()) return usageError(run.err, choice.error);
    if (const auto problem = dimensionTooLarge(set); !problem.empty()) return failure(run.err, problem);
    const bool byDefault = !options.all && !options.ones && !options.zeros;
    if (byDefault && (choice.selection.ones < set.numEx || choice.selection.zeros < set.numXx))
        note("used " + std::to_string(choice.selection.ones) + " of " + std::to_string(set.numEx) + " 1-vecs and " +
             std::to_string(choice.selection.zeros) + " of " + std::to_string(set.numXx) +
             " 0-vecs; --all uses every vector");

    if (const auto problem = memoryShortage(choice.selection, run.context); !problem.empty())
        return failure(run.err, problem);
    EngineLibrary engine(run.context.applicationFolder);
    if (const auto problem = engine.load(); !problem.empty()) return failure(run.err, problem);

    BuildReport report;
    report.selection = choice.selection;
    report.strip1 = stripWidth(options.strip1);
    report.strip0 = stripWidth(options.strip0);
    const BuildRequest request{set.dimension, report.selection.ones, report.selection.zeros, report.strip1,
                               report.strip0, set.ex.data(), set.xx.data()};
    run.out.flush();
    setEngineThreads(options.threads);
    const auto built =
        runEngineQuietly(engine, request, run.context, quiet ? EngineText::Dropped : EngineText::ToStandardError);
    report.seconds = built.seconds;
    const BuildOutcome& outcome = built.outcome;
    if (outcome.result != LUMORA_OK) {
        const auto repeat = outcome.result == LUMORA_INCONSISTENT ? findRepeatedVectors(set, report.selection)
                                                                  : std::nullopt;
        return failure(run.err, buildFailureText(outcome.result, repeat, rowPlace(options.training),
                                                 pathText(options.training)));
    }

    report.network = networkFromBuild(outcome);
    report.gains = gainsFromBuild(outcome);
    report.dmin = outcome.dmin;
    if (options.error) SetAdjustError(report.gains, *options.error, report.network.layers[1].rows);

    // Each file is checked as it reads back, on the vectors it was built from.
    const auto checkSaved = [&](const std::filesystem::path& path, std::string_view text, NetworkKind kind) {
        const auto& inMemory = kind == NetworkKind::PNN ? report.network : scaledNetwork(report.network, report.gains);
        const auto answers = compareSavedAnswers(inMemory, text, kind, set, report.selection, run.symbols.decimal);
        if (answers.changes()) report.warnings.push_back(savedPrecisionWarning(answers, pathText(path)));
    };
    if (options.hvs) {
        const std::string text = hvsFileText(report.network, run.symbols.decimal);
        const auto saved = writeOutput(*options.hvs, text, run.out);
        if (!saved) return failure(run.err, saveFailure(*options.hvs, saved));
        checkSaved(*options.hvs, text, NetworkKind::PNN);
    }
    if (options.sgm) {
        const std::string text = sgmFileText(report.network, report.gains, run.symbols.decimal);
        const auto saved = writeOutput(*options.sgm, text, run.out);
        if (!saved) {
            std::string message = saveFailure(*options.sgm, saved);
            if (options.hvs) message += "\nThe PNN weights were saved to " + pathText(*options.hvs) + ".";
            return failure(run.err, message);
        }
        checkSaved(*options.sgm, text, NetworkKind::SNN);
    }
    // Even -q says so: the file does not do what the network did.  JSON that
    // stands alone on standard error carries them instead.
    if (!jsonOnStandardError) {
        for (const auto& warning : report.warnings) printMessage(run.err, "Warning: " + warning);
    } else {
        // Asked for, so a JSON that cannot be delivered is a failure; what
        // earlier failed on standard error does not count against it.
        run.err.clear();
        printBuildJson(run.err, options, report, notRead);
        run.err.flush();
        return run.err ? kSuccess : kFailure;
    }
    // Quiet leaves only errors, and JSON the caller asked for.
    if (run.quiet && !options.json) return kSuccess;
    std::ostream& reportStream = toStandardOutput ? run.err : run.out;
    if (options.json) {
        printBuildJson(reportStream, options, report, notRead);
    } else {
        printBuildText(reportStream, options, report, run.symbols);
    }
    return kSuccess;
}

}  // namespace lumora::cli
