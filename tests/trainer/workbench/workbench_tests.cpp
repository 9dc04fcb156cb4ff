// The work panels' rules without a window: what each sequence of steps
// leaves visible, and the texts the panels show.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/network_fixtures.h"
#include "support/temp_folder.h"
#include "support/vpo_text.h"
#include "weights/weight_writer.h"
#include "workbench/workbench.h"

namespace lumora {
namespace {

using lumora::testing::TempFolder;
using lumora::testing::vpoText;
using lumora::testing::xorNetwork;

// The names of the controls a view shows.
std::set<std::string> shown(const PanelView& view) {
    // Each true flag adds its control's name, so a failed comparison prints readable names instead
    // of a row of booleans. The flags are taken as they stand: a control counts as shown even
    // while the frame around it is hidden. A flag with no line here goes unnoticed by the
    // visibility tests, so a new control needs its own entry.
    std::set<std::string> names;
    const auto add = [&](bool visible, const char* name) {
        if (visible) names.insert(name);
    };
    const DataPanelView& d = view.data;
    add(d.inner, "data.inner");
    add(d.fileName, "data.fileName");
    add(d.fileNotepad, "data.fileNotepad");
    add(d.counts, "data.counts");
    const BuildPanelView& b = view.build;
    add(b.inner, "build.inner");
    add(b.build, "build.build");
    add(b.wait, "build.wait");
    add(b.duration, "build.duration");
    add(b.saveHvs, "build.saveHvs");
    add(b.picture, "build.picture");
    add(b.adjust, "build.adjust");
    add(b.saveSgm, "build.saveSgm");
    add(b.fileName, "build.fileName");
    add(b.fileNotepad, "build.fileNotepad");
    const TestPanelView& t = view.test;
    add(t.openTest, "test.openTest");
    add(t.inner, "test.inner");
    add(t.fileName, "test.fileName");
    add(t.fileNotepad, "test.fileNotepad");
    add(t.evaluatePnn, "test.evaluatePnn");
    add(t.evaluateSnn, "test.evaluateSnn");
    add(t.results, "test.results");
    add(t.cutoffBars, "test.cutoffBars");
    add(t.pnnCaptions, "test.pnnCaptions");
    add(t.snnCaptions, "test.snnCaptions");
    add(t.outputsPicture, "test.outputsPicture");
    return names;
}

// The engine's answer for the XOR network.
BuildOutcome xorBuild() {
    // Does the reverse of networkFromBuild: shapes and values go layer by layer from the network
    // into the outcome. Hours and minutes keep their defaults, and the 3 seconds appear in the
    // duration text as 4s, because buildTimeText adds one.
    const NetworkWeights network = xorNetwork();
    BuildOutcome outcome;
    outcome.result = LUMORA_OK;
    for (std::size_t k = 0; k < 3; ++k) {
        outcome.shapes[k] = {network.layers[k].rows, network.layers[k].cols};
        outcome.layers[k] = network.layers[k].values;
    }
    outcome.g1 = outcome.g2 = outcome.g3 = 2;
    outcome.seconds = 3;
    return outcome;
}

// Files in a temporary folder: a 2-D training set, test sets of dimension
// 2 and 3, and the XOR network as hvs and sgm files.
struct Files {
    // Must stay the first member: the initialisers below call folder.write, and members are
    // initialised in the order of their declaration. For the same reason it is destroyed last,
    // after the paths that point into it.
    TempFolder folder;
    std::filesystem::path training = folder.write("xor.vpo", vpoText(2, 2));
    std::filesystem::path test = folder.write("test.vpo", vpoText(2, 2));
    std::filesystem::path test3 = folder.write("test3.vpo", vpoText(2, 2, 3));
    std::filesystem::path training3 = folder.write("three.vpo", vpoText(2, 2, 3));
    std::filesystem::path hvs = folder.write("xor.hvs", hvsFileText(xorNetwork(), DecimalSymbol::Point));
    // Holds the same text as the hvs file. The tests tell the two apart by the NetworkKind they
    // pass to openNetwork, so a difference in what is visible comes from the kind and not from the
    // weights.
    std::filesystem::path sgm = folder.write("xor.sgm", hvsFileText(xorNetwork(), DecimalSymbol::Point));
    // One hyperplane over three inputs.
    std::filesystem::path hvs3 = folder.write(
        "three.hvs", hvsFileText(lumora::testing::networkOf(lumora::testing::layerOf(1, 4, {-1, 1, 1, 1}),
                                                            lumora::testing::layerOf(1, 2, {-0.5f, 1}),
                                                            lumora::testing::layerOf(1, 2, {-0.5f, 1})),
                                 DecimalSymbol::Point));
};

// GoogleTest constructs the fixture anew for each test and each parameter, so every sequence
// starts with an empty workbench and its own folder, and files written by one test cannot reach
// another. The decimal point given to the workbench matches the one the weight files are written
// with.
class WorkbenchTest : public ::testing::Test {
protected:
    Files files;
    Workbench bench{DecimalSymbol::Point, GroupingSymbol::Comma};
};

// One row of the table below: steps to run on a fresh workbench and the complete set of names they
// must leave visible. The name becomes part of the test's name, so it must be unique and made of
// letters and digits.
struct Sequence {
    const char* name;
    std::function<void(Workbench&, const Files&)> steps;
    std::set<std::string> visible;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name when a
// case fails; without it the message would show the raw bytes of the struct.
void PrintTo(const Sequence& sequence, std::ostream* out) { *out << sequence.name; }

// Adds the parameter to the plain fixture, so the table's sequences and the single tests below
// work on the same files and the same workbench settings.
class WorkbenchVisibility : public WorkbenchTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(WorkbenchVisibility, ShowsWhatTheStepsLeave) {
    GetParam().steps(bench, files);
    // The sets must be equal: a control that stays visible by mistake fails the test just as a
    // missing one does.
    EXPECT_EQ(shown(bench.view()), GetParam().visible);
}

using S = std::set<std::string>;
const S kTraining{"data.inner", "data.fileName", "data.fileNotepad", "data.counts", "build.build"};
// Build is gone because the network is up to date, and build.fileNotepad is missing because the
// network has only a proposed name so far; saving it as an hvs file brings that button.
const S kBuilt{"data.inner",   "data.fileName", "data.fileNotepad", "data.counts",  "build.inner",  "build.duration",
               "build.saveHvs", "build.picture", "build.adjust",  "build.saveSgm", "build.fileName",
               "test.openTest"};
// The XOR network has input dimension 2: its picture can be drawn.
const S kHvsOpened{"build.inner", "build.saveHvs", "build.picture", "build.fileName", "build.fileNotepad",
                   "test.openTest"};
// The Evaluate button is not part of this set: once the run is done it is no longer offered, until
// a new test set or network makes the results out of date.
const S kSnnRun{"test.results", "test.snnCaptions", "test.cutoffBars", "test.outputsPicture"};
const S kTestShown{"test.inner", "test.fileName", "test.fileNotepad"};

// Takes the base by value, so the shared constants stay as they are and calls can be nested. A
// name that is already present is simply kept.
S with(S base, const S& more) {
    base.insert(more.begin(), more.end());
    return base;
}
// Names that the base does not hold are ignored, so a misspelt name here removes nothing and shows
// up only as a failed comparison.
S without(S base, const S& less) {
    for (const auto& name : less) base.erase(name);
    return base;
}

// Most expected sets are written as a known state plus or minus a few names, so a row shows what
// its last step changes. When a constant above changes, every row built on it changes too.
INSTANTIATE_TEST_SUITE_P(
    Steps, WorkbenchVisibility,
    ::testing::Values(
        Sequence{"Start", [](Workbench&, const Files&) {}, {}},
        Sequence{"TrainingOpened", [](Workbench& w, const Files& f) { w.openTraining(f.training); }, kTraining},
        Sequence{"DialogBeforeTheFirstLoad", [](Workbench& w, const Files&) { w.beginOpenTraining(); }, {}},
        // Build needs a training set, whatever the strips do.
        Sequence{"StripMovedWithoutATrainingSet", [](Workbench& w, const Files&) { w.setStrip1(400); }, {}},
        Sequence{"StripMovedAfterANetworkWasOpened",
                 [](Workbench& w, const Files& f) {
                     // Opening a network hides the training set's inner frame, and moving a strip
                     // afterwards does not bring it or Build back. The strip does hide the
                     // network's frame; the file names, their notepad buttons and the button for
                     // opening a test set remain.
                     w.openTraining(f.training);
                     w.openNetwork(f.hvs, NetworkKind::PNN);
                     w.setStrip0(250);
                 },
                 S{"data.fileName", "data.fileNotepad", "data.counts", "build.fileName", "build.fileNotepad",
                   "test.openTest"}},
        Sequence{"CancelledDialogShowsTheLoadedSetAgain",
                 [](Workbench& w, const Files& f) {
                     // The first load matters here: cancelling returns to the state of the loaded
                     // set, Build included, while the dialog row above starts with no set and so
                     // has nothing to show.
                     w.openTraining(f.training);
                     w.beginOpenTraining();
                     w.cancelOpenTraining();
                 },
                 kTraining},
        Sequence{"Waiting",
                 [](Workbench& w, const Files& f) {
                     // Between beginBuild and finishBuild the wait text takes the place of the
                     // Build button, so a second build cannot be started from the panel meanwhile.
                     // The training set's controls stay visible.
                     w.openTraining(f.training);
                     w.beginBuild();
                 },
                 without(with(kTraining, {"build.wait"}), {"build.build"})},
        Sequence{"Built",
                 [](Workbench& w, const Files& f) {
                     w.openTraining(f.training);
                     w.beginBuild();
                     w.finishBuild(xorBuild());
                 },
                 kBuilt},
        Sequence{"EngineMissingOffersBuildAgain",
                 [](Workbench& w, const Files& f) {
                     w.openTraining(f.training);
                     w.beginBuild();
                     // The second argument reports that the engine gave no answer at all. The
                     // panel then returns to the state before beginBuild with Build on offer,
                     // unlike the next row, where the engine did answer and refused the data.
                     w.finishBuild({}, "no engine");
                 },
                 kTraining},
        Sequence{"FailedBuildOffersNothing",
                 [](Workbench& w, const Files& f) {
                     w.openTraining(f.training);
                     w.beginBuild();
                     BuildOutcome failed;
                     // This result means that the engine ran and found the vectors contradictory.
                     // Build stays hidden after it, and the training set's other controls remain.
                     failed.result = LUMORA_INCONSISTENT;
                     w.finishBuild(failed);
                 },
                 without(kTraining, {"build.build"})},
        Sequence{"SelectionMovedAfterABuild",
                 [](Workbench& w, const Files& f) {
                     // finishBuild is called without beginBuild here and in several tests below;
                     // the workbench accepts that and reaches the same built state. Selecting 1
                     // vector instead of 2 then puts the network out of date: its frame hides and
                     // Build returns, while its file name and the button for opening a test set
                     // stay.
                     w.openTraining(f.training);
                     w.finishBuild(xorBuild());
                     w.selectOnes(1);
                 },
                 S{"data.inner", "data.fileName", "data.fileNotepad", "data.counts", "build.build",
                   "build.fileName", "test.openTest"}},
        Sequence{"StripMovedAfterABuild",
                 [](Workbench& w, const Files& f) {
                     w.openTraining(f.training);
                     w.finishBuild(xorBuild());
                     w.setStrip0(250);
                 },
                 S{"data.inner", "data.fileName", "data.fileNotepad", "data.counts", "build.build",
                   "build.fileName", "test.openTest"}},
        Sequence{"HvsOpened", [](Workbench& w, const Files& f) { w.openNetwork(f.hvs, NetworkKind::PNN); },
                 kHvsOpened},
        Sequence{"HvsOpenedOverABuild",
                 [](Workbench& w, const Files& f) {
                     // The opened file replaces the built network, so the controls that belong to
                     // a build go: the duration, Adjust and the saving of an sgm file. The
                     // training set keeps its file name and counts but loses its inner frame, and
                     // with it Build.
                     w.openTraining(f.training);
                     w.finishBuild(xorBuild());
                     w.openNetwork(f.hvs, NetworkKind::PNN);
                 },
                 with(kHvsOpened, {"data.fileName", "data.fileNotepad", "data.counts"})},
        // Evaluate SNN waits for a test set.
        Sequence{"SgmOpened", [](Workbench& w, const Files& f) { w.openNetwork(f.sgm, NetworkKind::SNN); },
                 kHvsOpened},
        Sequence{"TestOpenedForAnSnn",
                 [](Workbench& w, const Files& f) {
                     // The network comes before the test set in these rows because the button for
                     // opening a test set appears only with a network. The kind given here decides
                     // which of the two Evaluate buttons the test set brings.
                     w.openNetwork(f.sgm, NetworkKind::SNN);
                     w.openTest(f.test);
                 },
                 with(kHvsOpened, with(kTestShown, {"test.evaluateSnn"}))},
        Sequence{"TestOpenedForAPnn",
                 [](Workbench& w, const Files& f) {
                     w.openNetwork(f.hvs, NetworkKind::PNN);
                     w.openTest(f.test);
                 },
                 with(kHvsOpened, with(kTestShown, {"test.evaluatePnn"}))},
        Sequence{"PnnEvaluated",
                 [](Workbench& w, const Files& f) {
                     // A PNN run shows its results with its own captions but neither cutoff bars
                     // nor an outputs picture; those two belong to an SNN run.
                     w.openNetwork(f.hvs, NetworkKind::PNN);
                     w.openTest(f.test);
                     w.evaluatePnn();
                 },
                 with(kHvsOpened, with(kTestShown, {"test.results", "test.pnnCaptions"}))},
        Sequence{"SnnEvaluated",
                 [](Workbench& w, const Files& f) {
                     w.openNetwork(f.sgm, NetworkKind::SNN);
                     w.openTest(f.test);
                     w.evaluateSnn();
                 },
                 with(kHvsOpened, with(kTestShown, kSnnRun))},
        Sequence{"CutoffMovedKeepsTheOutputsPicture",
                 [](Workbench& w, const Files& f) {
                     // Expects exactly the set of SnnEvaluated: a moved cutoff changes the counts
                     // shown but makes nothing out of date, so no new run is asked for.
                     w.openNetwork(f.sgm, NetworkKind::SNN);
                     w.openTest(f.test);
                     w.evaluateSnn();
                     w.moveCutoff1(50);
                 },
                 with(kHvsOpened, with(kTestShown, kSnnRun))},
        Sequence{"NewTestSetHidesTheOutputsPicture",
                 [](Workbench& w, const Files& f) {
                     w.openNetwork(f.sgm, NetworkKind::SNN);
                     w.openTest(f.test);
                     w.evaluateSnn();
                     // Opening the same file again counts as a new test set: the results and the
                     // outputs picture go, and Evaluate SNN is offered again.
                     w.openTest(f.test);
                 },
                 // The counters' frame hides, and the SNN captions in it with it.
                 with(kHvsOpened, with(kTestShown, {"test.evaluateSnn", "test.snnCaptions", "test.cutoffBars"}))},
        Sequence{"NetworkOpenedAfterAnSnnRunHidesTheOutputsPicture",
                 [](Workbench& w, const Files& f) {
                     w.openNetwork(f.sgm, NetworkKind::SNN);
                     w.openTest(f.test);
                     w.evaluateSnn();
                     // The Evaluate button follows the new network's kind at once, while the
                     // caption and bar flags still carry the state of the last SNN run. They
                     // change only with the next evaluation.
                     w.openNetwork(f.hvs, NetworkKind::PNN);
                 },
                 with(kHvsOpened, with(kTestShown, {"test.evaluatePnn", "test.snnCaptions", "test.cutoffBars"}))},
        Sequence{"NetworkOfThreeInputsHasNoPicture",
                 [](Workbench& w, const Files& f) { w.openNetwork(f.hvs3, NetworkKind::PNN); },
                 without(kHvsOpened, {"build.picture"})},
        Sequence{"NetworkOfAnotherDimensionHidesTheTestSet",
                 [](Workbench& w, const Files& f) {
                     w.openNetwork(f.hvs, NetworkKind::PNN);
                     w.openTest(f.test);
                     // The test set has dimension 2 and the new network takes 3 inputs, so the two
                     // cannot be evaluated together: the test frame hides with its Evaluate
                     // button, and only the file name and its notepad button stay. The button for
                     // opening a matching test set remains.
                     w.openNetwork(f.hvs3, NetworkKind::PNN);
                 },
                 with(without(kHvsOpened, {"build.picture"}), {"test.fileName", "test.fileNotepad"})},
        Sequence{"TrainingOfAnotherDimensionHidesTheTestSet",
                 [](Workbench& w, const Files& f) {
                     w.openNetwork(f.hvs, NetworkKind::PNN);
                     w.openTest(f.test);
                     // Here the training set of dimension 3 conflicts with the test set of
                     // dimension 2. Opening it also ends the network's turn: its frame and the
                     // button for opening a test set hide, and Build takes over.
                     w.openTraining(f.training3);
                 },
                 with(kTraining, {"build.fileName", "build.fileNotepad", "test.fileName", "test.fileNotepad"})},
        Sequence{"TrainingOfTheTestDimensionKeepsTheTestSetInView",
                 [](Workbench& w, const Files& f) {
                     w.openNetwork(f.hvs, NetworkKind::PNN);
                     w.openTest(f.test);
                     w.evaluatePnn();
                     // Both sets have dimension 2, so the test frame stays in view. The results of
                     // the evaluation hide all the same, since they came from the network that the
                     // new training set has displaced.
                     w.openTraining(f.training);
                 },
                 with(kTraining, with(kTestShown, {"build.fileName", "build.fileNotepad", "test.pnnCaptions"}))}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

// A built network is drawn over its training set with its build; an opened
// one over the test set, else the training set read last, else over nothing.
TEST_F(WorkbenchTest, NetworkPictureSubjectFollowsTheNetwork) {
    EXPECT_FALSE(bench.networkPictureSubject());

    bench.openTraining(files.training);
    // The selection and strip 1 are moved before the build so that the checks below can tell the
    // values of this build from the defaults. Strip 0 is left alone and must come back as its
    // default width.
    bench.selectOnes(1);
    bench.setStrip1(400);
    BuildOutcome built = xorBuild();
    built.dmin = 0.75f;
    bench.beginBuild();
    bench.finishBuild(built);
    auto subject = bench.networkPictureSubject();
    ASSERT_TRUE(subject);
    // Comparing addresses shows that the subject refers to the workbench's own network and vectors
    // and copies neither, so it must not outlive the workbench. The names are bare file names, and
    // the network already carries its proposed one although nothing has been saved.
    EXPECT_EQ(subject->network, &bench.network());
    EXPECT_EQ(subject->vectors, &bench.trainingSet());
    EXPECT_EQ(subject->networkName, "xor.hvs");
    EXPECT_EQ(subject->vectorsName, "xor.vpo");
    ASSERT_TRUE(subject->build);
    EXPECT_EQ(subject->build->selection.ones, 1);
    EXPECT_EQ(subject->build->selection.zeros, bench.selection().zeros);
    EXPECT_FLOAT_EQ(subject->build->strip1, stripWidth(400));
    EXPECT_FLOAT_EQ(subject->build->strip0, stripWidth(kDefaultStrip0Thousandths));
    EXPECT_FLOAT_EQ(subject->build->dmin, 0.75f);

    bench.setStrip0(250);  // the built network is out of date
    EXPECT_FALSE(bench.networkPictureSubject());

    bench.openNetwork(files.hvs, NetworkKind::PNN);
    subject = bench.networkPictureSubject();
    ASSERT_TRUE(subject);
    // An opened file brings weights but no selection, strips or dmin, so the build part is empty
    // and code that draws the picture has to do without it.
    EXPECT_FALSE(subject->build);
    EXPECT_EQ(subject->vectors, &bench.trainingSet());

    bench.openTest(files.test);
    subject = bench.networkPictureSubject();
    ASSERT_TRUE(subject);
    EXPECT_EQ(subject->vectors, &bench.testSet());
    EXPECT_EQ(subject->vectorsName, "test.vpo");

    // A second workbench, because the first one still holds both sets. With a network alone there
    // is still a subject, but its vectors pointer is null, so check that pointer before reading
    // vectors.
    Workbench fresh{DecimalSymbol::Point, GroupingSymbol::Comma};
    fresh.openNetwork(files.hvs, NetworkKind::PNN);
    subject = fresh.networkPictureSubject();
    ASSERT_TRUE(subject);
    EXPECT_EQ(subject->vectors, nullptr);
}

TEST_F(WorkbenchTest, CaptionsNameTheFilesAndTheProposedNetwork) {
    bench.openTraining(files.training);
    const std::string name = files.training.string();
    EXPECT_EQ(bench.view().data.fileCaption, name + ' ');
    EXPECT_EQ(bench.view().data.rowsText, "4 ");
    EXPECT_EQ(bench.view().data.dimensionText, "2");
    EXPECT_EQ(bench.trainingFile(), name);
    // The proposed name lies beside the training file with the extension changed. The blank at the
    // end of a caption is part of the expected text: the proposed name has none before the build
    // and one after it, and saving the hvs file removes it again.
    const std::string proposed = (files.folder.path() / "xor.hvs").string();
    EXPECT_EQ(bench.view().build.fileCaption, proposed);
    bench.finishBuild(xorBuild());
    EXPECT_EQ(bench.view().build.fileCaption, proposed + ' ');
    EXPECT_EQ(bench.view().build.durationText, "Time: 0h 0m 4s");
    EXPECT_THAT(bench.view().build.layerRowsTexts, ::testing::ElementsAre("2", "1", "1"));
    EXPECT_EQ(bench.proposedSgmName(), (files.folder.path() / "xor.sgm").string() + ' ');
    EXPECT_EQ(bench.proposedEvaName(), (files.folder.path() / "xor.eva").string());
    EXPECT_FALSE(bench.networkOnDisk());
    EXPECT_TRUE(bench.view().notices.empty());
}

TEST_F(WorkbenchTest, AFailedLoadKeepsTheSetItsNamesAndSaysWhy) {
    bench.openTraining(files.training);
    // A copy taken before the failing load, so the later checks compare against the old captions.
    const PanelView before = bench.view();
    // The third field is no number, so reading fails after the file was opened. The four vectors
    // loaded before must survive, which means a new set may replace the old one only once it has
    // been read completely.
    const auto bad = files.folder.write("bad.vpo", "1 2 x\r\n");
    bench.openTraining(bad);
    ASSERT_FALSE(bench.view().notices.empty());
    EXPECT_EQ(bench.view().data.fileCaption, before.data.fileCaption);
    EXPECT_EQ(bench.view().build.fileCaption, before.build.fileCaption);
    EXPECT_EQ(bench.trainingFile(), files.training.string());
    EXPECT_EQ(bench.trainingSet().numEx + bench.trainingSet().numXx, 4);
    // The next step starts without the old notices.
    bench.selectOnes(1);
    EXPECT_TRUE(bench.view().notices.empty());
}

TEST_F(WorkbenchTest, AFileLongerThanTheRowsReadSaysSoAfterTheLoad) {
    // 5001 and 5000 vectors make exactly the 10001 rows that are read, and the longer file has one
    // row more. A full file without a remainder gives no notice, so the reader has to look past
    // the last row before it reports a cut.
    std::string text = vpoText(5001, 5000);
    const auto longer = files.folder.write("long.vpo", text + "1.5 2.5 1\r\n");
    const auto exact = files.folder.write("exact.vpo", text);
    bench.openTraining(exact);
    EXPECT_TRUE(bench.view().notices.empty());
    bench.openTraining(longer);
    ASSERT_EQ(bench.view().notices.size(), 1u);
    EXPECT_EQ(bench.view().notices[0].text,
              "Only the first 10001 data rows were read: the rest of " + longer.string() + " was not read.");
    // A cut is information and not a warning: the rows that were read are loaded and can be used,
    // for a test set just as for a training set.
    EXPECT_FALSE(bench.view().notices[0].warning);
    EXPECT_TRUE(bench.trainingSetLoaded());
    EXPECT_TRUE(bench.view().data.inner);

    bench.openNetwork(files.hvs, NetworkKind::PNN);
    bench.openTest(longer);
    ASSERT_EQ(bench.view().notices.size(), 1u);
    EXPECT_TRUE(bench.testSetLoaded());
    EXPECT_EQ(bench.testSet().numEx + bench.testSet().numXx, 10001);
}

TEST_F(WorkbenchTest, AWeightFileThatCannotBeOpenedSaysWhy) {
    const auto missing = files.folder.path() / "missing.hvs";
    bench.openNetwork(missing, NetworkKind::PNN);
    ASSERT_EQ(bench.view().notices.size(), 1u);
    // The end of the message is the system's own description of the error, so its wording depends
    // on the platform's library.
    EXPECT_EQ(bench.view().notices[0].text, "Could not open " + missing.string() + ": No such file or directory");
    EXPECT_TRUE(bench.view().notices[0].warning);
    EXPECT_EQ(shown(bench.view()), S{});
}

TEST_F(WorkbenchTest, CountBarsGiveWayAndMarkTheSelection) {
    const auto many = files.folder.write("many.vpo", vpoText(200, 200));
    bench.openTraining(many);
    EXPECT_EQ(bench.view().data.maxOnes, 200);
    // Selecting all 200 1-vecs pushes the 0-vecs back to 100, so both bars together stand at 300.
    // The build request must carry these selected numbers and not the 200 and 200 that the file
    // holds.
    bench.selectOnes(200);
    EXPECT_EQ(bench.selection().ones, 200);
    EXPECT_EQ(bench.view().data.zeros, 100);
    EXPECT_EQ(bench.view().data.zerosText, "100");
    EXPECT_TRUE(bench.view().grids.markSelection);
    EXPECT_EQ(bench.buildRequest().numEx, 200);
    EXPECT_EQ(bench.buildRequest().numXx, 100);
}

TEST_F(WorkbenchTest, CountBarsDoNothingWithoutATrainingSet) {
    bench.selectOnes(3);
    EXPECT_FALSE(bench.view().grids.markSelection);
    EXPECT_EQ(shown(bench.view()), S{});
}

TEST_F(WorkbenchTest, CutoffsFollowTheBarsOfAnSnnRunOnly) {
    EXPECT_FLOAT_EQ(bench.cutoff1(), 0.90f);
    EXPECT_FLOAT_EQ(bench.cutoff0(), 0.10f);
    bench.openNetwork(files.sgm, NetworkKind::SNN);
    bench.openTest(files.test);
    bench.evaluateSnn();
    const std::string before = bench.view().test.cutoff1Labels.successCaption;
    // The bars count in hundredths, so 60 gives a cutoff of 0.60. The outputs stay on show but are
    // not marked fresh, because moving a bar counts the existing outputs again and computes no new
    // ones.
    bench.moveCutoff1(60);
    EXPECT_EQ(bench.view().test.cutoff1Bar, 60);
    EXPECT_FLOAT_EQ(bench.cutoff1(), 0.60f);
    EXPECT_NE(bench.view().test.cutoff1Labels.successCaption, before);
    EXPECT_TRUE(bench.view().grids.showActualOutputs);
    EXPECT_FALSE(bench.view().grids.freshActualOutputs);

    bench.openNetwork(files.hvs, NetworkKind::PNN);
    // No test set is opened again: the one from the SNN run fits the new network's dimension and
    // is kept. After this PNN run a moved bar is ignored and stays at its initial place.
    bench.evaluatePnn();
    bench.moveCutoff0(40);
    EXPECT_EQ(bench.view().test.cutoff0Bar, kInitialCutoff0);
    EXPECT_FALSE(bench.view().grids.showActualOutputs);
}

TEST_F(WorkbenchTest, SavesReportFailuresAndOnlyTheHvsBecomesTheNetworksFile) {
    bench.openTraining(files.training);
    bench.finishBuild(xorBuild());
    // The folder "gone" does not exist and saving does not create it, so the write fails and the
    // network must not be marked as being on disk.
    const auto missingFolder = files.folder.path() / "gone" / "x.hvs";
    bench.saveNetwork(missingFolder);
    ASSERT_EQ(bench.view().notices.size(), 1u);
    EXPECT_EQ(bench.view().notices[0].text, "Could not save the network file.");
    EXPECT_FALSE(bench.networkOnDisk());

    const auto sgm = files.folder.path() / "saved.sgm";
    // A successful save clears the notice of the failed one. The sgm file holds adjusted weights,
    // so the network itself still counts as unsaved afterwards.
    bench.saveAdjustedNetwork(sgm);
    EXPECT_TRUE(bench.view().notices.empty());
    EXPECT_FALSE(bench.networkOnDisk());

    const auto hvs = files.folder.path() / "saved.hvs";
    bench.saveNetwork(hvs);
    EXPECT_TRUE(bench.networkOnDisk());
    EXPECT_EQ(bench.networkFile(), hvs.string());
    EXPECT_EQ(bench.view().build.fileCaption, hvs.string());
    EXPECT_TRUE(bench.view().build.fileNotepad);
}

// A build from vectors closer than four decimals hold: the hvs file is
// written and becomes the network's file, and a message box says that it
// answers a training vector otherwise; the sgm file's scaled values do not.
TEST_F(WorkbenchTest, ASaveThatLosesAnswersIsWrittenAndWarnedAbout) {
    bench.openTraining(files.folder.write("close.vpo", "0.00003 0 1\r\n0.00009 0 0\r\n0.5 0 0\r\n"));
    BuildOutcome close;
    close.result = LUMORA_OK;
    // The first value of each row is the offset. For x = 0.00003 the sum 0.00006 - x is positive
    // and the answer is 1; for 0.00009 it is negative and the answer is 0. With four decimals the
    // offset becomes 0.0001, the second sum turns positive, and that 0-vec is answered with 1.
    const std::vector<std::vector<float>> layers{{0.00006f, -1, 0}, {-0.5f, 1}, {-0.5f, 1}};
    for (std::size_t k = 0; k < 3; ++k) {
        // The cast is required: the braces do not allow narrowing from size_t to the 16-bit shape.
        // The columns are 3, 2 and 2, one more than each layer's inputs, for the offset.
        close.shapes[k] = {1, static_cast<std::int16_t>(layers[k].size())};
        close.layers[k] = layers[k];
    }
    // Times 100000 the offset 0.00006 is about 6, a value that four decimals can hold.
    close.g1 = 100000;
    close.g2 = 50;
    close.g3 = 40;
    bench.finishBuild(close);

    const auto hvs = files.folder.path() / "close.hvs";
    bench.saveNetwork(hvs);
    EXPECT_TRUE(bench.networkOnDisk());
    EXPECT_TRUE(std::filesystem::exists(hvs));
    ASSERT_EQ(bench.view().notices.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the text and leaves the wording after it free.
    EXPECT_EQ(bench.view().notices[0].text.rfind("The network was saved to " + hvs.string() +
                                                     ", but the file keeps only four decimals",
                                                 0),
              0u)
        << bench.view().notices[0].text;
    EXPECT_TRUE(bench.view().notices[0].warning);

    bench.saveAdjustedNetwork(files.folder.path() / "close.sgm");
    EXPECT_TRUE(bench.view().notices.empty());
}

}  // namespace
}  // namespace lumora
