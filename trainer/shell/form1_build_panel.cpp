// Form1: the build panel in FrameBuild.  Build stands above the file-name
// labels, with the wait label below them while the engine works;
// FrameBuildInterno, shown once a network exists, holds the build time,
// the layer grids, Save and the adjustment frame with Save With Adjusting.
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include "form1.h"

namespace lumora {
namespace {

constexpr TwipRect kBuildPlace{120, 195, 735, 255};
constexpr TwipRect kWaitPlace{120, 1200, 3615, 255};

// In FrameBuildInterno.
constexpr TwipRect kDurationPlace{60, 0, 1800, 240};
constexpr TwipRect kSaveHvsPlace{60, 4590, 1095, 270};
constexpr TwipRect kAdjustPlace{60, 4920, 3615, 1215};
// In FrameAdjust.
constexpr TwipRect kSaveSgmPlace{2160, 120, 1395, 270};

}  // namespace

void Form1::BuildBuildPanel() {
    CommandBuild = place(new QPushButton(QStringLiteral("Build"), FrameBuild), "CommandBuild", kBuildPlace);
    CommandBuild->hide();
    makeFileNamePair(LabelNetworkFilename, FrameBuild, "LabelNetworkFilename", &Form1::LabelNetworkFilename_Click);
    LabelWait = makeLabel(FrameBuild, "LabelWait", QString(), kWaitPlace);
    LabelWait->hide();

    QFrame* const inner = FrameBuildInterno;
    LabelDuracion = makeLabel(inner, "LabelDuracion", QString(), kDurationPlace);
    LabelDuracion->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LabelDuracion->hide();
    CommandSaveHvs = place(new QPushButton(QStringLiteral("Save"), inner), "CommandSaveHvs", kSaveHvsPlace);
    CommandSaveHvs->hide();

    FrameAdjust = place(new QFrame(inner), "FrameAdjust", kAdjustPlace);
    FrameAdjust->setFrameShape(QFrame::NoFrame);
    QPalette yellow = FrameAdjust->palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 192));
    FrameAdjust->setPalette(yellow);
    FrameAdjust->setAutoFillBackground(true);
    FrameAdjust->hide();
    CommandSaveSgm =
        place(new QPushButton(QStringLiteral("Save With Adjusting"), FrameAdjust), "CommandSaveSgm", kSaveSgmPlace);
    CommandSaveSgm->hide();
}

}  // namespace lumora
