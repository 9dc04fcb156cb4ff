// The data panel: Open to Build, the training grid, the selection and strip
// bars, and what they do to the rest of the window.
#include <gmock/gmock.h>

#include <QGroupBox>
#include <QLabel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include "data/vector_grid.h"
#include "data/vpo_reader.h"
#include "panel_fixture.h"
#include "shell/grid_fill.h"
#include "support/temp_folder.h"
#include "support/vpo_text.h"

namespace lumora {
namespace {

using lumora::testing::PanelTest;
using lumora::testing::qpath;
using lumora::testing::vpoText;
using ::testing::ElementsAre;
using ::testing::StartsWith;

// Drives a whole window through its training-data panel and checks that the widgets, the grid
// model and the workbench's build request agree after each step. Most cases write a small vpo
// file, load it with openTraining, act on a control, then read back labels, cell colours and
// buildRequest(). The platform object stands between the window and the desktop: it records
// dialogs, messages and pointer changes and supplies the dialog answers, so its lists grow over
// several loads within one test. The cases on VectorGridView need no window and fill a bare
// GridView from a parsed test set.
class DataPanel : public PanelTest {
protected:
    // Collects a full row of the grid model, whose row 0 is the header; vector n of the file is
    // therefore row n.
    std::vector<QString> rowTexts(const GridModel& grid, int row) const {
        std::vector<QString> texts;
        for (int column = 0; column < grid.columns(); ++column) texts.push_back(grid.text(row, column));
        return texts;
    }

    // The designated-output colours of one kind's ordinals first to last.
    std::vector<QColor> designatedColors(bool ones, int first, int last) const {
        // Ordinals count within one kind, from 1, while the kinds are mixed in the file, so each
        // ordinal is translated to its grid row through the loaded set. With vpoText(5, 7), 0-vec
        // 5 is row 10 and 0-vecs 6 and 7 are rows 11 and 12.
        const VectorSet& set = window->workbench().trainingSet();
        std::vector<QColor> colors;
        for (int ordinal = first; ordinal <= last; ++ordinal) {
            const int row = ones ? oneVecRow(set, ordinal) : zeroVecRow(set, ordinal);
            colors.push_back(dataGrid().textColor(row, designatedOutputColumn(set.dimension)));
        }
        return colors;
    }
    // True when each designated output in the range has the given colour. An empty range, first
    // above last, is true as well, which lets callers ask about "the unselected rest" when there
    // is none.
    bool allDesignated(bool ones, int first, int last, const QColor& color) const {
        const auto colors = designatedColors(ones, first, last);
        return std::all_of(colors.begin(), colors.end(), [&](const QColor& c) { return c == color; });
    }

    // The colours the window took from its palette at start-up.
    DisplayColors colors() const { return systemDisplayColors(window->palette()); }
};

// Follows one load from end to end: the dialog request, the busy pointer, the grid's shape, texts
// and colours, and finally which frames and buttons are shown.
TEST_F(DataPanel, OpenToBuildShowsTheVectorsOfTheFileInTheGrid) {
    const auto file = dataFile("twelve.vpo", vpoText(5, 7));
    openTraining(file);

    // ASSERT rather than EXPECT, because the next line indexes the list.
    ASSERT_EQ(platform.dialogRequests.size(), 1u);
    const FileDialogRequest& request = platform.dialogRequests[0];
    EXPECT_EQ(request.fileName, dataPattern("*.vpo"));
    EXPECT_EQ(request.filter, QStringLiteral("Vector Precedes Output .vpo vector datafiles|*.vpo"));
    EXPECT_EQ(request.mode, FileDialogMode::Open);
    EXPECT_EQ(request.title, QStringLiteral("Open vpo datafile to build PNN"));
    EXPECT_TRUE(platform.messages.empty());
    // The pointer is switched to busy and back once; a load that forgot to restore it would leave
    // a lone true here.
    EXPECT_EQ(platform.pointerChanges, (std::vector<bool>{true, false}));
    EXPECT_TRUE(window->isEnabled());

    const GridModel& grid = dataGrid();
    // 12 vectors and the header make 13 rows. The columns are row number, two ordinals, two
    // components and the designated output: dimension + 4, here 6.
    ASSERT_EQ(grid.rows(), 13);
    ASSERT_EQ(grid.columns(), 6);
    const std::vector<int> widths{300, 200, 200, 850, 850, 350};
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(windowControl<GridView>(*window, "GridInputVectors")->columnWidthTwips(column), widths[static_cast<std::size_t>(column)]);
    EXPECT_THAT(rowTexts(grid, 0), ElementsAre("Row", "1-vec", "0-vec", "1", "2", "DO"));
    // File order: 1-vec, 0-vec, ... while both last, then the remaining 0-vecs.
    EXPECT_THAT(rowTexts(grid, 1), ElementsAre("1", "1", "", "0.0100", "0.0200", "1"));
    // Data row 1 is the first 0-vec: its ordinal goes in the 0-vec column and the 1-vec column
    // stays empty. The components 1.01 and 1.02 gain two digits, as cells show four decimals.
    EXPECT_THAT(rowTexts(grid, 2), ElementsAre("2", "", "1", "1.0100", "1.0200", "0"));
    // The five 1-vecs are used up at grid row 9, so rows 11 and 12 are both 0-vecs and the last
    // one has ordinal 7.
    EXPECT_THAT(rowTexts(grid, 12), ElementsAre("12", "", "7", "11.0100", "11.0200", "0"));
    EXPECT_EQ(grid.textColor(1, 1), fixedColour(ColourRole::OneVec));
    EXPECT_EQ(grid.textColor(2, 2), fixedColour(ColourRole::ZeroVec));
    // Component cells keep the palette's text colour; of the cells checked here, the ordinals and
    // designated outputs take the colour of their kind.
    EXPECT_EQ(grid.textColor(1, 3), colors().normalText);
    EXPECT_EQ(grid.alignment(1, 5), Qt::AlignCenter);
    EXPECT_EQ(grid.alignment(0, 5), Qt::AlignCenter);
    // At most 300 vectors: every vector is selected.
    EXPECT_TRUE(allDesignated(true, 1, 5, fixedColour(ColourRole::OneVec)));
    EXPECT_TRUE(allDesignated(false, 1, 7, fixedColour(ColourRole::ZeroVec)));

    EXPECT_TRUE(window->workbench().trainingSetLoaded());
    // isVisible() takes the ancestors into account, so these checks hold only with the window
    // itself shown, not merely with the widget marked visible.
    EXPECT_TRUE(windowControl<QFrame>(*window, "FrameDataInterno")->isVisible());
    EXPECT_TRUE(windowControl<QPushButton>(*window, "CommandBuild")->isVisible());
    EXPECT_TRUE(windowControl<QLabel>(*window, indexed("LabelInputFilename", 1))->isVisible());
    EXPECT_FALSE(windowControl<QFrame>(*window, "FrameBuildInterno")->isVisible());
    EXPECT_FALSE(windowControl<QPushButton>(*window, "CommandOpenTest")->isVisible());
    // Label texts are compared exactly, including the trailing space that this label and the row
    // count carry and the column count does not.
    EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelInputFilename", 0))->text(), qpath(file) + " ");
    // Loading also proposes the network's name: the same folder and stem, with .hvs in place of
    // .vpo.
    EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 0))->text(), qpath(app.path() / "DATA" / "twelve.hvs"));
    EXPECT_EQ(windowControl<QLabel>(*window, "lbRowEjem")->text(), QStringLiteral("12 "));
    EXPECT_EQ(windowControl<QLabel>(*window, "lbColEjem")->text(), QStringLiteral("2"));
    // The strip bars count thousandths: position 311 reads 0.311 and position 301 reads 0.301.
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelZonaA")->text(), QStringLiteral("0.311"));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelZonaB")->text(), QStringLiteral("0.301"));
}

