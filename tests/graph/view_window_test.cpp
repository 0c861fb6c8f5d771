// SPDX-License-Identifier: GPL-3.0-or-later

#include "graph/view_window.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "expr/compiler.hpp"
#include "expr/curve.hpp"

namespace quadrix {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Wraps v as an evaluation with a default-constructed Fault, the form these tests use for a sample
// that succeeded.
Evaluation value(double v) {
    return Evaluation{v, Fault{}};
}
// A failed sample: NaN paired with a Domain fault from Fn::Sqrt, so code under test must reject it
// by its fault and not only by its value.
Evaluation failure() {
    return Evaluation{NaN, fault_of(FaultCode::Domain, Fn::Sqrt)};
}

// A curve given by a function, which records how it was sampled so that a test can see the
// grid and catch point-by-point sampling.
class TestCurve final : public Curve {
  public:
    explicit TestCurve(std::function<Evaluation(double)> fn) : fn_(std::move(fn)) {}

    Evaluation eval(double x) const noexcept override {
        ++single_calls;
        return fn_(x);
    }

    // Overwrites sampled with the grid of the latest bulk call, so after a fit it holds exactly
    // the points that fit requested; out must hold at least xs.size() entries.
    void eval_many(std::span<const double> xs, std::span<Evaluation> out) const noexcept override {
        ++bulk_calls;
        sampled.assign(xs.begin(), xs.end());
        for (std::size_t i = 0; i < xs.size(); ++i)
            out[i] = fn_(xs[i]);
    }

    // Mutable because eval and eval_many are const; the counters let a test prove that fitting
    // asks for one bulk call and no single evaluations.
    mutable int single_calls = 0;
    mutable int bulk_calls = 0;
    mutable std::vector<double> sampled;

