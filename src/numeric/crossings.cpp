// SPDX-License-Identifier: GPL-3.0-or-later

#include "numeric/crossings.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "numeric/curve_ops.hpp"
#include "numeric/orders.hpp"
#include "numeric/point_analysis.hpp"

namespace quadrix {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

constexpr std::size_t MAX_POINTS = 500;

// Turns of the difference that may come near 0 narrowed at most, in ascending x. A grid that
// does not resolve the curves (cos x over a view 10^5 wide) shows a turn in nearly every
// interval, each a dozen Taylor series to narrow; the lists hold 500 points anyway.
constexpr std::size_t MAX_TURNS_LOOKED = 1000;

// Curves are drawn at the view's scale, so "essentially zero" grows with the values in view.
// For curves sampled only (no derivatives), where a touch is a grid point.
double touch_tolerance(double view_ymin, double view_ymax) {
    return std::max(1e-9, 1e-6 * std::max({1.0, std::fabs(view_ymin), std::fabs(view_ymax)}));
}

// Where the slope of the difference is 0, the curves touch when they agree to this fraction of
// their own size there, or of the view's near 0: rounding leaves a few units in the last place,
// and a pair that misses by more is not called a touch.
constexpr double TOUCH_FRACTION = 1e-12;

// Both curves on one grid: a's values (kept, since a touching point reports them) and the
// difference a - b, NaN wherever either curve fails.
struct DifferenceSamples {
    std::vector<double> xs;
    std::vector<Evaluation> a_values;
    std::vector<double> d;
};

DifferenceSamples sample_difference(const Curve& a, const Curve& b, double xlo, double xhi,
                                    std::size_t n) {
    DifferenceSamples s;
    s.xs = sampling_grid(xlo, xhi, n);
    s.a_values.resize(s.xs.size());
    s.d.resize(s.xs.size());
    a.eval_many(s.xs, s.a_values);
    std::vector<Evaluation> b_values(s.xs.size());
    b.eval_many(s.xs, b_values);
    for (std::size_t i = 0; i < s.xs.size(); ++i) {
        const bool ok = s.a_values[i].ok() && b_values[i].ok();
        s.d[i] = ok ? s.a_values[i].value - b_values[i].value : NaN;
    }
    return s;
}

// The x of each crossing, sorted, for the "is a crossing near" test.
class Positions {
  public:
    explicit Positions(const std::vector<CrossingPoint>& points) {
        xs_.reserve(points.size());
        for (const CrossingPoint& p : points) {
            if (!std::isnan(p.x)) xs_.push_back(p.x);
        }
        std::sort(xs_.begin(), xs_.end());
    }

    /// True when a position lies strictly closer to x than `distance`.
    bool near(double x, double distance) const {
        const auto above = std::lower_bound(xs_.begin(), xs_.end(), x);
        if (above != xs_.end() && std::fabs(*above - x) < distance) return true;
        return above != xs_.begin() && std::fabs(*(above - 1) - x) < distance;
    }

  private:
    std::vector<double> xs_;
};

void sort_and_cap(std::vector<CrossingPoint>& points) {
    std::stable_sort(points.begin(), points.end(),
                     [](const CrossingPoint& p, const CrossingPoint& q) { return p.x < q.x; });
    // Two searches may narrow to the same double (a crossing on both sides of one turn).
    points.erase(
        std::unique(points.begin(), points.end(),
                    [](const CrossingPoint& p, const CrossingPoint& q) { return p.x == q.x; }),
        points.end());
    if (points.size() > MAX_POINTS) points.resize(MAX_POINTS);
}

}  // namespace

std::vector<CrossingPoint> find_generic_intersections(const Curve& a, const Curve& b, double xlo,
                                                      double xhi, std::size_t n) {
    std::vector<CrossingPoint> found;
    if (n == 0) return found;
    const DifferenceSamples s = sample_difference(a, b, xlo, xhi, n);
    const DifferenceCurve d(a, b);
    // Crossings come in ascending order and only the first MAX_POINTS are kept, so the search
    // ends there.
    const double resolution = root_resolution(xlo, xhi);
    const auto add = [&](const GridRoot& root) {
        const Evaluation y = a.eval(root.x);
        const Evaluation dz = d.eval(root.x);
        if (y.ok() && dz.ok() && root_holds(root, dz.value, 0.0))
            found.push_back({root.x, y.value});
    };
    for_each_grid_root(d, 0.0, s.xs, s.d, NodeTouch::Skipped, resolution,
                       [&](const GridRoot& root) {
                           add(root);
                           return found.size() < MAX_POINTS;
                       });

    // Two crossings within one grid interval show no sign change at its ends (a line that
    // nearly touches a parabola), but the difference turns on the other side of 0 between
    // them: each is the root between the turn and an end.
    if (has_derivative(a, 1) && has_derivative(b, 1)) {
        const DerivativeCurve slope(d, 1);
        std::vector<double> q(s.xs.size());
        slope_near_turns(slope, s.xs, s.d, q);
        const double last =
            found.size() < MAX_POINTS ? std::numeric_limits<double>::infinity() : found.back().x;
        std::size_t looked = 0;
        const auto worth = [&](std::size_t i) {
            return s.d[i] * s.d[i + 1] > 0.0 && may_reach_level(s.xs, s.d, q, i) &&
                   looked++ < MAX_TURNS_LOOKED;
        };
        for_each_grid_root(
            slope, 0.0, s.xs, q, NodeTouch::Isolated, resolution, worth, [&](const GridRoot& turn) {
                if (turn.x > last) return false;
                const Evaluation dz = d.eval(turn.x);
                if (dz.ok())
                    roots_beside_turn(d, 0.0, s.xs, s.d, turn.i, turn.x, dz.value, resolution, add);
                return true;
            });
    }
    sort_and_cap(found);
    return found;
}

