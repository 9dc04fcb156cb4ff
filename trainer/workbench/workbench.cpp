#include "workbench/workbench.h"

#include <new>
#include <string>

#include "binding/build_failure.h"
#include "binding/built_network.h"
#include "common/number_text.h"
#include "common/path_text.h"
#include "common/replace_text.h"
#include "data/vpo_reader.h"
#include "vocabulary/limits.h"
#include "evaluation/eva_file.h"
#include "evaluation/saved_precision.h"
#include "weights/network_file_name.h"
#include "weights/weight_reader.h"
#include "weights/weight_writer.h"

namespace lumora {
namespace {

constexpr char kWaitText[] = "CPU fully engaged. Please wait a few minutes";
constexpr char kSaveFailed[] = "Could not save the network file.";
constexpr char kEvaSaveFailed[] = "Could not save eva file";
constexpr char kEvaluationMemory[] = "Not enough memory to evaluate the network.";


// The evaluation cutoffs at start: a 1-vec succeeds at or above the first,
// a 0-vec at or below the second.
constexpr float kStartCutoff1 = 0.90f;
constexpr float kStartCutoff0 = 0.10f;

std::string stripText(int thousandths, DecimalSymbol decimal) {
    return formatStripWidth(stripWidth(static_cast<std::int16_t>(thousandths)), decimal);
}

}  // namespace

Workbench::Workbench(DecimalSymbol decimal, GroupingSymbol grouping) : decimal_(decimal), grouping_(grouping) {
    view_ = viewOf();
}

// ---- The view of the state -------------------------------------------------

PanelView Workbench::viewOf() const { return {dataViewOf(), buildViewOf(), testViewOf(), grids_, notices_}; }

DataPanelView Workbench::dataViewOf() const {
    DataPanelView data;
    data.inner = trainingLoaded_ && !dataHidden_;
    data.strip1 = strip1_;
    data.strip0 = strip0_;
    data.strip1Text = stripText(strip1_, decimal_);
    data.strip0Text = stripText(strip0_, decimal_);
    if (trainingFile_.empty()) return data;
    // The set read last stays on show, loaded or not.
    data.fileName = data.fileNotepad = data.counts = true;
    data.fileCaption = trainingFile_ + ' ';
    data.rowsText = std::to_string(training_.numEx + training_.numXx) + ' ';
    data.dimensionText = std::to_string(training_.dimension);
    data.maxOnes = limits_.maxOnes;
    data.maxZeros = limits_.maxZeros;
    data.ones = selection_.ones;
    data.zeros = selection_.zeros;
    data.onesText = std::to_string(selection_.ones);
    data.zerosText = std::to_string(selection_.zeros);
    return data;
}

BuildPanelView Workbench::buildViewOf() const {
    BuildPanelView build;
    // Build needs a training set: without one there is nothing to hand on.
    build.build = buildStage_ == BuildStage::Offered && trainingLoaded_;
    build.wait = buildStage_ == BuildStage::Waiting;
    if (build.wait) build.waitText = kWaitText;
    build.inner = build.saveHvs = networkShown_;
    build.picture = networkShown_ && inputDimension() == 2;
    // Only a network built here has a build time and the gains for an sgm.
    build.duration = build.adjust = build.saveSgm = networkShown_ && build_.has_value();
    build.durationText = durationText_;
    build.fileName = hasNetwork();
    build.fileNotepad = hasNetwork() && networkOnDisk_;
    build.fileCaption = networkCaption_;
    if (hasNetwork()) {
        for (int k = 1; k <= 3; ++k)
            build.layerRowsTexts[static_cast<std::size_t>(k - 1)] = std::to_string(network_.layer(k).rows);
    }
    build.adjustValue = adjustValue_;
    build.adjustText = adjustText_;
    return build;
}

TestPanelView Workbench::testViewOf() const {
    TestPanelView test;
    test.openTest = networkForTests_;
    test.inner = testInView();
    test.fileName = test.fileNotepad = testLoaded_;
    if (testLoaded_) {
        test.fileCaption = testFile_ + ' ';
        test.rowsText = std::to_string(test_.numEx + test_.numXx);
        test.dimensionText = std::to_string(test_.dimension);
    }
    const bool due = evaluationDue_ && testInView();
    test.evaluatePnn = due && kind_ == NetworkKind::PNN;
    test.evaluateSnn = due && kind_ == NetworkKind::SNN;
    test.results = resultsCurrent_ && evaluation_.has_value();
    test.outputsPicture = test.results && snnRunShown();
    // The captions and cutoff bars lie in the counters' frame: they show
    // with it, in the kind of the run they were made for.
    test.pnnCaptions = lastRunKind_ == NetworkKind::PNN;
    test.snnCaptions = test.cutoffBars = lastRunKind_ == NetworkKind::SNN;
    test.cutoff1Bar = cutoff1Bar_;
    test.cutoff0Bar = cutoff0Bar_;
    if (evaluation_) test.counters = evaluation_->labels;
    if (snnRunShown()) {
        test.cutoff1Labels = evaluation_->cutoff1Labels;
        test.cutoff0Labels = evaluation_->cutoff0Labels;
    }
    return test;
}

void Workbench::beginStep() {
    notices_.clear();
    grids_ = {};
}

const PanelView& Workbench::endStep() {
    view_ = viewOf();
    return view_;
}

const PanelView& Workbench::notify(std::string text, bool warning) {
    beginStep();
    notice(std::move(text), warning);
    return endStep();
}

// ---- Data panel ------------------------------------------------------------

const PanelView& Workbench::beginOpenTraining() {
    beginStep();
    dataHidden_ = true;
    return endStep();
}

const PanelView& Workbench::cancelOpenTraining() {
    beginStep();
    dataHidden_ = false;
    return endStep();
}

const PanelView& Workbench::openTraining(const std::filesystem::path& path) {
    beginStep();
    VectorSetLoad load = readTrainingSet(path, decimal_, grouping_);
    if (!load.loaded()) {
        // The inner panel stays hidden, over the set loaded before.
        for (auto& message : load.messages) notice(std::move(message.text), message.warning);
        return endStep();
    }
    const std::string name = path.string();
    if (load.rowsNotRead) notice(rowsNotReadMessage(name), false);
    training_ = std::move(*load.set);
    trainingFile_ = name;
    limits_ = ComputeSelectionLimits(training_.numEx, training_.numXx);
    selection_ = ComputeDefaultSelection(training_.numEx, training_.numXx);
    trainingLoaded_ = true;
    dataHidden_ = false;
    grids_.fillData = true;
    setNetworkFile(proposedNetworkName(name), false);
    networkShown_ = networkForTests_ = false;
    buildStage_ = BuildStage::Offered;
    if (testLoaded_) {
        resultsCurrent_ = evaluationDue_ = false;
        if (test_.dimension != training_.dimension) {
            // The test set stays loaded for a network of its own dimension.
            testHidden_ = true;
        } else {
            grids_.outputColumn = OutputColumn::Pnn;
            grids_.clearActualOutputs = true;
        }
    }
    // The strips start again from their defaults; a change of them makes a
    // network built before stale.
    if (strip1_ != kDefaultStrip1Thousandths || strip0_ != kDefaultStrip0Thousandths) invalidateNetwork();
    strip1_ = kDefaultStrip1Thousandths;
    strip0_ = kDefaultStrip0Thousandths;
    return endStep();
}

const PanelView& Workbench::selectOnes(int value) { return moveCountBar(SelectOnes, value); }

const PanelView& Workbench::selectZeros(int value) { return moveCountBar(SelectZeros, value); }

const PanelView& Workbench::moveCountBar(SelectionRule rule, int value) {
    beginStep();
    if (!trainingLoaded_) return endStep();
    grids_.selectionBefore = selection_;
    selection_ = rule(selection_, limits_, static_cast<std::int16_t>(value));
    grids_.markSelection = true;
    invalidateNetwork();
    return endStep();
}

const PanelView& Workbench::setStrip1(int thousandths) { return moveStripBar(strip1_, thousandths); }

const PanelView& Workbench::setStrip0(int thousandths) { return moveStripBar(strip0_, thousandths); }

const PanelView& Workbench::moveStripBar(std::int16_t& strip, int thousandths) {
    beginStep();
    strip = static_cast<std::int16_t>(thousandths);
    invalidateNetwork();
    return endStep();
}

void Workbench::invalidateNetwork() {
    // The network stays in memory; only its display and commands go.
    networkShown_ = false;
    buildStage_ = BuildStage::Offered;
    evaluationDue_ = resultsCurrent_ = false;
    if (testLoaded_) grids_.clearActualOutputs = true;
}

BuildRequest Workbench::buildRequest() const {
    return {training_.dimension, selection_.ones,  selection_.zeros,    stripWidth(strip1_),
            stripWidth(strip0_), training_.ex.data(), training_.xx.data()};
}

// ---- Build panel -----------------------------------------------------------

const PanelView& Workbench::beginBuild() {
    beginStep();
    networkShown_ = false;
    buildStage_ = BuildStage::Waiting;
    durationText_.clear();
    return endStep();
}

const PanelView& Workbench::finishBuild(const BuildOutcome& outcome, const std::string& libraryProblem) {
    beginStep();
    buildStage_ = BuildStage::Finished;
    if (!libraryProblem.empty()) {
        // Nothing is wrong with the data: Build can be tried again once the
        // engine is in place.
        buildStage_ = BuildStage::Offered;
        notice(libraryProblem, false);
        return endStep();
    }
    if (outcome.result != LUMORA_OK) {
        notice(buildErrorMessage(outcome.result), false);
        return endStep();
    }
    // The new network first: the E bar's return to its start sets g3 from
    // the new second layer when the bar had moved.
    network_ = networkFromBuild(outcome);
    gains_ = gainsFromBuild(outcome);
    adjustText_ = kInitialAdjustLabel;
    if (adjustValue_ != kInitialAdjustValue) {
        adjustValue_ = kInitialAdjustValue;
        adjustText_ = SetAdjustError(gains_, kInitialAdjustValue, network_.layer(2).rows);
    }
    networkOnDisk_ = false;
    kind_ = NetworkKind::PNN;
    // The window stays disabled while the engine works: the selection and
    // strips are still those it was given.
    build_ = BuildOfNetwork{selection_, stripWidth(strip1_), stripWidth(strip0_), outcome.dmin};
    grids_.fillLayers = true;
    durationText_ = buildTimeText(outcome);
    networkShown_ = networkForTests_ = true;
    dataHidden_ = false;
    setNetworkFile(proposedNetworkName(trainingFile_), true);
    evaluationDue_ = testLoaded_;
    resultsCurrent_ = false;
    return endStep();
}

const PanelView& Workbench::setAdjust(int value) {
    beginStep();
    adjustValue_ = static_cast<std::int16_t>(value);
    adjustText_ = SetAdjustError(gains_, adjustValue_, network_.layer(2).rows);
    return endStep();
}

void Workbench::setNetworkFile(const std::string& name, bool shownWithBlank) {
    networkFile_ = name;
    networkCaption_ = shownWithBlank ? name + ' ' : name;
}

namespace {

// After a save: a network built from vectors closer than the file's four
// decimals can hold answers them otherwise once read back.  The file stays
// as the format makes it; the user is told.
void warnOfLostAnswers(std::vector<Notice>& notices, const std::optional<BuildOfNetwork>& build,
                       const VectorSet& training, const std::filesystem::path& path, const NetworkWeights& inMemory,
                       std::string_view fileText, NetworkKind kind, DecimalSymbol decimal) {
    if (!build || training.dimension != inMemory.inputDimension()) return;
    const auto answers = compareSavedAnswers(inMemory, fileText, kind, training, build->selection, decimal);
    if (answers.changes()) notices.push_back({savedPrecisionWarning(answers, path.string()), true});
}

}  // namespace

const PanelView& Workbench::saveNetwork(const std::filesystem::path& path) {
    beginStep();
    if (!GuardarArchivoMatrices(path, network_, decimal_)) {
        // The previous file, if any, is untouched: the user must know that
        // this network was not saved.
        notice(kSaveFailed, true);
        return endStep();
    }
    networkOnDisk_ = true;
    setNetworkFile(path.string(), false);
    warnOfLostAnswers(notices_, build_, training_, path, network_, hvsFileText(network_, decimal_),
                      NetworkKind::PNN, decimal_);
    return endStep();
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
        notice(std::move(text), true);
        return endStep();
    }
    warnOfLostAnswers(notices_, build_, training_, path, scaledNetwork(network_, gains_),
                      sgmFileText(network_, gains_, decimal_), NetworkKind::SNN, decimal_);
    return endStep();
}

