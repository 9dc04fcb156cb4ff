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

#include <new>

#include "shell/artwork.h"
#include "shell/click_label.h"
#include "shell/grid_view.h"
#include "shell/platform.h"
#include "shell/settings_store.h"
#include "shell/tool_tips.h"
#include "shell/keyboard.h"
#include "shell/window_zoom.h"

namespace lumora {
namespace {

constexpr char kEndAfterBuildQuestion[] =
    "A network is being built, and the engine cannot be stopped. End the program when the build is done?";

TwipRect topBandPlace(std::string_view name) {
    for (const auto& control : kTopBand) {
        if (control.name == name) return control.place;
    }
    return {};
}

void giveWhiteBackground(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace

Form1::Form1(const Form1Services& services)
    : decimalSymbol(services.decimalSymbol),
      groupingSymbol(services.groupingSymbol),
      platform_(services.platform),
      engine_(services.folders.application),
      settings_(services.settings),
      documentsFolder_(qtPath(services.folders.documents)),
      workFolder_(qtPath(services.folders.work)),
      workbench_(services.decimalSymbol, services.groupingSymbol) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(qtext(kWindowCaption));
    setHoverTarget(this, HoverKind::Background);

    BuildWorkFrames();
    BuildDataPanel();
    BuildBuildPanel();
    BuildTestPanel();
    BuildPictureCommands();
    BuildTopBand();
    BuildEntryLabels();
    BuildTextViewer();
    SetControlToolTips();
    // Lays every control out at the window's zoom, and with it the window.
    zoom_ = new WindowZoom(*this, settings_, [this] {
        ImageLogo->setPixmap(lumoraLogo(ImageLogo->size(), devicePixelRatioF()));
    });
    prepareKeyboardUse(*this);
}

Form1::~Form1() = default;

QLabel* Form1::makeLabel(QWidget* parent, std::string_view name, const QString& caption, const TwipRect& where) {
    auto* label = place(new QLabel(caption, parent), name, where);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QFrame* Form1::makeInnerFrame(QGroupBox* frame, std::string_view name) {
    auto* inner = place(new QFrame(frame), name, kInnerFramePlace);
    inner->setFrameShape(QFrame::NoFrame);
    inner->hide();
    setHoverTarget(inner, HoverKind::Background);
    return inner;
}

QLabel* Form1::makeClickLabel(QWidget* parent, std::string_view name, const QString& caption, const TwipRect& where,
                             std::function<void()> handler) {
    auto* label = place(new ClickLabel(caption, parent), name, where);
    label->setAlignment(Qt::AlignCenter);
    connect(label, &ClickLabel::clicked, this, std::move(handler));
    return label;
}

void Form1::makeFileNamePair(std::array<QLabel*, 2>& pair, QGroupBox* frame, std::string_view arrayName,
                             std::function<std::string()> file) {
    // The name itself does nothing on a click; "Open with Notepad" opens it.
    auto* const name = static_cast<ClickLabel*>(makeClickLabel(frame, indexedName(arrayName, 0), QString(),
                                                               kFileNamePlace, [] {}));
    name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    name->setElidedAtLeft(true);
    name->setFocusPolicy(Qt::NoFocus);
    pair[0] = name;
    pair[1] = makeClickLabel(frame, indexedName(arrayName, 1), qtext(kOpenWithNotepad), kFileNotepadPlace,
                             [this, file = std::move(file)] { OpenInTextEditor(file()); });
    for (int index = 0; index < 2; ++index) {
        QLabel* const label = pair[static_cast<std::size_t>(index)];
        label->hide();
        setHoverTarget(label, index == 0 ? HoverKind::FileName : HoverKind::FileNotepad);
    }
}

Form1::BusyScope::BusyScope(Form1& window, bool disableWindow) : window_(window), disabled_(disableWindow) {
    window_.platform_.setBusyPointer(true);
    if (disabled_) window_.setEnabled(false);
}

Form1::BusyScope::~BusyScope() {
    if (disabled_) window_.setEnabled(true);
    window_.platform_.setBusyPointer(false);
}

FileDialogOutcome Form1::ShowFileDialog(QString& fileName, const QString& filter, FileDialogMode mode,
                                        const QString& title) {
    const FileDialogResult result = platform_.showFileDialog({fileName, filter, mode, title});
    if (result.outcome == FileDialogOutcome::Accepted) fileName = result.fileName;
    return result.outcome;
}

QString Form1::dataFolderPattern(const QString& pattern) const {
    return workFolder_ + QStringLiteral("/DATA/") + pattern;
}

void Form1::render(const PanelView& view) {
    renderView(view);
    showNotices(view.notices);
}

void Form1::renderView(const PanelView& view) {
    renderPanels(view);
    renderGridsOrSayWhy(view.grids);
}

void Form1::renderGridsOrSayWhy(const GridUpdates& updates) {
    try {
        renderGrids(updates);
    } catch (const std::bad_alloc&) {
        // A grid filled in part would show rows that are not there: the
        // grids being filled are emptied, and the window goes on.
        if (updates.fillData) GridInputVectors->grid().clear();
        if (updates.fillTest) GridTestVectors->grid().clear();
        if (updates.fillLayers) {
            for (int k = 1; k <= kLayerCount; ++k) GridNN[static_cast<std::size_t>(k)]->grid().clear();
        }
        platform_.showMessage(QStringLiteral("Not enough memory to show the grid."), MessageIcon::Warning);
    }
}

void Form1::renderPanels(const PanelView& view) {
    renderDataPanel(view.data);
    renderBuildPanel(view.build);
    renderTestPanel(view.test);
    renderPictures(view);
}

void Form1::showNotices(const std::vector<Notice>& notices) {
    for (const auto& notice : notices)
        platform_.showMessage(qtext(notice.text), notice.warning ? MessageIcon::Warning : MessageIcon::None);
}

void Form1::setFileCaption(QLabel* label, const QString& caption) {
    // A path too long for its label shows an ellipsis where it is cut.
    label->setText(caption);
}

void Form1::wireBar(QScrollBar* bar, const PanelView& (Workbench::*step)(int)) {
    connect(bar, &QScrollBar::valueChanged, this, [this, step](int value) { render((workbench_.*step)(value)); });
}

void Form1::setHoverTarget(QWidget* widget, HoverKind kind) {
    hoverTargets_[widget] = {kind, 0};
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
}

void Form1::BuildWorkFrames() {
    for (const auto& work : kWorkFrames) {
        auto* frame = place(new QGroupBox(qtext(work.caption), this), work.name, work.place);
        setHoverTarget(frame, HoverKind::Background);
        QFrame* const inner = makeInnerFrame(frame, work.innerName);
        if (work.name == "FrameData") {
            FrameData = frame;
            FrameDataInterno = inner;
        } else if (work.name == "FrameBuild") {
            FrameBuild = frame;
            FrameBuildInterno = inner;
        } else {
            FrameTest = frame;
            FrameTestInterno = inner;
        }
    }
}

void Form1::BuildTopBand() {
    FrameShow = place(new QGroupBox(QStringLiteral("Show"), this), "FrameShow", topBandPlace("FrameShow"));
    FrameExplain =
        place(new QGroupBox(QStringLiteral("Explain"), this), "FrameExplain", topBandPlace("FrameExplain"));
    setHoverTarget(FrameShow, HoverKind::Background);
    setHoverTarget(FrameExplain, HoverKind::Background);

    ImageLogo = place(new QLabel(this), "ImageLogo", topBandPlace("ImageLogo"));
    ImageLogo->setAlignment(Qt::AlignCenter);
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

void Form1::BuildEntryLabels() {
    for (int index = 0; index < kShowLabelCount; ++index) {
        LabelSHOW[static_cast<std::size_t>(index)] = makeClickLabel(FrameShow, indexedName("LabelSHOW", index),
                                                                    QString(), {}, [this, index] { LabelSHOW_Click(index); });
    }
    for (const auto& entry : kShowEntries) {
        QLabel* const label = LabelSHOW[static_cast<std::size_t>(entry.index)];
        label->setText(qtext(entry.caption));
        placeInTwips(*label, entry.place);
    }
    LabelSHOW[kHiddenShowIndex]->hide();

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

void Form1::BuildTextViewer() {
    Text1 = place(new QPlainTextEdit(this), "Text1", kTextBoxPlace);
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    giveWhiteBackground(Text1);
    Text1->hide();
    setHoverTarget(Text1->viewport(), HoverKind::Background);

    LabelClose = makeClickLabel(this, "LabelClose", qtext(kCloseTextBox), topBandPlace("LabelClose"),
                                [this] { LabelClose_Click(); });
    LabelNotepad = makeClickLabel(this, "LabelNotepad", qtext(kOpenWithNotepad), topBandPlace("LabelNotepad"),
                                  [this] { LabelNotepad_Click(); });
    for (QLabel* label : {LabelClose, LabelNotepad}) {
        label->hide();
        setHoverTarget(label, HoverKind::ClickableLabel);
    }
}

void Form1::SetControlToolTips() {
    for (const auto& tip : controlToolTips()) {
        if (auto* control = findChild<QWidget*>(qtext(tip.control))) control->setToolTip(qtext(tip.text));
    }
}

void Form1::PrepareWindowLists() {
    HoverLabels.clear();
    for (const auto& name : hoverLabelNames()) {
        if (auto* label = findChild<QLabel*>(QString::fromStdString(name))) {
            hoverTargets_[label].listPosition = HoverLabels.size();
            HoverLabels.push_back(label);
        }
    }
    ToolTipRegistry.clear();
    for (QWidget* control : findChildren<QWidget*>()) {
        if (!control->toolTip().isEmpty()) ToolTipRegistry.push_back({control, control->toolTip()});
    }
    ApplyToolTipState();
}

void Form1::ApplyToolTipState() {
    const bool on = Check3->isChecked();
    for (const auto& entry : ToolTipRegistry) {
        if (entry.control) entry.control->setToolTip(on ? entry.text : QString());
    }
    Check3->setToolTip(qtext(toolTipSwitchTip(on)));
    // A cut path shows whole as tool tip, while tool tips are on.
    for (const auto* pair : {&LabelInputFilename, &LabelNetworkFilename, &LabelTestFilename})
        static_cast<ClickLabel*>((*pair)[0])->setPathToolTips(on);
}

void Form1::ApplyShowFrameSwitch() {
    FrameShow->setVisible(Check1->isChecked());
    Check1->setToolTip(qtext(showFrameSwitchTip(Check1->isChecked())));
}

void Form1::ApplyExplainFrameSwitch() {
    FrameExplain->setVisible(Check2->isChecked());
    Check2->setToolTip(qtext(explainFrameSwitchTip(Check2->isChecked())));
}

void Form1::ApplyFrameSwitches() {
    ApplyShowFrameSwitch();
    ApplyExplainFrameSwitch();
    ApplyToolTipState();
    for (QCheckBox* box : {Check1, Check2, Check3}) box->show();
}

void Form1::ShowMainWindow() {
    ApplyFrameSwitches();
    ImageLogo->show();
    CommandExit->show();
    show();
}

void Form1::CheckAllBoxes() {
    for (QCheckBox* box : {Check1, Check2, Check3}) box->setChecked(true);
}

void Form1::InitDisplayConstants() {
    displayColors = systemDisplayColors(palette());
    columnWidths = GridColumnWidths{};
    setWindowIcon(lumoraIcon());
}

void Form1::Check1_Click() {
    settings_.write(kCheck1Key, checkValueText(Check1->isChecked()));
    ApplyShowFrameSwitch();
}

void Form1::Check2_Click() {
    settings_.write(kCheck2Key, checkValueText(Check2->isChecked()));
    ApplyExplainFrameSwitch();
}

void Form1::Check3_Click() {
    settings_.write(kCheck3Key, checkValueText(Check3->isChecked()));
    ApplyToolTipState();
}

void Form1::CommandExit_Click() { close(); }

void Form1::closeEvent(QCloseEvent* event) {
    if (building_) {
        // The engine cannot be interrupted: the program can end only once
        // the build has.
        event->ignore();
        if (!endAfterBuild_) endAfterBuild_ = platform_.askYesNo(QString::fromLatin1(kEndAfterBuildQuestion));
        return;
    }
    // Nothing to save or ask: the program ends with its window.
    event->accept();
    QCoreApplication::quit();
}

}  // namespace lumora
