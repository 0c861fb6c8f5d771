// SPDX-License-Identifier: GPL-3.0-or-later

#include "numeric/point_analysis.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "numeric/curve_ops.hpp"
#include "numeric/orders.hpp"

namespace quadrix {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double DBL_MAX_VALUE = std::numeric_limits<double>::max();

constexpr std::size_t ANALYSIS_INTERVALS = 12000;
constexpr std::size_t MAX_ANALYSIS_POINTS = 1000;
constexpr std::size_t MAX_LEVEL_CROSSINGS = 500;

// A refined root must come within this fraction of the larger bracketing sample.
constexpr double RESIDUAL_FRACTION = 0.01;
constexpr double RESIDUAL_FLOOR = 1e-12;

// A value this small against the view's vertical extent is 0: a stationary point there touches
// the axis (a double root). Rounding leaves a few units in the last place of the terms that
// cancel there, far below it; a curve that misses the axis by more is not called a zero.
constexpr double FLAT_FRACTION = 1e-12;

// Declared in the order the list is sorted in.
enum class Kind : std::uint8_t { Intercept, Zero, Stationary };
constexpr std::size_t KIND_COUNT = 3;

const char* kind_text(Kind kind) {
    switch (kind) {
        case Kind::Intercept:
            return "x = 0";
        case Kind::Zero:
            return "y = 0";
        case Kind::Stationary:
            return "slope = 0";
    }
    return "";
}

struct Found {
    Kind kind;
    double x;
    double y;
};

// The points found so far. Roots from different brackets of the grid are different points, so
// a point is dropped only when its kind already holds the very same x; points added from other
// searches (a zero taken from a flat point) ask whether one lies within a distance first.
// Positions are kept sorted per kind, which keeps that test a binary search for fast
// oscillations with thousands of points.
class PointList {
  public:
    bool near(Kind kind, double x, double distance) const {
        const std::vector<double>& sorted = positions_[index(kind)];
        const auto above = std::lower_bound(sorted.begin(), sorted.end(), x);
        if (above != sorted.end() && std::fabs(*above - x) <= distance) return true;
        return above != sorted.begin() && std::fabs(*(above - 1) - x) <= distance;
    }

    void add(Kind kind, double x, double y) {
        if (near(kind, x, 0.0)) return;
        points_.push_back({kind, x, y});
        std::vector<double>& sorted = positions_[index(kind)];
        sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), x), x);
    }

    std::size_t count(Kind kind) const { return positions_[index(kind)].size(); }
    /// The largest x of the kind, if any.
    std::optional<double> last(Kind kind) const {
        const std::vector<double>& sorted = positions_[index(kind)];
        if (sorted.empty()) return std::nullopt;
        return sorted.back();
    }

    std::vector<Found>& points() { return points_; }

  private:
    static std::size_t index(Kind kind) { return static_cast<std::size_t>(kind); }

    std::vector<Found> points_;
    std::array<std::vector<double>, KIND_COUNT> positions_;
};

void sort_by_kind_then_x(std::vector<Found>& points) {
    std::stable_sort(points.begin(), points.end(), [](const Found& a, const Found& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.x < b.x;
    });
}

inline double value_or_nan(const Evaluation& e) {
    return e.ok() ? e.value : NaN;
}

// Zeros of fn, in ascending order; the list keeps no more than MAX_ANALYSIS_POINTS points with
// zeros before flat points, so the search ends at that many.
void find_zeros(const Curve& fn, std::span<const double> xs, std::span<const double> v,
                double resolution, PointList& list) {
    for_each_grid_root(fn, 0.0, xs, v, NodeTouch::Counts, resolution, [&](const GridRoot& root) {
        const Evaluation fz = fn.eval(root.x);
        if (fz.ok() && root_holds(root, fz.value, 0.0)) list.add(Kind::Zero, root.x, fz.value);
        return list.count(Kind::Zero) < MAX_ANALYSIS_POINTS;
    });
}

