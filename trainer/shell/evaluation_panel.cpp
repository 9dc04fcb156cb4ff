/*
 * Builds the widgets of the test panel once, at places fixed in twips, and from then on changes
 * them only through render(), which copies a TestPanelView into them. The panel keeps no
 * evaluation state of its own: clicks and bar moves leave as signals, and their effect comes back
 * with the next render(). PNN and SNN runs share the counter cells, while their row captions lie
 * in two frames at the same place, of which the view shows the fitting one. The scroll bars are
 * silenced while render() sets them, so that a shown value is not taken for a user's move.
 */
#include "shell/evaluation_panel.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include <initializer_list>
#include <string>
#include <utility>

#include "evaluation/evaluation_run.h"
#include "shell/display_constants.h"
#include "shell/grid_view.h"

namespace lumora {
namespace {

constexpr TwipRect kOpenTestPlace{120, 195, 1095, 255};

// In FrameTestInterno.
constexpr TwipRect kGridPlace{60, 270, 3615, 2700};
// Both evaluate buttons take this place. Neighbours stand 60 twips apart: the grid ends at 270 +
// 2700 = 2970, the button runs from 3030 to 3300, and the results start at 3360.
constexpr TwipRect kEvaluatePlace{60, 3030, 1275, 270};
constexpr TwipRect kResultsPlace{60, 3360, 3615, 2820};

// In FrameResults: six counter rows (caption, count, percentage), the
// cutoff frame of an SNN run, then Save eva file and Outputs picture.
constexpr int kFirstRowTop = 240;
constexpr int kRowHeight = 225;
constexpr int kCaptionLeft = 60;
constexpr int kCaptionWidth = 1320;
// Spans the six caption rows, from 240 to 240 + 6 * 225 = 1590, for FrameP and FrameS alike. The
// cutoff frame starts at 1650, so a seventh row would run into it.
constexpr TwipRect kCaptionFramePlace{kCaptionLeft, kFirstRowTop, kCaptionWidth, 6 * kRowHeight};
constexpr int kCountLeft = 1440;
constexpr int kCountWidth = 1020;
constexpr int kPercentLeft = 2520;
constexpr int kPercentWidth = 960;
constexpr TwipRect kFlatPlace{60, 1650, 3495, 780};
constexpr TwipRect kSaveEvalPlace{60, 2490, 1200, 270};
constexpr TwipRect kOutputsPicturePlace{1320, 2490, 1320, 270};

// In FrameFlat: both thin bars and both scroll bars start 480 twips in, and
// the bars grow 24 twips a unit of their scroll bar, so that each ends where
// its cutoff stands on the scroll bar below it.
constexpr int kCutoffLeft = 480;
constexpr int kThinBarHeight = 45;
constexpr TwipRect kFlatCaption1Place{0, 120, 480, 240};
constexpr TwipRect kFlatCaption0Place{0, 480, 480, 240};
// Runs from 1680, which is 50 units in (480 + 50 * 24), to 2880, the right end of the scroll bar
// below. It has the same top as the orange bar, which covers its left part once the cutoff passes
// 50.
constexpr TwipRect kGreenPlace{1680, 60, 1200, kThinBarHeight};
constexpr int kOrangeTop = 60;
constexpr int kBlueTop = 420;
constexpr TwipRect kCutoffBar1Place{kCutoffLeft, 120, 2400, 240};
constexpr TwipRect kCutoffBar0Place{kCutoffLeft, 480, 2400, 240};
// Right of each bar, the cutoff it stands at, with the side that succeeds.
constexpr TwipRect kCutoffValue1Place{2940, 120, 555, 240};
constexpr TwipRect kCutoffValue0Place{2940, 480, 555, 240};

constexpr int kCutoffLargeStep = 10;
const QColor kFlatYellow{255, 255, 192};

// Row 3, for example, starts at 240 + 3 * 225 = 915 twips in FrameResults. The captions don't use
// this: their frames already start at 240, so they add just row * 225 and come out level with the
// counts.
TwipRect rowPlace(int left, int width, int row) { return {left, kFirstRowTop + row * kRowHeight, width, kRowHeight}; }

// A widget hands out its palette read-only, so a changed copy is set back. Without the automatic
// fill a plain child widget lets its parent show through, and the colour would not appear.
void fillWith(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The orange and blue bars are made with width 0, so they show nothing until render() gives them
// the width of their cutoff; the green one keeps its size.
QFrame* thinBar(QWidget* parent, std::string_view name, const TwipRect& where, const QColor& color) {
    auto* bar = place(new QFrame(parent), name, where);
    bar->setFrameShape(QFrame::NoFrame);
    fillWith(bar, color);
    return bar;
}

}  // namespace

QString cutoffValueText(bool oneVecs, const std::string& cutoff) {
    // Without this return an empty cutoff would leave a lone comparison sign beside the bar.
    if (cutoff.empty()) return {};
    return (oneVecs ? QStringLiteral("\u2265 ") : QStringLiteral("\u2264 ")) + qtext(cutoff);
}

EvaluationPanel::EvaluationPanel(QWidget* window, const HoverRegistration& hover)
    : WorkPanel(window, kWorkFrames[2], "LabelTestFilename", "test file", hover) {
    // The button is a child of the panel itself, not of inner(), so it can show before a test set
    // is loaded, while the inner frame is hidden.
    CommandOpenTest = place(new QPushButton(QStringLiteral("Open to test"), this), "CommandOpenTest", kOpenTestPlace);
    CommandOpenTest->hide();
    connect(CommandOpenTest, &QPushButton::clicked, this, &EvaluationPanel::openClicked);

    QFrame* const frame = inner();
    LabelTestRowsCaption = makeLabel(frame, "LabelTestRowsCaption", QStringLiteral("Rows:"), kRowsCaptionPlace);
    LabelTestRows = makeLabel(frame, "LabelTestRows", QString(), kRowsPlace);
    LabelTestDimensionCaption =
        makeLabel(frame, "LabelTestDimensionCaption", QStringLiteral("Dimension:"), kDimensionCaptionPlace);
    LabelTestDimension = makeLabel(frame, "LabelTestDimension", QString(), kDimensionPlace);
    // Captions are aligned right and their values left, so that the two meet whatever the length
    // of the number.
    for (QLabel* label : {LabelTestRowsCaption, LabelTestDimensionCaption})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* label : {LabelTestRows, LabelTestDimension}) label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    GridTestVectors = place(new GridView(frame, 3), "GridTestVectors", kGridPlace);
    GridTestVectors->setAccessibleName(QStringLiteral("Test vectors"));
    CommandEvaluatePNN =
        place(new QPushButton(QStringLiteral("Evaluate PNN"), frame), "CommandEvaluatePNN", kEvaluatePlace);
    CommandEvaluateSNN =
        place(new QPushButton(QStringLiteral("Evaluate SNN"), frame), "CommandEvaluateSNN", kEvaluatePlace);
    // The clicks are passed on signal to signal; the panel neither evaluates nor changes its own
    // look here, but waits for the next render().
    connect(CommandEvaluatePNN, &QPushButton::clicked, this, &EvaluationPanel::evaluatePnnClicked);
    connect(CommandEvaluateSNN, &QPushButton::clicked, this, &EvaluationPanel::evaluateSnnClicked);