std::string Workbench::proposedSgmName() const {
    std::string name = networkCaption_;
    ReplaceExtension(name, ".hvs", ".sgm");
    return name;
}

std::string Workbench::proposedEvaName() const { return StripExtension(networkCaption_) + ".eva"; }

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
        notice(std::move(load.message), true);
        return endStep();
    }
    network_ = std::move(*load.network);
    kind_ = kind;
    // No build context remains: no sgm can be written from an opened
    // network, and the count bars rest until the next training set.
    build_.reset();
    grids_.fillLayers = true;
    grids_.outputColumn = kind == NetworkKind::PNN ? OutputColumn::Pnn : OutputColumn::Snn;
    networkShown_ = networkForTests_ = true;
    buildStage_ = BuildStage::None;
    resultsCurrent_ = false;
    trainingLoaded_ = false;
    durationText_.clear();
    setNetworkFile(path.string(), true);
    networkOnDisk_ = true;
    if (testLoaded_) {
        evaluationDue_ = test_.dimension == inputDimension();
        if (evaluationDue_)
            grids_.clearActualOutputs = true;
        else
            testHidden_ = true;
    }
    return endStep();
}

std::int16_t Workbench::inputDimension() const {
    return network_.layer(1).cols > 0 ? network_.inputDimension() : std::int16_t{0};
}

