// The data panel in FrameData.  Open to Build stands above the file-name
// labels; FrameDataInterno, shown once a training set is loaded, holds from
// top to bottom the rows and dimension, the training grid, and the
// selection and strip frames.  It shows a DataPanelView and reports what
// the user does.
#pragma once

#include "shell/work_panel.h"
#include "workbench/panel_view.h"

class QLabel;
class QPushButton;
class QScrollBar;

namespace lumora {

class GridView;

class DataPanel final : public WorkPanel {
    Q_OBJECT
public:
    DataPanel(QWidget* window, const HoverRegistration& hover);

    void render(const DataPanelView& view);
    GridView& grid() const { return *GridInputVectors; }
    QPushButton* openCommand() const { return CommandOpenData; }
    QScrollBar* onesBar() const { return HScrollNumEx; }

signals:
    void openClicked();
    // Every value a bar takes from the user: a drag reports each value it
    // passes, a click or key its one.  Values the view sets are not reported.
    void onesMoved(int value);
    void zerosMoved(int value);
    void strip1Moved(int thousandths);
    void strip0Moved(int thousandths);

private:
    QPushButton* CommandOpenData = nullptr;
    QLabel* LabelRowsCaption = nullptr;
    QLabel* lbRowEjem = nullptr;
    QLabel* LabelDimensionCaption = nullptr;
    QLabel* lbColEjem = nullptr;
    GridView* GridInputVectors = nullptr;
    QGroupBox* FrameSelectNum = nullptr;
    QLabel* LabelOnesCaption = nullptr;
    QScrollBar* HScrollNumEx = nullptr;
    QLabel* LabelNumEx = nullptr;
    QLabel* LabelZerosCaption = nullptr;
    QScrollBar* HScrollNumXx = nullptr;
    QLabel* LabelNumXx = nullptr;
    QGroupBox* FrameSelectStrips = nullptr;
    QScrollBar* HScrollZona1 = nullptr;
    QLabel* LabelZonaA = nullptr;
    QLabel* LabelStrip1 = nullptr;
    QScrollBar* HScrollZona0 = nullptr;
    QLabel* LabelZonaB = nullptr;
    QLabel* LabelStrip0 = nullptr;
};

}  // namespace lumora
