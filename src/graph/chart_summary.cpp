// SPDX-License-Identifier: GPL-3.0-or-later

#include "graph/chart_summary.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "text/number_format.hpp"

namespace quadrix {

namespace {

constexpr std::string_view MINUS = "\u2212";
constexpr std::string_view PRIME = "\u2032";

template <class Point>
bool in_view(const Point& point, const ViewWindow& view) {
    return point.x >= view.xmin && point.x <= view.xmax && point.y >= view.ymin &&
           point.y <= view.ymax;
}

std::size_t count_in_view(std::span<const AnalysisPoint> points, std::string_view kind,
                          const ViewWindow& view) {
    std::size_t count = 0;
    for (const AnalysisPoint& point : points)
        count += point.kind == kind && in_view(point, view);
    return count;
}

std::size_t count_in_view(std::span<const CrossingPoint> points, const ViewWindow& view) {
    std::size_t count = 0;
    for (const CrossingPoint& point : points)
        count += in_view(point, view);
    return count;
}

std::string counted(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// "3 zeros, 2 points of zero slope" for one curve's markers in view.
std::string curve_points(std::span<const AnalysisPoint> points, const ViewWindow& view) {
    const std::size_t zeros = count_in_view(points, "y = 0", view);
    const std::size_t flat = count_in_view(points, "slope = 0", view);
    if (zeros == 0 && flat == 0) return "no zeros or points of zero slope";
    std::string text;
    if (zeros > 0) text = counted(zeros, "zero", "zeros");
    if (flat > 0) {
        if (!text.empty()) text += ", ";
        text += counted(flat, "point of zero slope", "points of zero slope");
    }
    return text;
}

}  // namespace

std::string spoken_number(double value) {
    std::string text = format_6_digits(value);
    if (!text.empty() && text.front() == '-') text.replace(0, 1, MINUS);
    return text;
}

std::string spoken_label(std::string_view label) {
    std::string text;
    for (char c : label) {
        if (c == '\'') {
            text += PRIME;
        } else {
            text += c;
        }
    }
    return text;
}

std::string chart_summary(const ChartContents& in) {
    if (in.f_text.empty()) return "No curve drawn.";
    const bool with_g = !in.g_text.empty();
    const ViewWindow& view = in.view;

    std::string text = "f(x) = " + in.f_text;
    if (with_g) text += ", g(x) = " + in.g_text;
    if (!in.orders.empty()) {
        text += ", with ";
        for (std::size_t i = 0; i < in.orders.size(); ++i) {
            if (i > 0) text += ", ";
            text += spoken_label(in.orders[i]);
        }
    }
    text += "; x from " + spoken_number(view.xmin) + " to " + spoken_number(view.xmax) +
            ", y from " + spoken_number(view.ymin) + " to " + spoken_number(view.ymax) + "; ";

    // With g on the graph each curve's markers are said with its name, so that they are not
    // taken for one curve's.
    if (with_g) {
        text += "f(x): " + curve_points(in.f_points, view) +
                "; g(x): " + curve_points(in.g_points, view);
        const std::size_t crossings = count_in_view(in.crossings, view);
        const std::size_t touchings = count_in_view(in.touchings, view);
        text += "; " + counted(crossings, "crossing", "crossings") + " of f and g";
        if (touchings > 0) text += ", " + counted(touchings, "touching point", "touching points");
    } else {
        text += curve_points(in.f_points, view);
    }
    if (in.shaded) {
        const auto [a, b] = *in.shaded;
        text += "; area shaded from x = " + spoken_number(std::min(a, b)) + " to " +
                spoken_number(std::max(a, b));
    }
    return text;
}

}  // namespace quadrix
