#include "cli/cli.h"

#include <chrono>
#include <cstdio>
#include <iomanip>
#include <optional>
#include <string>
#include <vector>

#include "build/built_network.h"
#include "build/engine_binding.h"
#include "cli/cli_options.h"
#include "cli/elapsed_display.h"
#include "cli/json_object.h"
#include "cli/plot_command.h"
#include "cli/standard_output_redirect.h"
#include "common/number_text.h"
#include "data/training_selection.h"
#include "data/vector_grid.h"
#include "data/vpo_reader.h"
#include "evaluation/eva_file.h"
#include "evaluation/evaluation_run.h"
#include "weights/layer_gains.h"
#include "weights/network_file_name.h"
#include "weights/weight_reader.h"
#include "weights/weight_writer.h"

#ifndef LUMORA_VERSION
#define LUMORA_VERSION "unknown"
#endif

namespace lumora::cli {
namespace {

constexpr std::string_view kProgram = "lumora-cli";
constexpr std::string_view kBuildError =
    "Error in network construction. Possible cause: Almost identical vectors appear as 1-vec and as 0-vec.";

std::string pathText(const std::filesystem::path& path) {
    const auto utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

// The system's messages end their lines with CR LF; a terminal wants LF.
void printMessage(std::ostream& err, std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        plain += text[i];
    }
    err << plain << '\n';
}

int usageError(std::ostream& err, std::string_view message) {
    err << kProgram << ": " << message << "\nTry '" << kProgram << " --help'.\n";
    return kUsageError;
}

int failure(std::ostream& err, std::string_view message) {
    printMessage(err, message);
    return kFailure;
}

struct Symbols {
    DecimalSymbol decimal;
    GroupingSymbol grouping;
};

std::string engineResultName(std::int32_t result) {
    switch (result) {
        case LUMORA_INCONSISTENT: return "LUMORA_INCONSISTENT";
        case LUMORA_NO_PROGRESS: return "LUMORA_NO_PROGRESS";
        case LUMORA_OUT_OF_MEMORY: return "LUMORA_OUT_OF_MEMORY";
        case LUMORA_TOO_LARGE: return "LUMORA_TOO_LARGE";
        default: return "unknown result";
    }
}

std::string saveFailure(const std::filesystem::path& path, const WriteOutcome& outcome) {
    return "Could not write " + pathText(path) + ": " + outcome.reason;
}

// ---- build ------------------------------------------------------------------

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
    if (options.ones) selection.ones = *options.ones;
    if (options.zeros) selection.zeros = *options.zeros;
    if (selection.ones + selection.zeros > limits.together) {
        if (options.ones && options.zeros)
            return {selection, "--ones and --zeros select at most " + std::to_string(limits.together) +
                                   " vectors together for this file"};
        if (options.ones) selection.zeros = static_cast<std::int16_t>(limits.together - selection.ones);
        if (options.zeros) selection.ones = static_cast<std::int16_t>(limits.together - selection.zeros);
    }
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

void printBuildJson(std::ostream& out, const BuildOptions& options, const BuildReport& report) {
    JsonObject json;
    json.add("training", pathText(options.training))
        .add("ones", report.selection.ones)
        .add("zeros", report.selection.zeros)
        .addFixed("strip1", report.strip1, 3)
        .addFixed("strip0", report.strip0, 3)
        .add("H", report.network.layers[0].rows)
        .add("C", report.network.layers[1].rows)
        .add("dmin", report.dmin)
        .add("g1", report.gains.g1)
        .add("g2", report.gains.g2)
        .add("g3", report.gains.g3)
        .addFixed("seconds", report.seconds, 3);
    if (options.error) json.addFixed("error", *options.error / 100.0, 2);
    if (options.hvs) json.add("hvs", pathText(*options.hvs));
    if (options.sgm) json.add("sgm", pathText(*options.sgm));
    out << json.text();
}

// Why a build of this selection cannot fit in memory, or nothing: better
// said before the engine starts than found out by the system's OOM killer.
std::string memoryShortage(const Selection& selection, const CliContext& context) {
    if (!context.availableMemory) return {};
    const std::optional<std::uint64_t> available = context.availableMemory();
    const std::uint64_t needed = engineTableBytes(selection.ones, selection.zeros);
    if (!available || needed <= *available) return {};
    const auto size = [](std::uint64_t bytes) {
        const double megabytes = static_cast<double>(bytes) / (1 << 20);
        char text[32];
        if (megabytes < 1024) std::snprintf(text, sizeof text, "%.1f MB", megabytes);
        else std::snprintf(text, sizeof text, "%.1f GB", megabytes / 1024);
        return std::string(text);
    };
    return "Building with " + std::to_string(selection.ones) + " 1-vecs and " + std::to_string(selection.zeros) +
           " 0-vecs needs about " + size(needed) + " of memory, but only " + size(*available) + " are available.";
}

int runBuild(const BuildOptions& options, std::ostream& out, std::ostream& err, const CliContext& context,
             Symbols symbols) {
    const auto load = readTrainingSet(options.training, symbols.decimal, symbols.grouping);
    if (!load.loaded()) {
        for (const auto& message : load.messages) printMessage(err, message.text);
        return kFailure;
    }
    const VectorSet& set = *load.set;
    const auto choice = chooseSelection(set, options);
    if (!choice.error.empty()) return usageError(err, choice.error);

    if (const auto problem = memoryShortage(choice.selection, context); !problem.empty()) return failure(err, problem);
    EngineLibrary engine(context.applicationFolder);
    if (const auto problem = engine.load(); !problem.empty()) return failure(err, problem);

    BuildReport report;
    report.selection = choice.selection;
    report.strip1 = stripWidth(options.strip1);
    report.strip0 = stripWidth(options.strip0);
    const BuildRequest request{set.dimension, report.selection.ones, report.selection.zeros, report.strip1,
                               report.strip0, set.ex.data(), set.xx.data()};
    out.flush();
    BuildOutcome outcome;
    {
        // On a terminal the elapsed time takes the place of the engine's dots.
        const StandardOutputRedirect engineText(context.terminal ? StandardOutputRedirect::Target::Discard
                                                                 : StandardOutputRedirect::Target::StandardError);
        std::optional<ElapsedDisplay> elapsed;
        if (context.terminal) elapsed.emplace(stderr);
        const auto started = std::chrono::steady_clock::now();
        outcome = runEngine(engine, request);
        report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    if (outcome.result != LUMORA_OK) {
        return failure(err, std::string(kBuildError) + "\n(engine result " + std::to_string(outcome.result) + ", " +
                                engineResultName(outcome.result) + ")");
    }

    report.network = networkFromBuild(outcome);
    report.gains = gainsFromBuild(outcome);
    report.dmin = outcome.dmin;
    if (options.error) SetAdjustError(report.gains, *options.error, report.network.layers[1].rows);

    if (options.hvs) {
        const auto saved = GuardarArchivoMatrices(*options.hvs, report.network, symbols.decimal);
        if (!saved) return failure(err, saveFailure(*options.hvs, saved));
    }
    if (options.sgm) {
        const auto saved = GuardarArchivoMatricesModif(*options.sgm, report.network, report.gains, symbols.decimal);
        if (!saved) return failure(err, saveFailure(*options.sgm, saved));
    }
    if (options.json) {
        printBuildJson(out, options, report);
    } else {
        printBuildText(out, options, report, symbols);
    }
    return kSuccess;
}

// ---- evaluate ---------------------------------------------------------------

struct KindDecision {
    NetworkKind kind = NetworkKind::PNN;
    std::string error;
};

KindDecision decideKind(const EvaluateOptions& options) {
    if (options.kind == KindChoice::Pnn) return {NetworkKind::PNN, {}};
    if (options.kind == KindChoice::Snn) return {NetworkKind::SNN, {}};
    const auto fromName = NetworkFileKind(pathText(options.network));
    if (fromName.kind == "PNN") return {NetworkKind::PNN, {}};
    if (fromName.kind == "SNN") return {NetworkKind::SNN, {}};
    return {NetworkKind::PNN, "cannot tell the network kind from the name '" + pathText(options.network) +
                                  "' (.hvs or .sgm); give --pnn or --snn"};
}

struct CounterLine {
    std::string caption;
    std::string count;
    std::string percentage;
};

std::vector<CounterLine> counterLines(const EvaluationRun& run) {
    const auto& l = run.labels;
    const bool pnn = run.kind == NetworkKind::PNN;
    return {
        {pnn ? std::string(kPnnCaption1a1) : run.cutoff1Labels.successCaption, l.label1a1, l.porc1a1},
        {pnn ? std::string(kPnnCaption0a0) : run.cutoff0Labels.successCaption, l.label0a0, l.porc0a0},
        {"succeed", l.num1a1o0a0, l.porc0a0o1a1},
        {pnn ? std::string(kPnnCaption1a0) : run.cutoff1Labels.failureCaption, l.label1a0, l.porc1a0},
        {pnn ? std::string(kPnnCaption0a1) : run.cutoff0Labels.failureCaption, l.label0a1, l.porc0a1},
        {"fail", l.num1a0o0a1, l.porc1a0o0a1},
    };
}

void printEvaluationText(std::ostream& out, const EvaluateOptions& options, const EvaluationRun& run,
                         const VectorSet& test) {
    out << "Evaluated " << networkKindText(run.kind) << " " << pathText(options.network) << " on "
        << pathText(options.test) << ": " << test.numEx + test.numXx << " vectors, " << test.numEx << " 1-vecs, "
        << test.numXx << " 0-vecs\n";
    for (const auto& line : counterLines(run)) {
        out << "  " << std::left << std::setw(18) << line.caption << std::right << std::setw(13) << line.count
            << std::setw(9) << line.percentage << "\n";
    }
    if (options.eva) out << "Saved evaluation table to " << pathText(*options.eva) << "\n";
}

void printEvaluationJson(std::ostream& out, const EvaluateOptions& options, const EvaluationRun& run,
                         const VectorSet& test) {
    const auto& c = run.counters;
    JsonObject json;
    json.add("kind", networkKindText(run.kind))
        .add("network", pathText(options.network))
        .add("test", pathText(options.test))
        .add("ones", test.numEx)
        .add("zeros", test.numXx)
        .add("n1a1", c.n1a1)
        .add("n1a0", c.n1a0)
        .add("n0a0", c.n0a0)
        .add("n0a1", c.n0a1);
    if (run.kind == NetworkKind::SNN) json.addFixed("cutoff1", run.cutoff1, 2).addFixed("cutoff0", run.cutoff0, 2);
    if (options.eva) json.add("eva", pathText(*options.eva));
    out << json.text();
}

int runEvaluate(const EvaluateOptions& options, std::ostream& out, std::ostream& err, Symbols symbols) {
    const auto decision = decideKind(options);
    if (!decision.error.empty()) return usageError(err, decision.error);
    if (decision.kind == NetworkKind::PNN && (options.cutoff1 || options.cutoff0))
        return usageError(err, "--cutoff1 and --cutoff0 apply to an SNN evaluation only");

    const auto weights = ReadWeightFile(options.network, symbols.decimal, symbols.grouping);
    if (!weights.loaded()) {
        return failure(err, !weights.message.empty()
                                ? weights.message
                                : "Could not open " + pathText(options.network) + ": " + weights.silentReason);
    }
    const auto load = readTestSet(options.test, symbols.decimal, symbols.grouping, weights.inputDimension);
    if (!load.loaded()) {
        for (const auto& message : load.messages) printMessage(err, message.text);
        return kFailure;
    }
    const VectorSet& test = *load.set;
    auto run = decision.kind == NetworkKind::PNN ? runPnnEvaluation(*weights.network, test, symbols.decimal)
                                                 : runSnnEvaluation(*weights.network, test, symbols.decimal);
    if (!run) return failure(err, "The network of " + pathText(options.network) + " cannot be evaluated.");
    if (options.cutoff1) moveCutoff1(*run, test, *options.cutoff1, symbols.decimal);
    if (options.cutoff0) moveCutoff0(*run, test, *options.cutoff0, symbols.decimal);

    if (options.eva) {
        GridTexts grid = testGridTexts(test, symbols.decimal);
        setActualOutputs(grid, *run);
        const auto saved = WriteEvaFile(*options.eva, grid);
        if (!saved) return failure(err, saveFailure(*options.eva, saved));
    }
    if (options.json) {
        printEvaluationJson(out, options, *run, test);
    } else {
        printEvaluationText(out, options, *run, test);
    }
    return kSuccess;
}

std::optional<Symbols> acceptedSymbols(const CliContext& context, std::ostream& err) {
    if (!context.numberFormat.accepted) {
        printMessage(err, mainConflictMessage(context.numberFormat.detected));
        return std::nullopt;
    }
    return Symbols{context.numberFormat.decimalSymbol, context.numberFormat.groupingSymbol};
}

}  // namespace

std::string usageText() {
    return R"(Usage: lumora-cli build TRAIN.vpo [options]
       lumora-cli evaluate NET TEST.vpo [options]
       lumora-cli plot NET DATA.vpo -o PICTURE.png|.svg [--size WxH] [options]
       lumora-cli plot NET.sgm TEST.vpo --outputs -o PICTURE.png|.svg [options]
       lumora-cli --help | --version

build: builds a network from the first 1-vecs and 0-vecs of TRAIN.vpo and
prints H, C, dmin, the layer gains, the vectors used and the build time.
  --ones N       number of 1-vecs used (default: the main window's selection,
                 at most 299 of each kind and 300 together)
  --zeros N      number of 0-vecs used
  --all          every vector of the file, without those limits
  --strip1 S     Strip1, 0.001 to 0.999 in steps of 0.001 (default 0.311)
  --strip0 S     Strip0, 0.001 to 0.999 in steps of 0.001 (default 0.301)
  -o NET.hvs     save the network as an hvs file
  --sgm NET.sgm  save it as an sgm file, each layer scaled by its gain
  --error E      adjustment error E of the sgm file, 0.01 to 0.49; sets g3
                 (default: the engine's g3)
  --json         print one JSON object instead

evaluate: evaluates the network of NET on the vectors of TEST.vpo and prints
the counters of the vectors that succeed and fail.
  --pnn, --snn   Heaviside or sigmoid transfers (default: .hvs PNN, .sgm SNN)
  --cutoff1 A    SNN 1-vec cutoff, 0.50 to 0.99 (default 0.90)
  --cutoff0 A    SNN 0-vec cutoff, 0.01 to 0.49 (default 0.10)
  -o RESULT.eva  save the evaluation table as an eva file
  --json         print one JSON object instead

)" + plotUsageText() + R"(
Numbers in files are read and written with the decimal symbol of the user's
locale, "." or ",".  Exit status: 0 success, 1 an input file was rejected or
a build or save failed, 2 a usage error.
)";
}

int runCli(std::span<const std::string> args, std::ostream& out, std::ostream& err, const CliContext& context) {
    if (!args.empty() && args[0] == "plot") return runPlotCommand(args.subspan(1), out, err, context);
    const auto parsed = parseCommandLine(args);
    if (std::holds_alternative<ShowHelp>(parsed)) {
        out << usageText();
        return kSuccess;
    }
    if (std::holds_alternative<ShowVersion>(parsed)) {
        out << kProgram << " " << LUMORA_VERSION << "\n";
        return kSuccess;
    }
    if (const auto* error = std::get_if<UsageError>(&parsed)) return usageError(err, error->message);

    const auto symbols = acceptedSymbols(context, err);
    if (!symbols) return kFailure;
    if (const auto* build = std::get_if<BuildOptions>(&parsed)) return runBuild(*build, out, err, context, *symbols);
    return runEvaluate(std::get<EvaluateOptions>(parsed), out, err, *symbols);
}

}  // namespace lumora::cli