TEST_F(DataPanel, WideGridScrollsToTheDesignatedOutputsAndTheLastRowWithItsFixedColumnsInView) {
    // 100 vectors of 60 components, large enough in both directions that the view has to scroll to
    // reach the last cell.
    openTraining(dataFile("wide.vpo", vpoText(40, 60, 60)));
    GridView& view = *windowControl<GridView>(*window, "GridInputVectors");
    const int designated = designatedOutputColumn(60);
    // Scrolled as far as the grid goes: the designated outputs and the last
    // row are in view, the three fixed columns stay at the left.
    EXPECT_EQ(view.horizontalScrollBar()->value(), view.horizontalScrollBar()->maximum());
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
    EXPECT_GE(view.firstScrollingColumn(), designated - 4);
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
    EXPECT_GE(view.topRow(), 80);
    const QRect cells = view.viewport()->rect();
    // Model rows count from 0 and leave out the header, so index 99 is the hundredth and last
    // vector, grid row 100.
    EXPECT_TRUE(cells.contains(view.visualRect(view.model()->index(99, designated))));
    // The main view hides columns 0 to 2, because a child table draws them; column 3 is the first
    // that scrolls.
    EXPECT_TRUE(view.isColumnHidden(0) && view.isColumnHidden(2) && !view.isColumnHidden(3));
    // The fixed columns, 420, 300 and 300 twips as designed or as wide as
    // their headers, are all the scrolling cells start after.
    const auto* fixed = view.findChild<const QTableView*>();
    // Qt's item delegate insets cell text by the focus margin plus one pixel on each side. Text
    // needs this room beyond its own advance, or it is elided.
    const int room = 2 * (fixed->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, fixed) + 1);
    int fixedWidth = 0;
    // The designed widths in pixels at 15 twips each: 420 / 15 = 28 and 300 / 15 = 20. The larger
    // of this and the header's needs is the lower bound.
    for (const auto& [column, designed] : {std::pair{0, 28}, std::pair{1, 20}, std::pair{2, 20}}) {
        const QString header = view.model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_FALSE(header.isEmpty()) << column;
        EXPECT_GE(fixed->columnWidth(column),
                  std::max(designed, fixed->horizontalHeader()->fontMetrics().horizontalAdvance(header) + room))
            << column;
        fixedWidth += fixed->columnWidth(column);
    }
    // The viewport has to start exactly where the fixed table ends: a smaller offset would cover
    // part of the first scrolling column, a larger one would leave a gap.
    EXPECT_EQ(view.viewport()->geometry().left(), view.frameWidth() + fixedWidth);
    // At the far end the first column and the top row are whole, not half
    // hidden under the fixed columns and the header.
    EXPECT_EQ(view.columnViewportPosition(view.firstScrollingColumn()), 0);
    // topRow() counts from 1 as the grid does, the view's rows from 0, hence the - 1.
    EXPECT_EQ(view.rowViewportPosition(view.topRow() - 1), 0);
}

