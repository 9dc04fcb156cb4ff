// Form1: the test panel in FrameTest.  Open to test stands above the
// file-name labels; FrameTestInterno, shown once a test set is loaded,
// holds the test grid, the evaluate commands and the counters.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "form1.h"
#include "grid_fill.h"
#include "grid_view.h"

namespace lumora {
namespace {

constexpr TwipRect kOpenTestPlace{120, 195, 1095, 255};

// In FrameTestInterno.
constexpr TwipRect kGridPlace{60, 270, 3615, 2730};
constexpr TwipRect kEvaluatePlace{60, 3060, 1275, 270};
constexpr TwipRect kResultsPlace{60, 3420, 3615, 2715};

}  // namespace

void Form1::BuildTestPanel() {
    CommandOpenTest = place(new QPushButton(QStringLiteral("Open to test"), FrameTest), "CommandOpenTest",
                            kOpenTestPlace);
    CommandOpenTest->hide();
    makeFileNamePair(LabelTestFilename, FrameTest, "LabelTestFilename", &Form1::LabelTestFilename_Click);

    QFrame* const inner = FrameTestInterno;
    GridTestVectors = place(new GridView(inner, 3), "GridTestVectors", kGridPlace);
    CommandEvaluatePNN =
        place(new QPushButton(QStringLiteral("Evaluate PNN"), inner), "CommandEvaluatePNN", kEvaluatePlace);
    CommandEvaluateSNN =
        place(new QPushButton(QStringLiteral("Evaluate SNN"), inner), "CommandEvaluateSNN", kEvaluatePlace);
    FrameResults =
        place(new QGroupBox(QStringLiteral("Evaluation Counters"), inner), "FrameResults", kResultsPlace);
    for (QWidget* hidden : std::initializer_list<QWidget*>{CommandEvaluatePNN, CommandEvaluateSNN, FrameResults})
        hidden->hide();
}

void Form1::FillTestGrid() {
    fillTestGrid(*GridTestVectors, testSet, displayColors, columnWidths, decimalSymbol);
}

}  // namespace lumora
