// SPDX-License-Identifier: GPL-3.0-or-later

#include "graph/display_list.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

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

}  // namespace

void simplify_polyline(std::span<const Point> points, double tolerance, std::vector<Point>& out) {
    if (points.size() <= 2 || !(tolerance > 0.0)) {
        out.insert(out.end(), points.begin(), points.end());
        return;
    }
    // Sleeve fitting: from the last kept point (the anchor), a segment may end at a point only
    // if its direction lies within the cone of directions that passes every point skipped so
    // far within `tolerance`, and no skipped point lies further from the anchor than it does
    // (so each skipped point projects inside the segment). A point that cannot end the segment
    // makes the one before it the next anchor. The cone, bounded by the directions `lo` and
    // `hi`, is narrower than half a turn, so two cross products place a direction in it.
    std::size_t anchor_index = 0;
    Point anchor = points[0];
    out.push_back(anchor);
    bool has_cone = false;
    Direction lo{};
    Direction hi{};
    double reach = 0.0;
    for (std::size_t i = 1; i < points.size();) {
        const Direction v{points[i].x - anchor.x, points[i].y - anchor.y};
        const double d = std::sqrt(v.x * v.x + v.y * v.y);
        bool fits = d >= reach;
        if (fits && d > tolerance) {
            // Directions within asin(tolerance / d) of v pass this point within tolerance.
            const double s = tolerance / d;
            const double c = std::sqrt(1.0 - s * s);
            const Direction w{v.x / d, v.y / d};
            const Direction w_lo = turned(w, c, -s);
            const Direction w_hi = turned(w, c, s);
            if (!has_cone) {
                lo = w_lo;
                hi = w_hi;
                has_cone = true;
            } else if (cross(lo, v) < 0.0 || cross(v, hi) < 0.0) {
                fits = false;
            } else {
                if (cross(lo, w_lo) > 0.0) lo = w_lo;
                if (cross(w_hi, hi) > 0.0) hi = w_hi;
            }
        }
        // The point next to the anchor always fits, also when it is not finite, so that the
        // walk always moves on.
        if (fits || anchor_index + 1 == i) {
            reach = std::max(reach, d);
            ++i;
            continue;
        }
        anchor_index = i - 1;
        anchor = points[anchor_index];
        out.push_back(anchor);
        has_cone = false;
        reach = 0.0;
    }
    out.push_back(points.back());
}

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
