// Form1: construction of the top band and work frames, the check boxes and
// the tool-tip switch.
#include "shell/form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <new>

#include "shell/artwork.h"
#include "shell/build_panel.h"
#include "shell/click_label.h"
#include "shell/data_panel.h"
#include "shell/evaluation_panel.h"
#include "shell/grid_view.h"
#include "shell/keyboard.h"
#include "shell/platform.h"
#include "shell/settings_store.h"
#include "shell/tool_tips.h"
#include "shell/window_zoom.h"

namespace lumora {
namespace {

// Finds the place by comparing names one after another in kTopBand. A name the table lacks gives a
// default TwipRect and no error, so a renamed control has to be renamed in the table too.
TwipRect topBandPlace(std::string_view name) {
    for (const auto& control : kTopBand) {
        if (control.name == name) return control.place;
    }
    return {};
}

// Sets two colour roles because the widgets passed in paint from different ones: a label fills
// itself from Window, a text edit fills its page from Base. Without autoFillBackground a plain
// label would let its parent's background show through.
void giveWhiteBackground(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace

// The order of the steps in the body matters. The four build steps create the controls,
// setControlToolTips then finds them by object name, and orderTabStops needs the three panels, the
// boxes and the text box to exist. The runner is handed close() as a callback, so an end of the
// program asked for there also passes through closeEvent.
Form1::Form1(const Form1Services& services)
    : decimalSymbol(services.decimalSymbol),
      groupingSymbol(services.groupingSymbol),
      platform_(services.platform),
      runner_(services.platform, services.folders.application, [this] { close(); }),
      settings_(services.settings),
      documentsFolder_(qtPath(services.folders.documents)),
      workFolder_(qtPath(services.folders.work)),
      workbench_(services.decimalSymbol, services.groupingSymbol) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(qtext(kWindowCaption));
    setHoverTarget(this, HoverKind::Background);

    buildWorkPanels();
    buildTopBand();
    buildEntryLabels();
    buildTextViewer();
    setControlToolTips();
    // Lays every control out at the window's zoom, and with it the window.
    zoom_ = new WindowZoom(*this, settings_, [this] {
        // Draws the logo anew for the label's present size and the screen's pixel ratio, so it is
        // not a stretched copy of an older pixmap. ImageLogo exists by now because buildTopBand
        // ran earlier.
        ImageLogo->setPixmap(lumoraLogo(ImageLogo->size(), devicePixelRatioF()));
    });
    prepareKeyboardUse(*this);
    orderTabStops();
}

void Form1::orderTabStops() {
    // The top band by its columns: the Show entries, Exit and the three
    // boxes as they stand, the Explain entries; then the text box's labels
    // and the text box, then the work panels from left to right.
    std::vector<QWidget*> stops = tabStopsInReadingOrder(*FrameShow);
    // Check3 comes before Check2 on purpose: the list follows the places of the boxes, not their
    // numbers.
    for (QWidget* middle : std::initializer_list<QWidget*>{CommandExit, Check1, Check3, Check2})
        stops.push_back(middle);
    const auto append = [&stops](const QWidget& container) {
        const std::vector<QWidget*> more = tabStopsInReadingOrder(container);
        stops.insert(stops.end(), more.begin(), more.end());
    };
    append(*FrameExplain);
    for (QWidget* text : std::initializer_list<QWidget*>{LabelClose, LabelNotepad, Text1}) stops.push_back(text);
    for (const QWidget* panel : std::initializer_list<const QWidget*>{dataPanel_, buildPanel_, evaluationPanel_})
        append(*panel);
    // The chain is set in one go from the finished list, so a control missing from the list gets
    // no place in this order.
    chainTabStops(stops);
}

// In Qt a disabled panel disables its children with it. Enabling the panel again leaves a child
// that was disabled on its own as it was, so the panels' own states outlast the text box.
void Form1::coverWorkArea(bool covered) {
    // What the text box covers is out of the Tab chain and takes no keys.
    for (QWidget* panel : std::initializer_list<QWidget*>{dataPanel_, buildPanel_, evaluationPanel_})
        panel->setEnabled(!covered);
}

// Takes the first candidate that is both visible and enabled, and leaves the focus alone when none
// is. Both tests also fail when a parent is hidden or disabled, so the call has to come after a
// BusyScope that disabled the window has ended. Candidates must not be null.
void Form1::focusNextStep(std::initializer_list<QWidget*> candidates) {
    for (QWidget* control : candidates) {
        if (control->isVisible() && control->isEnabled()) {
            control->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// Call this straight after the load: stepRefused reads the notices of the workbench's current
// view, and a later step may replace them.
void Form1::focusAfterTrainingLoad() {
    if (!stepRefused()) focusNextStep({buildPanel_->buildCommand()});
}

// The order of the candidates is the order of preference: the PNN command wins when both
// evaluations are offered, and the command that opens a test file is reached when neither is.
void Form1::focusAfterNetworkLoad() {
    if (stepRefused()) return;
    focusNextStep({evaluationPanel_->evaluatePnnCommand(), evaluationPanel_->evaluateSnnCommand(),
                   evaluationPanel_->openCommand()});
}

// There is no third candidate here: if neither evaluation can be run, the focus stays where it is.
void Form1::focusAfterTestLoad() {
    if (stepRefused()) return;
    focusNextStep({evaluationPanel_->evaluatePnnCommand(), evaluationPanel_->evaluateSnnCommand()});
}

// One warning among the notices is enough. An empty list or a single plain note gives false; a
// plain note followed by a warning gives true.
bool Form1::stepRefused() const {
    // A file that is refused says why with a warning; a note on a file
    // that loaded (rows not read) carries none.
    const auto& notices = workbench_.view().notices;
    return std::any_of(notices.begin(), notices.end(), [](const Notice& notice) { return notice.warning; });
}

// The panels and the top band's controls are children of the window, so QWidget's destructor
// deletes them after Form1's own members are gone. The raw pointers to them own nothing.
Form1::~Form1() = default;

QLabel* Form1::makeClickLabel(QWidget* parent, std::string_view name, const QString& caption, const TwipRect& where,
                             std::function<void()> handler) {
    // The qualified name is needed: this method hides the free function of the same name, and an
    // unqualified call would look up the method itself.
    ClickLabel* const label = lumora::makeClickLabel(parent, name, caption, where);
    label->setKeepsMargin(true);
    connect(label, &ClickLabel::clicked, this, std::move(handler));
    return label;
}

// The focus widget is noted in the initializer list, before the body disables the window, because
// disabling clears it. It is kept in a QPointer, so a control deleted during the step reads as
// null at the end.
Form1::BusyScope::BusyScope(Form1& window, bool disableWindow)
    : window_(window), disabled_(disableWindow), focused_(window.focusWidget()) {
    window_.platform_.setBusyPointer(true);
    if (disabled_) window_.setEnabled(false);
}

Form1::BusyScope::~BusyScope() {
    if (disabled_) {
        // Has to come before the focus test: children of a disabled window report isEnabled() as
        // false. A step that has already set a focus of its own keeps it, since the old one
        // returns only when the window has none.
        window_.setEnabled(true);
        // Disabling took the focus away; it goes back where it was when the
        // step left that control in view.
        if (focused_ && !window_.focusWidget() && focused_->isVisible() && focused_->isEnabled())
            focused_->setFocus(Qt::OtherFocusReason);
    }
    window_.platform_.setBusyPointer(false);
}

// fileName changes only on Accepted. After a cancelled or failed dialog it still holds the initial
// name, so callers must look at the outcome, or compare with the pattern, before using it.
FileDialogOutcome Form1::ShowFileDialog(QString& fileName, const QString& filter, FileDialogMode mode,
                                        const QString& title) {
    const FileDialogResult result = platform_.showFileDialog({fileName, filter, mode, title});
    if (result.outcome == FileDialogOutcome::Accepted) fileName = result.fileName;
    return result.outcome;
}

QString Form1::dataFolderPattern(const QString& pattern) const {
    return workFolder_ + QStringLiteral("/DATA/") + pattern;
}

// The controls are brought up to date first, so a message appears over the new state and not the
// old one.
void Form1::render(const PanelView& view) {
    renderView(view);
    showNotices(view.notices);
}

void Form1::renderView(const PanelView& view) {
    renderPanels(view);
    renderGridsOrSayWhy(view.grids);
}

void Form1::renderGridsOrSayWhy(const GridUpdates& updates) {
    // Only a failed allocation is dealt with here; any other exception passes on to the caller.
    try {
        renderGrids(updates);
    } catch (const std::bad_alloc&) {
        // A grid filled in part would show rows that are not there: the
        // grids being filled are emptied, and the window goes on.
        if (updates.fillData) dataPanel_->grid().grid().clear();
        if (updates.fillTest) evaluationPanel_->grid().grid().clear();
        if (updates.fillLayers) {
            // Layer grids are numbered from 1 up to and including kLayerCount, unlike the label
            // arrays, which count from 0.
            for (int k = 1; k <= kLayerCount; ++k) buildPanel_->layerGrid(k).grid().clear();
        }
        platform_.showMessage(QStringLiteral("Not enough memory to show the grid."), MessageIcon::Warning);
    }
}

// Kept apart from the grids so that a build can have the panels painted before the slower filling
// starts. The pictures are refreshed with the panels.
void Form1::renderPanels(const PanelView& view) {
    dataPanel_->render(view.data);
    buildPanel_->render(view.build);
    evaluationPanel_->render(view.test);
    renderPictures();
}

// The list is walked in place, so it has to stay unchanged until the last message has been shown.
void Form1::showNotices(const std::vector<Notice>& notices) {
    for (const auto& notice : notices)
        platform_.showMessage(qtext(notice.text), notice.warning ? MessageIcon::Warning : MessageIcon::None);
}

void Form1::setHoverTarget(QWidget* widget, HoverKind kind) {
    // Replaces the whole entry. Registering a widget again after prepareWindowLists would
    // therefore also reset the list position stored there.
    hoverTargets_[widget] = {kind, 0};
    // Without tracking, Qt reports pointer moves only while a mouse button is held down.
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
}

void Form1::buildWorkPanels() {
    // Gives the panels a way to enter their controls in the window's own hoverTargets_, so one
    // event filter serves them all.
    const HoverRegistration hover = [this](QWidget* widget, HoverKind kind) { setHoverTarget(widget, kind); };
    dataPanel_ = new DataPanel(this, hover);
    buildPanel_ = new BuildPanel(this, hover);
    evaluationPanel_ = new EvaluationPanel(this, hover);
    // Each bar's value goes to its workbench step and the view is shown.
    const auto step = [this](const PanelView& (Workbench::*move)(int)) {
        return [this, move](int value) { render((workbench_.*move)(value)); };
    };

    connect(dataPanel_, &DataPanel::openClicked, this, [this] { CommandOpenData_Click(); });
    // The file is asked for at the click, not at construction, so it is the training file in use
    // at that moment.
    connect(dataPanel_, &WorkPanel::notepadClicked, this, [this] { openFileInTextEditor(workbench_.trainingFile()); });
    connect(dataPanel_, &DataPanel::onesMoved, this, step(&Workbench::selectOnes));
    connect(dataPanel_, &DataPanel::zerosMoved, this, step(&Workbench::selectZeros));
    connect(dataPanel_, &DataPanel::strip1Moved, this, step(&Workbench::setStrip1));
    connect(dataPanel_, &DataPanel::strip0Moved, this, step(&Workbench::setStrip0));

    connect(buildPanel_, &BuildPanel::buildClicked, this, [this] { CommandBuild_Click(); });
    connect(buildPanel_, &BuildPanel::openWeightsClicked, this, [this] { CommandOpenWeights_Click(); });
    connect(buildPanel_, &BuildPanel::openSgmClicked, this, [this] { CommandOpenSgm_Click(); });
    connect(buildPanel_, &BuildPanel::saveHvsClicked, this, [this] { CommandSaveHvs_Click(); });
    connect(buildPanel_, &BuildPanel::saveSgmClicked, this, [this] { CommandSaveSgm_Click(); });
    connect(buildPanel_, &BuildPanel::pictureClicked, this, [this] { CommandPicture_Click(); });
    connect(buildPanel_, &BuildPanel::adjustMoved, this, step(&Workbench::setAdjust));
    connect(buildPanel_, &WorkPanel::notepadClicked, this, [this] { openFileInTextEditor(workbench_.networkFile()); });

    connect(evaluationPanel_, &EvaluationPanel::openClicked, this, [this] { CommandOpenTest_Click(); });
    connect(evaluationPanel_, &EvaluationPanel::evaluatePnnClicked, this, [this] { CommandEvaluatePNN_Click(); });
    connect(evaluationPanel_, &EvaluationPanel::evaluateSnnClicked, this, [this] { CommandEvaluateSNN_Click(); });
    connect(evaluationPanel_, &EvaluationPanel::saveEvaluationClicked, this, [this] { CommandSaveEval_Click(); });
    connect(evaluationPanel_, &EvaluationPanel::outputsPictureClicked, this, [this] { CommandOutputsPicture_Click(); });
    connect(evaluationPanel_, &EvaluationPanel::cutoff1Moved, this, step(&Workbench::moveCutoff1));
    connect(evaluationPanel_, &EvaluationPanel::cutoff0Moved, this, step(&Workbench::moveCutoff0));
    connect(evaluationPanel_, &WorkPanel::notepadClicked, this, [this] { openFileInTextEditor(workbench_.testFile()); });
}

void Form1::buildTopBand() {
    FrameShow = place(new QGroupBox(QStringLiteral("Show"), this), "FrameShow", topBandPlace("FrameShow"));
    FrameExplain =
        place(new QGroupBox(QStringLiteral("Explain"), this), "FrameExplain", topBandPlace("FrameExplain"));
    setHoverTarget(FrameShow, HoverKind::Background);
    setHoverTarget(FrameExplain, HoverKind::Background);

    ImageLogo = place(new QLabel(this), "ImageLogo", topBandPlace("ImageLogo"));
    ImageLogo->setAlignment(Qt::AlignCenter);
    // Hidden explicitly, as are Exit and the boxes below: Qt does not bring out such a child when
    // its parent is shown. showMainWindow has to show each of them.
    ImageLogo->hide();

    CommandExit = place(new QPushButton(QStringLiteral("Exit"), this), "CommandExit", topBandPlace("CommandExit"));
    CommandExit->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));
    CommandExit->hide();
    connect(CommandExit, &QPushButton::clicked, this, [this] { CommandExit_Click(); });

    Check1 = place(new QCheckBox(this), "Check1", topBandPlace("Check1"));
    Check2 = place(new QCheckBox(this), "Check2", topBandPlace("Check2"));
    Check3 = place(new QCheckBox(this), "Check3", topBandPlace("Check3"));
    // The boxes have no caption on screen; a screen reader says what each
    // switches.
    Check1->setAccessibleName(QStringLiteral("Show frame"));
    Check3->setAccessibleName(QStringLiteral("Tool tips"));
    Check2->setAccessibleName(QStringLiteral("Explain frame"));
    for (QCheckBox* box : {Check1, Check2, Check3}) {
        box->setChecked(true);
        box->hide();
    }
    // Clicks only: a box set by the program stores nothing.
    connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
    connect(Check2, &QCheckBox::clicked, this, [this] { Check2_Click(); });
    connect(Check3, &QCheckBox::clicked, this, [this] { Check3_Click(); });
}

void Form1::buildEntryLabels() {
    // Every index gets a label first, with no caption or place, so the array holds no null pointer
    // even where kShowEntries has no entry. The handler captures the index by value, and each
    // label keeps its own number.
    for (int index = 0; index < kShowLabelCount; ++index) {
        LabelSHOW[static_cast<std::size_t>(index)] = makeClickLabel(FrameShow, indexedName("LabelSHOW", index),
                                                                    QString(), {}, [this, index] { LabelSHOW_Click(index); });
    }
    // Each entry carries its own index, so the table may stand in any order. The index must lie
    // from 0 to kShowLabelCount - 1, since the array access does not check it.
    for (const auto& entry : kShowEntries) {
        QLabel* const label = LabelSHOW[static_cast<std::size_t>(entry.index)];
        label->setText(qtext(entry.caption));
        placeInTwips(*label, entry.place);
    }
    LabelSHOW[kHiddenShowIndex]->hide();
    // It never shows: no Tab stop either.
    LabelSHOW[kHiddenShowIndex]->setFocusPolicy(Qt::NoFocus);

    // These labels are made from the table alone. The loop over kExplainLabelCount below uses
    // every slot, so the table needs an entry for each index; a gap would leave a null pointer
    // there.
    for (const auto& entry : kExplainEntries) {
        const int index = entry.index;
        LabelEXPLAIN[static_cast<std::size_t>(index)] =
            makeClickLabel(FrameExplain, indexedName("LabelEXPLAIN", index), qtext(entry.caption), entry.place,
                           [this, index] { LabelEXPLAIN_Click(index); });
    }
    for (int index = 0; index < kShowLabelCount; ++index) {
        QLabel* const label = LabelSHOW[static_cast<std::size_t>(index)];
        giveWhiteBackground(label);
        setHoverTarget(label, HoverKind::ClickableLabel);
    }
    for (int index = 0; index < kExplainLabelCount; ++index) {
        QLabel* const label = LabelEXPLAIN[static_cast<std::size_t>(index)];
        giveWhiteBackground(label);
        setHoverTarget(label, HoverKind::ClickableLabel);
    }
}

void Form1::buildTextViewer() {
    Text1 = place(new QPlainTextEdit(this), "Text1", kTextBoxPlace);
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    giveWhiteBackground(Text1);
    Text1->hide();
    // The viewport is registered, not Text1: in a Qt scroll area the pointer events over the text
    // go to the viewport.
    setHoverTarget(Text1->viewport(), HoverKind::Background);

    LabelClose = makeClickLabel(this, "LabelClose", qtext(kCloseTextBox), topBandPlace("LabelClose"),
                                [this] { LabelClose_Click(); });
    LabelNotepad = makeClickLabel(this, "LabelNotepad", qtext(kOpenWithNotepad), topBandPlace("LabelNotepad"),
                                  [this] { LabelNotepad_Click(); });
    Text1->setAccessibleName(QStringLiteral("Help text"));
    LabelNotepad->setAccessibleName(QStringLiteral("Open the help text with Notepad"));
    for (QLabel* label : {LabelClose, LabelNotepad}) {
        label->hide();
        setHoverTarget(label, HoverKind::ClickableLabel);
    }
}

void Form1::setControlToolTips() {
    for (const auto& tip : controlToolTips()) {
        // A name that matches no control is passed over silently. The texts set here are what
        // prepareWindowLists later records.
        if (auto* control = findChild<QWidget*>(qtext(tip.control))) control->setToolTip(qtext(tip.text));
    }
}

// Run this while tool tips are on. The registry copies the texts from the controls, and
// applyToolTipState blanks them when the switch is off, so a run in that state would lose them.
void Form1::prepareWindowLists() {
    HoverLabels.clear();
    for (const auto& name : hoverLabelNames()) {
        if (auto* label = findChild<QLabel*>(QString::fromStdString(name))) {
            // The size before the push is the label's index: the first label found gets 0, the
            // next 1. A name without a label leaves no gap.
            hoverTargets_[label].listPosition = HoverLabels.size();
            HoverLabels.push_back(label);
        }
    }
    ToolTipRegistry.clear();
    for (QWidget* control : findChildren<QWidget*>()) {
        if (!control->toolTip().isEmpty()) ToolTipRegistry.push_back({control, control->toolTip()});
    }
    applyToolTipState();
}

void Form1::applyToolTipState() {
    const bool on = Check3->isChecked();
    for (const auto& entry : ToolTipRegistry) {
        if (entry.control) entry.control->setToolTip(on ? entry.text : QString());
    }
    // Set after the loop, so it replaces anything the registry wrote to this box, and the switch
    // gets the text for its state even when the other tips are off.
    Check3->setToolTip(qtext(toolTipSwitchTip(on)));
    // A cut path shows whole as tool tip, while tool tips are on.
    for (const WorkPanel* panel : std::initializer_list<const WorkPanel*>{dataPanel_, buildPanel_, evaluationPanel_})
        panel->fileNameLabel().setPathToolTips(on);
}

void Form1::applyShowFrameSwitch() {
    FrameShow->setVisible(Check1->isChecked());
    Check1->setToolTip(qtext(showFrameSwitchTip(Check1->isChecked())));
}

void Form1::applyExplainFrameSwitch() {
    FrameExplain->setVisible(Check2->isChecked());
    Check2->setToolTip(qtext(explainFrameSwitchTip(Check2->isChecked())));
}

// Reads the boxes as they stand and stores nothing, so their states have to be set beforehand.
void Form1::ApplyFrameSwitches() {
    applyShowFrameSwitch();
    applyExplainFrameSwitch();
    applyToolTipState();
    for (QCheckBox* box : {Check1, Check2, Check3}) box->show();
}

// The window itself comes last, so its first painting already has the frames, logo and button in
// place.
void Form1::showMainWindow() {
    ApplyFrameSwitches();
    ImageLogo->show();
    CommandExit->show();
    show();
}

// Changes the boxes alone; the frames and tool tips follow at the next ApplyFrameSwitches.
void Form1::checkAllBoxes() {
    for (QCheckBox* box : {Check1, Check2, Check3}) box->setChecked(true);
}

void Form1::initDisplayConstants() {
    displayColors = systemDisplayColors(palette());
    columnWidths = GridColumnWidths{};
    setWindowIcon(lumoraIcon());
}

// Qt has switched the box before clicked arrives, so isChecked() is already the new state, both
// for the setting and for the frame.
void Form1::Check1_Click() {
    settings_.write(kCheck1Key, checkValueText(Check1->isChecked()));
    applyShowFrameSwitch();
}

void Form1::Check2_Click() {
    settings_.write(kCheck2Key, checkValueText(Check2->isChecked()));
    applyExplainFrameSwitch();
}

void Form1::Check3_Click() {
    settings_.write(kCheck3Key, checkValueText(Check3->isChecked()));
    applyToolTipState();
}

// Goes through close() and not quit(), so that closeEvent can hold the program back during a
// build.
void Form1::CommandExit_Click() { close(); }

void Form1::closeEvent(QCloseEvent* event) {
    if (runner_.building()) {
        // The engine cannot be interrupted: the program can end only once
        // the build has.
        event->ignore();
        // The runner keeps the request. CommandBuild_Click asks for it through endAfterBuild()
        // when the engine returns and then calls close() again.
        runner_.closeRequested();
        return;
    }
    // Nothing to save or ask: the program ends with its window.
    event->accept();
    // Ends the event loop even if other windows are still open.
    QCoreApplication::quit();
}

}  // namespace lumora
