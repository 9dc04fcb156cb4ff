// lumora-cli plot: the pictures, drawn with the pictures' Qt code.
#include <algorithm>
#include <charconv>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <QGuiApplication>
#include <QPainter>

#include "cli/cli_options.h"
#include "cli/command_support.h"
#include "cli/plot_command.h"
#include "cli/model_commands.h"
#include "data/min_max_scaling.h"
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


constexpr std::string_view kPairUse =
    "--pair chooses the pair of classes of an ensemble model's outputs picture (--outputs, without --network)";

// What CLI11 cannot check alone: how the options go together.
std::string plotProblem(const PlotOptions& o, bool model) {
    if (!o.picture) return "plot needs -o PICTURE.png or -o PICTURE.svg";
    if (!isStandardStream(*o.picture) && !pictureFormatOf(*o.picture))
        return "the picture's name must end in .png or .svg (or be - for a PNG on standard output): " +
               pathText(*o.picture);
    if (o.outputs && o.buildDescribed())
        return "--strip1, --strip0, --ones, --zeros and --all describe a build; the outputs picture takes none";
    if (!o.outputs && (o.cutoff1 || o.cutoff0)) return "--cutoff1 and --cutoff0 apply to the outputs picture only";
    if (o.all && (o.ones || o.zeros)) return "--all and --ones/--zeros cannot be given together";
    if (!model && o.pairNumber) return std::string(kPairUse);
    if (!model && o.networkNumber) return "--network chooses a network of a model file; an hvs or sgm file holds one";
    if (model && o.buildDescribed()) return "a model file knows its build: --strip1, --strip0, --ones, --zeros and --all are not given with it";
    // From standard input the network is taken as the SNN the picture needs.
    if (!model && o.outputs && !isStandardStream(o.network) && NetworkFileKind(pathText(o.network)).kind != "SNN")
        return "the outputs picture shows SNN outputs: the network must be an .sgm file or a model file";
    return {};
}

// A file as a picture's title names it.
std::string titleName(const std::filesystem::path& path) {
    return isStandardStream(path) ? std::string("(standard input)") : path.filename().string();
}

QSize sizeOf(const PlotOptions& o, QSize fallback) {
    return o.size ? QSize(o.size->first, o.size->second) : fallback;
}

// A model's network as the pictures take it, its scaling applied to the data.
struct PlotNetwork {
    NetworkWeights weights;
    std::int16_t inputDimension = 0;
    std::optional<Model> model;
    std::size_t index = 0;  // which of the model's networks
    // An ensemble's outputs picture: which of its pairs (ensemblePairs).
    std::optional<std::size_t> pair;

    const ModelNetwork& modelNetwork() const { return model->networks[index]; }
};

// The classes whose rows a picture takes: the 1-vecs of `positive` (of the
// other side when `reversed`), the 0-vecs of `negative` or of every other class.
struct PlotSides {
    int positive = 0;
    std::optional<int> negative;
    bool reversed = false;
};

PlotSides sidesOf(const PlotNetwork& net) {
    if (net.pair) {
        const auto [positive, negative] = ensemblePairs(*net.model).pairs[*net.pair];
        return {positive, negative, false};
    }
    const ModelNetwork& n = net.modelNetwork();
    return {n.positive, n.negative, n.reversed};
}

// The selection the build used, told the way lumora-cli build takes it:
// every vector, or the first N of a kind.
std::optional<Selection> describedSelection(const PlotOptions& o, const VectorSet& set, std::string& error) {
    if ((o.ones && *o.ones > set.numEx) || (o.zeros && *o.zeros > set.numXx)) {
        error = "--ones and --zeros must not exceed the file's " + std::to_string(set.numEx) + " 1-vecs and " +
                std::to_string(set.numXx) + " 0-vecs";
        return std::nullopt;
    }
    return Selection{o.ones.value_or(set.numEx), o.zeros.value_or(set.numXx)};
}

