// The build panel: Build with the real engine, the layer grids, Save and
// Save With Adjusting, and opening hvs and sgm files.
#include <gmock/gmock.h>

#include <QLabel>
#include <QScrollBar>
#include <QTableView>

#include <cmath>
#include <filesystem>
#include <random>

#include "binding/engine_binding.h"
#include "data/vector_grid.h"
#include "generator/vpo_forge.h"
#include "panel_fixture.h"
#include "shell/grid_fill.h"
#include "support/network_fixtures.h"
#include "support/vpo_text.h"
#include "weights/weight_writer.h"

namespace lumora {
namespace {

using lumora::testing::layerOf;
using lumora::testing::networkOf;
using lumora::testing::xorNetwork;
using lumora::testing::PanelTest;
using lumora::testing::qpath;
using lumora::testing::readFile;
using lumora::testing::vpoText;
using ::testing::ElementsAre;

// Fixture for the tests that need a working engine. Its helpers drive the window through clicks
// and queued dialog answers; the tests then read the controls, the workbench and what the platform
// object recorded.
class BuildPanel : public PanelTest {
protected:
    // The engine is placed after the base set-up. The tests for a missing engine derive from
    // PanelTest directly and so leave this step out.
    void SetUp() override {
        PanelTest::SetUp();
        placeEngine();
    }

    // The stem xor_dim_02 comes back in the tests as the name offered for the network, with .hvs
    // or .sgm, so renaming the file here breaks those expectations.
    std::filesystem::path xorFile() const {
        UniformSource random(1);
        return dataFile("xor_dim_02.vpo", xorFileText(XorTable(2), 1, DecimalSymbol::Point, random));
    }

    void build() { windowControl<QPushButton>(*window, "CommandBuild")->click(); }

    // Reads the view's grid and not what is drawn, so the texts do not depend on scrolling. Row 0
    // holds the column numbers and column 0 the neuron numbers; the weights start at row 1, column
    // 1, with the constant term first.
    std::vector<QString> rowTexts(const GridView* view, int row) const {
        std::vector<QString> texts;
        for (int column = 0; column < view->grid().columns(); ++column) texts.push_back(view->grid().text(row, column));
        return texts;
    }

    // A file of `network` as Save writes it.
    std::filesystem::path networkFile(const std::string& name, const NetworkWeights& network) const {
        return dataFile(name, hvsFileText(network, DecimalSymbol::Point));
    }

    // The answer has to be queued before the click, because the click asks for the file. Loading
    // is over when click() returns, so a test can check the result on its next line.
    void openHvs(const std::filesystem::path& file) {
        answerDialog(file);
        windowControl<QPushButton>(*window, "CommandOpenWeights")->click();
    }
    void openSgm(const std::filesystem::path& file) {
        answerDialog(file);
        windowControl<QPushButton>(*window, "CommandOpenSgm")->click();
    }

    void loadTestSet(int dimension) {
        const auto file = dataFile("test.vpo", vpoText(3, 3, dimension));
        openTestSet(file, dimension);
    }

