/*
 * Reference versions of the twelve-parameter transform, the fit objective, the coordinate search
 * and the driver. FindAlignment picks a level from the pair count and calls Solver. Solver feeds
 * trial vectors to SolverPlugin. SolverPlugin expands the candidate to twelve parameters and sums
 * Term over the pairs that level uses. Term maps a red point through AnyShift as side 1 and
 * returns its squared distance to the blue point.
 */
#include "reference/ReferenceFit.h"

#include <algorithm>
#include <cmath>

namespace reference {

// Coordinates are canvas fractions with (0.5, 0.5) at the centre. Side 0 applies blue's scale and
// skew, rotates by thetaB and adds the offset, then undoes red's rotation, skew and scale; side 1
// runs the mirror chain with the opposite rotation sign and a subtracted offset. With the identity
// parameters (0,0,0,100,100,0,100,100,0,0,0,0) every step returns its input, so the point is
// unchanged.
void AnyShift(const std::vector<double>& v, double& x, double& y, int side, bool apply) {
    if (!apply) return;
    const double pi = 3.141592653589793;
    // Offsets are in percent of the canvas edge and rotations in degrees; both become fractions
    // and radians here.
    const double oX = v[0] / 100;
    const double oY = v[1] / 100;
    const double thetaB = v[2] * pi / 180;
    double sBH = v[3] / 100;
    double sBV = v[4] / 100;
    const double thetaR = v[5] * pi / 180;
    double sRH = v[6] / 100;
    double sRV = v[7] / 100;
    // A zero scale is taken as 1, so the final divisions by the scale never divide by zero.
    if (sBH == 0.0) sBH = 1.0;
    if (sBV == 0.0) sBV = 1.0;
    if (sRH == 0.0) sRH = 1.0;
    if (sRV == 0.0) sRV = 1.0;
    // Skews are clamped to ±100 and divided by 105. That keeps each skew factor within about
    // ±0.952, so D = 1 − kH·kV stays at least about 0.093.
    const double kBH = std::max(-100.0, std::min(100.0, v[8])) / 105;
    const double kRH = std::max(-100.0, std::min(100.0, v[9])) / 105;
    const double kBV = std::max(-100.0, std::min(100.0, v[10])) / 105;
    const double kRV = std::max(-100.0, std::min(100.0, v[11])) / 105;
    if (side == 0) {
        double a = 0.5 + (x - 0.5) * sBH;
        double b = 0.5 + (y - 0.5) * sBV;
        double a1 = a + (b - 0.5) * kBH;
        double b1 = b + (a - 0.5) * kBV;
        double X = 0.5 + std::cos(thetaB) * (a1 - 0.5) + std::sin(thetaB) * (b1 - 0.5);
        double Y = 0.5 - std::sin(thetaB) * (a1 - 0.5) + std::cos(thetaB) * (b1 - 0.5);
        double X1 = X + oX;
        double Y1 = Y + oY;
        double U = 0.5 + std::cos(thetaR) * (X1 - 0.5) + std::sin(thetaR) * (Y1 - 0.5);
        double V = 0.5 - std::sin(thetaR) * (X1 - 0.5) + std::cos(thetaR) * (Y1 - 0.5);
        // Inverts the other side's skew by solving U = u + (w − 0.5)·kH and V = w + (u − 0.5)·kV
        // for u and w.
        double D = 1 - kRH * kRV;
        double u = (U - V * kRH - 0.5 * kRV * kRH + 0.5 * kRH) / D;
        double w = (V - U * kRV - 0.5 * kRV * kRH + 0.5 * kRV) / D;
        x = 0.5 + (u - 0.5) / sRH;
        y = 0.5 + (w - 0.5) / sRV;
    } else {
        double a = 0.5 + (x - 0.5) * sRH;
        double b = 0.5 + (y - 0.5) * sRV;
        double a1 = a + (b - 0.5) * kRH;
        double b1 = b + (a - 0.5) * kRV;
        // The rotation runs the other way from side 0 (the sine signs are swapped) and the offset
        // is subtracted, so this chain mirrors side 0.
        double X = 0.5 + std::cos(thetaR) * (a1 - 0.5) - std::sin(thetaR) * (b1 - 0.5);
        double Y = 0.5 + std::sin(thetaR) * (a1 - 0.5) + std::cos(thetaR) * (b1 - 0.5);
        double X1 = X - oX;
        double Y1 = Y - oY;
        double U = 0.5 + std::cos(thetaB) * (X1 - 0.5) - std::sin(thetaB) * (Y1 - 0.5);
        double V = 0.5 + std::sin(thetaB) * (X1 - 0.5) + std::cos(thetaB) * (Y1 - 0.5);
        double D = 1 - kBH * kBV;
        double u = (U - V * kBH - 0.5 * kBV * kBH + 0.5 * kBH) / D;
        double w = (V - U * kBV - 0.5 * kBV * kBH + 0.5 * kBV) / D;
        x = 0.5 + (u - 0.5) / sBH;
        y = 0.5 + (w - 0.5) / sBV;
    }
}

namespace {
// Squared distance between blue point i and red point i after the red point is mapped into blue's
// frame.
double Term(const std::vector<double>& full, const Pairs& pairs, int i) {
    double x = pairs.x[1][i];
    double y = pairs.y[1][i];
    AnyShift(full, x, y, 1, true);
    return (pairs.x[0][i] - x) * (pairs.x[0][i] - x) + (pairs.y[0][i] - y) * (pairs.y[0][i] - y);
}
}  // namespace

// Level 0 fits only the offsets to pair 0. Level 1 fits offsets, rotation and one blue scale to
// pairs 0 and 1. Level 2 fits all twelve values to every pair, and returns 1e300 for any skew
// beyond ±50 so the search rejects it.
double SolverPlugin(const std::vector<double>& candidate, int level, const Pairs& pairs) {
    const int n = static_cast<int>(pairs.x[0].size()) - 1;
    if (level == 0) {
        std::vector<double> full{0, 0, 0, 100, 100, 0, 100, 100, 0, 0, 0, 0};
        full[0] = candidate[0];
        full[1] = candidate[1];
        return Term(full, pairs, 0);
    }
    if (level == 1) {
        std::vector<double> full{0, 0, 0, 100, 100, 0, 100, 100, 0, 0, 0, 0};
        for (int j = 0; j <= 3; ++j) full[j] = candidate[j];
        // candidate[3] is one blue scale used for both the horizontal and the vertical blue scale.
        full[4] = candidate[3];
        double sum = 0.0;
        for (int i = 0; i <= 1; ++i) sum = sum + Term(full, pairs, i);
        return sum;
    }
    if (level == 2) {
        for (int j = 8; j <= 11; ++j)
            if (candidate[j] < -50 || candidate[j] > 50) return 1e300;
        double sum = 0.0;
        for (int i = 0; i <= n; ++i) sum = sum + Term(candidate, pairs, i);
        return sum;
    }
    return 0.0;
}

// Coordinate search. In each sweep, every coordinate tries 12 moves from its value at that moment:
// ±1, and ±0.05, 0.25, 1, 2 and 10 times its step. Each move that beats the current f is kept, and
// its move becomes the new step; if none does, the step shrinks tenfold. Returns the number of
// sweeps, at most 100.
int Solver(std::vector<double>& v, int level, const Pairs& pairs) {
    const int n = static_cast<int>(v.size()) - 1;
    std::vector<double> best(n + 1), trial(n + 1), step(n + 1);
    for (int j = 0; j <= n; ++j) {
        best[j] = v[j];
        trial[j] = v[j];
        step[j] = 1.0;
    }
    double f = SolverPlugin(trial, level, pairs);
    // Holds f from the start of the last four sweeps. Its zeros count in the stop range until four
    // sweeps have filled it, so an earlier stop needs f within 1e-5 of zero.
    double hist[4] = {0.0, 0.0, 0.0, 0.0};
    int sweeps = 0;
    while (true) {
        hist[3] = hist[2];
        hist[2] = hist[1];
        hist[1] = hist[0];
        hist[0] = f;
        sweeps = sweeps + 1;
        for (int k = 0; k <= n; ++k) {
            for (int j = 0; j <= n; ++j) trial[j] = best[j];
            const double s = step[k];
            const double b = best[k];
            bool improved = false;
            const double moves[12] = {-1.0,  1.0,   0.05 * s,  0.25 * s,  s,      2 * s,
                                      10 * s, -0.05 * s, -0.25 * s, -s, -2 * s, -10 * s};
            for (double d : moves) {
                // Moves are taken from b, the value before this coordinate's trials. A later move
                // therefore replaces an earlier improvement only if it gives a smaller f.
                trial[k] = b + d;
                const double g = SolverPlugin(trial, level, pairs);
                if (g < f) {
                    f = g;
                    best[k] = b + d;
                    step[k] = d;
                    improved = true;
                }
            }
            if (!improved) step[k] = step[k] * 0.1;
        }
        double high = f, low = f;
        for (double h : hist) {
            high = std::max(high, h);
            low = std::min(low, h);
        }
        // Stops after 100 sweeps, or once the current f and the four recorded starts span less
        // than 1e-5.
        if (sweeps >= 100 || high - low < 0.00001) break;
    }
    for (int j = 0; j <= n; ++j) v[j] = best[j];
    return sweeps;
}

// n is the pair count minus one. With no pairs n is −1, no branch runs, and the fit keeps the
// identity parameters with sweeps at −1.
Fit FindAlignment(const Pairs& pairs) {
    Fit fit;
    fit.parameters = {0, 0, 0, 100, 100, 0, 100, 100, 0, 0, 0, 0};
    const int n = static_cast<int>(pairs.x[0].size()) - 1;
    if (n == 0) {
        std::vector<double> v{0, 0};
        fit.sweeps = Solver(v, 0, pairs);
        fit.parameters[0] = v[0];
        fit.parameters[1] = v[1];
    } else if (n == 1) {
        std::vector<double> v{0, 0, 0, 100};
        fit.sweeps = Solver(v, 1, pairs);
        for (int j = 0; j <= 3; ++j) fit.parameters[j] = v[j];
        fit.parameters[4] = v[3];
    } else if (n >= 2) {
        fit.sweeps = Solver(fit.parameters, 2, pairs);
    }
    return fit;
}

}  // namespace reference