TEST_F(DataPanel, FiveDigitRowNumbersAndOrdinalsAreNotCut) {
    // 10001 vectors give five digits to the row number (10001) and the 0-vec ordinal (10000). The
    // 1-vec column holds just the ordinal 1, so the loop leaves it out.
    openTraining(dataFile("large.vpo", vpoText(1, 10000)));
    const GridView& view = *windowControl<GridView>(*window, "GridInputVectors");
    const auto* fixed = view.findChild<const QTableView*>();
    const int room = 2 * (fixed->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, fixed) + 1);
    for (const auto& [column, widest] : {std::pair{0, "10001"}, std::pair{2, "10000"}}) {
        // The nominal width rises to 520 twips, from 300 and 200 in the twelve-vector grid. The
        // next check is on real pixels, since the nominal width need not fit the font in use.
        EXPECT_EQ(view.columnWidthTwips(column), 520);
        EXPECT_GE(fixed->columnWidth(column), fixed->fontMetrics().horizontalAdvance(widest) + room) << column;
    }
    // Rows are as tall as their text.
    EXPECT_GE(view.rowHeight(0), view.fontMetrics().height());
    EXPECT_EQ(view.horizontalHeader()->height(), view.rowHeight(0));
}

// One training set with the bar maxima and the default selection expected for it, each as a pair
// of 1-vecs and 0-vecs.
struct SelectionCase {
    int ones;
    int zeros;
    int maxOnes;
    int maxZeros;
    int defaultOnes;
    int defaultZeros;
};

// GoogleTest finds this by argument-dependent lookup and prints it for a failing case; without it
// the parameter would appear as raw bytes.
void PrintTo(const SelectionCase& c, std::ostream* out) { *out << c.ones << " 1-vecs, " << c.zeros << " 0-vecs"; }

class DataPanelSelection : public DataPanel, public ::testing::WithParamInterface<SelectionCase> {};

// Checks the same selection in four places: bar positions, labels, grid colours and the request
// handed to Build. A default that reached only some of them would fail here.
TEST_P(DataPanelSelection, DefaultSelectionAndBarMaximaFollowTheSet) {
    const auto& c = GetParam();
    openTraining(dataFile("set.vpo", vpoText(c.ones, c.zeros)));
    EXPECT_EQ(windowControl<QScrollBar>(*window, "HScrollNumEx")->minimum(), 1);
    EXPECT_EQ(windowControl<QScrollBar>(*window, "HScrollNumEx")->maximum(), c.maxOnes);
    EXPECT_EQ(windowControl<QScrollBar>(*window, "HScrollNumXx")->maximum(), c.maxZeros);
    EXPECT_EQ(windowControl<QScrollBar>(*window, "HScrollNumEx")->value(), c.defaultOnes);
    EXPECT_EQ(windowControl<QScrollBar>(*window, "HScrollNumXx")->value(), c.defaultZeros);
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelNumEx")->text(), QString::number(c.defaultOnes));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelNumXx")->text(), QString::number(c.defaultZeros));
    EXPECT_EQ(windowControl<QScrollBar>(*window, "HScrollNumEx")->pageStep(), 10);
    EXPECT_EQ(windowControl<QScrollBar>(*window, "HScrollNumEx")->singleStep(), 1);
    // The grid marks exactly the default selection.
    EXPECT_TRUE(allDesignated(true, 1, c.defaultOnes, fixedColour(ColourRole::OneVec)));
    // When the whole kind is selected the range is empty, for instance 101 to 100, and the check
    // passes without looking at a cell.
    EXPECT_TRUE(allDesignated(true, c.defaultOnes + 1, c.ones, colors().normalText));
    EXPECT_TRUE(allDesignated(false, 1, c.defaultZeros, fixedColour(ColourRole::ZeroVec)));
    EXPECT_TRUE(allDesignated(false, c.defaultZeros + 1, c.zeros, colors().normalText));
    const BuildRequest request = window->workbench().buildRequest();
    EXPECT_EQ(request.numEx, c.defaultOnes);
    EXPECT_EQ(request.numXx, c.defaultZeros);
}

// The cases cover the common limit of 300 vectors. 100 + 100 fits whole; 400 + 400 is split 150
// and 150; with 100 + 9901 the small kind stays whole and the other fills up to 200; a single
// 1-vec leaves 299. A bar ends at 299 at the latest, which keeps one place for the other kind.
INSTANTIATE_TEST_SUITE_P(TrainingSets, DataPanelSelection,
                         ::testing::Values(SelectionCase{100, 100, 100, 100, 100, 100},
                                           SelectionCase{400, 400, 299, 299, 150, 150},
                                           SelectionCase{100, 9901, 100, 299, 100, 200},
                                           SelectionCase{1, 300, 1, 299, 1, 299},
                                           SelectionCase{1, 10000, 1, 299, 1, 299}),
                         [](const auto& info) {
                             // Gives names such as 100_9901. GoogleTest accepts only letters,
                             // digits and underscores here and needs each name to be unique, which
                             // the pair of counts is.
                             return std::to_string(info.param.ones) + "_" + std::to_string(info.param.zeros);
                         });

