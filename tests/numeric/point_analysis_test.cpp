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
    EXPECT_EQ(merge_distance(4, -4), 8.0 / 1500.0);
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

TEST(Analyze, ParabolaWithVertexOnTheGrid) {
    const std::vector<AnalysisPoint> points = analyze_text("x^2 - 1", -4, 4);
    ASSERT_EQ(kinds_of(points), (Kinds{"x = 0", "y = 0", "y = 0"}));
    EXPECT_EQ(points[0], (AnalysisPoint{"x = 0", 0.0, -1.0}));
    // The grid holds -1 and 1, so each bracket starts on its zero and the bisection only
    // creeps right of it; the central difference at the grid point 0 is exactly 0.
    EXPECT_GT(points[1].x, -1.0);
    EXPECT_NEAR(points[1].x, -0.99999999999992, 1e-14);
    EXPECT_NEAR(points[1].y, -1.6e-13, 1e-14);
    EXPECT_GT(points[2].x, 1.0);
    EXPECT_NEAR(points[2].x, 1.00000000000008, 1e-14);
    EXPECT_NEAR(points[2].y, 1.6e-13, 1e-14);
}

TEST(Analyze, ParabolaWithVertexOffTheGrid) {
    const std::vector<AnalysisPoint> points = analyze_text("x^2 - 1", -4, 3.9);
    ASSERT_EQ(kinds_of(points), (Kinds{"x = 0", "y = 0", "y = 0", "slope = 0"}));
    EXPECT_NEAR(points[1].x, -1.0, 1e-12);
    EXPECT_NEAR(points[2].x, 1.0, 1e-12);
    EXPECT_NEAR(points[3].x, 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(points[3].y, -1.0);
}

TEST(Analyze, DoubleRootOffTheGridIsAFlatPoint) {
    const std::vector<AnalysisPoint> points = analyze_text("x^2", -4, 3.9);
    ASSERT_EQ(kinds_of(points), (Kinds{"x = 0", "y = 0", "slope = 0"}));
    EXPECT_EQ(points[1].x, points[2].x);
    EXPECT_NEAR(points[1].x, 0.0, 1e-9);
    EXPECT_EQ(points[1].y, 0.0);
    EXPECT_NE(points[2].y, 0.0);
}

TEST(Analyze, DoubleRootOnTheGridIsAZero) {
    const std::vector<AnalysisPoint> points = analyze_text("x^2", -4, 4);
    ASSERT_EQ(kinds_of(points), (Kinds{"x = 0", "y = 0"}));
    EXPECT_EQ(points[0], (AnalysisPoint{"x = 0", 0.0, 0.0}));
    EXPECT_GT(points[1].x, 0.0);
    EXPECT_LT(points[1].x, 1e-12);
}

TEST(Analyze, FlatPointToleranceFollowsTheView) {
    // The minimum 5e-10 is within 1e-10 * 10 of the axis but not within 1e-10 * 1.
    const CurveFunction f = compile_fn("x^2 + 5e-10");
    EXPECT_EQ(kinds_of(analyze(f, -4, 3.9, -1, 1)), (Kinds{"x = 0", "slope = 0"}));
    EXPECT_EQ(kinds_of(analyze(f, -4, 3.9, -10, 10)), (Kinds{"x = 0", "y = 0", "slope = 0"}));
    EXPECT_EQ(kinds_of(analyze(f, -4, 3.9, -10, 1)), (Kinds{"x = 0", "y = 0", "slope = 0"}));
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

struct ZeroPairRow {
    const char* text;
    std::size_t zeros;
};

// The merge distance over [-4, 4] is 8 / 1500, eight grid spacings: zeros 0.0025 apart are
// one, zeros 0.0057 apart are two even though their brackets start within 8 / 1500.
TEST(Analyze, ZerosCloserThanTheMergeDistanceAreOne) {
    const ZeroPairRow rows[] = {{"(x - 0.3)(x - 0.3025)", 1}, {"(x - 0.3)(x - 0.3057)", 2}};
    for (const ZeroPairRow& row : rows) {
        SCOPED_TRACE(row.text);
        std::vector<double> zeros;
        for (const AnalysisPoint& p : analyze_text(row.text, -4, 4)) {
            if (p.kind == "y = 0") zeros.push_back(p.x);
        }
        ASSERT_EQ(zeros.size(), row.zeros);
        EXPECT_NEAR(zeros[0], 0.3, 1e-12);
    }
}

TEST(Analyze, FastOscillationIsCutAfterSorting) {
    const std::vector<AnalysisPoint> points = analyze_text("sin(1000x)", -4, 4);
    ASSERT_EQ(points.size(), 1000u);
    EXPECT_EQ(points[0].kind, "x = 0");
    for (std::size_t i = 1; i < points.size(); ++i) {
        ASSERT_EQ(points[i].kind, "y = 0") << i;
        if (i > 1) {
            EXPECT_GE(points[i].x - points[i - 1].x, merge_distance(-4, 4)) << i;
        }
    }
    EXPECT_GT(points[1].x, -4.0);
    EXPECT_NEAR(points[1].x, -4.0, 0.01);
    EXPECT_NEAR(points.back().x, 2.27, 0.01);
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
    EXPECT_NEAR(points.back().x, 8.831, 1e-3);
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
    EXPECT_NEAR(found[0].x, -std::sqrt(2.0), 1e-7);
    EXPECT_NEAR(found[1].x, std::sqrt(2.0), 1e-7);
    EXPECT_NEAR(found[0].y, 2.0, 1e-6);
    EXPECT_NEAR(found[1].y, 2.0, 1e-6);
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

TEST(LevelCrossings, MergedSortedAndCapped) {
    const std::vector<LevelCrossing> found =
        find_level_crossings(compile_fn("sin(1000x)"), 0, -4, 4, 12000);
    ASSERT_EQ(found.size(), 500u);
    EXPECT_NEAR(found[0].x, -4.0, 0.01);
    for (std::size_t i = 1; i < found.size(); ++i) {
        EXPECT_GE(found[i].x - found[i - 1].x, merge_distance(-4, 4)) << i;
    }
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
        {"first midpoint fails", 0.45, 0.55, false},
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
            EXPECT_NEAR(found[0].x, 0.3, 1e-7);
        }
    }
}

TEST(LevelCrossings, PoleIsRejectedAndFailedSamplesAreGaps) {
    EXPECT_TRUE(find_level_crossings(compile_fn("1/(x - 0.3)"), 0, 0, 1, 1).empty());
    // The sample at 0.5 fails, so no interval brackets the sign change across the pole.
    EXPECT_TRUE(find_level_crossings(compile_fn("1/(x - 0.5)"), 0, 0, 1, 2).empty());
    EXPECT_EQ(find_level_crossings(compile_fn("1/(x - 0.5) + 3"), 0, 0, 1, 10).size(), 1u);
}

// The halving that may give up gives bisect_bracket's very point, with the same evaluations, or
// nothing, and then only for a point closer to the anchor than the distance, and sooner.
TEST(Bisection, GivesUpOnlyOnPointsThatWouldMerge) {
    struct Row {
        const char* text;
        double level;
        double l;
        double r;
        int steps;
    };
    const Row rows[] = {
        {"x - 0.3", 0, 0, 1, 32},
        {"sin(1000x)", 0, 0.003, 0.0033, 32},
        {"x^3", 0.5, 0.7, 0.9, 24},
        {"x - 0.3", 0, 0.3, 1, 26},  // the zero on the left end
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const CurveFunction f = compile_fn(row.text);
        const double at_l = f(row.l) - row.level;
        const CountingCurve whole_count(f);
        const double z = bisect_bracket(whole_count, row.level, row.l, row.r, at_l, row.steps);
        const double distance = (z - row.l) + 0.1 * (row.r - row.l);
        std::size_t gave_up = 0;
        // Anchors from two distances left of the bracket up to its left end, so that both
        // outcomes come up.
        for (int k = 0; k <= 200; ++k) {
            const double anchor = row.l - 2.0 * distance * (200 - k) / 200.0;
            const CountingCurve counted(f);
            const std::optional<double> apart = bisect_bracket_apart(
                counted, row.level, row.l, row.r, at_l, row.steps, anchor, distance);
            if (apart) {
                EXPECT_EQ(std::bit_cast<std::uint64_t>(*apart), std::bit_cast<std::uint64_t>(z));
                EXPECT_EQ(counted.count(), whole_count.count());
            } else {
                EXPECT_LT(z - anchor, distance) << anchor;
                EXPECT_LE(counted.count(), whole_count.count());
                gave_up += counted.count() < whole_count.count();
            }
            // A point far enough from the anchor is always given.
            if (z - anchor >= distance) {
                EXPECT_TRUE(apart.has_value()) << anchor;
            }
        }
        EXPECT_GT(gave_up, 0u);
    }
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
