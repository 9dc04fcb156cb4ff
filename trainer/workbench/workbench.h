// The main window's state and rules in plain code: the training set with
// its selection and strips, the current network with its kind and gains,
// the test set and the last evaluation with its cutoffs.  Each operation
// changes that state; what the panels show is derived from it in one place
// (viewOf), so that each visibility rule is read once.  The window forwards
// its events here and displays `view()`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "binding/built_network.h"
#include "binding/engine_binding.h"
#include "common/grid_texts.h"
#include "common/number_format.h"
#include "data/training_selection.h"
#include "data/vector_set.h"
#include "evaluation/evaluation_run.h"
#include "weights/layer_gains.h"
#include "weights/network_weights.h"
#include "workbench/panel_view.h"

namespace lumora {

// What the network picture is drawn from: the current network over the
// 1-vecs and 0-vecs of its plane.
struct NetworkPictureSubject {
    const NetworkWeights* network = nullptr;
    // Null when no vectors of dimension 2 are loaded: the picture then has
    // nothing to be drawn over.
    const VectorSet* vectors = nullptr;
    std::optional<BuildOfNetwork> build;  // for a network built in this session
    std::string networkName;              // the files' names, without folders
    std::string vectorsName;
};

class Workbench {
public:
    Workbench(DecimalSymbol decimal, GroupingSymbol grouping);

    const PanelView& view() const { return view_; }

    // ---- Data panel ----
    // Before the file dialog: the panel's inside hides.
    const PanelView& beginOpenTraining();
    // The dialog was cancelled: a loaded set shows again.
    const PanelView& cancelOpenTraining();
    // Reads a vpo file as the training set.  A file that cannot be read
    // leaves the previous set, its selection and its names in force.
    const PanelView& openTraining(const std::filesystem::path& path);
    // A move of a count bar; the other kind gives way when needed.
    const PanelView& selectOnes(int value);
    const PanelView& selectZeros(int value);
    // A move of a strip bar, in thousandths.
    const PanelView& setStrip1(int thousandths);
    const PanelView& setStrip0(int thousandths);
    // What Build hands to the engine.
    BuildRequest buildRequest() const;

    // ---- Build panel ----
    // The wait state, shown while the engine works.
    const PanelView& beginBuild();
    // The engine's result, or why the engine could not be loaded.
    const PanelView& finishBuild(const BuildOutcome& outcome, const std::string& libraryProblem = {});
    const PanelView& setAdjust(int value);
    // Writes the current network; a failure says so and keeps the old file.
    const PanelView& saveNetwork(const std::filesystem::path& path);
    const PanelView& saveAdjustedNetwork(const std::filesystem::path& path);
    const PanelView& openNetwork(const std::filesystem::path& path, NetworkKind kind);
    // The names the save dialogs start from.
    std::string networkCaption() const { return networkCaption_; }
    std::string proposedSgmName() const;
    std::string proposedEvaName() const;

    // ---- Test panel ----
    const PanelView& openTest(const std::filesystem::path& path);
    const PanelView& evaluatePnn();
    const PanelView& evaluateSnn();
    // A user's move of a cutoff bar (SNN runs only).
    const PanelView& moveCutoff1(int value);
    const PanelView& moveCutoff0(int value);
    const PanelView& saveEvaluation(const std::filesystem::path& path, const GridTexts& grid);

    // ---- Pictures ----
    // While "Picture" shows: the current network and what to draw it over.
    // A built network is drawn over its training set, an opened one over
    // the test set, or else over the training set read last, when either
    // has dimension 2.
    std::optional<NetworkPictureSubject> networkPictureSubject() const;
    // A network of input dimension 2 built here and put away since by a
    // changed selection, strips or training set, until the next Build.
    bool builtNetworkOutOfDate() const;

    // A message of a step that the window does itself (its dialogs).
    const PanelView& notify(std::string text, bool warning);

