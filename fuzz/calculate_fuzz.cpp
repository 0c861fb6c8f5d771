// SPDX-License-Identifier: GPL-3.0-or-later

// A Calculate (or Graph Only) on arbitrary input and everything the window computes after it,
// run without the window: the fit, the areas, the analysis of f and g, their crossings and
// touchings, the order series with the f' markers and the single order's meetings, the display
// list, the legend, the A/B areas with the picked pair's points, the results panel, the grid,
// a few navigation steps that each redraw, and the points dialog with its balanced search. The
// session calls the core as the window's handlers do, in the same order and with the same
// arguments, so what it reaches a user can reach. Every result is checked as it is made (see
// checks.hpp); a crash, a sanitizer report, a broken check or a slow input is a finding.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "expr/compiler.hpp"
#include "expr/curve_function.hpp"
#include "expr/evaluation_error.hpp"
#include "fuzz/calculate_input.hpp"
#include "fuzz/checks.hpp"
#include "graph/grid_layout.hpp"
#include "graph/legend_model.hpp"
#include "graph/plot.hpp"
#include "graph/view_window.hpp"
#include "numeric/crossings.hpp"
#include "numeric/curve_keys.hpp"
#include "numeric/curve_ops.hpp"
#include "numeric/orders.hpp"
#include "numeric/point_analysis.hpp"
#include "numeric/quadrature.hpp"
#include "results/balanced_points.hpp"
#include "results/points_document.hpp"
#include "results/results_document.hpp"
#include "text/number_format.hpp"

namespace quadrix::fuzz {

namespace {

// The window's own settings.
constexpr double BLANK_A = -5.0;
constexpr double BLANK_B = 5.0;
const ViewWindow GRAPH_ONLY_VIEW{-4.0, 4.0, -4.0, 4.0};

std::string trimmed(std::string_view text) {
    constexpr std::string_view WHITE_SPACE = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(WHITE_SPACE);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(WHITE_SPACE) - first + 1));
}

std::optional<CurveKey> picked_key(std::uint8_t choice) {
    if (choice == 0) return std::nullopt;
    if (choice == 1) return "f";
    if (choice == 2) return "g";
    return CurveKey(ORDER_KEYS[choice - 3]);
}

CurveKey calculator_key(std::uint8_t choice) {
    return choice == 0 ? "f" : choice == 1 ? "g" : CurveKey(ORDER_KEYS[choice - 2]);
}

std::string curve_display_name(const std::optional<CurveKey>& key) {
    if (!key) return "(none)";
    if (*key == "f") return "f(x)";
    if (*key == "g") return "g(x)";
    const int index = order_index(*key);
    return index >= 0 ? ORDER_LABELS[static_cast<std::size_t>(index)] : *key;
}

using Areas = SignedAndAbsoluteArea;

Areas areas_between(const Curve& p, const Curve& q, double a, double b) {
    const DifferenceCurve d(p, q);
    Areas areas = integrate_areas(d, a, b);
    check_area(areas.signed_area);
    check_area(areas.abs_area);
    return areas;
}

// The window's state and the handlers that change it, cut down to what the core computes.
class Session {
  public:
    explicit Session(const CalculateInput& input) : input_(input) {
        a_text_ = input.a;
        b_text_ = input.b;
        width_ = input.width == 0 ? DEFAULT_WIDTH : input.width;
        height_ = input.height == 0 ? DEFAULT_HEIGHT : input.height;
        constants_ = get_integration_constants(input.constants);
        show_g_ = input.show_g;
        shade_f_and_g_ = input.shade_f_and_g;
        orders_ = input.orders;
        calculator_a_ = calculator_key(input.calculator_a);
        calculator_b_ = calculator_key(input.calculator_b);
    }

    void run() {
        // Choices made before the Calculate, as the drop-downs make them: a curve that is not
        // shown is switched on, g only when it has a text.
        for (const CurveKey& key : {calculator_a_, calculator_b_})
            show_curve(key);
        const auto pick = [this](std::uint8_t choice, std::optional<CurveKey>& side) {
            const std::optional<CurveKey> key = picked_key(choice);
            if (!key || show_curve(*key)) side = key;
        };
        pick(input_.select_a, select_a_);
        pick(input_.select_b, select_b_);
        if (!run_pipeline(!input_.graph_only)) return;

        // The grid of any view at all: an unusable one gives no items.
        check_grid(grid_layout(input_.view, width_, height_, trig()), input_.view);
        if (input_.go_to_view) {
            set_view(input_.view);
            on_toggle_change();
        }
        for (const CalculateInput::Navigation& step : input_.navigation)
            navigate(step);
        open_points_dialog();
    }

