// The build panel in FrameBuild.  The two open commands stand above the
// network's file-name labels, Build beside them, and the wait label with the
// elapsed time below them while the engine works; FrameBuildInterno, shown
// once a network exists, holds the build time, the three layer grids, Save
// with Picture beside it, and the adjustment frame with Save With Adjusting.
// It shows a BuildPanelView and reports what the user does.
#pragma once

#include <QString>

#include <array>

#include "shell/work_panel.h"
#include "workbench/panel_view.h"

class QLabel;
class QPushButton;
class QScrollBar;

namespace lumora {

class GridView;

class BuildPanel final : public WorkPanel {
    Q_OBJECT
public:
    BuildPanel(QWidget* window, const HoverRegistration& hover);

    void render(const BuildPanelView& view);
    // Layer k's grid, k from 1 to 3.
    GridView& layerGrid(int k) const { return *GridNN[static_cast<std::size_t>(k)]; }
    QPushButton* saveCommand() const { return CommandSaveHvs; }
    QPushButton* buildCommand() const { return CommandBuild; }

    // The time the engine has worked so far, under the wait label; hidden
    // when empty.
    void showElapsed(const QString& text);

signals:
    void buildClicked();
    void openWeightsClicked();
    void openSgmClicked();
    void saveHvsClicked();
    void saveSgmClicked();
    void pictureClicked();
    // The user's moves of the E bar; values the view sets are not reported.
    void adjustMoved(int value);

private:
    QPushButton* CommandBuild = nullptr;
    QPushButton* CommandOpenWeights = nullptr;
    QPushButton* CommandOpenSgm = nullptr;
    QLabel* LabelWait = nullptr;
    QLabel* LabelElapsed = nullptr;
    QLabel* LabelDuracion = nullptr;
    // Index 1 to 3 by layer, as designed; index 0 is unused.
    std::array<QLabel*, 4> LabelLayer{};
    std::array<QLabel*, 4> LabelGridRows{};
    std::array<GridView*, 4> GridNN{};
    QPushButton* CommandSaveHvs = nullptr;
    QPushButton* CommandPicture = nullptr;
    QFrame* FrameAdjust = nullptr;
    QLabel* LabelAdjustCaption = nullptr;
    QScrollBar* FlatScrollBarAdjust = nullptr;
    QLabel* LabelAdjustE = nullptr;
    QPushButton* CommandSaveSgm = nullptr;
};

}  // namespace lumora
