// Form1: the test panel's commands with their dialogs, and the grids of all
// three panels filled from the workbench after each step.
#include <QPushButton>

#include "shell/build_panel.h"
#include "shell/data_panel.h"
#include "shell/form1.h"
#include "shell/grid_fill.h"
#include "shell/grid_view.h"
#include "shell/evaluation_panel.h"

namespace lumora {

void Form1::CommandOpenTest_Click() {
    QString fileName = dataFolderPattern(QStringLiteral("*.vpo"));
    // fileName goes in as the folder pattern and comes back as the chosen file, so it is read as a
    // path only after the two early returns.
    const FileDialogOutcome outcome = ShowFileDialog(fileName, QString::fromLatin1(kVpoFilter), FileDialogMode::Open,
                                                     QStringLiteral("Open vpo datafile to test NN"));
    if (outcome == FileDialogOutcome::Failed) {
        render(workbench_.notify("Filename not found", true));
        return;
    }
    // No workbench step was rendered before this dialog, so a cancel has nothing to take back,
    // unlike in CommandOpenData_Click.
    if (outcome == FileDialogOutcome::Cancelled) return;
    renderBusy(true, [&]() -> const PanelView& { return workbench_.openTest(fsPath(fileName)); });
    focusAfterTestLoad();
}

void Form1::CommandEvaluatePNN_Click() {
    renderBusy(true, [this]() -> const PanelView& { return workbench_.evaluatePnn(); });
    focusAfterEvaluation();
}

void Form1::CommandEvaluateSNN_Click() {
    renderBusy(false, [this]() -> const PanelView& { return workbench_.evaluateSnn(); });
    focusAfterEvaluation();
}

void Form1::focusAfterEvaluation() {
    // The evaluate command hid itself: the focus goes on to the next step.
    focusNextStep({evaluationPanel_->saveEvaluationCommand(), evaluationPanel_->openCommand()});
}

void Form1::CommandSaveEval_Click() {
    QString fileName = qtext(workbench_.proposedEvaName());
    const QString pattern = dataFolderPattern(QStringLiteral("*.eva"));
    const FileDialogOutcome outcome = ShowFileDialog(fileName, QStringLiteral("EVAluation *.eva datafiles|*.eva"),
                                                     FileDialogMode::Save, QStringLiteral("Save eva datafile"));
    // A failed dialog ends as quietly as a cancelled one here. An accepted name that is still the
    // bare *.eva pattern counts as no choice, so nothing is saved under it.
    if (outcome != FileDialogOutcome::Accepted || fileName == pattern) return;
    // The texts come from the test grid itself, so the saved actual outputs are the ones that
    // showActualOutputs last put there.
    render(workbench_.saveEvaluation(fsPath(fileName), evaluationPanel_->grid().grid().texts()));
}

// The order of the steps matters: a fill resets the grid's texts, colours and column widths, so
// marking, actual outputs, the output column's width and scrolling have to come after it.
void Form1::renderGrids(const GridUpdates& updates) {
    const VectorSet& training = workbench_.trainingSet();
    if (updates.fillData)
        fillDataGrid(dataPanel_->grid(), training, workbench_.selection(), displayColors, columnWidths, decimalSymbol);
    // Only the difference between selectionBefore and the present selection is recoloured, so
    // selectionBefore has to match what the grid shows. After a fill the whole selection is
    // already marked.
    if (updates.markSelection)
        markSelection(dataPanel_->grid().grid(), training, updates.selectionBefore, workbench_.selection());
    if (updates.fillLayers) {
        for (int k = 1; k <= kLayerCount; ++k) {
            fillLayerGrid(buildPanel_->layerGrid(k), workbench_.network().layer(k), displayColors,
                          columnWidths, decimalSymbol, groupingSymbol);
        }
    }
    GridView& test = evaluationPanel_->grid();
    if (updates.fillTest) {
        test.grid().clear();
        fillTestGrid(test, workbench_.testSet(), displayColors, columnWidths, decimalSymbol);
    }
    if (updates.clearActualOutputs) clearActualOutputs(test.grid());
    // With freshActualOutputs false the texts stay and only the colours are set again.
    if (updates.showActualOutputs && workbench_.evaluation())
        showActualOutputs(test.grid(), *workbench_.evaluation(), updates.freshActualOutputs);
    const int columns = test.grid().columns();
    // An empty grid has no last column, and columns - 1 would index the width table at -1.
    if (updates.outputColumn != OutputColumn::Unchanged && columns > 0) {
        test.setColumnWidthTwips(columns - 1, updates.outputColumn == OutputColumn::Pnn ? columnWidths.pnnActualOutput
                                                                                          : columnWidths.snnActualOutput);
    }
    // In an empty grid these targets are -1 and -2, which lie below the fixed columns, so
    // applyPendingScroll drops them.
    if (updates.scroll == TestGridScroll::LastColumn) test.scrollToColumn(columns - 1);
    if (updates.scroll == TestGridScroll::BeforeLastColumn) test.scrollToColumn(columns - 2);
}

}  // namespace lumora