    // isVisible() is true only if the widget and all its parents are shown, so a control inside a
    // hidden frame counts as hidden.
    bool visible(QWidget* widget) const { return widget->isVisible(); }
};

TEST_F(BuildPanel, BuildShowsTheThreeLayersOfTheXorNetwork) {
    const auto file = xorFile();
    openTraining(file);
    // Cleared so that the comparison after the build sees only the pointer changes of the build
    // itself.
    platform.pointerChanges.clear();
    build();
    ASSERT_TRUE(platform.messages.empty()) << messageTexts().join("\n").toStdString();
    EXPECT_EQ(platform.pointerChanges, (std::vector<bool>{true, false}));
    EXPECT_TRUE(window->isEnabled());
    EXPECT_GE(platform.pendingEventPasses, 2);

    // The grid adds a header row and a header column to the layer: 4 neurons with 3 weights each
    // make 5 rows and 4 columns. The size is asserted first because the texts below are read by
    // index.
    const GridView* first = windowControl<GridView>(*window, indexed("GridNN", 1));
    ASSERT_EQ(first->grid().rows(), 5);
    ASSERT_EQ(first->grid().columns(), 4);
    EXPECT_THAT(rowTexts(first, 0), ElementsAre("", "0", "1", "2"));
    // Neuron 1 computes -0.0756 + y and so switches at y = 0.0756; neuron 2 computes 0.9244 - x
    // and switches at x = 0.9244.
    EXPECT_THAT(rowTexts(first, 1), ElementsAre("1", "-0.0756", "0.0000", "1.0000"));
    EXPECT_THAT(rowTexts(first, 2), ElementsAre("2", "0.9244", "-1.0000", "0.0000"));
    // This cell is on only when neurons 1 and 2 both are: 0.7071 + 0.7071 - 1.0607 = 0.3536 is
    // positive, while one of them alone gives -0.3536. The zeros leave neurons 3 and 4 out of it.
    EXPECT_THAT(rowTexts(windowControl<GridView>(*window, indexed("GridNN", 2)), 1), ElementsAre("1", "-1.0607", "0.7071", "0.7071", "0.0000", "0.0000"));
    EXPECT_THAT(rowTexts(windowControl<GridView>(*window, indexed("GridNN", 3)), 0), ElementsAre("", "0", "1", "2"));
    // The output is on as soon as one cell is: 0.7071 - 0.3536 is positive. With no cell on, the
    // constant -0.3536 remains and the output is off.
    EXPECT_THAT(rowTexts(windowControl<GridView>(*window, indexed("GridNN", 3)), 1), ElementsAre("1", "-0.3536", "0.7071", "0.7071"));
    // Column 0 is 200 twips wide here with 4 neurons and 300 in the scrolling test with 12, so the
    // width depends on the layer shown.
    EXPECT_EQ(first->columnWidthTwips(0), 200);
    EXPECT_EQ(first->columnWidthTwips(1), 850);
    EXPECT_EQ(first->columnWidthTwips(2), 850);
    EXPECT_EQ(first->columnWidthTwips(3), GridView::kDefaultColumnTwips);
    // The label counts neurons, one less than the rows of the grid, which include the header.
    EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelGridRows", 1))->text(), QStringLiteral("4"));
    EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelGridRows", 2))->text(), QStringLiteral("2"));
    EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelGridRows", 3))->text(), QStringLiteral("1"));
    EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelLayer", 2))->text(), QStringLiteral("Layer 2:"));

    EXPECT_EQ(windowControl<QLabel>(*window, "LabelDuracion")->text(), QStringLiteral("Time: 0h 0m 1s"));
    // The offered name is the training file's stem with .hvs. The trailing space belongs to the
    // caption of a built or opened network; after a Save the label shows the bare path.
    EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 0))->text(), qpath(app.path() / "DATA" / "xor_dim_02.hvs") + " ");
    EXPECT_EQ(window->workbench().inputDimension(), 2);
    EXPECT_EQ(window->workbench().networkKind(), NetworkKind::PNN);
    EXPECT_FALSE(window->workbench().networkOnDisk());
    EXPECT_EQ(window->workbench().network().layer(1).rows, 4);
    // The engine's g3 is 36 times the square root of the first layer's neurons plus one: 4 neurons
    // give 36 * sqrt(5), about 80.50.
    EXPECT_FLOAT_EQ(window->workbench().layerGains().g3, 36.0f * std::sqrt(5.0f));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelAdjustE")->text(), QStringLiteral("E=0.10 "));
    for (QWidget* shown : std::initializer_list<QWidget*>{windowControl<QFrame>(*window, "FrameBuildInterno"), windowControl<QFrame>(*window, "FrameDataInterno"),
                                                          windowControl<QPushButton>(*window, "CommandSaveHvs"), windowControl<QPushButton>(*window, "CommandSaveSgm"),
                                                          windowControl<QFrame>(*window, "FrameAdjust"), windowControl<QPushButton>(*window, "CommandOpenTest"),
                                                          windowControl<QLabel>(*window, "LabelDuracion"), windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 0))})
        EXPECT_TRUE(visible(shown)) << shown->objectName().toStdString();
    // CommandEvaluatePNN is hidden because no test set is loaded; the next test loads one and
    // expects the opposite.
    for (QWidget* hidden : std::initializer_list<QWidget*>{windowControl<QPushButton>(*window, "CommandBuild"), windowControl<QLabel>(*window, "LabelWait"),
                                                           windowControl<QPushButton>(*window, "CommandEvaluatePNN"), windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 1))})
        EXPECT_FALSE(visible(hidden)) << hidden->objectName().toStdString();
    EXPECT_TRUE(windowControl<QLabel>(*window, "LabelWait")->text().isEmpty());
}

TEST_F(BuildPanel, BuildingWithATestSetLoadedOffersEvaluatePnnAtOnce) {
    // The test set comes first, so that the build is the last step and has to bring up the
    // evaluate command by itself. Both sets have two components, as the network and the test set
    // must agree in dimension.
    loadTestSet(2);
    openTraining(xorFile());
    build();
    EXPECT_TRUE(visible(windowControl<QPushButton>(*window, "CommandEvaluatePNN")));
}

TEST_F(BuildPanel, LayerGridsScrollToTheLastNeuronAndTheLastValues) {
    std::vector<float> first;
    // The values cycle from -3 to 3. The layers have to chain: 12 neurons need 12 + 1 = 13 columns
    // in the second layer, and its single cell needs 2 columns in the third. The first layer's 11
    // columns are 10 inputs and the constant term.
    for (int i = 0; i < 12 * 11; ++i) first.push_back(static_cast<float>(i % 7) - 3.0f);
    openHvs(networkFile("twelve.hvs", networkOf(layerOf(12, 11, first), layerOf(1, 13, std::vector<float>(13, 1.0f)),
                                                layerOf(1, 2, {-0.5f, 1}))));
    ASSERT_TRUE(platform.messages.empty()) << messageTexts().join("\n").toStdString();
    const GridView& grid = *windowControl<GridView>(*window, indexed("GridNN", 1));
    EXPECT_EQ(grid.columnWidthTwips(0), 300);
    EXPECT_EQ(grid.verticalScrollBar()->value(), grid.verticalScrollBar()->maximum());
    EXPECT_GT(grid.topRow(), 1);
    EXPECT_EQ(grid.horizontalScrollBar()->value(), grid.horizontalScrollBar()->maximum());
    // The model leaves out the grid's header row but keeps all its columns, so index (11, 11) is
    // grid row 12, column 11: the last weight of the last neuron.
    EXPECT_TRUE(grid.viewport()->rect().contains(grid.visualRect(grid.model()->index(11, 11))));
    // The top row and the first scrolling column must begin exactly at pixel 0, so that neither is
    // cut by the edge of the viewport.
    EXPECT_EQ(grid.rowViewportPosition(grid.topRow() - 1), 0);
    EXPECT_EQ(grid.columnViewportPosition(grid.firstScrollingColumn()), 0);
    EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelGridRows", 1))->text(), QStringLiteral("12"));
}