// Qt warns on standard error ("XDG_RUNTIME_DIR not set") when a process has
// no runtime folder, though a picture written to a file needs none: such a
// process gets a private one (mode 0700, as Qt wants it), removed at exit.
void ensureRuntimeFolder() {
    const char* given = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    if (given && *given && std::filesystem::is_directory(given, error)) return;
    static struct PrivateFolder {
        std::string path = (std::filesystem::temp_directory_path() / "lumora-cli-runtime-XXXXXX").string();
        bool made = ::mkdtemp(path.data()) != nullptr;
        ~PrivateFolder() {
            std::error_code ignored;
            if (made) std::filesystem::remove_all(path, ignored);
        }
    } folder;
    if (folder.made) ::setenv("XDG_RUNTIME_DIR", folder.path.c_str(), 1);
}

// Text on a picture needs a GUI application; a command line never shows a window.
void ensureGuiApplication() {
    if (QCoreApplication::instance()) return;
    ensureRuntimeFolder();
    static int argc = 1;
    static char name[] = "lumora-cli";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(argc, argv);
}

int save(const PlotOptions& o, QSize size, const PicturePainter& paint, std::string_view what, const CommandRun& run) {
    ensureGuiApplication();
    const QString title = QString::fromUtf8(what.data(), static_cast<int>(what.size()));
    if (isStandardStream(*o.picture)) {
        // The picture takes standard output: a PNG, and nothing else on it.
        const QByteArray bytes = renderPicture(PictureFormat::Png, size, paint, title);
        const auto written =
            writeOutput(*o.picture, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), run.out);
        return written ? kSuccess : failure(run.err, saveFailure(*o.picture, written));
    }
    const auto saved = savePicture(*o.picture, size, paint, title);
    if (!saved) return failure(run.err, "Could not write " + pathText(*o.picture) + ": " + saved.reason);
    if (!run.quiet) run.out << "Saved " << what << " to " << pathText(*o.picture) << "\n";
    return kSuccess;
}

// The data in the model's own terms: its positive class, its scaling.
InputChoice choiceFor(const PlotOptions& o, const PlotNetwork& net) {
    InputChoice choice = o.choice;
    if (net.model && !choice.positive) {
        const auto& m = *net.model;
        const ModelNetwork& n = net.modelNetwork();
        // A reversed network of an ensemble fires for its negative class.
        choice.positive = m.classes[static_cast<std::size_t>(n.reversed && n.negative ? *n.negative : n.positive)].text;
    }
    return choice;
}

// Scales the vectors as the model does; says when a vector lands beyond
// single precision (it is drawn where it overflowed).
void scaleForModel(VectorSet& set, const PlotNetwork& net, const CommandRun& run) {
    if (!net.model || !net.model->scaling) return;
    for (auto* vectors : {&set.ex, &set.xx}) {
        RowVectors rows;
        rows.dimension = set.dimension;
        rows.values = std::move(*vectors);
        rows.outputs.assign(rows.values.size() / static_cast<std::size_t>(set.dimension), std::nullopt);
        if (const auto beyond = applyScaling(rows, *net.model->scaling))
            printMessage(run.err, "Warning: vector " + std::to_string(*beyond + 1) + " lies beyond single precision "
                                  "once scaled by the model's scaling (far outside the training range).");
        *vectors = std::move(rows.values);
    }
}

// The data a picture draws: its 1-vecs and 0-vecs and the names of its two
// components, or why they cannot be drawn.
struct PlotData {
    std::optional<VectorSet> set;
    std::vector<std::string> featureNames;
    std::string usage;
    std::string failure;
};

// The rows of a network of a model of several: its 1-vecs' class against
// its 0-vecs' class (or every other class); rows of other classes are left
// out, as the build left them.
PlotData modelNetworkRows(const PlotOptions& o, const PlotNetwork& net, const CommandRun& run) {
    const PlotSides sides = sidesOf(net);
    PlotData data;
    const Model& model = *net.model;
    const InputRows input = readInputRows(o.data, o.choice, run.symbols,
                                          InputRequest{LabelNeed::Required, model.featureCount, BadRowPolicy::Skip});
    data.usage = input.usage;
    data.failure = input.failure;
    if (!input.ok()) return data;
    printNotes(input, run);
    RowVectors rows;
    rows.dimension = input.dimension;
    for (std::size_t i = 0; i < input.size(); ++i) {
        const auto c = classOfText(model, input.labels[i].value_or(""));
        if (!c || (*c != sides.positive && sides.negative && *c != *sides.negative)) continue;
        const auto row = input.row(i);
        rows.values.insert(rows.values.end(), row.begin(), row.end());
        // A network of an ensemble built the other way round has the other side's 1-vecs.
        rows.outputs.emplace_back(static_cast<std::int8_t>((*c == sides.positive) != sides.reversed));
    }
    std::string tooMany;
    data.set = vectorSetOf(rows, tooMany);
    if (!data.set) data.failure = pathText(o.data) + ": " + tooMany;
    data.featureNames = input.featureNames;
    return data;
}

