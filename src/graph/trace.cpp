// SPDX-License-Identifier: GPL-3.0-or-later

#include "graph/trace.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

#include "graph/chart_summary.hpp"

namespace quadrix {

namespace {

// Special points closer than this fraction of the view's width are one place to the trace:
// a jump passes them together and a readout names all their kinds; and a value this close to
// 0, for its axis's span, reads as 0. Far below a pixel, far above the rounding of a position
// reached step by step or of a value at a zero.
constexpr double SAME_PLACE_FRACTION = 1e-9;

// The readout's place beside the point, and its font.
constexpr double READOUT_OFFSET = 14.0;
const Font READOUT_FONT{"Segoe UI", 11, true};
constexpr TextBox READOUT_BOX{TRACE_BOX_FILL, TRACE_BOX_OUTLINE, 4.0, 4.0};
constexpr int RING_SEGMENTS = 32;
constexpr Dash GUIDE_DASH{2.0, 3.0};

// How a point kind of the analysis is read out. f's point at x = 0 is where the curve meets
// the y axis; "x = 0" would only repeat the readout's x.
std::string kind_name(std::string_view kind) {
    if (kind == "x = 0") return "y-intercept";
    if (kind == "y = 0") return "zero";
    if (kind == "slope = -1") return "slope = \u22121";
    return std::string(kind);
}

// The analysis kinds in the order a readout names them when several meet at one x.
constexpr std::string_view ANALYSIS_KINDS[] = {"x = 0", "y = 0", "slope = 0", "slope = 1",
                                               "slope = -1"};

void add_analysis(std::vector<TracePoint>& out, std::span<const AnalysisPoint> points) {
    for (std::string_view kind : ANALYSIS_KINDS) {
        for (const AnalysisPoint& p : points) {
            if (p.kind == kind) out.push_back({p.x, p.y, kind_name(kind)});
        }
    }
}

void add_crossings(std::vector<TracePoint>& out, std::span<const CrossingPoint> points,
                   const std::string& kind) {
    for (const CrossingPoint& p : points)
        out.push_back({p.x, p.y, kind});
}

std::string order_spoken_label(std::string_view key) {
    return spoken_label(order_label(key));
}

bool in_view(double x, double y, const ViewWindow& view) {
    return x >= view.xmin && x <= view.xmax && y >= view.ymin && y <= view.ymax;
}

double same_place(const ViewWindow& view) {
    return SAME_PLACE_FRACTION * (view.xmax - view.xmin);
}

// A position reached by steps of a hundredth, or the value at a zero, is 0 give or take the
// last bits; measured against the axis's span, so that a view zoomed in on tiny values still
// reads them.
double snapped(double value, double lo, double hi) {
    return std::fabs(value) <= SAME_PLACE_FRACTION * (hi - lo) ? 0.0 : value;
}

}  // namespace

bool trace_point_in_view(const TracePoint& point, const ViewWindow& view) {
    return in_view(point.x, point.y, view);
}

std::vector<TraceCurve> trace_curves(const TraceSources& in) {
    std::vector<TraceCurve> curves;
    if (in.f == nullptr) return curves;
    const auto values = [&in](std::string_view key) {
        return curve_value_fn(key, in.f, in.g, in.order_series);
    };
    const std::string f_label = "f(x)";
    const std::string g_label = "g(x)";
    std::string single_label;
    if (in.single_order_key && order_index(*in.single_order_key) >= 0)
        single_label = order_spoken_label(*in.single_order_key);

    TraceCurve f{"f", f_label, values("f"), {}};
    add_analysis(f.points, in.f_points);
    if (in.g != nullptr) {
        add_crossings(f.points, in.crossings, "crossing with " + g_label);
        add_crossings(f.points, in.touchings, "touching " + g_label);
    }
    if (!single_label.empty())
        add_crossings(f.points, in.single_order_meetings, "meeting " + single_label);
    curves.push_back(std::move(f));

    if (in.g != nullptr) {
        TraceCurve g{"g", g_label, values("g"), {}};
        add_analysis(g.points, in.g_points);
        add_crossings(g.points, in.crossings, "crossing with " + f_label);
        add_crossings(g.points, in.touchings, "touching " + f_label);
        curves.push_back(std::move(g));
    }

    for (std::size_t i = 0; i < ORDER_KEYS.size(); ++i) {
        if (!in.orders[i]) continue;
        const std::string key(ORDER_KEYS[i]);
        TraceCurve order{key, order_spoken_label(key), values(key), {}};
        if (key == "d1") add_analysis(order.points, in.d1_points);
        if (in.single_order_key == key && !single_label.empty())
            add_crossings(order.points, in.single_order_meetings, "meeting " + f_label);
        curves.push_back(std::move(order));
    }
    return curves;
}

const TraceCurve* Trace::current(std::span<const TraceCurve> curves) const {
    const auto it = std::find_if(curves.begin(), curves.end(),
                                 [this](const TraceCurve& c) { return c.key == key_; });
    return it == curves.end() ? nullptr : &*it;
}

bool Trace::start(std::span<const TraceCurve> curves, const ViewWindow& view) {
    if (curves.empty()) return false;
    if (current(curves) == nullptr) key_ = curves.front().key;
    // Halving before adding keeps two huge edges from overflowing.
    x_ = view.xmin / 2 + view.xmax / 2;
    active_ = true;
    return true;
}

bool Trace::follow(std::span<const TraceCurve> curves, const ViewWindow& view) {
    if (!active_) return false;
    if (curves.empty()) {
        active_ = false;
        return true;
    }
    bool changed = false;
    if (current(curves) == nullptr) {
        key_ = curves.front().key;
        changed = true;
    }
    const double inside = std::clamp(x_, view.xmin, view.xmax);
    if (inside != x_) {
        x_ = inside;
        changed = true;
    }
    return changed;
}

ViewWindow Trace::step(int direction, const ViewWindow& view) {
    const int sign = direction > 0 ? 1 : -1;
    x_ += sign * STEP_FRACTION * (view.xmax - view.xmin);
    if (x_ >= view.xmin && x_ <= view.xmax) return view;
    // The pan keeps a step inside unless the view cannot move any further.
    const ViewWindow panned = pan_tenth(view, sign, 0);
    x_ = std::clamp(x_, panned.xmin, panned.xmax);
    return panned;
}

bool Trace::jump(int direction, std::span<const TraceCurve> curves, const ViewWindow& view) {
    const TraceCurve* curve = current(curves);
    if (curve == nullptr) return false;
    const double tolerance = same_place(view);
    std::optional<double> best;
    for (const TracePoint& p : curve->points) {
        if (!trace_point_in_view(p, view)) continue;
        const bool ahead = direction > 0 ? p.x > x_ + tolerance : p.x < x_ - tolerance;
        if (!ahead) continue;
        if (!best || (direction > 0 ? p.x < *best : p.x > *best)) best = p.x;
    }
    if (!best) return false;
    x_ = *best;
    return true;
}

bool Trace::switch_curve(int direction, std::span<const TraceCurve> curves) {
    if (curves.size() < 2) return false;
    const TraceCurve* curve = current(curves);
    const std::ptrdiff_t count = std::ssize(curves);
    const std::ptrdiff_t at = curve == nullptr ? 0 : curve - curves.data();
    const std::ptrdiff_t next = (at + (direction > 0 ? 1 : count - 1)) % count;
    key_ = curves[static_cast<std::size_t>(next)].key;
    return true;
}

TraceReading Trace::read(std::span<const TraceCurve> curves, const ViewWindow& view) const {
    TraceReading reading;
    reading.x = x_;
    const TraceCurve* curve = current(curves);
    if (curve != nullptr) {
        reading.label = curve->label;
        if (curve->values) {
            const Evaluation e = curve->values->eval(x_);
            if (e.ok() && std::isfinite(e.value)) reading.y = e.value;
        }
        const double tolerance = same_place(view);
        for (const TracePoint& p : curve->points) {
            if (std::fabs(p.x - x_) > tolerance) continue;
            if (std::find(reading.kinds.begin(), reading.kinds.end(), p.kind) ==
                reading.kinds.end())
                reading.kinds.push_back(p.kind);
        }
    }
    reading.text =
        reading.label + ": x = " + spoken_number(snapped(x_, view.xmin, view.xmax)) + ", ";
    if (!reading.y) {
        reading.text += "undefined";
        return reading;
    }
    reading.text += "y = " + spoken_number(snapped(*reading.y, view.ymin, view.ymax));
    for (const std::string& kind : reading.kinds)
        reading.text += ", " + kind;
    return reading;
}

DisplayList trace_overlay(const TraceReading& reading, const ViewWindow& view, double w, double h) {
    DisplayList list;
    const double x = view.sx(reading.x, w);
    list.add_line({x, 0.0}, {x, h}, TRACE_GUIDE, 1.0, GUIDE_DASH);

    // The readout sits beside the point on the curve, or beside the guide's middle when the
    // point is undefined or out of view.
    double y = h / 2;
    if (reading.y && in_view(reading.x, *reading.y, view)) {
        y = view.sy(*reading.y, h);
        std::vector<Point> ring;
        for (int i = 0; i <= RING_SEGMENTS; ++i) {
            const double angle = 2 * std::numbers::pi * i / RING_SEGMENTS;
            ring.push_back(
                {x + TRACE_RING_RADIUS * std::cos(angle), y + TRACE_RING_RADIUS * std::sin(angle)});
        }
        list.add_polyline(ring, TRACE_HALO, 5.0);
        list.add_polyline(ring, TRACE_RING, 2.0);
    }
    const bool right = x < w / 2;
    const bool below = y < h / 2;
    TextAnchor anchor = TextAnchor::TopLeft;
    if (right) {
        anchor = below ? TextAnchor::TopLeft : TextAnchor::BottomLeft;
    } else {
        anchor = below ? TextAnchor::TopRight : TextAnchor::BottomRight;
    }
    const Point at{x + (right ? READOUT_OFFSET : -READOUT_OFFSET),
                   y + (below ? READOUT_OFFSET : -READOUT_OFFSET)};
    list.add_text(
        Text{at, reading.text, TRACE_TEXT, anchor, Justify::Left, READOUT_FONT, READOUT_BOX});
    return list;
}

}  // namespace quadrix
