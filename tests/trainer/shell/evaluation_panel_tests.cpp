// The test panel: Open to test, the PNN and SNN evaluations with their
// counters and cutoff bars, Save eva file, and the whole path from a
// training file to a saved evaluation.
#include <gmock/gmock.h>

#include <QLabel>
#include <QScrollBar>

#include "data/vector_grid.h"
#include "evaluation/eva_file.h"
#include "generator/vpo_forge.h"
#include "panel_fixture.h"
#include "support/network_fixtures.h"
#include "support/vpo_text.h"
#include "weights/weight_reader.h"
#include "weights/weight_writer.h"

namespace lumora {
namespace {

using lumora::testing::layerOf;
using lumora::testing::networkOf;
using lumora::testing::PanelTest;
using lumora::testing::qpath;
using lumora::testing::readFile;
using lumora::testing::vpoText;
using lumora::testing::xorNetwork;

// Four test vectors of the XOR network's plane: a 1-vec inside the strip
// between its hyperplanes (succeeds), one outside (fails), a 0-vec outside
// (succeeds) and one inside (fails).
constexpr char kXorTest[] = "0.5 0.5 1\r\n2 2 1\r\n0 0 0\r\n0.5 0.25 0\r\n";

// An SNN whose output is the same for every vector: layer 3 weighs its
// input by 0, so it outputs the sigmoid of its bias.  A bias of 2.1973 shows
// 0.9000, one of -2.1971 shows 0.1000.
NetworkWeights constantSnn(float bias) {
    // The logistic function reaches 0.9 at ln 9, about 2.19722. A bias of 2.1973 thus gives about
    // 0.900007 and one of -2.1971 about 0.100011, both slightly above the value they show. The
    // weights of the first two layers don't matter, because layer 3 multiplies what they deliver
    // by 0.
    return networkOf(layerOf(1, 3, {0, 1, 1}), layerOf(1, 2, {0, 1}), layerOf(1, 2, {bias, 0}));
}

// Drives the real window through its named controls, with scripted answers in place of file
// dialogs. The helpers queue an answer, click, and then read the result back from the grid and the
// labels. A test opens a network first and a test set second, because the window checks the
// dimension of the test vectors against the network.
class EvaluationPanel : public PanelTest {
protected:
    // Writes the network with a decimal point, whatever symbol the window expects, so it suits
    // fixtures started with the point. Returns the path so that a test can compare it with the
    // name the window shows.
    std::filesystem::path openNetwork(NetworkKind kind, const NetworkWeights& network, const std::string& name) {
        const auto file = dataFile(name, hvsFileText(network, DecimalSymbol::Point));
        // The answer has to be queued before the click, since the dialog is asked for while the
        // click is being handled.
        answerDialog(file);
        (kind == NetworkKind::PNN ? windowControl<QPushButton>(*window, "CommandOpenWeights") : windowControl<QPushButton>(*window, "CommandOpenSgm"))->click();
        // An ASSERT macro returns without a value and would not compile in a function that returns
        // a path, so a failure here is recorded and the test goes on.
        EXPECT_TRUE(platform.messages.empty()) << messageTexts().join("\n").toStdString();
        return file;
    }

    // Checks no messages itself, so that tests of rejected files can use it too and look at the
    // message afterwards.
    void openTest(const std::filesystem::path& file) {
        answerDialog(file);
        windowControl<QPushButton>(*window, "CommandOpenTest")->click();
    }

    // The actual output is the last column, so its index follows the dimension: two components
    // give 7 columns and index 6.
    int actualOutput() const { return testGrid().columns() - 1; }

    QStringList actualOutputTexts() const {
        QStringList texts;
        // Row 0 holds the headings, so the vectors start at row 1 and a set of 4 vectors gives 4
        // texts.
        for (int row = 1; row < testGrid().rows(); ++row) texts << testGrid().text(row, actualOutput());
        return texts;
    }
    std::vector<QColor> actualOutputColors() const {
        std::vector<QColor> colors;
        // Starts at row 1 like the texts, so that entry i of both lists belongs to the same
        // vector.
        for (int row = 1; row < testGrid().rows(); ++row) colors.push_back(testGrid().textColor(row, actualOutput()));
        return colors;
    }

    // The twelve counter labels, in the rows' order: count, percentage.
    QStringList counterTexts() const {
        QStringList texts;
        // The order is 1 to 1, 0 to 0, both successes together, 1 to 0, 0 to 1, both failures
        // together. It has to stay the same as in the overload below, because the tests compare
        // the two lists position by position.
        for (QLabel* label : {windowControl<QLabel>(*window, "Label1a1"), windowControl<QLabel>(*window, "LabelPorc1a1"), windowControl<QLabel>(*window, "Label0a0"), windowControl<QLabel>(*window, "LabelPorc0a0"),
                              windowControl<QLabel>(*window, "LabelNum1a1o0a0"), windowControl<QLabel>(*window, "LabelPorc0a0o1a1"), windowControl<QLabel>(*window, "Label1a0"), windowControl<QLabel>(*window, "LabelPorc1a0"),
                              windowControl<QLabel>(*window, "Label0a1"), windowControl<QLabel>(*window, "LabelPorc0a1"), windowControl<QLabel>(*window, "LabelNum1a0o0a1"),
                              windowControl<QLabel>(*window, "LabelPorc1a0o0a1")})
            texts << label->text();
        return texts;
    }
    // Puts the labels of an evaluation run outside the window into the same order, so that the
    // window can be checked against the evaluation code directly.
    static QStringList counterTexts(const CounterLabels& l) {
        QStringList texts;
        for (const std::string* text : {&l.label1a1, &l.porc1a1, &l.label0a0, &l.porc0a0, &l.num1a1o0a0,
                                        &l.porc0a0o1a1, &l.label1a0, &l.porc1a0, &l.label0a1, &l.porc0a1,
                                        &l.num1a0o0a1, &l.porc1a0o0a1})
            texts << QString::fromStdString(*text);
        return texts;
    }

