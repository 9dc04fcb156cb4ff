/*
 * Answers tool-tip questions from constant text alone: one table pairs control names with texts,
 * and three small functions choose between two wordings by a check box's state. The lookup by name
 * searches the same table that is handed out whole, so the two cannot disagree. Nothing here
 * changes at run time and no order of calls is needed. The views returned point at string
 * literals, which live as long as the program, so a caller may keep them without copying.
 */
#include "shell/tool_tips.h"

namespace lumora {
namespace {

// The texts of Check1 and Check2 equal their unchecked wordings in the functions below, and that
// of Check3 its checked wording, so the table fits a window with the first two boxes clear and the
// third set. A change of wording has to be made in both places. Keep each name to one row: the
// search by name stops at the first match and would not reach a second.
constexpr ControlToolTip kControlToolTips[] = {
    {"Check1", "Check to see Show frame"},
    {"Check2", "Check to see Explain frame"},
    {"Check3", "Uncheck to disable tool tips"},
    {"CommandOpenData",
     "Opens a vpo (Vector Precedes Output) vector datafile containing 1-vecs and 0-vecs to be used in building a PNN"},
    {"GridInputVectors",
     "Contains data vectors, with DOs (=Designated Outputs) shown in last column. Selected vectors are color "
     "numbered."},
    {"lbColEjem", "Number of inputs=number of components=Dimension"},
    {"LabelNumEx", "Number of selected 1-vecs"},
    {"LabelNumXx", "Number of selected 0-vecs"},
    {"LabelZonaA", "Strip1 Value=how far from hyperplanes should 1-vecs remain"},
    {"LabelZonaB", "Strip0 Value=how far from hyperplanes should 0-vecs remain"},
    {"CommandBuild",
     "Builds PNN using data vectors and strips at left. Built PNN can also be saved, with adjustment, as SNN."},
    {"GridNN(1)", "Layer 1 Grid. Contains weight matrix"},
    {"GridNN(2)", "Layer 2 Grid. Contains weight matrix"},
    {"GridNN(3)", "Layer 3 Grid. Contains weight matrix"},
    {"CommandSaveHvs", "Saves weights above as hvs (HeaViSide) datafile"},
    {"CommandSaveSgm",
     "Saves weights above adjusted for backpropagation, as .sgm (SiGMoid) datafile. Choose E (=Error) for "
     "adjustment."},
    {"FlatScrollBarAdjust",
     "Selects adjustment error E: Saved SNN outputs 1/0-vecs used in Build to values in interval (1-E,1)/(0,E). "
     "Choose smaller E for faster BPP convergence."},
    {"CommandOpenWeights",
     "Opens hvs (HeaViSide) file that specifies a 3-layer PNN; PNN can then be evaluated on vectors of vpo file"},
    {"CommandOpenSgm",
     "Opens sgm (SiGMoid) file that specifies a 3-layer SNN; SNN can then be evaluated on vectors of vpo file"},
    {"CommandOpenTest", "Opens a vpo datafile containig test vectors to be evaluated by NN at left"},
    {"CommandEvaluatePNN",
     "Evaluates PNN (at left) on test vectors (below). Transfers are discontinuous Heaviside functions"},
    {"CommandEvaluateSNN", "Evaluates SNN (at left) on test vectors (below). Transfers are smooth sigmoids"},
    {"GridTestVectors",
     "Test Grid. Contains test vectors, with designated outputs. Actual outputs shown in last column"},
    {"FlatScrollBar1", "Selects 1-vecs cutoff values for counters below"},
    {"FlatScrollBar0", "Selects 0-vecs cutoff values for counters below"},
    {"LabelSigmCut1", "1-vecs with value in interval  succeed"},
    {"LabelSigmCut0", "0-vecs with value in interval  succeed"},
    {"LabelNotSigmCut1", "1-vecs with value in interval fail"},
    {"LabelNotSigmCut0", "0-vecs with value in interval fail"},
    {"Label1a1", "Number of 1-vecs that succeed"},
    {"Label0a0", "Number of 0-vecs that succeed"},
    {"Label1a0", "Number of 1-vecs that fail"},
    {"Label0a1", "Number of 0-vecs that fail"},
    {"LabelNum1a1o0a0", "Number of vectors that succeed"},
    {"LabelNum1a0o0a1", "Number of vectors that fail"},
    {"LabelPorc1a1", "Percentage of 1-vecs that succeed"},
    {"LabelPorc0a0", "Percentage of 0-vecs that succeed"},
    {"LabelPorc1a0", "Percentage of 1-vecs that fail"},
    {"LabelPorc0a1", "Percentage of 0-vecs that fail"},
    {"LabelPorc0a0o1a1", "Percentage of vectors that succeed"},
    {"LabelPorc1a0o0a1", "Percentage of data vectors that fail"},
    {"CommandSaveEval", "Saves evaluation results"},
    {"LabelCutoffValue1", "1-vecs with value at or above this cutoff succeed"},
    {"LabelCutoffValue0", "0-vecs with value at or below this cutoff succeed"},
    {"CommandPicture",
     "Opens a picture of the network over its 2-D vectors: hyperplanes, strips and the regions of outputs 1 and 0. "
     "Can be saved as PNG or SVG."},
    {"CommandOutputsPicture",
     "Opens a histogram of the SNN outputs of the test vectors with the cutoffs, and their ROC curve. Can be saved "
     "as PNG or SVG."},
};

}  // namespace

// The span takes its length from the array, so a new row needs no count to be changed.
std::span<const ControlToolTip> controlToolTips() { return kControlToolTips; }

// A linear search by exact, case-sensitive name: "GridNN(1)" finds its row, while "GridNN" or
// "gridnn(1)" finds none.
std::string_view controlToolTip(std::string_view control) {
    for (const auto& tip : controlToolTips()) {
        if (tip.control == control) return tip.text;
    }
    // A default view has a null data pointer as well as length zero, so test it with empty() and
    // do not pass data() on as a C string.
    return {};
}

// The wording tells what the next click does, not the present state: a checked box offers to hide
// the frame.
std::string_view showFrameSwitchTip(bool checked) {
    return checked ? "Uncheck to hide Show frame" : "Check to see Show frame";
}

std::string_view explainFrameSwitchTip(bool checked) {
    return checked ? "Uncheck to hide Explain frame" : "Check to see Explain frame";
}

// Checked gives the same text as the table's row for Check3.
std::string_view toolTipSwitchTip(bool checked) {
    return checked ? "Uncheck to disable tool tips" : "Check to enable tool tips";
}

}  // namespace lumora
