// SPDX-License-Identifier: GPL-3.0-or-later

#include "numeric/point_analysis.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "expr/compiler.hpp"
#include "numeric/curve_ops.hpp"
#include "support/test_curves.hpp"

namespace quadrix {
namespace {

using namespace testing_support;

std::vector<std::string> kinds_of(const std::vector<AnalysisPoint>& points) {
    std::vector<std::string> kinds;
    for (const AnalysisPoint& p : points)
        kinds.push_back(p.kind);
    return kinds;
}

std::vector<AnalysisPoint> analyze_text(const char* text, double xlo, double xhi, double ymin = -10,
                                        double ymax = 10) {
    return analyze(compile_fn(text), xlo, xhi, ymin, ymax);
}

using Kinds = std::vector<std::string>;

TEST(Grid, HoldsWholeNumbersExactly) {
    const std::vector<double> xs = sampling_grid(-4, 4, 12000);
    ASSERT_EQ(xs.size(), 12001u);
    EXPECT_EQ(xs.front(), -4.0);
    EXPECT_EQ(xs[4500], -1.0);
    EXPECT_EQ(xs[6000], 0.0);
    EXPECT_EQ(xs[7500], 1.0);
    EXPECT_EQ(xs.back(), 4.0);
}

TEST(Grid, EveryPointIsGridPointToTheBit) {
    struct Row {
        double xlo;
        double xhi;
        std::size_t n;
    };
    const Row rows[] = {{-4, 4, 12000},     {0, 101, 1599},        {-1e-300, 3e-300, 7},
                        {-1e308, 1e308, 3}, {1e15, 1e15 + 9, 977}, {0.1, 0.7, 1}};
    for (const Row& row : rows) {
        const std::vector<double> xs = sampling_grid(row.xlo, row.xhi, row.n);
        ASSERT_EQ(xs.size(), row.n + 1);
        for (std::size_t i = 0; i <= row.n; ++i)
            ASSERT_EQ(std::bit_cast<std::uint64_t>(xs[i]),
                      std::bit_cast<std::uint64_t>(grid_point(row.xlo, row.xhi, i, row.n)))
                << row.xlo << " " << i;
    }
}

// Exact points: closed forms, or 40-digit roots from mpmath 1.3 (findroot on the function
// written out, and lambertw), rounded to 19 significant digits.
constexpr double LN3 = 1.098612288668109691;             // log(3)
constexpr double INV_SQRT3 = 0.5773502691896257645;      // 1/sqrt(3)
constexpr double XSINX_TURN = 2.028757838110434224;      // root of sin x + x cos x
constexpr double XSINX_TURN_Y = 1.819705741159653046;    // x sin x there
constexpr double EXP_3X_ZERO_1 = 0.6190612867359451122;  // -W0(-1/3)
constexpr double EXP_3X_ZERO_2 = 1.512134551657842474;   // -W-1(-1/3)

struct Expected {
    const char* kind;
    double x;
    double y;
};

struct PointsRow {
    const char* text;
    double xlo;
    double xhi;
    std::vector<Expected> points;  // in the list's order
};

// Every point in view, and nothing else, with x and y right to 14 digits of the larger of the
// value and 1 (the view's scale near 0).
TEST(Analyze, TextbookPointsToFourteenDigits) {
    const PointsRow rows[] = {
        {"sin(x)",
         -4,
         7,
         {{"x = 0", 0, 0},
          {"y = 0", -PI, 0},
          {"y = 0", 0, 0},
          {"y = 0", PI, 0},
          {"y = 0", 2 * PI, 0},
          {"slope = 0", -PI / 2, -1},
          {"slope = 0", PI / 2, 1},
          {"slope = 0", 3 * PI / 2, -1}}},
        // The view a Calculate on -10 ... 10 fits: its grid spacing is almost 0.5.
        {"x^3-x",
         -2885,
         2885,
         {{"x = 0", 0, 0},
          {"y = 0", -1, 0},
          {"y = 0", 0, 0},
          {"y = 0", 1, 0},
          {"slope = 0", -INV_SQRT3, 2 * INV_SQRT3 / 3},
          {"slope = 0", INV_SQRT3, -2 * INV_SQRT3 / 3}}},
        {"e^x-3x",
         -5,
         5,
         {{"x = 0", 0, 1},
          {"y = 0", EXP_3X_ZERO_1, 0},
          {"y = 0", EXP_3X_ZERO_2, 0},
          {"slope = 0", LN3, 3 - 3 * LN3}}},
        // -1, 0 and 1 are grid points: the zeros sit on them, and so does the slope's.
        {"x^2-1",
         -4,
         4,
         {{"x = 0", 0, -1}, {"y = 0", -1, 0}, {"y = 0", 1, 0}, {"slope = 0", 0, -1}}},
        {"x^2-1",
         -4,
         3.9,
         {{"x = 0", 0, -1}, {"y = 0", -1, 0}, {"y = 0", 1, 0}, {"slope = 0", 0, -1}}},
        // A double root: no sign change, so the flat point says it.
        {"x^2", -4, 3.9, {{"x = 0", 0, 0}, {"y = 0", 0, 0}, {"slope = 0", 0, 0}}},
        {"x^2", -4, 4, {{"x = 0", 0, 0}, {"y = 0", 0, 0}, {"slope = 0", 0, 0}}},
        // A slope that touches 0 without changing sign, off the grid and on it.
        {"x^3", -4, 3.9, {{"x = 0", 0, 0}, {"y = 0", 0, 0}, {"slope = 0", 0, 0}}},
        {"x^3", -4, 4, {{"x = 0", 0, 0}, {"y = 0", 0, 0}, {"slope = 0", 0, 0}}},
        {"(x-1)^2(x+2)",
         -4,
         3.9,
         {{"x = 0", 0, 2},
          {"y = 0", -2, 0},
          {"y = 0", 1, 0},
          {"slope = 0", -1, 4},
          {"slope = 0", 1, 0}}},
        {"x*sin(x)",
         -4,
         4,
         {{"x = 0", 0, 0},
          {"y = 0", -PI, 0},
          {"y = 0", 0, 0},
          {"y = 0", PI, 0},
          {"slope = 0", -XSINX_TURN, XSINX_TURN_Y},
          {"slope = 0", 0, 0},
          {"slope = 0", XSINX_TURN, XSINX_TURN_Y}}},
        // Two zeros 1e-4 apart, within one grid spacing; the minimum between them shows them.
        {"(x-0.3)(x-0.3001)",
         -4,
         4,
         {{"x = 0", 0, 0.09003},
          {"y = 0", 0.3, 0},
          {"y = 0", 0.3001, 0},
          {"slope = 0", 0.30005, -2.5e-9}}},
        // Zeros 0.0025 apart, which a coarser merge once made one.
        {"(x-0.3)(x-0.3025)",
         -4,
         4,
         {{"x = 0", 0, 0.09075},
          {"y = 0", 0.3, 0},
          {"y = 0", 0.3025, 0},
          {"slope = 0", 0.30125, -1.5625e-6}}},
    };
    for (const PointsRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.text << " on " << row.xlo << " ... " << row.xhi);
        const std::vector<AnalysisPoint> points = analyze_text(row.text, row.xlo, row.xhi);
        ASSERT_EQ(points.size(), row.points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(i);
            const Expected& e = row.points[i];
            EXPECT_EQ(points[i].kind, e.kind);
            EXPECT_NEAR(points[i].x, e.x, 1e-14 * std::max(1.0, std::fabs(e.x)));
            EXPECT_NEAR(points[i].y, e.y, 1e-14 * std::max(1.0, std::fabs(e.y)));
        }
    }
}

// A minimum above the axis is a zero only when it is 0 to twelve digits of the view's height:
// a near miss stays a minimum.
TEST(Analyze, FlatPointIsAZeroOnlyOnTheAxis) {
    const CurveFunction near_miss = compile_fn("x^2 + 1e-10");
    EXPECT_EQ(kinds_of(analyze(near_miss, -4, 3.9, -1, 1)), (Kinds{"x = 0", "slope = 0"}));
    EXPECT_EQ(kinds_of(analyze(near_miss, -4, 3.9, -10, 10)), (Kinds{"x = 0", "slope = 0"}));
    const CurveFunction touching = compile_fn("(x - 1)^2 - 2x + 2x");
    EXPECT_EQ(kinds_of(analyze(touching, -4, 3.9, -10, 10)),
              (Kinds{"x = 0", "y = 0", "slope = 0"}));
}

TEST(Analyze, PolesAreRejectedByTheResidualTest) {
    const std::vector<AnalysisPoint> points = analyze_text("tan(x)", -4, 4);
    ASSERT_EQ(kinds_of(points), (Kinds{"x = 0", "y = 0", "y = 0", "y = 0"}));
    EXPECT_EQ(points[0], (AnalysisPoint{"x = 0", 0.0, 0.0}));
    EXPECT_NEAR(points[1].x, -PI, 1e-12);
    EXPECT_NEAR(points[2].x, 0.0, 1e-12);
    EXPECT_NEAR(points[3].x, PI, 1e-12);
}

TEST(Analyze, ReciprocalHasNoPoints) {
    EXPECT_TRUE(analyze_text("1/x", -4, 4).empty());
}

TEST(Analyze, NoInterceptOutsideTheInterval) {
    const std::vector<AnalysisPoint> points = analyze_text("x^2 - 1", 0.5, 4);
    ASSERT_EQ(kinds_of(points), (Kinds{"y = 0"}));
    EXPECT_NEAR(points[0].x, 1.0, 1e-12);
}

// A NaN or infinite value at 0 is still the curve's value there; only a failure has none.
TEST(Analyze, InterceptKeepsNonFiniteValues) {
    const std::vector<AnalysisPoint> nan_at_zero = analyze_text("(x-1)^0.5", -4, 4);
    ASSERT_FALSE(nan_at_zero.empty());
    EXPECT_EQ(nan_at_zero[0].kind, "x = 0");
    EXPECT_EQ(nan_at_zero[0].x, 0.0);
    EXPECT_TRUE(std::isnan(nan_at_zero[0].y));

    const std::vector<AnalysisPoint> inf_everywhere = analyze_text("1e308*10 + x", -4, 4);
    ASSERT_EQ(inf_everywhere.size(), 1u);
    EXPECT_EQ(inf_everywhere[0], (AnalysisPoint{"x = 0", 0.0, INF}));

    const LambdaCurve fails_at_zero([](double x) { return x == 0.0 ? failure() : value(x + 2); });
    const std::vector<AnalysisPoint> points = analyze(fails_at_zero, -4, 4, -10, 10);
    ASSERT_EQ(kinds_of(points), (Kinds{"y = 0"}));
    EXPECT_NEAR(points[0].x, -2.0, 1e-12);
}

TEST(Analyze, FastOscillationIsCutAfterSorting) {
    const std::vector<AnalysisPoint> points = analyze_text("sin(1000x)", -4, 4);
    ASSERT_EQ(points.size(), 1000u);
    EXPECT_EQ(points[0].kind, "x = 0");
    for (std::size_t i = 1; i < points.size(); ++i) {
        ASSERT_EQ(points[i].kind, "y = 0") << i;
        // Every zero, k pi / 1000 for whole k, each on its own.
        const double k = std::round(points[i].x * 1000 / PI);
        EXPECT_NEAR(points[i].x, k * PI / 1000, 1e-14) << i;
        if (i > 1) {
            EXPECT_NEAR(points[i].x - points[i - 1].x, PI / 1000, 1e-13) << i;
        }
    }
    EXPECT_NEAR(points[1].x, -1273 * PI / 1000, 1e-14);
}

// The sine gives more zeros over [0, 10] than the list holds; the double root at 0.50003, with
// no sign change, is found only as a flat point, and lies left of them all.
TEST(Analyze, FlatPointLeftOfTheCutIsStillAZero) {
    const std::vector<AnalysisPoint> points =
        analyze_text("(x - 0.50003)^2 * (x <= 1) + sin(2000x) * (x > 1)", 0, 10, -1, 1);
    ASSERT_EQ(points.size(), 1000u);
    EXPECT_EQ(points[0].kind, "x = 0");
    ASSERT_EQ(points[1].kind, "y = 0");
    EXPECT_NEAR(points[1].x, 0.50003, 1e-8);
    EXPECT_EQ(points[1].y, 0.0);
    EXPECT_EQ(points.back().kind, "y = 0");
    // The zeros of sin(2000x) right of 1 fill the rest: k pi / 2000 for k = 637 ... 1634.
    EXPECT_NEAR(points.back().x, 1634 * PI / 2000, 1e-13);
}

TEST(Analyze, FailedSamplesAreGaps) {
    const std::vector<AnalysisPoint> points = analyze_text("sqrt(x) - 1", -4, 4);
    ASSERT_EQ(kinds_of(points), (Kinds{"x = 0", "y = 0"}));
    EXPECT_EQ(points[0].y, -1.0);
    EXPECT_NEAR(points[1].x, 1.0, 1e-12);
    EXPECT_TRUE(analyze_text("sqrt(-1-x^2)", -4, 4).empty());
}

// x - c with a sliver of failures around its zero, too thin to touch the grid: the bisection
// runs into it and the candidate at the point where it stopped fails too.
TEST(Analyze, FailureInsideTheBisectionDropsTheZero) {
    constexpr double c = 0.1234567;
    const LambdaCurve line([](double x) { return value(x - c); });
    const LambdaCurve sliver(
        [](double x) { return std::fabs(x - c) < 1e-9 ? failure() : value(x - c); });
    ASSERT_EQ(kinds_of(analyze(line, -4, 4, -10, 10)), (Kinds{"x = 0", "y = 0"}));
    EXPECT_EQ(kinds_of(analyze(sliver, -4, 4, -10, 10)), (Kinds{"x = 0"}));
}

// The minimum lies between the grid points x_j and x_j+1 and the slope at x_j fails (its
// x + h sample fails). The slopes at x_j-1 and x_j+1 differ in sign, but the broken chain
// must not pair them, so the sign change is never bracketed.
TEST(Analyze, FailedSlopeBreaksTheChain) {
    constexpr double c = 0.2501;
    const std::size_t j = static_cast<std::size_t>((c + 4) * 1500);
    const double left = grid_point(-4, 4, j, 12000);
    ASSERT_LT(left, c);
    ASSERT_GT(grid_point(-4, 4, j + 1, 12000), c);
    const double h = 8 * 1e-5;
    const LambdaCurve bowl([](double x) { return value((x - c) * (x - c) + 1); });
    const LambdaCurve broken([left, h](double x) {
        return std::fabs(x - (left + h)) < 1e-12 ? failure() : value((x - c) * (x - c) + 1);
    });

    const std::vector<AnalysisPoint> whole = analyze(bowl, -4, 4, -10, 10);
    ASSERT_EQ(kinds_of(whole), (Kinds{"x = 0", "slope = 0"}));
    EXPECT_NEAR(whole[1].x, c, 1e-9);
    EXPECT_DOUBLE_EQ(whole[1].y, 1.0);
    EXPECT_EQ(kinds_of(analyze(broken, -4, 4, -10, 10)), (Kinds{"x = 0"}));
}

// Samples come in bulk and the bisections evaluate point by point; both must see the same
// function, so a curve that only evaluates point by point gives the very same list.
TEST(Analyze, BulkSamplingMatchesSingleEvaluations) {
    const char* texts[] = {"x^2 - 1", "tan(x)", "sin(1000x)", "x^3 - 2x", "1/(x - 0.5) + x"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const CurveFunction f = compile_fn(text);
        EXPECT_EQ(analyze(f, -4, 3.9, -10, 10), analyze(PointwiseCurve(f), -4, 3.9, -10, 10));
    }
}

// The grid costs 12001 samples and the slope scan two per interior point; the bisections add
// one evaluation a step for the few brackets there are.
TEST(Analyze, CostsCloseToItsSamplingFloor) {
    const CurveFunction f = compile_fn("x^2 - 1");
    const CountingCurve counted(f);
    analyze(counted, -4, 3.9, -10, 10);
    EXPECT_LE(counted.count(), 36000u + 200u);
}

TEST(LevelCrossings, YIsTheFunctionValueNotTheDistance) {
    const std::vector<LevelCrossing> found = find_level_crossings(compile_fn("x^2"), 2, -4, 4);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(found[0].x, -std::sqrt(2.0), 4e-16);
    EXPECT_NEAR(found[1].x, std::sqrt(2.0), 4e-16);
    EXPECT_NEAR(found[0].y, 2.0, 1e-15);
    EXPECT_NEAR(found[1].y, 2.0, 1e-15);
}

TEST(LevelCrossings, SeveralLevelsShareOneSampling) {
    // Each level's crossings are those of a call of its own, and the grid is sampled once:
    // what the calls together evaluated, less all but one sampling.
    const CurveFunction f = compile_fn("x^3 - 3x");
    const double levels[] = {1.0, -1.0, 0.0, 5.0, 100.0};
    const std::size_t n = 600;
    const CountingCurve together(f);
    const std::vector<std::vector<LevelCrossing>> found =
        find_level_crossings(together, levels, -3, 3, n);
    ASSERT_EQ(found.size(), std::size(levels));
    std::size_t refining = 0;
    for (std::size_t k = 0; k < found.size(); ++k) {
        const CountingCurve alone(f);
        EXPECT_EQ(found[k], find_level_crossings(alone, levels[k], -3, 3, n)) << levels[k];
        refining += alone.count() - (n + 1);
    }
    EXPECT_EQ(found[0].size(), 3u);
    EXPECT_TRUE(found[4].empty());
    EXPECT_EQ(together.count(), n + 1 + refining);
}

TEST(LevelCrossings, EveryCrossingSortedAndCapped) {
    const std::vector<LevelCrossing> found =
        find_level_crossings(compile_fn("sin(1000x)"), 0, -4, 4, 12000);
    ASSERT_EQ(found.size(), 500u);
    for (std::size_t i = 0; i < found.size(); ++i)
        EXPECT_NEAR(found[i].x, (i - 1273.0) * PI / 1000, 1e-14) << i;
}

struct BracketRow {
    const char* what;
    double fail_lo;  // the function fails on (fail_lo, fail_hi)
    double fail_hi;
    bool found;
};

// One interval [0, 1] around the zero of x - 0.3, so each bisection step is known.
TEST(LevelCrossings, FailuresInsideTheBracket) {
    const BracketRow rows[] = {
        {"no failure", 2, 2, true},
        {"failures away from the zero", 0.45, 0.55, true},
        {"failures away from the path", 0.7, 0.8, true},
        {"failures around the zero", 0.3 - 1e-7, 0.3 + 1e-7, false},
    };
    for (const BracketRow& row : rows) {
        SCOPED_TRACE(row.what);
        const LambdaCurve f([&row](double x) {
            return x > row.fail_lo && x < row.fail_hi ? failure() : value(x - 0.3);
        });
        const std::vector<LevelCrossing> found = find_level_crossings(f, 0, 0, 1, 1);
        ASSERT_EQ(found.size(), row.found ? 1u : 0u);
        if (row.found) {
            EXPECT_NEAR(found[0].x, 0.3, 1e-16);
        }
    }
}

TEST(LevelCrossings, PoleIsRejectedAndFailedSamplesAreGaps) {
    EXPECT_TRUE(find_level_crossings(compile_fn("1/(x - 0.3)"), 0, 0, 1, 1).empty());
    // The sample at 0.5 fails, so no interval brackets the sign change across the pole.
    EXPECT_TRUE(find_level_crossings(compile_fn("1/(x - 0.5)"), 0, 0, 1, 2).empty());
    EXPECT_EQ(find_level_crossings(compile_fn("1/(x - 0.5) + 3"), 0, 0, 1, 10).size(), 1u);
}

TEST(Derivative, CentralDifference) {
    const CurveFunction square = compile_fn("x^2");
    const Evaluation d = derivative_of(square, 3, 0.5);
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d.value, 6.0);