// The neuron number the header column shows beside the top visible row,
// found where that row is drawn, so that a header half a row off fails too.
QString numberBesideTopRow(const GridView& grid) {
    // The neuron numbers are drawn by a table view of their own, a child of the grid view. Its
    // position can therefore differ from that of the weights, which is what this function makes
    // visible.
    const auto* numbers = grid.findChild<const QTableView*>();
    const QRect top = grid.visualRect(grid.model()->index(grid.topRow() - 1, grid.firstScrollingColumn()));
    // Each viewport has its own origin, so the row's centre is carried over through global
    // coordinates. If the point hits no row of the number column, the index is invalid and the
    // text empty, which equals no neuron number.
    const QPoint centre = numbers->viewport()->mapFromGlobal(grid.viewport()->mapToGlobal(top.center()));
    return numbers->indexAt({numbers->columnViewportPosition(0) + 1, centre.y()}).data().toString();
}

TEST_F(BuildPanel, AfterALargerSecondBuildEachRowShowsItsOwnNeuronNumber) {
    UniformSource random(1);
    openTraining(dataFile("xor_dim_03.vpo", xorFileText(XorTable(3), 1, DecimalSymbol::Point, random)));
    build();
    const GridView& grid = *windowControl<GridView>(*window, indexed("GridNN", 1));
    // Kept as a plain number, because the second build puts another network into the workbench.
    const int firstNeurons = window->workbench().network().layer(1).rows;
    auto* ones = windowControl<QScrollBar>(*window, "HScrollNumEx");
    // One 1-vec fewer gives the second build a different training selection, and for this problem
    // a larger first layer.
    ones->setValue(ones->value() - 1);
    build();
    // These two are conditions of the test: unless the layer has grown and the grid has scrolled,
    // the comparison of the numbers would prove nothing.
    ASSERT_GT(window->workbench().network().layer(1).rows, firstNeurons);
    ASSERT_GT(grid.topRow(), 1);
    EXPECT_EQ(numberBesideTopRow(grid), QString::number(grid.topRow()));

    // The same after opening a network with more neurons than the built one.
    std::vector<float> values(40 * 4, 0.5f);
    openHvs(networkFile("forty.hvs", networkOf(layerOf(40, 4, values), layerOf(1, 41, std::vector<float>(41, 1.0f)),
                                               layerOf(1, 2, {-0.5f, 1}))));
    ASSERT_TRUE(platform.messages.empty()) << messageTexts().join("\n").toStdString();
    EXPECT_EQ(numberBesideTopRow(grid), QString::number(grid.topRow()));
    // The second layer has a single neuron, so its only row is also the top one.
    EXPECT_EQ(numberBesideTopRow(*windowControl<GridView>(*window, indexed("GridNN", 2))), QStringLiteral("1"));
}

TEST_F(BuildPanel, AFailedBuildSaysSoKeepsThePreviousNetworkAndBuildReturnsWithAChange) {
    openTraining(xorFile());
    build();
    // A copy, so that the comparison after the failed build is with the network as it was before.
    const NetworkWeights built = window->workbench().network();
    // The second 1-vec equals the first 0-vec.
    openTraining(dataFile("clash.vpo", "0 0 1\r\n1 1 1\r\n1 1 0\r\n2 0 0\r\n"));
    platform.pointerChanges.clear();
    build();
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text,
              QStringLiteral("Error in network construction. Possible cause: Almost identical vectors appear as "
                             "1-vec and as 0-vec."));
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::None);
    EXPECT_EQ(platform.pointerChanges, (std::vector<bool>{true, false}));
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(visible(windowControl<QLabel>(*window, "LabelWait")));
    // The earlier network stays in the workbench although its frame is hidden. Build is withdrawn
    // too, and comes back when the 0-vec bar is moved to 1, away from the two 0-vecs of the file.
    EXPECT_FALSE(visible(windowControl<QFrame>(*window, "FrameBuildInterno")));
    EXPECT_FALSE(visible(windowControl<QPushButton>(*window, "CommandBuild")));
    EXPECT_EQ(window->workbench().network(), built);

    windowControl<QScrollBar>(*window, "HScrollNumXx")->setValue(1);
    EXPECT_TRUE(visible(windowControl<QPushButton>(*window, "CommandBuild")));
}

// Derives straight from PanelTest, so placeEngine() is not called.
class BuildPanelWithoutEngine : public PanelTest {};