// Stationary points: roots of the slope, at or left of `limit`. Where the exact slope exists it
// also finds a slope that comes down to 0 without changing sign (x^3 at 0): a local minimum of
// |slope| between samples of one sign, where the second derivative changes sign and the slope at
// its root is 0 against the view's scale of slopes.
void find_stationary_points(const Curve& fn, const Curve& slope, const Curve* curvature,
                            std::span<const double> xs, std::span<const double> v, double limit,
                            double resolution, double flat_slope, PointList& list) {
    std::vector<double> q(xs.size());
    if (curvature != nullptr) {
        slope_near_turns(slope, xs, v, q);
    } else {
        sample_values(slope, xs, q.data(), value_or_nan);
    }
    const auto add = [&](double x) {
        const Evaluation fz = fn.eval(x);
        if (fz.ok()) list.add(Kind::Stationary, x, fz.value);
        return fz;
    };
    // Two zeros within one grid interval show no sign change at its ends, but the extremum
    // between them lies on the other side of the axis: each is the root between it and an end.
    for_each_grid_root(slope, 0.0, xs, q, NodeTouch::Isolated, resolution,
                       [&](const GridRoot& root) {
                           if (root.x > limit) return false;
                           const Evaluation qz = slope.eval(root.x);
                           if (!qz.ok() || !root_holds(root, qz.value, 0.0)) return true;
                           const Evaluation fz = add(root.x);
                           if (fz.ok() && root.x != xs[root.i])
                               roots_beside_turn(fn, 0.0, xs, v, root.i, root.x, fz.value,
                                                 resolution, [&](const GridRoot& zero) {
                                                     const Evaluation at = fn.eval(zero.x);
                                                     if (at.ok() && root_holds(zero, at.value, 0.0))
                                                         list.add(Kind::Zero, zero.x, at.value);
                                                 });
                           return true;
                       });
    if (curvature == nullptr) return;

    const double spacing = xs.size() > 1 ? (xs.back() - xs.front()) / double(xs.size() - 1) : 0.0;
    for (std::size_t i = 1; i + 1 < xs.size() && xs[i] <= limit; ++i) {
        const double l = q[i - 1];
        const double m = q[i];
        const double r = q[i + 1];
        if (!(l * m > 0.0 && m * r > 0.0) || !std::isfinite(l) || !std::isfinite(r)) continue;
        const double am = std::fabs(m);
        if (!(am <= std::fabs(l) && am <= std::fabs(r))) continue;
        if (!(am < std::fabs(l) || am < std::fabs(r))) continue;
        const Evaluation cl = curvature->eval(xs[i - 1]);
        const Evaluation cr = curvature->eval(xs[i + 1]);
        if (!cl.ok() || !cr.ok() || !(cl.value * cr.value <= 0.0)) continue;
        const std::optional<double> root =
            refine_root(*curvature, 0.0, xs[i - 1], cl.value, xs[i + 1], cr.value, resolution);
        if (!root) continue;
        const double x = *root;
        const Evaluation qz = slope.eval(x);
        if (!qz.ok() || !(std::fabs(qz.value) <= flat_slope)) continue;
        if (list.near(Kind::Stationary, x, spacing)) continue;
        add(x);
    }
}

}  // namespace

void slope_near_turns(const Curve& slope, std::span<const double> xs, std::span<const double> v,
                      std::span<double> q) {
    const std::size_t n = xs.size();
    std::fill(q.begin(), q.end(), NaN);
    if (n == 0) return;
    // Nodes whose neighbourhood may hold a turn: the ends (a turn in the first or last interval
    // shows no extremum among the samples), nodes beside a gap, extrema of the samples (ties
    // included, so rounding on a flat stretch cannot hide one), and both ends of each interval
    // where the samples' steepness is least, where the slope may come down to 0 and go back.
    // Worked out from the steps between samples without branches, so that the loops over a
    // grid of 12 000 run several nodes at a time.
    std::vector<double> step(n + 1, 0.0);  // step[i] = v[i] - v[i - 1], 0 beyond the ends
    for (std::size_t i = 1; i < n; ++i)
        step[i] = v[i] - v[i - 1];
    // turn[i]: a gap or a sign change (or 0) of the step at node i; least[i]: the interval
    // [x_i-1, x_i] is the least steep of its neighbours.
    std::vector<unsigned char> turn(n, 1);
    std::vector<unsigned char> least(n + 1, 0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double before = step[i];
        const double after = step[i + 1];
        const bool gap =
            !(std::fabs(before) <= DBL_MAX_VALUE) | !(std::fabs(after) <= DBL_MAX_VALUE);
        turn[i] = static_cast<unsigned char>(gap | (before * after <= 0.0));
    }
    for (std::size_t i = 2; i + 1 < n; ++i) {
        const double here = std::fabs(step[i]);
        least[i] = static_cast<unsigned char>((here <= std::fabs(step[i - 1])) &
                                              (here <= std::fabs(step[i + 1])));
    }
    // A node is near a turn when it, or a neighbour, is one; both ends of a least steep
    // interval count.
    // Each node's own mark first, then the marks spread to the neighbours, so that no loop
    // reads what the one before it just wrote.
    std::vector<unsigned char> own(n + 2, 0);
    for (std::size_t i = 0; i < n; ++i)
        own[i + 1] = turn[i] | least[i] | least[i + 1];
    std::vector<unsigned char> near(n);
    for (std::size_t i = 0; i < n; ++i)
        near[i] = own[i] | own[i + 1] | own[i + 2];
    std::vector<double> at;
    std::vector<std::size_t> index;
    for (std::size_t i = 0; i < n; ++i) {
        if (near[i]) {
            at.push_back(xs[i]);
            index.push_back(i);
        }
    }
    std::vector<double> slopes(at.size());
    sample_values(slope, at, slopes.data(),
                  [](const Evaluation& e) { return e.ok() ? e.value : NaN; });
    for (std::size_t k = 0; k < index.size(); ++k)
        q[index[k]] = slopes[k];
}

