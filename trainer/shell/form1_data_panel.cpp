// Form1: the data panel in FrameData.  Open to Build stands above the
// file-name labels; FrameDataInterno, shown once a training set is loaded,
// holds from top to bottom the rows and dimension, the training grid, and
// the selection and strip frames.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include "common/number_text.h"
#include "common/replace_text.h"
#include "data/vector_grid.h"
#include "data/vpo_reader.h"
#include "shell/form1.h"
#include "shell/grid_fill.h"
#include "shell/grid_view.h"

namespace lumora {
namespace {

constexpr TwipRect kOpenDataPlace{120, 195, 1455, 255};

// In FrameDataInterno.
constexpr TwipRect kRowsCaptionPlace{60, 0, 480, 240};
constexpr TwipRect kRowsPlace{540, 0, 660, 240};
constexpr TwipRect kDimensionCaptionPlace{1260, 0, 780, 240};
constexpr TwipRect kDimensionPlace{2040, 0, 480, 240};
constexpr TwipRect kGridPlace{60, 270, 3615, 3750};
constexpr TwipRect kSelectNumPlace{60, 4080, 3615, 1140};
constexpr TwipRect kSelectStripsPlace{60, 5280, 3615, 900};

// In FrameSelectNum: caption, bar and count of each kind, one row each.
constexpr TwipRect kOnesCaptionPlace{120, 270, 600, 240};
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
constexpr TwipRect kStrip0BarPlace{1920, 270, 1140, 240};
constexpr TwipRect kStrip0ValuePlace{3090, 270, 450, 240};
constexpr TwipRect kStrip0CaptionPlace{1920, 540, 1140, 240};

constexpr int kBarLargeStep = 10;
constexpr char kVpoFilter[] = "Vector Precedes Output .vpo vector datafiles|*.vpo";

QScrollBar* makeBar(QWidget* parent, int minimum, int maximum) {
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setRange(minimum, maximum);
    bar->setSingleStep(1);
    bar->setPageStep(kBarLargeStep);
    return bar;
}

void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

}  // namespace

void Form1::BuildDataPanel() {
    CommandOpenData = place(new QPushButton(QStringLiteral("Open to Build"), FrameData), "CommandOpenData",
                            kOpenDataPlace);
    connect(CommandOpenData, &QPushButton::clicked, this, [this] { CommandOpenData_Click(); });
    makeFileNamePair(LabelInputFilename, FrameData, "LabelInputFilename", &Form1::LabelInputFilename_Click);

    QFrame* const inner = FrameDataInterno;
    LabelRowsCaption = makeLabel(inner, "LabelRowsCaption", QStringLiteral("Rows:"), kRowsCaptionPlace);
    lbRowEjem = makeLabel(inner, "lbRowEjem", QString(), kRowsPlace);
    LabelDimensionCaption =
        makeLabel(inner, "LabelDimensionCaption", QStringLiteral("Dimension:"), kDimensionCaptionPlace);
    lbColEjem = makeLabel(inner, "lbColEjem", QString(), kDimensionPlace);
    for (QLabel* label : {LabelRowsCaption, LabelDimensionCaption})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* label : {lbRowEjem, lbColEjem}) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->hide();
    }

    GridInputVectors = place(new GridView(inner, 3), "GridInputVectors", kGridPlace);

    FrameSelectNum = place(new QGroupBox(QStringLiteral("Select number of 1-vecs and 0-vecs"), inner),
                           "FrameSelectNum", kSelectNumPlace);
    LabelEjemplos = makeLabel(FrameSelectNum, "LabelEjemplos", QStringLiteral("1-vecs"), kOnesCaptionPlace);
    HScrollNumEx = place(makeBar(FrameSelectNum, 1, 1), "HScrollNumEx", kOnesBarPlace);
    LabelNumEx = makeLabel(FrameSelectNum, "LabelNumEx", QString(), kOnesCountPlace);
    LabelXjemplos = makeLabel(FrameSelectNum, "LabelXjemplos", QStringLiteral("0-vecs"), kZerosCaptionPlace);
    HScrollNumXx = place(makeBar(FrameSelectNum, 1, 1), "HScrollNumXx", kZerosBarPlace);
    LabelNumXx = makeLabel(FrameSelectNum, "LabelNumXx", QString(), kZerosCountPlace);
    // Tracking is on: a drag reports every value it passes, a click its one.
    connect(HScrollNumEx, &QScrollBar::valueChanged, this, [this](int value) { HScrollNumEx_Change(value); });
    connect(HScrollNumXx, &QScrollBar::valueChanged, this, [this](int value) { HScrollNumXx_Change(value); });

    FrameSelectStrips =
        place(new QGroupBox(QStringLiteral("Select strip widths"), inner), "FrameSelectStrips", kSelectStripsPlace);
    HScrollZona1 = place(makeBar(FrameSelectStrips, kMinStripThousandths, kMaxStripThousandths), "HScrollZona1",
                         kStrip1BarPlace);
    LabelZonaA = makeLabel(FrameSelectStrips, "LabelZonaA", QString(), kStrip1ValuePlace);
    LabelStrip1 = makeLabel(FrameSelectStrips, "LabelStrip1", QStringLiteral("Strip1"), kStrip1CaptionPlace);
    HScrollZona0 = place(makeBar(FrameSelectStrips, kMinStripThousandths, kMaxStripThousandths), "HScrollZona0",
                         kStrip0BarPlace);
    LabelZonaB = makeLabel(FrameSelectStrips, "LabelZonaB", QString(), kStrip0ValuePlace);
    LabelStrip0 = makeLabel(FrameSelectStrips, "LabelStrip0", QStringLiteral("Strip0"), kStrip0CaptionPlace);
    HScrollZona1->setValue(kDefaultStrip1Thousandths);
    HScrollZona0->setValue(kDefaultStrip0Thousandths);
    LabelZonaA->setText(qtext(formatStripWidth(stripWidth(kDefaultStrip1Thousandths), decimalSymbol)));
    LabelZonaB->setText(qtext(formatStripWidth(stripWidth(kDefaultStrip0Thousandths), decimalSymbol)));
    connect(HScrollZona1, &QScrollBar::valueChanged, this, [this](int value) { HScrollZona1_Change(value); });
    connect(HScrollZona0, &QScrollBar::valueChanged, this, [this](int value) { HScrollZona0_Change(value); });
}

