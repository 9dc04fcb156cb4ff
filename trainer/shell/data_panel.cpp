/*
 * Builds the controls for choosing training vectors and strip widths, and redraws them from a
 * DataPanelView. User input leaves as signals carrying the raw bar value, and the numbers beside
 * the bars change only when a new view is rendered. The bars therefore have two sources of change,
 * the user and render(), and render() blocks their signals so that only the user's moves are
 * reported.
 */
#include "shell/data_panel.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include "data/training_selection.h"
#include "shell/display_constants.h"
#include "shell/grid_view.h"

namespace lumora {
namespace {

constexpr TwipRect kOpenDataPlace{120, 195, 1455, 255};

// In FrameDataInterno.
constexpr TwipRect kGridPlace{60, 270, 3615, 3750};
// The inner frame is stacked with gaps of 60 twips: the grid ends at 270 + 3750 = 4020, this frame
// runs from 4080 to 5220, and the strip frame starts at 5280.
constexpr TwipRect kSelectNumPlace{60, 4080, 3615, 1140};
constexpr TwipRect kSelectStripsPlace{60, 5280, 3615, 900};

// In FrameSelectNum: caption, bar and count of each kind, one row each.
constexpr TwipRect kOnesCaptionPlace{120, 270, 600, 240};
// Each row has its bar start where the caption ends, 120 + 600 = 720, and leaves 60 twips between
// the bar's end at 3000 and the count. The row of the 0-vecs repeats these columns 390 twips
// lower.
constexpr TwipRect kOnesBarPlace{720, 270, 2280, 240};
constexpr TwipRect kOnesCountPlace{3060, 270, 480, 240};
constexpr TwipRect kZerosCaptionPlace{120, 660, 600, 240};
constexpr TwipRect kZerosBarPlace{720, 660, 2280, 240};
constexpr TwipRect kZerosCountPlace{3060, 660, 480, 240};

// In FrameSelectStrips: Strip1 at left, Strip0 at right, each a bar with its
// value beside it and its caption under it.
constexpr TwipRect kStrip1BarPlace{120, 270, 1140, 240};
constexpr TwipRect kStrip1ValuePlace{1290, 270, 450, 240};
constexpr TwipRect kStrip1CaptionPlace{120, 540, 1140, 240};
// The right half repeats the left one shifted by 1800 twips: 120 becomes 1920 for the bar and
// caption, 1290 becomes 3090 for the value.
constexpr TwipRect kStrip0BarPlace{1920, 270, 1140, 240};
constexpr TwipRect kStrip0ValuePlace{3090, 270, 450, 240};
constexpr TwipRect kStrip0CaptionPlace{1920, 540, 1140, 240};

constexpr int kBarLargeStep = 10;

}  // namespace

DataPanel::DataPanel(QWidget* window, const HoverRegistration& hover)
    : WorkPanel(window, kWorkFrames[0], "LabelInputFilename", "training file", hover) {
    CommandOpenData = place(new QPushButton(QStringLiteral("Open to Build"), this), "CommandOpenData",
                            kOpenDataPlace);
    connect(CommandOpenData, &QPushButton::clicked, this, &DataPanel::openClicked);

    QFrame* const frame = inner();
    LabelRowsCaption = makeLabel(frame, "LabelRowsCaption", QStringLiteral("Rows:"), kRowsCaptionPlace);
    lbRowEjem = makeLabel(frame, "lbRowEjem", QString(), kRowsPlace);
    LabelDimensionCaption =
        makeLabel(frame, "LabelDimensionCaption", QStringLiteral("Dimension:"), kDimensionCaptionPlace);
    lbColEjem = makeLabel(frame, "lbColEjem", QString(), kDimensionPlace);
    for (QLabel* label : {LabelRowsCaption, LabelDimensionCaption})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* label : {lbRowEjem, lbColEjem}) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // There is nothing to count before a training set is loaded; view.counts brings both
        // numbers up.
        label->hide();
    }

    GridInputVectors = place(new GridView(frame, 3), "GridInputVectors", kGridPlace);

    FrameSelectNum = place(new QGroupBox(QStringLiteral("Select number of 1-vecs and 0-vecs"), frame),
                           "FrameSelectNum", kSelectNumPlace);
    LabelOnesCaption = makeLabel(FrameSelectNum, "LabelOnesCaption", QStringLiteral("1-vecs"), kOnesCaptionPlace);
    // The range is 1 to 1 until render() sets the maximum from the view. The minimum stays 1, so
    // the bar cannot select zero vectors of a kind.
    HScrollNumEx = place(makeBar(FrameSelectNum, 1, 1, kBarLargeStep), "HScrollNumEx", kOnesBarPlace);
    LabelNumEx = makeLabel(FrameSelectNum, "LabelNumEx", QString(), kOnesCountPlace);
    LabelZerosCaption = makeLabel(FrameSelectNum, "LabelZerosCaption", QStringLiteral("0-vecs"), kZerosCaptionPlace);
    HScrollNumXx = place(makeBar(FrameSelectNum, 1, 1, kBarLargeStep), "HScrollNumXx", kZerosBarPlace);
    LabelNumXx = makeLabel(FrameSelectNum, "LabelNumXx", QString(), kZerosCountPlace);

    FrameSelectStrips =
        place(new QGroupBox(QStringLiteral("Select strip widths"), frame), "FrameSelectStrips", kSelectStripsPlace);
    // Bars hold whole numbers, so a strip width is carried in thousandths: a value of 250 stands
    // for 0.250. Unlike the count bars, the range is fixed here and render() sets only the value.
    HScrollZona1 = place(makeBar(FrameSelectStrips, kMinStripThousandths, kMaxStripThousandths, kBarLargeStep),
                         "HScrollZona1", kStrip1BarPlace);
    LabelZonaA = makeLabel(FrameSelectStrips, "LabelZonaA", QString(), kStrip1ValuePlace);
    LabelStrip1 = makeLabel(FrameSelectStrips, "LabelStrip1", QStringLiteral("Strip1"), kStrip1CaptionPlace);
    HScrollZona0 = place(makeBar(FrameSelectStrips, kMinStripThousandths, kMaxStripThousandths, kBarLargeStep),
                         "HScrollZona0", kStrip0BarPlace);
    LabelZonaB = makeLabel(FrameSelectStrips, "LabelZonaB", QString(), kStrip0ValuePlace);
    LabelStrip0 = makeLabel(FrameSelectStrips, "LabelStrip0", QStringLiteral("Strip0"), kStrip0CaptionPlace);
    // Each bar's own name: without one, a screen reader gives both bars of
    // a frame the frame's caption.
    GridInputVectors->setAccessibleName(QStringLiteral("Data vectors"));
    HScrollNumEx->setAccessibleName(QStringLiteral("Number of selected 1-vecs"));
    HScrollNumXx->setAccessibleName(QStringLiteral("Number of selected 0-vecs"));
    HScrollZona1->setAccessibleName(QStringLiteral("Strip1"));
    HScrollZona0->setAccessibleName(QStringLiteral("Strip0"));
    // The counts in the colours that mark the selected vectors in the grid.
    setTextColor(LabelNumEx, fixedColour(ColourRole::OneVec));
    setTextColor(LabelNumXx, fixedColour(ColourRole::ZeroVec));

    // Connected after the bars are made and given their ranges, so building the panel reports no
    // moves.
    connect(HScrollNumEx, &QScrollBar::valueChanged, this, &DataPanel::onesMoved);
    connect(HScrollNumXx, &QScrollBar::valueChanged, this, &DataPanel::zerosMoved);
    connect(HScrollZona1, &QScrollBar::valueChanged, this, &DataPanel::strip1Moved);
    connect(HScrollZona0, &QScrollBar::valueChanged, this, &DataPanel::strip0Moved);
}

