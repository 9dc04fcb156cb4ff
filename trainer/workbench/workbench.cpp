#include "workbench/workbench.h"

#include <new>
#include <string>

#include "binding/build_failure.h"
#include "binding/built_network.h"
#include "common/number_text.h"
#include "common/path_text.h"
#include "common/replace_text.h"
#include "data/vpo_reader.h"
#include "evaluation/eva_file.h"
#include "weights/network_file_name.h"
#include "weights/weight_reader.h"
#include "weights/weight_writer.h"

namespace lumora {
namespace {

constexpr char kWaitText[] = "CPU fully engaged. Please wait a few minutes";
constexpr char kSaveFailed[] = "Could not save the network file.";
constexpr char kEvaSaveFailed[] = "Could not save eva file";
constexpr char kEvaluationMemory[] = "Not enough memory to evaluate the network.";

// The rows a reader keeps of a longer file; the user must know the rest
// was left out.
std::string rowsNotReadMessage(const std::string& path) {
    return "Only the first " + std::to_string(kMaxDataRows) + " data rows were read: the rest of " + path +
           " was not read.";
}

// The evaluation cutoffs at start: a 1-vec succeeds at or above the first,
// a 0-vec at or below the second.
constexpr float kStartCutoff1 = 0.90f;
constexpr float kStartCutoff0 = 0.10f;

std::string stripText(int thousandths, DecimalSymbol decimal) {
    return formatStripWidth(stripWidth(static_cast<std::int16_t>(thousandths)), decimal);
}

}  // namespace

Workbench::Workbench(DecimalSymbol decimal, GroupingSymbol grouping) : decimal_(decimal), grouping_(grouping) {
    view_.data.strip1Text = stripText(kDefaultStrip1Thousandths, decimal_);
    view_.data.strip0Text = stripText(kDefaultStrip0Thousandths, decimal_);
}

void Workbench::beginStep() {
    view_.notices.clear();
    view_.grids = {};
}

const PanelView& Workbench::notify(std::string text, bool warning) {
    beginStep();
    view_.notices.push_back({std::move(text), warning});
    return view_;
}

// ---- Data panel ------------------------------------------------------------

const PanelView& Workbench::beginOpenTraining() {
    beginStep();
    view_.data.inner = false;
    return view_;
}

const PanelView& Workbench::cancelOpenTraining() {
    beginStep();
    if (trainingLoaded_) view_.data.inner = true;
    return view_;
}

const PanelView& Workbench::openTraining(const std::filesystem::path& path) {
    beginStep();
    VectorSetLoad load = readTrainingSet(path, decimal_, grouping_);
    if (!load.loaded()) {
        for (auto& message : load.messages) view_.notices.push_back({std::move(message.text), message.warning});
        return view_;
    }
    const std::string name = path.string();
    if (load.rowsNotRead) view_.notices.push_back({rowsNotReadMessage(name), false});
    training_ = std::move(*load.set);
    trainingFile_ = name;
    limits_ = ComputeSelectionLimits(training_.numEx, training_.numXx);
    selection_ = ComputeDefaultSelection(training_.numEx, training_.numXx);
    trainingLoaded_ = true;
    view_.grids.fillData = true;
    view_.data.maxOnes = limits_.maxOnes;
    view_.data.maxZeros = limits_.maxZeros;
    showSelection();

    BuildPanelView& build = view_.build;
    TestPanelView& test = view_.test;
    setNetworkFile(proposedNetworkName(name), false);
    view_.data.fileCaption = name + ' ';
    build.inner = build.saveHvs = build.picture = build.saveSgm = build.adjust = false;
    test.openTest = false;
    if (testLoaded_) {
        hideResults();
        test.evaluatePnn = test.evaluateSnn = false;
        if (test_.dimension != training_.dimension) {
            // The test set stays loaded for a network of its own dimension.
            test.inner = false;
        } else {
            view_.grids.outputColumn = OutputColumn::Pnn;
            view_.grids.clearActualOutputs = true;
        }
    }
    build.build = true;
    view_.data.fileName = view_.data.fileNotepad = view_.data.counts = true;
    view_.data.rowsText = std::to_string(training_.numEx + training_.numXx) + ' ';
    view_.data.dimensionText = std::to_string(training_.dimension);
    // The strips start again from their defaults; a change of them makes a
    // network built before stale.
    const bool stripsMoved = view_.data.strip1 != kDefaultStrip1Thousandths ||
                             view_.data.strip0 != kDefaultStrip0Thousandths;
    view_.data.strip1 = kDefaultStrip1Thousandths;
    view_.data.strip0 = kDefaultStrip0Thousandths;
    view_.data.strip1Text = stripText(kDefaultStrip1Thousandths, decimal_);
    view_.data.strip0Text = stripText(kDefaultStrip0Thousandths, decimal_);
    if (stripsMoved) invalidateNetwork();
    view_.data.inner = true;
    return view_;
}

void Workbench::showSelection() {
    view_.data.ones = selection_.ones;
    view_.data.zeros = selection_.zeros;
    view_.data.onesText = std::to_string(selection_.ones);
    view_.data.zerosText = std::to_string(selection_.zeros);
}

const PanelView& Workbench::selectOnes(int value) { return moveCountBar(SelectOnes, value); }

const PanelView& Workbench::selectZeros(int value) { return moveCountBar(SelectZeros, value); }

const PanelView& Workbench::moveCountBar(SelectionRule rule, int value) {
    beginStep();
    if (!trainingLoaded_) return view_;
    view_.grids.selectionBefore = selection_;
    selection_ = rule(selection_, limits_, static_cast<std::int16_t>(value));
    view_.grids.markSelection = true;
    showSelection();
    invalidateNetwork();
    return view_;
}

const PanelView& Workbench::setStrip1(int thousandths) {
    return moveStripBar(view_.data.strip1, view_.data.strip1Text, thousandths);
}

const PanelView& Workbench::setStrip0(int thousandths) {
    return moveStripBar(view_.data.strip0, view_.data.strip0Text, thousandths);
}

const PanelView& Workbench::moveStripBar(std::int16_t& strip, std::string& text, int thousandths) {
    beginStep();
    strip = static_cast<std::int16_t>(thousandths);
    text = stripText(thousandths, decimal_);
    invalidateNetwork();
    return view_;
}

void Workbench::invalidateNetwork() {
    BuildPanelView& build = view_.build;
    view_.test.evaluatePnn = false;
    build.duration = build.wait = build.inner = build.saveSgm = build.adjust = build.saveHvs = build.picture = false;
    hideResults();
    build.build = true;
    if (testLoaded_) view_.grids.clearActualOutputs = true;
}

void Workbench::hideResults() {
    view_.test.results = false;
    view_.test.outputsPicture = false;
}

BuildRequest Workbench::buildRequest() const {
    return {training_.dimension,
            selection_.ones,
            selection_.zeros,
            stripWidth(view_.data.strip1),
            stripWidth(view_.data.strip0),
            training_.ex.data(),
            training_.xx.data()};
}

// ---- Build panel -----------------------------------------------------------

const PanelView& Workbench::beginBuild() {
    beginStep();
    BuildPanelView& build = view_.build;
    build.inner = build.build = build.picture = false;
    build.waitText = kWaitText;
    build.wait = true;
    build.duration = false;
    build.durationText.clear();
    return view_;
}

const PanelView& Workbench::finishBuild(const BuildOutcome& outcome, const std::string& libraryProblem) {
    beginStep();
    BuildPanelView& build = view_.build;
    build.wait = false;
    build.waitText.clear();
    if (!libraryProblem.empty()) {
        // Nothing is wrong with the data: Build can be tried again once the
        // engine is in place.
        build.build = true;
        view_.notices.push_back({libraryProblem, false});
        return view_;
    }
    if (outcome.result != LUMORA_OK) {
        view_.notices.push_back({buildErrorMessage(outcome.result), false});
        return view_;
    }
    // The new network first: the E bar's return to its start sets g3 from
    // the new second layer when the bar had moved.
    network_ = networkFromBuild(outcome);
    gains_ = gainsFromBuild(outcome);
    build.adjustText = kInitialAdjustLabel;
    if (build.adjustValue != kInitialAdjustValue) {
        build.adjustValue = kInitialAdjustValue;
        build.adjustText = SetAdjustError(gains_, kInitialAdjustValue, network_.layer(2).rows);
    }
    networkOnDisk_ = false;
    kind_ = NetworkKind::PNN;
    // The window stays disabled while the engine works: the selection and
    // strips are still those it was given.
    build_ = BuildOfNetwork{selection_, stripWidth(view_.data.strip1), stripWidth(view_.data.strip0), outcome.dmin};
    build.picture = inputDimension() == 2;
    view_.grids.fillLayers = true;
    for (int k = 1; k <= 3; ++k)
        build.layerRowsTexts[static_cast<std::size_t>(k - 1)] = std::to_string(network_.layer(k).rows);
    build.durationText = buildTimeText(outcome);
    view_.test.openTest = true;
    build.inner = view_.data.inner = build.saveHvs = build.saveSgm = build.adjust = true;
    setNetworkFile(proposedNetworkName(trainingFile_), true);
    view_.test.evaluatePnn = testLoaded_;
    build.duration = build.fileName = true;
    build.fileNotepad = networkOnDisk_;
    return view_;
}

const PanelView& Workbench::setAdjust(int value) {
    beginStep();
    view_.build.adjustValue = static_cast<std::int16_t>(value);
    view_.build.adjustText = SetAdjustError(gains_, static_cast<std::int16_t>(value), network_.layer(2).rows);
    return view_;
}

void Workbench::setNetworkFile(const std::string& name, bool shownWithBlank) {
    networkFile_ = name;
    view_.build.fileCaption = shownWithBlank ? name + ' ' : name;
}

const PanelView& Workbench::saveNetwork(const std::filesystem::path& path) {
    beginStep();
    if (!GuardarArchivoMatrices(path, network_, decimal_)) {
        // The previous file, if any, is untouched: the user must know that
        // this network was not saved.
        view_.notices.push_back({kSaveFailed, true});
        return view_;
    }
    networkOnDisk_ = true;
    view_.build.fileNotepad = true;
    setNetworkFile(path.string(), false);
    return view_;
}

const PanelView& Workbench::saveAdjustedNetwork(const std::filesystem::path& path) {
    beginStep();
    // The sgm file does not become the current network's file.
    const WriteOutcome saved = GuardarArchivoMatricesModif(path, network_, gains_, decimal_);
    if (!saved) {
        // Half of a save of both files: the user must know which one is safe.
        std::string text = std::string(kSaveFailed) + " The sgm file " + path.string() +
                           " was not written: " + saved.reason + '.';
        if (networkOnDisk_) text += " The network is saved in " + networkFile_ + '.';
        view_.notices.push_back({std::move(text), true});
    }
    return view_;
}

std::string Workbench::proposedSgmName() const {
    std::string name = view_.build.fileCaption;
    ReplaceExtension(name, ".hvs", ".sgm");
    return name;
}

std::string Workbench::proposedEvaName() const { return StripExtension(view_.build.fileCaption) + ".eva"; }

const PanelView& Workbench::openNetwork(const std::filesystem::path& path, NetworkKind kind) {
    beginStep();
    WeightFileLoad load = ReadWeightFile(path, decimal_, grouping_);
    if (!load.loaded()) {
        // A file that is no network says why; one that cannot be opened or
        // read gives the system's reason.
        if (load.message.empty()) {
            load.message = "Could not open " + path.string() +
                           (load.silentReason.empty() ? std::string(".") : ": " + load.silentReason);
        }
        view_.notices.push_back({std::move(load.message), true});
        return view_;
    }
    network_ = std::move(*load.network);
    build_.reset();
    view_.grids.fillLayers = true;
    for (int k = 1; k <= 3; ++k)
        view_.build.layerRowsTexts[static_cast<std::size_t>(k - 1)] = std::to_string(network_.layer(k).rows);
    kind_ = kind;
    showNetworkLoaded(path.string(), kind);
    view_.grids.outputColumn = kind == NetworkKind::PNN ? OutputColumn::Pnn : OutputColumn::Snn;
    if (kind == NetworkKind::SNN) view_.test.evaluateSnn = true;
    return view_;
}

void Workbench::showNetworkLoaded(const std::string& path, NetworkKind kind) {
    const bool pnn = kind == NetworkKind::PNN;
    BuildPanelView& build = view_.build;
    TestPanelView& test = view_.test;
    // No build context remains: no sgm can be written from an opened network.
    build.inner = build.saveHvs = test.openTest = true;
    build.saveSgm = build.adjust = build.build = view_.data.inner = build.wait = build.duration = false;
    hideResults();
    build.picture = inputDimension() == 2;
    trainingLoaded_ = false;
    build.durationText.clear();
    setNetworkFile(path, true);
    networkOnDisk_ = true;
    build.fileName = build.fileNotepad = true;
    if (!testLoaded_) return;
    if (test_.dimension == inputDimension()) {
        view_.grids.clearActualOutputs = true;
        test.evaluatePnn = pnn;
        test.evaluateSnn = !pnn;
    } else {
        test.inner = false;
        test.evaluatePnn = test.evaluateSnn = false;
        if (pnn) build.saveHvs = true;
    }
}

std::int16_t Workbench::inputDimension() const {
    return network_.layer(1).cols > 0 ? network_.inputDimension() : std::int16_t{0};
}

// ---- Test panel ------------------------------------------------------------

const PanelView& Workbench::openTest(const std::filesystem::path& path) {
    beginStep();
    VectorSetLoad load = readTestSet(path, decimal_, grouping_, inputDimension());
    if (!load.loaded()) {
        for (auto& message : load.messages) view_.notices.push_back({std::move(message.text), message.warning});
        return view_;
    }
    if (load.rowsNotRead) view_.notices.push_back({rowsNotReadMessage(path.string()), false});
    test_ = std::move(*load.set);
    testLoaded_ = true;
    evaluation_.reset();
    view_.grids.fillTest = true;
    showTestLoaded(path.string());
    return view_;
}

void Workbench::showTestLoaded(const std::string& path) {
    const bool pnn = kind_ == NetworkKind::PNN;
    TestPanelView& test = view_.test;
    test.evaluatePnn = pnn;
    test.evaluateSnn = !pnn;
    if (!pnn) {
        test.cutoff1Bar = kInitialCutoff1;
        test.cutoff0Bar = kInitialCutoff0;
    }
    view_.grids.outputColumn = pnn ? OutputColumn::Pnn : OutputColumn::Snn;
    view_.grids.scroll = TestGridScroll::LastColumn;
    hideResults();
    testFile_ = path;
    test.fileCaption = path + ' ';
    test.rowsText = std::to_string(test_.numEx + test_.numXx);
    test.dimensionText = std::to_string(test_.dimension);
    test.fileName = test.fileNotepad = test.openTest = test.inner = true;
}

void Workbench::showEvaluation(bool fresh) {
    view_.grids.showActualOutputs = true;
    view_.grids.freshActualOutputs = fresh;
    view_.test.counters = evaluation_->labels;
}

const PanelView& Workbench::evaluatePnn() {
    beginStep();
    TestPanelView& test = view_.test;
    try {
        evaluation_ = runPnnEvaluation(network_, test_, decimal_);
    } catch (const std::bad_alloc&) {
        // The last run stays as it was shown.
        view_.notices.push_back({kEvaluationMemory, true});
        return view_;
    }
    if (evaluation_) {
        test.results = true;
        showEvaluation(true);
    }
    test.evaluatePnn = false;
    test.openTest = test.pnnCaptions = test.inner = true;
    test.cutoffBars = test.snnCaptions = test.outputsPicture = false;
    return view_;
}

const PanelView& Workbench::evaluateSnn() {
    beginStep();
    TestPanelView& test = view_.test;
    try {
        evaluation_ = runSnnEvaluation(network_, test_, decimal_);
    } catch (const std::bad_alloc&) {
        view_.notices.push_back({kEvaluationMemory, true});
        return view_;
    }
    test.cutoff1Bar = kInitialCutoff1;
    test.cutoff0Bar = kInitialCutoff0;
    if (evaluation_) {
        test.cutoff1Labels = evaluation_->cutoff1Labels;
        test.cutoff0Labels = evaluation_->cutoff0Labels;
        showEvaluation(true);
    }
    test.outputsPicture = evaluation_.has_value();
    view_.grids.outputColumn = OutputColumn::Snn;
    view_.grids.scroll = TestGridScroll::BeforeLastColumn;
    test.evaluateSnn = false;
    test.openTest = test.results = test.inner = test.snnCaptions = test.cutoffBars = true;
    test.pnnCaptions = false;
    return view_;
}

const PanelView& Workbench::moveCutoff1(int value) { return moveCutoff(true, value); }

const PanelView& Workbench::moveCutoff0(int value) { return moveCutoff(false, value); }

const PanelView& Workbench::moveCutoff(bool cutoff1, int value) {
    beginStep();
    if (!evaluation_ || evaluation_->kind != NetworkKind::SNN) return view_;
    // Recounted on a copy, so that a failure leaves the shown run whole.
    try {
        EvaluationRun run = *evaluation_;
        if (cutoff1)
            view_.test.cutoff1Bar = lumora::moveCutoff1(run, test_, value, decimal_);
        else
            view_.test.cutoff0Bar = lumora::moveCutoff0(run, test_, value, decimal_);
        *evaluation_ = std::move(run);
    } catch (const std::bad_alloc&) {
        view_.notices.push_back({kEvaluationMemory, true});
        return view_;
    }
    view_.test.cutoff1Labels = evaluation_->cutoff1Labels;
    view_.test.cutoff0Labels = evaluation_->cutoff0Labels;
    showEvaluation(false);
    view_.test.results = true;
    return view_;
}

float Workbench::cutoff1() const {
    return evaluation_ && evaluation_->kind == NetworkKind::SNN ? evaluation_->cutoff1 : kStartCutoff1;
}

float Workbench::cutoff0() const {
    return evaluation_ && evaluation_->kind == NetworkKind::SNN ? evaluation_->cutoff0 : kStartCutoff0;
}

std::optional<NetworkPictureSubject> Workbench::networkPictureSubject() const {
    if (!view_.build.picture) return std::nullopt;
    NetworkPictureSubject subject;
    subject.network = &network_;
    subject.networkName = pathText(std::filesystem::path(networkFile_).filename());
    const auto drawOver = [&subject](const VectorSet& set, const std::string& file) {
        subject.vectors = &set;
        subject.vectorsName = pathText(std::filesystem::path(file).filename());
    };
    if (build_) {
        subject.build = build_;
        drawOver(training_, trainingFile_);
    } else if (testLoaded_ && test_.dimension == 2) {
        drawOver(test_, testFile_);
    } else if (training_.dimension == 2) {
        drawOver(training_, trainingFile_);
    }
    return subject;
}

bool Workbench::builtNetworkOutOfDate() const {
    return build_.has_value() && inputDimension() == 2 && !view_.build.inner && !view_.build.wait;
}

const PanelView& Workbench::saveEvaluation(const std::filesystem::path& path, const GridTexts& grid) {
    beginStep();
    if (!WriteEvaFile(path, grid)) view_.notices.push_back({kEvaSaveFailed, true});
    return view_;
}

}  // namespace lumora
