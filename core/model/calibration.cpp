/*
 * Turns a network's margin into a probability and fits the two numbers of that curve. fitPlatt
 * smooths the labels into targets, starts from the class counts alone, then repeats Newton steps,
 * each halved by a line search until the loss falls far enough. The two helpers keep exp from
 * overflowing for large margins of either sign.
 */
#include "model/calibration.h"

#include <cmath>
#include <vector>

namespace lumora {
namespace {

// log(1 + exp(-z)) and 1 / (1 + exp(-z)), without overflow.
double logOnePlusExpMinus(double z) { return z >= 0 ? std::log1p(std::exp(-z)) : -z + std::log1p(std::exp(z)); }
double logistic(double z) { return z >= 0 ? 1.0 / (1.0 + std::exp(-z)) : std::exp(z) / (1.0 + std::exp(z)); }

}  // namespace

// A negative a makes the probability rise with the margin: a = -4, b = 0 and margin 0.5 give
// logistic(2), about 0.88.
double PlattScaling::probability(double margin) const { return logistic(-(a * margin + b)); }

PlattScaling fitPlatt(std::span<const double> margins, std::span<const bool> positive) {
    double ones = 0;
    for (const bool p : positive) ones += p ? 1 : 0;
    const double zeros = static_cast<double>(positive.size()) - ones;
    // With 8 positive and 3 negative rows the targets are 9/10 and 1/5.
    const double high = (ones + 1.0) / (ones + 2.0);
    const double low = 1.0 / (zeros + 2.0);
    std::vector<double> target;
    for (const bool p : positive) target.push_back(p ? high : low);

    // Loss of (a, b): sum of t z + log(1 + exp(-z)) with z = a m + b, the
    // log-loss of P = 1 / (1 + exp(z)) against the targets.
    const auto loss = [&](double a, double b) {
        double sum = 0;
        for (std::size_t i = 0; i < margins.size(); ++i) {
            const double z = a * margins[i] + b;
            sum += target[i] * z + logOnePlusExpMinus(z);
        }
        return sum;
    };
    // With a = 0 every margin starts at (N1 + 1) / (N0 + N1 + 2); empty input keeps this start, a
    // probability of 0.5.
    PlattScaling s{0.0, std::log((zeros + 1.0) / (ones + 1.0))};
    double current = loss(s.a, s.b);
    constexpr double kRidge = 1e-12;  // keeps the Hessian invertible
    for (int iteration = 0; iteration < 100; ++iteration) {
        double gA = 0, gB = 0, hAA = kRidge, hAB = 0, hBB = kRidge;
        for (std::size_t i = 0; i < margins.size(); ++i) {
            const double m = margins[i];
            const double p = logistic(-(s.a * m + s.b));  // P(positive)
            const double d = target[i] - p;               // dLoss/dz
            const double w = p * (1 - p);
            gA += m * d;
            gB += d;
            hAA += m * m * w;
            hAB += m * w;
            hBB += w;
        }
        if (std::fabs(gA) < 1e-9 && std::fabs(gB) < 1e-9) break;
        const double det = hAA * hBB - hAB * hAB;
        const double dA = -(hBB * gA - hAB * gB) / det;
        const double dB = -(-hAB * gA + hAA * gB) / det;
        const double slope = gA * dA + gB * dB;
        double step = 1;
        while (step >= 1e-10) {
            const double next = loss(s.a + step * dA, s.b + step * dB);
            // slope is negative for a descent direction, so a step must lower the loss by a share
            // of what the gradient predicts.
            if (next <= current + 1e-4 * step * slope) {
                s = {s.a + step * dA, s.b + step * dB};
                current = next;
                break;
            }
            step /= 2;
        }
        // No step length was accepted; s still holds the last accepted point.
        if (step < 1e-10) break;
    }
    return s;
}

}  // namespace lumora