PlotData plotRows(const PlotOptions& o, const PlotNetwork& net, const CommandRun& run) {
    if (net.model && net.model->networks.size() > 1) return modelNetworkRows(o, net, run);
    PlotData data;
    const RowInput read = readLabelledRows(o.data, choiceFor(o, net), {run.symbols.decimal, run.symbols.grouping});
    data.usage = read.usage;
    data.failure = read.failure;
    if (!read.ok()) return data;
    printNotes(read, run);
    std::string tooMany;
    data.set = vectorSetOf(read.rows, tooMany);
    if (!data.set) data.failure = pathText(o.data) + ": " + tooMany;
    data.featureNames = read.featureNames;
    return data;
}

int plotNetwork(const PlotOptions& o, const PlotNetwork& net, const CommandRun& run) {
    const NetworkWeights& network = net.weights;
    if (network.inputDimension() != 2)
        return failure(run.err, "The network picture needs a network of input dimension 2; " + pathText(o.network) +
                                    " has input dimension " + std::to_string(network.inputDimension()) + ".");
    PlotData data = plotRows(o, net, run);
    if (!data.usage.empty()) return run.usageError(data.usage);
    if (!data.failure.empty()) return failure(run.err, data.failure);
    auto& loaded = data.set;
    scaleForModel(*loaded, net, run);
    const VectorSet& set = *loaded;
    if (const auto problem = networkPictureProblem(network, set); !problem.empty())
        return failure(run.err, problem + " (" + pathText(o.data) + ")");
    std::optional<BuildOfNetwork> build;
    // A bag of an ensemble was built on a random draw of the rows, which the
    // file does not list: its picture marks no vectors as used.
    const bool bagged = net.model && net.model->ensemble && net.model->ensemble->bags > 0;
    if (net.model && !bagged) {
        // The first vectors of each kind, as the build took them.
        const auto& n = net.modelNetwork();
        const Selection selection{static_cast<std::int16_t>(std::min<int>(n.ones, set.numEx)),
                                  static_cast<std::int16_t>(std::min<int>(n.zeros, set.numXx))};
        build = BuildOfNetwork{selection, static_cast<float>(net.model->strip1), static_cast<float>(net.model->strip0),
                               smallestDistance(set, selection)};
    } else if (!net.model && o.buildDescribed()) {
        std::string error;
        const auto selection = describedSelection(o, set, error);
        if (!selection) return run.usageError(error);
        const float strip1 = o.strip1.value_or(stripWidth(kDefaultStrip1Thousandths));
        const float strip0 = o.strip0.value_or(stripWidth(kDefaultStrip0Thousandths));
        build = BuildOfNetwork{*selection, strip1, strip0, smallestDistance(set, *selection)};
    }
    std::string title = "Network " + titleName(o.network) + " over " + titleName(o.data);
    if (net.model && net.model->scaling) title += " (scaled)";
    NetworkPictureInput input{network, set, build, run.symbols.decimal, title};
    // The axes take the names of the data's header, else the model's.
    std::vector<std::string> names = data.featureNames;
    if (names.size() != 2 && net.model && net.model->featureNames) names = *net.model->featureNames;
    if (names.size() == 2) {
        input.xAxis = names[0];
        input.yAxis = names[1];
    }
    return save(o, sizeOf(o, QSize(kNetworkPictureSize.first, kNetworkPictureSize.second)),
                [&input](QPainter& painter, QSize size) { paintNetworkPicture(painter, size, input); },
                "network picture", run);
}

