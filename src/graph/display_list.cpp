// SPDX-License-Identifier: GPL-3.0-or-later

#include "graph/display_list.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "expr/vector_state.hpp"

namespace quadrix {

std::string Color::to_hex() const {
    constexpr char DIGITS[] = "0123456789abcdef";
    std::string text = "#000000";
    for (std::size_t i = 0; i < 6; ++i)
        text[6 - i] = DIGITS[(rgb >> (4 * i)) & 0xf];
    return text;
}

std::ostream& operator<<(std::ostream& out, Color color) {
    return out << color.to_hex();
}

std::ostream& operator<<(std::ostream& out, const Point& point) {
    return out << '(' << point.x << ", " << point.y << ')';
}

std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << '(' << box.x1 << ", " << box.y1 << ", " << box.x2 << ", " << box.y2 << ')';
}

std::uint32_t DisplayList::store(std::span<const Point> points) {
    const auto first = static_cast<std::uint32_t>(points_.size());
    points_.insert(points_.end(), points.begin(), points.end());
    return first;
}

void DisplayList::add_polyline(std::span<const Point> points, Color color, double width,
                               std::optional<Dash> dash, bool stipple) {
    if (points.size() < 2) return;
    const std::uint32_t first = store(points);
    items_.emplace_back(
        Polyline{first, static_cast<std::uint32_t>(points.size()), color, width, dash, stipple});
}

void DisplayList::add_polyline_through(const Polyline& line, Color color, double width,
                                       std::optional<Dash> dash, bool stipple) {
    items_.emplace_back(Polyline{line.first, line.count, color, width, dash, stipple});
}

void DisplayList::add_line(Point from, Point to, Color color, double width,
                           std::optional<Dash> dash, bool stipple) {
    const Point ends[] = {from, to};
    add_polyline(ends, color, width, dash, stipple);
}

void DisplayList::add_polygon(std::span<const Point> points, Color fill, Color outline,
                              double width) {
    if (points.empty()) return;
    const std::uint32_t first = store(points);
    items_.emplace_back(
        Polygon{first, static_cast<std::uint32_t>(points.size()), fill, outline, width});
}

void DisplayList::add_oval(const Box& box, Color fill, Color outline, double width) {
    items_.emplace_back(Oval{box, fill, outline, width});
}

void DisplayList::add_rectangle(const Box& box, Color fill, Color outline) {
    items_.emplace_back(Rectangle{box, fill, outline});
}

void DisplayList::add_text(Text text) {
    items_.emplace_back(std::move(text));
}

void DisplayList::clear() {
    items_.clear();
    points_.clear();
}

void DisplayList::reserve(std::size_t items, std::size_t points) {
    items_.reserve(items);
    points_.reserve(points);
}