// ---- Test panel ------------------------------------------------------------

const PanelView& Workbench::openTest(const std::filesystem::path& path) {
    beginStep();
    VectorSetLoad load = readTestSet(path, decimal_, grouping_, inputDimension());
    if (!load.loaded()) {
        for (auto& message : load.messages) notice(std::move(message.text), message.warning);
        return endStep();
    }
    if (load.rowsNotRead) notice(rowsNotReadMessage(path.string()), false);
    test_ = std::move(*load.set);
    testLoaded_ = true;
    testHidden_ = false;
    testFile_ = path.string();
    evaluation_.reset();
    evaluationDue_ = true;
    resultsCurrent_ = false;
    const bool pnn = kind_ == NetworkKind::PNN;
    if (!pnn) {
        cutoff1Bar_ = kInitialCutoff1;
        cutoff0Bar_ = kInitialCutoff0;
    }
    grids_.fillTest = true;
    grids_.outputColumn = pnn ? OutputColumn::Pnn : OutputColumn::Snn;
    grids_.scroll = TestGridScroll::LastColumn;
    return endStep();
}

const PanelView& Workbench::evaluatePnn() {
    beginStep();
    try {
        evaluation_ = runPnnEvaluation(network_, test_, decimal_);
    } catch (const std::bad_alloc&) {
        // The last run stays as it was shown.
        notice(kEvaluationMemory, true);
        return endStep();
    }
    evaluationDue_ = false;
    lastRunKind_ = NetworkKind::PNN;
    resultsCurrent_ = evaluation_.has_value();
    grids_.showActualOutputs = grids_.freshActualOutputs = evaluation_.has_value();
    return endStep();
}

