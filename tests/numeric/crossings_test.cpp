// SPDX-License-Identifier: GPL-3.0-or-later

#include "numeric/crossings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "expr/compiler.hpp"
#include "numeric/curve_ops.hpp"
#include "numeric/point_analysis.hpp"
#include "support/test_curves.hpp"

namespace quadrix {
namespace {

using namespace testing_support;

constexpr double VIEW_YMIN = -10;
constexpr double VIEW_YMAX = 10;
constexpr double SPACING = 8.0 / 12000;  // of the grid over [-4, 4]

// Two curves over [-4, 4] with everything found between them.
struct Pair {
    CurveFunction f;
    CurveFunction g;
    std::vector<CrossingPoint> crossings;
    std::vector<CrossingPoint> touching;
    std::vector<CrossingPoint> generic_touching;

    Pair(const char* f_text, const char* g_text)
        : f(compile_fn(f_text)),
          g(compile_fn(g_text)),
          crossings(find_intersections(f, &g, -4, 4)),
          touching(find_touching_points(f, &g, -4, 4, crossings, VIEW_YMIN, VIEW_YMAX)),
          generic_touching(
              find_generic_touching_points(f, g, -4, 4, crossings, VIEW_YMIN, VIEW_YMAX)) {}
};

// Meeting points to the last digit: the grid's brackets are narrowed to neighbouring doubles,
// and a touch is the root of the exact slope of the difference.
TEST(Crossings, TangentLineTouchesWithoutCrossing) {
    const Pair pair("x^2", "2x - 1");
    // The zero of the difference sits on the grid point 1 and is refused as a crossing.
    EXPECT_TRUE(pair.crossings.empty());
    ASSERT_EQ(pair.touching.size(), 1u);
    EXPECT_EQ(pair.touching[0], (CrossingPoint{1.0, 1.0}));
    EXPECT_EQ(pair.generic_touching, pair.touching);
}

TEST(Crossings, ParabolaAgainstAConstant) {
    const Pair pair("x^2", "1");
    ASSERT_EQ(pair.crossings.size(), 2u);
    EXPECT_EQ(pair.crossings[0], (CrossingPoint{-1.0, 1.0}));
    EXPECT_EQ(pair.crossings[1], (CrossingPoint{1.0, 1.0}));
    EXPECT_TRUE(pair.touching.empty());
    EXPECT_TRUE(pair.generic_touching.empty());
}

TEST(Crossings, CubicAgainstItsTangent) {
    const Pair pair("x^3", "3x - 2");
    ASSERT_EQ(pair.crossings.size(), 1u);
    EXPECT_EQ(pair.crossings[0], (CrossingPoint{-2.0, -8.0}));
    ASSERT_EQ(pair.touching.size(), 1u);
    EXPECT_EQ(pair.touching[0], (CrossingPoint{1.0, 1.0}));
    // Off the grid too: over [-3, 3.1] no grid point is 1.
    const CurveFunction f = compile_fn("x^3");
    const CurveFunction g = compile_fn("3x - 2");
    const std::vector<CrossingPoint> crossings = find_intersections(f, &g, -3, 3.1);
    ASSERT_EQ(crossings.size(), 1u);
    EXPECT_NEAR(crossings[0].x, -2.0, 4e-16);
    const std::vector<CrossingPoint> touching =
        find_touching_points(f, &g, -3, 3.1, crossings, VIEW_YMIN, VIEW_YMAX);
    ASSERT_EQ(touching.size(), 1u);
    EXPECT_NEAR(touching[0].x, 1.0, 2.3e-16);
    EXPECT_NEAR(touching[0].y, 1.0, 7e-16);
}

TEST(Crossings, CosineTouchesOneAtItsMaxima) {
    // cos x = 1 at 0 (a grid point) and at 2 pi (not one); the difference never changes sign.
    const CurveFunction f = compile_fn("cos(x)");
    const CurveFunction g = compile_fn("1");
    EXPECT_TRUE(find_intersections(f, &g, -4, 7).empty());
    const std::vector<CrossingPoint> touching =
        find_touching_points(f, &g, -4, 7, {}, VIEW_YMIN, VIEW_YMAX);
    ASSERT_EQ(touching.size(), 2u);
    EXPECT_EQ(touching[0], (CrossingPoint{0.0, 1.0}));
    EXPECT_NEAR(touching[1].x, 2 * PI, 1e-15);
    EXPECT_EQ(touching[1].y, 1.0);
}

// A fast oscillation against its maximum: a touch at every peak, none lost among the many
// extrema where the curves are far apart.
TEST(Crossings, TouchesAtEveryPeakOfAFastOscillation) {
    const CurveFunction f = compile_fn("sin(1000x)");
    const CurveFunction one = compile_fn("1");
    const std::vector<CrossingPoint> touching =
        find_touching_points(f, &one, 0, 1, {}, VIEW_YMIN, VIEW_YMAX);
    ASSERT_EQ(touching.size(), 159u);
    for (std::size_t k = 0; k < touching.size(); ++k) {
        EXPECT_NEAR(touching[k].x, (PI / 2 + 2 * PI * k) / 1000, 1e-15) << k;
        EXPECT_EQ(touching[k].y, 1.0) << k;
    }
}

// A sign change across a pole is no meeting point.
TEST(Crossings, PolesDoNotCross) {
    const Pair pair("tan(x)", "0");
    ASSERT_EQ(pair.crossings.size(), 3u);
    const double expected_x[] = {-PI, 0, PI};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(pair.crossings[i].x, expected_x[i], 1e-15);
        EXPECT_NEAR(pair.crossings[i].y, 0.0, 1e-15);
    }
}

TEST(Crossings, FailedSamplesAreGaps) {
    const CurveFunction f = compile_fn("1/x");
    const CurveFunction zero = compile_fn("0");
    EXPECT_TRUE(find_generic_intersections(f, zero, -4, 4).empty());
    EXPECT_TRUE(find_generic_intersections(compile_fn("sqrt(x)"), zero, -4, -1).empty());
}

// Every grid point is a meeting point of two identical curves, and none is a touch.
TEST(Crossings, IdenticalCurvesMeetEverywhere) {
    const Pair pair("sin(x) + x", "x + sin(x)");
    ASSERT_EQ(pair.crossings.size(), 500u);
    for (std::size_t i = 0; i < pair.crossings.size(); ++i)
        EXPECT_EQ(pair.crossings[i].x, grid_point(-4, 4, i, 12000)) << i;
    EXPECT_TRUE(pair.touching.empty());
    EXPECT_TRUE(pair.generic_touching.empty());
}

TEST(Crossings, WithoutGNothingIsFound) {
    const CurveFunction f = compile_fn("x^2 - 1");
    EXPECT_TRUE(find_intersections(f, nullptr, -4, 4).empty());
    EXPECT_TRUE(find_touching_points(f, nullptr, -4, 4, {}, VIEW_YMIN, VIEW_YMAX).empty());
}

struct NeighbourRow {
    const char* what;
    Evaluation spoiled;
    bool refused;
};

// x^2 against its tangent 2x - 1, whose difference is exactly 0 at the grid point 1: a touch
// when both neighbouring samples show the same sign; a neighbour that fails or is not finite
// proves nothing, so the point then stands as a crossing.
TEST(Crossings, ZeroOnAGridPointNeedsTwoFiniteNeighbours) {
    const double next = grid_point(-4, 4, 7501, 12000);
    const CurveFunction line = compile_fn("2x - 1");
    const NeighbourRow rows[] = {
        {"both neighbours fine", value(0), true},
        {"right neighbour fails", failure(), false},
        {"right neighbour NaN", value(NaN), false},
        {"right neighbour infinite", value(INF), false},
    };
    for (const NeighbourRow& row : rows) {
        SCOPED_TRACE(row.what);
        const Evaluation spoiled = row.spoiled;
        const bool spoil = !row.refused;
        const LambdaCurve f([=](double x) { return spoil && x == next ? spoiled : value(x * x); });
        const std::vector<CrossingPoint> found = find_generic_intersections(f, line, -4, 4);
        if (row.refused) {
            EXPECT_TRUE(found.empty());
        } else {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0], (CrossingPoint{1.0, 1.0}));
        }
    }
}