    FrameResults = place(new QGroupBox(QStringLiteral("Evaluation Counters"), frame), "FrameResults", kResultsPlace);
    FrameFlat = place(new QFrame(FrameResults), "FrameFlat", kFlatPlace);
    FrameFlat->setFrameShape(QFrame::NoFrame);
    fillWith(FrameFlat, kFlatYellow);
    LabelFlatCaption1 = makeLabel(FrameFlat, "LabelFlatCaption1", QStringLiteral("1-vecs"), kFlatCaption1Place);
    LabelFlatCaption0 = makeLabel(FrameFlat, "LabelFlatCaption0", QStringLiteral("0-vecs"), kFlatCaption0Place);
    ShapeVerde1 = thinBar(FrameFlat, "ShapeVerde1", kGreenPlace, fixedColour(ColourRole::OneVec));
    ShapeRojo1 = thinBar(FrameFlat, "ShapeRojo1", {kCutoffLeft, kOrangeTop, 0, kThinBarHeight},
                         fixedColour(ColourRole::Failure));
    ShapeAzul0 = thinBar(FrameFlat, "ShapeAzul0", {kCutoffLeft, kBlueTop, 0, kThinBarHeight},
                         fixedColour(ColourRole::ZeroVec));
    FlatScrollBar1 = place(makeBar(FrameFlat, 1, 99, kCutoffLargeStep), "FlatScrollBar1", kCutoffBar1Place);
    FlatScrollBar0 = place(makeBar(FrameFlat, 1, 99, kCutoffLargeStep), "FlatScrollBar0", kCutoffBar0Place);
    // The start values go in before valueChanged is connected below, so setting them sends no
    // cutoff1Moved or cutoff0Moved.
    FlatScrollBar1->setValue(kInitialCutoff1);
    FlatScrollBar0->setValue(kInitialCutoff0);
    LabelCutoffValue1 = makeLabel(FrameFlat, "LabelCutoffValue1", QString(), kCutoffValue1Place);
    LabelCutoffValue0 = makeLabel(FrameFlat, "LabelCutoffValue0", QString(), kCutoffValue0Place);
    setTextColor(LabelCutoffValue1, fixedColour(ColourRole::OneVec));
    setTextColor(LabelCutoffValue0, fixedColour(ColourRole::ZeroVec));
    FlatScrollBar1->setAccessibleName(QStringLiteral("1-vecs cutoff"));
    FlatScrollBar0->setAccessibleName(QStringLiteral("0-vecs cutoff"));
    connect(FlatScrollBar1, &QScrollBar::valueChanged, this, &EvaluationPanel::cutoff1Moved);
    connect(FlatScrollBar0, &QScrollBar::valueChanged, this, &EvaluationPanel::cutoff0Moved);