const PanelView& Workbench::evaluateSnn() {
    beginStep();
    try {
        evaluation_ = runSnnEvaluation(network_, test_, decimal_);
    } catch (const std::bad_alloc&) {
        notice(kEvaluationMemory, true);
        return endStep();
    }
    // Each run starts from the cutoffs' start values.
    cutoff1Bar_ = kInitialCutoff1;
    cutoff0Bar_ = kInitialCutoff0;
    evaluationDue_ = false;
    lastRunKind_ = NetworkKind::SNN;
    resultsCurrent_ = evaluation_.has_value();
    grids_.showActualOutputs = grids_.freshActualOutputs = evaluation_.has_value();
    grids_.outputColumn = OutputColumn::Snn;
    grids_.scroll = TestGridScroll::BeforeLastColumn;
    return endStep();
}

const PanelView& Workbench::moveCutoff1(int value) { return moveCutoff(true, value); }

const PanelView& Workbench::moveCutoff0(int value) { return moveCutoff(false, value); }

const PanelView& Workbench::moveCutoff(bool cutoff1, int value) {
    beginStep();
    if (!snnRunShown()) return endStep();
    // Recounted on a copy, so that a failure leaves the shown run whole.
    try {
        EvaluationRun run = *evaluation_;
        if (cutoff1)
            cutoff1Bar_ = lumora::moveCutoff1(run, test_, value, decimal_);
        else
            cutoff0Bar_ = lumora::moveCutoff0(run, test_, value, decimal_);
        *evaluation_ = std::move(run);
    } catch (const std::bad_alloc&) {
        notice(kEvaluationMemory, true);
        return endStep();
    }
    grids_.showActualOutputs = true;
    resultsCurrent_ = true;
    return endStep();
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
    if (!WriteEvaFile(path, grid)) notice(kEvaSaveFailed, true);
    return endStep();
}

}  // namespace lumora