TEST_F(BuildPanelWithoutEngine, AMissingEngineIsNamedAndNothingIsShownAsBuilt) {
    // The window falls back to the system's library path, where an installed
    // package would provide the engine.
    EngineLibrary elsewhere(std::filesystem::temp_directory_path() / "lumora-no-engine" / "bin");
    // An empty string from load() means that an engine was loaded. The window would then find the
    // same one and show no error, so the test is skipped instead of failing on such a machine.
    if (elsewhere.load().empty()) GTEST_SKIP() << "an engine is installed on the system's library path";
    openTraining(dataFile("twelve.vpo", vpoText(5, 7)));
    windowControl<QPushButton>(*window, "CommandBuild")->click();
    ASSERT_EQ(platform.messages.size(), 1u);
    // Only the beginning is compared; the reason after the colon is left open.
    EXPECT_THAT(platform.messages[0].text.toStdString(),
                ::testing::StartsWith("Could not load the network engine " + engineLibraryFileName() + ": "));
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::None);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(windowControl<QFrame>(*window, "FrameBuildInterno")->isVisible());
    EXPECT_FALSE(windowControl<QLabel>(*window, "LabelWait")->isVisible());
    EXPECT_FALSE(windowControl<QPushButton>(*window, "CommandOpenTest")->isVisible());
    // Unlike after a failed construction, Build stays on offer. The first layer's zero rows show
    // that the workbench still holds no network.
    EXPECT_TRUE(windowControl<QPushButton>(*window, "CommandBuild")->isVisible());
    EXPECT_EQ(window->workbench().network().layer(1).rows, 0);
}

// A network file's name and the Save dialog it must lead to. The title and filter are what the
// window has to ask for; the pattern is turned into a folder pattern and given back as the
// dialog's answer.
struct SaveNaming {
    const char* file;  // the network file opened, in DATA
    const char* title;
    const char* filter;
    const char* pattern;
};

TEST_F(BuildPanel, SaveWritesTheHvsFileAndItsNameDecidesTheDialog) {
    openTraining(xorFile());
    build();
    // Read before the Save, which changes the caption. The dialog must be offered this text with
    // its trailing space, while the label afterwards shows the chosen path without one.
    const QString offered = windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 0))->text();
    const auto target = app.path() / "DATA" / "xor_dim_02.hvs";
    answerDialog(target);
    windowControl<QPushButton>(*window, "CommandSaveHvs")->click();
    // Opening the training file made the first request, so that of Save is at index 1. The loop
    // further down opens more files and therefore looks at the last request.
    ASSERT_EQ(platform.dialogRequests.size(), 2u);
    const FileDialogRequest& request = platform.dialogRequests[1];
    EXPECT_EQ(request.fileName, offered);
    EXPECT_EQ(request.mode, FileDialogMode::Save);
    EXPECT_EQ(request.title, QStringLiteral("Save .hvs datafile with PNN weights."));
    EXPECT_EQ(request.filter, QStringLiteral("Perceptron *.hvs (HeaViSide) weight datafiles|*.hvs"));
    EXPECT_EQ(readFile(target), hvsFileText(window->workbench().network(), DecimalSymbol::Point));
    EXPECT_TRUE(window->workbench().networkOnDisk());
    EXPECT_TRUE(windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 1))->isVisible());
    EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 0))->text(), qpath(target));

    // The extension is matched in lower case only: upper.HVS gets the same general title and
    // filter as a name with no extension. Both are opened as hvs and hold the same network, so the
    // dialog follows from the name alone.
    const SaveNaming namings[] = {
        {"opened.sgm", "Save .sgm datafile with SNN weights.", "Perceptron *.hvs (HeaViSide) weight datafiles|*.hvs",
         "*.hvs"},
        {"upper.HVS", "Save", "All files|*.*", "*.*"},
        {"plain", "Save", "All files|*.*", "*.*"},
    };
    for (const auto& naming : namings) {
        const auto file = dataFile(naming.file, hvsFileText(xorNetwork(), DecimalSymbol::Point));
        if (std::string_view(naming.file).ends_with(".sgm")) {
            openSgm(file);
        } else {
            openHvs(file);
        }
        // Taken from the path with the space added, as for any opened network. It is both the name
        // to be offered and the text that must still stand in the label afterwards, since nothing
        // was saved.
        const QString caption = qpath(file) + u' ';
        // The dialog gives back the folder pattern itself: nothing is saved.
        platform.dialogAnswers.push_back({FileDialogOutcome::Accepted, dataPattern(naming.pattern)});
        windowControl<QPushButton>(*window, "CommandSaveHvs")->click();
        const FileDialogRequest& asked = platform.dialogRequests.back();
        EXPECT_EQ(asked.title, QString::fromLatin1(naming.title)) << naming.file;
        EXPECT_EQ(asked.filter, QString::fromLatin1(naming.filter)) << naming.file;
        EXPECT_EQ(asked.fileName, caption);
        EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 0))->text(), caption);
    }
    EXPECT_TRUE(platform.messages.empty());
}

// The hvs was saved, the sgm could not be: the message says both.
TEST_F(BuildPanel, AHalfDoneSaveSaysWhichFileWasSaved) {
    openTraining(xorFile());
    build();
    const auto hvs = app.path() / "DATA" / "net.hvs";
    answerDialog(hvs);
    windowControl<QPushButton>(*window, "CommandSaveHvs")->click();
    ASSERT_TRUE(std::filesystem::exists(hvs));
    // The folder does not exist, so the sgm cannot be created, while the hvs saved just before
    // remains. The message joins the failure, the system's reason and the place of the saved hvs.
    // Without a saved hvs the last part is missing, as the next test shows.
    const auto nowhere = app.path() / "no such folder" / "net.sgm";
    answerDialog(nowhere);
    windowControl<QPushButton>(*window, "CommandSaveSgm")->click();
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, QStringLiteral("Could not save the network file. The sgm file ") +
                                             qpath(nowhere) +
                                             QStringLiteral(" was not written: No such file or directory. The network "
                                                            "is saved in ") +
                                             qpath(hvs) + u'.');
}

