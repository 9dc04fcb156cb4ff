// Probabilities from a network's real-valued margin: a logistic curve
// fitted to held-out rows (Platt's method), so that a probability of 0.8
// means that about 8 rows in 10 of that margin are of the positive class.
#pragma once

#include <span>

namespace lumora {

// P(positive | margin m) = 1 / (1 + exp(a m + b)).
struct PlattScaling {
    double a = 0;
    double b = 0;

    double probability(double margin) const;
    bool operator==(const PlattScaling&) const = default;
};

// The curve of least log-loss on these margins and whether each row is of
// the positive class, with the targets pulled in from 0 and 1 by the
// class counts (1/(N0 + 2) and (N1 + 1)/(N1 + 2)) so that a margin that
// separates the rows does not send the curve to a step.  Newton's method
// with a backtracking line search; at most 100 iterations.
PlattScaling fitPlatt(std::span<const double> margins, std::span<const bool> positive);

}  // namespace lumora