    const Evaluation nan_slope = derivative_of(compile_fn("(x-1)^0.5"), 0, 0.5);
    ASSERT_TRUE(nan_slope.ok());
    EXPECT_TRUE(std::isnan(nan_slope.value));
}

TEST(Derivative, FailureOfTheRightSampleComesFirst) {
    const LambdaCurve f([](double x) {
        if (x > 0) return failure(FaultCode::Domain);
        if (x < 0) return failure(FaultCode::DivisionByZero);
        return value(0);
    });
    EXPECT_EQ(derivative_of(f, 0, 1).fault.code, FaultCode::Domain);
    EXPECT_EQ(derivative_of(f, -1, 1).fault.code, FaultCode::DivisionByZero);
}

TEST(SlopeCurve, BulkMatchesDerivativeOf) {
    const CurveFunction f = compile_fn("sqrt(x) + 1/(x - 2) + x^3");
    const double h = 0.01;
    const SlopeCurve slope(f, h);
    std::vector<double> xs;
    for (int i = -30; i <= 600; ++i)
        xs.push_back(i * 0.005);  // more than one block
    xs.push_back(2.0 - h);
    std::vector<Evaluation> bulk(xs.size());
    slope.eval_many(xs, bulk);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "x = " << xs[i]);
        const Evaluation single = derivative_of(f, xs[i], h);
        ASSERT_EQ(bulk[i].ok(), single.ok());
        EXPECT_EQ(bulk[i].fault, single.fault);
        if (single.ok()) {
            EXPECT_EQ(bulk[i].value, single.value);
        }
        EXPECT_EQ(slope.eval(xs[i]).fault, single.fault);
    }
}

}  // namespace
}  // namespace quadrix
