// Form1: the build panel's commands: Build, which hands the selection to the
// build runner, and the saves and opens of weight files with their dialogs.
#include <QPushButton>
#include <QScrollBar>

#include <chrono>

#include "binding/built_network.h"
#include "shell/build_panel.h"
#include "shell/data_panel.h"
#include "shell/form1.h"
#include "shell/evaluation_panel.h"
#include "shell/work_aside.h"
#include "weights/network_file_name.h"

namespace lumora {
namespace {

constexpr char kHvsFilter[] = "Perceptron *.hvs (HeaViSide) weight datafiles|*.hvs";
constexpr char kSgmFilter[] = "SiGMoid *.sgm weight datafiles|*.sgm";

}  // namespace

// Runs in three stages: the workbench's waiting view, the engine under a disabled window, then the
// result. The result's panels and grids are drawn inside the busy scope, the focus and the
// messages follow outside it.
void Form1::CommandBuild_Click() {
    render(workbench_.beginBuild());
    BuildRun run;
    {
        const BusyScope busy(*this, true);
        // The wait state is painted before the engine starts.
        platform_.processPendingEvents();
        // The window stays disabled; only painting and a close reach it.
        run = runner_.run(workbench_.buildRequest(), [this](std::chrono::seconds elapsed) {
            buildPanel_->showElapsed(elapsedText(elapsed));
        });
        buildPanel_->showElapsed({});
        // A close during the build was ignored by closeEvent and is carried out here. The result
        // is dropped without finishBuild, and the return still ends the busy scope.
        if (runner_.endAfterBuild()) {
            close();
            return;
        }
        const PanelView& view = workbench_.finishBuild(run.outcome, run.libraryProblem);
        renderPanels(view);
        // The new panels are painted before the layer grids are filled.
        if (run.libraryProblem.empty() && run.outcome.result == LUMORA_OK) platform_.processPendingEvents();
        renderGridsOrSayWhy(view.grids);
    }
    // Build hid itself: the focus goes on to the next step.
    focusNextStep({buildPanel_->saveCommand(), evaluationPanel_->openCommand(), dataPanel_->onesBar(),
                   dataPanel_->openCommand()});
    // Waits until the scope has ended, so a message does not come up under the hourglass over a
    // disabled window.
    showNotices(workbench_.view().notices);
}

void Form1::CommandSaveHvs_Click() {
    QString fileName = qtext(workbench_.networkCaption());
    // A caption without a recognised extension gives an empty one; the dialog then offers all
    // files under a plain title.
    const NetworkFileKindResult kind = NetworkFileKind(fileName.toStdString());
    const bool named = !kind.extension.empty();
    const QString pattern = dataFolderPattern(named ? QStringLiteral("*.hvs") : QStringLiteral("*.*"));
    const QString filter = named ? QString::fromLatin1(kHvsFilter) : QStringLiteral("All files|*.*");
    const QString title = named ? QStringLiteral("Save ") + qtext(kind.extension) + QStringLiteral(" datafile with ") +
                                      qtext(kind.kind) + QStringLiteral(" weights.")
                                : QStringLiteral("Save");
    const FileDialogOutcome outcome = ShowFileDialog(fileName, filter, FileDialogMode::Save, title);
    if (outcome == FileDialogOutcome::Failed) {
        render(workbench_.notify("Filename not found", true));
        return;
    }
    // A name still equal to the folder pattern names no file, so it counts as a cancel.
    if (outcome == FileDialogOutcome::Cancelled || fileName == pattern) return;
    render(workbench_.saveNetwork(fsPath(fileName)));
}

// The name is proposed by the workbench, and what is written is the adjusted network, where
// CommandSaveHvs_Click writes the network as it is.
void Form1::CommandSaveSgm_Click() {
    QString fileName = qtext(workbench_.proposedSgmName());
    const QString pattern = dataFolderPattern(QStringLiteral("*.sgm"));
    const FileDialogOutcome outcome =
        ShowFileDialog(fileName, QString::fromLatin1(kSgmFilter), FileDialogMode::Save,
                       QStringLiteral("Save sgm datafile with SNN weights (=adjusted PNN weights)."));
    if (outcome == FileDialogOutcome::Failed) {
        render(workbench_.notify("Filename not found", true));
        return;
    }
    if (outcome == FileDialogOutcome::Cancelled || fileName == pattern) return;
    render(workbench_.saveAdjustedNetwork(fsPath(fileName)));
}

void Form1::CommandOpenWeights_Click() { openNetworkFile(NetworkKind::PNN); }

void Form1::CommandOpenSgm_Click() { openNetworkFile(NetworkKind::SNN); }

// The kind picks the pattern, filter and title together: PNN goes with hvs files, SNN with sgm
// files. The same kind is passed on to the workbench.
void Form1::openNetworkFile(NetworkKind kind) {
    const bool pnn = kind == NetworkKind::PNN;
    QString fileName = dataFolderPattern(pnn ? QStringLiteral("*.hvs") : QStringLiteral("*.sgm"));
    // A copy is kept because ShowFileDialog overwrites fileName when a file is accepted.
    const QString pattern = fileName;
    const FileDialogOutcome outcome =
        ShowFileDialog(fileName, QString::fromLatin1(pnn ? kHvsFilter : kSgmFilter), FileDialogMode::Open,
                       pnn ? QStringLiteral("Open hvs PNN datafile to evaluate on data vectors.")
                           : QStringLiteral("Open sgm SNN datafile to evaluate on data vectors."));
    if (outcome != FileDialogOutcome::Accepted || fileName == pattern) return;
    // The written return type matters: without it the lambda would return a copy of the view
    // instead of a reference to the workbench's own.
    renderBusy(true, [&]() -> const PanelView& { return workbench_.openNetwork(fsPath(fileName), kind); });
    // By now renderBusy has enabled the window again, which focusNextStep needs to find a usable
    // command.
    focusAfterNetworkLoad();
}

}  // namespace lumora
