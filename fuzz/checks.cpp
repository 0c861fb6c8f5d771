// SPDX-License-Identifier: GPL-3.0-or-later

#include "fuzz/checks.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <set>
#include <variant>

#include "numeric/curve_keys.hpp"
#include "numeric/point_analysis.hpp"
#include "results/area_text.hpp"
#include "results/points_document.hpp"

namespace quadrix::fuzz {

namespace {

constexpr std::size_t MAX_ANALYSIS_POINTS = 1000;
constexpr std::size_t MAX_CROSSINGS = 500;
// f, g and its two marker kinds, twenty orders, three f' marker kinds, the single order, the
// four A/B marker kinds.
constexpr std::size_t MAX_LEGEND_ENTRIES = 32;
constexpr double ORDER_VIEW_SLACK = 1e-9;
// The largest marker's radius, 7 pixels, and a pixel for rounding.
constexpr double MARKER_REACH = 8.0;

// Length of the well-formed UTF-8 sequence at text[at], or 0 when none starts there.
std::size_t sequence_length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    const auto continuation = [&](std::size_t i, unsigned lo = 0x80, unsigned hi = 0xbf) {
        return byte(i) >= lo && byte(i) <= hi;
    };
    const unsigned lead = byte(0);
    if (lead < 0x80) return 1;
    if (lead >= 0xc2 && lead <= 0xdf) return continuation(1) ? 2 : 0;
    if (lead >= 0xe0 && lead <= 0xef) {
        // E0 would be overlong below A0; ED would encode surrogates from A0.
        const unsigned lo = lead == 0xe0 ? 0xa0 : 0x80;
        const unsigned hi = lead == 0xed ? 0x9f : 0xbf;
        return continuation(1, lo, hi) && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        // F0 would be overlong below 90; F4 would pass U+10FFFF from 90.
        const unsigned lo = lead == 0xf0 ? 0x90 : 0x80;
        const unsigned hi = lead == 0xf4 ? 0x8f : 0xbf;
        return continuation(1, lo, hi) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

// A few units in the last place of the larger end: what a grid point or a bisection midpoint
// may stray past the window it was computed from.
double rounding_slack(double xlo, double xhi) {
    const double largest = std::max(std::fabs(xlo), std::fabs(xhi));
    return 4 * std::numeric_limits<double>::epsilon() * largest +
           std::numeric_limits<double>::denorm_min();
}

bool inside(double x, double xlo, double xhi) {
    const double slack = rounding_slack(xlo, xhi);
    return xlo - slack <= x && x <= xhi + slack;
}

bool finite(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool finite(const Box& box) {
    return std::isfinite(box.x1) && std::isfinite(box.y1) && std::isfinite(box.x2) &&
           std::isfinite(box.y2);
}

int kind_rank(std::string_view kind) {
    if (kind == "x = 0") return 0;
    if (kind == "y = 0") return 1;
    if (kind == "slope = 0") return 2;
    return -1;
}

// Every run in a known style, every run whole lines of UTF-8.
template <std::size_t N>
void check_runs(std::span<const StyledRun> runs, const std::string_view (&styles)[N],
                bool empty_style_allowed) {
    for (const StyledRun& run : runs) {
        const bool known =
            std::find(std::begin(styles), std::end(styles), run.style) != std::end(styles);
        require(known || (empty_style_allowed && run.style.empty()), "a run in an unknown style");
        require(!run.text.empty() && run.text.back() == '\n', "a run that is not whole lines");
        require(is_valid_utf8(run.text), "a document run that is not UTF-8");
    }
}

// Calls `line` with each line of the runs and its style.
template <typename Line>
void for_each_line(std::span<const StyledRun> runs, Line line) {
    for (const StyledRun& run : runs) {
        std::size_t start = 0;
        while (start < run.text.size()) {
            const std::size_t end = run.text.find('\n', start);
            line(std::string_view(run.text).substr(start, end - start), run.style);
            start = end + 1;
        }
    }
}

}  // namespace

void broken(const char* what) {
    std::fprintf(stderr, "\n*** broken invariant: %s\n", what);
    std::fflush(stderr);
    __builtin_trap();
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequence_length(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string valid_utf8_of(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequence_length(text, at);
        if (length == 0) {
            out += "\uFFFD";
            ++at;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

void check_bulk_agrees(const Curve& curve, std::span<const double> xs) {
    std::vector<Evaluation> bulk(xs.size());
    curve.eval_many(xs, bulk);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const Evaluation single = curve.eval(xs[i]);
        require(single.ok() == bulk[i].ok(), "bulk and single evaluation disagree on failing");
        if (!single.ok()) continue;
        const bool same = std::isnan(single.value)
                              ? std::isnan(bulk[i].value)
                              : std::bit_cast<std::uint64_t>(single.value) ==
                                    std::bit_cast<std::uint64_t>(bulk[i].value);
        require(same, "bulk and single evaluation give different values");
    }
}

void check_area(const Area& area) {
    // The budget may be overrun by the work of one step: a panel, a search for a breakpoint, a
    // look at a pole.
    require(area.evaluations <= 2 * AREA_EVALUATION_BUDGET + 100000,
            "an area took far more evaluations than its budget");
    const std::string text = format_area(area);
    if (area.diverges) {
        require(std::isfinite(area.singular_x), "a divergent area names no finite point");
        require(text == "diverges", "a divergent area is not shown as diverging");
        return;
    }
    require(area.error >= 0.0 || std::isnan(area.error), "an area's bound is negative");
    for (std::size_t i = 0; i < area.left_out.size(); ++i) {
        const LeftOutPart& part = area.left_out[i];
        require(part.lo <= part.hi, "a left-out stretch ends before it starts");
        if (i > 0) require(area.left_out[i - 1].lo <= part.lo, "left-out stretches out of order");
    }
    require(!text.empty(), "an area shows no text");
}

void check_view(const ViewWindow& view) {
    const auto check_axis = [](double lo, double hi) {
        require(std::isfinite(lo) && std::isfinite(hi), "a view edge is not finite");
        const double span = hi - lo;
        require(span > 0.0 && std::isfinite(span), "a view span is not positive and finite");
        require(span <= MAX_SPAN, "a view span beyond MAX_SPAN");
        const double centre = lo / 2 + hi / 2;
        require(std::fabs(centre) <= MAX_CENTRE, "a view centre beyond MAX_CENTRE");
        // The edges are the centre and the half span added and rounded, so the span they
        // leave may fall short of the least span by the rounding of each.
        const double least = MIN_RELATIVE_SPAN * std::max(std::fabs(centre), 1.0);
        require(span + rounding_slack(lo, hi) >= least, "a view span below the least span");
    };
    check_axis(view.xmin, view.xmax);
    check_axis(view.ymin, view.ymax);
}

void check_analysis(std::span<const AnalysisPoint> points, double xlo, double xhi) {
    require(points.size() <= MAX_ANALYSIS_POINTS, "more special points than the cap");
    for (std::size_t i = 0; i < points.size(); ++i) {
        const AnalysisPoint& p = points[i];
        const int rank = kind_rank(p.kind);
        require(rank >= 0, "a special point of an unknown kind");
        require(inside(p.x, xlo, xhi), "a special point outside its window");
        if (rank == 0) {
            require(i == 0 && p.x == 0.0, "an x = 0 point that is not first or not at 0");
        }
        if (i == 0) continue;
        const AnalysisPoint& before = points[i - 1];
        const int rank_before = kind_rank(before.kind);
        require(rank_before <= rank, "special points out of kind order");
        if (rank_before == rank) {
            require(p.x > before.x, "special points of a kind unsorted or repeated");
        }
    }
}

void check_crossings(std::span<const CrossingPoint> points, double xlo, double xhi) {
    require(points.size() <= MAX_CROSSINGS, "more crossings than the cap");
    for (std::size_t i = 0; i < points.size(); ++i) {
        require(inside(points[i].x, xlo, xhi), "a crossing outside its window");
        if (i > 0) {
            require(points[i].x > points[i - 1].x, "crossings unsorted or repeated");
        }
    }
}

void check_derivative_markers(std::span<const AnalysisPoint> markers,
                              std::span<const AnalysisPoint> f_points, double xlo, double xhi) {
    std::vector<double> stationary;
    for (const AnalysisPoint& p : f_points) {
        if (p.kind == "slope = 0") stationary.push_back(p.x);
    }
    std::size_t next_stationary = 0;
    int group = 0;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const AnalysisPoint& m = markers[i];
        const int kind = m.kind == "y = 0"        ? 0
                         : m.kind == "slope = 1"  ? 1
                         : m.kind == "slope = -1" ? 2
                                                  : -1;
        require(kind >= group, "f' markers out of group order or of an unknown kind");
        if (kind == 0) {
            // A subsequence of f's stationary points: some may be left out, none reordered.
            while (next_stationary < stationary.size() && stationary[next_stationary] != m.x)
                ++next_stationary;
            require(next_stationary < stationary.size(), "an f' zero not at a stationary point");
            ++next_stationary;
        } else {
            require(inside(m.x, xlo, xhi), "an f' marker outside the view");
            if (kind == group && i > 0) {
                require(markers[i - 1].x < m.x, "f' markers of a slope out of order");
            }
        }
        group = kind;
    }
}

void check_order_series(const OrderSeries& series, double xlo, double xhi) {
    if (series.empty()) return;
    const std::span<const double> xs = series.xs();
    for (std::size_t i = 0; i < xs.size(); ++i) {
        require(xlo - ORDER_VIEW_SLACK <= xs[i] && xs[i] <= xhi + ORDER_VIEW_SLACK,
                "an order sample outside the view");
        if (i > 0) require(xs[i - 1] < xs[i], "the order grid does not ascend");
    }
    for (std::size_t k = 0; k < ORDER_KEYS.size(); ++k) {
        const OrderPoints order = series.points_at(k);
        require(order.x.size() == xs.size() && order.y.size() == xs.size(),
                "an order list of another length than the grid");
    }
}

void check_display_list(const DisplayList& list, double w, double h) {
    // Markers are drawn only at points in view, so they reach past the canvas by no more than
    // the largest of them, and only by rounding further.
    const auto on_canvas = [w, h](Point p) {
        return -MARKER_REACH <= p.x && p.x <= w + MARKER_REACH && -MARKER_REACH <= p.y &&
               p.y <= h + MARKER_REACH;
    };
    const auto box_on_canvas = [&](const Box& box) {
        return on_canvas({box.x1, box.y1}) && on_canvas({box.x2, box.y2});
    };
    for (const DisplayItem& item : list.items()) {
        if (const auto* line = std::get_if<Polyline>(&item)) {
            require(line->count >= 2, "a polyline of fewer than two points");
            for (const Point& p : list.points(*line))
                require(finite(p), "a polyline point that is not finite");
        } else if (const auto* shape = std::get_if<Polygon>(&item)) {
            require(shape->count >= 1, "an empty polygon");
            for (const Point& p : list.points(*shape)) {
                require(finite(p), "a polygon point that is not finite");
                require(on_canvas(p), "a polygon marker out of view");
            }
        } else if (const auto* oval = std::get_if<Oval>(&item)) {
            require(finite(oval->box), "an oval that is not finite");
            require(box_on_canvas(oval->box), "an oval marker out of view");
        } else if (const auto* rectangle = std::get_if<Rectangle>(&item)) {
            require(finite(rectangle->box), "a rectangle that is not finite");
            require(box_on_canvas(rectangle->box), "a square marker out of view");
        } else {
            const Text& text = std::get<Text>(item);
            require(finite(text.at), "a text placed at no finite point");
            require(is_valid_utf8(text.text), "a text on the graph that is not UTF-8");
        }
    }
}

void check_grid(std::span<const GridItem> items, const ViewWindow& view) {
    const double x_span = view.xmax - view.xmin;
    const double y_span = view.ymax - view.ymin;
    const bool usable = x_span > 0 && std::isfinite(x_span) && y_span > 0 && std::isfinite(y_span);
    require(usable || items.empty(), "grid items for an unusable view");
    // Horizontal lines, vertical lines, the y axis, the x axis; each line of the first two
    // followed by its label.
    const auto stage_of = [](GridLineKind kind) {
        switch (kind) {
            case GridLineKind::Horizontal:
                return 0;
            case GridLineKind::Vertical:
                return 1;
            case GridLineKind::YAxis:
                return 2;
            case GridLineKind::XAxis:
                return 3;
        }
        return -1;
    };
    int stage = 0;
    const GridLine* previous_line = nullptr;
    bool label_due = false;
    for (const GridItem& item : items) {
        if (const auto* line = std::get_if<GridLine>(&item)) {
            require(!label_due, "a grid line without its label");
            require(std::isfinite(line->x1) && std::isfinite(line->y1) && std::isfinite(line->x2) &&
                        std::isfinite(line->y2),
                    "a grid line that is not finite");
            const int line_stage = stage_of(line->kind);
            if (line_stage < 2) {
                require(line_stage >= stage, "grid lines out of order");
                if (line_stage == stage && previous_line != nullptr) {
                    require(previous_line->value < line->value, "grid values do not ascend");
                }
            } else {
                require(line_stage > stage, "an axis out of order or drawn twice");
            }
            stage = line_stage;
            previous_line = line;
            label_due = line_stage < 2;
        } else {
            const TickLabel& label = std::get<TickLabel>(item);
            require(label_due && previous_line != nullptr && previous_line->value == label.value,
                    "a tick label that does not follow its line");
            require(std::isfinite(label.x) && std::isfinite(label.y), "a tick label not finite");
            require(!label.text.empty() && is_valid_utf8(label.text), "a tick label not UTF-8");
            label_due = false;
        }
    }
    require(!label_due, "a grid line without its label");
}

void check_legend(std::span<const LegendEntry> entries) {
    require(!entries.empty() && entries.front().name == "f", "a legend that does not open on f");
    require(entries.size() <= MAX_LEGEND_ENTRIES, "more legend entries than kinds");
    std::set<std::string_view> names;
    for (const LegendEntry& entry : entries) {
        require(names.insert(entry.name).second, "a legend entry shown twice");
        require(is_valid_utf8(entry.text), "a legend text that is not UTF-8");
        if (entry.key) {
            require(*entry.key == "f" || *entry.key == "g" || order_index(*entry.key) >= 0,
                    "a legend entry for no curve");
        }
    }
}

void check_results_document(std::span<const StyledRun> runs) {
    check_runs(runs, RESULT_STYLES, true);
    // The lines of each list are in the list's own style; f's two lists share one budget.
    struct Cap {
        std::string_view style;
        std::size_t lines;
    };
    const Cap caps[] = {
        {"yzero", F_POINTS_BUDGET},
        {"slopezero", F_POINTS_BUDGET},
        {"ix_body", OTHER_LIST_CAP},
        {"touch_body", 2 * OTHER_LIST_CAP},  // f touching g, and A touching B
        {"single_body", OTHER_LIST_CAP},
        {"pick_body", OTHER_LIST_CAP},
        {"pick_a_body", 2 * OTHER_LIST_CAP},
        {"pick_b_body", 2 * OTHER_LIST_CAP},
        {"g_body", 2 * OTHER_LIST_CAP + 2},  // g's two lists, and the text of g with a blank
    };
    std::vector<std::size_t> counts(std::size(caps), 0);
    std::size_t f_lines = 0;
    for_each_line(runs, [&](std::string_view line, std::string_view style) {
        for (std::size_t i = 0; i < std::size(caps); ++i) {
            if (caps[i].style == style) ++counts[i];
        }
        if (style == "yzero" || style == "slopezero" ||
            (style == "mono" && line.starts_with("x = 0"))) {
            ++f_lines;
        }
    });
    require(f_lines <= F_POINTS_BUDGET, "f's lists beyond their shared budget");
    for (std::size_t i = 0; i < std::size(caps); ++i)
        require(counts[i] <= caps[i].lines, "a list of the results panel beyond its cap");
}

void check_points_document(std::span<const StyledRun> runs) {
    check_runs(runs, POINTS_STYLES, false);
    std::size_t in_section = 0;
    for_each_line(runs, [&](std::string_view, std::string_view style) {
        if (style.ends_with("_head")) {
            in_section = 0;
        } else if (style.ends_with("_line")) {
            ++in_section;
            require(in_section <= MAX_PER_SECTION, "a section of the points dialog too long");
        }
    });
}

void check_balanced_points(const BalancedPoints& points, std::size_t left_target,
                           std::size_t right_target, const ViewWindow& view) {
    const double centre = (view.xmin + view.xmax) / 2.0;
    require(points.left.size() <= left_target, "more points left of the centre than asked");
    require(points.right.size() <= right_target, "more points right of the centre than asked");
    for (std::size_t i = 0; i < points.left.size(); ++i) {
        require(points.left[i].x <= centre, "a left point right of the centre");
        if (i > 0) require(points.left[i - 1].x <= points.left[i].x, "left points unsorted");
    }
    for (std::size_t i = 0; i < points.right.size(); ++i) {
        require(points.right[i].x > centre, "a right point at or left of the centre");
        if (i > 0) require(points.right[i - 1].x <= points.right[i].x, "right points unsorted");
    }
}

}  // namespace quadrix::fuzz
