// Form1: the build panel in FrameBuild.  The two open commands stand above
// the network's file-name labels, Build beside them, and the wait label with
// the elapsed time below them while the engine works; FrameBuildInterno, shown once a network
// exists, holds the build time, the three layer grids, Save and the
// adjustment frame with Save With Adjusting.
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include <chrono>

#include "binding/built_network.h"
#include "common/replace_text.h"
#include "shell/form1.h"
#include "shell/grid_fill.h"
#include "shell/grid_view.h"
#include "shell/work_aside.h"
#include "weights/network_file_name.h"
#include "weights/weight_reader.h"
#include "weights/weight_writer.h"

namespace lumora {
namespace {

// The two open commands side by side at the top; Build, which a training
// set offers, beside "Open with Notepad" under the network's name.
constexpr TwipRect kOpenWeightsPlace{120, 195, 1800, 255};
constexpr TwipRect kOpenSgmPlace{1980, 195, 1800, 255};
constexpr TwipRect kBuildPlace{2460, 735, 1320, 285};
constexpr TwipRect kWaitPlace{120, 1200, 3615, 510};
constexpr TwipRect kElapsedPlace{120, 1710, 3615, 255};
// How often the elapsed time is looked at during a build.
constexpr std::chrono::milliseconds kElapsedTick{250};

// In FrameBuildInterno: the build time, then each layer's caption, its
// number of neurons and its grid, then the two save commands.
constexpr TwipRect kDurationPlace{60, 0, 1800, 240};
struct LayerPlaces {
    TwipRect caption;
    TwipRect rows;
    TwipRect grid;
};
constexpr std::array<LayerPlaces, 3> kLayerPlaces{{
    {{60, 270, 600, 240}, {660, 270, 900, 240}, {60, 510, 3615, 1500}},
    {{60, 2070, 600, 240}, {660, 2070, 900, 240}, {60, 2310, 3615, 1140}},
    {{60, 3510, 600, 240}, {660, 3510, 900, 240}, {60, 3750, 3615, 780}},
}};
constexpr TwipRect kSaveHvsPlace{60, 4620, 1095, 270};
constexpr TwipRect kAdjustPlace{60, 4950, 3615, 1185};
// In FrameAdjust.
constexpr TwipRect kAdjustCaptionPlace{120, 60, 2400, 240};
constexpr TwipRect kAdjustBarPlace{120, 330, 2400, 240};
constexpr TwipRect kAdjustLabelPlace{2580, 330, 900, 240};
constexpr TwipRect kSaveSgmPlace{120, 720, 1500, 300};

constexpr int kAdjustLargeStep = 10;
const QColor kAdjustYellow{255, 255, 192};

constexpr char kHvsFilter[] = "Perceptron *.hvs (HeaViSide) weight datafiles|*.hvs";
constexpr char kSgmFilter[] = "SiGMoid *.sgm weight datafiles|*.sgm";

}  // namespace

void Form1::BuildBuildPanel() {
    CommandBuild = place(new QPushButton(QStringLiteral("Build"), FrameBuild), "CommandBuild", kBuildPlace);
    CommandOpenWeights = place(new QPushButton(QStringLiteral("Open hvs to evaluate"), FrameBuild),
                               "CommandOpenWeights", kOpenWeightsPlace);
    CommandOpenSgm = place(new QPushButton(QStringLiteral("Open sgm to evaluate"), FrameBuild), "CommandOpenSgm",
                           kOpenSgmPlace);
    CommandBuild->hide();
    connect(CommandBuild, &QPushButton::clicked, this, [this] { CommandBuild_Click(); });
    connect(CommandOpenWeights, &QPushButton::clicked, this, [this] { CommandOpenWeights_Click(); });
    connect(CommandOpenSgm, &QPushButton::clicked, this, [this] { CommandOpenSgm_Click(); });
    makeFileNamePair(LabelNetworkFilename, FrameBuild, "LabelNetworkFilename",
                     [this] { return workbench_.networkFile(); });
    LabelWait = makeLabel(FrameBuild, "LabelWait", QString(), kWaitPlace);
    LabelWait->setWordWrap(true);
    LabelWait->hide();
    LabelElapsed = makeLabel(FrameBuild, "LabelElapsed", QString(), kElapsedPlace);
    LabelElapsed->hide();
    // Both are shown while the window is disabled for the build: in the
    // normal text colour, not greyed with the rest.
    for (QLabel* label : {LabelWait, LabelElapsed}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::Disabled, QPalette::WindowText,
                         palette.color(QPalette::Active, QPalette::WindowText));
        label->setPalette(palette);
    }