  private:
    std::function<Evaluation(double)> fn_;
};

// Returns by value, so each call gives a fresh curve with zeroed counters.
TestCurve constant(double c) {
    return TestCurve([c](double) { return value(c); });
}

// The checks every window must pass for sx and sy to be plain, finite arithmetic.
void expect_usable(const ViewWindow& v) {
    // These ASSERTs end only this helper on failure, which is why the looping callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop at the first bad step.
    ASSERT_TRUE(std::isfinite(v.xmin) && std::isfinite(v.xmax));
    ASSERT_TRUE(std::isfinite(v.ymin) && std::isfinite(v.ymax));
    ASSERT_LT(v.xmin, v.xmax);
    ASSERT_LT(v.ymin, v.ymax);
    ASSERT_LE(v.xmax - v.xmin, MAX_SPAN);
    ASSERT_LE(v.ymax - v.ymin, MAX_SPAN);
    // Both ends and the midpoint of each axis must map to finite pixels on an 800 × 600 canvas.
    for (const double x : {v.xmin, v.xmax, (v.xmin + v.xmax) / 2}) {
        ASSERT_TRUE(std::isfinite(v.sx(x, 800)));
    }
    for (const double y : {v.ymin, v.ymax, (v.ymin + v.ymax) / 2}) {
        ASSERT_TRUE(std::isfinite(v.sy(y, 600)));
    }
}

// ---- maps ----

struct MapRow {
    ViewWindow view;
    // Used as both the x and the y coordinate of the row.
    double world;
    // Used as both canvas width and canvas height.
    double canvas_size;
    double expected_sx;
    double expected_sy;
};

TEST(ViewWindowMaps, WorldToCanvas) {
    // The default window spans -4 ... 4 on both axes, and sy counts down from the top. For {0, 10,
    // 100, 110} at 105 on 50 px: sx = 105 / 10 * 50 = 525, and sy = (110 - 105) / 10 * 50 = 25.
    const MapRow rows[] = {
        {{}, -4, 800, 0, 800},     // the lower edges map to the left and the bottom
        {{}, 4, 800, 800, 0},      // the upper edges to the right and the top
        {{}, 0, 800, 400, 400},    // the centre to the centre
        {{}, 6, 800, 1000, -200},  // outside the window: not clamped
        {{0, 10, 100, 110}, 100, 50, 500, 50},
        {{0, 10, 100, 110}, 105, 50, 525, 25},
    };
    for (const MapRow& row : rows) {
        EXPECT_DOUBLE_EQ(row.view.sx(row.world, row.canvas_size), row.expected_sx) << row.world;
        EXPECT_DOUBLE_EQ(row.view.sy(row.world, row.canvas_size), row.expected_sy) << row.world;
    }
}

TEST(ViewWindowMaps, CanvasToWorldInvertsTheMaps) {
    const ViewWindow view{-2.5, 7.25, -100, 0.5};
    for (const double px : {0.0, 1.0, 333.3, 799.0, 800.0}) {
        EXPECT_NEAR(view.sx(view.world_x(px, 800), 800), px, 1e-9);
        EXPECT_NEAR(view.sy(view.world_y(px, 800), 800), px, 1e-9);
    }
    EXPECT_DOUBLE_EQ(view.world_x(0, 800), -2.5);
    EXPECT_DOUBLE_EQ(view.world_x(800, 800), 7.25);
    // Pixel 0 on the y axis is the top edge, so it maps back to ymax.
    EXPECT_DOUBLE_EQ(view.world_y(0, 600), 0.5);
    EXPECT_DOUBLE_EQ(view.world_y(600, 600), -100);
}

TEST(ViewWindowMaps, CollapsedCanvasGivesFiniteWorldPositions) {
    const ViewWindow view;
    // Zero, fractional and negative canvas sizes must never yield inf or NaN in either direction.
    for (const double size : {0.0, 0.5, -3.0}) {
        EXPECT_TRUE(std::isfinite(view.world_x(0, size)));
        EXPECT_TRUE(std::isfinite(view.world_y(0, size)));
        EXPECT_TRUE(std::isfinite(view.sx(1, size)));
        EXPECT_TRUE(std::isfinite(view.sy(1, size)));
    }
}

// ---- zoom ----

TEST(ViewWindowZoom, ScalesAboutTheCentre) {
    // The default span of 8 shrinks to 6.56, so each half is 3.28 about the unchanged centre 0.
    const ViewWindow in = zoom(ViewWindow{}, ZOOM_IN_FACTOR);
    EXPECT_DOUBLE_EQ(in.xmin, -3.28);
    EXPECT_DOUBLE_EQ(in.xmax, 3.28);
    EXPECT_DOUBLE_EQ(in.ymin, -3.28);
    EXPECT_DOUBLE_EQ(in.ymax, 3.28);

    // Centre (5, 102) is kept; spans 10 and 4 halve to 5 and 2, giving 2.5 ... 7.5 and 101 ...
    // 103.
    const ViewWindow off_centre = zoom(ViewWindow{0, 10, 100, 104}, 0.5);
    EXPECT_EQ(off_centre, (ViewWindow{2.5, 7.5, 101, 103}));
}

TEST(ViewWindowZoom, InThenOutDoesNotRestoreTheSpan) {
    const ViewWindow v = zoom(zoom(ViewWindow{}, ZOOM_IN_FACTOR), ZOOM_OUT_FACTOR);
    // 0.82 × 1.22 = 1.0004, so the round trip leaves a span of 8.0032.
    EXPECT_DOUBLE_EQ(v.xmax - v.xmin, 8 * 0.82 * 1.22);
    EXPECT_GT(v.xmax - v.xmin, 8.0);
}

TEST(ViewWindowZoom, PerAxisZoomLeavesTheOtherAxis) {
    const ViewWindow start{0, 10, -1, 3};
    // The x span 10 grows to 12.2, or 6.1 on each side of the centre 5.
    const ViewWindow x = zoom_axis(start, Axis::X, 1.22);
    EXPECT_DOUBLE_EQ(x.xmin, 5 - 6.1);
    EXPECT_DOUBLE_EQ(x.xmax, 5 + 6.1);
    EXPECT_EQ(x.ymin, start.ymin);
    EXPECT_EQ(x.ymax, start.ymax);

    const ViewWindow y = zoom_axis(start, Axis::Y, 0.5);
    EXPECT_EQ(y.xmin, start.xmin);
    EXPECT_EQ(y.xmax, start.xmax);
    EXPECT_DOUBLE_EQ(y.ymin, 0);
    EXPECT_DOUBLE_EQ(y.ymax, 2);
}

// 1.22^10 ≈ 7.30, so the y span grows from 8 to about 58.4 while x stays untouched.
TEST(ViewWindowZoom, TenStepsOutOnYOnly) {
    ViewWindow v;
    for (int i = 0; i < 10; ++i)
        v = zoom_axis(v, Axis::Y, ZOOM_OUT_FACTOR);
    EXPECT_NEAR(v.ymax - v.ymin, 58.4, 0.05);
    EXPECT_EQ(v.xmin, -4);
    EXPECT_EQ(v.xmax, 4);
}

TEST(ViewWindowZoom, WheelDirection) {
    // A positive delta zooms in by 0.9; zero and negative deltas zoom out by 1.1.
    EXPECT_EQ(wheel_zoom_factor(120), 0.9);
    EXPECT_EQ(wheel_zoom_factor(1), 0.9);
    EXPECT_EQ(wheel_zoom_factor(0), 1.1);  // no signed delta: zoom out
    EXPECT_EQ(wheel_zoom_factor(-120), 1.1);
}

TEST(ViewWindowZoom, UnusableFactorLeavesTheWindow) {
    const ViewWindow start{1, 2, 3, 5};
    // Zero, negative and non-finite factors must return the input window unchanged, both overall
    // and per axis.
    for (const double factor : {0.0, -1.0, NaN, INF}) {
        EXPECT_EQ(zoom(start, factor), start) << factor;
        EXPECT_EQ(zoom_axis(start, Axis::X, factor), start) << factor;
    }
}

// ---- pan ----

TEST(ViewWindowPan, GrabbedPointFollowsThePointer) {
    // Window 8 units over 800 px: moving the pointer 50 px right shifts x by -0.5. Over 400 px,
    // moving 20 px up (from 100 to 80) shifts y by -0.4.
    const PanAnchor anchor{100, 100, ViewWindow{}};
    const ViewWindow v = do_pan(anchor, 150, 80, 800, 400);
    EXPECT_DOUBLE_EQ(v.xmin, -4.5);
    EXPECT_DOUBLE_EQ(v.xmax, 3.5);
    EXPECT_DOUBLE_EQ(v.ymin, -4.4);
    EXPECT_DOUBLE_EQ(v.ymax, 3.6);
    // The world point that was grabbed stays under the pointer.
    EXPECT_NEAR(v.world_x(150, 800), anchor.view.world_x(100, 800), 1e-12);
    EXPECT_NEAR(v.world_y(80, 400), anchor.view.world_y(100, 400), 1e-12);
}

TEST(ViewWindowPan, NoMovementKeepsTheAnchorWindow) {
    const PanAnchor anchor{37, 12, ViewWindow{-1.25, 3.5, 10, 20}};
    EXPECT_EQ(do_pan(anchor, 37, 12, 640, 480), anchor.view);
}

TEST(ViewWindowPan, CanvasSizeIsFlooredAtOnePixel) {
    const PanAnchor anchor{0, 0, ViewWindow{}};
    // With 0 × 0 floored to 1 px, each pixel is 8 units. A move of +1 px right and +1 px down
    // shifts x by -8 and y by +8.
    const ViewWindow v = do_pan(anchor, 1, 1, 0, 0);
    EXPECT_EQ(v, (ViewWindow{-12, -4, 4, 12}));
}

TEST(ViewWindowPan, ArrowPanMovesATenthAsADragAcrossATenthOfTheCanvas) {
    // The arrows show larger x to the right and larger y upward: the picture moves the other
    // way, as under a drag of a tenth of an 800 × 400 canvas.
    const ViewWindow start{-4, 4, -2, 6};
    // right and up are the arrow directions; drag_x and drag_y are the pixel drags on an 800 × 400
    // canvas that must give the very same window.
    const struct {
        int right;
        int up;
        int drag_x;
        int drag_y;
        ViewWindow expected;
    } rows[] = {
        {1, 0, -80, 0, {-3.2, 4.8, -2, 6}},
        {-1, 0, 80, 0, {-4.8, 3.2, -2, 6}},
        {0, 1, 0, 40, {-4, 4, -1.2, 6.8}},
        {0, -1, 0, -40, {-4, 4, -2.8, 5.2}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.right << ", " << row.up);
        const ViewWindow panned = pan_tenth(start, row.right, row.up);
        // EXPECT_EQ, not DOUBLE_EQ: the arrow pan must match the drag bit for bit.
        EXPECT_EQ(panned, do_pan(PanAnchor{0, 0, start}, row.drag_x, row.drag_y, 800, 400));
        EXPECT_DOUBLE_EQ(panned.xmin, row.expected.xmin);
        EXPECT_DOUBLE_EQ(panned.xmax, row.expected.xmax);
        EXPECT_DOUBLE_EQ(panned.ymin, row.expected.ymin);
        EXPECT_DOUBLE_EQ(panned.ymax, row.expected.ymax);
    }
}

// ---- 1:1 scale ----

TEST(ViewWindowScale, EqualPixelsPerUnitAboutTheYCentre) {
    // x keeps 8 units over 800 px, or 0.01 per pixel, so the 400 px height gets 4 units. That
    // range is centred on the old y centre 2, giving 0 ... 4.
    const std::optional<ViewWindow> v = scale_1to1(ViewWindow{-4, 4, -1, 5}, 800, 400, true);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->xmin, -4);
    EXPECT_EQ(v->xmax, 4);
    EXPECT_DOUBLE_EQ(v->ymin, 0);
    EXPECT_DOUBLE_EQ(v->ymax, 4);
}

