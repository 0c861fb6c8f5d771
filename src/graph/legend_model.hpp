// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/curve_keys.hpp"

namespace quadrix {

/// Background of the legend row, its entries and their swatches (the window's BG).
inline constexpr std::string_view LEGEND_BG = "#ffffff";
/// Colour of an unmarked legend label (the window's TEXT_MUTED).
inline constexpr std::string_view LEGEND_TEXT_COLOR = "#2222aa";
inline constexpr std::string_view LEGEND_FONT_FAMILY = "Segoe UI";
inline constexpr int LEGEND_FONT_POINTS = 9;
/// Outline of the dot, diamond and triangle swatches.
inline constexpr std::string_view SWATCH_OUTLINE_COLOR = "#333333";
/// Side of the square swatch canvas, in pixels.
inline constexpr int SWATCH_SIZE = 14;
/// Gap between a swatch and its label, in pixels.
inline constexpr int SWATCH_GAP = 3;
/// Outer spacing of each entry, in pixels.
inline constexpr int LEGEND_ENTRY_PAD_LEFT = 10;
inline constexpr int LEGEND_ENTRY_PAD_RIGHT = 3;
/// The dotted ring round the entry that has the keyboard focus.
inline constexpr std::string_view LEGEND_FOCUS_RING_COLOR = "#0000ff";
/// Height of the bar under an entry picked as curve A or B, in pixels.
inline constexpr int LEGEND_MARK_BAR_HEIGHT = 2;

/// The little picture in front of a legend label.
enum class SwatchKind { Line, Dot, Diamond, Triangle, Square };

/// One item of the legend row, with everything needed to show it.
struct LegendEntry {
    /// Stable identifier, unique within one legend: the curve key for curve entries, otherwise
    /// one of "fg_crossing", "fg_touching", "d1_zero", "d1_slope_plus1", "d1_slope_minus1",
    /// "single_order", "ab_connection", "ab_touching", "ab_zero", "ab_slope0".
    std::string name;
    std::string text;   ///< UTF-8
    std::string color;  ///< swatch colour, #rrggbb
    SwatchKind swatch = SwatchKind::Line;
    /// The curve a click on this entry picks; none for marker entries, which ignore clicks.
    std::optional<CurveKey> key;
    std::string label_color = std::string(LEGEND_TEXT_COLOR);
    bool label_bold = false;
    /// Colour of the bar along the entry's bottom edge; none when the entry is not picked.
    std::optional<std::string> bar_color;
    /// What a screen reader calls the entry: its text with primes for apostrophes, and for a
    /// picked curve ", curve A" or ", curve B", which the bar alone shows only to the eye.
    std::string spoken_name;

    bool operator==(const LegendEntry&) const = default;
};

/// What the legend shows, taken from the application at the moment of a rebuild.
struct LegendState {
    bool g_shown = false;                 ///< g compiled and "Show g(x)" on
    std::array<bool, 20> orders_shown{};  ///< the order check boxes, in ORDER_KEYS order
    /// The only active order as the last redraw of the graph left it.
    std::optional<CurveKey> single_order_key;
    std::optional<CurveKey> select_a;
    std::optional<CurveKey> select_b;
};

/// The legend row for `state`, left to right: f(x) always (also before f is compiled); g(x),
/// "f ∩ g" and "f touching g" while g is shown; each ticked order in ORDER_KEYS order; the
/// three f' marker kinds while d1 is ticked; "{label} = f(x)" while a single order is set;
/// the four A/B marker kinds while both A and B are picked. A curve entry whose key is
/// select_a is marked in SELECT_A_COLOR, else one whose key is select_b in SELECT_B_COLOR.
/// A single_order_key that is not an order key adds no entry. Never fails.
std::vector<LegendEntry> legend_entries(const LegendState& state);

/// A pixel position on a swatch canvas, origin top-left.
struct SwatchPoint {
    int x;
    int y;

    bool operator==(const SwatchPoint&) const = default;
};

enum class SwatchPrimitive { Oval, Polygon, Rectangle };

/// The one figure a swatch draws on its SWATCH_SIZE square canvas.
struct SwatchShape {
    SwatchPrimitive primitive = SwatchPrimitive::Rectangle;
    /// Oval and Rectangle: the top-left and bottom-right corners of the bounding box; Polygon:
    /// the vertices in drawing order.
    std::vector<SwatchPoint> points;
    std::string fill;
    std::string outline;
};

/// The figure for `kind` in `color`: dot, diamond and triangle are filled with the colour and
/// outlined in SWATCH_OUTLINE_COLOR; line and square are a square filled and outlined in the
/// colour itself. Never fails.
SwatchShape swatch_shape(SwatchKind kind, std::string_view color);

}  // namespace quadrix