bool may_reach_level(std::span<const double> xs, std::span<const double> v,
                     std::span<const double> q, std::size_t i) {
    if (i + 1 >= xs.size()) return true;
    const double d0 = v[i];
    const double d1 = v[i + 1];
    const double q0 = q[i];
    const double q1 = q[i + 1];
    if (!std::isfinite(d0) || !std::isfinite(d1) || !std::isfinite(q0) || !std::isfinite(q1) ||
        q0 == q1 || !(d0 * d1 > 0.0)) {
        return true;
    }
    const double h = xs[i + 1] - xs[i];
    const double t = q0 / (q0 - q1);
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double cubic = (2 * t3 - 3 * t2 + 1) * d0 + (t3 - 2 * t2 + t) * h * q0 +
                         (-2 * t3 + 3 * t2) * d1 + (t3 - t2) * h * q1;
    // Measured towards 0 from the ends' side: negative once the cubic passes it.
    const double towards = d0 > 0.0 ? cubic : -cubic;
    return !(towards > 0.5 * std::min(std::fabs(d0), std::fabs(d1)));
}

bool has_derivative(const Curve& fn, std::size_t k) {
    const double x = 0.0;
    Evaluation out;
    return fn.derivative_many(k, std::span<const double>(&x, 1), std::span<Evaluation>(&out, 1));
}

double root_resolution(double xlo, double xhi) {
    return std::max(std::fabs(xlo), std::fabs(xhi)) * 0x1p-60;
}

bool root_holds(const GridRoot& root, double value, double level) {
    const double scale = std::max({std::fabs(root.s), std::fabs(root.t), RESIDUAL_FLOOR});
    return !(std::fabs(value - level) > RESIDUAL_FRACTION * scale);
}

void fill_grid(double xlo, double xhi, std::size_t n, double* out) {
    // grid_point's arithmetic, with the index counted in 32 bits where it fits: that converts
    // several indices per instruction, so the divisions go two or four at a time.
    constexpr std::size_t WIDE = std::numeric_limits<std::int32_t>::max();
    if (n >= WIDE) {
        for (std::size_t i = 0; i <= n; ++i)
            out[i] = grid_point(xlo, xhi, i, n);
        return;
    }
    const double span = xhi - xlo;
    const double count = static_cast<double>(n);
    const auto last = static_cast<std::int32_t>(n);
    for (std::int32_t i = 0; i <= last; ++i)
        out[i] = xlo + (span * static_cast<double>(i)) / count;
}

std::vector<double> sampling_grid(double xlo, double xhi, std::size_t n) {
    std::vector<double> xs(n + 1);
    fill_grid(xlo, xhi, n, xs.data());
    return xs;
}

Evaluation derivative_of(const Curve& fn, double x, double h) noexcept {
    const Evaluation above = fn.eval(x + h);
    if (!above.ok()) return above;
    const Evaluation below = fn.eval(x - h);
    if (!below.ok()) return below;
    return Evaluation{(above.value - below.value) / (2.0 * h), {}};
}