    // The colours the window took from its palette at start-up.
    DisplayColors colors() const { return systemDisplayColors(window->palette()); }
    // Qt reports a widget as visible only when its ancestors are shown as well, so a control
    // inside a hidden frame counts as hidden here.
    bool visible(QWidget* widget) const { return widget->isVisible(); }
};

// Loads one file first for a PNN and then for an SNN. What differs is the evaluate command on
// show, the width of the output column and the cutoff bars.
TEST_F(EvaluationPanel, OpenToTestShowsTheTestSetWithTheEvaluateCommandOfTheNetworksKind) {
    openNetwork(NetworkKind::PNN, xorNetwork(), "xor.hvs");
    ASSERT_TRUE(visible(windowControl<QPushButton>(*window, "CommandOpenTest")));
    const auto file = dataFile("test.vpo", kXorTest);
    // Opening the network may have changed the pointer too. Clearing the record leaves only the
    // changes made by loading the test file.
    platform.pointerChanges.clear();
    openTest(file);
    ASSERT_TRUE(platform.messages.empty()) << messageTexts().join("\n").toStdString();
    const FileDialogRequest& request = platform.dialogRequests.back();
    EXPECT_EQ(request.fileName, dataPattern("*.vpo"));
    EXPECT_EQ(request.title, QStringLiteral("Open vpo datafile to test NN"));
    EXPECT_EQ(request.filter, QStringLiteral("Vector Precedes Output .vpo vector datafiles|*.vpo"));
    // The busy pointer is switched on once and off once. A missing false would mean that it stays
    // on after the load.
    EXPECT_EQ(platform.pointerChanges, (std::vector<bool>{true, false}));
    EXPECT_TRUE(window->isEnabled());

    EXPECT_TRUE(window->workbench().testSetLoaded());
    // One heading row and four vectors.
    EXPECT_EQ(testGrid().rows(), 5);
    EXPECT_EQ(testGrid().columns(), 7);
    // Row 2 is the vector 2 2 1, and the grid shows its components with four decimals.
    EXPECT_EQ(testGrid().text(2, 4), QStringLiteral("2.0000"));
    // A PNN output is a single digit, so 380 twips are enough; the SNN part below expects 750 for
    // a text such as 0.9000.
    EXPECT_EQ(windowControl<GridView>(*window, "GridTestVectors")->columnWidthTwips(actualOutput()), 380);
    // The column exists after loading but stays empty until an evaluation fills it.
    EXPECT_EQ(actualOutputTexts(), QStringList({"", "", "", ""}));
    // The window adds a space after the file name, so the expected text needs one as well.
    EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelTestFilename", 0))->text(), qpath(file) + " ");
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelTestRows")->text(), QStringLiteral("4"));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelTestDimension")->text(), QStringLiteral("2"));
    // The list type is spelled out because the controls have different classes, and a plain braced
    // list of mixed pointer types can't be deduced.
    for (QWidget* shown : std::initializer_list<QWidget*>{windowControl<QFrame>(*window, "FrameTestInterno"), windowControl<QPushButton>(*window, "CommandEvaluatePNN"),
                                                          windowControl<QLabel>(*window, indexed("LabelTestFilename", 1)), windowControl<QPushButton>(*window, "CommandOpenTest")})
        EXPECT_TRUE(visible(shown)) << shown->objectName().toStdString();
    EXPECT_FALSE(visible(windowControl<QPushButton>(*window, "CommandEvaluateSNN")));
    EXPECT_FALSE(visible(windowControl<QGroupBox>(*window, "FrameResults")));

    // The same file as an SNN, with its cutoff bars left elsewhere.
    openNetwork(NetworkKind::SNN, xorNetwork(), "xor.sgm");
    // Both bars are moved away from their starting values first; otherwise the checks for 90 and
    // 10 below could pass without a reset by openTest.
    windowControl<QScrollBar>(*window, "FlatScrollBar1")->setValue(60);
    windowControl<QScrollBar>(*window, "FlatScrollBar0")->setValue(30);
    openTest(file);
    EXPECT_TRUE(visible(windowControl<QPushButton>(*window, "CommandEvaluateSNN")));
    EXPECT_FALSE(visible(windowControl<QPushButton>(*window, "CommandEvaluatePNN")));
    EXPECT_EQ(windowControl<GridView>(*window, "GridTestVectors")->columnWidthTwips(actualOutput()), 750);
    EXPECT_EQ(windowControl<QScrollBar>(*window, "FlatScrollBar1")->value(), 90);
    EXPECT_EQ(windowControl<QScrollBar>(*window, "FlatScrollBar0")->value(), 10);
}

