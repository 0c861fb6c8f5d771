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

namespace quadrix {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

constexpr std::size_t ANALYSIS_INTERVALS = 12000;
constexpr int ZERO_BISECTION_STEPS = 32;
constexpr int STATIONARY_BISECTION_STEPS = 26;
constexpr int LEVEL_BISECTION_STEPS = 24;
constexpr std::size_t MAX_ANALYSIS_POINTS = 1000;
constexpr std::size_t MAX_LEVEL_CROSSINGS = 500;

// A refined candidate must come within this fraction of the larger bracketing sample; across
// a pole the samples are large but the refined value is larger still, so poles fall out here.
constexpr double RESIDUAL_FRACTION = 0.01;
constexpr double RESIDUAL_FLOOR = 1e-12;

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

// The points found so far, with the merge rule: a point is dropped when one of its kind lies
// strictly closer than the merge distance. Positions are kept sorted per kind so the test
// costs a binary search, which matters for fast oscillations with thousands of zeros.
class PointList {
  public:
    explicit PointList(double merge) : merge_(merge) {}

    bool near(Kind kind, double x) const {
        const std::vector<double>& sorted = positions_[index(kind)];
        const auto above = std::lower_bound(sorted.begin(), sorted.end(), x);
        if (above != sorted.end() && std::fabs(*above - x) < merge_) return true;
        return above != sorted.begin() && std::fabs(*(above - 1) - x) < merge_;
    }

    void add(Kind kind, double x, double y) {
        if (near(kind, x)) return;
        points_.push_back({kind, x, y});
        std::vector<double>& sorted = positions_[index(kind)];
        sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), x), x);
        last_[index(kind)] = x;
    }

    // True when anything found in a bracket whose far end (the end away from the points
    // already found) is `far_end` would merge into the last point added of this kind. Valid
    // while points of the kind are added in grid order, since then the last one is the nearest.
    bool covers(Kind kind, double far_end) const {
        const std::optional<double>& last = last_[index(kind)];
        return last && std::fabs(far_end - *last) < merge_;
    }

    /// The last point of the kind added, if any.
    const std::optional<double>& last(Kind kind) const { return last_[index(kind)]; }
    std::size_t count(Kind kind) const { return positions_[index(kind)].size(); }
    double merge() const { return merge_; }

    std::vector<Found>& points() { return points_; }

  private:
    static std::size_t index(Kind kind) { return static_cast<std::size_t>(kind); }

    double merge_;
    std::vector<Found> points_;
    std::array<std::vector<double>, KIND_COUNT> positions_;
    std::array<std::optional<double>, KIND_COUNT> last_;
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

// The bisection's point, or nothing when it would merge into the last point of its kind: points
// of one kind are added in grid order, so the last one lies left of the bracket and nearest.
std::optional<double> bisect_apart_from_last(const Curve& fn, double level, double l, double r,
                                             double at_l, int steps, const PointList& list,
                                             Kind kind) {
    const std::optional<double>& last = list.last(kind);
    if (!last) return bisect_bracket(fn, level, l, r, at_l, steps);
    return bisect_bracket_apart(fn, level, l, r, at_l, steps, *last, list.merge());
}

// Zeros: sign changes between finite neighbours, refined by bisection and kept when the value
// at the refined point is small next to the samples that bracketed it. Zeros come in ascending
// order, and the list keeps no more than MAX_ANALYSIS_POINTS points with zeros before flat
// points, so the search ends at that many.
void find_zeros(const Curve& fn, const std::vector<double>& xs, const std::vector<double>& v,
                PointList& list) {
    for (std::size_t i = 0; i + 1 < xs.size() && list.count(Kind::Zero) < MAX_ANALYSIS_POINTS;
         ++i) {
        const double y1 = v[i];
        const double y2 = v[i + 1];
        if (!std::isfinite(y1) || !std::isfinite(y2)) continue;
        if (!(y1 == 0.0 || y1 * y2 < 0.0)) continue;
        // Whatever the bisection found here would merge into the previous zero.
        if (list.covers(Kind::Zero, xs[i + 1])) continue;
        const std::optional<double> found = bisect_apart_from_last(
            fn, 0.0, xs[i], xs[i + 1], y1, ZERO_BISECTION_STEPS, list, Kind::Zero);
        if (!found) continue;
        const double z = *found;
        const Evaluation fz = fn.eval(z);
        if (!fz.ok()) continue;
        const double scale = std::max({std::fabs(y1), std::fabs(y2), RESIDUAL_FLOOR});
        if (std::fabs(fz.value) > RESIDUAL_FRACTION * scale) continue;
        list.add(Kind::Zero, z, fz.value);
    }
}

