// SPDX-License-Identifier: GPL-3.0-or-later

#include "graph/trace.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "expr/compiler.hpp"
#include "support/test_curves.hpp"

namespace quadrix {
namespace {

using testing_support::failure;
using testing_support::INF;
using testing_support::LambdaCurve;
using testing_support::value;

// Checks the trace feature end to end: trace_curves turning what the graph knows (f, g, the shown
// orders and points found on them) into labelled curves with values and special points; Trace,
// which holds one curve and one x and moves by steps, jumps and curve switches while following the
// view; and trace_overlay, which draws a reading as a guide, a ring and boxed text. Most tests use
// a fixed scene of three curves on the −4 … 4 view, with the expected numbers traced by hand.
// trace_at places every Trace used here through start, switch_curve and follow, so those tests
// lean on the behaviour the start, switch and follow tests pin down. MINUS is the Unicode minus
// sign that labels and readouts use instead of the hyphen.
const std::string MINUS = "\u2212";

// ---- the curves shown ----

// A curve's special points as "kind at x" lines, in the curve's order.
std::vector<std::string> described(const TraceCurve& curve) {
    std::vector<std::string> lines;
    for (const TracePoint& p : curve.points) {
        std::string x = std::to_string(p.x);
        // std::to_string writes six decimals, so trailing zeros and then a bare point are cut:
        // −2.5 gives "-2.500000", then "-2.5"; 0 gives "0." and then "0". The point is always
        // present, so integer digits such as those of 100 survive.
        x.erase(x.find_last_not_of('0') + 1);
        if (x.back() == '.') x.pop_back();
        lines.push_back(p.kind + " at " + x);
    }
    return lines;
}

// One table case: a name for SCOPED_TRACE, a change to the fixture's sources, and the curves
// trace_curves must return, in order.
struct CurveRow {
    const char* what;
    std::function<void(TraceSources&)> setup;
    // Each curve as its key, its label and its points.
    std::vector<std::tuple<std::string, std::string, std::vector<std::string>>> expected;
};

// Sources for f = x² and g = 2x − 1 with hand-made point lists that are passed through as given,
// so the expectations test how trace_curves names, orders and attaches points.
class TraceCurvesTest : public ::testing::Test {
  protected:
    CurveFunction f = compile_fn("x^2");
    CurveFunction g = compile_fn("2x-1");
    // Listed out of the order a readout names them in.
    std::vector<AnalysisPoint> f_points = {{"slope = 0", 0, 0}, {"y = 0", 0, 0}, {"x = 0", 0, 0}};
    // Analysis kinds come in as "x = 0" and "y = 0" and come out as "y-intercept" and "zero", as
    // the expected rows show.
    std::vector<AnalysisPoint> g_points = {{"y = 0", 0.5, 0}, {"x = 0", 0, -1}};
    // One touching and one crossing between f and g; each appears on both curves, named after the
    // other one, and only when g is set.
    std::vector<CrossingPoint> touchings = {{1, 1}};
    std::vector<CrossingPoint> crossings = {{-2.5, 6.25}};
    // Points of f′: the expected row lists them by x, as zero at 0, slope = 1 at 2, slope = −1 at
    // 3, with −1 written using MINUS.
    std::vector<AnalysisPoint> d1_points = {
        {"slope = -1", 3, 6}, {"slope = 1", 2, 4}, {"y = 0", 0, 0}};
    // Where a single shown order meets f; used only when single_order_key names an order that is
    // shown.
    std::vector<CrossingPoint> meetings = {{2, 4}};