// One file that must be refused. The name serves as the file name and, up to the dot, as the name
// of the test case.
struct RejectedTest {
    const char* name;
    const char* content;  // nullptr: no such file
    const char* message;
};

// GoogleTest finds this function by argument type and prints the name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const RejectedTest& test, std::ostream* out) { *out << test.name; }

// The leading colons are needed, because inside this namespace a plain testing would find
// lumora::testing and not GoogleTest's own namespace.
class RejectedTestFile : public EvaluationPanel, public ::testing::WithParamInterface<RejectedTest> {};

// Loads a good file and then a bad one, and expects one warning with the earlier set still in
// place, both in the workbench and on screen.
TEST_P(RejectedTestFile, KeepsThePreviousTestSetItsGridAndItsName) {
    openNetwork(NetworkKind::PNN, xorNetwork(), "xor.hvs");
    openTest(dataFile("good.vpo", kXorTest));
    // Taken before the bad file is opened, as the reference for the comparison of the cells below.
    const GridTexts before = testGrid().texts();
    const QString name = windowControl<QLabel>(*window, indexed("LabelTestFilename", 0))->text();
    platform.pointerChanges.clear();

    const auto& c = GetParam();
    // With a null content no file is created and only its path is handed over, so the window meets
    // a file that doesn't exist.
    const auto file = c.content ? dataFile(c.name, c.content) : app.path() / "DATA" / c.name;
    openTest(file);
    // An assertion, because the lines below read messages[0], which would be out of range if no
    // message had come.
    ASSERT_EQ(platform.messages.size(), 1u) << messageTexts().join("\n").toStdString();
    EXPECT_EQ(platform.messages[0].text, QString::fromLatin1(c.message));
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Warning);
    // The pointer must be restored on the failing path too, and the window must accept input
    // again.
    EXPECT_EQ(platform.pointerChanges, (std::vector<bool>{true, false}));
    EXPECT_TRUE(window->isEnabled());
    // The two counts add up to the four vectors of the good file. None of the bad files has four
    // vectors, so a replaced set would show up here.
    EXPECT_EQ(window->workbench().testSet().numEx + window->workbench().testSet().numXx, 4);
    EXPECT_EQ(testGrid().rows(), before.rows());
    // The headings in row 0 are compared as well, so a partly rebuilt grid is noticed.
    for (int row = 0; row < before.rows(); ++row)
        for (int column = 0; column < before.columns(); ++column)
            EXPECT_EQ(testGrid().text(row, column).toStdString(), before.at(row, column));
    EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelTestFilename", 0))->text(), name);
    EXPECT_TRUE(visible(windowControl<QPushButton>(*window, "CommandEvaluatePNN")));
}

constexpr char kTestError[] = "Error reading datafile for test. Check data. Check file format.";

// Against a network of two inputs, 1 2 3 1 has three components and gets its own message. The next
// cases share the general one: an output written 01, a later line with fewer numbers, a line with
// one number, a decimal comma where the point is in use, and a file without vectors.
INSTANTIATE_TEST_SUITE_P(
    Files, RejectedTestFile,
    ::testing::Values(RejectedTest{"dimension.vpo", "1 2 3 1\r\n", "Dimension of test vectors in selected file must be 2"},
                      RejectedTest{"leading_zero.vpo", "1 2 01\r\n", kTestError},
                      RejectedTest{"shorter.vpo", "1 2 1\r\n3 0\r\n", kTestError},
                      RejectedTest{"single.vpo", "1 2 1\r\n5\r\n", kTestError},
                      RejectedTest{"comma.vpo", "1 2,5 1\r\n", kTestError},
                      RejectedTest{"comments.vpo", "// nothing\r\n", kTestError},
                      RejectedTest{"missing.vpo", nullptr, "Could not open file. No such file or directory"}),
    [](const auto& info) {
        // GoogleTest doesn't accept a dot in a test name, so the extension is cut off:
        // leading_zero.vpo becomes leading_zero.
        const std::string name = info.param.name;
        return name.substr(0, name.find('.'));
    });