std::vector<CrossingPoint> find_intersections(const Curve& f, const Curve* g, double xlo,
                                              double xhi, std::size_t n) {
    if (g == nullptr) return {};
    return find_generic_intersections(f, *g, xlo, xhi, n);
}

std::vector<CrossingPoint> find_touching_points(const Curve& f, const Curve* g, double xlo,
                                                double xhi,
                                                const std::vector<CrossingPoint>& fg_crossings,
                                                double view_ymin, double view_ymax, std::size_t n) {
    if (g == nullptr) return {};
    return find_generic_touching_points(f, *g, xlo, xhi, fg_crossings, view_ymin, view_ymax, n);
}

namespace {

// Touching points where both curves have exact slopes: roots of the slope of a - b, kept where
// a and b agree there.
std::vector<CrossingPoint> touching_by_slope(const Curve& a, const Curve& b, double xlo, double xhi,
                                             const Positions& crossings, double view_ymin,
                                             double view_ymax, std::size_t n) {
    std::vector<CrossingPoint> found;
    const DifferenceCurve d(a, b);
    const DerivativeCurve slope(d, 1);
    const std::vector<double> xs = sampling_grid(xlo, xhi, n);
    const auto value_or_nan = [](const Evaluation& e) { return e.ok() ? e.value : NaN; };
    std::vector<double> v(xs.size());
    sample_values(d, xs, v.data(), value_or_nan);
    std::vector<double> q(xs.size());
    slope_near_turns(slope, xs, v, q);
    const double spacing = (xhi - xlo) / static_cast<double>(n);
    const double view_scale = std::max({1.0, std::fabs(view_ymin), std::fabs(view_ymax)});
    // Narrowing a root of the slope takes a dozen Taylor series, and a fast oscillation has
    // thousands of extrema, at nearly all of which the curves are far apart.
    std::size_t looked = 0;
    const auto may_touch = [&](std::size_t i) {
        return may_reach_level(xs, v, q, i) && looked++ < MAX_TURNS_LOOKED;
    };
    for_each_grid_root(
        slope, 0.0, xs, q, NodeTouch::Isolated, root_resolution(xlo, xhi), may_touch,
        [&](const GridRoot& root) {
            // a then b, as the difference evaluates them; a's value is the y.
            const Evaluation ax = a.eval(root.x);
            if (!ax.ok()) return true;
            const Evaluation bx = b.eval(root.x);
            if (!bx.ok()) return true;
            const double scale = std::max({std::fabs(ax.value), std::fabs(bx.value), view_scale});
            if (!(std::fabs(ax.value - bx.value) <= TOUCH_FRACTION * scale)) return true;
            // A crossing this close is the same meeting (a root of odd order).
            if (crossings.near(root.x, spacing)) return true;
            found.push_back({root.x, ax.value});
            return found.size() < MAX_POINTS;
        });
    return found;
}

}  // namespace

std::vector<CrossingPoint> find_generic_touching_points(
    const Curve& a, const Curve& b, double xlo, double xhi,
    const std::vector<CrossingPoint>& existing_crossings, double view_ymin, double view_ymax,
    std::size_t n) {
    std::vector<CrossingPoint> found;
    if (n < 2) return found;
    const Positions crossings(existing_crossings);
    if (has_derivative(a, 1) && has_derivative(b, 1)) {
        found = touching_by_slope(a, b, xlo, xhi, crossings, view_ymin, view_ymax, n);
        sort_and_cap(found);
        return found;
    }
    const DifferenceSamples s = sample_difference(a, b, xlo, xhi, n);
    const double separation = std::max(std::fabs(xhi - xlo), 1e-9) / 1500.0;
    const double tol = touch_tolerance(view_ymin, view_ymax);

    for (std::size_t i = 1; i < n; ++i) {
        const double left = s.d[i - 1];
        const double mid = s.d[i];
        const double right = s.d[i + 1];
        if (!std::isfinite(left) || !std::isfinite(mid) || !std::isfinite(right)) continue;
        // Strict on at least one side, so a flat run of equal samples is no extremum.
        const bool peak = mid >= left && mid >= right && (mid > left || mid > right);
        const bool dip = mid <= left && mid <= right && (mid < left || mid < right);
        if (!peak && !dip) continue;
        if (std::fabs(mid) > tol) continue;
        const double x = s.xs[i];
        if (crossings.near(x, separation)) continue;
        // Accepted points ascend with the grid, so the last is the nearest.
        if (!found.empty() && std::fabs(x - found.back().x) < separation) continue;
        // A finite difference means a's sample here succeeded.
        found.push_back({x, s.a_values[i].value});
    }
    sort_and_cap(found);
    return found;
}

}  // namespace quadrix