TEST(ViewWindowScale, DoesNothingWithoutFOrOnATinyCanvas) {
    struct Row {
        double w;
        double h;
        bool f_compiled;
    };
    // Without f, or with either side below 20 px (19 and 19.5 fail, 20 passes), no window is
    // returned.
    const Row rows[] = {{800, 400, false}, {19, 400, true}, {800, 19.5, true}, {0, 0, true}};
    for (const Row& row : rows) {
        EXPECT_FALSE(scale_1to1(ViewWindow{}, row.w, row.h, row.f_compiled))
            << row.w << " x " << row.h;
    }
    EXPECT_TRUE(scale_1to1(ViewWindow{}, 20, 20, true));
}

// ---- fit ----

TEST(ViewWindowFit, SamplesBothBoundsWithOneBulkCallPerCurve) {
    TestCurve f = constant(1);
    TestCurve g = constant(2);
    // Bounds passed high first still produce a grid that runs from -1 up to 3.
    fit_bounds(f, &g, 3, -1, 800, 600);  // bounds in either order
    for (const TestCurve* c : {&f, &g}) {
        EXPECT_EQ(c->bulk_calls, 1);
        EXPECT_EQ(c->single_calls, 0);
        ASSERT_EQ(c->sampled.size(), static_cast<std::size_t>(FIT_SAMPLE_COUNT));
        EXPECT_EQ(c->sampled.front(), -1);
        EXPECT_EQ(c->sampled.back(), 3);
    }
}