// Follows one test set through an evaluation, a cancelled dialog, a failed dialog and a second
// load. Only the second load may clear the outputs.
TEST_F(EvaluationPanel, LoadingTwiceGivesTheSameGridAndACancelChangesNothing) {
    openNetwork(NetworkKind::PNN, xorNetwork(), "xor.hvs");
    const auto file = dataFile("test.vpo", kXorTest);
    openTest(file);
    // Taken before the evaluation, so its output column is empty. The comparison at the end
    // therefore also proves that the second load removes the old outputs.
    const GridTexts first = testGrid().texts();
    windowControl<QPushButton>(*window, "CommandEvaluatePNN")->click();
    answerDialog(FileDialogOutcome::Cancelled);
    windowControl<QPushButton>(*window, "CommandOpenTest")->click();
    // The outputs of the evaluation are still there, so a cancelled dialog leaves both the set and
    // its results alone.
    EXPECT_EQ(actualOutputTexts(), QStringList({"1", "0", "0", "1"}));
    // A failed dialog differs from a cancelled one in that it is reported to the user.
    answerDialog(FileDialogOutcome::Failed);
    windowControl<QPushButton>(*window, "CommandOpenTest")->click();
    ASSERT_EQ(messageTexts(), QStringList{QStringLiteral("Filename not found")});
    openTest(file);
    ASSERT_EQ(testGrid().rows(), first.rows());
    for (int row = 0; row < first.rows(); ++row)
        for (int column = 0; column < first.columns(); ++column)
            EXPECT_EQ(testGrid().text(row, column).toStdString(), first.at(row, column));
    // Results of the earlier run no longer belong to the freshly loaded grid, so their frame is
    // hidden and the evaluate command comes back.
    EXPECT_FALSE(visible(windowControl<QGroupBox>(*window, "FrameResults")));
    EXPECT_TRUE(visible(windowControl<QPushButton>(*window, "CommandEvaluatePNN")));
}

TEST_F(EvaluationPanel, PnnEvaluationWritesEveryActualOutputAndTheCounters) {
    openNetwork(NetworkKind::PNN, xorNetwork(), "xor.hvs");
    openTest(dataFile("test.vpo", kXorTest));
    platform.pointerChanges.clear();
    windowControl<QPushButton>(*window, "CommandEvaluatePNN")->click();
    EXPECT_EQ(platform.pointerChanges, (std::vector<bool>{true, false}));
    EXPECT_TRUE(window->isEnabled());
    // In file order: 0.5 0.5 lies in the strip and gives 1, 2 2 and 0 0 lie outside and give 0,
    // and 0.5 0.25 lies inside and gives 1.
    EXPECT_EQ(actualOutputTexts(), QStringList({"1", "0", "0", "1"}));
    // A success takes the colour of its class and a failure the failure colour, whichever class it
    // has. Rows 2 and 4 are the failures.
    EXPECT_EQ(actualOutputColors(),
              (std::vector<QColor>{fixedColour(ColourRole::OneVec), fixedColour(ColourRole::Failure), fixedColour(ColourRole::ZeroVec), fixedColour(ColourRole::Failure)}));
    // One of the two 1-vecs and one of the two 0-vecs succeed, so the single classes show 1/2 and
    // the combined counters 2/4.
    EXPECT_EQ(counterTexts(), QStringList({"1/2", "50.00%", "1/2", "50.00%", "2/4", "50.00%", "1/2", "50.00%",
                                           "1/2", "50.00%", "2/4", "50.00%"}));
    EXPECT_EQ(windowControl<QLabel>(*window, "Label_1_Flecha_1")->text(), QStringLiteral(" 1 --> 1"));
    EXPECT_EQ(windowControl<QLabel>(*window, "Label_Flecha_0")->text(), QStringLiteral(" 1 --> 0 "));
    for (QWidget* shown : std::initializer_list<QWidget*>{windowControl<QGroupBox>(*window, "FrameResults"), windowControl<QFrame>(*window, "FrameP"), windowControl<QPushButton>(*window, "CommandOpenTest"),
                                                          windowControl<QFrame>(*window, "FrameTestInterno"), windowControl<QPushButton>(*window, "CommandSaveEval")})
        EXPECT_TRUE(visible(shown)) << shown->objectName().toStdString();
    // A PNN has no cutoffs, so the SNN frames stay hidden, and the evaluate command goes away once
    // its results are shown.
    for (QWidget* hidden : std::initializer_list<QWidget*>{windowControl<QFrame>(*window, "FrameS"), windowControl<QFrame>(*window, "FrameFlat"), windowControl<QPushButton>(*window, "CommandEvaluatePNN")})
        EXPECT_FALSE(visible(hidden)) << hidden->objectName().toStdString();
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelPorc1a1")->palette().color(QPalette::WindowText), fixedColour(ColourRole::OneVec));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelPorc0a1")->palette().color(QPalette::WindowText), fixedColour(ColourRole::Failure));
}

// Without 1-vecs the denominator of their percentage is 0, and a number must still be shown. The
// two kinds write it differently: 0.00% for the PNN and 00.00% for the SNN.
TEST_F(EvaluationPanel, ATestSetOfOnlyZeroVecsCountsNoOneVecsInBothRuns) {
    const auto test = dataFile("zeros.vpo", "0 0 0\r\n0.5 0.25 0\r\n3 3 0\r\n");
    openNetwork(NetworkKind::PNN, xorNetwork(), "xor.hvs");
    openTest(test);
    windowControl<QPushButton>(*window, "CommandEvaluatePNN")->click();
    // Column 1 stays empty for a 0-vec, while column 2 numbers the 0-vecs, so the third one shows
    // 3.
    EXPECT_EQ(testGrid().text(1, 1), QString());
    EXPECT_EQ(testGrid().text(3, 2), QStringLiteral("3"));
    EXPECT_EQ(windowControl<QLabel>(*window, "Label1a1")->text(), QStringLiteral("0/0"));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelPorc1a1")->text(), QStringLiteral("0.00%"));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelPorc1a0")->text(), QStringLiteral("0.00%"));
    // 0 0 and 3 3 lie outside the strip and succeed, while 0.5 0.25 lies inside it and fails.
    EXPECT_EQ(windowControl<QLabel>(*window, "Label0a0")->text(), QStringLiteral("2/3"));

    openNetwork(NetworkKind::SNN, xorNetwork(), "xor.sgm");
    openTest(test);
    windowControl<QPushButton>(*window, "CommandEvaluateSNN")->click();
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelPorc1a1")->text(), QStringLiteral("00.00%"));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelPorc1a0")->text(), QStringLiteral("00.00%"));
}