namespace {

struct Direction {
    double x;
    double y;
};

// Positive when b lies counter-clockwise of a (less than half a turn).
double cross(Direction a, Direction b) {
    return a.x * b.y - a.y * b.x;
}

// w turned by the angle whose cosine and sine are c and s.
Direction turned(Direction w, double c, double s) {
    return {w.x * c - w.y * s, w.x * s + w.y * c};
}

// What the walk asks of a point seen from the anchor: its distance d, and the directions that
// pass it within the tolerance, those within asin(tolerance / d) of the way to it (worth
// reading only where d exceeds the tolerance).
struct Probe {
    double d;
    Direction lo;
    Direction hi;
};

#if defined(__x86_64__)
// Probes four points at once: the square roots and divisions, which take most of the walk's
// time, four to an instruction, each rounded as the one-point code rounds it.
struct Probes {
    alignas(32) double d[4];
    alignas(32) double lo_x[4];
    alignas(32) double lo_y[4];
    alignas(32) double hi_x[4];
    alignas(32) double hi_y[4];
};

[[gnu::target("avx2")]] void probe_four(const Point* p, Point anchor, double tolerance,
                                        Probes& out) {
    static_assert(sizeof(Point) == 2 * sizeof(double));
    const __m256d first = _mm256_loadu_pd(&p[0].x);   // x0 y0 x1 y1
    const __m256d second = _mm256_loadu_pd(&p[2].x);  // x2 y2 x3 y3
    const __m256d xs = _mm256_permute4x64_pd(_mm256_unpacklo_pd(first, second), 0xd8);
    const __m256d ys = _mm256_permute4x64_pd(_mm256_unpackhi_pd(first, second), 0xd8);
    const __m256d vx = _mm256_sub_pd(xs, _mm256_set1_pd(anchor.x));
    const __m256d vy = _mm256_sub_pd(ys, _mm256_set1_pd(anchor.y));
    const __m256d d = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(vx, vx), _mm256_mul_pd(vy, vy)));
    const __m256d s = _mm256_div_pd(_mm256_set1_pd(tolerance), d);
    const __m256d minus_s = _mm256_xor_pd(s, _mm256_set1_pd(-0.0));
    const __m256d c = _mm256_sqrt_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), _mm256_mul_pd(s, s)));
    const __m256d wx = _mm256_div_pd(vx, d);
    const __m256d wy = _mm256_div_pd(vy, d);
    _mm256_store_pd(out.d, d);
    // turned(w, c, -s) and turned(w, c, s), term by term.
    _mm256_store_pd(out.lo_x, _mm256_sub_pd(_mm256_mul_pd(wx, c), _mm256_mul_pd(wy, minus_s)));
    _mm256_store_pd(out.lo_y, _mm256_add_pd(_mm256_mul_pd(wx, minus_s), _mm256_mul_pd(wy, c)));
    _mm256_store_pd(out.hi_x, _mm256_sub_pd(_mm256_mul_pd(wx, c), _mm256_mul_pd(wy, s)));
    _mm256_store_pd(out.hi_y, _mm256_add_pd(_mm256_mul_pd(wx, s), _mm256_mul_pd(wy, c)));
}
#endif

// Sleeve fitting: from the last kept point (the anchor), a segment may end at a point only if
// its direction lies within the cone of directions that passes every point skipped so far
// within `tolerance`, and no skipped point lies further from the anchor than it does (so each
// skipped point projects inside the segment). A point that cannot end the segment makes the
// one before it the next anchor. The cone, bounded by the directions `lo` and `hi`, is
// narrower than half a turn, so two cross products place a direction in it.
// With FOUR_AT_ONCE the points ahead are probed four at a time (only for an AVX2 caller);
// a probe is thrown away when the anchor moves, and the same bits come out either way.
template <bool FOUR_AT_ONCE>
[[gnu::always_inline]] inline void simplify_body(std::span<const Point> points, double tolerance,
                                                 std::vector<Point>& out) {
    if (points.size() <= 2 || !(tolerance > 0.0)) {
        out.insert(out.end(), points.begin(), points.end());
        return;
    }
    std::size_t anchor_index = 0;
    Point anchor = points[0];
    out.push_back(anchor);
    bool has_cone = false;
    Direction lo{};
    Direction hi{};
    double reach = 0.0;
#if defined(__x86_64__)
    Probes probes;
#endif
    // The probes hold points probed ... probed_end - 1, from the current anchor; none when
    // probed_end is 0.
    [[maybe_unused]] std::size_t probed = 0;
    [[maybe_unused]] std::size_t probed_end = 0;
    for (std::size_t i = 1; i < points.size();) {
        const Direction v{points[i].x - anchor.x, points[i].y - anchor.y};
        Probe p{};
        bool probed_ahead = false;
#if defined(__x86_64__)
        if constexpr (FOUR_AT_ONCE) {
            if (i >= probed_end && i + 4 <= points.size()) {
                probe_four(&points[i], anchor, tolerance, probes);
                probed = i;
                probed_end = i + 4;
            }
            if (i >= probed && i < probed_end) {
                const std::size_t k = i - probed;
                p = Probe{probes.d[k],
                          {probes.lo_x[k], probes.lo_y[k]},
                          {probes.hi_x[k], probes.hi_y[k]}};
                probed_ahead = true;
            }
        }
#endif
        if (!probed_ahead) p.d = std::sqrt(v.x * v.x + v.y * v.y);
        bool fits = p.d >= reach;
        if (fits && p.d > tolerance) {
            if (!probed_ahead) {
                // Directions within asin(tolerance / d) of v pass this point within tolerance.
                const double s = tolerance / p.d;
                const double c = std::sqrt(1.0 - s * s);
                const Direction w{v.x / p.d, v.y / p.d};
                p.lo = turned(w, c, -s);
                p.hi = turned(w, c, s);
            }
            if (!has_cone) {
                lo = p.lo;
                hi = p.hi;
                has_cone = true;
            } else if (cross(lo, v) < 0.0 || cross(v, hi) < 0.0) {
                fits = false;
            } else {
                if (cross(lo, p.lo) > 0.0) lo = p.lo;
                if (cross(p.hi, hi) > 0.0) hi = p.hi;
            }
        }
        // The point next to the anchor always fits, also when it is not finite, so that the
        // walk always moves on.
        if (fits || anchor_index + 1 == i) {
            reach = std::max(reach, p.d);
            ++i;
            continue;
        }
        anchor_index = i - 1;
        anchor = points[anchor_index];
        out.push_back(anchor);
        has_cone = false;
        reach = 0.0;
        probed_end = 0;
    }
    out.push_back(points.back());
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void simplify_avx2(std::span<const Point> points, double tolerance,
                                           std::vector<Point>& out) {
    simplify_body<true>(points, tolerance, out);
}
#endif

}  // namespace

