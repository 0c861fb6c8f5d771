// SPDX-License-Identifier: GPL-3.0-or-later

#include "graph/plot.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <variant>

#include "expr/vector_state.hpp"
#include "graph/grid_layout.hpp"
#include "numeric/crossings.hpp"
#include "numeric/task_group.hpp"

namespace quadrix {

namespace {

constexpr Color F_CURVE_COLOR = Color::hex(F_COLOR);
constexpr Color G_CURVE_COLOR = Color::hex(G_COLOR);
constexpr Color SELECT_A = Color::hex(SELECT_A_COLOR);
constexpr Color SELECT_B = Color::hex(SELECT_B_COLOR);
constexpr Color FILL_BLUE = Color::hex("#1c3fd6");
constexpr Color SELECTED_POINT_OUTLINE = Color::hex("#333333");

constexpr double CURVE_WIDTH = 3.0;
constexpr double ORDER_WIDTH = 2.0;
constexpr double FILL_STROKE_WIDTH = 2.0;
constexpr double HIGHLIGHT_WIDTH = 1.0;
constexpr Dash INTEGRAL_DASH{5.0, 3.0};

// Curve samples: 4 per pixel of width, within these bounds, so a redraw stays interactive.
constexpr std::size_t CURVE_SAMPLES_PER_PIXEL = 4;
constexpr std::size_t MIN_CURVE_SAMPLES = 4000;
constexpr std::size_t MAX_CURVE_SAMPLES = 12000;
// Shading strokes: one per pixel of width, within these bounds.
constexpr std::size_t MIN_FILL_STROKES = 900;
constexpr std::size_t MAX_FILL_STROKES = 1800;

// Canvas y is clamped into [-3h, 4h], far enough outside that a clamped line still leaves the
// canvas at the right slope, near enough that the painter never sees huge coordinates.
constexpr double CLAMP_ABOVE_HEIGHTS = 3.0;
constexpr double CLAMP_BELOW_HEIGHTS = 4.0;
// Neighbouring samples further apart than this many canvas heights are a jump (a pole or a
// step), not a steep stretch, and the curve breaks there.
constexpr double JUMP_HEIGHTS = 6.0;

struct MarkerStyle {
    Color fill;
    Color outline;
    double width;
};

constexpr MarkerStyle X_ZERO_STYLE{Color::hex("#49d126"), Color::hex("#2f8a16"), 1};
constexpr MarkerStyle Y_ZERO_STYLE{Color::hex("#a0714a"), Color::hex("#6b4423"), 1};
constexpr MarkerStyle SLOPE_ZERO_STYLE{Color::hex("#00b300"), Color::hex("#006600"), 1};
constexpr MarkerStyle G_POINT_STYLE{Color::hex("#80ff80"), Color::hex("#008000"), 1};
constexpr MarkerStyle CROSSING_STYLE{Color::hex("#c9184f"), Color::hex("#7a0e30"), 2};
constexpr MarkerStyle TOUCHING_STYLE{Color::hex("#0ea5a5"), Color::hex("#065f5f"), 2};
constexpr MarkerStyle SLOPE_ONE_STYLE{Color::hex("#17becf"), Color::hex("#0e7c85"), 1};
constexpr MarkerStyle SLOPE_MINUS_ONE_STYLE{Color::hex("#e377c2"), Color::hex("#a03d84"), 1};
constexpr MarkerStyle MEETING_STYLE{Color::hex("#a0714a"), Color::hex("#6b4423"), 2};

constexpr double POINT_RADIUS = 5.0;
constexpr double G_POINT_RADIUS = 4.0;
constexpr double CROSSING_RADIUS = 6.0;
constexpr double TOUCHING_RADIUS = 7.0;
constexpr double SINGLE_ORDER_MEETING_RADIUS = 6.0;
constexpr double TRIANGLE_RADIUS = 7.0;
constexpr double SQUARE_RADIUS = 5.0;

// f's special points are coloured by kind; a kind without a colour is not drawn.
const MarkerStyle* f_point_style(std::string_view kind) {
    if (kind == "x = 0") return &X_ZERO_STYLE;
    if (kind == "y = 0") return &Y_ZERO_STYLE;
    if (kind == "slope = 0") return &SLOPE_ZERO_STYLE;
    return nullptr;
}

const MarkerStyle* d1_point_style(std::string_view kind) {
    if (kind == "y = 0") return &Y_ZERO_STYLE;
    if (kind == "slope = 1") return &SLOPE_ONE_STYLE;
    if (kind == "slope = -1") return &SLOPE_MINUS_ONE_STYLE;
    return nullptr;
}

// The constant 0, the lower edge of the area under f.
class ZeroCurve final : public Curve {
  public:
    Evaluation eval(double) const noexcept override { return Evaluation{0.0, {}}; }
    void eval_many(std::span<const double> xs, std::span<Evaluation> out) const noexcept override {
        std::fill_n(out.begin(), xs.size(), Evaluation{0.0, {}});
    }
};

// Builds one plot into a display list, layer by layer, as build_plot calls for them.
class PlotBuilder {
  public:
    PlotBuilder(const PlotInput& in, DisplayList& list)
        : in_(in), list_(list), w_(in.width), h_(in.height) {}