    // Needs FrameResults as the parent of its labels, and must run before the hiding loop at the
    // end, which uses FrameP and FrameS; both are null until this call.
    buildCounters();

    // This button is not hidden on its own, and render() doesn't touch it: it comes and goes with
    // FrameResults.
    CommandSaveEval =
        place(new QPushButton(QStringLiteral(" Save eva file"), FrameResults), "CommandSaveEval", kSaveEvalPlace);
    connect(CommandSaveEval, &QPushButton::clicked, this, &EvaluationPanel::saveEvaluationClicked);
    CommandOutputsPicture = place(new QPushButton(QStringLiteral("Outputs picture"), FrameResults),
                                  "CommandOutputsPicture", kOutputsPicturePlace);
    connect(CommandOutputsPicture, &QPushButton::clicked, this, &EvaluationPanel::outputsPictureClicked);

    // The list's type is spelled out because the pointers are of different widget classes, from
    // which the loop could not deduce one. A widget hidden explicitly stays hidden when its parent
    // is shown, so none of these appears before render() asks for it.
    for (QWidget* hidden : std::initializer_list<QWidget*>{CommandEvaluatePNN, CommandEvaluateSNN, FrameResults,
                                                           FrameFlat, FrameP, FrameS, CommandOutputsPicture})
        hidden->hide();
}

// Rows 0 and 1 count the kinds that succeed and row 2 their total; rows 3 and 4 count those that
// fail and row 5 their total. The captions are made once for each kind of network, the count and
// percentage cells once for both. A new row must be added to the captions, the cells, the colours
// and the table in render().
void EvaluationPanel::buildCounters() {
    FrameP = place(new QFrame(FrameResults), "FrameP", kCaptionFramePlace);
    FrameS = place(new QFrame(FrameResults), "FrameS", kCaptionFramePlace);
    const auto caption = [](QFrame* frame, std::string_view name, std::string_view text, int row) {
        QLabel* label = makeLabel(frame, name, qtext(text), {0, row * kRowHeight, kCaptionWidth, kRowHeight});
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return label;
    };
    Label_1_Flecha_1 = caption(FrameP, "Label_1_Flecha_1", kPnnCaption1a1, 0);
    Label_0_Flecha_0 = caption(FrameP, "Label_0_Flecha_0", kPnnCaption0a0, 1);
    Label_Flecha_0 = caption(FrameP, "Label_Flecha_0", kPnnCaption1a0, 3);
    Label_Flecha_1 = caption(FrameP, "Label_Flecha_1", kPnnCaption0a1, 4);
    // These start empty because their wording depends on the cutoffs; render() fills them from the
    // view. The PNN captions above are fixed and are not set again.
    LabelSigmCut1 = caption(FrameS, "LabelSigmCut1", {}, 0);
    LabelSigmCut0 = caption(FrameS, "LabelSigmCut0", {}, 1);
    LabelNotSigmCut1 = caption(FrameS, "LabelNotSigmCut1", {}, 3);
    LabelNotSigmCut0 = caption(FrameS, "LabelNotSigmCut0", {}, 4);
    QFrame* const captionFrames[] = {FrameP, FrameS};
    // The totals' captions read the same for both kinds of network, but a label has one parent, so
    // each frame gets its own pair: index 0 in FrameP, index 1 in FrameS.
    for (std::size_t i = 0; i < 2; ++i) {
        QFrame* const frame = captionFrames[i];
        frame->setFrameShape(QFrame::NoFrame);
        LabelSucceed[i] = caption(frame, indexedName("LabelSucceed", static_cast<int>(i)), " succeed", 2);
        LabelFail[i] = caption(frame, indexedName("LabelFail", static_cast<int>(i)), " fail", 5);
    }

    // The cells are children of FrameResults rather than of a caption frame, so they stay in view
    // whichever of FrameP and FrameS is shown. Right alignment keeps the digits of a column in
    // line.
    const auto counter = [this](std::string_view name, int left, int width, int row) {
        QLabel* label = makeLabel(FrameResults, name, QString(), rowPlace(left, width, row));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };
    Label1a1 = counter("Label1a1", kCountLeft, kCountWidth, 0);
    Label0a0 = counter("Label0a0", kCountLeft, kCountWidth, 1);
    LabelNum1a1o0a0 = counter("LabelNum1a1o0a0", kCountLeft, kCountWidth, 2);
    Label1a0 = counter("Label1a0", kCountLeft, kCountWidth, 3);
    Label0a1 = counter("Label0a1", kCountLeft, kCountWidth, 4);
    LabelNum1a0o0a1 = counter("LabelNum1a0o0a1", kCountLeft, kCountWidth, 5);
    LabelPorc1a1 = counter("LabelPorc1a1", kPercentLeft, kPercentWidth, 0);
    LabelPorc0a0 = counter("LabelPorc0a0", kPercentLeft, kPercentWidth, 1);
    LabelPorc0a0o1a1 = counter("LabelPorc0a0o1a1", kPercentLeft, kPercentWidth, 2);
    LabelPorc1a0 = counter("LabelPorc1a0", kPercentLeft, kPercentWidth, 3);
    LabelPorc0a1 = counter("LabelPorc0a1", kPercentLeft, kPercentWidth, 4);
    LabelPorc1a0o0a1 = counter("LabelPorc1a0o0a1", kPercentLeft, kPercentWidth, 5);
    // The rows' colours: green and blue for the kinds that succeed, orange
    // for those that fail, the totals black.
    for (QLabel* label : {Label_1_Flecha_1, LabelSigmCut1, Label1a1, LabelPorc1a1})
        setTextColor(label, fixedColour(ColourRole::OneVec));
    for (QLabel* label : {Label_0_Flecha_0, LabelSigmCut0, Label0a0, LabelPorc0a0})
        setTextColor(label, fixedColour(ColourRole::ZeroVec));
    for (QLabel* label : {Label_Flecha_0, Label_Flecha_1, LabelNotSigmCut1, LabelNotSigmCut0, Label1a0, Label0a1,
                          LabelPorc1a0, LabelPorc0a1})
        setTextColor(label, fixedColour(ColourRole::Failure));
    for (QLabel* label : {LabelNum1a1o0a0, LabelNum1a0o0a1, LabelPorc0a0o1a1, LabelPorc1a0o0a1, LabelSucceed[0],
                          LabelSucceed[1], LabelFail[0], LabelFail[1]})
        setTextColor(label, Qt::black);
}

// Sets the whole panel from the view and keeps nothing between calls, so it can be called again
// after any change. Hidden parts are brought up to date as well, and are right when a later view
// shows them.
void EvaluationPanel::render(const TestPanelView& view) {
    CommandOpenTest->setVisible(view.openTest);
    inner()->setVisible(view.inner);
    showFileName(view.fileCaption, view.fileName, view.fileNotepad);
    LabelTestRows->setText(qtext(view.rowsText));
    LabelTestDimension->setText(qtext(view.dimensionText));
    // The two buttons share one place, as do FrameP and FrameS below, so the view must show at
    // most one of each pair. With both on, the SNN button would cover the PNN one, and the
    // captions would be drawn over each other.
    CommandEvaluatePNN->setVisible(view.evaluatePnn);
    CommandEvaluateSNN->setVisible(view.evaluateSnn);
    FrameResults->setVisible(view.results);
    FrameFlat->setVisible(view.cutoffBars);
    FrameP->setVisible(view.pnnCaptions);
    FrameS->setVisible(view.snnCaptions);
    CommandOutputsPicture->setVisible(view.outputsPicture);
    {
        // Values the program sets only move the bars.
        const QSignalBlocker oneQuiet(FlatScrollBar1);
        // Both blockers last until the closing brace. Without them setValue would emit
        // valueChanged, which the constructor ties to cutoff1Moved and cutoff0Moved, and receivers
        // would take a render for a move by the user.
        const QSignalBlocker zeroQuiet(FlatScrollBar0);
        FlatScrollBar1->setValue(view.cutoff1Bar);
        FlatScrollBar0->setValue(view.cutoff0Bar);
    }
    const CounterLabels& labels = view.counters;
    // Pairs each label with the address of its string in the view, so no text is copied to build
    // the table. The addresses are used up in the loop below and must not be kept, as the view
    // belongs to the caller.
    const std::pair<QLabel*, const std::string*> texts[] = {
        {Label1a1, &labels.label1a1},
        {LabelPorc1a1, &labels.porc1a1},
        {Label0a0, &labels.label0a0},
        {LabelPorc0a0, &labels.porc0a0},
        {LabelNum1a1o0a0, &labels.num1a1o0a0},
        {LabelPorc0a0o1a1, &labels.porc0a0o1a1},
        {Label1a0, &labels.label1a0},
        {LabelPorc1a0, &labels.porc1a0},
        {Label0a1, &labels.label0a1},
        {LabelPorc0a1, &labels.porc0a1},
        {LabelNum1a0o0a1, &labels.num1a0o0a1},
        {LabelPorc1a0o0a1, &labels.porc1a0o0a1},
        {LabelSigmCut1, &view.cutoff1Labels.successCaption},
        {LabelNotSigmCut1, &view.cutoff1Labels.failureCaption},
        {LabelSigmCut0, &view.cutoff0Labels.successCaption},
        {LabelNotSigmCut0, &view.cutoff0Labels.failureCaption},
    };
    for (const auto& [label, text] : texts) label->setText(qtext(*text));
    // The flag picks the sign for the side that succeeds, so it must match the label: true for the
    // 1-vecs, false for the 0-vecs.
    LabelCutoffValue1->setText(cutoffValueText(true, view.cutoff1Labels.cutoffText));
    LabelCutoffValue0->setText(cutoffValueText(false, view.cutoff0Labels.cutoffText));
    // The left edge stays at 480 and the view gives the width. A cutoff of 90 units at 24 twips
    // makes 2160, so orange ends at 2640 and green stays visible from there to 2880.
    placeInTwips(*ShapeRojo1, {kCutoffLeft, kOrangeTop, view.cutoff1Labels.barWidthTwips, kThinBarHeight});
    // In this row the coloured part is the side that succeeds, up to the cutoff: 10 units make 240
    // twips, and blue ends at 720. The rest stays the frame's yellow.
    placeInTwips(*ShapeAzul0, {kCutoffLeft, kBlueTop, view.cutoff0Labels.barWidthTwips, kThinBarHeight});
    // The green span of successful 1-vec outputs shows right of the orange.
    ShapeRojo1->raise();
}

}  // namespace lumora