TEST(ViewWindowFit, EqualScaleOnTheFlooredCanvas) {
    const CurveFunction f = compile_fn("[x]sin[x]");
    const std::pair<double, double> canvases[] = {{800, 600}, {1500, 500}, {700, 2000}};
    // On each canvas, x units per pixel equal y units per pixel, the window is centred on the
    // bounds' midpoint 2π, and y always reaches down to 0.
    for (const auto& [w, h] : canvases) {
        const ViewWindow v =
            fit_bounds(f, nullptr, 3 * std::numbers::pi / 2, 5 * std::numbers::pi / 2, w, h);
        EXPECT_NEAR((v.xmax - v.xmin) / w, (v.ymax - v.ymin) / h, 1e-12) << w << " x " << h;
        EXPECT_NEAR((v.xmin + v.xmax) / 2, 2 * std::numbers::pi, 1e-12);
        EXPECT_LE(v.ymin, 0);  // y = 0 is always in the fitted range
    }
}

TEST(ViewWindowFit, SmallCanvasIsFittedAsIfItWere700By480) {
    const CurveFunction f = compile_fn("x^2");
    // Each canvas side is raised to at least 700 wide and 480 high separately: 300 × 100 fits as
    // 700 × 480, and 300 × 900 fits as 700 × 900.
    const ViewWindow small = fit_bounds(f, nullptr, -1, 2, 300, 100);
    EXPECT_EQ(small, fit_bounds(f, nullptr, -1, 2, 700, 480));
    EXPECT_EQ(fit_bounds(f, nullptr, -1, 2, 0, 0), small);
    EXPECT_EQ(fit_bounds(f, nullptr, -1, 2, 300, 900), fit_bounds(f, nullptr, -1, 2, 700, 900));
}

