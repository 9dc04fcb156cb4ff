// The picture of an SNN evaluation: a histogram of the outputs of the test
// 1-vecs and 0-vecs with the two cutoffs, and the ROC curve with its area.
#pragma once

#include <span>
#include <string>
#include <vector>

#include <QRectF>
#include <QSize>

#include "evaluation/evaluation_run.h"
#include "common/number_format.h"
#include "data/vector_set.h"

class QPainter;

namespace lumora {

inline constexpr int kOutputBins = 20;

// Outputs of each class per bin of equal width on [0, 1].
struct OutputHistogram {
    std::vector<int> ones;
    std::vector<int> zeros;
    int bins() const { return static_cast<int>(ones.size()); }
};

// Outputs are shown to four decimals, so they are binned as shown: bin k
// holds [k / bins, (k + 1) / bins); 1 and above fall in the last bin, below
// 0 in the first.
OutputHistogram outputHistogram(std::span<const double> ones, std::span<const double> zeros, int bins = kOutputBins);

struct OutputsPictureInput {
    std::vector<double> ones;   // the SNN outputs (or a model's probabilities) of the test 1-vecs
    std::vector<double> zeros;  // and of the 0-vecs
    double cutoff1 = 0.9;
    double cutoff0 = 0.1;
    DecimalSymbol decimal = DecimalSymbol::Point;
    std::string title;
    std::string valueTitle = "SNN output";  // the histogram's axis
};

// The outputs of an SNN run by class, from its table indexed by data row.
OutputsPictureInput outputsOfRun(const EvaluationRun& run, const VectorSet& test, DecimalSymbol decimal);

// Where the histogram lies in a picture of this size: its plot rectangle
// and the height in pixels of one vector.
struct HistogramFrame {
    QRectF plot;
    double pixelsPerVector = 0;
    int bins = kOutputBins;
    // The bar of bin k: 1-vecs in the left half, 0-vecs in the right.
    QRectF bar(int bin, bool oneVecs, int count) const;
};
HistogramFrame outputsHistogramFrame(QSize size, const OutputHistogram& histogram);

// The square of the ROC curve, (0, 0) at its lower left.
QRectF outputsRocRect(QSize size);

void paintOutputsPicture(QPainter& painter, QSize size, const OutputsPictureInput& input);

}  // namespace lumora
