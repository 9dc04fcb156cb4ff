// What the window's three work panels show: which controls are visible,
// the texts of their labels and where their bars stand.  The workbench
// keeps one and changes it by its rules; the window only displays it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/training_selection.h"
#include "evaluation/evaluation_run.h"
#include "weights/layer_gains.h"

namespace lumora {

// A message box the window shows after displaying the view.
struct Notice {
    std::string text;
    bool warning = true;  // the warning icon, or none
};

struct DataPanelView {
    bool inner = false;         // rows, dimension, grid and bars
    bool fileName = false;      // the training file's name
    bool fileNotepad = false;   // "Open with Notepad" beside it
    bool counts = false;        // the rows and dimension numbers
    std::string fileCaption;
    std::string rowsText;
    std::string dimensionText;
    // The count bars: ranges, positions and the counts beside them.
    std::int16_t maxOnes = 1;
    std::int16_t maxZeros = 1;
    std::int16_t ones = 1;
    std::int16_t zeros = 1;
    std::string onesText;
    std::string zerosText;
    // The strip bars in thousandths, and their values as shown.
    std::int16_t strip1 = kDefaultStrip1Thousandths;
    std::int16_t strip0 = kDefaultStrip0Thousandths;
    std::string strip1Text;
    std::string strip0Text;
};

struct BuildPanelView {
    bool inner = false;  // build time, layer grids, Save and the adjustment
    bool build = false;
    bool wait = false;
    bool duration = false;
    bool saveHvs = false;
    bool picture = false;  // "Picture", for a network of input dimension 2
    bool adjust = false;
    bool saveSgm = false;
    bool fileName = false;
    bool fileNotepad = false;
    std::string fileCaption;
    std::string waitText;
    std::string durationText;
    std::array<std::string, 3> layerRowsTexts;  // neurons of layers 1 to 3
    std::int16_t adjustValue = kInitialAdjustValue;
    std::string adjustText = kInitialAdjustLabel;
};

struct TestPanelView {
    bool openTest = false;
    bool inner = false;  // rows, dimension, grid, evaluate commands, counters
    bool fileName = false;
    bool fileNotepad = false;
    bool evaluatePnn = false;
    bool evaluateSnn = false;
    bool results = false;      // the counters' frame
    bool cutoffBars = false;   // the yellow frame of the cutoff bars (SNN)
    bool pnnCaptions = false;  // the row captions of a PNN run
    bool snnCaptions = false;  // the row captions of an SNN run
    bool outputsPicture = false;  // "Outputs picture", after an SNN run
    std::string fileCaption;
    std::string rowsText;
    std::string dimensionText;
    std::int16_t cutoff1Bar = kInitialCutoff1;
    std::int16_t cutoff0Bar = kInitialCutoff0;
    CounterLabels counters;
    CutoffLabels cutoff1Labels;
    CutoffLabels cutoff0Labels;
};

// The actual-output column's width, by the kind of the network it shows.
enum class OutputColumn { Unchanged, Pnn, Snn };
// Where the test grid scrolls to.
enum class TestGridScroll { Unchanged, LastColumn, BeforeLastColumn };

// What the window must redo in its grids after a step; cleared at each step.
struct GridUpdates {
    bool fillData = false;
    bool markSelection = false;  // recolour from `selectionBefore` to the current selection
    Selection selectionBefore;
    bool fillLayers = false;
    bool fillTest = false;
    bool clearActualOutputs = false;
    bool showActualOutputs = false;
    bool freshActualOutputs = false;  // the whole column, not only changed cells
    OutputColumn outputColumn = OutputColumn::Unchanged;
    TestGridScroll scroll = TestGridScroll::Unchanged;
};

struct PanelView {
    DataPanelView data;
    BuildPanelView build;
    TestPanelView test;
    GridUpdates grids;
    // Shown once, after the view; the workbench clears them at each step.
    std::vector<Notice> notices;
};

}  // namespace lumora
