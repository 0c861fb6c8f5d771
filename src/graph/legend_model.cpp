// SPDX-License-Identifier: GPL-3.0-or-later

#include "graph/legend_model.hpp"

#include <cstddef>
#include <utility>

#include "graph/chart_summary.hpp"

namespace quadrix {

namespace {

// Marker colours of the graph that the legend repeats.
constexpr std::string_view CROSSING_COLOR = "#c9184f";
constexpr std::string_view TOUCHING_COLOR = "#0ea5a5";
constexpr std::string_view BROWN_MARKER_COLOR = "#a0714a";
constexpr std::string_view SLOPE_PLUS1_COLOR = "#17becf";
constexpr std::string_view SLOPE_MINUS1_COLOR = "#e377c2";
// The A/B point kinds are neutral so that they do not read as belonging to A or to B.
constexpr std::string_view AB_POINT_COLOR = "#888888";

LegendEntry curve_entry(std::string_view key, std::string text, std::string_view color) {
    LegendEntry entry;
    entry.name = std::string(key);
    entry.spoken_name = spoken_label(text);
    entry.text = std::move(text);
    entry.color = std::string(color);
    entry.swatch = SwatchKind::Line;
    entry.key = std::string(key);
    return entry;
}

LegendEntry marker_entry(std::string_view name, std::string text, std::string_view color,
                         SwatchKind swatch) {
    LegendEntry entry;
    entry.name = std::string(name);
    entry.spoken_name = spoken_label(text);
    entry.text = std::move(text);
    entry.color = std::string(color);
    entry.swatch = swatch;
    return entry;
}

void mark_selection(LegendEntry& entry, const LegendState& state) {
    if (!entry.key) return;
    std::string_view color;
    if (*entry.key == state.select_a) {
        color = SELECT_A_COLOR;
        entry.spoken_name += ", curve A";
    } else if (*entry.key == state.select_b) {
        color = SELECT_B_COLOR;
        entry.spoken_name += ", curve B";
    } else {
        return;
    }
    entry.label_color = std::string(color);
    entry.label_bold = true;
    entry.bar_color = std::string(color);
}

}  // namespace

std::vector<LegendEntry> legend_entries(const LegendState& state) {
    std::vector<LegendEntry> entries;
    entries.reserve(32);

    entries.push_back(curve_entry("f", "f(x)", F_COLOR));
    if (state.g_shown) {
        entries.push_back(curve_entry("g", "g(x)", G_COLOR));
        entries.push_back(
            marker_entry("fg_crossing", "f \u2229 g", CROSSING_COLOR, SwatchKind::Dot));
        entries.push_back(
            marker_entry("fg_touching", "f touching g", TOUCHING_COLOR, SwatchKind::Diamond));
    }
    for (std::size_t i = 0; i < ORDER_KEYS.size(); ++i) {
        if (state.orders_shown[i]) {
            entries.push_back(curve_entry(ORDER_KEYS[i], ORDER_LABELS[i], ORDER_COLORS[i]));
        }
    }
    if (state.orders_shown[0]) {
        entries.push_back(marker_entry("d1_zero", "f' y=0", BROWN_MARKER_COLOR, SwatchKind::Dot));
        entries.push_back(
            marker_entry("d1_slope_plus1", "f''=1", SLOPE_PLUS1_COLOR, SwatchKind::Dot));
        entries.push_back(
            marker_entry("d1_slope_minus1", "f''=-1", SLOPE_MINUS1_COLOR, SwatchKind::Dot));
    }
    if (state.single_order_key) {
        const std::string label = order_label(*state.single_order_key);
        if (!label.empty()) {
            entries.push_back(marker_entry("single_order", label + " = f(x)", BROWN_MARKER_COLOR,
                                           SwatchKind::Triangle));
        }
    }
    if (state.select_a && state.select_b) {
        entries.push_back(marker_entry("ab_connection", "A \u2229 B connection", BROWN_MARKER_COLOR,
                                       SwatchKind::Triangle));
        entries.push_back(
            marker_entry("ab_touching", "A/B touching", TOUCHING_COLOR, SwatchKind::Diamond));
        entries.push_back(marker_entry("ab_zero", "A/B y=0", AB_POINT_COLOR, SwatchKind::Dot));
        entries.push_back(
            marker_entry("ab_slope0", "A/B slope=0", AB_POINT_COLOR, SwatchKind::Square));
    }

    for (LegendEntry& entry : entries)
        mark_selection(entry, state);
    return entries;
}

SwatchShape swatch_shape(SwatchKind kind, std::string_view color) {
    SwatchShape shape;
    shape.fill = std::string(color);
    shape.outline = std::string(SWATCH_OUTLINE_COLOR);
    switch (kind) {
        case SwatchKind::Dot:
            shape.primitive = SwatchPrimitive::Oval;
            shape.points = {{2, 2}, {12, 12}};
            break;
        case SwatchKind::Diamond:
            shape.primitive = SwatchPrimitive::Polygon;
            shape.points = {{7, 1}, {13, 7}, {7, 13}, {1, 7}};
            break;
        case SwatchKind::Triangle:
            shape.primitive = SwatchPrimitive::Polygon;
            shape.points = {{7, 1}, {13, 13}, {1, 13}};
            break;
        case SwatchKind::Line:
        case SwatchKind::Square:
            // Outlined in its own colour, the block shows that colour alone, with no dark rim.
            shape.primitive = SwatchPrimitive::Rectangle;
            shape.points = {{1, 1}, {13, 13}};
            shape.outline = std::string(color);
            break;
    }
    return shape;
}

}  // namespace quadrix
