#pragma once

#include <cstddef>
#include <vector>

#include "expr/curve.hpp"
#include "numeric/points.hpp"

namespace quadrix {

/// The sampling grid of [xlo, xhi] with n intervals: x_i = xlo + ((xhi - xlo) * i) / n for
/// i = 0 ... n, computed in exactly that order, so the grid of [-4, 4] with n = 12000 holds
/// 0, -1 and 1 exactly. The last point may differ from xhi by rounding.
inline double grid_point(double xlo, double xhi, std::size_t i, std::size_t n) {
    return xlo + ((xhi - xlo) * static_cast<double>(i)) / static_cast<double>(n);
}
std::vector<double> sampling_grid(double xlo, double xhi, std::size_t n);

/// Two points of one kind closer than this are one point: |xhi - xlo| / 1500.
double merge_distance(double xlo, double xhi);

/// Central difference (fn(x + h) - fn(x - h)) / (2h), evaluating fn(x + h) first. A failure of
/// either evaluation is the result's failure; infinite and NaN values pass through.
Evaluation derivative_of(const Curve& fn, double x, double h) noexcept;

/// A point where a function reaches a level; y is the function's own value there.
struct LevelCrossing {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const LevelCrossing&, const LevelCrossing&) = default;
};

/// The special points of fn over [xlo, xhi] (xlo < xhi): the "x = 0" point first, then the
/// "y = 0" points, then the "slope = 0" points, each by ascending x; at most 1000. view_ymin and
/// view_ymax are the view's vertical extent, which sets the flat-point tolerance. Never fails.
std::vector<AnalysisPoint> analyze(const Curve& fn, double xlo, double xhi, double view_ymin,
                                   double view_ymax);

/// Where fn crosses `level` over [xlo, xhi], sampled with n intervals, by ascending x; at most
/// 500. Never fails.
std::vector<LevelCrossing> find_level_crossings(const Curve& fn, double level, double xlo,
                                                double xhi, std::size_t n = 6000);

}  // namespace quadrix