// Uses networks with a constant output, so that a change in the counters can only come from the
// cutoffs. The bars are moved step by step, and the order matters because each step starts from
// the position the last one left.
TEST_F(EvaluationPanel, SnnCutoffsAreInclusiveAndTheBarsRecountWithoutEvaluatingAgain) {
    const auto test = dataFile("test.vpo", kXorTest);
    openNetwork(NetworkKind::SNN, constantSnn(2.1973f), "ninety.sgm");
    openTest(test);
    windowControl<QPushButton>(*window, "CommandEvaluateSNN")->click();
    EXPECT_EQ(actualOutputTexts(), QStringList({"0.9000", "0.9000", "0.9000", "0.9000"}));
    EXPECT_EQ(windowControl<QLabel>(*window, "Label1a1")->text(), QStringLiteral("2/2"));  // 0.9000 succeeds at 0.90
    // The 0-vecs get 0.9000 as well, which is far above their cutoff of 0.10, so both count as 0
    // to 1.
    EXPECT_EQ(windowControl<QLabel>(*window, "Label0a1")->text(), QStringLiteral("2/2"));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelSigmCut1")->text(), QStringLiteral("1 --> [0.90, 1)"));
    // The failing interval is the complement of the succeeding one: 0.90 belongs to success, so
    // the bracket is round on this side.
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelNotSigmCut1")->text(), QStringLiteral("1 --> (0, 0.90)"));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelSigmCut0")->text(), QStringLiteral("0 --> (0, 0.10]"));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelNotSigmCut0")->text(), QStringLiteral("0 --> (0.10, 1)"));
    // Beside each bar its value, on the side that succeeds.
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelCutoffValue1")->text(), QStringLiteral("\u2265 0.90"));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelCutoffValue0")->text(), QStringLiteral("\u2264 0.10"));
    // The coloured spans are 24 twips wide per hundredth of the cutoff, so 90 gives 2160 twips and
    // 10 gives 240.
    EXPECT_EQ(windowControl<QFrame>(*window, "ShapeRojo1")->width(), twipsToPixels(24 * 90));
    EXPECT_EQ(windowControl<QFrame>(*window, "ShapeAzul0")->width(), twipsToPixels(24 * 10));
    for (QWidget* shown : std::initializer_list<QWidget*>{windowControl<QGroupBox>(*window, "FrameResults"), windowControl<QFrame>(*window, "FrameS"), windowControl<QFrame>(*window, "FrameFlat"),
                                                          windowControl<QScrollBar>(*window, "FlatScrollBar1"), windowControl<QScrollBar>(*window, "FlatScrollBar0")})
        EXPECT_TRUE(visible(shown)) << shown->objectName().toStdString();
    EXPECT_FALSE(visible(windowControl<QFrame>(*window, "FrameP")));
    EXPECT_FALSE(visible(windowControl<QPushButton>(*window, "CommandEvaluateSNN")));
    EXPECT_EQ(windowControl<GridView>(*window, "GridTestVectors")->columnWidthTwips(actualOutput()), 750);

    // One step above the output: 0.9000 is below 0.91, so both 1-vecs now fail. With the two
    // failing 0-vecs that makes 4/4.
    windowControl<QScrollBar>(*window, "FlatScrollBar1")->setValue(91);
    EXPECT_EQ(windowControl<QLabel>(*window, "Label1a1")->text(), QStringLiteral("0/2"));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelPorc1a0")->text(), QStringLiteral("100.00%"));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelNum1a0o0a1")->text(), QStringLiteral("4/4"));
    // The rows are coloured again although their output texts stay the same, because success
    // depends on the cutoff.
    EXPECT_EQ(actualOutputColors(),
              (std::vector<QColor>{fixedColour(ColourRole::Failure), fixedColour(ColourRole::Failure), fixedColour(ColourRole::Failure), fixedColour(ColourRole::Failure)}));
    // Below 50 the 1-vec bar snaps to 50.
    windowControl<QScrollBar>(*window, "FlatScrollBar1")->setValue(20);
    // The bar itself is corrected, not only the cutoff taken from it, so that the bar, the labels
    // and the span agree on 50.
    EXPECT_EQ(windowControl<QScrollBar>(*window, "FlatScrollBar1")->value(), 50);
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelSigmCut1")->text(), QStringLiteral("1 --> [0.50, 1)"));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelCutoffValue1")->text(), QStringLiteral("\u2265 0.50"));
    EXPECT_EQ(windowControl<QFrame>(*window, "ShapeRojo1")->width(), twipsToPixels(24 * 50));
    // 0.9000 is at least 0.50, so the 1-vecs succeed again.
    EXPECT_EQ(windowControl<QLabel>(*window, "Label1a1")->text(), QStringLiteral("2/2"));
    EXPECT_FLOAT_EQ(window->workbench().cutoff1(), 0.5f);
    // A drag of the 0-vec bar to 50 or above snaps to 49.
    windowControl<QScrollBar>(*window, "FlatScrollBar0")->setSliderDown(true);
    windowControl<QScrollBar>(*window, "FlatScrollBar0")->setSliderPosition(70);
    windowControl<QScrollBar>(*window, "FlatScrollBar0")->setSliderDown(false);
    EXPECT_EQ(windowControl<QScrollBar>(*window, "FlatScrollBar0")->value(), 49);
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelSigmCut0")->text(), QStringLiteral("0 --> (0, 0.49]"));
    // Even at 0.49 an output of 0.9000 is too high for a 0-vec, so the count doesn't move.
    EXPECT_EQ(windowControl<QLabel>(*window, "Label0a1")->text(), QStringLiteral("2/2"));
    // 5 is within the range of this bar and is kept as it is.
    windowControl<QScrollBar>(*window, "FlatScrollBar0")->setValue(5);
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelSigmCut0")->text(), QStringLiteral("0 --> (0, 0.05]"));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelCutoffValue0")->text(), QStringLiteral("\u2264 0.05"));
    // Moving the bars has changed counters and colours only; the outputs are those of the one
    // evaluation.
    EXPECT_EQ(actualOutputTexts(), QStringList({"0.9000", "0.9000", "0.9000", "0.9000"}));

    // The next run starts again at 0.90 and 0.10.
    openTest(test);
    // The bars were left at 50 and 5, so 90 and 10 below can only come from a reset.
    windowControl<QPushButton>(*window, "CommandEvaluateSNN")->click();
    EXPECT_EQ(windowControl<QScrollBar>(*window, "FlatScrollBar1")->value(), 90);
    EXPECT_EQ(windowControl<QScrollBar>(*window, "FlatScrollBar0")->value(), 10);
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelSigmCut0")->text(), QStringLiteral("0 --> (0, 0.10]"));
    EXPECT_FLOAT_EQ(window->workbench().cutoff1(), 0.9f);

    openNetwork(NetworkKind::SNN, constantSnn(-2.1971f), "ten.sgm");
    openTest(test);
    windowControl<QPushButton>(*window, "CommandEvaluateSNN")->click();
    EXPECT_EQ(actualOutputTexts(), QStringList({"0.1000", "0.1000", "0.1000", "0.1000"}));
    // The raw output is about 0.100011 and would miss a cutoff of 0.10, so this count expects the
    // comparison to work at the precision that is shown.
    EXPECT_EQ(windowControl<QLabel>(*window, "Label0a0")->text(), QStringLiteral("2/2"));  // 0.1000 succeeds at 0.10
    // One step below the output: 0.1000 is above 0.09, so both 0-vecs fail.
    windowControl<QScrollBar>(*window, "FlatScrollBar0")->setValue(9);
    EXPECT_EQ(windowControl<QLabel>(*window, "Label0a0")->text(), QStringLiteral("0/2"));
}

