// The picture of a network over a two-dimensional problem: the training
// vectors, every first-layer hyperplane with its strips, and the regions
// where the PNN outputs 1 and 0, so that each cell shows as a region.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QPointF>
#include <QRectF>
#include <QSize>

#include "binding/built_network.h"
#include "weights/network_weights.h"
#include "common/number_format.h"
#include "data/training_selection.h"
#include "data/vector_set.h"

class QPainter;

namespace lumora {

// The margins the engine derived from the strips: a kept 1-vec lies more
// than t1 inside a cell's hyperplane, an excluded 0-vec at least t0 outside.
struct StripThresholds {
    float t1 = 0;
    float t0 = 0;
};

// As the engine computes them from dmin and the strip widths.
StripThresholds stripThresholds(float dmin, float strip1, float strip0);

// The smallest distance between one of the first `selection.ones` 1-vecs and
// one of the first `selection.zeros` 0-vecs: the engine's dmin of that build.
float smallestDistance(const VectorSet& vectors, Selection selection);

struct NetworkPictureInput {
    const NetworkWeights& network;  // input dimension 2
    const VectorSet& vectors;       // the training vectors, dimension 2
    std::optional<BuildOfNetwork> build;
    DecimalSymbol decimal = DecimalSymbol::Point;
    std::string title;
    // The axes' titles: the data's names of its two components, when known.
    std::string xAxis = "component 1";
    std::string yAxis = "component 2";
};

// Which sides of first-layer neuron h the cells use: +1 where its activation
// is positive.  A neuron no cell uses has neither.
struct HyperplaneSides {
    bool positive = false;
    bool negative = false;
};
std::vector<HyperplaneSides> hyperplaneSides(const NetworkWeights& network);

// Where the plane lies in a picture: the plot rectangle in pixels and the
// window onto the plane it shows, with equal scales on both axes.
class PlaneFrame {
public:
    PlaneFrame(QRectF plot, QRectF plane) : plot_(plot), plane_(plane) {}
    QRectF plot() const { return plot_; }
    QRectF plane() const { return plane_; }  // x from left(), y from top() = lowest y
    QPointF toPixel(double x, double y) const;
    QPointF toPlane(QPointF pixel) const;

private:
    QRectF plot_;
    QRectF plane_;
};

// The frame of a picture of this size over these vectors: their bounding box
// with a margin, widened on one axis to keep the scales equal.
PlaneFrame networkPlaneFrame(QSize size, const VectorSet& vectors);

// Where the legend goes: right of the plot.  Its text shrinks where a small
// picture has not the room for it at the picture's text size.
QRectF networkLegendRect(QSize size);

void paintNetworkPicture(QPainter& painter, QSize size, const NetworkPictureInput& input);

// Why the network picture cannot be drawn for these, or nothing.
std::string networkPictureProblem(const NetworkWeights& network, const VectorSet& vectors);

}  // namespace lumora
