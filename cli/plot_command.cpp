/*
 * Turns the arguments of plot into one of two pictures. runPlotCommand parses them, reads the
 * network and passes both on: plotNetwork draws the network over labelled rows, plotOutputs
 * evaluates an SNN on test rows and draws its outputs. Both hand a painting function to save,
 * which makes sure that a GUI application exists before anything is drawn. Mistakes in the
 * arguments end as usage errors and unreadable or unsuitable data as failures, and the parser's
 * checks all come before a file is opened.
 */
#include "cli/plot_command.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <QGuiApplication>
#include <QPainter>

#include "cli/cli_options.h"
#include "cli/command_support.h"
#include "evaluation/evaluation_run.h"
#include "weights/network_file_name.h"
#include "pictures/network_picture.h"
#include "pictures/outputs_picture.h"
#include "pictures/picture_file.h"
#include "data/training_selection.h"
#include "cli/row_input.h"
#include "vocabulary/limits.h"
#include "weights/weight_reader.h"

namespace lumora::cli {
namespace {

constexpr QSize kNetworkPictureSize(900, 640);
constexpr QSize kOutputsPictureSize(1000, 480);
constexpr int kSmallestSide = 200;
constexpr int kLargestSide = 8000;

// An empty optional means that the option was not given, which differs from giving its default: a
// single build option is enough to make plotNetwork describe a build.
struct PlotOptions {
    std::filesystem::path network;
    std::filesystem::path data;
    std::filesystem::path picture;
    std::optional<QSize> size;
    bool outputs = false;
    // What the network's build used, when the caller tells: thousandths.
    std::optional<float> strip1;
    std::optional<float> strip0;
    std::optional<std::int16_t> ones;
    std::optional<std::int16_t> zeros;
    bool all = false;
    std::optional<std::int16_t> cutoff1;  // hundredths
    std::optional<std::int16_t> cutoff0;
    InputChoice choice;  // how DATA is read

