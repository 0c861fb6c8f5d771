// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "expr/curve_function.hpp"
#include "graph/trace.hpp"
#include "graph/view_window.hpp"
#include "numeric/curve_keys.hpp"
#include "numeric/orders.hpp"
#include "numeric/points.hpp"
#include "numeric/quadrature.hpp"

namespace quadrix {

/// Everything the running program knows, with the values it starts with. The window owns one;
/// handlers read and write it, views only read it.
struct AppState {
    std::string expr = "[x]sin[x]";  ///< f(x) text as last read, trimmed
    std::string expr_g;              ///< g(x) text last handed to the compiler
    std::optional<CurveFunction> f;  ///< once set, stays set
    std::optional<CurveFunction> g;  ///< active only together with show_g_var
    double a = 1.5 * 3.141592653589793;
    double b = 2.5 * 3.141592653589793;
    /// The a and b texts as the last pipeline read them, shown beside the areas computed from
    /// them (the fields may have been edited since).
    std::string a_text;
    std::string b_text;
    ViewWindow view;
    std::optional<Area> area;
    std::optional<Area> abs_area;
    std::vector<AnalysisPoint> points;
    std::vector<AnalysisPoint> points_g;
    std::vector<CrossingPoint> intersections;
    std::vector<CrossingPoint> touching_points;
    std::vector<AnalysisPoint> d1_analysis_points;
    std::optional<PanAnchor> pan_anchor;
    bool show_g_var = false;
    bool area_between_var = false;
    std::string fg_direction_var = "fg";  ///< "fg": A − B, "gf": B − A
    std::map<CurveKey, bool> order_vars = initial_order_vars();
    std::optional<CurveKey> select_a;
    std::optional<CurveKey> select_b;
    std::vector<CrossingPoint> picker_connections;
    std::vector<CrossingPoint> picker_touching;
    std::vector<AnalysisPoint> picker_a_points;
    std::vector<AnalysisPoint> picker_b_points;
    std::optional<CurveKey> single_order_key;
    std::vector<CrossingPoint> single_order_vs_f_points;
    std::optional<std::string> last_ab_source;  ///< "fg" or "picker"
    std::optional<std::string> last_ab_a_name;
    std::optional<std::string> last_ab_b_name;
    std::optional<CurveKey> last_ab_a_key;
    std::optional<CurveKey> last_ab_b_key;
    std::optional<Area> last_ab_signed;
    std::optional<Area> last_ab_abs;
    /// Whether the results panel was last rendered after Calculate; read as true until then.
    std::optional<bool> last_calc_mode;
    /// The order samples of the last redraw; order curves are read from it.
    std::shared_ptr<const OrderSeries> last_order_series;
    /// The keyboard's trace along a curve of the graph: off at start, on and off with T.
    Trace trace;

    /// g counts only while it compiled and its toggle is on.
    bool g_active() const { return g.has_value() && show_g_var; }

    static std::map<CurveKey, bool> initial_order_vars() {
        std::map<CurveKey, bool> vars;
        for (std::string_view key : ORDER_KEYS)
            vars.emplace(std::string(key), false);
        return vars;
    }
};

}  // namespace quadrix