std::vector<AnalysisPoint> analyze(const Curve& fn, double xlo, double xhi, double view_ymin,
                                   double view_ymax) {
    const std::vector<double> xs = sampling_grid(xlo, xhi, ANALYSIS_INTERVALS);
    std::vector<double> v(xs.size());
    sample_values(fn, xs, v.data(), value_or_nan);
    const double resolution = root_resolution(xlo, xhi);
    const double spacing = (xhi - xlo) / static_cast<double>(ANALYSIS_INTERVALS);
    const double y_scale = std::max({1.0, std::fabs(view_ymin), std::fabs(view_ymax)});

    PointList list;
    if (xlo <= 0.0 && 0.0 <= xhi) {
        // The value is listed whatever it is; only a failure leaves the intercept out.
        const Evaluation at_zero = fn.eval(0.0);
        if (at_zero.ok()) list.add(Kind::Intercept, 0.0, at_zero.value);
    }
    find_zeros(fn, xs, v, resolution, list);
    // With MAX_ANALYSIS_POINTS zeros found, the list is full of zeros at or left of the last one:
    // no flat point makes it, and one right of that zero could only add a zero beyond them. So
    // flat points are looked for only as far as the last zero.
    const double stationary_limit = list.count(Kind::Zero) < MAX_ANALYSIS_POINTS
                                        ? std::numeric_limits<double>::infinity()
                                        : *list.last(Kind::Zero);
    if (has_derivative(fn, 1)) {
        const DerivativeCurve slope(fn, 1);
        const DerivativeCurve curvature(fn, 2);
        const bool curved = has_derivative(fn, 2);
        find_stationary_points(fn, slope, curved ? &curvature : nullptr, xs, v, stationary_limit,
                               resolution, FLAT_FRACTION * y_scale / (xhi - xlo), list);
    } else {
        // A curve without derivatives (an interpolation) gets the central difference, with a
        // step far above the rounding of its values.
        const SlopeCurve slope(fn, std::max(std::fabs(xhi - xlo) * 1e-5, 1e-7));
        find_stationary_points(fn, slope, nullptr, xs, v, stationary_limit, resolution, 0.0, list);
    }

    std::vector<Found>& points = list.points();
    sort_by_kind_then_x(points);

    // A double root touches the axis without a sign change, so only its stationary point
    // shows it; one lying on the axis is listed as a zero too, unless the zero search found it.
    const double zero_tol = FLAT_FRACTION * y_scale;
    std::vector<double> flat;
    for (const Found& p : points) {
        if (p.kind == Kind::Stationary && std::isfinite(p.y) && std::fabs(p.y) <= zero_tol &&
            !list.near(Kind::Zero, p.x, spacing)) {
            flat.push_back(p.x);
        }
    }
    for (double x : flat) {
        list.add(Kind::Zero, x, 0.0);
    }
    sort_by_kind_then_x(points);

    const std::size_t kept = std::min(points.size(), MAX_ANALYSIS_POINTS);
    std::vector<AnalysisPoint> result;
    result.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) {
        result.push_back({kind_text(points[i].kind), points[i].x, points[i].y});
    }
    return result;
}

std::vector<LevelCrossing> find_level_crossings(const Curve& fn, double level, double xlo,
                                                double xhi, std::size_t n) {
    const double levels[1] = {level};
    return std::move(find_level_crossings(fn, levels, xlo, xhi, n).front());
}

std::vector<std::vector<LevelCrossing>> find_level_crossings(const Curve& fn,
                                                             std::span<const double> levels,
                                                             double xlo, double xhi,
                                                             std::size_t n) {
    std::vector<std::vector<LevelCrossing>> crossings(levels.size());
    if (n == 0) return crossings;
    const std::vector<double> xs = sampling_grid(xlo, xhi, n);
    std::vector<Evaluation> samples(xs.size());
    fn.eval_many(xs, samples);

    const double resolution = root_resolution(xlo, xhi);
    std::vector<double> v(xs.size());
    for (std::size_t k = 0; k < levels.size(); ++k) {
        const double level = levels[k];
        for (std::size_t i = 0; i < xs.size(); ++i)
            v[i] = samples[i].ok() ? samples[i].value - level : NaN;

        std::vector<LevelCrossing>& found = crossings[k];
        // Crossings come in ascending order and only the first MAX_LEVEL_CROSSINGS are kept, so
        // the search ends there.
        for_each_grid_root(fn, level, xs, v, NodeTouch::Skipped, resolution,
                           [&](const GridRoot& root) {
                               const Evaluation fz = fn.eval(root.x);
                               if (fz.ok() && root_holds(root, fz.value, level))
                                   found.push_back({root.x, fz.value});
                               return found.size() < MAX_LEVEL_CROSSINGS;
                           });

        std::stable_sort(found.begin(), found.end(),
                         [](const LevelCrossing& a, const LevelCrossing& b) { return a.x < b.x; });
        if (found.size() > MAX_LEVEL_CROSSINGS) found.resize(MAX_LEVEL_CROSSINGS);
    }
    return crossings;
}

}  // namespace quadrix