// Walks one set through three changes in a row; each step starts from the selection the previous
// one left, so their order matters.
TEST_F(DataPanel, RaisingOneKindLowersTheOtherWithinTheCommonLimitAndTheGridFollows) {
    openTraining(dataFile("square.vpo", vpoText(400, 400)));
    // The default is 150 and 150. Raising the 1-vecs to 200 leaves room for 300 - 200 = 100
    // 0-vecs, so the other bar, its label and its colours have to drop from 150 to 100.
    windowControl<QScrollBar>(*window, "HScrollNumEx")->setValue(200);
    EXPECT_EQ(window->workbench().selection().ones, 200);
    EXPECT_EQ(window->workbench().selection().zeros, 100);
    EXPECT_EQ(windowControl<QScrollBar>(*window, "HScrollNumXx")->value(), 100);
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelNumEx")->text(), QStringLiteral("200"));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelNumXx")->text(), QStringLiteral("100"));
    EXPECT_TRUE(allDesignated(true, 1, 200, fixedColour(ColourRole::OneVec)));
    EXPECT_TRUE(allDesignated(true, 201, 400, colors().normalText));
    EXPECT_TRUE(allDesignated(false, 1, 100, fixedColour(ColourRole::ZeroVec)));
    // 0-vecs 101 to 150 were coloured by the default selection, so this checks that the colour was
    // taken back, not just never set.
    EXPECT_TRUE(allDesignated(false, 101, 150, colors().normalText));

    // Lowering takes the colour off and lowers nothing else.
    windowControl<QScrollBar>(*window, "HScrollNumEx")->setValue(120);
    // 120 + 100 is below 300, and the freed places are not handed to the other kind.
    EXPECT_EQ(window->workbench().selection().zeros, 100);
    EXPECT_TRUE(allDesignated(true, 1, 120, fixedColour(ColourRole::OneVec)));
    EXPECT_TRUE(allDesignated(true, 121, 200, colors().normalText));

    // The other bar the same way round.
    windowControl<QScrollBar>(*window, "HScrollNumXx")->setValue(299);
    // 300 - 299 = 1: the lowest value the bar allows, so neither kind can be pushed down to
    // nothing.
    EXPECT_EQ(window->workbench().selection().ones, 1);
    EXPECT_EQ(windowControl<QScrollBar>(*window, "HScrollNumEx")->value(), 1);
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelNumEx")->text(), QStringLiteral("1"));
    EXPECT_TRUE(allDesignated(true, 2, 120, colors().normalText));
    EXPECT_TRUE(allDesignated(false, 1, 299, fixedColour(ColourRole::ZeroVec)));
    const BuildRequest request = window->workbench().buildRequest();
    EXPECT_EQ(request.numEx, 1);
    EXPECT_EQ(request.numXx, 299);
}

// Uses slider actions and a held thumb besides setValue, since these are the routes a user's mouse
// takes through QAbstractSlider.
TEST_F(DataPanel, ClicksAndDragsOnTheBarsRunTheirChangeHandling) {
    openTraining(dataFile("square.vpo", vpoText(400, 400)));
    // One page is 10, so the default 150 becomes 140.
    windowControl<QScrollBar>(*window, "HScrollNumEx")->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelNumEx")->text(), QStringLiteral("140"));
    windowControl<QScrollBar>(*window, "HScrollNumEx")->setSliderDown(true);
    // With the thumb down, the value follows the position only while the bar has tracking on;
    // without tracking the label would keep 140 until release.
    windowControl<QScrollBar>(*window, "HScrollNumEx")->setSliderPosition(130);
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelNumEx")->text(), QStringLiteral("130"));  // while the thumb is held
    windowControl<QScrollBar>(*window, "HScrollNumEx")->setSliderDown(false);
    // The thumb went from 140 to 130, so exactly these ten rows must have lost their colour.
    EXPECT_TRUE(allDesignated(true, 131, 140, colors().normalText));

    windowControl<QScrollBar>(*window, "HScrollZona1")->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelZonaA")->text(), QStringLiteral("0.312"));
    windowControl<QScrollBar>(*window, "HScrollZona0")->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelZonaB")->text(), QStringLiteral("0.291"));
    // Floats are compared exactly: bar position 312 has to arrive as the same float as the literal
    // 0.312f. Adding up steps of 0.001f could differ in the last bit.
    EXPECT_EQ(window->workbench().buildRequest().strip1, 0.312f);
    EXPECT_EQ(window->workbench().buildRequest().strip0, 0.291f);
    // QScrollBar clamps to its range: 0 becomes 1 and 1000 becomes 999, so a strip stays strictly
    // between 0 and 1.
    windowControl<QScrollBar>(*window, "HScrollZona1")->setValue(0);  // the bar stops at its ends
    windowControl<QScrollBar>(*window, "HScrollZona0")->setValue(1000);
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelZonaA")->text(), QStringLiteral("0.001"));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelZonaB")->text(), QStringLiteral("0.999"));
    EXPECT_EQ(window->workbench().buildRequest().strip1, 0.001f);
    EXPECT_EQ(window->workbench().buildRequest().strip0, 0.999f);

    // A new load puts both strips back.
    openTraining(dataFile("twelve.vpo", vpoText(5, 7)));
    EXPECT_EQ(windowControl<QScrollBar>(*window, "HScrollZona1")->value(), 311);
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelZonaB")->text(), QStringLiteral("0.301"));
}

// The same panel in a window started with a decimal comma.
class DataPanelComma : public DataPanel {
protected:
    // Replaces the inherited start-up, so the format is settled before the window exists. The
    // probe text 1.000,1 has the point as grouping sign and the comma as decimal sign.
    void SetUp() override { start(classifyProbeText("1.000,1")); }
};