// A model network's outputs on its (scaled) rows: its probability of the
// positive class in full precision, the calibrated one where it has a
// calibration, so that the curve has a point for each value the model gives
// and its area is the AUC that evaluate reports for a model of two classes.
OutputsPictureInput modelOutputs(const PlotOptions& o, const VectorSet& test, DecimalSymbol decimal,
                                 const std::function<double(std::span<const float>)>& probability) {
    OutputsPictureInput input;
    input.decimal = decimal;
    input.cutoff1 = static_cast<float>(effectiveCutoff1(o.cutoff1.value_or(kInitialCutoff1)) / 100.0);
    input.cutoff0 = static_cast<float>(effectiveCutoff0(o.cutoff0.value_or(kInitialCutoff0)) / 100.0);
    const auto dimension = static_cast<std::size_t>(test.dimension);
    const auto take = [&](std::span<const float> vectors, std::vector<double>& into) {
        for (std::size_t at = 0; at + dimension <= vectors.size(); at += dimension)
            into.push_back(probability(vectors.subspan(at, dimension)));
    };
    take(test.ex, input.ones);
    take(test.xx, input.zeros);
    return input;
}

OutputsPictureInput networkOutputs(const PlotOptions& o, const PlotNetwork& net, const VectorSet& test,
                                   DecimalSymbol decimal) {
    const ModelNetwork& network = net.modelNetwork();
    const NetworkWeights sigmoid = sigmoidLayers(network.weights, network.gains);
    OutputsPictureInput input = modelOutputs(o, test, decimal, [&](std::span<const float> x) {
        return networkProbability(network, sigmoid, x);
    });
    const auto& positive = net.model->classes[static_cast<std::size_t>(network.positive)].text;
    if (network.calibration) input.valueTitle = "probability";
    input.title = (network.calibration ? "Probability of class " + positive + " by " : std::string("SNN outputs of ")) +
                  titleName(o.network) + " on " + titleName(o.data);
    return input;
}

// The ensemble's own probability of its pair's positive class: what
// predict and evaluate read for the pair.
OutputsPictureInput ensembleOutputs(const PlotOptions& o, const PlotNetwork& net, const VectorSet& test,
                                    DecimalSymbol decimal) {
    const Model& model = *net.model;
    const std::size_t pair = *net.pair;
    OutputsPictureInput input = modelOutputs(o, test, decimal, [&](std::span<const float> x) {
        return ensembleProbabilities(model, x)[pair];
    });
    const PlotSides sides = sidesOf(net);
    const auto className = [&model](int c) { return model.classes[static_cast<std::size_t>(c)].text; };
    input.valueTitle = "probability";
    input.title = "Probability of class " + className(sides.positive) +
                  (sides.negative && model.classes.size() > 2 ? " against " + className(*sides.negative) : "") +
                  " by " + titleName(o.network) + " on " + titleName(o.data);
    return input;
}

int plotOutputs(const PlotOptions& o, const PlotNetwork& net, const CommandRun& run) {
    const auto d = run.symbols.decimal;
    std::optional<VectorSet> loaded;
    if (net.model && (net.pair || net.model->networks.size() > 1)) {
        PlotData data = modelNetworkRows(o, net, run);
        if (!data.usage.empty()) return run.usageError(data.usage);
        if (!data.failure.empty()) return failure(run.err, data.failure);
        loaded = std::move(data.set);
    } else {
        TestInput load = readTestVectors(o.data, choiceFor(o, net), {d, run.symbols.grouping}, net.inputDimension);
        if (!load.usage.empty()) return run.usageError(load.usage);
        if (!load.failure.empty()) return failure(run.err, load.failure);
        loaded = std::move(load.set);
    }
    scaleForModel(*loaded, net, run);
    const VectorSet& test = *loaded;
    OutputsPictureInput input;
    if (net.pair) {
        input = ensembleOutputs(o, net, test, d);
    } else if (net.model) {
        input = networkOutputs(o, net, test, d);
    } else {
        auto evaluation = runSnnEvaluation(net.weights, test, d);
        if (!evaluation) return failure(run.err, networkNotEvaluable(o.network));
        if (o.cutoff1) moveCutoff1(*evaluation, test, *o.cutoff1, d);
        if (o.cutoff0) moveCutoff0(*evaluation, test, *o.cutoff0, d);
        input = outputsOfRun(*evaluation, test, d);
        input.title = "SNN outputs of " + titleName(o.network) + " on " + titleName(o.data);
    }
    return save(o, sizeOf(o, QSize(kOutputsPictureSize.first, kOutputsPictureSize.second)),
                [&input](QPainter& painter, QSize size) { paintOutputsPicture(painter, size, input); },
                "outputs picture", run);
}

