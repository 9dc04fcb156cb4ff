// The test panel in FrameTest.  Open to test stands above the test file's
// name labels; FrameTestInterno, shown once a test set is loaded, holds its
// rows and dimension, the test grid, the evaluate command of the network's
// kind and the counters, with the cutoff bars of an SNN run, Save eva file
// and Outputs picture.  It shows a TestPanelView and reports what the user
// does.
#pragma once

#include <array>

#include "shell/work_panel.h"
#include "workbench/panel_view.h"

class QLabel;
class QPushButton;
class QScrollBar;

namespace lumora {

class GridView;

// The cutoff shown beside its bar: "≥ 0.90" for the 1-vecs, "≤ 0.10" for
// the 0-vecs (the side on which a vector succeeds); empty without a cutoff.
QString cutoffValueText(bool oneVecs, const std::string& cutoff);

class EvaluationPanel final : public WorkPanel {
    Q_OBJECT
public:
    EvaluationPanel(QWidget* window, const HoverRegistration& hover);

    void render(const TestPanelView& view);
    GridView& grid() const { return *GridTestVectors; }
    QPushButton* openCommand() const { return CommandOpenTest; }
    QPushButton* saveEvaluationCommand() const { return CommandSaveEval; }
    // The evaluate commands, of which the network's kind shows one.
    QPushButton* evaluatePnnCommand() const { return CommandEvaluatePNN; }
    QPushButton* evaluateSnnCommand() const { return CommandEvaluateSNN; }

signals:
    void openClicked();
    void evaluatePnnClicked();
    void evaluateSnnClicked();
    void saveEvaluationClicked();
    void outputsPictureClicked();
    // The user's moves of the cutoff bars; values the view sets are not
    // reported.
    void cutoff1Moved(int value);
    void cutoff0Moved(int value);

private:
    void buildCounters();

    QPushButton* CommandOpenTest = nullptr;
    QLabel* LabelTestRowsCaption = nullptr;
    QLabel* LabelTestRows = nullptr;
    QLabel* LabelTestDimensionCaption = nullptr;
    QLabel* LabelTestDimension = nullptr;
    GridView* GridTestVectors = nullptr;
    QPushButton* CommandEvaluatePNN = nullptr;
    QPushButton* CommandEvaluateSNN = nullptr;
    QGroupBox* FrameResults = nullptr;
    QFrame* FrameFlat = nullptr;
    QLabel* LabelFlatCaption1 = nullptr;
    QLabel* LabelFlatCaption0 = nullptr;
    QLabel* LabelCutoffValue1 = nullptr;
    QLabel* LabelCutoffValue0 = nullptr;
    QFrame* ShapeVerde1 = nullptr;
    QFrame* ShapeRojo1 = nullptr;
    QFrame* ShapeAzul0 = nullptr;
    QScrollBar* FlatScrollBar1 = nullptr;
    QScrollBar* FlatScrollBar0 = nullptr;
    // The row captions after a PNN run (FrameP) or an SNN run (FrameS).
    QFrame* FrameP = nullptr;
    QLabel* Label_1_Flecha_1 = nullptr;
    QLabel* Label_0_Flecha_0 = nullptr;
    QLabel* Label_Flecha_0 = nullptr;
    QLabel* Label_Flecha_1 = nullptr;
    QFrame* FrameS = nullptr;
    QLabel* LabelSigmCut1 = nullptr;
    QLabel* LabelSigmCut0 = nullptr;
    QLabel* LabelNotSigmCut1 = nullptr;
    QLabel* LabelNotSigmCut0 = nullptr;
    // The "all" rows' captions, in each of the two frames.
    std::array<QLabel*, 2> LabelSucceed{};
    std::array<QLabel*, 2> LabelFail{};
    QLabel* Label1a1 = nullptr;
    QLabel* Label0a0 = nullptr;
    QLabel* LabelNum1a1o0a0 = nullptr;
    QLabel* Label1a0 = nullptr;
    QLabel* Label0a1 = nullptr;
    QLabel* LabelNum1a0o0a1 = nullptr;
    QLabel* LabelPorc1a1 = nullptr;
    QLabel* LabelPorc0a0 = nullptr;
    QLabel* LabelPorc0a0o1a1 = nullptr;
    QLabel* LabelPorc1a0 = nullptr;
    QLabel* LabelPorc0a1 = nullptr;
    QLabel* LabelPorc1a0o0a1 = nullptr;
    QPushButton* CommandSaveEval = nullptr;
    QPushButton* CommandOutputsPicture = nullptr;
};

}  // namespace lumora