TEST_F(BuildPanel, ACancelledOrFailedSaveChangesNothingAndAFailedWriteIsReported) {
    openTraining(xorFile());
    build();
    const QString name = windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 0))->text();
    // Cancelling is the user's choice and brings no message; a dialog that fails brings a warning.
    answerDialog(FileDialogOutcome::Cancelled);
    windowControl<QPushButton>(*window, "CommandSaveHvs")->click();
    EXPECT_TRUE(platform.messages.empty());
    answerDialog(FileDialogOutcome::Failed);
    windowControl<QPushButton>(*window, "CommandSaveHvs")->click();
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, QStringLiteral("Filename not found"));
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Warning);

    const auto nowhere = app.path() / "no such folder" / "net.hvs";
    answerDialog(nowhere);
    windowControl<QPushButton>(*window, "CommandSaveHvs")->click();
    answerDialog(nowhere);
    windowControl<QPushButton>(*window, "CommandSaveSgm")->click();
    // The messages add up over the test: one from the failed dialog at index 0, then one for each
    // failed write. Only the one for the sgm names the file and the system's reason.
    ASSERT_EQ(platform.messages.size(), 3u);
    EXPECT_EQ(platform.messages[1].text, QStringLiteral("Could not save the network file."));
    EXPECT_EQ(platform.messages[2].text, QStringLiteral("Could not save the network file. The sgm file ") +
                                             qpath(nowhere) + QStringLiteral(" was not written: No such file or directory."));
    for (std::size_t i = 1; i < 3; ++i) EXPECT_EQ(platform.messages[i].icon, MessageIcon::Warning);
    // After four attempts the caption, the on-disk flag and its label are as the build left them,
    // and the offered name has not turned into a file in DATA.
    EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 0))->text(), name);
    EXPECT_FALSE(window->workbench().networkOnDisk());
    EXPECT_FALSE(windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 1))->isVisible());
    EXPECT_FALSE(std::filesystem::exists(app.path() / "DATA" / "xor_dim_02.hvs"));
}

TEST_F(BuildPanel, TheEBarSetsG3AndItsLabelAndABuildPutsItBackToTen) {
    openTraining(xorFile());
    build();
    // The engine's own value, about 80.50 for this network, although the bar stands at 10. It is
    // compared further down with what the bar itself yields at 10.
    const float engineG3 = window->workbench().layerGains().g3;
    const auto c = window->workbench().network().layer(2).rows;
    // The order matters: a scroll bar signals only a changed value. The list therefore starts at
    // 5, away from the 10 the build left, and comes back to 10 from 1, so that every step is a
    // real move.
    const std::pair<int, const char*> labels[] = {{5, "E=0.05 "}, {49, "E=0.49 "}, {1, "E=0.01 "}, {10, "E=0.10 "}};
    for (const auto& [value, label] : labels) {
        windowControl<QScrollBar>(*window, "FlatScrollBarAdjust")->setValue(value);
        EXPECT_EQ(windowControl<QLabel>(*window, "LabelAdjustE")->text(), QString::fromLatin1(label));
        EXPECT_EQ(window->workbench().layerGains().g3, adjustedOutputGain(static_cast<std::int16_t>(value), c)) << value;
    }
    // With two cells and E = 0.10 the gain is 8 * sqrt(2) * ln(0.90 / 0.10), about 24.86, well
    // below the engine's value at the same position of the bar.
    EXPECT_EQ(window->workbench().layerGains().g3, static_cast<float>(8.0 * std::sqrt(2.0) * std::log(9.0)));
    EXPECT_NE(window->workbench().layerGains().g3, engineG3);
    EXPECT_EQ(windowControl<QScrollBar>(*window, "FlatScrollBarAdjust")->minimum(), 1);
    EXPECT_EQ(windowControl<QScrollBar>(*window, "FlatScrollBarAdjust")->maximum(), 49);
    EXPECT_EQ(windowControl<QScrollBar>(*window, "FlatScrollBarAdjust")->pageStep(), 10);

    // A build with the bar untouched keeps the engine's g3 ...
    windowControl<QScrollBar>(*window, "HScrollZona1")->setValue(312);
    build();
    const float untouched = window->workbench().layerGains().g3;
    EXPECT_FLOAT_EQ(untouched, 36.0f * std::sqrt(static_cast<float>(window->workbench().network().layer(1).rows + 1)));
    // ... one after a move gets g3 for E = 0.10, from the new network's cells.
    windowControl<QScrollBar>(*window, "FlatScrollBarAdjust")->setValue(30);
    windowControl<QScrollBar>(*window, "HScrollZona1")->setValue(311);
    build();
    EXPECT_EQ(windowControl<QScrollBar>(*window, "FlatScrollBarAdjust")->value(), 10);
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelAdjustE")->text(), QStringLiteral("E=0.10 "));
    EXPECT_EQ(window->workbench().layerGains().g3, adjustedOutputGain(10, window->workbench().network().layer(2).rows));
}

