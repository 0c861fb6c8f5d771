// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/area_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace quadrix {
namespace {

Area area_of(double value, double error) {
    Area area;
    area.value = value;
    area.error = error;
    return area;
}

TEST(AreaText, ShowsOnlyTheDigitsTheBoundVouchesFor) {
    struct Row {
        double value;
        double error;
        const char* shown;
    };
    const Row rows[] = {
        // The bound is below a unit in the fifteenth digit: the 16-digit form.
        {2.0, 1e-15, "2"},
        {1.7724538509055159, 8e-16, "1.772453850905516"},
        {-0.9999999999999998, 5e-16, "-0.9999999999999998"},
        {1e-300, 1e-316, "1e-300"},
        // Exact, and so small that a unit in its fifteenth digit is below every double.
        {5e-324, 0.0, "4.940656458412465e-324"},
        {-2.5e-320, 0.0, "-2.499972167956708e-320"},
        // Zero within the bound.
        {-1.6653345369377348e-16, 1.07e-15, "0"},
        {0.0, 0.0, "0"},
        // The bound rounded up to two digits, the value to the bound's last digit.
        {0.0019521553682585887, 6.05e-14, "0.001952155368259 \u00b1 6.1e-14"},
        {6.546593617093423, 3.4534, "6.5 \u00b1 3.5"},
        {9.99, 0.0123, "9.990 \u00b1 0.013"},
        {123456.78, 2345.0, "123500 \u00b1 2.4e+03"},
        {-0.5, 0.1, "-0.5 \u00b1 0.1"},
        {2.0, 2.000000000000001e-14, "2.000000000000000 \u00b1 2.1e-14"},
        // A bound of 9.95 rounds up to 10, whose last digit is the units.
        {42.42, 9.95, "42 \u00b1 10"},
        {3.0e20, 1.2e18, "3.000e+20 \u00b1 1.2e+18"},
        {1.234567e-8, 2.5e-12, "1.23457e-08 \u00b1 2.5e-12"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(format_area(area_of(r.value, r.error)), r.shown) << r.value << " ± " << r.error;
}

TEST(AreaText, DivergenceAndLeftOutStretchesAreSaid) {
    Area pole = area_of(123.0, 4.0);
    pole.diverges = true;
    pole.singular_x = 0.0;
    EXPECT_EQ(format_area(pole), "diverges");
    EXPECT_EQ(area_notes(pole, "f"), std::vector<std::string>{"f is unbounded near x = 0"});

    Area partial = area_of(0.5, 1e-17);
    partial.left_out.push_back({-1.0, -4.9e-324, Fault{FaultCode::Domain, 9, 0}});
    partial.left_out.push_back({2.0, 3.0, Fault{}});
    EXPECT_EQ(area_notes(partial, "f"),
              (std::vector<std::string>{
                  "Left out: x from -1 to 0 (sqrt of a negative number)",
                  "Left out: x from 2 to 3 (f is not finite there)"}));
    for (int i = 0; i < 6; ++i)
        partial.left_out.push_back({4.0 + i, 4.5 + i, Fault{FaultCode::DivisionByZero, 0, 0}});
    const auto notes = area_notes(partial, "f");
    ASSERT_EQ(notes.size(), 6u);
    EXPECT_EQ(notes.back(), "Left out: 3 more stretches where f cannot be evaluated");
}

}  // namespace
}  // namespace quadrix