struct NearCrossingRow {
    double offset;  // of a listed crossing from the touching point at 1, in grid spacings
    bool kept;
};

TEST(Crossings, TouchingPointAtAListedCrossingIsDropped) {
    const CurveFunction f = compile_fn("x^2");
    const CurveFunction g = compile_fn("2x - 1");
    const NearCrossingRow rows[] = {
        {0.0, false}, {-0.9, false}, {0.9, false}, {1.1, true}, {-3.0, true}};
    for (const NearCrossingRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "crossing at 1 + " << row.offset << " spacings");
        const std::vector<CrossingPoint> listed = {{-3.5, 0}, {1 + row.offset * SPACING, 1}};
        const std::size_t expected = row.kept ? 1 : 0;
        EXPECT_EQ(find_touching_points(f, &g, -4, 4, listed, VIEW_YMIN, VIEW_YMAX).size(),
                  expected);
        EXPECT_EQ(find_generic_touching_points(f, g, -4, 4, listed, VIEW_YMIN, VIEW_YMAX).size(),
                  expected);
    }
}

// Curves that miss each other by 5e-12 touch within 1e-12 of a view 10 high, not of one 1 high;
// a difference that ripples by 1e-10 crosses and never touches.
TEST(Crossings, NearMissIsNoTouch) {
    const CurveFunction f = compile_fn("x^2 + 5e-12");
    const CurveFunction g = compile_fn("2x - 1");
    EXPECT_TRUE(find_touching_points(f, &g, -4, 4, {}, -1, 1).empty());
    EXPECT_EQ(find_touching_points(f, &g, -4, 4, {}, -10, 1).size(), 1u);
    const CurveFunction ripple = compile_fn("x^2 + 1e-10 sin(2000x)");
    const CurveFunction square = compile_fn("x^2");
    EXPECT_TRUE(
        find_generic_touching_points(ripple, square, -4, 4, {}, VIEW_YMIN, VIEW_YMAX).empty());
}