TEST_F(BuildPanel, SaveWithAdjustingWritesTheScaledNetworkAndKeepsTheNetworksName) {
    openTraining(xorFile());
    build();
    // Moves g3 away from the engine's value, so the saved file has to carry the adjusted gain.
    windowControl<QScrollBar>(*window, "FlatScrollBarAdjust")->setValue(5);
    const QString name = windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 0))->text();
    const auto target = app.path() / "DATA" / "xor_dim_02.sgm";
    answerDialog(target);
    windowControl<QPushButton>(*window, "CommandSaveSgm")->click();
    const FileDialogRequest& request = platform.dialogRequests.back();
    // The offered name is the network's caption with .sgm in place of .hvs, trailing space
    // included.
    EXPECT_EQ(request.fileName, qpath(app.path() / "DATA" / "xor_dim_02.sgm") + " ");
    EXPECT_EQ(request.title, QStringLiteral("Save sgm datafile with SNN weights (=adjusted PNN weights)."));
    EXPECT_EQ(request.filter, QStringLiteral("SiGMoid *.sgm weight datafiles|*.sgm"));
    EXPECT_EQ(request.mode, FileDialogMode::Save);
    EXPECT_EQ(readFile(target), sgmFileText(window->workbench().network(), window->workbench().layerGains(), DecimalSymbol::Point));
    // The sgm holds a scaled copy and not the network itself, so the caption keeps its .hvs name
    // and the network still counts as unsaved.
    EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 0))->text(), name);
    EXPECT_FALSE(window->workbench().networkOnDisk());

    // The folder pattern back from the dialog writes nothing.
    std::filesystem::remove(target);
    platform.dialogAnswers.push_back({FileDialogOutcome::Accepted, dataPattern("*.sgm")});
    windowControl<QPushButton>(*window, "CommandSaveSgm")->click();
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(platform.messages.empty());
}

struct NetworkShape {
    const char* name;
    NetworkWeights network;
};

// googletest finds this function through the namespace of NetworkShape, so the two must stay in
// the same one. It makes a failing case appear by name and not as a dump of its bytes.
void PrintTo(const NetworkShape& shape, std::ostream* out) { *out << shape.name; }

// BuildPanel is already a test fixture, so only the parameter interface is added.
class OpenedNetwork : public BuildPanel, public ::testing::WithParamInterface<NetworkShape> {};

TEST_P(OpenedNetwork, ReplacesTheCurrentNetworkWholeAndEndsTheBuildContext) {
    openTraining(xorFile());
    build();
    // The network built before has layers of 4 by 3, 2 by 5 and 1 by 3. Each shape differs from it
    // in the first two layers, so rows or columns left over from the build would show in the grid
    // sizes.
    const NetworkWeights& expected = GetParam().network;
    const auto file = networkFile(std::string(GetParam().name) + ".hvs", expected);
    platform.pointerChanges.clear();
    openHvs(file);
    ASSERT_TRUE(platform.messages.empty()) << messageTexts().join("\n").toStdString();
    const FileDialogRequest& request = platform.dialogRequests.back();
    EXPECT_EQ(request.fileName, dataPattern("*.hvs"));
    EXPECT_EQ(request.title, QStringLiteral("Open hvs PNN datafile to evaluate on data vectors."));
    EXPECT_EQ(request.filter, QStringLiteral("Perceptron *.hvs (HeaViSide) weight datafiles|*.hvs"));
    EXPECT_EQ(platform.pointerChanges, (std::vector<bool>{true, false}));

    EXPECT_EQ(window->workbench().network(), expected);
    // A neuron's first weight is the constant term, so there is one input fewer than columns.
    EXPECT_EQ(window->workbench().inputDimension(), expected.layer(1).cols - 1);
    EXPECT_EQ(window->workbench().networkKind(), NetworkKind::PNN);
    EXPECT_TRUE(window->workbench().networkOnDisk());
    EXPECT_FALSE(window->workbench().trainingSetLoaded());
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(windowControl<GridView>(*window, indexed("GridNN", static_cast<std::size_t>(k)))->grid().rows(), expected.layer(k).rows + 1);
        EXPECT_EQ(windowControl<GridView>(*window, indexed("GridNN", static_cast<std::size_t>(k)))->grid().columns(), expected.layer(k).cols + 1);
    }
    EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 0))->text(), qpath(file) + " ");
    for (QWidget* shown : std::initializer_list<QWidget*>{windowControl<QFrame>(*window, "FrameBuildInterno"), windowControl<QPushButton>(*window, "CommandSaveHvs"),
                                                          windowControl<QPushButton>(*window, "CommandOpenTest"), windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 0)),
                                                          windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 1))})
        EXPECT_TRUE(visible(shown)) << shown->objectName().toStdString();
    // An opened network has no training set behind it, so all that belongs to a build goes: the
    // Build command, the data frame, the duration and the controls for adjusting.
    for (QWidget* hidden : std::initializer_list<QWidget*>{windowControl<QPushButton>(*window, "CommandSaveSgm"), windowControl<QFrame>(*window, "FrameAdjust"),
                                                           windowControl<QPushButton>(*window, "CommandBuild"), windowControl<QFrame>(*window, "FrameDataInterno"),
                                                           windowControl<QLabel>(*window, "LabelDuracion")})
        EXPECT_FALSE(visible(hidden)) << hidden->objectName().toStdString();
    // The count bars do nothing until the next training set.
    windowControl<QScrollBar>(*window, "HScrollNumEx")->setValue(1);
    // The bar now stands at 1, but the selection keeps the two 1-vecs of the XOR file.
    EXPECT_EQ(window->workbench().selection().ones, 2);
}

