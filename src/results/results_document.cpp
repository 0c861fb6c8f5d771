// SPDX-License-Identifier: GPL-3.0-or-later

#include "results/results_document.hpp"

#include <algorithm>

#include "expr/normalize.hpp"
#include "graph/grid_layout.hpp"
#include "results/area_text.hpp"
#include "text/number_format.hpp"

namespace quadrix {

namespace {

// Builds the runs, merging consecutive lines of one style so the view inserts few fragments.
class DocumentWriter {
  public:
    DocumentWriter(double ymin, double ymax) : ymin_(ymin), ymax_(ymax) {}

    void line(std::string_view text, std::string_view style) {
        if (runs_.empty() || runs_.back().style != style) runs_.push_back({std::string(), style});
        std::string& out = runs_.back().text;
        out.append(text);
        out.push_back('\n');
    }

    void empty_line() { line({}, {}); }

    std::string value(double v) const { return format_point_value(v, ymin_, ymax_); }

    std::string pair(const std::string& x, double y) const {
        return "[" + x + ", " + value(y) + "]";
    }

    // A capped list of crossings or touchings, or "None".
    void crossing_list(std::span<const CrossingPoint> list, std::string_view style) {
        if (list.empty()) {
            line("None", "blue_body");
            return;
        }
        const std::size_t shown = std::min(list.size(), OTHER_LIST_CAP);
        for (std::size_t i = 0; i < shown; ++i)
            line(pair(value(list[i].x), list[i].y), style);
    }

    // A capped list of one kind of analysis point, x with its pi label when asked, or "None".
    void point_list(const std::vector<const AnalysisPoint*>& list, std::string_view style,
                    bool with_pi) {
        if (list.empty()) {
            line("None", "blue_body");
            return;
        }
        const std::size_t shown = std::min(list.size(), OTHER_LIST_CAP);
        for (std::size_t i = 0; i < shown; ++i)
            line(point_line(*list[i], with_pi), style);
    }

    std::string point_line(const AnalysisPoint& p, bool with_pi) const {
        const std::string x = format_x_with_pi(p.x, with_pi, ymin_, ymax_, pi_label);
        return pair(x, p.y);
    }

    std::vector<StyledRun> take() { return std::move(runs_); }

  private:
    static std::optional<std::string> pi_label(double x) { return pi_fraction_label(x); }