    QFrame* const inner = FrameBuildInterno;
    LabelDuracion = makeLabel(inner, "LabelDuracion", QString(), kDurationPlace);
    LabelDuracion->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LabelDuracion->hide();
    for (int k = 1; k <= kLayerCount; ++k) {
        const LayerPlaces& places = kLayerPlaces[static_cast<std::size_t>(k - 1)];
        const auto index = static_cast<std::size_t>(k);
        LabelLayer[index] = makeLabel(inner, indexedName("LabelLayer", k),
                                      QStringLiteral("Layer %1:").arg(k), places.caption);
        LabelGridRows[index] = makeLabel(inner, indexedName("LabelGridRows", k), QString(), places.rows);
        LabelLayer[index]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        LabelGridRows[index]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        GridNN[index] = place(new GridView(inner, 1), indexedName("GridNN", k), places.grid);
    }
    CommandSaveHvs = place(new QPushButton(QStringLiteral("Save"), inner), "CommandSaveHvs", kSaveHvsPlace);
    CommandSaveHvs->hide();
    connect(CommandSaveHvs, &QPushButton::clicked, this, [this] { CommandSaveHvs_Click(); });

    FrameAdjust = place(new QFrame(inner), "FrameAdjust", kAdjustPlace);
    FrameAdjust->setFrameShape(QFrame::NoFrame);
    QPalette yellow = FrameAdjust->palette();
    yellow.setColor(QPalette::Window, kAdjustYellow);
    FrameAdjust->setPalette(yellow);
    FrameAdjust->setAutoFillBackground(true);
    FrameAdjust->hide();
    LabelAdjustCaption =
        makeLabel(FrameAdjust, "LabelAdjustCaption", QStringLiteral("Adjustment error E"), kAdjustCaptionPlace);
    LabelAdjustCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FlatScrollBarAdjust = place(new QScrollBar(Qt::Horizontal, FrameAdjust), "FlatScrollBarAdjust", kAdjustBarPlace);
    FlatScrollBarAdjust->setRange(kMinAdjustValue, kMaxAdjustValue);
    FlatScrollBarAdjust->setSingleStep(1);
    FlatScrollBarAdjust->setPageStep(kAdjustLargeStep);
    FlatScrollBarAdjust->setValue(kInitialAdjustValue);
    LabelAdjustE = makeLabel(FrameAdjust, "LabelAdjustE", QString::fromLatin1(kInitialAdjustLabel), kAdjustLabelPlace);
    LabelAdjustE->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    wireBar(FlatScrollBarAdjust, &Workbench::setAdjust);
    CommandSaveSgm =
        place(new QPushButton(QStringLiteral("Save With Adjusting"), FrameAdjust), "CommandSaveSgm", kSaveSgmPlace);
    CommandSaveSgm->hide();
    connect(CommandSaveSgm, &QPushButton::clicked, this, [this] { CommandSaveSgm_Click(); });
}

