// SPDX-License-Identifier: GPL-3.0-or-later

#include "graph/chart_summary.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quadrix {
namespace {

const std::vector<AnalysisPoint> SINE_POINTS = {
    {"y = 0", -3.14159, 0.0},
    {"y = 0", 0.0, 0.0},
    {"y = 0", 3.14159, 0.0},
    {"x = 0", 0.0, 0.0},
    {"slope = 0", -1.5708, -1},
    {"slope = 0", 1.5708, 1},
    // Outside the window -4 ... 4 in x, then in y: not drawn, so not counted.
    {"y = 0", 6.28319, 0.0},
    {"slope = 0", 0.5, 9.0},
};
const std::vector<AnalysisPoint> ONE_ZERO = {{"y = 0", 1.0, 0.0}};
const std::vector<CrossingPoint> TWO_CROSSINGS = {{-1.0, 0.5}, {1.0, 0.5}, {1.0, 50.0}};
const std::vector<CrossingPoint> ONE_TOUCHING = {{0.0, 0.0}};

struct Row {
    const char* what;
    ChartContents contents;
    const char* expected;
};

ChartContents contents(std::string f, std::vector<AnalysisPoint> const* f_points = nullptr) {
    ChartContents c;
    c.f_text = std::move(f);
    if (f_points) c.f_points = *f_points;
    return c;
}

std::vector<Row> rows() {
    std::vector<Row> table;
    table.push_back({"nothing before f compiles", contents(""), "No curve drawn."});
    table.push_back({"f alone, markers outside the window left out",
                     contents("sin(x)", &SINE_POINTS),
                     "f(x) = sin(x); x from \u22124 to 4, y from \u22124 to 4; 3 zeros, "
                     "2 points of zero slope"});
    table.push_back({"no markers", contents("x^2+1"),
                     "f(x) = x^2+1; x from \u22124 to 4, y from \u22124 to 4; no zeros or "
                     "points of zero slope"});
    {
        ChartContents c = contents("x-1", &ONE_ZERO);
        c.view = {0.5, 12.25, -0.001, 1e7};
        table.push_back({"one of a kind, 6 digits", c,
                         "f(x) = x-1; x from 0.5 to 12.25, y from \u22120.001 to 1e+07; 1 zero"});
    }
    {
        ChartContents c = contents("x", &ONE_ZERO);
        c.orders = {"f'(x)", "f''(x)", "F2(x)"};
        c.shaded = std::pair{2.5, -1.0};
        table.push_back({"orders spoken with primes, shading from the lower bound", c,
                         "f(x) = x, with f\u2032(x), f\u2032\u2032(x), F2(x); x from \u22124 to "
                         "4, y from \u22124 to 4; 1 zero; area shaded from x = \u22121 to 2.5"});
    }
    {
        ChartContents c = contents("sin(x)", &SINE_POINTS);
        c.g_text = "x/2";
        c.g_points = ONE_ZERO;
        c.crossings = TWO_CROSSINGS;
        c.touchings = ONE_TOUCHING;
        table.push_back({"f and g, each curve's markers by name", c,
                         "f(x) = sin(x), g(x) = x/2; x from \u22124 to 4, y from \u22124 to 4; "
                         "f(x): 3 zeros, 2 points of zero slope; g(x): 1 zero; 2 crossings of f "
                         "and g, 1 touching point"});
    }
    {
        ChartContents c = contents("x");
        c.g_text = "x+1";
        c.g_points = SINE_POINTS;  // read only with a g
        table.push_back({"g that never meets f", c,
                         "f(x) = x, g(x) = x+1; x from \u22124 to 4, y from \u22124 to 4; f(x): no "
                         "zeros or points of zero slope; g(x): 3 zeros, 2 points of zero slope; 0 "
                         "crossings of f and g"});
    }
    {
        ChartContents c = contents("x");
        c.g_points = SINE_POINTS;
        c.crossings = TWO_CROSSINGS;
        table.push_back({"g's points and crossings ignored while g is not shown", c,
                         "f(x) = x; x from \u22124 to 4, y from \u22124 to 4; no zeros or points "
                         "of zero slope"});
    }
    return table;
}

TEST(ChartSummary, SaysWhatIsDrawn) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(chart_summary(row.contents), row.expected);
    }
}

TEST(ChartSummary, SpokenLabelsUsePrimes) {
    const std::pair<const char*, const char*> cases[] = {
        {"f(x)", "f(x)"},
        {"f'(x)", "f\u2032(x)"},
        {"f'''(x)", "f\u2032\u2032\u2032(x)"},
        {"f\u207d\u2074\u207e(x)", "f\u207d\u2074\u207e(x)"},
        {"", ""},
    };
    for (const auto& [label, spoken] : cases)
        EXPECT_EQ(spoken_label(label), spoken) << label;
}

}  // namespace
}  // namespace quadrix
