/*
 * Builds the controls for opening, building, saving and adjusting a network, at fixed places in
 * twips, and redraws them from a BuildPanelView. Nothing is decided here: a click or a bar move
 * leaves as a signal, and the answer comes back through render() as a complete view. The controls
 * belong to their Qt parents, either the panel, the inner frame or the adjustment frame, so hiding
 * a frame hides what it holds. The elapsed time is the exception to render(): showElapsed() alone
 * sets it, because it changes while a build is still running.
 */
#include "shell/build_panel.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include "shell/grid_view.h"
#include "weights/layer_gains.h"
#include "weights/network_weights.h"

namespace lumora {
namespace {

// The two open commands side by side at the top; Build, which a training
// set offers, beside "Open with Notepad" under the network's name.
constexpr TwipRect kOpenWeightsPlace{120, 195, 1800, 255};
constexpr TwipRect kOpenSgmPlace{1980, 195, 1800, 255};
constexpr TwipRect kBuildPlace{2460, 735, 1320, 285};
constexpr TwipRect kWaitPlace{120, 1200, 3615, 510};
// Starts where the wait label ends: 1200 + 510 = 1710.
constexpr TwipRect kElapsedPlace{120, 1710, 3615, 255};

// In FrameBuildInterno: the build time, then each layer's caption, its
// number of neurons and its grid, then the two save commands.
constexpr TwipRect kDurationPlace{60, 0, 1800, 240};
struct LayerPlaces {
    TwipRect caption;
    TwipRect rows;
    TwipRect grid;
};
// The three blocks are stacked with 60 twips between them. Layer 1's grid ends at 510 + 1500 =
// 2010 and layer 2's caption starts at 2070; layer 2's grid ends at 2310 + 1140 = 3450 and layer 3
// starts at 3510. Changing one grid's height means moving everything below it, the save commands
// and adjustment frame included.
constexpr std::array<LayerPlaces, 3> kLayerPlaces{{
    {{60, 270, 600, 240}, {660, 270, 900, 240}, {60, 510, 3615, 1500}},
    {{60, 2070, 600, 240}, {660, 2070, 900, 240}, {60, 2310, 3615, 1140}},
    {{60, 3510, 600, 240}, {660, 3510, 900, 240}, {60, 3750, 3615, 780}},
}};
constexpr TwipRect kSaveHvsPlace{60, 4620, 1095, 270};
// Right of Save.
constexpr TwipRect kNetworkPicturePlace{1215, 4620, 1095, 270};
constexpr TwipRect kAdjustPlace{60, 4950, 3615, 1185};
// In FrameAdjust.
constexpr TwipRect kAdjustCaptionPlace{120, 60, 2400, 240};
constexpr TwipRect kAdjustBarPlace{120, 330, 2400, 240};
constexpr TwipRect kAdjustLabelPlace{2580, 330, 900, 240};
constexpr TwipRect kSaveSgmPlace{120, 720, 1500, 300};

constexpr int kAdjustLargeStep = 10;
const QColor kAdjustYellow{255, 255, 192};

}  // namespace

BuildPanel::BuildPanel(QWidget* window, const HoverRegistration& hover)
    : WorkPanel(window, kWorkFrames[1], "LabelNetworkFilename", "network file", hover) {
    CommandBuild = place(new QPushButton(QStringLiteral("Build"), this), "CommandBuild", kBuildPlace);
    CommandOpenWeights = place(new QPushButton(QStringLiteral("Open hvs to evaluate"), this), "CommandOpenWeights",
                               kOpenWeightsPlace);
    CommandOpenSgm =
        place(new QPushButton(QStringLiteral("Open sgm to evaluate"), this), "CommandOpenSgm", kOpenSgmPlace);
    // What depends on the state of the work starts hidden and appears once a render() asks for it.
    CommandBuild->hide();
    connect(CommandBuild, &QPushButton::clicked, this, &BuildPanel::buildClicked);
    connect(CommandOpenWeights, &QPushButton::clicked, this, &BuildPanel::openWeightsClicked);
    connect(CommandOpenSgm, &QPushButton::clicked, this, &BuildPanel::openSgmClicked);
    LabelWait = makeLabel(this, "LabelWait", QString(), kWaitPlace);
    LabelWait->setWordWrap(true);
    LabelWait->hide();
    LabelElapsed = makeLabel(this, "LabelElapsed", QString(), kElapsedPlace);
    LabelElapsed->hide();
    // Both are shown while the window is disabled for the build: in the
    // normal text colour, not greyed with the rest.
    for (QLabel* label : {LabelWait, LabelElapsed}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::Disabled, QPalette::WindowText,
                         palette.color(QPalette::Active, QPalette::WindowText));
        label->setPalette(palette);
    }