    // True as soon as one build option is given; plotNetwork then fills in the others, and
    // parsePlot refuses them together with --outputs.
    bool buildDescribed() const { return strip1 || strip0 || ones || zeros || all; }
};

// Splits at the first x, so 900x640 gives 900 and 640; a second x lands in the height's digits and
// makes the whole size invalid.
std::optional<QSize> parseSize(std::string_view text) {
    const auto x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const auto number = [](std::string_view digits) -> std::optional<int> {
        int value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The number must use up all its digits, so 900px is refused although it starts with a
        // valid number.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
        if (value < kSmallestSide || value > kLargestSide) return std::nullopt;
        return value;
    };
    const auto width = number(text.substr(0, x));
    const auto height = number(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return QSize(*width, *height);
}

// The upper bound is the largest 16-bit count, which keeps the cast below from changing the value.
std::optional<std::int16_t> parseCount(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 || value > 32767)
        return std::nullopt;
    return static_cast<std::int16_t>(value);
}

std::optional<std::int16_t> parseUnits(std::string_view text, int decimals, int least, int most) {
    const auto units = parseFixedUnits(text, decimals);
    if (!units || *units < least || *units > most) return std::nullopt;
    return static_cast<std::int16_t>(*units);
}

struct ParsedPlot {
    PlotOptions options;
    std::string error;
};

// Goes through the arguments once, storing each option as it comes, and checks how they fit
// together only at the end, so their order on the command line does not matter. The first problem
// ends the parse; the options are then incomplete, and the caller must look at the error before
// using them.
ParsedPlot parsePlot(std::span<const std::string> args) {
    ParsedPlot parsed;
    PlotOptions& o = parsed.options;
    std::vector<std::string> positional;
    std::optional<std::string> picture;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> attached;
        // Only names with two dashes are split at the equals sign: --size=900x640 becomes --size
        // with 900x640 attached, while -o takes its value from the next argument.
        if (name.rfind("--", 0) == 0) {
            if (const auto equals = name.find('='); equals != std::string::npos) {
                attached = name.substr(equals + 1);
                name = name.substr(0, equals);
            }
        }
        // Taking the next argument moves i forward, so this may be called only once per option.
        // The next argument is taken whatever it begins with.
        const auto value = [&]() -> std::optional<std::string> {
            if (attached) return attached;
            if (i + 1 < args.size()) return args[++i];
            return std::nullopt;
        };
        const auto fail = [&](std::string message) {
            parsed.error = std::move(message);
            return parsed;
        };
        if (name == "--outputs" || name == "--all") {
            // Without this check, --all=no would switch the option on.
            if (attached) return fail(name + " takes no value");
            (name == "--outputs" ? o.outputs : o.all) = true;
        } else if (name == "--header" || name == "--no-header") {
            if (attached) return fail(name + " takes no value");
            o.choice.header = name == "--header";
        } else if (name == "--format" || name == "--label-column" || name == "--positive") {
            const auto text = value();
            if (!text) return fail(name + " needs a value");
            if (auto problem = setInputChoice(name, *text, o.choice)) return fail(*problem);
        } else if (name == "-o" || name == "--size" || name == "--strip1" || name == "--strip0" || name == "--ones" ||
                   name == "--zeros" || name == "--cutoff1" || name == "--cutoff0") {
            const auto text = value();
            if (!text) return fail(name + " needs a value");
            if (name == "-o") {
                picture = *text;
            } else if (name == "--size") {
                // The assignment stores the parsed size and tests it at once; a refused value
                // leaves the optional empty, and the parse ends there.
                if (!(o.size = parseSize(*text)))
                    return fail("--size must be WIDTHxHEIGHT, each from " + std::to_string(kSmallestSide) + " to " +
                                std::to_string(kLargestSide) + " pixels, not '" + *text + "'");
            } else if (name == "--strip1" || name == "--strip0") {
                auto& target = name == "--strip1" ? o.strip1 : o.strip0;
                if (!(target = parseStripWidth(*text))) return fail(optionValueRefusal(name, *text, kStripRangeText));
            } else if (name == "--ones" || name == "--zeros") {
                auto& target = name == "--ones" ? o.ones : o.zeros;
                if (!(target = parseCount(*text))) return fail(name + " must be a count from 1, not '" + *text + "'");
            } else if (name == "--cutoff1") {
                if (!(o.cutoff1 = parseUnits(*text, 2, kLeastCutoff1, kMostCutoff1)))
                    return fail(optionValueRefusal(name, *text, kCutoff1RangeText));
            } else {
                if (!(o.cutoff0 = parseUnits(*text, 2, kLeastCutoff0, kMostCutoff0)))
                    return fail(optionValueRefusal(name, *text, kCutoff0RangeText));
            }
        } else if (name.size() > 1 && name[0] == '-') {
            // A single dash is not an option: it fails the length test above and is kept as a
            // positional argument, the name of standard input.
            return fail("plot: unknown option '" + name + "'");
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) return {o, "plot needs a network file and a data file"};
    if (!picture) return {o, "plot needs -o PICTURE.png or -o PICTURE.svg"};
    o.network = positional[0];
    o.data = positional[1];
    o.picture = *picture;
    if (!pictureFormatOf(o.picture)) return {o, "the picture's name must end in .png or .svg: " + pathText(o.picture)};
    // The two pictures take separate sets of options, and a misplaced one is refused here rather
    // than ignored without a word.
    if (o.outputs && o.buildDescribed())
        return {o, "--strip1, --strip0, --ones, --zeros and --all describe a build; the outputs picture takes none"};
    if (!o.outputs && (o.cutoff1 || o.cutoff0)) return {o, "--cutoff1 and --cutoff0 apply to the outputs picture only"};
    if (o.all && (o.ones || o.zeros)) return {o, "--all and --ones/--zeros cannot be given together"};
    // From standard input the network is taken as the SNN the picture needs.
    if (o.outputs && !isStandardStream(o.network) && NetworkFileKind(pathText(o.network)).kind != "SNN")
        return {o, "the outputs picture shows SNN outputs: the network must be an .sgm file"};
    return parsed;
}

// The selection the build used, told the way lumora-cli build takes it.
std::optional<Selection> describedSelection(const PlotOptions& o, const VectorSet& set, std::string& error) {
    // Selects all the vectors of both kinds, so neither the limits nor the defaults matter.
    if (o.all) return Selection{set.numEx, set.numXx};
    const SelectionLimits limits = ComputeSelectionLimits(set.numEx, set.numXx);
    Selection selection = ComputeDefaultSelection(set.numEx, set.numXx);
    // The counts are compared with the limits of the set as loaded. For a CSV, libsvm or table
    // file, exact duplicates are already gone from it, so the limits may be lower than the file's
    // row count suggests.
    if ((o.ones && *o.ones > limits.maxOnes) || (o.zeros && *o.zeros > limits.maxZeros)) {
        error = "--ones and --zeros must not exceed the file's " + std::to_string(limits.maxOnes) + " 1-vecs and " +
                std::to_string(limits.maxZeros) + " 0-vecs";
        return std::nullopt;
    }
    // Starts from the default selection and applies the ones before the zeros, the second step
    // working on the result of the first.
    if (o.ones) selection = SelectOnes(selection, limits, *o.ones);
    if (o.zeros) selection = SelectZeros(selection, limits, *o.zeros);
    return selection;
}

// Text on a picture needs a GUI application; a command line never shows a window.
void ensureGuiApplication() {
    // Qt allows one application object per process, so an existing one is used as it is.
    if (QCoreApplication::instance()) return;
    // QGuiApplication keeps referring to argc and argv for its whole life, so they must be static
    // like the application itself.
    static int argc = 1;
    static char name[] = "lumora-cli";
    static char* argv[] = {name, nullptr};
    // Has to be set before the application is constructed, since Qt picks its platform plugin at
    // that moment; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(argc, argv);
}

int save(const PlotOptions& o, QSize size, const PicturePainter& paint, std::string_view what, std::ostream& out,
         std::ostream& err) {
    ensureGuiApplication();
    // The length is passed along because a string_view need not end in a null character.
    const auto saved = savePicture(o.picture, size, paint, QString::fromUtf8(what.data(), static_cast<int>(what.size())));
    if (!saved) return failure(err, "Could not write " + pathText(o.picture) + ": " + saved.reason);
    out << "Saved " << what << " to " << pathText(o.picture) << "\n";
    return kSuccess;
}

// Reads the data as a training set, with its duplicates and conflicts handled by readLabelledRows,
// then checks that network and data can be shown together before it works out the build.
int plotNetwork(const PlotOptions& o, const NetworkWeights& network, std::ostream& out, std::ostream& err,
                DecimalSymbol decimal, GroupingSymbol grouping) {
    // The input space is drawn as a plane, so another dimension cannot be shown; this is checked
    // before the data is read.
    if (network.inputDimension() != 2)
        return failure(err, "The network picture needs a network of input dimension 2; " + pathText(o.network) +
                                " has input dimension " + std::to_string(network.inputDimension()) + ".");
    const RowInput data = readLabelledRows(o.data, o.choice, {decimal, grouping});
    if (!data.usage.empty()) return usageError(err, data.usage);
    if (!data.failure.empty()) return failure(err, data.failure);
    std::string tooMany;
    const auto loaded = vectorSetOf(data.rows, tooMany);
    if (!loaded) return failure(err, pathText(o.data) + ": " + tooMany);
    const VectorSet& set = *loaded;
    if (const auto problem = networkPictureProblem(network, set); !problem.empty())
        return failure(err, problem + " (" + pathText(o.data) + ")");
    // Stays empty when no build option was given. With only --ones 5, the build is there, with the
    // default strips and the default treatment of the 0-vecs.
    std::optional<BuildOfNetwork> build;
    if (o.buildDescribed()) {
        std::string error;
        const auto selection = describedSelection(o, set, error);
        if (!selection) return usageError(err, error);
        const float strip1 = o.strip1.value_or(stripWidth(kDefaultStrip1Thousandths));
        const float strip0 = o.strip0.value_or(stripWidth(kDefaultStrip0Thousandths));
        build = BuildOfNetwork{*selection, strip1, strip0, smallestDistance(set, *selection)};
    }
    const std::string title = "Network " + o.network.filename().string() + " over " + o.data.filename().string();
    const NetworkPictureInput input{network, set, build, decimal, title};
    // The painting function refers to the local input, which lives until save returns, so it must
    // not be kept for later use.
    return save(o, o.size.value_or(kNetworkPictureSize),
                [&input](QPainter& painter, QSize size) { paintNetworkPicture(painter, size, input); },
                "network picture", out, err);
}

// Evaluates the network on the test rows and draws that run. Unlike plotNetwork, it accepts other
// input dimensions than two, but the rows must have the network's own.
int plotOutputs(const PlotOptions& o, const NetworkWeights& network, std::int16_t inputDimension, std::ostream& out,
                std::ostream& err, DecimalSymbol decimal, GroupingSymbol grouping) {
    const TestInput load = readTestVectors(o.data, o.choice, {decimal, grouping}, inputDimension);
    if (!load.usage.empty()) return usageError(err, load.usage);
    if (!load.failure.empty()) return failure(err, load.failure);
    // Needs both checks above: readTestVectors leaves the set empty when it reports a problem.
    const VectorSet& test = *load.set;
    auto run = runSnnEvaluation(network, test, decimal);
    if (!run) return failure(err, networkNotEvaluable(o.network));
    // The run begins with its own cutoffs and only those given are moved. This must come before
    // outputsOfRun, which takes the picture's values from the run.
    if (o.cutoff1) moveCutoff1(*run, test, *o.cutoff1, decimal);
    if (o.cutoff0) moveCutoff0(*run, test, *o.cutoff0, decimal);
    OutputsPictureInput input = outputsOfRun(*run, test, decimal);
    input.title = "SNN outputs of " + o.network.filename().string() + " on " + o.data.filename().string();
    return save(o, o.size.value_or(kOutputsPictureSize),
                [&input](QPainter& painter, QSize size) { paintOutputsPicture(painter, size, input); },
                "outputs picture", out, err);
}

}  // namespace

std::string plotUsageText() {
    return R"(plot: draws NET over the 1-vecs and 0-vecs of DATA.vpo (input dimension 2):
its hyperplanes, the regions where it outputs 1 and 0, and, when the build
is described, the strips and the vectors the build used.  With --outputs,
the histogram of the SNN outputs of NET.sgm on TEST.vpo with the cutoffs,
and their ROC curve.  The picture is PNG or SVG by its extension.
  -o PICTURE     the picture to write, .png or .svg
  --size WxH     its size in pixels (default 900x640, with --outputs 1000x480)
  --strip1 S, --strip0 S, --ones N, --zeros N, --all
                 the build of NET, as given to build (what is not given
                 takes build's default); without any, strips are not drawn
  --outputs      the outputs picture
  --cutoff1 A, --cutoff0 A
                 its cutoff lines (default 0.90 and 0.10)
  --format, --label-column, --positive, --header, --no-header
                 how DATA is read, as for every command (CSV, libsvm and
                 table files as well as vpo files; - for standard input)
)";
}

int runPlotCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                   const CliContext& context) {
    // A request for help anywhere wins over all else, so it is answered even if the other
    // arguments would be refused.
    for (const auto& arg : args) {
        if (arg == "--help" || arg == "-h") {
            out << plotUsageText();
            return kSuccess;
        }
    }
    const auto parsed = parsePlot(args);
    if (!parsed.error.empty()) return usageError(err, parsed.error);
    if (!context.numberFormat.accepted) return failure(err, mainConflictMessage(context.numberFormat.detected));
    const DecimalSymbol decimal = context.numberFormat.decimalSymbol;
    const GroupingSymbol grouping = context.numberFormat.groupingSymbol;
    const PlotOptions& o = parsed.options;

    // Standard input can be read only once, so this must be settled before the network is read
    // from it.
    if (const auto problem = standardInputProblem({o.network, o.data}); !problem.empty()) return usageError(err, problem);
    const auto weights = readNetworkInput(o.network, {decimal, grouping});
    if (!weights.loaded()) return failure(err, networkLoadFailure(o.network, weights));
    return o.outputs ? plotOutputs(o, *weights.network, weights.inputDimension, out, err, decimal, grouping)
                     : plotNetwork(o, *weights.network, out, err, decimal, grouping);
}

}  // namespace lumora::cli