    void grid();
    void order_curve(std::size_t index, const OrderSeries& series);
    /// Draws fn across the view; gives the range of items it added.
    std::pair<std::size_t, std::size_t> curve(const Curve& fn, Color color, double width);
    /// Draws again, in another style, the polylines of a curve drawn before.
    void curve_again(std::pair<std::size_t, std::size_t> items, Color color, double width);
    void shading(const Curve& lower, const Curve& upper);

    void circle(double x, double y, double r, const MarkerStyle& style);
    void diamond(double x, double y, double r, const MarkerStyle& style);
    void triangle(double x, double y, const MarkerStyle& style);
    void square(double x, double y, Color fill, Color outline);

    bool in_view(double x, double y) const {
        const ViewWindow& v = in_.view;
        return v.xmin <= x && x <= v.xmax && v.ymin <= y && y <= v.ymax;
    }

  private:
    double clamp_y(double raw) const {
        return std::clamp(raw, -CLAMP_ABOVE_HEIGHTS * h_, CLAMP_BELOW_HEIGHTS * h_);
    }

    // x_i = lo + (hi - lo) * i / max(n - 1, 1) for i = 0 ... n - 1, into scratch_.xs.
    void sample_grid(double lo, double hi, std::size_t n);

    const PlotInput& in_;
    DisplayList& list_;
    double w_;
    double h_;
    // The sampling buffers, tens of thousands of values, outlive the builder: a redraw per
    // drag motion would otherwise fetch them fresh from the system every time.
    struct Scratch {
        std::vector<double> xs;
        std::vector<Evaluation> values;
        std::vector<Evaluation> more_values;
        std::vector<Point> points;
    };
    static Scratch& scratch() {
        static thread_local Scratch buffers;
        return buffers;
    }

    Scratch& scratch_ = scratch();
};

void PlotBuilder::grid() {
    const Font label_font{std::string(LABEL_FONT_FAMILY), LABEL_FONT_POINTS, false};
    const Color label_color = Color::hex(LABEL_COLOR);
    for (GridItem& item : grid_layout(in_.view, w_, h_, in_.trig)) {
        if (const GridLine* line = std::get_if<GridLine>(&item)) {
            list_.add_line({line->x1, line->y1}, {line->x2, line->y2}, Color::hex(line->color),
                           line->width);
        } else {
            TickLabel& label = std::get<TickLabel>(item);
            list_.add_text(Text{{label.x, label.y},
                                std::move(label.text),
                                label_color,
                                TextAnchor::TopLeft,
                                Justify::Left,
                                label_font,
                                std::nullopt});
        }
    }
}

void PlotBuilder::order_curve(std::size_t index, const OrderSeries& series) {
    const OrderPoints samples = series.points_at(index);
    const bool integral = ORDER_KEYS[index].front() == 'i';
    const auto flush = [&] {
        if (!scratch_.points.empty())
            list_.add_polyline(scratch_.points, Color::hex(ORDER_COLORS[index]), ORDER_WIDTH,
                               integral ? std::optional<Dash>(INTEGRAL_DASH) : std::nullopt);
        scratch_.points.clear();
    };
    scratch_.points.clear();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double y = in_.view.sy(samples.y[i], h_);
        // A NaN value is a point where the order does not exist: the line breaks there.
        if (std::isnan(y)) {
            flush();
            continue;
        }
        scratch_.points.push_back({in_.view.sx(samples.x[i], w_), clamp_y(y)});
    }
    flush();
}

void PlotBuilder::sample_grid(double lo, double hi, std::size_t n) {
    scratch_.xs.resize(n);
    const double last = static_cast<double>(std::max<std::size_t>(n - 1, 1));
    for (std::size_t i = 0; i < n; ++i)
        scratch_.xs[i] = lo + (hi - lo) * static_cast<double>(i) / last;
}

std::pair<std::size_t, std::size_t> PlotBuilder::curve(const Curve& fn, Color color, double width) {
    const std::size_t first_item = list_.items().size();
    const std::size_t n = std::min(
        std::max(CURVE_SAMPLES_PER_PIXEL * static_cast<std::size_t>(in_.width), MIN_CURVE_SAMPLES),
        MAX_CURVE_SAMPLES);
    sample_grid(in_.view.xmin, in_.view.xmax, n);
    scratch_.values.resize(n);
    fn.eval_many(scratch_.xs, scratch_.values);

    scratch_.points.clear();
    std::size_t segment_start = 0;
    const auto close_segment = [&] {
        const std::span<const Point> segment(scratch_.points.data() + segment_start,
                                             scratch_.points.size() - segment_start);
        list_.add_polyline(segment, color, width);  // a lone point adds nothing
        segment_start = scratch_.points.size();
    };
    const double jump = JUMP_HEIGHTS * h_;
    bool have_previous = false;
    double previous_raw_y = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Evaluation& e = scratch_.values[i];
        if (!e.ok() || !std::isfinite(e.value)) {
            close_segment();
            have_previous = false;
            continue;
        }
        const double raw_y = in_.view.sy(e.value, h_);
        // The jump test reads the unclamped y: a curve that leaves far above and comes back
        // far below breaks, however the clamp draws the two ends.
        if (have_previous && std::fabs(raw_y - previous_raw_y) > jump) close_segment();
        scratch_.points.push_back({in_.view.sx(scratch_.xs[i], w_), clamp_y(raw_y)});
        previous_raw_y = raw_y;
        have_previous = true;
    }
    close_segment();
    return {first_item, list_.items().size()};
}

