// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "expr/curve.hpp"
#include "numeric/points.hpp"
#include "numeric/roots.hpp"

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

/// Roots in [xlo, xhi] are narrowed to neighbouring doubles, or to this width where doubles are
/// denser (near 0): far below a unit in the sixteenth digit of the interval's larger end.
double root_resolution(double xlo, double xhi);

/// Central difference (fn(x + h) - fn(x - h)) / (2h), evaluating fn(x + h) first. A failure of
/// either evaluation is the result's failure; infinite and NaN values pass through.
Evaluation derivative_of(const Curve& fn, double x, double h) noexcept;

/// Which grid nodes where the function sits exactly on the level are roots.
enum class NodeTouch : std::uint8_t {
    /// Every one: a zero of f is a zero whether f crosses there or only touches (x^2 at 0).
    Counts,
    /// Not one between finite neighbours on one side of the level: for crossings, where that is
    /// a touch.
    Skipped,
    /// Not one beside another such node: a slope that stays 0 along the grid (a constant, two
    /// identical curves) is flat there, with no point of its own.
    Isolated,
};

/// A root of fn = level that the grid xs shows, narrowed by refine_root: `x` is the root, `s` and
/// `t` are the samples of fn - level that bracketed it (both 0 for a root on a node), and `i`
/// the index of the node it lies on or right of.
struct GridRoot {
    double x;
    double s;
    double t;
    std::size_t i;
};

/// Calls found(root) for every root the samples v[i] = fn(xs[i]) - level (NaN where fn fails)
/// show, in ascending order, while found returns true: a node where v is exactly 0 (see
/// NodeTouch; a neighbour that fails, is not finite or is missing proves nothing), and each
/// interval whose ends have finite values of opposite signs, narrowed to `resolution` (and
/// passed over where a failure inside stops that). Only the brackets [xs[i], xs[i + 1]] for
/// which worth(i) is true are narrowed: a search may know that nothing it wants lies in one.
template <class Worth, class Found>
void for_each_grid_root(const Curve& fn, double level, std::span<const double> xs,
                        std::span<const double> v, NodeTouch touch, double resolution, Worth worth,
                        Found found) {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    const std::size_t n = xs.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double s = v[i];
        if (s == 0.0) {
            const double left = i > 0 ? v[i - 1] : NaN;
            const double right = i + 1 < n ? v[i + 1] : NaN;
            if (touch == NodeTouch::Skipped && std::isfinite(left) && std::isfinite(right) &&
                left * right > 0.0)
                continue;
            if (touch == NodeTouch::Isolated && (left == 0.0 || right == 0.0)) continue;
            if (!found(GridRoot{xs[i], 0.0, 0.0, i})) return;
            continue;
        }
        if (i + 1 == n) break;
        const double t = v[i + 1];
        if (!(s * t < 0.0) || !std::isfinite(s) || !std::isfinite(t) || !worth(i)) continue;
        const std::optional<double> x = refine_root(fn, level, xs[i], s, xs[i + 1], t, resolution);
        if (x && !found(GridRoot{*x, s, t, i})) return;
    }
}

/// for_each_grid_root narrowing every bracket.
template <class Found>
void for_each_grid_root(const Curve& fn, double level, std::span<const double> xs,
                        std::span<const double> v, NodeTouch touch, double resolution,
                        Found found) {
    for_each_grid_root(
        fn, level, xs, v, touch, resolution, [](std::size_t) { return true; }, found);
}

/// The exact slope of a curve where the curve's samples v[i] (NaN where it fails) on the grid xs
/// leave room for a point of zero slope nearby, and NaN elsewhere, into q: what a scan of the
/// slope for roots needs, for a few Taylor series instead of one a node. A turn shows as an
/// extremum of the samples, a slope that only comes down to 0 as the least steep interval among
/// its neighbours; the slope is taken at both nodes either side of those, and near the ends and
/// gaps. Two turns closer than a grid spacing or two may go unseen, as they would by their
/// sign changes on the grid.
void slope_near_turns(const Curve& slope, std::span<const double> xs, std::span<const double> v,
                      std::span<double> q);