// Stationary points: strict sign changes of the central-difference slope between neighbouring
// interior grid points, from brackets starting at or left of `limit`. A failed slope breaks the
// chain, so no bracket spans it.
void find_stationary_points(const Curve& fn, const std::vector<double>& xs, double h, double limit,
                            PointList& list) {
    if (xs.size() < 3) return;
    const SlopeCurve slope(fn, h);
    const std::span<const double> interior(xs.data() + 1, xs.size() - 2);
    std::array<Evaluation, EVALUATION_BLOCK> slopes;

    std::optional<double> q_prev;
    for (std::size_t j = 0; j < interior.size() && xs[j] <= limit; ++j) {
        if (j % EVALUATION_BLOCK == 0) {
            const std::size_t count = std::min(EVALUATION_BLOCK, interior.size() - j);
            slope.eval_many(interior.subspan(j, count),
                            std::span<Evaluation>(slopes.data(), count));
        }
        const Evaluation& dq = slopes[j % EVALUATION_BLOCK];
        if (!dq.ok()) {
            q_prev.reset();
            continue;
        }
        const double q = dq.value;
        const double x = interior[j];
        // While the chain holds, the previous slope belongs to the previous grid point.
        if (q_prev && q * *q_prev < 0.0 && !list.covers(Kind::Stationary, x)) {
            const double x_prev = xs[j];
            const std::optional<double> found = bisect_apart_from_last(
                slope, 0.0, x_prev, x, *q_prev, STATIONARY_BISECTION_STEPS, list, Kind::Stationary);
            if (found) {
                const double z = *found;
                const Evaluation qz = slope.eval(z);
                const double scale = std::max({std::fabs(*q_prev), std::fabs(q), RESIDUAL_FLOOR});
                if (qz.ok() && !(std::fabs(qz.value) > RESIDUAL_FRACTION * scale)) {
                    const Evaluation fz = fn.eval(z);
                    if (fz.ok()) list.add(Kind::Stationary, z, fz.value);
                }
            }
        }
        q_prev = q;
    }
}

}  // namespace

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

double merge_distance(double xlo, double xhi) {
    return std::fabs(xhi - xlo) / 1500.0;
}

Evaluation derivative_of(const Curve& fn, double x, double h) noexcept {
    const Evaluation above = fn.eval(x + h);
    if (!above.ok()) return above;
    const Evaluation below = fn.eval(x - h);
    if (!below.ok()) return below;
    return Evaluation{(above.value - below.value) / (2.0 * h), {}};
}

double bisect_bracket(const Curve& fn, double level, double l, double r, double at_l,
                      int steps) noexcept {
    // No bracket lies within a negative distance of -infinity, so this never gives up.
    return *bisect_bracket_apart(fn, level, l, r, at_l, steps,
                                 -std::numeric_limits<double>::infinity(), 0.0);
}

std::optional<double> bisect_bracket_apart(const Curve& fn, double level, double l, double r,
                                           double at_l, int steps, double anchor,
                                           double distance) noexcept {
    // The value at l is carried from step to step: l only ever moves to a midpoint whose
    // value is already known.
    for (int step = 0; step < steps; ++step) {
        const double m = (l + r) / 2.0;
        const Evaluation fm = fn.eval(m);
        if (!fm.ok()) break;
        const double at_m = fm.value - level;
        if (at_l * at_m <= 0.0) {
            r = m;
            if (r - anchor < distance) return std::nullopt;
        } else {
            l = m;
            at_l = at_m;
        }
    }
    return (l + r) / 2.0;
}