TEST(Crossings, FailureOfTheFirstCurveDropsTheTouchingPoint) {
    const CurveFunction g = compile_fn("2x - 1");
    const LambdaCurve f(
        [](double x) { return std::fabs(x - 1) < 1e-3 ? failure() : value(x * x); });
    EXPECT_TRUE(find_touching_points(f, &g, -4, 4, {}, VIEW_YMIN, VIEW_YMAX).empty());
    EXPECT_TRUE(find_generic_touching_points(f, g, -4, 4, {}, VIEW_YMIN, VIEW_YMAX).empty());
}

// Crossings 0.0025 apart, four grid spacings, are two points.
TEST(Crossings, NearbyCrossingsStayApart) {
    const std::vector<CrossingPoint> found =
        find_generic_intersections(compile_fn("(x - 0.3)(x - 0.3025)"), compile_fn("0"), -4, 4);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(found[0].x, 0.3, 1e-16);
    EXPECT_NEAR(found[1].x, 0.3025, 1e-16);
}

// A line just below a parabola's tangent crosses it twice within one grid interval: no sign
// change at the samples, but the difference turns below 0 between them. The roots 1 ± 1e-4
// of (x - 1)^2 = 1e-8 lose about 1e-12 to the rounding of x^2 - 2x + 1 itself.
TEST(Crossings, TwoCrossingsWithinOneGridInterval) {
    const CurveFunction f = compile_fn("x^2");
    const CurveFunction g = compile_fn("2x - 1 + 1e-8");
    const std::vector<CrossingPoint> found = find_intersections(f, &g, -4, 3.9);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(found[0].x, 1 - 1e-4, 1e-11);
    EXPECT_NEAR(found[1].x, 1 + 1e-4, 1e-11);
    EXPECT_TRUE(find_touching_points(f, &g, -4, 3.9, found, VIEW_YMIN, VIEW_YMAX).empty());
}