/// Whether a function with samples v and slopes q (NaN where unknown) on the grid xs may come
/// near the level 0, or pass it, between xs[i] and xs[i + 1], where its slope changes sign. The
/// cubic through the values and slopes at the two ends is exact for a double root and close
/// for any curve the grid resolves; where even its value at the slope's linear root stays on
/// the ends' side of 0, beyond half the smaller end, the dip is too shallow. Unknown values
/// give true.
bool may_reach_level(std::span<const double> xs, std::span<const double> v,
                     std::span<const double> q, std::size_t i);

/// Whether fn gives its exact derivatives of order k (a compiled expression, an order, a
/// difference of such curves): a curve that does gets its slopes from them, not from a
/// difference quotient.
bool has_derivative(const Curve& fn, std::size_t k);

/// Two roots of fn = level hidden in one grid interval [xs[i], xs[i + 1]], whose samples v
/// (less the level) have one sign: where fn turns at `turn` to `at_turn` (less the level) on
/// the other side, one root lies between each end and the turn. Calls found(root) for each
/// one narrowed, left one first.
template <class Found>
void roots_beside_turn(const Curve& fn, double level, std::span<const double> xs,
                       std::span<const double> v, std::size_t i, double turn, double at_turn,
                       double resolution, Found found) {
    if (i + 1 >= xs.size() || !(v[i] * v[i + 1] > 0.0) || !(at_turn * v[i] < 0.0)) return;
    const GridRoot sides[2] = {{xs[i], v[i], at_turn, i}, {turn, at_turn, v[i + 1], i}};
    const double ends[2] = {turn, xs[i + 1]};
    for (std::size_t k = 0; k < 2; ++k) {
        const std::optional<double> z =
            refine_root(fn, level, sides[k].x, sides[k].s, ends[k], sides[k].t, resolution);
        if (z) found(GridRoot{*z, sides[k].s, sides[k].t, i});
    }
}

/// True when fn's value at a refined root is close enough to the level to be one: within a
/// hundredth of the larger sample that bracketed it. Across a pole the samples are large but
/// the value at the refined point larger still, so poles fall out here.
bool root_holds(const GridRoot& root, double value, double level);

/// A point where a function reaches a level; y is the function's own value there.
struct LevelCrossing {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const LevelCrossing&, const LevelCrossing&) = default;
};

/// The special points of fn over [xlo, xhi] (xlo < xhi): the "x = 0" point first, then the
/// "y = 0" points, then the "slope = 0" points, each by ascending x; at most 1000. Each is a
/// root found on a grid of 12000 intervals and narrowed to neighbouring doubles: zeros of fn,
/// and zeros of its exact slope (DerivativeCurve; the central difference for a curve without
/// derivatives), including a slope that only touches 0. y is fn's value at the point. A
/// stationary point whose value is 0 against the view's vertical extent [view_ymin, view_ymax]
/// is listed as a zero too, unless one lies within a grid spacing. Failed samples are gaps and a
/// failed candidate is dropped; the "x = 0" point keeps an infinite or NaN value but is absent
/// when fn fails at 0. Never fails.
std::vector<AnalysisPoint> analyze(const Curve& fn, double xlo, double xhi, double view_ymin,
                                   double view_ymax);

/// Where fn crosses `level` over [xlo, xhi], sampled with n intervals (none when n is 0) and
/// narrowed to neighbouring doubles, by ascending x; at most 500. A sample exactly on the level
/// between two on one side is a touch, not a crossing. Sign changes across poles are rejected;
/// failed samples are gaps and failed candidates are dropped. Never fails.
std::vector<LevelCrossing> find_level_crossings(const Curve& fn, double level, double xlo,
                                                double xhi, std::size_t n = 6000);

/// find_level_crossings for each of `levels`, in their order, sampling fn on the grid once for
/// all of them: the same crossings as one call per level.
std::vector<std::vector<LevelCrossing>> find_level_crossings(const Curve& fn,
                                                             std::span<const double> levels,
                                                             double xlo, double xhi,
                                                             std::size_t n = 6000);

}  // namespace quadrix
