// Form1, the main program's one window.  The work panels' state and rules
// live in its Workbench: the window forwards each event there and displays
// the returned view in render().  Each work panel builds its controls in a
// file of its own (form1_data_panel.cpp, form1_build_panel.cpp,
// form1_test_panel.cpp), the top band and tool tips in form1.cpp, the
// pointer rules in form1_hover.cpp and the help entries in form1_help.cpp.
#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "binding/engine_binding.h"
#include "common/number_format.h"
#include "common/program_folders.h"
#include "data/training_selection.h"
#include "data/vector_set.h"
#include "data/vpo_reader.h"
#include "evaluation/evaluation_run.h"
#include "shell/display_constants.h"
#include "shell/help_documents.h"
#include "shell/hover_rules.h"
#include "shell/platform.h"
#include "shell/window_layout.h"
#include "shell/window_zoom.h"
#include "weights/layer_gains.h"
#include "weights/network_weights.h"
#include "workbench/workbench.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

namespace lumora {

class GridView;
class PictureWindow;
class SettingsStore;
class WindowZoom;

inline QRect pixelRect(const TwipRect& where) {
    return {twipsToPixels(where.left), twipsToPixels(where.top), twipsToPixels(where.width),
            twipsToPixels(where.height)};
}

inline QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::filesystem::path fsPath(const QString& path) { return {path.toStdU16String()}; }
inline QString qtPath(const std::filesystem::path& path) { return QString::fromStdU16String(path.generic_u16string()); }

struct Form1Services {
    Platform& platform;
    SettingsStore& settings;
    // The engine is looked for from the program's folder, the help documents
    // are read from theirs, DATA/ and the topic files are in the work folder.
    ProgramFolders folders;
    DecimalSymbol decimalSymbol = DecimalSymbol::Point;
    GroupingSymbol groupingSymbol = GroupingSymbol::Comma;
};

// A control of the tool-tip registry with the text it had at start-up.
struct RegisteredToolTip {
    QPointer<QWidget> control;
    QString text;
};

class Form1 final : public QWidget {
public:
    // Creates the window hidden, with every control at its place and its
    // own tool tip.
    explicit Form1(const Form1Services& services);
    ~Form1() override;
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    // ---- Start-up steps, in the order the start-up sequence calls them ----
    // The hover list and the tool-tip registry, then the tool-tip state.
    void PrepareWindowLists();
    // The frame and tool-tip switches as the boxes stand, then shows the
    // window.
    void ShowMainWindow();
    void ApplyFrameSwitches();
    // Every box checked; no click action runs.
    void CheckAllBoxes();
    void InitDisplayConstants();

