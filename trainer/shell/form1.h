// Form1, the main program's one window.  The work panels' state and rules
// live in its Workbench: the window forwards each event there and displays
// the returned view in render().  The three work panels are widgets of their
// own (DataPanel, BuildPanel, EvaluationPanel) and the engine runs in a
// BuildRunner; Form1 builds the top band and tool tips (form1.cpp), handles
// each panel's commands with their dialogs (form1_data_panel.cpp,
// form1_build_panel.cpp, form1_evaluation_panel.cpp), and keeps the pointer rules
// (form1_hover.cpp), the help entries (form1_help.cpp) and the picture
// windows (form1_pictures.cpp).
#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/number_format.h"
#include "common/program_folders.h"
#include "data/vector_set.h"
#include "shell/build_runner.h"
#include "shell/display_constants.h"
#include "shell/help_documents.h"
#include "shell/hover_rules.h"
#include "shell/panel_layout.h"
#include "shell/platform.h"
#include "shell/window_layout.h"
#include "shell/window_zoom.h"
#include "weights/network_weights.h"
#include "workbench/workbench.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace lumora {

class BuildPanel;
class DataPanel;
class PictureWindow;
class SettingsStore;
class EvaluationPanel;
class WindowZoom;

inline QRect pixelRect(const TwipRect& where) {
    return {twipsToPixels(where.left), twipsToPixels(where.top), twipsToPixels(where.width),
            twipsToPixels(where.height)};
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
    void prepareWindowLists();
    // The frame and tool-tip switches as the boxes stand, then shows the
    // window.
    void showMainWindow();
    void ApplyFrameSwitches();
    // Every box checked; no click action runs.
    void checkAllBoxes();
    void initDisplayConstants();
    // A file named on the command line, opened as its extension says: a vpo
    // file to build, an hvs or sgm network to evaluate.
    void openStartFile(const std::filesystem::path& file);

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
    // The control that had the focus when the text box opened; it gets it
    // back when the box closes.
    QPointer<QWidget> textOpener_;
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
    void focusAfterEvaluation();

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

    // ---- The three work panels ----
    DataPanel* dataPanel_ = nullptr;
    BuildPanel* buildPanel_ = nullptr;
    EvaluationPanel* evaluationPanel_ = nullptr;
    // The picture windows, made at the first click.
    PictureWindow* networkPicture_ = nullptr;
    PictureWindow* outputsPicture_ = nullptr;

    // Construction, by area.
    void buildTopBand();
    void buildEntryLabels();
    void buildTextViewer();
    void buildWorkPanels();
    void setControlToolTips();
    // Tab follows the layout, left to right and top to bottom.
    void orderTabStops();
    // While the text box covers the work panels, they take no keys.
    void coverWorkArea(bool covered);
    // After a step that hides the pressed command: the focus goes to the
    // first of `candidates` that shows, the next step's command.
    void focusNextStep(std::initializer_list<QWidget*> candidates);
    // After a file was opened: the focus goes to the next step in the panel
    // it filled; a refused file leaves the focus where it was.
    void focusAfterTrainingLoad();
    void focusAfterNetworkLoad();
    void focusAfterTestLoad();
    bool stepRefused() const;

    // A label of the top band that acts on a click.
    QLabel* makeClickLabel(QWidget* parent, std::string_view name, const QString& caption, const TwipRect& where,
                           std::function<void()> handler);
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
        QPointer<QWidget> focused_;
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
    void renderPictures();
    void showNetworkPicture();
    void showOutputsPicture();
    void renderGrids(const GridUpdates& updates);
    void renderGridsOrSayWhy(const GridUpdates& updates);
    void openNetworkFile(NetworkKind kind);

    // Tool tips and frames.
    void applyToolTipState();
    void applyShowFrameSwitch();
    void applyExplainFrameSwitch();

    // Pointer movement.
    void pointerMovedOver(const HoverTarget& target);
    void setLabelBorder(QLabel* label, bool bordered);

    // Help documents.
    void openHelpEntry(HelpFrame frame, int index);
    void showTextDocument(const HelpDocument& document);
    void openPdfDocument(const HelpDocument& document);
    void openFileInTextEditor(const std::string& file);
    QString documentPath(const QString& fileName) const;
    QString topicFilePath(const QString& topic) const;

    Platform& platform_;
    // The engine runs on a worker thread while the window keeps painting;
    // a close asked for meanwhile ends the program once the build is done.
    BuildRunner runner_;
    SettingsStore& settings_;
    const QString documentsFolder_;
    const QString workFolder_;
    std::unordered_map<const QObject*, HoverTarget> hoverTargets_;
    Workbench workbench_;
    WindowZoom* zoom_ = nullptr;
};

}  // namespace lumora