class EvaluationPanelComma : public EvaluationPanel {
protected:
    // Replaces the inherited set-up instead of extending it, because the number format has to be
    // given at the start. In 1.000,1 the point groups the thousands and the comma is the decimal
    // symbol.
    void SetUp() override { start(classifyProbeText("1.000,1")); }
};

TEST_F(EvaluationPanelComma, OutputsAndCutoffsUseTheCommaAndTheELabelKeepsThePoint) {
    const NetworkWeights network = constantSnn(2.1973f);
    // openNetwork isn't used here, since it writes the decimal point. Both the network and the
    // test file need the comma in this window.
    const auto file = dataFile("ninety.sgm", hvsFileText(network, DecimalSymbol::Comma));
    answerDialog(file);
    windowControl<QPushButton>(*window, "CommandOpenSgm")->click();
    openTest(dataFile("test.vpo", "0,5 0,5 1\r\n0 0 0\r\n"));
    ASSERT_TRUE(platform.messages.empty()) << messageTexts().join("\n").toStdString();
    windowControl<QPushButton>(*window, "CommandEvaluateSNN")->click();
    EXPECT_EQ(actualOutputTexts(), QStringList({"0,9000", "0,9000"}));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelSigmCut1")->text(), QStringLiteral("1 --> [0,90, 1)"));
    // The first comma separates the two ends of the interval, the second is the decimal symbol.
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelSigmCut0")->text(), QStringLiteral("0 --> (0, 0,10]"));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelCutoffValue1")->text(), QStringLiteral("\u2265 0,90"));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelPorc1a1")->text(), QStringLiteral("100,00%"));
    // The one number on the panel checked here that doesn't follow the decimal symbol.
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelAdjustE")->text(), QStringLiteral("E=0.10 "));
}