void PlotBuilder::curve_again(std::pair<std::size_t, std::size_t> items, Color color,
                              double width) {
    for (std::size_t i = items.first; i < items.second; ++i)
        list_.add_polyline_through(std::get<Polyline>(list_.items()[i]), color, width);
}

void PlotBuilder::shading(const Curve& lower, const Curve& upper) {
    const std::size_t n =
        std::min(std::max(static_cast<std::size_t>(in_.width), MIN_FILL_STROKES), MAX_FILL_STROKES);
    const double lo = std::min(in_.a, in_.b);
    const double hi = std::max(in_.a, in_.b);
    sample_grid(lo, hi, n);
    scratch_.values.resize(n);
    scratch_.more_values.resize(n);
    lower.eval_many(scratch_.xs, scratch_.values);
    upper.eval_many(scratch_.xs, scratch_.more_values);
    for (std::size_t i = 0; i < n; ++i) {
        const Evaluation& bottom = scratch_.values[i];
        const Evaluation& top = scratch_.more_values[i];
        if (!bottom.ok() || !top.ok()) continue;
        const double x = in_.view.sx(scratch_.xs[i], w_);
        const double y1 = in_.view.sy(bottom.value, h_);
        const double y2 = in_.view.sy(top.value, h_);
        // A stroke with a NaN or infinite end has no extent that could be painted.
        if (!std::isfinite(x) || !std::isfinite(y1) || !std::isfinite(y2)) continue;
        list_.add_line({x, y1}, {x, y2}, FILL_BLUE, FILL_STROKE_WIDTH, std::nullopt, true);
    }
}

void PlotBuilder::circle(double x, double y, double r, const MarkerStyle& style) {
    const double cx = in_.view.sx(x, w_);
    const double cy = in_.view.sy(y, h_);
    list_.add_oval({cx - r, cy - r, cx + r, cy + r}, style.fill, style.outline, style.width);
}

void PlotBuilder::diamond(double x, double y, double r, const MarkerStyle& style) {
    const double cx = in_.view.sx(x, w_);
    const double cy = in_.view.sy(y, h_);
    const Point corners[] = {{cx, cy - r}, {cx + r, cy}, {cx, cy + r}, {cx - r, cy}};
    list_.add_polygon(corners, style.fill, style.outline, style.width);
}

void PlotBuilder::triangle(double x, double y, const MarkerStyle& style) {
    const double cx = in_.view.sx(x, w_);
    const double cy = in_.view.sy(y, h_);
    const double r = TRIANGLE_RADIUS;
    const Point corners[] = {{cx, cy - r}, {cx + r, cy + r}, {cx - r, cy + r}};
    list_.add_polygon(corners, style.fill, style.outline, style.width);
}