// The comma belongs to reading and showing only; the request carries plain floats, so 0,311 on the
// label is still 0.311f for Build.
TEST_F(DataPanelComma, StripLabelsShowTheCommaAndBuildStillGetsThousandths) {
    openTraining(dataFile("comma.vpo", vpoText(3, 4, 2, DecimalSymbol::Comma)));
    ASSERT_TRUE(platform.messages.empty()) << messageTexts().join("\n").toStdString();
    EXPECT_EQ(dataGrid().text(1, 3), QStringLiteral("0,0100"));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelZonaA")->text(), QStringLiteral("0,311"));
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelZonaB")->text(), QStringLiteral("0,301"));
    BuildRequest request = window->workbench().buildRequest();
    EXPECT_EQ(request.strip1, 0.311f);
    EXPECT_EQ(request.strip0, 0.301f);
    // A small position also checks the zero padding: 5 thousandths must read 0,005, not 0,5.
    windowControl<QScrollBar>(*window, "HScrollZona1")->setValue(5);
    EXPECT_EQ(windowControl<QLabel>(*window, "LabelZonaA")->text(), QStringLiteral("0,005"));
    EXPECT_EQ(window->workbench().buildRequest().strip1, 0.005f);
}

TEST_F(DataPanel, ChangingTheSelectionOrAStripHidesABuiltNetworkAndOffersBuild) {
    const auto file = dataFile("twelve.vpo", vpoText(5, 7));
    // A test set of the same dimension with actual outputs shown.
    openTestSet(file, 2);
    openTraining(file);

    // Puts the window by hand into the state after a build and a test run, without computing a
    // network. It has to run again before each change, because the change before it has cleared
    // that state.
    const auto showBuilt = [&] {
        for (QWidget* built : std::initializer_list<QWidget*>{windowControl<QFrame>(*window, "FrameBuildInterno"), windowControl<QPushButton>(*window, "CommandSaveHvs"),
                                                              windowControl<QPushButton>(*window, "CommandSaveSgm"), windowControl<QFrame>(*window, "FrameAdjust"),
                                                              windowControl<QLabel>(*window, "LabelDuracion"), windowControl<QFrame>(*window, "FrameTestInterno"),
                                                              windowControl<QPushButton>(*window, "CommandEvaluatePNN"), windowControl<QGroupBox>(*window, "FrameResults")})
            built->show();
        windowControl<QPushButton>(*window, "CommandBuild")->hide();
        // The last column of the test grid holds the actual outputs; one cell with text and ink is
        // enough to see whether they are cleared.
        testGrid().setText(3, testGrid().columns() - 1, "1");
        testGrid().setInk(3, testGrid().columns() - 1, ColourRole::OneVec);
    };
    // Expects whatever depends on the network to be gone and Build to be offered. The test frame
    // stays, since its vectors are still valid; only the outputs computed for them are not.
    const auto expectStale = [&](const char* change) {
        for (QWidget* hidden : std::initializer_list<QWidget*>{windowControl<QFrame>(*window, "FrameBuildInterno"), windowControl<QPushButton>(*window, "CommandSaveHvs"),
                                                               windowControl<QPushButton>(*window, "CommandSaveSgm"), windowControl<QFrame>(*window, "FrameAdjust"),
                                                               windowControl<QLabel>(*window, "LabelDuracion"), windowControl<QPushButton>(*window, "CommandEvaluatePNN"),
                                                               windowControl<QGroupBox>(*window, "FrameResults")})
            EXPECT_FALSE(hidden->isVisible()) << change << ": " << hidden->objectName().toStdString();
        EXPECT_TRUE(windowControl<QPushButton>(*window, "CommandBuild")->isVisible()) << change;
        EXPECT_TRUE(windowControl<QFrame>(*window, "FrameTestInterno")->isVisible()) << change;
        EXPECT_EQ(testGrid().text(3, testGrid().columns() - 1), QString()) << change;
        EXPECT_EQ(testGrid().textColor(3, testGrid().columns() - 1), colors().normalText) << change;
    };
    showBuilt();
    // Each new value differs from the loaded one (7, 301, 5 and 311), because a Qt slider reports
    // no change when it is set to the value it already has.
    windowControl<QScrollBar>(*window, "HScrollNumXx")->setValue(6);
    expectStale("0-vecs");
    showBuilt();
    windowControl<QScrollBar>(*window, "HScrollZona0")->setValue(250);
    expectStale("Strip0");
    showBuilt();
    windowControl<QScrollBar>(*window, "HScrollNumEx")->setValue(4);
    expectStale("1-vecs");
    showBuilt();
    windowControl<QScrollBar>(*window, "HScrollZona1")->setValue(400);
    expectStale("Strip1");
}

// The test set survives both loads. What changes is whether its frame is shown, which depends on
// its dimension matching the new training set's.
TEST_F(DataPanel, LoadingATrainingSetHidesATestSetOfAnotherDimensionButKeepsIt) {
    const auto testFile = dataFile("test3.vpo", vpoText(2, 2, 3));
    openTestSet(testFile, 3);
    // Taken after the test set is loaded, as the column count follows the dimension: 3 components
    // give 8 columns, so this is column 7.
    const int actualOutput = testGrid().columns() - 1;
    windowControl<QFrame>(*window, "FrameTestInterno")->show();
    // A widened column and a text stand in for the results of an earlier run; the load below has
    // to undo both, back to 380 twips and an empty cell.
    windowControl<GridView>(*window, "GridTestVectors")->setColumnWidthTwips(actualOutput, 750);
    testGrid().setText(1, actualOutput, "0.9000");

    openTraining(dataFile("three.vpo", vpoText(5, 5, 3)));
    EXPECT_TRUE(windowControl<QFrame>(*window, "FrameTestInterno")->isVisible());
    EXPECT_EQ(windowControl<GridView>(*window, "GridTestVectors")->columnWidthTwips(actualOutput), 380);
    EXPECT_EQ(testGrid().text(1, actualOutput), QString());
    EXPECT_FALSE(windowControl<QPushButton>(*window, "CommandEvaluatePNN")->isVisible());
    EXPECT_FALSE(windowControl<QPushButton>(*window, "CommandEvaluateSNN")->isVisible());

    openTraining(dataFile("two.vpo", vpoText(5, 5, 2)));
    // Dimension 2 against 3: the frame is hidden, yet the workbench still holds the set with its
    // dimension.
    EXPECT_FALSE(windowControl<QFrame>(*window, "FrameTestInterno")->isVisible());
    EXPECT_TRUE(window->workbench().testSetLoaded());
    EXPECT_EQ(window->workbench().testSet().dimension, 3);
    EXPECT_TRUE(windowControl<QPushButton>(*window, "CommandBuild")->isVisible());
}