// The pair an ensemble's outputs picture shows: none for another picture
// or model, or when --network names one of its networks; -1 once a usage
// error is reported.
std::optional<int> chosenPair(const PlotOptions& o, const Model& model, const CommandRun& run) {
    if (!model.ensemble || !o.outputs || o.networkNumber) {
        if (o.pairNumber) {
            run.usageError(kPairUse);
            return -1;
        }
        return std::nullopt;
    }
    const auto pairs = static_cast<int>(ensemblePairs(model).pairs.size());
    if (!o.pairNumber && pairs > 1) {
        run.usageError("the outputs picture of an ensemble shows one pair of classes, and " + pathText(o.network) +
                       " holds " + std::to_string(pairs) + ": choose it with --pair N (1 to " +
                       std::to_string(pairs) + "), or one network with --network N");
        return -1;
    }
    if (o.pairNumber && *o.pairNumber > pairs) {
        run.usageError("--pair " + std::to_string(*o.pairNumber) + ": " + pathText(o.network) + " holds " +
                       std::to_string(pairs) + (pairs == 1 ? " pair" : " pairs") + " of classes");
        return -1;
    }
    return o.pairNumber.value_or(1) - 1;
}

std::size_t firstNetworkOf(const Model& model, std::size_t pair) {
    const auto& pairOf = ensemblePairs(model).pairOf;
    return static_cast<std::size_t>(std::find(pairOf.begin(), pairOf.end(), static_cast<int>(pair)) - pairOf.begin());
}

}  // namespace

int runPlot(const PlotOptions& o, const CommandRun& run) {
    if (const auto problem = standardInputProblem({o.network, o.data}); !problem.empty())
        return run.usageError(problem);
    const bool model = namesModelFile(o.network);
    if (const auto problem = plotProblem(o, model); !problem.empty()) return run.usageError(problem);
    PlotNetwork net;
    if (model) {
        net.model = loadModel(o.network, run);
        if (!net.model) return kFailure;
        if (const auto chosen = chosenPair(o, *net.model, run)) {
            if (*chosen < 0) return kUsageError;
            net.pair = static_cast<std::size_t>(*chosen);
        }
        const auto count = net.model->networks.size();
        if (count > 1 && !o.networkNumber && !net.pair)
            return run.usageError("a picture shows one network, and " + pathText(o.network) + " holds " +
                                  std::to_string(count) + ": choose it with --network N (1 to " +
                                  std::to_string(count) + ", as lumora-cli export lists them)");
        if (o.networkNumber && static_cast<std::size_t>(*o.networkNumber) > count)
            return run.usageError("--network " + std::to_string(*o.networkNumber) + ": " + pathText(o.network) + " holds " +
                                  std::to_string(count) + (count == 1 ? " network" : " networks"));
        net.index = net.pair ? firstNetworkOf(*net.model, *net.pair)
                             : static_cast<std::size_t>(o.networkNumber.value_or(1) - 1);
        net.weights = net.modelNetwork().weights;
        net.inputDimension = net.weights.inputDimension();
    } else {
        const auto weights = readNetworkInput(o.network, {run.symbols.decimal, run.symbols.grouping});
        if (!weights.loaded()) return failure(run.err, networkLoadFailure(o.network, weights));
        net.weights = *weights.network;
        net.inputDimension = weights.inputDimension;
    }
    return o.outputs ? plotOutputs(o, net, run) : plotNetwork(o, net, run);
}

}  // namespace lumora::cli