void PlotBuilder::square(double x, double y, Color fill, Color outline) {
    const double cx = in_.view.sx(x, w_);
    const double cy = in_.view.sy(y, h_);
    const double r = SQUARE_RADIUS;
    list_.add_rectangle({cx - r, cy - r, cx + r, cy + r}, fill, outline);
}

// Room for the whole picture, so that the list is not moved while it grows.
void reserve_for(const PlotInput& in, DisplayList& list) {
    const auto width = static_cast<std::size_t>(in.width);
    const std::size_t curve_points =
        std::min(std::max(CURVE_SAMPLES_PER_PIXEL * width, MIN_CURVE_SAMPLES), MAX_CURVE_SAMPLES);
    const std::size_t strokes = std::min(std::max(width, MIN_FILL_STROKES), MAX_FILL_STROKES);
    const auto active_orders =
        static_cast<std::size_t>(std::count(in.orders.begin(), in.orders.end(), true));
    // The order series has 1600 samples, all of them in view when the view holds 0.
    constexpr std::size_t ORDER_POINTS = 1600;
    const std::size_t markers = in.points.size() + in.points_g.size() + in.intersections.size() +
                                in.touching_points.size() + in.picker_connections.size() +
                                in.picker_touching.size() + in.picker_a_points.size() +
                                in.picker_b_points.size();
    constexpr std::size_t GRID_AND_SPARE = 256;
    list.reserve(strokes + markers + GRID_AND_SPARE,
                 2 * curve_points + active_orders * ORDER_POINTS + 2 * strokes + 4 * markers +
                     GRID_AND_SPARE);
}

// The curve of a key as the picture shows it: an integral order is its drawn line, the
// series' samples joined, which costs a lookup per point where the exact curve costs a cell
// of quadrature; everything else as curve_value_fn gives it.
std::shared_ptr<const Curve> drawn_curve(std::optional<std::string_view> key, const Curve& f,
                                         const Curve* g,
                                         const std::shared_ptr<const OrderSeries>& series) {
    if (key && order_index(*key) >= MAX_ORDER)
        return std::make_shared<InterpolatedCurve>(order_value_fn(series, *key));
    return curve_value_fn(key, &f, g, series);
}

}  // namespace