// One file that cannot be loaded and the warnings expected for it, in the order they appear.
struct FailedLoad {
    const char* name;
    const char* content;  // nullptr: no such file
    std::vector<std::string> messages;  // prefixes; "@" stands for the file's path
};

void PrintTo(const FailedLoad& c, std::ostream* out) { *out << c.name; }

class DataPanelFailure : public DataPanel, public ::testing::WithParamInterface<FailedLoad> {};

// Loads a good file first and a bad one over it. A load must leave the old set untouched until the
// new one has been read completely.
TEST_P(DataPanelFailure, KeepsThePreviousSetItsSelectionAndItsNames) {
    const auto& c = GetParam();
    const auto good = dataFile("good.vpo", vpoText(5, 7));
    openTraining(good);
    // Moves the selection off its default of 5, so that a set silently reloaded or reset would
    // show up as 5 instead of 3.
    windowControl<QScrollBar>(*window, "HScrollNumEx")->setValue(3);
    const QString inputName = windowControl<QLabel>(*window, indexed("LabelInputFilename", 0))->text();
    const QString networkName = windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 0))->text();
    // Drops the good load's pointer changes, so the check below sees the failing load alone.
    platform.pointerChanges.clear();

    // Without content nothing is written, and the path points to a file that does not exist.
    const auto bad = c.content ? dataFile(c.name, c.content) : app.path() / "DATA" / c.name;
    openTraining(bad);
    ASSERT_EQ(platform.messages.size(), c.messages.size()) << messageTexts().join("\n").toStdString();
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
        std::string expected = c.messages[i];
        // The folder differs from run to run, so the path can only be filled in here. The first @
        // is replaced.
        if (const auto at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, bad.string());
        EXPECT_THAT(platform.messages[i].text.toStdString(), StartsWith(expected));
        EXPECT_EQ(platform.messages[i].icon, MessageIcon::Warning);
    }
    EXPECT_EQ(platform.pointerChanges, (std::vector<bool>{true, false}));
    EXPECT_TRUE(window->isEnabled());
    // The data frame stays hidden after a failure although the set is kept; Build is offered all
    // the same.
    EXPECT_FALSE(windowControl<QFrame>(*window, "FrameDataInterno")->isVisible());
    EXPECT_TRUE(window->workbench().trainingSetLoaded());
    EXPECT_EQ(window->workbench().trainingSet().numEx, 5);
    EXPECT_EQ(window->workbench().trainingSet().numXx, 7);
    EXPECT_EQ(windowControl<QScrollBar>(*window, "HScrollNumEx")->value(), 3);
    EXPECT_EQ(dataGrid().rows(), 13);
    EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelInputFilename", 0))->text(), inputName);
    EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 0))->text(), networkName);
    EXPECT_TRUE(windowControl<QPushButton>(*window, "CommandBuild")->isVisible());

    // Build then uses the previous set and selection.
    const BuildRequest request = window->workbench().buildRequest();
    EXPECT_EQ(request.dimension, 2);
    EXPECT_EQ(request.numEx, 3);
    EXPECT_EQ(request.numXx, 7);
    EXPECT_EQ(request.strip1, 0.311f);
    // The request points into the workbench's own vectors instead of copying them, so it must not
    // be used after another set has replaced them.
    EXPECT_EQ(request.ex, window->workbench().trainingSet().ex.data());
    // The kinds are stored apart: ex starts with data row 0, whose first component is 0.01, and xx
    // with data row 1, so 1.01.
    EXPECT_EQ(request.ex[0], 0.01f);
    EXPECT_EQ(request.xx[0], 1.01f);
}

// In turn: no file; a comma where this window expects a point; a second line with a single number,
// which brings two warnings; 1-vecs without any 0-vec; and a file without data lines. The test
// name is cut at the dot, which GoogleTest does not allow in names.
INSTANTIATE_TEST_SUITE_P(
    Files, DataPanelFailure,
    ::testing::Values(
        FailedLoad{"missing.vpo", nullptr, {"Could not open vpo datafile or Dim inconsisten or Dim=1: "}},
        FailedLoad{"comma.vpo", "1 2,5 1\r\n0 1 0\r\n",
                   {"FORMAT ERROR ON DATA FILE\r\n\r\nOnly numeric characters"}},
        FailedLoad{"output.vpo", "1 2 1\r\n1\r\n",
                   {"Dimension should be >1. Check file @", "Error in vpo datafile. Check file. Check format."}},
        FailedLoad{"ones.vpo", "1 2 1\r\n3 4 1\r\n", {"Error in vpo datafile. Check file. Check format."}},
        FailedLoad{"comments.vpo", "// nothing\r\n\r\n", {"Error in vpo datafile. Check file. Check format."}}),
    [](const auto& info) { return std::string(info.param.name).substr(0, std::string(info.param.name).find('.')); });