TEST(ViewWindowFit, EqualBoundsGiveAWindowCentredOnThem) {
    // Identity curve: with both bounds 1.5, every sample sits at x = 1.5.
    TestCurve f([](double x) { return value(x); });
    const ViewWindow v = fit_bounds(f, nullptr, 1.5, 1.5, 800, 600);
    EXPECT_EQ(f.sampled, std::vector<double>(FIT_SAMPLE_COUNT, 1.5));
    EXPECT_DOUBLE_EQ((v.xmin + v.xmax) / 2, 1.5);
    // y runs 0 ... 1.5, so the equal-scale term (1.5 * 800/600 / 0.5 = 4) beats the minimum 2.
    EXPECT_DOUBLE_EQ(v.xmax - v.xmin, 4.0);
    EXPECT_DOUBLE_EQ(v.ymin, 0.75 - 1.5);
    EXPECT_DOUBLE_EQ(v.ymax, 0.75 + 1.5);
}

TEST(ViewWindowFit, NeverNarrowerThanTwoUnits) {
    // y range 0 ... 0.01 asks for a tiny x extent, so the two-unit minimum wins and the window is
    // centred on 2.
    const ViewWindow v = fit_bounds(constant(0.01), nullptr, 2, 2, 800, 800);
    EXPECT_DOUBLE_EQ(v.xmin, 1);
    EXPECT_DOUBLE_EQ(v.xmax, 3);
}

// On a 800 by 480 canvas, y extent = 0.6 * x extent, and a y range of span s needs an x
// extent of s * 800/480 / 0.5; with narrow bounds that term decides the window.
struct FitRangeRow {
    const char* name;
    // The curve sampled over bounds 0 ... 1 on an 800 × 480 canvas.
    std::function<Evaluation(double)> f;
    // ylo and yhi: the y range the kept samples should give, before the window doubles it.
    double ylo;
    double yhi;
};

// Two-unit minimum x extent on 800 × 480 means a y extent of at least 1.2. Otherwise the y extent
// is twice the range: 0 ... 3 becomes 6 units centred on 1.5.
TEST(ViewWindowFit, YRangeFromTheKeptSamples) {
    const FitRangeRow rows[] = {
        {"zero everywhere widens to -0.5 ... 0.5", [](double) { return value(0); }, -0.5, 0.5},
        {"failing everywhere gives -1 ... 1", [](double) { return failure(); }, -1, 1},
        {"NaN everywhere gives -1 ... 1", [](double) { return value(NaN); }, -1, 1},
        {"positive values reach down to 0", [](double) { return value(3); }, 0, 3},
        {"negative values reach up to 0", [](double) { return value(-2); }, -2, 0},
        {"infinities, |y| >= 1e12 and failures do not count",
         [](double x) {
             // Only samples at x ≥ 0.5 give the usable value 2, so the kept range is 0 ... 2.
             if (x < 0.1) return value(INF);
             if (x < 0.2) return value(-INF);
             if (x < 0.3) return value(1e12);
             if (x < 0.4) return value(-1e13);
             if (x < 0.5) return failure();
             return value(2);
         },
         0, 2},
        {"just below 1e12 counts", [](double) { return value(9.99e11); }, 0, 9.99e11},
    };
    for (const FitRangeRow& row : rows) {
        const ViewWindow v = fit_bounds(TestCurve(row.f), nullptr, 0, 1, 800, 480);
        const double span = row.yhi - row.ylo;
        EXPECT_NEAR(v.ymin + v.ymax, row.ylo + row.yhi, 1e-12 * span) << row.name;
        EXPECT_NEAR(v.ymax - v.ymin, std::max(2 * span, 2 * 0.6), 1e-12 * span) << row.name;
    }
}