    QFrame* const frame = inner();
    LabelDuracion = makeLabel(frame, "LabelDuracion", QString(), kDurationPlace);
    LabelDuracion->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LabelDuracion->hide();
    for (int k = 1; k <= kLayerCount; ++k) {
        // The places count from 0 while the control arrays count from 1, hence the two indices:
        // layer 2 takes kLayerPlaces[1] but is stored in LabelLayer[2], LabelGridRows[2] and
        // GridNN[2].
        const LayerPlaces& places = kLayerPlaces[static_cast<std::size_t>(k - 1)];
        const auto index = static_cast<std::size_t>(k);
        LabelLayer[index] =
            makeLabel(frame, indexedName("LabelLayer", k), QStringLiteral("Layer %1:").arg(k), places.caption);
        LabelGridRows[index] = makeLabel(frame, indexedName("LabelGridRows", k), QString(), places.rows);
        LabelLayer[index]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        LabelGridRows[index]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        GridNN[index] = place(new GridView(frame, 1), indexedName("GridNN", k), places.grid);
        GridNN[index]->setAccessibleName(QStringLiteral("Layer %1 weights").arg(k));
    }
    CommandSaveHvs = place(new QPushButton(QStringLiteral("Save"), frame), "CommandSaveHvs", kSaveHvsPlace);
    CommandSaveHvs->hide();
    connect(CommandSaveHvs, &QPushButton::clicked, this, &BuildPanel::saveHvsClicked);
    CommandPicture =
        place(new QPushButton(QStringLiteral("Picture"), frame), "CommandPicture", kNetworkPicturePlace);
    CommandPicture->hide();
    connect(CommandPicture, &QPushButton::clicked, this, &BuildPanel::pictureClicked);

    FrameAdjust = place(new QFrame(frame), "FrameAdjust", kAdjustPlace);
    FrameAdjust->setFrameShape(QFrame::NoFrame);
    QPalette yellow = FrameAdjust->palette();
    yellow.setColor(QPalette::Window, kAdjustYellow);
    FrameAdjust->setPalette(yellow);
    // Without this a plain child widget lets its parent's background through, and the yellow of
    // the palette would not be painted.
    FrameAdjust->setAutoFillBackground(true);
    FrameAdjust->hide();
    LabelAdjustCaption =
        makeLabel(FrameAdjust, "LabelAdjustCaption", QStringLiteral("Adjustment error E"), kAdjustCaptionPlace);
    LabelAdjustCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FlatScrollBarAdjust = place(makeBar(FrameAdjust, kMinAdjustValue, kMaxAdjustValue, kAdjustLargeStep),
                                "FlatScrollBarAdjust", kAdjustBarPlace);
    // Set before valueChanged is connected below, so the starting value is not reported as a move
    // by the user. The label gets its matching text from kInitialAdjustLabel.
    FlatScrollBarAdjust->setValue(kInitialAdjustValue);
    FlatScrollBarAdjust->setAccessibleName(QStringLiteral("Adjustment error E"));
    LabelAdjustE =
        makeLabel(FrameAdjust, "LabelAdjustE", QString::fromLatin1(kInitialAdjustLabel), kAdjustLabelPlace);
    LabelAdjustE->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(FlatScrollBarAdjust, &QScrollBar::valueChanged, this, &BuildPanel::adjustMoved);
    CommandSaveSgm =
        place(new QPushButton(QStringLiteral("Save With Adjusting"), FrameAdjust), "CommandSaveSgm", kSaveSgmPlace);
    CommandSaveSgm->hide();
    connect(CommandSaveSgm, &QPushButton::clicked, this, &BuildPanel::saveSgmClicked);
}

// render() does not touch this label, so a text stays until the next call here; an empty string
// takes it away.
void BuildPanel::showElapsed(const QString& text) {
    LabelElapsed->setText(text);
    LabelElapsed->setVisible(!text.isEmpty());
}

// Applies the whole view every time, so no control keeps a state from an earlier view. The grids'
// contents are not part of it; they are reached through layerGrid().
void BuildPanel::render(const BuildPanelView& view) {
    // Takes precedence over the flags of the controls inside: with the inner frame hidden, the
    // build time, Save and Picture stay off screen even where their own flags are true.
    inner()->setVisible(view.inner);
    CommandBuild->setVisible(view.build);
    LabelWait->setText(qtext(view.waitText));
    LabelWait->setVisible(view.wait);
    LabelDuracion->setText(qtext(view.durationText));
    LabelDuracion->setVisible(view.duration);
    CommandSaveHvs->setVisible(view.saveHvs);
    CommandPicture->setVisible(view.picture);
    FrameAdjust->setVisible(view.adjust);
    // Sits inside FrameAdjust, so it is seen only when view.adjust is true as well.
    CommandSaveSgm->setVisible(view.saveSgm);
    showFileName(view.fileCaption, view.fileName, view.fileNotepad);
    for (int k = 1; k <= kLayerCount; ++k) {
        // The view's texts count from 0 and the labels from 1: layer 3 reads layerRowsTexts[2].
        LabelGridRows[static_cast<std::size_t>(k)]->setText(
            qtext(view.layerRowsTexts[static_cast<std::size_t>(k - 1)]));
    }
    // setValue() would emit valueChanged and so adjustMoved, as if the user had dragged the bar,
    // and the window would answer with another render(). The blocker lasts to the end of the
    // function.
    const QSignalBlocker quiet(FlatScrollBarAdjust);
    FlatScrollBarAdjust->setValue(view.adjustValue);
    LabelAdjustE->setText(qtext(view.adjustText));
}

}  // namespace lumora