    // ---- State ----
    const VectorSet& trainingSet() const { return training_; }
    bool trainingSetLoaded() const { return trainingLoaded_; }
    const Selection& selection() const { return selection_; }
    const NetworkWeights& network() const { return network_; }
    const LayerGains& layerGains() const { return gains_; }
    NetworkKind networkKind() const { return kind_; }
    std::int16_t inputDimension() const;
    bool networkOnDisk() const { return networkOnDisk_; }
    const VectorSet& testSet() const { return test_; }
    bool testSetLoaded() const { return testLoaded_; }
    const std::optional<EvaluationRun>& evaluation() const { return evaluation_; }
    // The cutoffs of the last SNN run as the user moved them; the start
    // values before any.
    float cutoff1() const;
    float cutoff0() const;
    // The files behind the three file-name captions; empty for none.
    const std::string& trainingFile() const { return trainingFile_; }
    const std::string& networkFile() const { return networkFile_; }
    const std::string& testFile() const { return testFile_; }

private:
    // How far the build of the loaded training set has come.
    enum class BuildStage {
        None,      // nothing to build (no training set, or a network opened)
        Offered,   // Build waits for the user
        Waiting,   // the engine works
        Finished,  // the engine has answered; a change offers Build again
    };

    // What the panels show, from the state alone.
    PanelView viewOf() const;
    DataPanelView dataViewOf() const;
    BuildPanelView buildViewOf() const;
    TestPanelView testViewOf() const;

    // A step starts without the last one's notices and grid updates, and
    // ends with the view of the state it left.
    void beginStep();
    const PanelView& endStep();
    void notice(std::string text, bool warning) { notices_.push_back({std::move(text), warning}); }

    // A change of the selection or strips: a network built before is stale.
    void invalidateNetwork();
    // A count bar's move, by the rule of that bar's kind.
    using SelectionRule = Selection (*)(Selection, SelectionLimits, std::int16_t);
    const PanelView& moveCountBar(SelectionRule rule, int value);
    const PanelView& moveStripBar(std::int16_t& strip, int thousandths);
    const PanelView& moveCutoff(bool cutoff1, int value);
    void setNetworkFile(const std::string& name, bool shownWithBlank);
    bool hasNetwork() const { return network_.layer(1).cols > 0; }
    bool testInView() const { return testLoaded_ && !testHidden_; }
    bool snnRunShown() const { return evaluation_ && evaluation_->kind == NetworkKind::SNN; }

    DecimalSymbol decimal_;
    GroupingSymbol grouping_;
    PanelView view_;
    std::vector<Notice> notices_;
    GridUpdates grids_;

    // ---- Data panel ----
    VectorSet training_;
    bool trainingLoaded_ = false;
    SelectionLimits limits_;
    Selection selection_;
    std::int16_t strip1_ = kDefaultStrip1Thousandths;
    std::int16_t strip0_ = kDefaultStrip0Thousandths;
    std::string trainingFile_;  // empty until a training set was read
    // From the file dialog on, until a set is read or the dialog cancelled.
    bool dataHidden_ = false;

    // ---- Build panel ----
    BuildStage buildStage_ = BuildStage::None;
    NetworkWeights network_;
    LayerGains gains_;
    NetworkKind kind_ = NetworkKind::PNN;
    bool networkOnDisk_ = false;
    std::string networkFile_;
    std::string networkCaption_;
    // The network's grids and commands show: it was built or opened, and
    // nothing made it stale since.
    bool networkShown_ = false;
    // The network was built or opened after the training set was read:
    // test sets can be opened for it.
    bool networkForTests_ = false;
    // The selection, strips and dmin of the built network; none for an
    // opened one.
    std::optional<BuildOfNetwork> build_;
    std::string durationText_;
    std::int16_t adjustValue_ = kInitialAdjustValue;
    std::string adjustText_ = kInitialAdjustLabel;

    // ---- Test panel ----
    VectorSet test_;
    bool testLoaded_ = false;
    // A network or training set of another dimension came after the test set.
    bool testHidden_ = false;
    std::string testFile_;
    // The test set waits for the current network's evaluation.
    bool evaluationDue_ = false;
    std::optional<EvaluationRun> evaluation_;
    // The counters are those of the current network on the test set shown.
    bool resultsCurrent_ = false;
    // The row captions are those of the last run's kind.
    std::optional<NetworkKind> lastRunKind_;
    std::int16_t cutoff1Bar_ = kInitialCutoff1;
    std::int16_t cutoff0Bar_ = kInitialCutoff0;
};

}  // namespace lumora