TEST(ViewWindowFit, OrderStatisticsCutTheOutliers) {
    // Over -1000 ... 1199 the grid points are the whole numbers, so f(x) = x takes the values
    // -1000 ... 1199; the 0.5 % and 99.5 % statistics are those at indices 10 and 2188.
    const ViewWindow v =
        fit_bounds(TestCurve([](double x) { return value(x); }), nullptr, -1000, 1199, 700, 480);
    // With 2200 samples, indices 10 and 2188 hold -990 and 1188: centre 99, y extent 2 × 2178.
    // That extent needs x wider than 2199, so the y term decides.
    EXPECT_NEAR((v.ymin + v.ymax) / 2, (-990.0 + 1188.0) / 2, 1e-9);
    EXPECT_NEAR(v.ymax - v.ymin, 2 * (1188.0 + 990.0), 1e-9);
}

TEST(ViewWindowFit, PoleDoesNotFlattenTheFit) {
    const CurveFunction f = compile_fn("1/(x-0.5)");
    // Upper and lower bounds only, since the kept extremes depend on how close samples fall to
    // 0.5.
    const ViewWindow v = fit_bounds(f, nullptr, 0, 1, 800, 480);
    // The order statistics drop the eleven samples nearest the pole on each side (|y| above
    // about 200); with them the window would be some 17000 units high.
    EXPECT_LT(v.ymax - v.ymin, 1000);
    EXPECT_GT(v.ymax - v.ymin, 10);
}

TEST(ViewWindowFit, GValuesJoinTheList) {
    const TestCurve f = constant(0);
    const TestCurve g = constant(10);
    // f at 0 and g at 10 give a kept range of 0 ... 10, centred on 5; without g it is 0 ... 0,
    // centred on 0.
    const ViewWindow with_g = fit_bounds(f, &g, 0, 1, 800, 480);
    EXPECT_NEAR(with_g.ymin + with_g.ymax, 10, 1e-12);
    const ViewWindow without_g = fit_bounds(f, nullptr, 0, 1, 800, 480);
    EXPECT_NEAR(without_g.ymin + without_g.ymax, 0, 1e-12);
}

TEST(ViewWindowFit, SqrtOverNegativeBounds) {
    const CurveFunction f = compile_fn("sqrt(x)");
    // Every sample fails, so the kept range falls back to -1 ... 1 and the y extent is 4.
    const ViewWindow v = fit_bounds(f, nullptr, -3, -1, 800, 480);
    // y -1 ... 1 needs an x extent of 2 * 800/480 / 0.5, more than the bounds' 4.
    EXPECT_DOUBLE_EQ((v.xmin + v.xmax) / 2, -2);
    EXPECT_DOUBLE_EQ(v.ymin, -2);
    EXPECT_DOUBLE_EQ(v.ymax, 2);
}

TEST(ViewWindowFit, NonFiniteBoundsStillGiveAUsableWindow) {
    const TestCurve f = constant(1);
    // NaN, infinite, huge and coincident huge bounds must still yield a window within every limit.
    const std::pair<double, double> bounds[] = {{NaN, 1},    {1, NaN},        {-INF, 1},
                                                {-INF, INF}, {-1e300, 1e300}, {1e200, 1e200}};
    for (const auto& [a, b] : bounds) {
        SCOPED_TRACE(testing::Message() << a << " ... " << b);
        expect_usable(fit_bounds(f, nullptr, a, b, 800, 600));
    }
}

TEST(ViewWindowFit, ResetViewRepeatsTheLastPipelinesFit) {
    const TestCurve f = constant(5);
    // A null f gives no window at all; with the flag false, f gives the default window; with the
    // flag true, f gives exactly the fit.
    EXPECT_FALSE(reset_view(nullptr, nullptr, true, 0, 1, 800, 600));
    EXPECT_EQ(reset_view(&f, nullptr, false, 0, 1, 800, 600), ViewWindow{});
    EXPECT_EQ(reset_view(&f, nullptr, true, 0, 1, 800, 600),
              fit_bounds(f, nullptr, 0, 1, 800, 600));
}

// ---- limits ----

TEST(ViewWindowLimits, ValidWindowPassesUnchanged) {
    // Windows already inside the limits come back bit for bit, even spans of 1e-9 near 0.1 and
    // 1e-3 near 1e6.
    for (const ViewWindow& v : {ViewWindow{}, ViewWindow{-1e14, 1e14, 0.1, 0.1 + 1e-9},
                                ViewWindow{1e6, 1e6 + 1e-3, -1e-11, 1e-11}}) {
        EXPECT_EQ(clamp_view(v), v);
    }
}

