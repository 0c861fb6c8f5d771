// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <optional>
#include <span>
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

/// The n + 1 points grid_point(xlo, xhi, i, n) for i = 0 ... n (n >= 1).
std::vector<double> sampling_grid(double xlo, double xhi, std::size_t n);

/// The same points written to out[0] ... out[n].
void fill_grid(double xlo, double xhi, std::size_t n, double* out);

/// Two points of one kind closer than this are one point: |xhi - xlo| / 1500.
double merge_distance(double xlo, double xhi);

/// Central difference (fn(x + h) - fn(x - h)) / (2h), evaluating fn(x + h) first. A failure of
/// either evaluation is the result's failure; infinite and NaN values pass through.
Evaluation derivative_of(const Curve& fn, double x, double h) noexcept;

/// Narrows the bracket [l, r] of a zero of fn - level by `steps` halvings and gives the midpoint
/// of the bracket reached. `at_l` is fn(l) - level, already known. Each step evaluates fn at the
/// midpoint m and keeps [l, m] when (fn(l) - level) * (fn(m) - level) <= 0, otherwise moves l to
/// m (a NaN product moves l). A failed evaluation ends the halving early. One evaluation a step.
double bisect_bracket(const Curve& fn, double level, double l, double r, double at_l,
                      int steps) noexcept;

/// bisect_bracket's point, or nothing once the halving shows that the point lies closer than
/// `distance` right of `anchor` (anchor <= l): as soon as the bracket's right end r gives
/// r - anchor < distance, since the point never lies right of r. For searches that drop a point
/// found that close to the one before, which then spend no more evaluations on it; they still
/// test the point given, which may lie that close too. Evaluates fn at the same points as
/// bisect_bracket, up to where it stops.
std::optional<double> bisect_bracket_apart(const Curve& fn, double level, double l, double r,
                                           double at_l, int steps, double anchor,
                                           double distance) noexcept;

/// A point where a function reaches a level; y is the function's own value there.
struct LevelCrossing {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const LevelCrossing&, const LevelCrossing&) = default;
};

/// The special points of fn over [xlo, xhi] (xlo < xhi): the "x = 0" point first, then the
/// "y = 0" points, then the "slope = 0" points, each by ascending x; at most 1000. Points of one
/// kind closer than merge_distance are one, the first found. view_ymin and view_ymax are the
/// view's vertical extent, which sets the tolerance for listing a stationary point on the axis
/// as a zero. Failed samples are gaps and a failed candidate is dropped; the "x = 0" point keeps
/// an infinite or NaN value but is absent when fn fails at 0. Never fails.
std::vector<AnalysisPoint> analyze(const Curve& fn, double xlo, double xhi, double view_ymin,
                                   double view_ymax);

/// Where fn crosses `level` over [xlo, xhi], sampled with n intervals (none when n is 0), by
/// ascending x; at most 500, each at least merge_distance from the one before. Sign changes
/// across poles are rejected; failed samples are gaps and failed candidates are dropped.
/// Never fails.
std::vector<LevelCrossing> find_level_crossings(const Curve& fn, double level, double xlo,
                                                double xhi, std::size_t n = 6000);

/// find_level_crossings for each of `levels`, in their order, sampling fn on the grid once for
/// all of them: the same crossings as one call per level.
std::vector<std::vector<LevelCrossing>> find_level_crossings(const Curve& fn,
                                                             std::span<const double> levels,
                                                             double xlo, double xhi,
                                                             std::size_t n = 6000);

}  // namespace quadrix