// Saves once and compares the file with an evaluation made outside the window, then tries the ways
// in which a save can end without a file.
TEST_F(EvaluationPanel, SaveEvaWritesTheGridAsShownUnderTheNetworksName) {
    const auto network = openNetwork(NetworkKind::PNN, xorNetwork(), "xor.hvs");
    openTest(dataFile("test.vpo", kXorTest));
    windowControl<QPushButton>(*window, "CommandEvaluatePNN")->click();
    const auto target = app.path() / "DATA" / "xor.eva";
    answerDialog(target);
    windowControl<QPushButton>(*window, "CommandSaveEval")->click();
    // A reference into the record of requests, so it has to be read before the next click opens
    // another dialog and adds to that record.
    const FileDialogRequest& request = platform.dialogRequests.back();
    // The window proposes the name of the network, not that of the test set, with the extension
    // changed: xor.hvs gives xor.eva.
    EXPECT_EQ(request.fileName, qpath(target));
    EXPECT_EQ(request.title, QStringLiteral("Save eva datafile"));
    EXPECT_EQ(request.filter, QStringLiteral("EVAluation *.eva datafiles|*.eva"));
    EXPECT_EQ(request.mode, FileDialogMode::Save);
    // The expected text is built from the loaded test set and a separate PNN run, so the file
    // isn't merely compared with what the grid happens to hold.
    GridTexts expected = testGridTexts(window->workbench().testSet(), DecimalSymbol::Point);
    setActualOutputs(expected, *runPnnEvaluation(xorNetwork(), window->workbench().testSet(), DecimalSymbol::Point));
    EXPECT_EQ(readFile(target), evaFileText(expected));

    // Cancel, the folder pattern and a failed dialog write nothing and say
    // nothing; a file that cannot be written is reported.
    std::filesystem::remove(target);
    answerDialog(FileDialogOutcome::Cancelled);
    windowControl<QPushButton>(*window, "CommandSaveEval")->click();
    // An accepted dialog can still return the pattern *.eva when no name was typed. The window has
    // to treat that like a cancel.
    platform.dialogAnswers.push_back({FileDialogOutcome::Accepted, dataPattern("*.eva")});
    windowControl<QPushButton>(*window, "CommandSaveEval")->click();
    answerDialog(FileDialogOutcome::Failed);
    windowControl<QPushButton>(*window, "CommandSaveEval")->click();
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(platform.messages.empty());
    // The folder doesn't exist, so the file can't be created and the write fails.
    answerDialog(app.path() / "no such folder" / "x.eva");
    windowControl<QPushButton>(*window, "CommandSaveEval")->click();
    // Exactly one message, which also confirms that the three attempts before this one stayed
    // silent.
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, QStringLiteral("Could not save eva file"));
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 0))->text(), qpath(network) + " ");
}

// Checks the geometry after an evaluation, when the result frames are shown and filled. SNN and
// PNN are laid out separately because they show different frames.
TEST_F(EvaluationPanel, ControlsFitTheirFramesWithoutOverlapping) {
    openNetwork(NetworkKind::SNN, xorNetwork(), "xor.sgm");
    openTest(dataFile("big.vpo", vpoText(5000, 5001)));
    windowControl<QPushButton>(*window, "CommandEvaluateSNN")->click();
    // Close to the upper end of the bar, where the span is wide: 24 times 99 gives 2376 twips.
    windowControl<QScrollBar>(*window, "FlatScrollBar1")->setValue(99);
    for (QWidget* container : std::initializer_list<QWidget*>{windowControl<QGroupBox>(*window, "FrameTest"), windowControl<QFrame>(*window, "FrameTestInterno"),
                                                              windowControl<QGroupBox>(*window, "FrameResults"), windowControl<QFrame>(*window, "FrameFlat"), windowControl<QFrame>(*window, "FrameS")})
        testing::expectLaidOut(container);
    // The span grows with the cutoff, so its frame must be wide enough for this position.
    EXPECT_TRUE(windowControl<QFrame>(*window, "FrameFlat")->rect().contains(windowControl<QFrame>(*window, "ShapeRojo1")->geometry()));
    // At 0.99 the orange span ends inside the green one, which reaches 1.
    EXPECT_LT(windowControl<QFrame>(*window, "ShapeRojo1")->geometry().right(), windowControl<QFrame>(*window, "ShapeVerde1")->geometry().right());
    // Together with the check above, the end of the orange span lies strictly between the two
    // edges of the green one, so the two overlap and the green stays visible beyond the cutoff.
    EXPECT_GT(windowControl<QFrame>(*window, "ShapeRojo1")->geometry().right(), windowControl<QFrame>(*window, "ShapeVerde1")->geometry().left());
    openNetwork(NetworkKind::PNN, xorNetwork(), "xor.hvs");
    openTest(dataFile("big.vpo", vpoText(5000, 5001)));
    windowControl<QPushButton>(*window, "CommandEvaluatePNN")->click();
    for (QWidget* container : std::initializer_list<QWidget*>{windowControl<QGroupBox>(*window, "FrameResults"), windowControl<QFrame>(*window, "FrameP")})
        testing::expectLaidOut(container);
}

// ---- The whole path, on the generated sonar files -----------------------