// In each shape the columns of a layer are the rows of the layer before plus one: B has 2 neurons,
// so its 3 cells have 3 columns and its output has 4. A and C take three inputs, B and D two; A
// has one cell, B three, C and D two.
INSTANTIATE_TEST_SUITE_P(
    Shapes, OpenedNetwork,
    ::testing::Values(
        NetworkShape{"A", networkOf(layerOf(2, 4, {-0.5f, 1, 1, 0.25f, 1.5f, -1, -1, 2}), layerOf(1, 3, {-1.5f, 1, 1}),
                                    layerOf(1, 2, {-0.5f, 1}))},
        NetworkShape{"B", networkOf(layerOf(2, 3, {-0.5f, 1, 1, 1.5f, -1, -1}),
                                    layerOf(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), layerOf(1, 4, {-0.5f, 1, 1, 1}))},
        NetworkShape{"C", networkOf(layerOf(2, 4, {1, 2, 3, 4, 5, 6, 7, 8}), layerOf(2, 3, {1, 2, 3, 4, 5, 6}),
                                    layerOf(1, 3, {-0.5f, 1, 1}))},
        NetworkShape{"D", networkOf(layerOf(2, 3, {-0.5f, 1, 1, 1.5f, -1, -1}), layerOf(2, 3, {1, 2, 3, 4, 5, 6}),
                                    layerOf(1, 3, {-0.5f, 1, 1}))}),
    [](const auto& info) { return std::string(info.param.name); });

// A null content means that the file is not created, and an empty message means that no message
// may appear.
struct RejectedFile {
    const char* name;
    const char* content;
    const char* message;  // "@" stands for the path
};

void PrintTo(const RejectedFile& file, std::ostream* out) { *out << file.name; }

class RejectedNetwork : public BuildPanel, public ::testing::WithParamInterface<RejectedFile> {};

TEST_P(RejectedNetwork, SaysWhyAndKeepsTheCurrentNetwork) {
    openTraining(xorFile());
    build();
    const NetworkWeights built = window->workbench().network();
    const QString name = windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 0))->text();
    const auto file = app.path() / "DATA" / GetParam().name;
    if (GetParam().content != nullptr) dataFile(GetParam().name, GetParam().content);
    openHvs(file);
    // The path depends on the test's folder and is known only at run time, so it is put in here.
    // Only the first @ is replaced.
    std::string expected = GetParam().message;
    if (const auto at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, file.string());
    if (expected.empty()) {
        EXPECT_TRUE(platform.messages.empty());
    } else {
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].text.toStdString(), expected);
        EXPECT_EQ(platform.messages[0].icon, MessageIcon::Warning);
    }
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(window->workbench().network(), built);
    EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 0))->text(), name);
    // A refused file leaves the training set and the adjusting frame in place, whereas a
    // successful opening drops both.
    EXPECT_TRUE(window->workbench().trainingSetLoaded());
    EXPECT_TRUE(visible(windowControl<QFrame>(*window, "FrameAdjust")));
}

// The lines of four.hvs have 4, 3, 2 and 5 numbers and so count as four layers. huge.hvs has a
// number beyond the range of a float. In two_outputs.hvs the columns do chain, 2 rows before 3
// columns and 4 rows before 5, but the last layer has two rows instead of one. empty.hvs holds
// only a comment. The messages for single.hvs and letter.hvs differ just in the final full stop,
// and the comparison is exact.
INSTANTIATE_TEST_SUITE_P(
    Files, RejectedNetwork,
    ::testing::Values(
        RejectedFile{"single.hvs", "// Start layer 1\r\n5\r\n", "Check file format"},
        RejectedFile{"letter.hvs", "1 2 3\r\n5 x\r\n", "Check file format."},
        RejectedFile{"four.hvs", "1 2 3 4\r\n1 2 3\r\n1 2\r\n1 2 3 4 5\r\n",
                     "Only three layers allowed in NN file. Check file."},
        RejectedFile{"huge.hvs", "1 99999999999999999999999999999999999999999999 3\r\n",
                     "Only numeric characters allowed outside comments. Check file @"},
        RejectedFile{"two_outputs.hvs",
                     "1 2 3 4\r\n1 2 3 4\r\n1 2 3\r\n1 2 3\r\n1 2 3\r\n1 2 3\r\n1 2 3 4 5\r\n1 2 3 4 5\r\n",
                     "Inconsistent number of rows and columns in @ file. Check file."},
        RejectedFile{"empty.hvs", "// nothing\r\n", "Inconsistent number of rows and columns in @ file. Check file."},
        RejectedFile{"missing.hvs", nullptr, "Could not open @: No such file or directory"}),
    [](const auto& info) {
        // googletest accepts only letters, digits and underscores in a case name, so the extension
        // is cut off with its dot. The stems therefore have to be distinct.
        const std::string name = info.param.name;
        return name.substr(0, name.find('.'));
    });