Plot build_plot(const PlotInput& in, DisplayList recycled) {
    Plot plot;
    plot.list = std::move(recycled);
    plot.list.clear();
    if (in.f == nullptr) return plot;
    if (in.width < MIN_PLOT_SIZE || in.height < MIN_PLOT_SIZE) {
        plot.outcome = PlotOutcome::Cleared;
        return plot;
    }
    plot.outcome = PlotOutcome::Drawn;
    // The grid's logarithms and powers come from the math library too.
    clear_upper_vector_state();

    const Curve& f = *in.f;
    const Curve* const g = in.show_g ? in.g : nullptr;
    const ViewWindow& view = in.view;
    reserve_for(in, plot.list);
    PlotBuilder draw(in, plot.list);

    draw.grid();

    // Orders.
    std::size_t active_count = 0;
    std::size_t single_index = 0;
    for (std::size_t i = 0; i < in.orders.size(); ++i) {
        if (!in.orders[i]) continue;
        ++active_count;
        single_index = i;
    }
    std::shared_ptr<const OrderSeries> series = in.last_order_series;
    if (active_count > 0) {
        // The markers on f' are found on a helper while the series is worked out here. The
        // analysis takes f's points as a vector; only a few dozen are ever copied.
        std::vector<AnalysisPoint> markers;
        const std::vector<AnalysisPoint> f_points =
            in.orders[0] ? std::vector<AnalysisPoint>(in.points.begin(), in.points.end())
                         : std::vector<AnalysisPoint>();
        TaskGroup helper;  // after what its task uses, so that it waits before they go
        if (in.orders[0]) {
            helper.run(
                [&] { markers = analyze_derivative_curve(&f, f_points, view.xmin, view.xmax); });
        }
        series = std::make_shared<const OrderSeries>(
            compute_order_series(f, view.xmin, view.xmax, in.constants, ORDER_GRID_POINTS));
        plot.order_series = series;
        if (active_count == 1) {
            const std::string_view key = ORDER_KEYS[single_index];
            plot.single_order_key = CurveKey(key);
            const std::shared_ptr<const Curve> order = curve_value_fn(key, &f, g, series);
            // Scanned on the orders' own grid: a derivative is a Taylor series at every sample,
            // and the crossings found are narrowed on the exact curves anyway.
            plot.single_order_vs_f_points =
                find_generic_intersections(*order, f, view.xmin, view.xmax, ORDER_GRID_POINTS);
        }
        for (std::size_t i = 0; i < in.orders.size(); ++i) {
            if (in.orders[i]) draw.order_curve(i, *series);
        }
        helper.wait();
        if (in.orders[0]) {
            for (const AnalysisPoint& p : markers) {
                const MarkerStyle* style = d1_point_style(p.kind);
                if (style != nullptr && draw.in_view(p.x, p.y))
                    draw.circle(p.x, p.y, POINT_RADIUS, *style);
            }
            plot.d1_analysis_points = std::move(markers);
        }
        for (const CrossingPoint& p : plot.single_order_vs_f_points) {
            if (draw.in_view(p.x, p.y))
                draw.diamond(p.x, p.y, SINGLE_ORDER_MEETING_RADIUS, MEETING_STYLE);
        }
    }

    // Shaded area: the last A/B pair rules whenever there is one, even when one of its curves
    // is missing now, so a stale f-against-0 shading never stands in for it.
    if (in.last_ab_set) {
        const auto lower = drawn_curve(in.last_ab_a_key, f, g, series);
        const auto upper = drawn_curve(in.last_ab_b_key, f, g, series);
        if (lower && upper) draw.shading(*lower, *upper);
    } else if (in.shade_f_and_g && g != nullptr) {
        draw.shading(f, *g);
    } else if (in.area_set) {
        draw.shading(f, ZeroCurve());
    }

    std::pair<std::size_t, std::size_t> g_items;
    if (g != nullptr) g_items = draw.curve(*g, G_CURVE_COLOR, CURVE_WIDTH);
    const std::pair<std::size_t, std::size_t> f_items = draw.curve(f, F_CURVE_COLOR, CURVE_WIDTH);

    for (const AnalysisPoint& p : in.points) {
        const MarkerStyle* style = f_point_style(p.kind);
        if (style != nullptr && draw.in_view(p.x, p.y)) draw.circle(p.x, p.y, POINT_RADIUS, *style);
    }
    if (g != nullptr) {
        for (const AnalysisPoint& p : in.points_g) {
            if (draw.in_view(p.x, p.y)) draw.circle(p.x, p.y, G_POINT_RADIUS, G_POINT_STYLE);
        }
        for (const CrossingPoint& p : in.intersections) {
            if (draw.in_view(p.x, p.y)) draw.circle(p.x, p.y, CROSSING_RADIUS, CROSSING_STYLE);
        }
        for (const CrossingPoint& p : in.touching_points) {
            if (draw.in_view(p.x, p.y)) draw.diamond(p.x, p.y, TOUCHING_RADIUS, TOUCHING_STYLE);
        }
    }

    // The picked curves are drawn thin over their own thick line. Sampling f or g again would
    // give the very polylines just drawn, so those are drawn again instead.
    const auto highlight = [&](std::optional<std::string_view> key, Color color) {
        const auto curve = drawn_curve(key, f, g, series);
        if (!curve) return;
        if (curve.get() == &f) {
            draw.curve_again(f_items, color, HIGHLIGHT_WIDTH);
        } else if (curve.get() == g) {
            draw.curve_again(g_items, color, HIGHLIGHT_WIDTH);
        } else {
            draw.curve(*curve, color, HIGHLIGHT_WIDTH);
        }
    };
    if (in.select_a || in.select_b) {
        highlight(in.select_a, SELECT_A);
        highlight(in.select_b, SELECT_B);
    }

    if (in.select_a && in.select_b) {
        for (const CrossingPoint& p : in.picker_connections) {
            if (draw.in_view(p.x, p.y)) draw.diamond(p.x, p.y, TOUCHING_RADIUS, MEETING_STYLE);
        }
        for (const CrossingPoint& p : in.picker_touching) {
            if (draw.in_view(p.x, p.y)) draw.triangle(p.x, p.y, TOUCHING_STYLE);
        }
        const auto own_points = [&](std::span<const AnalysisPoint> points, Color fill) {
            const MarkerStyle style{fill, SELECTED_POINT_OUTLINE, 1};
            for (const AnalysisPoint& p : points) {
                if (!draw.in_view(p.x, p.y)) continue;
                if (p.kind == "y = 0") {
                    draw.circle(p.x, p.y, POINT_RADIUS, style);
                } else if (p.kind == "slope = 0") {
                    draw.square(p.x, p.y, fill, SELECTED_POINT_OUTLINE);
                }
            }
        };
        own_points(in.picker_a_points, SELECT_A);
        own_points(in.picker_b_points, SELECT_B);
    }
    return plot;
}

}  // namespace quadrix
