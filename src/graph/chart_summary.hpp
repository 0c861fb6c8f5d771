// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "graph/view_window.hpp"
#include "numeric/points.hpp"

namespace quadrix {

/// What the graph shows, in the terms a listener needs: which curves, which window, which
/// marked points. The spans are borrowed for the call.
struct ChartContents {
    std::string f_text;  ///< f as compiled; empty while f is not compiled (nothing is drawn)
    std::string g_text;  ///< g as compiled; empty while g is not shown
    std::vector<std::string> orders;  ///< labels of the derivative and integral curves shown
    ViewWindow view;
    std::span<const AnalysisPoint> f_points;   ///< f's special points
    std::span<const AnalysisPoint> g_points;   ///< g's special points (read only with a g_text)
    std::span<const CrossingPoint> crossings;  ///< where f and g cross
    std::span<const CrossingPoint> touchings;  ///< where f and g touch
    /// The bounds of the shaded area, when one is shaded.
    std::optional<std::pair<double, double>> shaded;
};

/// One line that says what the graph shows, for a screen reader: the curves, the window and
/// how many of each kind of marker lie in it, e.g. "f(x) = x*sin(x); x from −4 to 4, y from −4
/// to 4; 3 zeros, 2 points of zero slope". Points outside the window are not drawn, so they are
/// not counted. Numbers are in the 6-digit form with a true minus sign. "No curve drawn." while
/// there is no f. Never fails.
std::string chart_summary(const ChartContents& contents);

/// A number in the 6-digit form with a true minus sign, which a screen reader says as "minus"
/// rather than "dash": "−4", "0.5", "1e+07".
std::string spoken_number(double value);

/// A curve label as it is spoken: the typed apostrophes of f'(x) become primes, which a
/// screen reader says as "prime" rather than "apostrophe".
std::string spoken_label(std::string_view label);

}  // namespace quadrix