    // The work panels' state: the training set, the network, the test set
    // and the last evaluation.
    const Workbench& workbench() const { return workbench_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- Event handlers: what a click does ----
    void Check1_Click();
    void Check2_Click();
    void Check3_Click();
    void CommandExit_Click();
    void LabelSHOW_Click(int index);
    void LabelEXPLAIN_Click(int index);
    void LabelClose_Click();
    void LabelNotepad_Click();

    // ---- Program state ----
    const DecimalSymbol decimalSymbol;
    const GroupingSymbol groupingSymbol;
    // The text document shown last; names the file for the text editor.
    QString TopicName;
    DisplayColors displayColors;
    GridColumnWidths columnWidths;
    std::vector<QLabel*> HoverLabels;
    std::vector<RegisteredToolTip> ToolTipRegistry;

    // ---- Data panel: open a vpo file, select vectors and strips ----
    void CommandOpenData_Click();

    // ---- Build panel: build, layer grids, open and save weights ----
    void CommandBuild_Click();
    void CommandSaveHvs_Click();
    void CommandSaveSgm_Click();
    void CommandOpenWeights_Click();
    void CommandOpenSgm_Click();

    // ---- Test panel: open test vectors, evaluate, counters ----
    void CommandOpenTest_Click();
    void CommandEvaluatePNN_Click();
    void CommandEvaluateSNN_Click();
    void CommandSaveEval_Click();

    // ---- Picture windows: the network over its plane, the SNN outputs ----
    void CommandPicture_Click();
    void CommandOutputsPicture_Click();

    // ---- Top band ----
    QGroupBox* FrameShow = nullptr;
    QGroupBox* FrameExplain = nullptr;
    QLabel* ImageLogo = nullptr;
    QPushButton* CommandExit = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check3 = nullptr;
    QLabel* LabelClose = nullptr;
    QLabel* LabelNotepad = nullptr;
    std::array<QLabel*, kShowLabelCount> LabelSHOW{};
    std::array<QLabel*, kExplainLabelCount> LabelEXPLAIN{};
    QPlainTextEdit* Text1 = nullptr;

    // ---- Data panel ----
    QGroupBox* FrameData = nullptr;
    QFrame* FrameDataInterno = nullptr;
    std::array<QLabel*, 2> LabelInputFilename{};
    QPushButton* CommandOpenData = nullptr;
    QLabel* LabelRowsCaption = nullptr;
    QLabel* lbRowEjem = nullptr;
    QLabel* LabelDimensionCaption = nullptr;
    QLabel* lbColEjem = nullptr;
    GridView* GridInputVectors = nullptr;
    QGroupBox* FrameSelectNum = nullptr;
    QLabel* LabelEjemplos = nullptr;
    QScrollBar* HScrollNumEx = nullptr;
    QLabel* LabelNumEx = nullptr;
    QLabel* LabelXjemplos = nullptr;
    QScrollBar* HScrollNumXx = nullptr;
    QLabel* LabelNumXx = nullptr;
    QGroupBox* FrameSelectStrips = nullptr;
    QScrollBar* HScrollZona1 = nullptr;
    QLabel* LabelZonaA = nullptr;
    QLabel* LabelStrip1 = nullptr;
    QScrollBar* HScrollZona0 = nullptr;
    QLabel* LabelZonaB = nullptr;
    QLabel* LabelStrip0 = nullptr;

    // ---- Build panel ----
    QGroupBox* FrameBuild = nullptr;
    QFrame* FrameBuildInterno = nullptr;
    std::array<QLabel*, 2> LabelNetworkFilename{};
    QPushButton* CommandBuild = nullptr;
    QPushButton* CommandOpenWeights = nullptr;
    QPushButton* CommandOpenSgm = nullptr;
    QLabel* LabelWait = nullptr;
    // The time a build has taken so far, under the wait label.
    QLabel* LabelElapsed = nullptr;
    QLabel* LabelDuracion = nullptr;
    // Index 1 to 3 by layer, as designed; index 0 is unused.
    std::array<QLabel*, 4> LabelLayer{};
    std::array<QLabel*, 4> LabelGridRows{};
    std::array<GridView*, 4> GridNN{};
    QPushButton* CommandSaveHvs = nullptr;
    QFrame* FrameAdjust = nullptr;
    QLabel* LabelAdjustCaption = nullptr;
    QScrollBar* FlatScrollBarAdjust = nullptr;
    QLabel* LabelAdjustE = nullptr;
    QPushButton* CommandSaveSgm = nullptr;

    // ---- Test panel ----
    QGroupBox* FrameTest = nullptr;
    QFrame* FrameTestInterno = nullptr;
    std::array<QLabel*, 2> LabelTestFilename{};
    QPushButton* CommandOpenTest = nullptr;
    QLabel* LabelTestRowsCaption = nullptr;
    QLabel* LabelTestRows = nullptr;
    QLabel* LabelTestDimensionCaption = nullptr;
    QLabel* LabelTestDimension = nullptr;
    GridView* GridTestVectors = nullptr;
    QPushButton* CommandEvaluatePNN = nullptr;
    QPushButton* CommandEvaluateSNN = nullptr;
    QGroupBox* FrameResults = nullptr;
    QFrame* FrameFlat = nullptr;
    QLabel* LabelFlatCaption1 = nullptr;
    QLabel* LabelFlatCaption0 = nullptr;
    QFrame* ShapeVerde1 = nullptr;
    QFrame* ShapeRojo1 = nullptr;
    QFrame* ShapeAzul0 = nullptr;
    QScrollBar* FlatScrollBar1 = nullptr;
    QScrollBar* FlatScrollBar0 = nullptr;
    // The row captions after a PNN run (FrameP) or an SNN run (FrameS).
    QFrame* FrameP = nullptr;
    QLabel* Label_1_Flecha_1 = nullptr;
    QLabel* Label_0_Flecha_0 = nullptr;
    QLabel* Label_Flecha_0 = nullptr;
    QLabel* Label_Flecha_1 = nullptr;
    QFrame* FrameS = nullptr;
    QLabel* LabelSigmCut1 = nullptr;
    QLabel* LabelSigmCut0 = nullptr;
    QLabel* LabelNotSigmCut1 = nullptr;
    QLabel* LabelNotSigmCut0 = nullptr;
    // The "all" rows' captions, in each of the two frames.
    std::array<QLabel*, 2> LabelSucceed{};
    std::array<QLabel*, 2> LabelFail{};
    QLabel* Label1a1 = nullptr;
    QLabel* Label0a0 = nullptr;
    QLabel* LabelNum1a1o0a0 = nullptr;
    QLabel* Label1a0 = nullptr;
    QLabel* Label0a1 = nullptr;
    QLabel* LabelNum1a0o0a1 = nullptr;
    QLabel* LabelPorc1a1 = nullptr;
    QLabel* LabelPorc0a0 = nullptr;
    QLabel* LabelPorc0a0o1a1 = nullptr;
    QLabel* LabelPorc1a0 = nullptr;
    QLabel* LabelPorc0a1 = nullptr;
    QLabel* LabelPorc1a0o0a1 = nullptr;
    QPushButton* CommandSaveEval = nullptr;

    // ---- Pictures: the commands beside Save and Save eva file, and their
    // windows, made at the first click ----
    QPushButton* CommandPicture = nullptr;
    QPushButton* CommandOutputsPicture = nullptr;
    PictureWindow* networkPicture_ = nullptr;
    PictureWindow* outputsPicture_ = nullptr;

    // Construction, by area.
    void BuildTopBand();
    void BuildEntryLabels();
    void BuildTextViewer();
    void BuildWorkFrames();
    void BuildDataPanel();
    void BuildBuildPanel();
    void BuildTestPanel();
    void BuildPictureCommands();
    void SetControlToolTips();

    // Helpers for the panels: a control at its place, named as designed.
    template <typename Control>
    Control* place(Control* control, std::string_view name, const TwipRect& where);
    QLabel* makeLabel(QWidget* parent, std::string_view name, const QString& caption, const TwipRect& where);
    QFrame* makeInnerFrame(QGroupBox* frame, std::string_view name);
    // The caption with the file's name and "Open with Notepad" beside it,
    // which opens `file()` in the text editor.
    void makeFileNamePair(std::array<QLabel*, 2>& pair, QGroupBox* frame, std::string_view arrayName,
                          std::function<std::string()> file);
    // A path too long for its label shows an ellipsis at the left.
    void setFileCaption(QLabel* label, const QString& caption);
    // A label that acts on a left click.
    QLabel* makeClickLabel(QWidget* parent, std::string_view name, const QString& caption, const TwipRect& where,
                           std::function<void()> handler);
    // Every value the bar takes goes to the workbench's `step` and its view
    // is shown.  Tracking is on: a drag reports each value it passes, a
    // click its one; values the program sets are sent with signals blocked.
    void wireBar(QScrollBar* bar, const PanelView& (Workbench::*step)(int));
    // The pointer over `widget` moves the border as `target` says.
    void setHoverTarget(QWidget* widget, HoverKind kind);

    // The hourglass pointer, and the window disabled when asked, until the
    // scope ends, whichever way it ends.
    class BusyScope {
    public:
        BusyScope(Form1& window, bool disableWindow);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        Form1& window_;
        bool disabled_;
    };

    // Runs the workbench's `step` under the hourglass, shows its view, then
    // its notices once the pointer is back.
    template <typename Step>
    void renderBusy(bool disableWindow, Step&& step) {
        {
            const BusyScope busy(*this, disableWindow);
            renderView(step());
        }
        showNotices(workbench_.view().notices);
    }

    // The file dialog: `fileName` in as the initial name or folder pattern,
    // out as the chosen file when accepted.
    FileDialogOutcome ShowFileDialog(QString& fileName, const QString& filter, FileDialogMode mode,
                                     const QString& title);
    // A folder pattern of the data folder: "<work>/DATA/*.vpo".
    QString dataFolderPattern(const QString& pattern) const;

    // Displays the work panels' view: visibility, texts, bars, grids, then
    // its notices.
    void render(const PanelView& view);
    void renderView(const PanelView& view);
    void renderPanels(const PanelView& view);
    void showNotices(const std::vector<Notice>& notices);
    void renderDataPanel(const DataPanelView& view);
    void renderBuildPanel(const BuildPanelView& view);
    void renderTestPanel(const TestPanelView& view);
    void renderPictures(const PanelView& view);
    void showNetworkPicture();
    void showOutputsPicture();
    void renderGrids(const GridUpdates& updates);
    void renderGridsOrSayWhy(const GridUpdates& updates);
    void OpenNetworkFile(NetworkKind kind);

    // Tool tips and frames.
    void ApplyToolTipState();
    void ApplyShowFrameSwitch();
    void ApplyExplainFrameSwitch();

    // Pointer movement.
    void PointerMovedOver(const HoverTarget& target);
    void SetLabelBorder(QLabel* label, bool bordered);

    // Help documents.
    void OpenHelpEntry(HelpFrame frame, int index);
    void ShowTextDocument(const HelpDocument& document);
    void OpenPdfDocument(const HelpDocument& document);
    void OpenInTextEditor(const std::string& file);
    QString documentPath(const QString& fileName) const;
    QString topicFilePath(const QString& topic) const;

    Platform& platform_;
    // Loaded at the first Build and kept for the rest of the run.
    EngineLibrary engine_;
    // The engine runs on a worker thread while the window keeps painting;
    // a close asked for meanwhile ends the program once the build is done.
    BuildOutcome RunEngineAside(const BuildRequest& request);
    bool building_ = false;
    bool endAfterBuild_ = false;
    SettingsStore& settings_;
    const QString documentsFolder_;
    const QString workFolder_;
    std::unordered_map<const QObject*, HoverTarget> hoverTargets_;
    Workbench workbench_;
    WindowZoom* zoom_ = nullptr;
};

template <typename Control>
Control* Form1::place(Control* control, std::string_view name, const TwipRect& where) {
    control->setObjectName(qtext(name));
    placeInTwips(*control, where);
    return control;
}

}  // namespace lumora