    // Every row starts from these sources, with g unset and no order shown; the row's setup adds
    // what it needs.
    TraceSources sources() {
        TraceSources in;
        in.f = &f;
        in.f_points = f_points;
        in.g_points = g_points;
        in.crossings = crossings;
        in.touchings = touchings;
        in.d1_points = d1_points;
        in.single_order_meetings = meetings;
        return in;
    }
};

TEST_F(TraceCurvesTest, CurvesShownWithThePointsTheProgramFound) {
    // order_index gives a key's slot in TraceSources::orders; the cast turns it into an index.
    const auto order = [](const char* key) { return static_cast<std::size_t>(order_index(key)); };
    const std::vector<std::string> f_own = {"y-intercept at 0", "zero at 0", "slope = 0 at 0"};
    const std::vector<CurveRow> rows = {
        {"nothing before f compiles", [](TraceSources& in) { in.f = nullptr; }, {}},
        {"f alone: g's points are not f's while g is hidden",
         [](TraceSources&) {},
         {{"f", "f(x)", f_own}}},
        {"f and g cross and touch each other",
         [&](TraceSources& in) { in.g = &g; },
         {{"f",
           "f(x)",
           {"y-intercept at 0", "zero at 0", "slope = 0 at 0", "crossing with g(x) at -2.5",
            "touching g(x) at 1"}},
          {"g",
           "g(x)",
           {"y-intercept at 0", "zero at 0.5", "crossing with f(x) at -2.5",
            "touching f(x) at 1"}}}},
        {"two orders: f′ has its markers, and no order meets f",
         [&](TraceSources& in) {
             // Two orders shown and single_order_key left unset, so meetings attach to neither f
             // nor either order; F(x) still appears, with no points.
             in.orders[order("d1")] = true;
             in.orders[order("i1")] = true;
         },
         {{"f", "f(x)", f_own},
          {"d1", "f\u2032(x)", {"zero at 0", "slope = 1 at 2", "slope = " + MINUS + "1 at 3"}},
          {"i1", "F(x)", {}}}},
        {"the single order shown meets f",
         [&](TraceSources& in) {
             // Naming a shown order as single_order_key adds "meeting" points to both f and that
             // order, each named after the other.
             in.orders[order("i2")] = true;
             in.single_order_key = "i2";
         },
         {{"f", "f(x)", {"y-intercept at 0", "zero at 0", "slope = 0 at 0", "meeting F2(x) at 2"}},
          {"i2", "F2(x)", {"meeting f(x) at 2"}}}},
        {"f, g, then the orders in the legend's order",
         [&](TraceSources& in) {
             in.g = &g;
             // i1 is turned on before d3, yet d3 is expected first: shown orders follow the
             // legend's order, not the order they were set.
             in.orders[order("i1")] = true;
             in.orders[order("d3")] = true;
         },
         {{"f",
           "f(x)",
           {"y-intercept at 0", "zero at 0", "slope = 0 at 0", "crossing with g(x) at -2.5",
            "touching g(x) at 1"}},
          {"g",
           "g(x)",
           {"y-intercept at 0", "zero at 0.5", "crossing with f(x) at -2.5", "touching f(x) at 1"}},
          {"d3", "f\u2032\u2032\u2032(x)", {}},
          {"i1", "F(x)", {}}}},
    };
    for (const CurveRow& row : rows) {
        SCOPED_TRACE(row.what);
        TraceSources in = sources();
        row.setup(in);
        const std::vector<TraceCurve> curves = trace_curves(in);
        // ASSERT so the loop below never indexes past a short result.
        ASSERT_EQ(curves.size(), row.expected.size());
        for (std::size_t i = 0; i < curves.size(); ++i) {
            const auto& [key, label, points] = row.expected[i];
            EXPECT_EQ(curves[i].key, key);
            EXPECT_EQ(curves[i].label, label);
            // Every curve carries an evaluator, even one with no points.
            EXPECT_TRUE(curves[i].values);
            EXPECT_EQ(described(curves[i]), points);
        }
    }
}

// Evaluating at x = 3 tells the curves apart: f gives 9, g gives 5 and f′ = 2x gives 6, so each
// curve keeps its own values, in the order f, g, d1.
TEST_F(TraceCurvesTest, EachCurveHasItsOwnValues) {
    TraceSources in = sources();
    in.g = &g;
    in.orders[static_cast<std::size_t>(order_index("d1"))] = true;
    const std::vector<TraceCurve> curves = trace_curves(in);
    ASSERT_EQ(curves.size(), 3u);
    EXPECT_DOUBLE_EQ(curves[0].values->eval(3).value, 9.0);  // x²
    EXPECT_DOUBLE_EQ(curves[1].values->eval(3).value, 5.0);  // 2x − 1
    EXPECT_DOUBLE_EQ(curves[2].values->eval(3).value, 6.0);  // (x²)′ = 2x
}

// ---- moving along them ----

// Three curves on the view −4 … 4: f = x², undefined on (1, 1.5); g = 2.25; h = 2x, infinite
// at 0. f's points: some beyond the view, and one a hair from 0, at the same place as 0.
std::vector<TraceCurve> scene() {
    // f fails on the open interval (1, 1.5), so x = 1.25 is a gap while 1 and 1.5 have values.
    const auto f = std::make_shared<LambdaCurve>(
        [](double x) { return x > 1 && x < 1.5 ? failure() : value(x * x); });
    const auto g = std::make_shared<LambdaCurve>([](double) { return value(2.25); });
    // h is infinite at exactly 0 only; readings treat that as undefined.
    const auto h =
        std::make_shared<LambdaCurve>([](double x) { return x == 0 ? value(INF) : value(2 * x); });
    return {
        {"f",
         "f(x)",
         f,
         {{0, 0, "y-intercept"},
          {0, 0, "zero"},
          {1e-12, 1e-24, "zero"},
          {-5, 25, "slope = 0"},  // beyond the view's left edge
          {2, 4, "slope = 0"},    // on its top edge
          {-1.5, 2.25, "crossing with g(x)"},
          {1, 9, "touching g(x)"},  // above the view
          {1e-12, 1e-24, "crossing with g(x)"}}},
        {"g", "g(x)", g, {{-1.5, 2.25, "crossing with f(x)"}}},
        {"h", "h(x)", h, {}},
    };
}

// x from −4 to 4 and y from −4 to 4: 8 wide, 8 high, centred on 0.
const ViewWindow VIEW{-4, 4, -4, 4};

// A trace on `key` at x in `view`, put there by starting it on a view that is x alone.
Trace trace_at(const std::vector<TraceCurve>& curves, const std::string& key, double x,
               const ViewWindow& view = VIEW) {
    Trace trace;
    // start puts x at the view's centre, and a view from x to x has its centre at x.
    trace.start(curves, ViewWindow{x, x, -4, 4});
    // Cycles forward from the first curve until the wanted key comes up; the key must be among
    // curves.
    while (trace.key() != key)
        trace.switch_curve(1, curves);
    // follow keeps x when it lies inside the view, so the trace ends on the real view at the same
    // x.
    trace.follow(curves, view);
    return trace;
}

TEST(Trace, StartsAtTheCentreOnTheCurveTracedLast) {
    const std::vector<TraceCurve> curves = scene();
    Trace trace;
    EXPECT_FALSE(trace.active());
    // With no curves there is nothing to trace: start fails and the trace stays off.
    EXPECT_FALSE(trace.start({}, VIEW));
    EXPECT_FALSE(trace.active());

    // The view 1 … 3 has its centre at 2, and with nothing traced before, the first curve, f, is
    // taken.
    ASSERT_TRUE(trace.start(curves, ViewWindow{1, 3, -4, 4}));
    EXPECT_TRUE(trace.active());
    EXPECT_EQ(trace.key(), "f");
    EXPECT_EQ(trace.x(), 2.0);

    trace.switch_curve(1, curves);
    // stop keeps the key, so the next start returns to g, now at VIEW's centre, 0.
    trace.stop();
    EXPECT_FALSE(trace.active());
    EXPECT_EQ(trace.key(), "g");
    ASSERT_TRUE(trace.start(curves, VIEW));
    EXPECT_EQ(trace.key(), "g");
    EXPECT_EQ(trace.x(), 0.0);

    // A curve no longer shown gives way to the first.
    trace.stop();
    // Only h remains and g is not among the curves given, so the first one given is used.
    ASSERT_TRUE(trace.start(std::span(curves).subspan(2), VIEW));
    EXPECT_EQ(trace.key(), "h");
}

TEST(Trace, StepsAHundredthOfTheViewsWidth) {
    const std::vector<TraceCurve> curves = scene();
    Trace trace = trace_at(curves, "f", 0);
    // A step is a hundredth of the view's width: 0.08 on VIEW, so three steps from 0 reach 0.24
    // and one back gives 0.16. On a view 200 wide the step is 2, taking 0.16 to −1.84. While x
    // stays inside, step returns the view unchanged.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(trace.step(1, VIEW), VIEW);
    EXPECT_NEAR(trace.x(), 0.24, 1e-15);
    EXPECT_EQ(trace.step(-1, ViewWindow{-4, 4, -4, 4}), VIEW);
    EXPECT_NEAR(trace.x(), 0.16, 1e-15);
    EXPECT_EQ(trace.step(-1, ViewWindow{-100, 100, -4, 4}), (ViewWindow{-100, 100, -4, 4}));
    EXPECT_NEAR(trace.x(), -1.84, 1e-14);
}

TEST(Trace, StepPastTheEdgePansATenthThatWay) {
    const std::vector<TraceCurve> curves = scene();
    for (int direction : {1, -1}) {
        SCOPED_TRACE(direction);
        Trace trace = trace_at(curves, "f", 0);
        ViewWindow view = VIEW;
        int pans = 0;
        // Steps of 0.08 reach the edge after 50 and pass it on the 51st, at ±4.08; the view pans
        // exactly once and x never leaves it.
        for (int i = 0; i < 51; ++i) {
            const ViewWindow next = trace.step(direction, view);
            // Counts steps whose returned view differs from the one passed in.
            pans += !(next == view);
            view = next;
            EXPECT_GE(trace.x(), view.xmin);
            EXPECT_LE(trace.x(), view.xmax);
        }
        EXPECT_EQ(pans, 1);
        EXPECT_EQ(view, pan_tenth(VIEW, direction, 0));
        EXPECT_NEAR(trace.x(), direction * 4.08, 1e-13);
    }
}

TEST(Trace, JumpsToTheNearestSpecialPointInView) {
    const std::vector<TraceCurve> curves = scene();
    // Each row traces a curve from x and jumps one way; to is the expected x. From 0 forward on f
    // the candidates are 1e-12, at the same place as 0 on this view, (1, 9) above the view, and
    // (2, 4) on its edge, so the jump lands on 2.
    const struct {
        const char* key;
        double from;
        int direction;
        std::optional<double> to;  // none: no point that way, the trace stays
    } rows[] = {
        // The point a hair from 0 is at the same place; (1, 9) lies above the view; (2, 4) on
        // its edge counts.
        {"f", 0, 1, 2},
        {"f", 1e-12, 1, 2},
        {"f", 0, -1, -1.5},
        {"f", 1e-12, -1, -1.5},
        {"f", 0.5, -1, 1e-12},  // the nearer of the two at one place
        {"f", -3, 1, -1.5},
        // Beyond them only (−5, 25), outside the view.
        {"f", -1.5, -1, std::nullopt},
        {"f", 2, 1, std::nullopt},
        {"g", 0, -1, -1.5},
        {"g", -1.5, 1, std::nullopt},
        {"h", 0, 1, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << row.key << " from " << row.from << " towards " << row.direction);
        Trace trace = trace_at(curves, row.key, row.from);
        // jump returns true only when it moved; otherwise x stays at from, and the key never
        // changes.
        EXPECT_EQ(trace.jump(row.direction, curves, VIEW), row.to.has_value());
        EXPECT_EQ(trace.x(), row.to.value_or(row.from));
        EXPECT_EQ(trace.key(), row.key);
    }
}

TEST(Trace, SwitchesCurvesInTurnKeepingX) {
    const std::vector<TraceCurve> curves = scene();
    // f is undefined at 1.25, yet switching still works and keeps x.
    Trace trace = trace_at(curves, "f", 1.25);
    std::vector<std::string> visited;
    // Forward wraps from h round to f; backward from f round to h.
    for (int direction : {1, 1, 1, -1, -1}) {
        EXPECT_TRUE(trace.switch_curve(direction, curves));
        visited.push_back(trace.key());
        EXPECT_EQ(trace.x(), 1.25);
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"g", "h", "f", "h", "g"}));
    Trace alone = trace_at(curves, "f", 0);
    // A single curve has nothing to switch to, so switch_curve fails and the key stays.
    EXPECT_FALSE(alone.switch_curve(1, std::span(curves).first(1)));
    EXPECT_EQ(alone.key(), "f");
}