TEST(ViewWindowLimits, BrokenWindowsAreMended) {
    const ViewWindow broken[] = {
        {1, 1, 2, 2},           // zero spans
        {3, 1, 5, -5},          // reversed
        {NaN, 1, 0, NaN},       // undefined
        {-INF, INF, INF, INF},  // infinite
        {-1e300, 1e300, 1e300, 1e300 * 2},
        {1e20, 1e20 + 1, -1e-20, 1e-20},
    };
    for (const ViewWindow& v : broken) {
        SCOPED_TRACE(testing::Message()
                     << v.xmin << " " << v.xmax << " " << v.ymin << " " << v.ymax);
        // Zero, reversed, NaN, infinite, overflowing and too-narrow windows must all be mended
        // into usable ones.
        expect_usable(clamp_view(v));
    }
    // Only the broken x axis is reset to -4 ... 4; the valid y axis 0 ... 1 is kept.
    EXPECT_EQ(clamp_view(ViewWindow{NaN, 1, 0, 1}), (ViewWindow{-4, 4, 0, 1}));
}

TEST(ViewWindowLimits, HammeringZoomKeepsTheWindowUsable) {
    ViewWindow v{2.5, 3.5, -7, 1};
    for (int i = 0; i < 5000; ++i)
        v = zoom(v, ZOOM_IN_FACTOR);
    expect_usable(v);
    // Zooming in stops at MIN_RELATIVE_SPAN times the centre's magnitude 3, and the centre stays
    // put.
    EXPECT_NEAR(v.xmax - v.xmin, MIN_RELATIVE_SPAN * 3, 1e-13);
    EXPECT_NEAR((v.xmin + v.xmax) / 2, 3, 1e-9);

    for (int i = 0; i < 5000; ++i)
        v = zoom(v, ZOOM_OUT_FACTOR);
    expect_usable(v);
    // Zooming out stops exactly at MAX_SPAN.
    EXPECT_EQ(v.xmax - v.xmin, MAX_SPAN);

    for (int i = 0; i < 5000; ++i)
        v = zoom_axis(v, Axis::Y, ZOOM_IN_FACTOR);
    expect_usable(v);
    // Per-axis zoom on y must leave the capped x span as it was.
    EXPECT_EQ(v.xmax - v.xmin, MAX_SPAN);
}

TEST(ViewWindowLimits, HammeringPanAndZoomTogetherKeepsTheWindowUsable) {
    ViewWindow v;
    for (int i = 0; i < 3000; ++i) {
        // Long drags in one direction, alternating with zooms each way and wheel steps.
        v = do_pan(PanAnchor{0, 0, v}, -5000, 7000, 3, 2);
        v = zoom(v, i % 3 == 0 ? ZOOM_OUT_FACTOR : ZOOM_IN_FACTOR);
        // Deltas -2 ... 2 give both wheel directions, and i % 2 alternates the axis.
        v = zoom_axis(v, i % 2 == 0 ? Axis::X : Axis::Y, wheel_zoom_factor(i % 5 - 2));
        ASSERT_NO_FATAL_FAILURE(expect_usable(v)) << "step " << i;
    }
}

TEST(ViewWindowLimits, PanningFarStopsAtTheLargestCentre) {
    // The huge factor starts from a window as wide as the limits allow.
    ViewWindow v = zoom(ViewWindow{}, 1e298);
    for (int i = 0; i < 1000; ++i) {
        // Dragging left and up moves the window toward +x and -y, until the centres hold at
        // MAX_CENTRE and -MAX_CENTRE.
        v = do_pan(PanAnchor{0, 0, v}, -5000, -5000, 3, 2);
        ASSERT_NO_FATAL_FAILURE(expect_usable(v)) << "step " << i;
    }
    EXPECT_EQ((v.xmin + v.xmax) / 2, MAX_CENTRE);
    EXPECT_EQ((v.ymin + v.ymax) / 2, -MAX_CENTRE);
}

}  // namespace
}  // namespace quadrix