void simplify_polyline(std::span<const Point> points, double tolerance, std::vector<Point>& out) {
#if defined(__x86_64__)
    if (has_avx2()) {
        simplify_avx2(points, tolerance, out);
        return;
    }
#endif
    simplify_body<false>(points, tolerance, out);
}

namespace detail {

void simplify_polyline_without_avx2(std::span<const Point> points, double tolerance,
                                    std::vector<Point>& out) {
    simplify_body<false>(points, tolerance, out);
}

}  // namespace detail

std::ostream& operator<<(std::ostream& out, const PolylineRun& run) {
    return out << '[' << run.first << ", +" << run.count << ']';
}

namespace {

// Which sides of the box a point lies beyond: one bit each for left, right, above and below.
// A NaN coordinate lies beyond none and is caught before.
unsigned outcode(const Point& p, double left, double top, double right, double bottom) {
    return (p.x < left ? 1u : 0u) | (p.x > right ? 2u : 0u) | (p.y < top ? 4u : 0u) |
           (p.y > bottom ? 8u : 0u);
}

}  // namespace

void clip_polyline(std::span<const Point> points, const Box& box, std::vector<PolylineRun>& runs) {
    const double left = std::min(box.x1, box.x2);
    const double right = std::max(box.x1, box.x2);
    const double top = std::min(box.y1, box.y2);
    const double bottom = std::max(box.y1, box.y2);
    const auto reaches_box = [&](const Point& a, const Point& b) {
        if (std::isnan(a.x) || std::isnan(a.y) || std::isnan(b.x) || std::isnan(b.y)) return false;
        const unsigned code_a = outcode(a, left, top, right, bottom);
        const unsigned code_b = outcode(b, left, top, right, bottom);
        // Both ends beyond one side: wholly outside. An end inside: it reaches the box.
        if ((code_a & code_b) != 0) return false;
        if (code_a == 0 || code_b == 0) return true;
        // Ends beyond different sides: the segment misses the box only if all four corners
        // lie strictly on one side of its line. An overflow gives NaN, which compares false:
        // the segment is kept.
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const auto side = [&](double x, double y) { return dx * (y - a.y) - dy * (x - a.x); };
        const double corners[4] = {side(left, top), side(right, top), side(right, bottom),
                                   side(left, bottom)};
        const bool all_left =
            std::all_of(std::begin(corners), std::end(corners), [](double s) { return s > 0.0; });
        const bool all_right =
            std::all_of(std::begin(corners), std::end(corners), [](double s) { return s < 0.0; });
        return !all_left && !all_right;
    };
    bool in_run = false;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        if (!reaches_box(points[i], points[i + 1])) {
            in_run = false;
            continue;
        }
        if (in_run) {
            ++runs.back().count;
        } else {
            runs.push_back({i, 2});
            in_run = true;
        }
    }
}

}  // namespace quadrix