// Applies the complete view, hidden controls included, so that the inner frame already holds the
// right contents when it appears.
void DataPanel::render(const DataPanelView& view) {
    inner()->setVisible(view.inner);
    showFileName(view.fileCaption, view.fileName, view.fileNotepad);
    lbRowEjem->setText(qtext(view.rowsText));
    lbColEjem->setText(qtext(view.dimensionText));
    lbRowEjem->setVisible(view.counts);
    lbColEjem->setVisible(view.counts);
    // Values the program sets only move the bars.
    const QSignalBlocker onesQuiet(HScrollNumEx);
    const QSignalBlocker zerosQuiet(HScrollNumXx);
    const QSignalBlocker strip1Quiet(HScrollZona1);
    const QSignalBlocker strip0Quiet(HScrollZona0);
    // The maxima must come before the values, because a bar clamps what it is given to its current
    // range. With an old maximum of 1, setting 40 first would leave the bar at 1 even after the
    // maximum had grown to 60. Lowering a maximum may also move the bar, which the blockers above
    // keep quiet.
    HScrollNumEx->setMaximum(view.maxOnes);
    HScrollNumXx->setMaximum(view.maxZeros);
    HScrollNumEx->setValue(view.ones);
    HScrollNumXx->setValue(view.zeros);
    // The texts come ready made from the view and are not read back from the bars, so the view
    // must keep number and bar position in step.
    LabelNumEx->setText(qtext(view.onesText));
    LabelNumXx->setText(qtext(view.zerosText));
    HScrollZona1->setValue(view.strip1);
    HScrollZona0->setValue(view.strip0);
    LabelZonaA->setText(qtext(view.strip1Text));
    LabelZonaB->setText(qtext(view.strip0Text));
}

}  // namespace lumora
