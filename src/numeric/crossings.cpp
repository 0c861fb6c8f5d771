// SPDX-License-Identifier: GPL-3.0-or-later

#include "numeric/crossings.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "numeric/curve_ops.hpp"
#include "numeric/point_analysis.hpp"

namespace quadrix {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

constexpr int CROSSING_BISECTION_STEPS = 32;
constexpr std::size_t MAX_POINTS = 500;

// Curves are drawn at the view's scale, so "essentially zero" grows with the values in view.
double touch_tolerance(double view_ymin, double view_ymax) {
    return std::max(1e-9, 1e-6 * std::max({1.0, std::fabs(view_ymin), std::fabs(view_ymax)}));
}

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
    if (points.size() > MAX_POINTS) points.resize(MAX_POINTS);
}

}  // namespace

std::vector<CrossingPoint> find_generic_intersections(const Curve& a, const Curve& b, double xlo,
                                                      double xhi, std::size_t n) {
    std::vector<CrossingPoint> found;
    if (n == 0) return found;
    const DifferenceSamples s = sample_difference(a, b, xlo, xhi, n);
    const DifferenceCurve d(a, b);
    const double merge = merge_distance(xlo, xhi);
    const double step = std::max((xhi - xlo) / static_cast<double>(n), 1e-9);

    // Crossings come in ascending order and only the first MAX_POINTS are kept, so the search
    // ends there.
    for (std::size_t i = 0; i < n && found.size() < MAX_POINTS; ++i) {
        const double p = s.d[i];
        const double q = s.d[i + 1];
        if (!std::isfinite(p) || !std::isfinite(q)) continue;
        if (!(p == 0.0 || p * q < 0.0)) continue;
        // Points are appended in grid order, so the last is the nearest; when it lies within
        // the merge distance of the whole bracket, nothing found here could be kept.
        if (!found.empty() && std::fabs(s.xs[i + 1] - found.back().x) < merge) continue;
        // A point closer than the merge distance to the last one is dropped below, so the
        // bisection stops as soon as it must be.
        const std::optional<double> bisected =
            found.empty()
                ? bisect_bracket(d, 0.0, s.xs[i], s.xs[i + 1], p, CROSSING_BISECTION_STEPS)
                : bisect_bracket_apart(d, 0.0, s.xs[i], s.xs[i + 1], p, CROSSING_BISECTION_STEPS,
                                       found.back().x, merge);
        if (!bisected) continue;
        const double z = *bisected;

        // A zero of the difference that fell on a grid point brackets like a crossing; the
        // same sign one grid spacing to either side shows it is only a touch. A failed or
        // non-finite neighbour proves nothing, so the candidate then stands.
        const Evaluation left = d.eval(z - step);
        const Evaluation right = d.eval(z + step);
        if (left.ok() && right.ok() && std::isfinite(left.value) && std::isfinite(right.value) &&
            left.value * right.value > 0.0) {
            continue;
        }

        const Evaluation y = a.eval(z);
        if (!y.ok()) continue;
        if (!found.empty() && std::fabs(z - found.back().x) < merge) continue;
        found.push_back({z, y.value});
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
    std::vector<CrossingPoint> found;
    if (g == nullptr) return found;
    const DifferenceCurve d(f, *g);
    const SlopeCurve slope(d, std::max((xhi - xlo) * 1e-4, 1e-6));
    const std::vector<LevelCrossing> critical = find_level_crossings(slope, 0.0, xlo, xhi, n);

    const double tol = touch_tolerance(view_ymin, view_ymax);
    const double merge = merge_distance(xlo, xhi);
    const Positions crossings(fg_crossings);
    for (const LevelCrossing& c : critical) {
        // f then g, as the difference evaluates them; f's value is also the point's y.
        const Evaluation fx = f.eval(c.x);
        if (!fx.ok()) continue;
        const Evaluation gx = g->eval(c.x);
        if (!gx.ok()) continue;
        if (std::fabs(fx.value - gx.value) > tol) continue;
        if (crossings.near(c.x, merge)) continue;
        found.push_back({c.x, fx.value});
    }
    sort_and_cap(found);
    return found;
}

std::vector<CrossingPoint> find_generic_touching_points(
    const Curve& a, const Curve& b, double xlo, double xhi,
    const std::vector<CrossingPoint>& existing_crossings, double view_ymin, double view_ymax,
    std::size_t n) {
    std::vector<CrossingPoint> found;
    if (n < 2) return found;
    const DifferenceSamples s = sample_difference(a, b, xlo, xhi, n);
    const double separation = std::max(std::fabs(xhi - xlo), 1e-9) / 1500.0;
    const double tol = touch_tolerance(view_ymin, view_ymax);
    const Positions crossings(existing_crossings);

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