TEST(Trace, FollowsWhatTheGraphShows) {
    const std::vector<TraceCurve> curves = scene();
    Trace trace = trace_at(curves, "h", 3);
    // x = 3 lies inside VIEW, so nothing changes and follow returns false.
    EXPECT_FALSE(trace.follow(curves, VIEW));
    // The view −2 … 2 pulls x in to its nearer edge, 2, and follow reports the change.
    EXPECT_TRUE(trace.follow(curves, ViewWindow{-2, 2, -4, 4}));
    EXPECT_EQ(trace.x(), 2.0);
    EXPECT_EQ(trace.key(), "h");
    // Without h among the curves the trace falls to the first one, f, and x is pulled up to the
    // edge at 2.5.
    EXPECT_TRUE(trace.follow(std::span(curves).first(2), ViewWindow{2.5, 3, -4, 4}));
    EXPECT_EQ(trace.x(), 2.5);
    EXPECT_EQ(trace.key(), "f");
    EXPECT_TRUE(trace.active());
    // No curves at all turns the trace off, which also counts as a change.
    EXPECT_TRUE(trace.follow({}, VIEW));
    EXPECT_FALSE(trace.active());
    EXPECT_FALSE(trace.follow(curves, VIEW));  // a trace that is off stays off
    EXPECT_FALSE(trace.active());
}