void Form1::CommandBuild_Click() {
    render(workbench_.beginBuild());
    std::string libraryProblem;
    BuildOutcome outcome;
    {
        const BusyScope busy(*this, true);
        // The wait state is painted before the engine starts.
        platform_.processPendingEvents();
        libraryProblem = engine_.load();
        if (libraryProblem.empty()) outcome = RunEngineAside(workbench_.buildRequest());
        if (endAfterBuild_) {
            close();
            return;
        }
        const PanelView& view = workbench_.finishBuild(outcome, libraryProblem);
        renderPanels(view);
        // The new panels are painted before the layer grids are filled.
        if (libraryProblem.empty() && outcome.result == LUMORA_OK) platform_.processPendingEvents();
        renderGridsOrSayWhy(view.grids);
    }
    showNotices(workbench_.view().notices);
}

BuildOutcome Form1::RunEngineAside(const BuildRequest& request) {
    BuildOutcome outcome;
    const auto started = std::chrono::steady_clock::now();
    const auto showElapsed = [this, started] {
        const auto elapsed = std::chrono::steady_clock::now() - started;
        LabelElapsed->setText(elapsedText(std::chrono::duration_cast<std::chrono::seconds>(elapsed)));
    };
    showElapsed();
    LabelElapsed->show();
    building_ = true;
    // The window stays disabled; only painting and a close reach it.  The
    // request's vectors stay untouched until the engine has returned.
    try {
        runAsideWhileEventsRun([&] { outcome = runEngine(engine_, request); }, kElapsedTick, showElapsed);
    } catch (...) {
        building_ = false;
        LabelElapsed->hide();
        throw;
    }
    building_ = false;
    LabelElapsed->hide();
    return outcome;
}

void Form1::CommandSaveHvs_Click() {
    QString fileName = qtext(workbench_.networkCaption());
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
    if (outcome == FileDialogOutcome::Cancelled || fileName == pattern) return;
    render(workbench_.saveNetwork(fsPath(fileName)));
}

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

void Form1::CommandOpenWeights_Click() { OpenNetworkFile(NetworkKind::PNN); }

void Form1::CommandOpenSgm_Click() { OpenNetworkFile(NetworkKind::SNN); }

void Form1::OpenNetworkFile(NetworkKind kind) {
    const bool pnn = kind == NetworkKind::PNN;
    QString fileName = dataFolderPattern(pnn ? QStringLiteral("*.hvs") : QStringLiteral("*.sgm"));
    const QString pattern = fileName;
    const FileDialogOutcome outcome =
        ShowFileDialog(fileName, QString::fromLatin1(pnn ? kHvsFilter : kSgmFilter), FileDialogMode::Open,
                       pnn ? QStringLiteral("Open hvs PNN datafile to evaluate on data vectors.")
                           : QStringLiteral("Open sgm SNN datafile to evaluate on data vectors."));
    if (outcome != FileDialogOutcome::Accepted || fileName == pattern) return;
    renderBusy(true, [&]() -> const PanelView& { return workbench_.openNetwork(fsPath(fileName), kind); });
}

void Form1::renderBuildPanel(const BuildPanelView& view) {
    FrameBuildInterno->setVisible(view.inner);
    CommandBuild->setVisible(view.build);
    LabelWait->setText(qtext(view.waitText));
    LabelWait->setVisible(view.wait);
    LabelDuracion->setText(qtext(view.durationText));
    LabelDuracion->setVisible(view.duration);
    CommandSaveHvs->setVisible(view.saveHvs);
    FrameAdjust->setVisible(view.adjust);
    CommandSaveSgm->setVisible(view.saveSgm);
    setFileCaption(LabelNetworkFilename[0], qtext(view.fileCaption));
    LabelNetworkFilename[0]->setVisible(view.fileName);
    LabelNetworkFilename[1]->setVisible(view.fileNotepad);
    for (int k = 1; k <= kLayerCount; ++k) {
        LabelGridRows[static_cast<std::size_t>(k)]->setText(qtext(view.layerRowsTexts[static_cast<std::size_t>(k - 1)]));
    }
    const QSignalBlocker quiet(FlatScrollBarAdjust);
    FlatScrollBarAdjust->setValue(view.adjustValue);
    LabelAdjustE->setText(qtext(view.adjustText));
}

}  // namespace lumora