// Samples come in bulk and the refinements evaluate point by point; both must see the same
// function, so curves that only evaluate point by point give the very same lists.
TEST(Crossings, BulkSamplingMatchesSingleEvaluations) {
    const std::pair<const char*, const char*> pairs[] = {
        {"x^2", "2x - 1"}, {"tan(x)", "0"}, {"x^3", "3x - 2"}, {"sin(7x)", "cos(3x)/2"}};
    for (const auto& [a_text, b_text] : pairs) {
        SCOPED_TRACE(testing::Message() << a_text << " against " << b_text);
        const CurveFunction a = compile_fn(a_text);
        const CurveFunction b = compile_fn(b_text);
        const PointwiseCurve a1(a);
        const PointwiseCurve b1(b);
        const std::vector<CrossingPoint> crossings = find_generic_intersections(a, b, -4, 3.9);
        EXPECT_EQ(crossings, find_generic_intersections(a1, b1, -4, 3.9));
        EXPECT_EQ(find_touching_points(a, &b, -4, 3.9, crossings, -3, 3),
                  find_touching_points(a1, &b1, -4, 3.9, crossings, -3, 3));
        EXPECT_EQ(find_generic_touching_points(a, b, -4, 3.9, crossings, -3, 3),
                  find_generic_touching_points(a1, b1, -4, 3.9, crossings, -3, 3));
    }
}

// Both curves on the grid, plus a little for the few refinements; the f-g touching points
// take the slope of the difference on the grid, four curve samples a point.
TEST(Crossings, CostsCloseToTheirSamplingFloor) {
    const CurveFunction f = compile_fn("x^3");
    const CurveFunction g = compile_fn("3x - 2");
    const CountingCurve cf(f);
    const CountingCurve cg(g);
    const std::vector<CrossingPoint> crossings = find_generic_intersections(cf, cg, -4, 4);
    EXPECT_LE(cf.count() + cg.count(), 2 * 12001u + 200u);

    const CountingCurve tf(f);
    const CountingCurve tg(g);
    find_touching_points(tf, &tg, -4, 4, crossings, VIEW_YMIN, VIEW_YMAX);
    EXPECT_LE(tf.count() + tg.count(), 4 * 12001u + 400u);
}

TEST(DifferenceCurve, FirstFailureWinsAndBulkMatchesSingle) {
    const LambdaCurve a([](double x) { return x < 0 ? failure(FaultCode::Domain) : value(x); });
    const LambdaCurve b(
        [](double x) { return x < 1 ? failure(FaultCode::DivisionByZero) : value(2 * x); });
    const DifferenceCurve d(a, b);
    EXPECT_EQ(d.eval(-1).fault.code, FaultCode::Domain);
    EXPECT_EQ(d.eval(0.5).fault.code, FaultCode::DivisionByZero);
    EXPECT_EQ(d.eval(3).value, -3.0);

    std::vector<double> xs;
    for (int i = -300; i <= 300; ++i)
        xs.push_back(i * 0.01);  // more than one block
    std::vector<Evaluation> bulk(xs.size());
    d.eval_many(xs, bulk);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const Evaluation single = d.eval(xs[i]);
        EXPECT_EQ(bulk[i].fault, single.fault) << xs[i];
        if (single.ok()) {
            EXPECT_EQ(bulk[i].value, single.value) << xs[i];
        }
    }
}

}  // namespace
}  // namespace quadrix
