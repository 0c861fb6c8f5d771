// SPDX-License-Identifier: GPL-3.0-or-later

#include "graph/view_window.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "expr/curve.hpp"

namespace quadrix {

namespace {

// Samples with |y| at or above this do not count in a fit, so that a pole between the bounds
// does not flatten the picture.
constexpr double FIT_VALUE_LIMIT = 1e12;
constexpr double MIN_FIT_SPAN = 1e-06;
// The data fills at most this fraction of the window in each direction.
constexpr double FIT_FILL_FRACTION = 0.5;
constexpr double MIN_FIT_WIDTH = 2.0;
// Small canvases are fitted as if they were this large.
constexpr double FIT_CANVAS_MIN_WIDTH = 700.0;
constexpr double FIT_CANVAS_MIN_HEIGHT = 480.0;
constexpr double SCALE_1TO1_MIN_CANVAS = 20.0;

struct AxisRange {
    double lo;
    double hi;
};

AxisRange clamp_axis(AxisRange axis) {
    // Halving before adding keeps two huge edges from overflowing.
    double centre = axis.lo / 2 + axis.hi / 2;
    double span = axis.hi - axis.lo;
    if (std::isnan(centre) || std::isnan(span)) return {-4.0, 4.0};
    const auto min_span = [](double c) { return MIN_RELATIVE_SPAN * std::max(std::fabs(c), 1.0); };
    if (std::fabs(centre) <= MAX_CENTRE && span <= MAX_SPAN && span >= min_span(centre)) {
        return axis;
    }
    centre = std::clamp(centre, -MAX_CENTRE, MAX_CENTRE);
    span = std::clamp(span, min_span(centre), MAX_SPAN);
    return {centre - span / 2, centre + span / 2};
}

ViewWindow with_axes(AxisRange x, AxisRange y) {
    const AxisRange cx = clamp_axis(x);
    const AxisRange cy = clamp_axis(y);
    return {cx.lo, cx.hi, cy.lo, cy.hi};
}

AxisRange zoom_range(double lo, double hi, double factor) {
    const double centre = (lo + hi) / 2;
    const double half = (hi - lo) * factor / 2;
    return {centre - half, centre + half};
}

bool usable_factor(double factor) {
    return factor > 0.0 && std::isfinite(factor);
}

}  // namespace

double ViewWindow::world_x(double px, double w) const {
    return xmin + px / std::max(w, 1.0) * (xmax - xmin);
}

double ViewWindow::world_y(double py, double h) const {
    const double height = std::max(h, 1.0);
    return ymin + (height - py) / height * (ymax - ymin);
}

ViewWindow clamp_view(const ViewWindow& view) {
    return with_axes({view.xmin, view.xmax}, {view.ymin, view.ymax});
}

ViewWindow zoom(const ViewWindow& view, double factor) {
    if (!usable_factor(factor)) return view;
    return with_axes(zoom_range(view.xmin, view.xmax, factor),
                     zoom_range(view.ymin, view.ymax, factor));
}

ViewWindow zoom_axis(const ViewWindow& view, Axis axis, double factor) {
    if (!usable_factor(factor)) return view;
    if (axis == Axis::X) {
        return with_axes(zoom_range(view.xmin, view.xmax, factor), {view.ymin, view.ymax});
    }
    return with_axes({view.xmin, view.xmax}, zoom_range(view.ymin, view.ymax, factor));
}

ViewWindow do_pan(const PanAnchor& anchor, int pointer_x, int pointer_y, double canvas_width,
                  double canvas_height) {
    const ViewWindow& v = anchor.view;
    const double w = std::max(canvas_width, 1.0);
    const double h = std::max(canvas_height, 1.0);
    const double dx = static_cast<double>(pointer_x - anchor.pointer_x) * (v.xmax - v.xmin) / w;
    const double dy = static_cast<double>(pointer_y - anchor.pointer_y) * (v.ymax - v.ymin) / h;
    return with_axes({v.xmin - dx, v.xmax - dx}, {v.ymin + dy, v.ymax + dy});
}

ViewWindow pan_tenth(const ViewWindow& view, int right, int up) {
    // On a canvas ten units wide and high a unit is exactly a tenth, whatever the canvas's
    // size in pixels; the picture follows the pointer, so showing larger x means a drag left.
    constexpr double TENTHS = 10.0;
    return do_pan(PanAnchor{0, 0, view}, -right, up, TENTHS, TENTHS);
}

std::optional<ViewWindow> scale_1to1(const ViewWindow& view, double canvas_width,
                                     double canvas_height, bool f_compiled) {
    if (!f_compiled || canvas_width < SCALE_1TO1_MIN_CANVAS ||
        canvas_height < SCALE_1TO1_MIN_CANVAS || view.xmax - view.xmin <= 0) {
        return std::nullopt;
    }
    const double pixels_per_unit = canvas_width / (view.xmax - view.xmin);
    const double cy = (view.ymin + view.ymax) / 2;
    const double span = canvas_height / pixels_per_unit;
    return with_axes({view.xmin, view.xmax}, {cy - span / 2, cy + span / 2});
}

ViewWindow fit_bounds(const Curve& f, const Curve* g, double a, double b, double canvas_width,
                      double canvas_height) {
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    const double x_span = std::max(hi - lo, MIN_FIT_SPAN);

    constexpr std::size_t n = FIT_SAMPLE_COUNT;
    std::vector<double> xs(n);
    for (std::size_t i = 0; i < n; ++i) {
        xs[i] = lo + (hi - lo) * static_cast<double>(i) / static_cast<double>(n - 1);
    }
    std::vector<Evaluation> out(n);
    std::vector<double> ys;
    ys.reserve(g ? 2 * n : n);
    const auto keep_values = [&] {
        for (const Evaluation& e : out) {
            if (e.ok() && std::isfinite(e.value) && std::fabs(e.value) < FIT_VALUE_LIMIT) {
                ys.push_back(e.value);
            }
        }
    };
    // All of f, then all of g: only order statistics of the list are used, so the order in
    // which values are appended does not matter.
    f.eval_many(xs, out);
    keep_values();
    if (g) {
        g->eval_many(xs, out);
        keep_values();
    }

    double ylo = -1.0;
    double yhi = 1.0;
    if (!ys.empty()) {
        const std::size_t last = ys.size() - 1;
        const auto low_index = static_cast<std::size_t>(0.005 * static_cast<double>(last));
        const auto high_index = static_cast<std::size_t>(0.995 * static_cast<double>(last));
        const auto low_it = ys.begin() + static_cast<std::ptrdiff_t>(low_index);
        const auto high_it = ys.begin() + static_cast<std::ptrdiff_t>(high_index);
        // Partial selection gives the same two values as a full sort, at a fraction of the
        // cost; the second pass reorders from low_it on, so the first value is read before it.
        std::nth_element(ys.begin(), low_it, ys.end());
        ylo = std::min(0.0, *low_it);
        std::nth_element(low_it, high_it, ys.end());
        yhi = std::max(0.0, *high_it);
        if (yhi <= ylo) {
            ylo = -0.5;
            yhi = 0.5;
        }
    }

    const double w = std::max(canvas_width, FIT_CANVAS_MIN_WIDTH);
    const double h = std::max(canvas_height, FIT_CANVAS_MIN_HEIGHT);
    const double y_span = std::max(yhi - ylo, MIN_FIT_SPAN);
    const double x_extent =
        std::max({x_span / FIT_FILL_FRACTION, y_span * w / h / FIT_FILL_FRACTION, MIN_FIT_WIDTH});
    const double y_extent = x_extent * h / w;
    const double cx = (lo + hi) / 2;
    const double cy = (ylo + yhi) / 2;
    return with_axes({cx - x_extent / 2, cx + x_extent / 2},
                     {cy - y_extent / 2, cy + y_extent / 2});
}

std::optional<ViewWindow> reset_view(const Curve* f, const Curve* g, bool area_set, double a,
                                     double b, double canvas_width, double canvas_height) {
    if (!f) return std::nullopt;
    if (!area_set) return ViewWindow{};
    return fit_bounds(*f, g, a, b, canvas_width, canvas_height);
}

}  // namespace quadrix