void Form1::CommandOpenData_Click() {
    FrameDataInterno->hide();
    QString fileName = dataFolderPattern(QStringLiteral("*.vpo"));
    const FileDialogOutcome outcome = ShowFileDialog(fileName, QString::fromLatin1(kVpoFilter), FileDialogMode::Open,
                                                     QStringLiteral("Open vpo datafile to build PNN"));
    if (outcome == FileDialogOutcome::Failed) {
        platform_.showMessage(QStringLiteral("Filename not found"), MessageIcon::Warning);
        return;
    }
    if (outcome == FileDialogOutcome::Cancelled) {
        if (trainingSetLoaded) FrameDataInterno->show();
        return;
    }

    // A failed load keeps the previous set in force, and with it the names
    // it goes by: a later Build proposes its network's name from them.
    const QString previousInputName = LabelInputFilename[0]->text();
    const QString previousNetworkName = LabelNetworkFilename[0]->text();
    ShowDataFileName(fileName);
    VectorSetLoad load;
    {
        const BusyScope busy(*this, true);
        load = readTrainingSet(fsPath(fileName), decimalSymbol, groupingSymbol);
        if (load.loaded()) {
            trainingSet = std::move(*load.set);
            selectionLimits = ComputeSelectionLimits(trainingSet.numEx, trainingSet.numXx);
            selection = ComputeDefaultSelection(trainingSet.numEx, trainingSet.numXx);
            FillDataGrid();
            trainingSetLoaded = true;
            InitSelectionBars();
            ShowDataLoaded(fileName);
            FrameDataInterno->show();
        }
    }
    if (!load.loaded()) {
        setFileCaption(LabelInputFilename[0], previousInputName);
        setFileCaption(LabelNetworkFilename[0], previousNetworkName);
        showMessages(load.messages);
    }
}

void Form1::ShowDataFileName(const QString& path) {
    setFileCaption(LabelInputFilename[0], path);
    std::string networkName = path.toStdString();
    ReplaceText(networkName, ".vpo", ".hvs");
    setFileCaption(LabelNetworkFilename[0], QString::fromStdString(networkName));
}

void Form1::ShowDataLoaded(const QString& path) {
    setFileCaption(LabelInputFilename[0], path + u' ');
    if (!testSetLoaded) {
        for (QWidget* hidden : std::initializer_list<QWidget*>{CommandSaveSgm, FrameAdjust, CommandSaveHvs,
                                                               FrameBuildInterno, CommandOpenTest})
            hidden->hide();
    } else if (testSet.dimension != trainingSet.dimension) {
        // The test set stays loaded for a network of its own dimension.
        for (QWidget* hidden : std::initializer_list<QWidget*>{
                 FrameTestInterno, FrameBuildInterno, FrameResults, CommandOpenTest, CommandEvaluatePNN,
                 CommandEvaluateSNN, CommandSaveHvs, CommandSaveSgm, FrameAdjust})
            hidden->hide();
    } else {
        for (QWidget* hidden : std::initializer_list<QWidget*>{FrameBuildInterno, FrameResults, CommandSaveHvs,
                                                               CommandSaveSgm, FrameAdjust, CommandOpenTest,
                                                               CommandEvaluatePNN, CommandEvaluateSNN})
            hidden->hide();
        GridTestVectors->setColumnWidthTwips(GridTestVectors->grid().columns() - 1, columnWidths.pnnActualOutput);
        ClearActualOutputs();
    }
    CommandBuild->show();
    for (QWidget* shown : std::initializer_list<QWidget*>{LabelInputFilename[0], LabelInputFilename[1], lbRowEjem,
                                                          lbColEjem})
        shown->show();
    ResetDataPanel();
}