TEST(Trace, ReadsTheCurveAtX) {
    const std::vector<TraceCurve> curves = scene();
    // Each row places a trace and compares the whole readout. The expected texts show numbers to
    // six significant digits, so 123456.789 reads 123457 and its square reads 1.52416e+10.
    const struct {
        const char* key;
        double x;
        ViewWindow view;
        std::string text;
    } rows[] = {
        {"f", 0.5, VIEW, "f(x): x = 0.5, y = 0.25"},
        {"f", -0.5, VIEW, "f(x): x = " + MINUS + "0.5, y = 0.25"},
        {"f", -3, VIEW, "f(x): x = " + MINUS + "3, y = 9"},  // read out above the view too
        {"f", -1.5, VIEW, "f(x): x = " + MINUS + "1.5, y = 2.25, crossing with g(x)"},
        // Every kind at the same place once, in the curve's order; 1e−12 and its square are 0
        // to this view.
        {"f", 0, VIEW, "f(x): x = 0, y = 0, y-intercept, zero, crossing with g(x)"},
        {"f", 1e-12, VIEW, "f(x): x = 0, y = 0, y-intercept, zero, crossing with g(x)"},
        // ... but not to a view a million times narrower.
        {"f", 1e-6, {-4e-6, 4e-6, -4e-12, 4e-12}, "f(x): x = 1e-06, y = 1e-12"},
        {"f", 1.25, VIEW, "f(x): x = 1.25, undefined"},
        {"f", 123456.789, {123450, 123460, 0, 2e10}, "f(x): x = 123457, y = 1.52416e+10"},
        {"g", 2, VIEW, "g(x): x = 2, y = 2.25"},
        {"h", 0, VIEW, "h(x): x = 0, undefined"},  // ±∞ is a gap, as the curve is drawn
        {"h", -2, VIEW, "h(x): x = " + MINUS + "2, y = " + MINUS + "4"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const TraceReading reading =
            trace_at(curves, row.key, row.x, row.view).read(curves, row.view);
        EXPECT_EQ(reading.text, row.text);
        // reading.x keeps the exact x even where the text rounds it, as with 1e-12 shown as 0.
        EXPECT_EQ(reading.x, row.x);
    }
}

TEST(Trace, ReadingCarriesItsParts) {
    const std::vector<TraceCurve> curves = scene();
    const TraceReading on_point = trace_at(curves, "f", 0).read(curves, VIEW);
    EXPECT_EQ(on_point.label, "f(x)");
    EXPECT_EQ(on_point.y, 0.0);
    // kinds holds the names the text lists, each once and in the curve's order.
    EXPECT_EQ(on_point.kinds,
              (std::vector<std::string>{"y-intercept", "zero", "crossing with g(x)"}));
    const TraceReading gap = trace_at(curves, "f", 1.25).read(curves, VIEW);
    EXPECT_FALSE(gap.y.has_value());
    EXPECT_TRUE(gap.kinds.empty());
    // A curve without values is undefined everywhere.
    std::vector<TraceCurve> blank = {{"f", "f(x)", nullptr, {}}};
    Trace trace;
    // start on VIEW puts x at 0.
    trace.start(blank, VIEW);
    EXPECT_EQ(trace.read(blank, VIEW).text, "f(x): x = 0, undefined");
}

// ---- the picture ----

// WCAG 2's relative luminance and contrast ratio.
double luminance(Color color) {
    // Turns one 8-bit sRGB channel into linear light; values up to 0.04045 use the straight
    // segment.
    const auto channel = [](std::uint32_t c8) {
        const double c = c8 / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // rgb is read as 0xRRGGBB, with red in bits 16–23 and blue in the low byte.
    return 0.2126 * channel((color.rgb >> 16) & 0xff) + 0.7152 * channel((color.rgb >> 8) & 0xff) +
           0.0722 * channel(color.rgb & 0xff);
}

double contrast(Color a, Color b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 offsets keep the ratio finite for black: white on black gives (1 + 0.05) / 0.05 =
    // 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

template <class T>
std::vector<T> items_of(const DisplayList& list) {
    // Keeps the items of type T in display-list order, so their indices follow painting order.
    std::vector<T> found;
    for (const DisplayItem& item : list.items()) {
        if (const T* t = std::get_if<T>(&item)) found.push_back(*t);
    }
    return found;
}

TEST(TraceOverlay, GuideRingAndBoxedReadout) {
    constexpr double W = 800;
    constexpr double H = 400;
    TraceReading reading;
    reading.x = -2;
    reading.y = 1;
    reading.text = "f(x): x = \u22122, y = 1";
    // With W = 800, H = 400 and VIEW, x = −2 maps to canvas x 200, and y = 1 to (4 − 1) / 8 × 400
    // = 150, with y growing downward.
    const DisplayList list = trace_overlay(reading, VIEW, W, H);
    const std::vector<Polyline> lines = items_of<Polyline>(list);
    // Three polylines in painting order: the dashed guide, the halo, then the ring.
    ASSERT_EQ(lines.size(), 3u);
    // The guide, top to bottom through x = −2.
    EXPECT_EQ(lines[0].color, TRACE_GUIDE);
    EXPECT_TRUE(lines[0].dash.has_value());
    const auto guide = list.points(lines[0]);
    ASSERT_EQ(guide.size(), 2u);
    EXPECT_EQ(guide[0], (Point{200, 0}));
    EXPECT_EQ(guide[1], (Point{200, H}));
    // The ring round (−2, 1): canvas (200, 150), over a wider halo.
    EXPECT_EQ(lines[1].color, TRACE_HALO);
    EXPECT_EQ(lines[2].color, TRACE_RING);
    EXPECT_GT(lines[1].width, lines[2].width);
    for (const Point& p : list.points(lines[2]))
        EXPECT_NEAR(std::hypot(p.x - 200, p.y - 150), TRACE_RING_RADIUS, 1e-9);

    const std::vector<Text> texts = items_of<Text>(list);
    ASSERT_EQ(texts.size(), 1u);
    const Text& text = texts[0];
    EXPECT_EQ(text.text, reading.text);
    ASSERT_TRUE(text.box.has_value());
    // 4.5 is the lowest contrast this test accepts between the readout's text and its box.
    EXPECT_GE(contrast(text.color, text.box->fill), 4.5);
    // Its own box, so nothing of the graph is behind the text.
    EXPECT_GT(text.box->padding, 0);
    // Painted last, over the ring.
    EXPECT_TRUE(std::holds_alternative<Text>(list.items().back()));
}

TEST(TraceOverlay, ReadoutGoesWhereThereIsRoom) {
    constexpr double W = 800;
    constexpr double H = 400;
    // Point (−2, 2) maps to (200, 100), and the text is anchored 14 pixels from it towards the
    // centre on both axes, at (214, 114). Without a point in view, the text sits 14 pixels above
    // the guide's middle, at 200 − 14 = 186.
    const struct {
        double x;
        std::optional<double> y;
        TextAnchor anchor;
        Point at;
        std::size_t lines;  // the guide, and the halo and ring when the point is in view
    } rows[] = {
        {-2, 2, TextAnchor::TopLeft, {214, 114}, 3},
        {2, 2, TextAnchor::TopRight, {586, 114}, 3},
        {-2, -2, TextAnchor::BottomLeft, {214, 286}, 3},
        {2, -2, TextAnchor::BottomRight, {586, 286}, 3},
        // Undefined, or out of view: beside the guide's middle, without a ring.
        {-2, std::nullopt, TextAnchor::BottomLeft, {214, 186}, 1},
        {2, 9, TextAnchor::BottomRight, {586, 186}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.x << ", " << row.y.value_or(NAN));
        TraceReading reading;
        reading.x = row.x;
        reading.y = row.y;
        reading.text = "r";
        const DisplayList list = trace_overlay(reading, VIEW, W, H);
        // Only the guide is drawn when y is undefined or, like 9, outside −4 … 4.
        EXPECT_EQ(items_of<Polyline>(list).size(), row.lines);
        const std::vector<Text> texts = items_of<Text>(list);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].anchor, row.anchor);
        EXPECT_EQ(texts[0].at, row.at);
    }
}

}  // namespace
}  // namespace quadrix
