// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/area_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "text/number_format.hpp"

namespace quadrix {

namespace {

std::string to_text(double value, std::chars_format format, int precision) {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return std::string(buffer, result.ptr);
}

// Left-out stretches listed one by one before the rest are only counted.
constexpr std::size_t LISTED_LEFT_OUT = 5;

}  // namespace

std::string format_area(const Area& area) {
    if (area.diverges) return "diverges";
    const double value = area.value;
    const double error = area.error;
    if (!std::isfinite(value) || !std::isfinite(error)) return "undefined";
    if (std::fabs(value) <= error) return "0";
    // A bound of 0 is an exact value; so small a value that a unit in its fifteenth digit is
    // below the smallest double has a bound of 0 to be shown in full.
    if (!(error > 0.0) || error < fifteenth_digit(value)) return format_16_digits(value);

    // The bound, rounded up to two significant digits so that it still bounds.
    int exponent = static_cast<int>(std::floor(std::log10(error)));
    double mantissa = std::ceil(error / std::pow(10.0, exponent - 1));
    if (mantissa >= 100.0) {
        mantissa = 10.0;
        ++exponent;
    }
    const double bound = mantissa * std::pow(10.0, exponent - 1);
    const std::string bound_text = to_text(bound, std::chars_format::general, 2);
    // The place of the bound's last digit as shown: %.2g drops a trailing zero after a point.
    const std::size_t e = bound_text.find('e');
    const std::size_t point = bound_text.find('.');
    const std::size_t mantissa_end = e == std::string::npos ? bound_text.size() : e;
    const int decimals =
        point == std::string::npos ? 0 : static_cast<int>(mantissa_end - point - 1);
    const int last = (e == std::string::npos ? 0 : std::stoi(bound_text.substr(e + 1))) - decimals;

    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    std::string value_text;
    if (magnitude < 16 && magnitude >= -5 && last <= 0) {
        value_text = to_text(value, std::chars_format::fixed, -last);
    } else if (magnitude < 16 && last > 0) {
        const double unit = std::pow(10.0, last);
        value_text = to_text(std::round(value / unit) * unit, std::chars_format::fixed, 0);
    } else {
        value_text = to_text(value, std::chars_format::scientific, magnitude - last);
    }
    return value_text + " \u00b1 " + bound_text;
}

std::vector<std::string> area_notes(const Area& area, std::string_view integrand) {
    std::vector<std::string> notes;
    if (area.diverges) {
        notes.push_back(std::string(integrand) + " is unbounded near x = " +
                        format_6_digits(area.singular_x));
        return notes;
    }
    for (std::size_t i = 0; i < area.left_out.size() && i < LISTED_LEFT_OUT; ++i) {
        const LeftOutPart& part = area.left_out[i];
        const std::string why = part.fault ? fault_message(part.fault)
                                           : std::string(integrand) + " is not finite there";
        // An edge next to 0 lies within a unit in the last place of it: 0 is the edge meant.
        const double scale = std::max(std::fabs(part.lo), std::fabs(part.hi));
        const auto edge = [scale](double x) {
            return format_6_digits(std::fabs(x) <= 1e-12 * scale ? 0.0 : x);
        };
        notes.push_back("Left out: x from " + edge(part.lo) + " to " + edge(part.hi) + " (" + why +
                        ")");
    }
    if (area.left_out.size() > LISTED_LEFT_OUT) {
        notes.push_back("Left out: " + std::to_string(area.left_out.size() - LISTED_LEFT_OUT) +
                        " more stretches where " + std::string(integrand) +
                        " cannot be evaluated");
    }
    // Digits withheld because of f's own formula are worth saying so: writing f another way
    // can bring them back, where a finer quadrature cannot. Short, as the panel cuts long lines;
    // the Functions help says more.
    if (area.rounding_error > 0.5 * area.error &&
        format_area(area).find("\u00b1") != std::string::npos) {
        notes.push_back("Most of the \u00b1 is rounding inside " + std::string(integrand) +
                        "'s formula");
    }
    return notes;
}

}  // namespace quadrix