class SonarPath : public EvaluationPanel {
protected:
    // The inherited set-up comes first, because it starts the application whose folder the files
    // are written to. The fixed seed 1 gives the same files on each run, which the exact counters
    // in the test rely on. Both files draw from the same source, so swapping the two calls may
    // change their contents.
    void SetUp() override {
        EvaluationPanel::SetUp();
        placeEngine();
        UniformSource random(1);
        train = dataFile("sonar_train.vpo", sonarFileText(SonarSet::Train, 1, DecimalSymbol::Point, random));
        test = dataFile("sonar_test.vpo", sonarFileText(SonarSet::Test, 1, DecimalSymbol::Point, random));
    }
    std::filesystem::path train;
    std::filesystem::path test;
};

// Runs the panel end to end: train, save the network, evaluate a test file as a PNN, save the
// evaluation, then save and reopen the same network as an SNN. Each stage uses files written by an
// earlier one, so the steps can't be reordered.
TEST_F(SonarPath, BuildSaveTestEvaluateAndSaveAsThePnnThenAsTheSnn) {
    openTraining(train);
    windowControl<QPushButton>(*window, "CommandBuild")->click();
    // The frame appears only after a successful build. The assertion stops the test here, since
    // nothing below makes sense without a network.
    ASSERT_TRUE(visible(windowControl<QFrame>(*window, "FrameBuildInterno"))) << messageTexts().join("\n").toStdString();
    const auto hvs = app.path() / "DATA" / "sonar_train.hvs";
    answerDialog(hvs);
    windowControl<QPushButton>(*window, "CommandSaveHvs")->click();
    ASSERT_TRUE(std::filesystem::exists(hvs));

    openTest(test);
    windowControl<QPushButton>(*window, "CommandEvaluatePNN")->click();
    // The counters have to agree with each other: 56 and 6 make the 62 1-vecs, 37 and 5 the 42
    // 0-vecs, and 93 and 11 the 104 vectors. For example, 93/104 is 89.42%.
    EXPECT_EQ(counterTexts(), QStringList({"56/62", "90.32%", "37/42", "88.10%", "93/104", "89.42%", "6/62", "9.68%",
                                           "5/42", "11.90%", "11/104", "10.58%"}));
    const auto eva = app.path() / "DATA" / "sonar_train.eva";
    answerDialog(eva);
    windowControl<QPushButton>(*window, "CommandSaveEval")->click();
    // The proposed name follows the saved network, sonar_train.hvs, although the test file is
    // called sonar_test.vpo.
    EXPECT_EQ(platform.dialogRequests.back().fileName, qpath(eva));
    EXPECT_EQ(readFile(eva), evaFileText(windowControl<GridView>(*window, "GridTestVectors")->grid().texts()));

    const auto sgm = app.path() / "DATA" / "sonar_train.sgm";
    answerDialog(sgm);
    windowControl<QPushButton>(*window, "CommandSaveSgm")->click();
    // The save has used up the first answer, so the open dialog needs one of its own for the same
    // file.
    answerDialog(sgm);
    windowControl<QPushButton>(*window, "CommandOpenSgm")->click();
    // Opening a network drops the results of the earlier one, but the test set can be evaluated at
    // once: the command is there before openTest is called again.
    EXPECT_FALSE(visible(windowControl<QGroupBox>(*window, "FrameResults")));
    EXPECT_TRUE(visible(windowControl<QPushButton>(*window, "CommandEvaluateSNN")));
    openTest(test);
    windowControl<QPushButton>(*window, "CommandEvaluateSNN")->click();
    EXPECT_TRUE(platform.messages.empty()) << messageTexts().join("\n").toStdString();

    // Reads the saved file a second time, outside the window, so the expected values start from
    // the same rounded weights that the window loaded.
    const auto network = *ReadWeightFile(sgm, DecimalSymbol::Point, GroupingSymbol::Comma).network;
    // Not const, because the cutoff functions below update the counters in this run in step with
    // the bars.
    auto run = *runSnnEvaluation(network, window->workbench().testSet(), DecimalSymbol::Point);
    EXPECT_EQ(counterTexts(), counterTexts(run.labels));
    const QStringList outputs = actualOutputTexts();
    // The bar and the separate run get the same position, 60, so their counters can be compared
    // afterwards.
    windowControl<QScrollBar>(*window, "FlatScrollBar1")->setValue(60);
    moveCutoff1(run, window->workbench().testSet(), 60, DecimalSymbol::Point);
    // With these cutoffs the SNN reaches the counts of the PNN, 56/62 and 37/42. The 0-vec bar is
    // still at 10 here.
    EXPECT_EQ(windowControl<QLabel>(*window, "Label1a1")->text(), QStringLiteral("56/62"));
    EXPECT_EQ(windowControl<QLabel>(*window, "Label0a0")->text(), QStringLiteral("37/42"));
    windowControl<QScrollBar>(*window, "FlatScrollBar0")->setValue(40);
    moveCutoff0(run, window->workbench().testSet(), 40, DecimalSymbol::Point);
    // Compares the twelve labels after both bars have moved, so an update that refreshes only one
    // class would be noticed.
    EXPECT_EQ(counterTexts(), counterTexts(run.labels));
    // Taken before the bars moved: a recount must leave the outputs as they were.
    EXPECT_EQ(actualOutputTexts(), outputs);
}

}  // namespace
}  // namespace lumora