TEST_F(BuildPanel, ACancelledOpenChangesNothing) {
    openTraining(xorFile());
    build();
    const NetworkWeights built = window->workbench().network();
    platform.pointerChanges.clear();
    // Two ways of choosing nothing are tried, one on each command: cancelling, and accepting the
    // folder pattern as it stands. Neither may touch the pointer, which an actual opening switches
    // on and off.
    answerDialog(FileDialogOutcome::Cancelled);
    windowControl<QPushButton>(*window, "CommandOpenSgm")->click();
    platform.dialogAnswers.push_back({FileDialogOutcome::Accepted, dataPattern("*.hvs")});
    windowControl<QPushButton>(*window, "CommandOpenWeights")->click();
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(platform.pointerChanges.empty());
    EXPECT_EQ(window->workbench().network(), built);
    EXPECT_TRUE(visible(windowControl<QFrame>(*window, "FrameAdjust")));
}

TEST_F(BuildPanel, AnOpenedSgmIsAnSnnAndTheTestSetDecidesTheEvaluateCommand) {
    const NetworkWeights network = networkOf(layerOf(2, 3, {-0.5f, 1, 1, 1.5f, -1, -1}), layerOf(1, 3, {-1.5f, 1, 1}),
                                             layerOf(1, 2, {-0.5f, 1}));
    // Written with the hvs text function, since both kinds share one layout. The command that
    // opens the file decides the kind, which is why the same file can be opened as an hvs further
    // on.
    const auto file = dataFile("net.sgm", hvsFileText(network, DecimalSymbol::Point));
    loadTestSet(2);
    // Puts a value into the last column, so that the empty text expected after the opening proves
    // that results of an earlier network are cleared.
    testGrid().setText(1, testGrid().columns() - 1, "0.5000");
    openSgm(file);
    EXPECT_EQ(platform.dialogRequests.back().title, QStringLiteral("Open sgm SNN datafile to evaluate on data vectors."));
    EXPECT_EQ(platform.dialogRequests.back().filter, QStringLiteral("SiGMoid *.sgm weight datafiles|*.sgm"));
    EXPECT_EQ(platform.dialogRequests.back().fileName, dataPattern("*.sgm"));
    EXPECT_EQ(window->workbench().networkKind(), NetworkKind::SNN);
    EXPECT_TRUE(visible(windowControl<QPushButton>(*window, "CommandEvaluateSNN")));
    EXPECT_FALSE(visible(windowControl<QPushButton>(*window, "CommandEvaluatePNN")));
    EXPECT_FALSE(visible(windowControl<QFrame>(*window, "FrameAdjust")));
    EXPECT_FALSE(visible(windowControl<QPushButton>(*window, "CommandBuild")));
    EXPECT_TRUE(visible(windowControl<QPushButton>(*window, "CommandSaveHvs")));
    // The last column is 750 twips wide for an SNN and 380 for a PNN, so its width has to follow
    // each opening.
    EXPECT_EQ(windowControl<GridView>(*window, "GridTestVectors")->columnWidthTwips(testGrid().columns() - 1), 750);
    EXPECT_EQ(testGrid().text(1, testGrid().columns() - 1), QString());

    // As an hvs, the same file is a PNN.
    openHvs(file);
    EXPECT_EQ(window->workbench().networkKind(), NetworkKind::PNN);
    EXPECT_TRUE(visible(windowControl<QPushButton>(*window, "CommandEvaluatePNN")));
    EXPECT_FALSE(visible(windowControl<QPushButton>(*window, "CommandEvaluateSNN")));
    EXPECT_EQ(windowControl<GridView>(*window, "GridTestVectors")->columnWidthTwips(testGrid().columns() - 1), 380);

    // A test set of another dimension: the test panel goes.
    loadTestSet(3);
    // The network takes two inputs and the test set now has three components. The panel is hidden,
    // yet the set stays loaded in the workbench.
    openSgm(file);
    EXPECT_FALSE(visible(windowControl<QFrame>(*window, "FrameTestInterno")));
    // With the frame hidden, isVisible() would be false for every control in it. Asking relative
    // to the frame shows that the button itself is hidden and would not reappear with the frame.
    EXPECT_FALSE(windowControl<QPushButton>(*window, "CommandEvaluatePNN")->isVisibleTo(windowControl<QFrame>(*window, "FrameTestInterno")));
    EXPECT_TRUE(window->workbench().testSetLoaded());
}

TEST_F(BuildPanel, ControlsFitTheirFramesWithoutOverlapping) {
    openTraining(xorFile());
    build();
    // Inside namespace lumora the plain name testing means lumora::testing; googletest's own
    // namespace needs the leading colons.
    for (QWidget* container :
         std::initializer_list<QWidget*>{windowControl<QGroupBox>(*window, "FrameBuild"), windowControl<QFrame>(*window, "FrameBuildInterno"), windowControl<QFrame>(*window, "FrameAdjust")})
        testing::expectLaidOut(container);
    // A build leaves this label empty, so a waiting text is put in before measuring. The height it
    // needs when wrapped to the label's width must not exceed the label's height, or its last line
    // would be cut off.
    windowControl<QLabel>(*window, "LabelWait")->setText(QStringLiteral("CPU fully engaged. Please wait a few minutes"));
    EXPECT_LE(windowControl<QLabel>(*window, "LabelWait")->heightForWidth(windowControl<QLabel>(*window, "LabelWait")->width()), windowControl<QLabel>(*window, "LabelWait")->height());
}

}  // namespace
}  // namespace lumora