// The three dialog outcomes differ in what they leave on show: cancelling brings the panel back
// only over a loaded set, while a failed dialog leaves it hidden and gives a warning.
TEST_F(DataPanel, CancelShowsThePanelAgainOnlyOverALoadedSetAndADialogFailureSaysSo) {
    answerDialog(FileDialogOutcome::Cancelled);
    windowControl<QPushButton>(*window, "CommandOpenData")->click();
    EXPECT_FALSE(windowControl<QFrame>(*window, "FrameDataInterno")->isVisible());
    EXPECT_FALSE(window->workbench().trainingSetLoaded());
    EXPECT_FALSE(windowControl<QPushButton>(*window, "CommandBuild")->isVisible());

    openTraining(dataFile("twelve.vpo", vpoText(5, 7)));
    const QString inputName = windowControl<QLabel>(*window, indexed("LabelInputFilename", 0))->text();
    answerDialog(FileDialogOutcome::Cancelled);
    windowControl<QPushButton>(*window, "CommandOpenData")->click();
    EXPECT_TRUE(windowControl<QFrame>(*window, "FrameDataInterno")->isVisible());
    EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelInputFilename", 0))->text(), inputName);

    answerDialog(FileDialogOutcome::Failed);
    windowControl<QPushButton>(*window, "CommandOpenData")->click();
    EXPECT_FALSE(windowControl<QFrame>(*window, "FrameDataInterno")->isVisible());
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, QStringLiteral("Filename not found"));
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(window->workbench().trainingSet().numEx, 5);
    // Neither cancelling nor the failed dialog touches the pointer, so the list still holds one
    // pair.
    EXPECT_EQ(platform.pointerChanges, (std::vector<bool>{true, false}));  // the one load only
}

TEST_F(DataPanel, NetworkNameReplacesOnlyTheExtensionCaseSensitively) {
    // A folder that itself ends in .vpo: replacing the first match in the path would change the
    // folder, while only the end of the file name may change.
    std::filesystem::create_directories(app.path() / "DATA" / "runs.vpo");
    openTraining(app.write("DATA/runs.vpo/set.vpo", vpoText(2, 2)));
    EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 0))->text(), qpath(app.path() / "DATA" / "runs.vpo" / "set.hvs"));
    openTraining(dataFile("UPPER.VPO", vpoText(2, 2)));
    EXPECT_EQ(windowControl<QLabel>(*window, indexed("LabelNetworkFilename", 0))->text(), qpath(app.path() / "DATA" / "UPPER.VPO"));
}

TEST_F(DataPanel, ControlsFitTheirFramesWithoutOverlapping) {
    // 10001 vectors give the count label a five-digit text, so the layout is checked with long
    // contents.
    openTraining(dataFile("big.vpo", vpoText(5000, 5001)));
    ASSERT_EQ(windowControl<QLabel>(*window, "lbRowEjem")->text(), QStringLiteral("10001 "));
    for (QWidget* container : std::initializer_list<QWidget*>{windowControl<QGroupBox>(*window, "FrameData"), windowControl<QFrame>(*window, "FrameDataInterno"),
                                                              windowControl<QGroupBox>(*window, "FrameSelectNum"), windowControl<QGroupBox>(*window, "FrameSelectStrips")})
        testing::expectLaidOut(container);
}

// ---- The test grid and the grid view itself, without the window ----------

VectorSet testSetOf(int ones, int zeros, int dimension) {
    // The folder is removed when the function returns. The set is read into memory and returned by
    // value before that, so the caller needs no file.
    const testing::TempFolder folder;
    const auto file = folder.write("set.vpo", vpoText(ones, zeros, dimension));
    return *readTestSet(file, DecimalSymbol::Point, GroupingSymbol::Comma, static_cast<std::int16_t>(dimension)).set;
}

// Tests the view and the fill functions with fixed colours instead of the system palette. The view
// is a widget held as a member, so a QApplication must exist before GoogleTest constructs the
// fixture.
class VectorGridView : public ::testing::Test {
protected:
    VectorGridView() {
        // Small enough that the sets of 60 vectors with 20 components have to scroll both ways.
        view.setGeometry(0, 0, 241, 182);
        colors.normalText = Qt::black;
        // A valid colour, so that a painted cell differs from an untouched one, whose background
        // is a default QColor.
        colors.testCellBackground = QColor(212, 208, 200);
    }
    GridView view{nullptr, 3};
    DisplayColors colors;
    GridColumnWidths widths;
};

