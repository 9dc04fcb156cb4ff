// Form1: the data panel's command, Open to Build, with its file dialog.
#include "shell/data_panel.h"
#include "shell/form1.h"

namespace lumora {

// The begin step is rendered before the dialog opens, so the Cancelled branch renders a workbench
// step of its own rather than just returning.
void Form1::CommandOpenData_Click() {
    render(workbench_.beginOpenTraining());
    QString fileName = dataFolderPattern(QStringLiteral("*.vpo"));
    const FileDialogOutcome outcome = ShowFileDialog(fileName, QString::fromLatin1(kVpoFilter), FileDialogMode::Open,
                                                     QStringLiteral("Open vpo datafile to build PNN"));
    if (outcome == FileDialogOutcome::Failed) {
        render(workbench_.notify("Filename not found", true));
        return;
    }
    if (outcome == FileDialogOutcome::Cancelled) {
        render(workbench_.cancelOpenTraining());
        return;
    }
    // The lambda holds fileName by reference, so renderBusy has to run it before this handler
    // returns.
    renderBusy(true, [&]() -> const PanelView& { return workbench_.openTraining(fsPath(fileName)); });
    focusAfterTrainingLoad();
}

}  // namespace lumora