void Form1::ResetDataPanel() {
    lbRowEjem->setText(QString::number(trainingSet.numEx + trainingSet.numXx) + u' ');
    lbColEjem->setText(QString::number(trainingSet.dimension));
    // In the user's number format, as every later move of the bars shows it.
    LabelZonaA->setText(qtext(formatStripWidth(stripWidth(kDefaultStrip1Thousandths), decimalSymbol)));
    LabelZonaB->setText(qtext(formatStripWidth(stripWidth(kDefaultStrip0Thousandths), decimalSymbol)));
    // A bar that moves here runs its change handling.
    HScrollZona1->setValue(kDefaultStrip1Thousandths);
    HScrollZona0->setValue(kDefaultStrip0Thousandths);
}

void Form1::InitSelectionBars() {
    // The grid already shows the default selection: setting the bars is no
    // user change.
    const QSignalBlocker onesQuiet(HScrollNumEx);
    const QSignalBlocker zerosQuiet(HScrollNumXx);
    HScrollNumEx->setMaximum(selectionLimits.maxOnes);
    HScrollNumXx->setMaximum(selectionLimits.maxZeros);
    HScrollNumEx->setValue(selection.ones);
    HScrollNumXx->setValue(selection.zeros);
    // The counts in the colours that mark the selected vectors in the grid.
    setTextColor(LabelNumEx, displayColors.oneVec);
    setTextColor(LabelNumXx, displayColors.zeroVec);
    ShowSelectionCounts();
}

void Form1::ShowSelectionCounts() {
    LabelNumEx->setText(QString::number(selection.ones));
    LabelNumXx->setText(QString::number(selection.zeros));
}

void Form1::FillDataGrid() {
    fillDataGrid(*GridInputVectors, trainingSet, selection, displayColors, columnWidths, decimalSymbol);
}

void Form1::HScrollNumEx_Change(int value) {
    if (!trainingSetLoaded) return;
    const Selection before = selection;
    selection = SelectOnes(selection, selectionLimits, static_cast<std::int16_t>(value));
    if (selection.zeros != before.zeros) {
        const QSignalBlocker quiet(HScrollNumXx);
        HScrollNumXx->setValue(selection.zeros);
    }
    ShowSelectionCounts();
    markSelection(GridInputVectors->grid(), trainingSet, before, selection);
    InvalidateNetworkView();
}

void Form1::HScrollNumXx_Change(int value) {
    if (!trainingSetLoaded) return;
    const Selection before = selection;
    selection = SelectZeros(selection, selectionLimits, static_cast<std::int16_t>(value));
    if (selection.ones != before.ones) {
        const QSignalBlocker quiet(HScrollNumEx);
        HScrollNumEx->setValue(selection.ones);
    }
    ShowSelectionCounts();
    markSelection(GridInputVectors->grid(), trainingSet, before, selection);
    InvalidateNetworkView();
}

void Form1::HScrollZona1_Change(int value) {
    LabelZonaA->setText(qtext(formatStripWidth(stripWidth(static_cast<std::int16_t>(value)), decimalSymbol)));
    InvalidateNetworkView();
}

void Form1::HScrollZona0_Change(int value) {
    LabelZonaB->setText(qtext(formatStripWidth(stripWidth(static_cast<std::int16_t>(value)), decimalSymbol)));
    InvalidateNetworkView();
}

void Form1::InvalidateNetworkView() {
    for (QWidget* hidden : std::initializer_list<QWidget*>{CommandEvaluatePNN, LabelDuracion, LabelWait,
                                                           FrameBuildInterno, FrameResults, CommandSaveSgm,
                                                           FrameAdjust, CommandSaveHvs})
        hidden->hide();
    CommandBuild->show();
    if (testSetLoaded) ClearActualOutputs();
}

void Form1::ClearActualOutputs() { clearActualOutputs(GridTestVectors->grid()); }

BuildRequest Form1::SelectedBuildRequest() const {
    return {trainingSet.dimension,
            selection.ones,
            selection.zeros,
            stripWidth(static_cast<std::int16_t>(HScrollZona1->value())),
            stripWidth(static_cast<std::int16_t>(HScrollZona0->value())),
            trainingSet.ex.data(),
            trainingSet.xx.data()};
}

}  // namespace lumora