std::vector<AnalysisPoint> analyze(const Curve& fn, double xlo, double xhi, double view_ymin,
                                   double view_ymax) {
    const std::vector<double> xs = sampling_grid(xlo, xhi, ANALYSIS_INTERVALS);
    std::vector<double> v(xs.size());
    sample_values(fn, xs, v.data(), value_or_nan);

    PointList list(merge_distance(xlo, xhi));
    if (xlo <= 0.0 && 0.0 <= xhi) {
        // The value is listed whatever it is; only a failure leaves the intercept out.
        const Evaluation at_zero = fn.eval(0.0);
        if (at_zero.ok()) list.add(Kind::Intercept, 0.0, at_zero.value);
    }
    find_zeros(fn, xs, v, list);
    // With MAX_ANALYSIS_POINTS zeros found, the list is full of zeros at or left of the last one:
    // no flat point makes it, and one right of that zero could only add a zero beyond them. One
    // left of it may still turn into a zero and push one out; the zeros not looked for lie a
    // merge distance or more right of the last one, too far to keep it out. So flat points are
    // looked for only as far as the last zero.
    const double stationary_limit = list.count(Kind::Zero) < MAX_ANALYSIS_POINTS
                                        ? std::numeric_limits<double>::infinity()
                                        : *list.last(Kind::Zero);
    find_stationary_points(fn, xs, std::max(std::fabs(xhi - xlo) * 1e-5, 1e-7), stationary_limit,
                           list);

    std::vector<Found>& points = list.points();
    sort_by_kind_then_x(points);

    // A double root touches the axis without a sign change, so only its stationary point
    // shows it; one lying on the axis is listed as a zero too.
    const double zero_tol =
        std::max(1e-12, 1e-10 * std::max({1.0, std::fabs(view_ymin), std::fabs(view_ymax)}));
    std::vector<double> flat;
    for (const Found& p : points) {
        if (p.kind == Kind::Stationary && std::isfinite(p.y) && std::fabs(p.y) <= zero_tol) {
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

    const double merge = merge_distance(xlo, xhi);
    std::vector<double> v(xs.size());
    for (std::size_t k = 0; k < levels.size(); ++k) {
        const double level = levels[k];
        for (std::size_t i = 0; i < xs.size(); ++i)
            v[i] = samples[i].ok() ? samples[i].value - level : NaN;

        std::vector<LevelCrossing>& found = crossings[k];
        // Crossings come in ascending order and only the first MAX_LEVEL_CROSSINGS are kept, so
        // the search ends there.
        for (std::size_t i = 0; i < n && found.size() < MAX_LEVEL_CROSSINGS; ++i) {
            const double s = v[i];
            const double t = v[i + 1];
            if (!std::isfinite(s) || !std::isfinite(t)) continue;
            if (!(s == 0.0 || s * t < 0.0)) continue;
            // A sample exactly on the level between two on the same side is a touch, not a
            // crossing: an exact curve meets its maximum there (cos x = 1 at a node by 0).
            if (s == 0.0 && i > 0 && std::isfinite(v[i - 1]) && v[i - 1] * t > 0.0) continue;
            // Crossings are appended in grid order, so the last one is the nearest; when it
            // lies within the merge distance of the whole bracket, refining it is wasted work.
            if (!found.empty() && std::fabs(xs[i + 1] - found.back().x) < merge) continue;
            // A point closer than the merge distance to the last one is dropped below, so the
            // bisection stops as soon as it must be.
            const std::optional<double> bisected =
                found.empty()
                    ? bisect_bracket(fn, level, xs[i], xs[i + 1], s, LEVEL_BISECTION_STEPS)
                    : bisect_bracket_apart(fn, level, xs[i], xs[i + 1], s, LEVEL_BISECTION_STEPS,
                                           found.back().x, merge);
            if (!bisected) continue;
            const double z = *bisected;
            const Evaluation fz = fn.eval(z);
            if (!fz.ok()) continue;
            const double residual = fz.value - level;
            if (std::fabs(residual) >
                RESIDUAL_FRACTION * std::max({std::fabs(s), std::fabs(t), RESIDUAL_FLOOR})) {
                continue;
            }
            if (!found.empty() && std::fabs(z - found.back().x) < merge) continue;
            found.push_back({z, fz.value});
        }

        std::stable_sort(found.begin(), found.end(),
                         [](const LevelCrossing& a, const LevelCrossing& b) { return a.x < b.x; });
        if (found.size() > MAX_LEVEL_CROSSINGS) found.resize(MAX_LEVEL_CROSSINGS);
    }
    return crossings;
}

}  // namespace quadrix