  private:
    // --- The pipelines ---

    bool run_pipeline(bool calc_mode) {
        try {
            const std::string expr = trimmed(input_.f);
            CurveFunction f = compile_fn(expr);
            auto [g, g_text] = compile_g_text();
            double a = BLANK_A;
            double b = BLANK_B;
            if (calc_mode || !trimmed(a_text_).empty()) a = parse_num(a_text_);
            if (calc_mode || !trimmed(b_text_).empty()) b = parse_num(b_text_);

            expr_ = expr;
            f_ = std::move(f);
            g_ = std::move(g);
            expr_g_ = std::move(g_text);
            a_ = a;
            b_ = b;
            area_a_text_ = a_text_;
            area_b_text_ = b_text_;
            if (calc_mode) {
                view_ = fit_bounds(*f_, g_ ? &*g_ : nullptr, a, b, width_, height_);
                check_view(view_);
                SignedAndAbsoluteArea areas = integrate_areas(*f_, a, b);
                area_ = std::move(areas.signed_area);
                abs_area_ = std::move(areas.abs_area);
                check_area(*area_);
                check_area(*abs_area_);
            } else {
                view_ = GRAPH_ONLY_VIEW;
                area_.reset();
                abs_area_.reset();
            }
            points_ = analyze(*f_, view_.xmin, view_.xmax, view_.ymin, view_.ymax);
            check_analysis(points_, view_.xmin, view_.xmax);
            find_g_points();
            check_curves();
            redraw_everything(calc_mode);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    std::pair<std::optional<CurveFunction>, std::string> compile_g_text() {
        const std::string text = trimmed(input_.g);
        if (text.empty() || !show_g_) return {};
        try {
            return {compile_fn(text), text};
        } catch (const EvaluationError&) {
            show_g_ = false;
            return {std::nullopt, text};
        }
    }

    void find_g_points() {
        if (f_ && g_) {
            const ViewWindow& v = view_;
            points_g_ = analyze(*g_, v.xmin, v.xmax, v.ymin, v.ymax);
            check_analysis(points_g_, v.xmin, v.xmax);
            intersections_ = find_intersections(*f_, &*g_, v.xmin, v.xmax);
            check_crossings(intersections_, v.xmin, v.xmax);
            touching_points_ =
                find_touching_points(*f_, &*g_, v.xmin, v.xmax, intersections_, v.ymin, v.ymax);
            check_crossings(touching_points_, v.xmin, v.xmax);
        } else {
            points_g_.clear();
            intersections_.clear();
            touching_points_.clear();
        }
    }

    void redraw_everything(bool calc_mode) {
        refresh_legend();
        draw();
        calculate_calculator_area();
        recompute_area_between_selected();
        if (select_a_ && select_b_) draw();
        if (f_) show_right_panel(calc_mode);
    }

    void on_toggle_change() {
        if (f_) {
            auto [g, g_text] = compile_g_text();
            g_ = std::move(g);
            expr_g_ = std::move(g_text);
            find_g_points();
        }
        const auto still_shown = [this](const std::optional<CurveKey>& key) {
            return !key || *key == "f" || curve_key_active(*key);
        };
        if (!still_shown(select_a_)) select_a_.reset();
        if (!still_shown(select_b_)) select_b_.reset();
        redraw_everything(last_calc_mode_.value_or(true));
    }

    // "Use f ∩ g points as a, b": the outermost crossings become the bounds of a Calculate.
    void use_crossings() {
        if (!f_ || !g_ || intersections_.size() < 2) return;
        const auto [lowest, highest] = std::minmax_element(
            intersections_.begin(), intersections_.end(),
            [](const CrossingPoint& l, const CrossingPoint& r) { return l.x < r.x; });
        a_text_ = format_16_digits(lowest->x);
        b_text_ = format_16_digits(highest->x);
        select_a_ = "f";
        select_b_ = "g";
        run_pipeline(true);
    }

    // --- Curves ---

    // Where the curves are compared in bulk and point by point: the input's own four doubles
    // (any value at all), the bounds, 0, a grid across the view and the points found there.
    std::vector<double> probe_points() const {
        std::vector<double> xs = {input_.view.xmin,
                                  input_.view.xmax,
                                  input_.view.ymin,
                                  input_.view.ymax,
                                  a_,
                                  b_,
                                  0.0,
                                  -0.0};
        constexpr std::size_t GRID = 300;  // more than one block of a bulk evaluation
        for (std::size_t i = 0; i <= GRID; ++i)
            xs.push_back(grid_point(view_.xmin, view_.xmax, i, GRID));
        constexpr std::size_t FOUND = 32;
        for (std::size_t i = 0; i < points_.size() && i < FOUND; ++i)
            xs.push_back(points_[i].x);
        for (std::size_t i = 0; i < intersections_.size() && i < FOUND; ++i)
            xs.push_back(intersections_[i].x);
        return xs;
    }

    void check_curves() const {
        const std::vector<double> xs = probe_points();
        check_bulk_agrees(*f_, xs);
        check_bulk_agrees(AbsCurve(*f_), xs);
        // The step the analysis takes its slopes with.
        const SlopeCurve slope(*f_, std::max(std::fabs(view_.xmax - view_.xmin) * 1e-5, 1e-7));
        check_bulk_agrees(slope, xs);
        if (g_) {
            check_bulk_agrees(*g_, xs);
            check_bulk_agrees(DifferenceCurve(*f_, *g_), xs);
        }
    }

    void check_orders(const std::shared_ptr<const OrderSeries>& series) const {
        const std::vector<double> xs = probe_points();
        for (std::size_t i = 0; i < ORDER_KEYS.size(); ++i) {
            if (!orders_[i]) continue;
            check_bulk_agrees(order_value_fn(series, ORDER_KEYS[i]), xs);
            // The exact derivative the picker integrates: Taylor series in bulk and one by one.
            if (i >= static_cast<std::size_t>(MAX_ORDER)) continue;
            if (const std::shared_ptr<const Curve> exact = curve_of(ORDER_KEYS[i]))
                check_bulk_agrees(*exact, xs);
        }
    }

    bool g_active() const { return g_.has_value() && show_g_; }

    bool curve_key_active(std::string_view key) const {
        if (key == "f") return f_.has_value();
        if (key == "g") return g_active();
        const int index = order_index(key);
        return index >= 0 && orders_[static_cast<std::size_t>(index)];
    }

    // Switches a curve on as choosing it in a drop-down does; false when it cannot be.
    bool show_curve(const CurveKey& key) {
        if (key == "g") {
            if (trimmed(input_.g).empty()) return false;
            show_g_ = true;
        } else if (const int index = order_index(key); index >= 0) {
            orders_[static_cast<std::size_t>(index)] = true;
        }
        return true;
    }

    std::shared_ptr<const Curve> curve_of(std::string_view key) const {
        return curve_value_fn(key, f_ ? &*f_ : nullptr, g_ ? &*g_ : nullptr, last_order_series_);
    }

    bool trig() const { return trig_mode(expr_, expr_g_, g_active()); }

    // --- The graph ---

    void draw() {
        PlotInput in;
        in.view = view_;
        in.width = width_;
        in.height = height_;
        in.trig = trig();
        in.f = f_ ? &*f_ : nullptr;
        in.g = g_ ? &*g_ : nullptr;
        in.show_g = show_g_;
        in.a = a_;
        in.b = b_;
        in.area_set = area_.has_value();
        in.shade_f_and_g = shade_f_and_g_;
        in.orders = orders_;
        in.constants = constants_;
        in.points = points_;
        in.points_g = points_g_;
        in.intersections = intersections_;
        in.touching_points = touching_points_;
        if (select_a_) in.select_a = *select_a_;
        if (select_b_) in.select_b = *select_b_;
        in.last_ab_set = last_ab_.has_value();
        if (last_ab_) {
            in.last_ab_a_key = last_ab_->a_key;
            in.last_ab_b_key = last_ab_->b_key;
        }
        in.picker_connections = picker_connections_;
        in.picker_touching = picker_touching_;
        in.picker_a_points = picker_a_points_;
        in.picker_b_points = picker_b_points_;
        in.last_order_series = last_order_series_;

        Plot plot = build_plot(in, std::move(recycled_list_));
        check_display_list(plot.list, width_, height_);
        recycled_list_ = std::move(plot.list);
        if (plot.outcome != PlotOutcome::Drawn) return;
        check_grid(grid_layout(view_, width_, height_, in.trig), view_);

        single_order_key_ = std::move(plot.single_order_key);
        single_order_vs_f_points_ = std::move(plot.single_order_vs_f_points);
        check_crossings(single_order_vs_f_points_, view_.xmin, view_.xmax);
        if (plot.order_series) {
            check_order_series(*plot.order_series, view_.xmin, view_.xmax);
            check_orders(plot.order_series);
            last_order_series_ = std::move(plot.order_series);
        }
        if (plot.d1_analysis_points) {
            check_derivative_markers(*plot.d1_analysis_points, points_, view_.xmin, view_.xmax);
        }
    }

    void refresh_legend() {
        LegendState legend;
        legend.g_shown = g_active();
        legend.orders_shown = orders_;
        legend.single_order_key = single_order_key_;
        legend.select_a = select_a_;
        legend.select_b = select_b_;
        check_legend(legend_entries(legend));
    }

    // --- Navigation ---

    void set_view(const ViewWindow& view) {
        view_ = clamp_view(view);
        check_view(view_);
        draw();
    }

    void navigate(const CalculateInput::Navigation& step) {
        using Step = CalculateInput::Step;
        switch (step.step) {
            case Step::None:
            case Step::Count:
                return;
            case Step::ZoomIn:
                set_view(zoom(view_, ZOOM_IN_FACTOR));
                return;
            case Step::ZoomOut:
                set_view(zoom(view_, ZOOM_OUT_FACTOR));
                return;
            case Step::Wheel:
                set_view(zoom(view_, wheel_zoom_factor(step.p)));
                return;
            case Step::AxisZoom:
                set_view(zoom_axis(view_, step.p % 2 == 0 ? Axis::X : Axis::Y,
                                   step.q % 2 == 0 ? ZOOM_IN_FACTOR : ZOOM_OUT_FACTOR));
                return;
            case Step::Pan: {
                const PanAnchor anchor{width_ / 2, height_ / 2, view_};
                set_view(do_pan(anchor, anchor.pointer_x + step.p, anchor.pointer_y + step.q,
                                width_, height_));
                return;
            }
            case Step::OneToOne:
                if (const auto view = scale_1to1(view_, width_, height_, f_.has_value()))
                    set_view(*view);
                return;
            case Step::ResetView:
                if (const auto view = reset_view(f_ ? &*f_ : nullptr, g_active() ? &*g_ : nullptr,
                                                 area_.has_value(), a_, b_, width_, height_)) {
                    set_view(*view);
                }
                return;
            case Step::Resize:
                width_ = static_cast<std::uint16_t>(step.p);
                height_ = static_cast<std::uint16_t>(step.q);
                draw();
                return;
            case Step::Toggle:
                on_toggle_change();
                return;
            case Step::UseCrossings:
                use_crossings();
                return;
        }
    }

    // --- Areas between two curves ---

    // The A/B calculator refreshed quietly, as after every pipeline and toggle.
    void calculate_calculator_area() {
        const auto p = curve_of(calculator_a_);
        const auto q = curve_of(calculator_b_);
        if (!curve_key_active(calculator_a_) || !curve_key_active(calculator_b_) || !p || !q)
            return;
        double a = 0.0;
        double b = 0.0;
        try {
            a = parse_num(a_text_);
            b = parse_num(b_text_);
        } catch (const EvaluationError&) {
            return;
        }
        const bool forward = !input_.b_minus_a;
        const Areas areas = forward ? areas_between(*p, *q, a, b) : areas_between(*q, *p, a, b);
        const CurveKey& first = forward ? calculator_a_ : calculator_b_;
        const CurveKey& second = forward ? calculator_b_ : calculator_a_;
        last_ab_ = AreaBetween{first, second, areas};
    }

    void recompute_area_between_selected() {
        const auto clear_results = [this] {
            picker_connections_.clear();
            picker_touching_.clear();
            picker_a_points_.clear();
            picker_b_points_.clear();
        };
        if (!select_a_ || !select_b_ || !f_) {
            clear_results();
            if (last_ab_ && last_ab_->from_picker) last_ab_.reset();
            return;
        }
        const auto p = curve_of(*select_a_);
        const auto q = curve_of(*select_b_);
        if (!p || !q) {
            clear_results();
            return;
        }
        last_ab_ = AreaBetween{*select_a_, *select_b_, areas_between(*p, *q, a_, b_), true};
        const ViewWindow& v = view_;
        picker_connections_ = find_generic_intersections(*p, *q, v.xmin, v.xmax);
        check_crossings(picker_connections_, v.xmin, v.xmax);
        picker_touching_ = find_generic_touching_points(*p, *q, v.xmin, v.xmax, picker_connections_,
                                                        v.ymin, v.ymax);
        check_crossings(picker_touching_, v.xmin, v.xmax);
        picker_a_points_ = analyze(*p, v.xmin, v.xmax, v.ymin, v.ymax);
        check_analysis(picker_a_points_, v.xmin, v.xmax);
        picker_b_points_ = analyze(*q, v.xmin, v.xmax, v.ymin, v.ymax);
        check_analysis(picker_b_points_, v.xmin, v.xmax);
    }

    std::optional<PickedPairResults> picked() const {
        if (!select_a_ || !select_b_) return std::nullopt;
        return PickedPairResults{curve_display_name(select_a_),
                                 curve_display_name(select_b_),
                                 picker_connections_,
                                 picker_touching_,
                                 picker_a_points_,
                                 picker_b_points_};
    }

    std::optional<SingleOrderMeetings> single_order() const {
        if (!single_order_key_) return std::nullopt;
        return SingleOrderMeetings{curve_display_name(single_order_key_),
                                   single_order_vs_f_points_};
    }

    // --- The results column and the points dialog ---

    void show_right_panel(bool calc_mode) {
        last_calc_mode_ = calc_mode;
        ResultsInput in;
        in.calc_mode = calc_mode;
        in.expr = expr_;
        in.expr_g = expr_g_;
        in.g_set = g_.has_value();
        in.area = area_;
        in.abs_area = abs_area_;
        in.a_text = area_a_text_;
        in.b_text = area_b_text_;
        in.points = points_;
        in.points_g = points_g_;
        in.intersections = intersections_;
        in.touching_points = touching_points_;
        in.single_order = single_order();
        if (last_ab_) {
            in.area_between = AreaBetweenRecord{
                curve_display_name(last_ab_->a_key), curve_display_name(last_ab_->b_key),
                last_ab_->areas.signed_area, last_ab_->areas.abs_area};
        }
        in.picked = picked();
        in.ymin = view_.ymin;
        in.ymax = view_.ymax;
        check_results_document(build_results_document(in));
        (void)banner_formula(last_ab_.has_value(), g_active());
    }

    void open_points_dialog() {
        const std::size_t left = input_.left_target % (MAX_TARGET_EACH_SIDE + 1);
        const std::size_t right = input_.right_target % (MAX_TARGET_EACH_SIDE + 1);
        const BalancedPoints spread =
            build_balanced_copyable_points(left, right, f_ ? &*f_ : nullptr, view_);
        check_balanced_points(spread, left, right, view_);
        PointsInput in;
        in.left = spread.left;
        in.right = spread.right;
        in.view = view_;
        in.g_shown = g_active();
        in.points_g = points_g_;
        in.intersections = intersections_;
        in.touching_points = touching_points_;
        in.single_order = single_order();
        in.picked = picked();
        check_points_document(build_points_document(in));
    }

    struct AreaBetween {
        CurveKey a_key;
        CurveKey b_key;
        Areas areas;
        bool from_picker = false;
    };

    const CalculateInput& input_;
    std::string a_text_;  ///< the a and b fields
    std::string b_text_;
    int width_ = DEFAULT_WIDTH;
    int height_ = DEFAULT_HEIGHT;
    std::array<double, 10> constants_{};
    bool show_g_ = false;
    bool shade_f_and_g_ = false;
    std::array<bool, 20> orders_{};
    CurveKey calculator_a_;
    CurveKey calculator_b_;

    std::string expr_;
    std::string expr_g_;
    std::optional<CurveFunction> f_;
    std::optional<CurveFunction> g_;
    double a_ = 0.0;
    double b_ = 0.0;
    std::string area_a_text_;  ///< a and b as the last pipeline read them
    std::string area_b_text_;
    ViewWindow view_;
    std::optional<Area> area_;
    std::optional<Area> abs_area_;
    std::vector<AnalysisPoint> points_;
    std::vector<AnalysisPoint> points_g_;
    std::vector<CrossingPoint> intersections_;
    std::vector<CrossingPoint> touching_points_;
    std::optional<CurveKey> select_a_;
    std::optional<CurveKey> select_b_;
    std::vector<CrossingPoint> picker_connections_;
    std::vector<CrossingPoint> picker_touching_;
    std::vector<AnalysisPoint> picker_a_points_;
    std::vector<AnalysisPoint> picker_b_points_;
    std::optional<CurveKey> single_order_key_;
    std::vector<CrossingPoint> single_order_vs_f_points_;
    std::optional<AreaBetween> last_ab_;
    std::optional<bool> last_calc_mode_;
    std::shared_ptr<const OrderSeries> last_order_series_;
    DisplayList recycled_list_;
};

}  // namespace

}  // namespace quadrix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quadrix::fuzz::CalculateInput input = quadrix::fuzz::decode({data, size});
    quadrix::fuzz::Session(input).run();
    return 0;
}