    double ymin_;
    double ymax_;
    std::vector<StyledRun> runs_;
};

std::string count_head(std::string_view head, std::size_t found) {
    return std::string(head) + " (" + std::to_string(found) + " found):";
}

// An area's value line, then what the panel must say about it: where it diverges, what was left
// out.
// An area's shown text in its style. "V ± U" takes two lines, V and then "± U": the panel cuts
// what is wider than itself, and in the value styles a 16-digit V and its bound together are.
void write_area_text(DocumentWriter& doc, const std::string& text, std::string_view style) {
    const std::size_t pm = text.find(" \u00b1 ");
    if (pm == std::string::npos) {
        doc.line(text, style);
        return;
    }
    doc.line(text.substr(0, pm), style);
    doc.line(text.substr(pm + 1), style);
}

void write_area(DocumentWriter& doc, const Area& area, std::string_view style,
                std::string_view integrand) {
    write_area_text(doc, format_area(area), style);
    for (const std::string& note : area_notes(area, integrand))
        doc.line(note, "area_note");
}

void write_area_header(DocumentWriter& doc, const ResultsInput& in) {
    if (in.area_between) {
        const AreaBetweenRecord& r = *in.area_between;
        const std::string difference = r.a_name + " \u2212 " + r.b_name;
        doc.line("Signed area (" + difference + "):", "area_head");
        write_area(doc, r.signed_area, "area_value", difference);
        doc.line("Absolute area (" + r.a_name + " vs " + r.b_name + "):", "abs_area_head");
        write_area(doc, r.abs_area, "abs_area_value", difference);
        doc.line({}, "abs_area_value");
        return;
    }
    constexpr std::string_view NOT_CALCULATED = "-  (click Calculate)";
    doc.line("Signed area:", "area_head");
    if (in.calc_mode && in.area) {
        write_area(doc, *in.area, "area_value", "f");
    } else {
        doc.line(NOT_CALCULATED, "area_value");
    }
    doc.line("Absolute area:", "abs_area_head");
    if (in.calc_mode && in.abs_area) {
        // The absolute area fails and diverges exactly where the signed one does; saying so
        // twice would only lengthen the panel.
        Area quiet = *in.abs_area;
        if (in.area && (in.area->diverges || !in.area->left_out.empty())) quiet.left_out.clear();
        write_area_text(doc, format_area(quiet), "abs_area_value");
        if (!(in.area && in.area->diverges)) {
            for (const std::string& note : area_notes(quiet, "f"))
                doc.line(note, "area_note");
        }
    } else {
        doc.line(NOT_CALCULATED, "abs_area_value");
    }
    doc.line({}, "abs_area_value");
}

// f's y = 0 and slope = 0 lists share one budget of lines with the "x = 0" line; returns how many
// points did not fit.
std::size_t write_f_lists(DocumentWriter& doc, const ResultsInput& in) {
    const auto x0_points = points_of_kind(in.points, "x = 0");
    const auto zeros = points_of_kind(in.points, "y = 0");
    const auto flats = points_of_kind(in.points, "slope = 0");
    const std::size_t x0 = x0_points.empty() ? 0 : 1;
    if (x0 == 1) {
        const AnalysisPoint& p = *x0_points.front();
        doc.line("x = 0         " + doc.pair(doc.value(p.x), p.y), "mono");
        doc.line({}, "mono");
    }
    const bool with_pi = uses_direct_trig(in.expr);
    std::size_t slots = F_POINTS_BUDGET - x0;
    const std::size_t zeros_shown = std::min(zeros.size(), slots);
    slots -= zeros_shown;
    const std::size_t flats_shown = std::min(flats.size(), slots);

    const auto budget_list = [&](std::string_view head, const auto& list, std::size_t shown,
                                 std::string_view head_style, std::string_view style) {
        doc.line(std::string(head) + " (" + std::to_string(list.size()) + " found; " +
                     std::to_string(shown) + " shown):",
                 head_style);
        if (shown == 0) doc.line("None", "blue_body");
        for (std::size_t i = 0; i < shown; ++i)
            doc.line(doc.point_line(*list[i], with_pi), style);
    };
    budget_list("y = 0 points", zeros, zeros_shown, "yzero_head", "yzero");
    doc.empty_line();
    budget_list("slope = 0 points", flats, flats_shown, "slopezero_head", "slopezero");

    const std::size_t total = x0 + zeros.size() + flats.size();
    return total > F_POINTS_BUDGET ? total - F_POINTS_BUDGET : 0;
}

void write_g_lists(DocumentWriter& doc, const ResultsInput& in) {
    const bool with_pi = uses_direct_trig(in.expr_g);
    const auto zeros = points_of_kind(in.points_g, "y = 0");
    const auto flats = points_of_kind(in.points_g, "slope = 0");
    doc.empty_line();
    doc.line(count_head("g(x): y = 0 points", zeros.size()), "g_head");
    doc.point_list(zeros, "g_body", with_pi);
    doc.empty_line();
    doc.line(count_head("g(x): slope = 0 points", flats.size()), "g_head");
    doc.point_list(flats, "g_body", with_pi);
    doc.empty_line();
    doc.line(count_head("f \u2229 g intersections", in.intersections.size()), "ix_head");
    doc.crossing_list(in.intersections, "ix_body");
    doc.empty_line();
    doc.line(count_head("f touching g, no crossing", in.touching_points.size()), "touch_head");
    doc.crossing_list(in.touching_points, "touch_body");
    if (in.single_order) {
        doc.empty_line();
        doc.line(
            count_head(in.single_order->label + " = f(x) points", in.single_order->points.size()),
            "single_head");
        doc.crossing_list(in.single_order->points, "single_body");
    }
}

void write_picked_lists(DocumentWriter& doc, const PickedPairResults& pick) {
    doc.empty_line();
    doc.line(count_head(pick.a_name + " \u2229 " + pick.b_name + " connections",
                        pick.connections.size()),
             "pick_head");
    doc.crossing_list(pick.connections, "pick_body");
    doc.empty_line();
    doc.line(count_head(pick.a_name + " touching " + pick.b_name + ", no crossing",
                        pick.touching.size()),
             "touch_head");
    doc.crossing_list(pick.touching, "touch_body");

    const auto own_points = [&doc](const std::string& name, std::span<const AnalysisPoint> points,
                                   std::string_view head_style, std::string_view style) {
        const auto zeros = points_of_kind(points, "y = 0");
        const auto flats = points_of_kind(points, "slope = 0");
        doc.empty_line();
        doc.line(count_head(name + ": y=0 points", zeros.size()), head_style);
        doc.point_list(zeros, style, false);
        doc.empty_line();
        doc.line(count_head(name + ": slope=0 points", flats.size()), head_style);
        doc.point_list(flats, style, false);
    };
    own_points(pick.a_name, pick.a_points, "pick_a_head", "pick_a_body");
    own_points(pick.b_name, pick.b_points, "pick_b_head", "pick_b_body");
}

}  // namespace

std::vector<const AnalysisPoint*> points_of_kind(std::span<const AnalysisPoint> points,
                                                 std::string_view kind) {
    std::vector<const AnalysisPoint*> out;
    for (const AnalysisPoint& p : points) {
        if (p.kind == kind) out.push_back(&p);
    }
    return out;
}

std::vector<StyledRun> build_results_document(const ResultsInput& in) {
    DocumentWriter doc(in.ymin, in.ymax);
    write_area_header(doc, in);
    doc.line("Details", "head");
    doc.empty_line();
    doc.line("f(x) entered:", "bold");
    doc.line(in.expr, "entered_body");
    doc.line({}, "entered_body");
    doc.line("f(x) interpreted as:", "bold");
    doc.line(normalize(in.expr), "entered_body");
    doc.line({}, "entered_body");
    if (in.g_set) {
        doc.line("g(x) entered:", "g_head");
        doc.line(in.expr_g, "g_body");
        doc.line({}, "g_body");
    }
    if (in.calc_mode && in.area) {
        doc.line("Bounds:", "bold");
        doc.line("a = " + std::string(in.a_text), "bounds");
        doc.line("b = " + std::string(in.b_text), "bounds");
        doc.line({}, "bounds");
    }
    const std::size_t hidden = write_f_lists(doc, in);
    if (in.g_set) write_g_lists(doc, in);
    if (in.picked) write_picked_lists(doc, *in.picked);
    if (hidden > 0) {
        doc.empty_line();
        doc.line(
            std::to_string(hidden) + " additional points are available through View all points.",
            "blue_body");
    }
    return doc.take();
}

std::string_view banner_formula(bool area_between_record, bool g_shown) {
    if (area_between_record) return "[A \u2212 B] dx   from b to a";
    if (g_shown) return "[f(x) \u2212 g(x)] dx   from b to a";
    return "[f(x)] dx   from b to a";
}

}  // namespace quadrix