TEST_F(VectorGridView, TestGridColoursEveryDesignatedOutputAndEndsInAnEmptyActualOutputColumn) {
    const VectorSet set = testSetOf(2, 3, 2);  // rows: 1, 0, 1, 0, 0
    fillTestGrid(view, set, colors, widths, DecimalSymbol::Point);
    const GridModel& grid = view.grid();
    ASSERT_EQ(grid.rows(), 6);
    // One column more than the training grid has for the same dimension: the actual output follows
    // the designated one.
    ASSERT_EQ(grid.columns(), 7);
    EXPECT_EQ(grid.text(0, 5), QStringLiteral("DO"));
    EXPECT_EQ(grid.text(0, 6), QStringLiteral("AO"));
    EXPECT_EQ(view.columnWidthTwips(6), 380);
    EXPECT_EQ(grid.alignment(2, 6), Qt::AlignCenter);
    for (int row = 1; row <= 5; ++row) {
        const bool one = row == 1 || row == 3;
        EXPECT_EQ(grid.text(row, 6), QString()) << row;
        EXPECT_EQ(grid.textColor(row, 5), one ? fixedColour(ColourRole::OneVec) : fixedColour(ColourRole::ZeroVec)) << row;
        // The background marks just the 1-vec ordinals in rows 1 and 3; the same column in 0-vec
        // rows stays unpainted.
        EXPECT_EQ(grid.background(row, 1), one ? colors.testCellBackground : QColor()) << row;
        EXPECT_EQ(grid.background(row, 2), QColor()) << row;
    }
    EXPECT_EQ(grid.textColor(3, 1), fixedColour(ColourRole::OneVec));
    // Row 3 is the second 1-vec, so the ordinal is 2, not the row number.
    EXPECT_EQ(grid.text(3, 1), QStringLiteral("2"));

    // Fakes one computed output; clearing has to reset the ink as well as the text, or the next
    // output in this cell would start in the old colour.
    view.grid().setText(4, 6, "0");
    view.grid().setInk(4, 6, ColourRole::Failure);
    clearActualOutputs(view.grid());
    EXPECT_EQ(grid.text(4, 6), QString());
    EXPECT_EQ(grid.textColor(4, 6), colors.normalText);
}

// With a single kind the 0-vec ordinals equal the row numbers; the empty 1-vec column still keeps
// its width of 200 twips.
TEST_F(VectorGridView, ATestSetOfOnlyZeroVecsHasNoOneVecOrdinals) {
    fillTestGrid(view, testSetOf(0, 4, 3), colors, widths, DecimalSymbol::Point);
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(view.grid().text(row, 1), QString());
        EXPECT_EQ(view.grid().text(row, 2), QString::number(row));
    }
    EXPECT_EQ(view.columnWidthTwips(1), 200);
}

TEST_F(VectorGridView, FixedColumnsStayInViewAndFollowTheRowsOnBothSides) {
    // Shown before it is filled, so the scrolling takes effect at once; the next test covers the
    // opposite order.
    view.show();
    fillTestGrid(view, testSetOf(30, 30, 20), colors, widths, DecimalSymbol::Point);
    const int actualOutput = actualOutputColumn(20);
    EXPECT_TRUE(view.viewport()->rect().contains(view.visualRect(view.model()->index(0, actualOutput))));
    EXPECT_EQ(view.topRow(), 1);  // the test grid does not scroll down
    auto* fixed = view.findChild<QTableView*>();
    ASSERT_NE(fixed, nullptr);
    EXPECT_TRUE(fixed->isVisible());
    // QRect::right() is the last pixel inside the rectangle, so right() + 1 is the first one after
    // the fixed table, where the viewport has to begin.
    EXPECT_EQ(fixed->geometry().right() + 1, view.viewport()->geometry().left());

    view.scrollToRow(25);
    EXPECT_EQ(view.topRow(), 25);
    // Both tables must have the same row at their top edge, or the ordinals would stand beside the
    // wrong vectors.
    EXPECT_EQ(fixed->rowAt(0), view.rowAt(0));
    // Scrolls from the fixed side to show that the link works both ways. The bar counts rows from
    // 0 and topRow() from 1, so 7 gives 8.
    fixed->verticalScrollBar()->setValue(7);  // the wheel over the fixed columns
    EXPECT_EQ(view.topRow(), 8);
    view.scrollToColumn(3);
    EXPECT_EQ(view.firstScrollingColumn(), 3);
}

// A hidden view has no final layout to scroll in, so the requests must be remembered until it is
// shown. Row 20 comes from the explicit call, the far columns from the fill.
TEST_F(VectorGridView, AHiddenGridScrollsOnceItIsShown) {
    fillTestGrid(view, testSetOf(30, 30, 20), colors, widths, DecimalSymbol::Point);
    view.scrollToRow(20);
    view.show();
    EXPECT_EQ(view.topRow(), 20);
    EXPECT_GT(view.firstScrollingColumn(), 10);
}

TEST_F(DataPanel, FileNameNotepadLabelsOpenTheFileThatWasRead) {
    // The space in the name checks that the path reaches the editor in one piece.
    const auto training = dataFile("my train.vpo", vpoText(2, 2));
    openTraining(training);
    // Sends a left press and release to the label of the pair with index 1; index 0 holds the file
    // name itself.
    const auto click = [&](const char* pair) {
        QLabel* const label = windowControl<QLabel>(*window, indexed(pair, 1));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // The last button argument is the state after the event, so NoButton on release.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        // sendEvent delivers at once and does not take ownership, so events on the stack are fine
        // here; postEvent would need heap objects.
        QApplication::sendEvent(label, &press);
        QApplication::sendEvent(label, &release);
    };
    click("LabelInputFilename");
    // Opening the test set also changes the network name, so the next click must open
    // for_test_2.hvs and no longer the name derived from the training file.
    openTestSet(training, 2);
    click("LabelNetworkFilename");
    EXPECT_EQ(platform.editedFiles, QStringList({qpath(training), qpath(app.path() / "DATA" / "for_test_2.hvs")}));

    // From here on the editor refuses to start; the message must name the test file, which is the
    // training file opened a second time.
    platform.editorStarts = false;
    click("LabelTestFilename");
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, QStringLiteral("Could not start the text editor for ") + qpath(training));
}

}  // namespace
}  // namespace lumora
