// SPDX-License-Identifier: GPL-3.0-or-later

#include "graph/plot.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "expr/compiler.hpp"
#include "graph/grid_layout.hpp"
#include "support/test_curves.hpp"

namespace quadrix {
namespace {

using testing_support::failure;
using testing_support::LambdaCurve;
using testing_support::NaN;
using testing_support::value;

// These hex values match the legend colours for f, g and the A/B picks, so the tests can find a
// drawn item by its exact colour.
constexpr Color F_LINE = Color::hex("#184fc9");
constexpr Color G_LINE = Color::hex("#008000");
constexpr Color SHADE = Color::hex("#1c3fd6");
constexpr Color SELECT_A = Color::hex("#000000");
constexpr Color SELECT_B = Color::hex("#7048e8");
constexpr Color BROWN = Color::hex("#a0714a");
constexpr Color BROWN_EDGE = Color::hex("#6b4423");

constexpr int W = 800;
constexpr int H = 400;

// Turns an order key into its index in PlotInput::orders.
std::size_t order_at(std::string_view key) {
    return static_cast<std::size_t>(order_index(key));
}

// The plot input of a canvas W by H showing -4 ... 4 on both axes, with f and nothing else.
PlotInput input_for(const Curve* f) {
    // Every other field keeps its default: no g, no analysis points, no orders, no shading and no
    // picks.
    PlotInput in;
    in.width = W;
    in.height = H;
    in.f = f;
    return in;
}

template <class T>
std::vector<T> items_of(const DisplayList& list) {
    std::vector<T> found;
    for (const DisplayItem& item : list.items()) {
        if (const T* t = std::get_if<T>(&item)) found.push_back(*t);
    }
    return found;
}

// Filters Polylines by exact colour equality and keeps their drawing order.
std::vector<Polyline> lines_in(const DisplayList& list, Color color) {
    std::vector<Polyline> found;
    for (const Polyline& line : items_of<Polyline>(list)) {
        if (line.color == color) found.push_back(line);
    }
    return found;
}

// The 1-pixel lines of a colour: the highlights, told apart from the black 2-pixel axes.
std::vector<Polyline> thin_lines(const DisplayList& list, Color color) {
    std::vector<Polyline> found = lines_in(list, color);
    // Width must equal 1.0 exactly, so thicker lines of the same colour are dropped.
    std::erase_if(found, [](const Polyline& line) { return line.width != 1.0; });
    return found;
}

// Index in the list of the first and last item for which `pick` holds; -1 when none does.
template <class Pick>
std::pair<long, long> span_of(const DisplayList& list, Pick pick) {
    // The -1 sentinel stays when nothing matches. Tests that need the item to exist assert first
    // >= 0 before they compare spans.
    long first = -1;
    long last = -1;
    for (std::size_t i = 0; i < list.items().size(); ++i) {
        if (!pick(list.items()[i])) continue;
        if (first < 0) first = static_cast<long>(i);
        last = static_cast<long>(i);
    }
    return {first, last};
}

bool is_line_of(const DisplayItem& item, Color color) {
    const Polyline* line = std::get_if<Polyline>(&item);
    return line != nullptr && line->color == color;
}

bool is_marker(const DisplayItem& item) {
    // Markers are the only filled shapes in these plots: grid lines, curves, highlights and
    // shading are Polylines, and labels are Text.
    return std::holds_alternative<Oval>(item) || std::holds_alternative<Polygon>(item) ||
           std::holds_alternative<Rectangle>(item);
}

// The canvas box of a circle of radius r about world (x, y) in the default view.
Box circle_box(double x, double y, double r) {
    // A default ViewWindow is the view a default PlotInput uses, so sx and sy give the canvas spot
    // that build_plot computes for (x, y). The box is the top-left corner followed by the
    // bottom-right corner.
    const ViewWindow view;
    const double cx = view.sx(x, W);
    const double cy = view.sy(y, H);
    return {cx - r, cy - r, cx + r, cy + r};
}

std::vector<Point> diamond_at(double x, double y, double r) {
    const ViewWindow view;
    const double cx = view.sx(x, W);
    const double cy = view.sy(y, H);
    // The vertices go top, right, bottom, left, and build_plot must emit them in that order for
    // the vector comparisons to hold.
    return {{cx, cy - r}, {cx + r, cy}, {cx, cy + r}, {cx - r, cy}};
}

std::vector<Point> points_of(const DisplayList& list, const Polygon& shape) {
    // The span points into the list's own storage. Copying it into a vector gives a value that
    // compares with operator== and outlives the list.
    const std::span<const Point> points = list.points(shape);
    return {points.begin(), points.end()};
}

// ---------------------------------------------------------------------------------------------
// The two early stops

class PlotEarlyStop : public ::testing::Test {
  protected:
    PlotEarlyStop() {
        // f = x^3/6 with d1 on and one point set would fill order_series, d1_analysis_points and
        // single_order_key, so an early stop shows up as all three being empty.
        in.orders[order_at("d1")] = true;  // every written field would be set
        in.points = points;
    }
    const CurveFunction f = compile_fn("x^3/6");
    const std::vector<AnalysisPoint> points = {{"slope = 0", 0.0, 0.0}};
    // in is declared after f and points, so it is built after them and &f already refers to a
    // compiled function.
    PlotInput in = input_for(&f);
};

TEST_F(PlotEarlyStop, NoFunctionLeavesTheCanvasUntouched) {
    in.f = nullptr;
    const Plot plot = build_plot(in);
    // Untouched differs from Cleared: with no f the canvas is left as it was, not wiped.
    EXPECT_EQ(plot.outcome, PlotOutcome::Untouched);
    EXPECT_TRUE(plot.list.empty());
    EXPECT_EQ(plot.order_series, nullptr);
    EXPECT_FALSE(plot.d1_analysis_points);
    EXPECT_FALSE(plot.single_order_key);
}

TEST_F(PlotEarlyStop, ASmallCanvasIsClearedAndLeftEmpty) {
    // 19 pixels in either direction is one short of the 20-pixel minimum. A 0 by 0 canvas also
    // takes the Cleared path.
    const std::pair<int, int> sizes[] = {{19, 500}, {500, 19}, {0, 0}};
    for (const auto& [width, height] : sizes) {
        in.width = width;
        in.height = height;
        const Plot plot = build_plot(in);
        EXPECT_EQ(plot.outcome, PlotOutcome::Cleared) << width << " x " << height;
        EXPECT_TRUE(plot.list.empty());
        EXPECT_EQ(plot.order_series, nullptr);
        EXPECT_FALSE(plot.d1_analysis_points);
        EXPECT_FALSE(plot.single_order_key);
        EXPECT_TRUE(plot.single_order_vs_f_points.empty());
    }
}

// 20 by 20 is the smallest canvas that draws. d1 is then the only active order, so it becomes the
// single-order key.
TEST_F(PlotEarlyStop, TwentyPixelsAreEnough) {
    in.width = 20;
    in.height = 20;
    const Plot plot = build_plot(in);
    EXPECT_EQ(plot.outcome, PlotOutcome::Drawn);
    EXPECT_FALSE(plot.list.empty());
    EXPECT_NE(plot.order_series, nullptr);
    EXPECT_TRUE(plot.d1_analysis_points);
    EXPECT_EQ(plot.single_order_key, std::optional<CurveKey>("d1"));
}

// ---------------------------------------------------------------------------------------------
// The grid layer

TEST(PlotGrid, GridComesFirstWithLabelsInTheLabelFont) {
    // The grid layer is the first grid.size() items and follows grid_layout's order exactly. Each
    // GridLine becomes a two-point Polyline with its colour and width, and each TickLabel becomes
    // a blue top-left Text.
    const CurveFunction f = compile_fn("x^2");
    const Plot plot = build_plot(input_for(&f));
    const std::vector<GridItem> grid = grid_layout(ViewWindow{}, W, H, false);
    ASSERT_GE(plot.list.items().size(), grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const DisplayItem& item = plot.list.items()[i];
        if (const GridLine* line = std::get_if<GridLine>(&grid[i])) {
            const Polyline* drawn = std::get_if<Polyline>(&item);
            ASSERT_NE(drawn, nullptr) << i;
            EXPECT_EQ(drawn->color, Color::hex(line->color));
            EXPECT_EQ(drawn->width, line->width);
            const std::span<const Point> ends = plot.list.points(*drawn);
            ASSERT_EQ(ends.size(), 2u);
            EXPECT_EQ(ends[0], (Point{line->x1, line->y1}));
            EXPECT_EQ(ends[1], (Point{line->x2, line->y2}));
        } else {
            const TickLabel& label = std::get<TickLabel>(grid[i]);
            const Text* text = std::get_if<Text>(&item);
            ASSERT_NE(text, nullptr) << i;
            EXPECT_EQ(text->text, label.text);
            EXPECT_EQ(text->at, (Point{label.x, label.y}));
            EXPECT_EQ(text->color, Color::hex("#0000ff"));
            EXPECT_EQ(text->anchor, TextAnchor::TopLeft);
            EXPECT_EQ(text->justify, Justify::Left);
            EXPECT_EQ(text->font, (Font{"Segoe UI", 10, false}));
        }
    }
}

TEST(PlotGrid, TrigModeGivesTwoLineLabels) {
    const CurveFunction f = compile_fn("x*sin(x)");
    PlotInput in = input_for(&f);
    in.trig = true;
    // In trig mode some tick labels hold two lines separated by a newline.
    const std::vector<Text> texts = items_of<Text>(build_plot(in).list);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const Text& t) { return t.text == "1.5708\n\xCF\x80/2"; }));
}

// ---------------------------------------------------------------------------------------------
// Curves: gaps, jumps, clamps

struct CurveRow {
    const char* expr;
    std::size_t polylines;
};

// Each row gives the number of separate f polylines; a gap or a pole splits the curve.
TEST(PlotCurve, BreaksAtPolesAndGaps) {
    // clang-format off
    const CurveRow rows[] = {
        {"x^2", 1},
        {"1/x", 2},              // left and right of the pole
        {"tan(x)", 3},           // one per branch in -4 ... 4
        {"sqrt(x)", 1},
        {"floor(x)", 1},         // steps of 1 are far below six canvas heights
        {"1000x", 1},            // steep but continuous
        {"500*(sign(x)+1)", 2},  // a step to far above: clamped, its ends differ by < 6h
        {"sqrt(-1-x^2)", 0},     // fails everywhere
    };
    // clang-format on
    for (const CurveRow& row : rows) {
        const CurveFunction f = compile_fn(row.expr);
        const Plot plot = build_plot(input_for(&f));
        EXPECT_EQ(lines_in(plot.list, F_LINE).size(), row.polylines) << row.expr;
        for (const Polyline& line : lines_in(plot.list, F_LINE)) {
            // f is always drawn 3 pixels wide with no dash and no stipple.
            EXPECT_EQ(line.width, 3.0);
            EXPECT_FALSE(line.dash);
            EXPECT_FALSE(line.stipple);
            for (const Point& p : plot.list.points(line)) {
                // The clamp band reaches three canvas heights above the top edge and three below
                // the bottom edge, so a curve that leaves the view stays drawable.
                EXPECT_GE(p.y, -3.0 * H) << row.expr;
                EXPECT_LE(p.y, 4.0 * H) << row.expr;
            }
        }
    }
}

TEST(PlotCurve, NoLineJoinsTheTwoSidesOfAPole) {
    // In the default view x = 0 is at W / 2, so the first line lies wholly to the left of the pole
    // and the second wholly to the right.
    const CurveFunction f = compile_fn("1/x");
    const Plot plot = build_plot(input_for(&f));
    const std::vector<Polyline> lines = lines_in(plot.list, F_LINE);
    ASSERT_EQ(lines.size(), 2u);
    for (const Point& p : plot.list.points(lines[0]))
        EXPECT_LT(p.x, W / 2.0);
    for (const Point& p : plot.list.points(lines[1]))
        EXPECT_GT(p.x, W / 2.0);
}

TEST(PlotCurve, SamplesSpanTheViewAtFourPerPixelWithinBounds) {
    const CurveFunction f = compile_fn("x");
    // The sample count is four per pixel held between 4000 and 12000. For example, 800 px gives
    // 3200, raised to 4000; 1600 gives 6400; 4000 gives 16000, cut to 12000. f = x has no breaks
    // and every sample is kept.
    const std::pair<int, std::size_t> rows[] = {{800, 4000}, {1600, 6400}, {4000, 12000}};
    for (const auto& [width, samples] : rows) {
        PlotInput in = input_for(&f);
        in.width = width;
        const std::vector<Polyline> lines = lines_in(build_plot(in).list, F_LINE);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].count, samples) << width;
    }
}

TEST(PlotCurve, SqrtStartsAtZero) {
    const CurveFunction f = compile_fn("sqrt(x)");
    const Plot plot = build_plot(input_for(&f));
    const std::vector<Polyline> lines = lines_in(plot.list, F_LINE);
    ASSERT_EQ(lines.size(), 1u);
    const Point first = plot.list.points(lines[0]).front();
    // 4000 samples spread over the width leave 3999 gaps, so consecutive samples sit W / 3999
    // pixels apart.
    const double sample_step = W / 3999.0;
    EXPECT_GE(first.x, W / 2.0);
    EXPECT_LT(first.x, W / 2.0 + sample_step);
    // The last sample lands exactly on the right edge.
    EXPECT_EQ(plot.list.points(lines[0]).back().x, W);
}

TEST(PlotCurve, AnIsolatedSampleDrawsNothing) {
    // Defined only within half a sample spacing of 1: exactly one sample.
    const LambdaCurve f([](double x) { return std::fabs(x - 1) < 0.001 ? value(1) : failure(); });
    EXPECT_TRUE(lines_in(build_plot(input_for(&f)).list, F_LINE).empty());
    const LambdaCurve g([](double x) { return std::fabs(x - 1) < 0.001 ? value(1) : value(NaN); });
    EXPECT_TRUE(lines_in(build_plot(input_for(&g)).list, F_LINE).empty());
}

TEST(PlotCurve, GIsDrawnUnderFOnlyWhileShown) {
    const CurveFunction f = compile_fn("x");
    const CurveFunction g = compile_fn("2");
    const std::vector<AnalysisPoint> g_points = {{"x = 0", 0, 2}};
    PlotInput in = input_for(&f);
    in.g = &g;
    in.points_g = g_points;

    // The lambda draws a copy, so in keeps show_g false for the hidden case.
    const Plot shown = [&] {
        PlotInput with = in;
        with.show_g = true;
        return build_plot(with);
    }();
    const auto g_span =
        span_of(shown.list, [](const DisplayItem& i) { return is_line_of(i, G_LINE); });
    const auto f_span =
        span_of(shown.list, [](const DisplayItem& i) { return is_line_of(i, F_LINE); });
    ASSERT_GE(g_span.first, 0);
    // g's line ends before f's begins, so f is drawn over g.
    EXPECT_LT(g_span.second, f_span.first);
    const std::vector<Oval> ovals = items_of<Oval>(shown.list);
    ASSERT_EQ(ovals.size(), 1u);
    // g's points are radius-4 circles, one pixel smaller than f's.
    EXPECT_EQ(ovals[0].box, circle_box(0, 2, 4));
    EXPECT_EQ(ovals[0].fill, Color::hex("#80ff80"));

    // g and points_g are still set, but a hidden g draws neither its line nor its markers.
    const Plot hidden = build_plot(in);
    EXPECT_TRUE(lines_in(hidden.list, G_LINE).empty());
    EXPECT_TRUE(items_of<Oval>(hidden.list).empty());
}

// ---------------------------------------------------------------------------------------------
// Markers

struct MarkerRow {
    const char* kind;
    const char* fill;
    const char* outline;
};

TEST(PlotMarkers, FPointsAreCirclesColouredByKind) {
    const MarkerRow rows[] = {
        {"x = 0", "#49d126", "#2f8a16"},
        {"y = 0", "#a0714a", "#6b4423"},
        {"slope = 0", "#00b300", "#006600"},
    };
    const CurveFunction f = compile_fn("x");
    for (const MarkerRow& row : rows) {
        const std::vector<AnalysisPoint> points = {{row.kind, 1.0, 2.0}};
        PlotInput in = input_for(&f);
        in.points = points;
        const std::vector<Oval> ovals = items_of<Oval>(build_plot(in).list);
        ASSERT_EQ(ovals.size(), 1u) << row.kind;
        // f's points are radius-5 circles with a 1-pixel outline, and their fill and outline
        // depend on the kind.
        EXPECT_EQ(ovals[0].box, circle_box(1.0, 2.0, 5));
        EXPECT_EQ(ovals[0].fill, Color::hex(row.fill));
        EXPECT_EQ(ovals[0].outline, Color::hex(row.outline));
        EXPECT_EQ(ovals[0].width, 1.0);
    }
}

TEST(PlotMarkers, OnlyPointsInViewEdgesIncluded) {
    // nextafter gives the nearest double beyond each view edge. This checks that ±4 counts as
    // inside and anything past it does not; a NaN coordinate is never in view.
    const double above = std::nextafter(4.0, 5.0);
    const double below = std::nextafter(-4.0, -5.0);
    const std::vector<AnalysisPoint> points = {
        {"y = 0", 4.0, 0.0},   {"y = 0", above, 0.0}, {"y = 0", -4.0, 0.0},
        {"y = 0", below, 0.0}, {"y = 0", 0.0, 4.0},   {"y = 0", 0.0, above},
        {"y = 0", 0.0, -4.0},  {"y = 0", 0.0, below}, {"y = 0", NaN, 0.0},
    };
    const CurveFunction f = compile_fn("x");
    PlotInput in = input_for(&f);
    in.points = points;
    const std::vector<Oval> ovals = items_of<Oval>(build_plot(in).list);
    // Four points lie on an edge and are kept, in input order; the four past an edge and the NaN
    // one are dropped.
    ASSERT_EQ(ovals.size(), 4u);
    EXPECT_EQ(ovals[0].box, circle_box(4.0, 0.0, 5));
    EXPECT_EQ(ovals[1].box, circle_box(-4.0, 0.0, 5));
    EXPECT_EQ(ovals[2].box, circle_box(0.0, 4.0, 5));
    EXPECT_EQ(ovals[3].box, circle_box(0.0, -4.0, 5));
}

TEST(PlotMarkers, CrossingsAndTouchingsOfFAndGFollowTheGPoints) {
    const CurveFunction f = compile_fn("x^2");
    const CurveFunction g = compile_fn("2x-1");
    const std::vector<AnalysisPoint> f_points = {{"x = 0", 0, 0}};
    const std::vector<AnalysisPoint> g_points = {{"y = 0", 0.5, 0}};
    const std::vector<CrossingPoint> crossings = {{-1, 1}};
    const std::vector<CrossingPoint> touchings = {{1, 1}};
    PlotInput in = input_for(&f);
    in.g = &g;
    in.show_g = true;
    in.points = f_points;
    in.points_g = g_points;
    in.intersections = crossings;
    in.touching_points = touchings;
    const Plot plot = build_plot(in);

    const std::vector<Oval> ovals = items_of<Oval>(plot.list);
    // f's point is drawn first, then g's, then the crossings as radius-6 circles with a 2-pixel
    // outline.
    ASSERT_EQ(ovals.size(), 3u);  // f's point, g's point, the crossing
    EXPECT_EQ(ovals[0].box, circle_box(0, 0, 5));
    EXPECT_EQ(ovals[1].box, circle_box(0.5, 0, 4));
    EXPECT_EQ(ovals[2].box, circle_box(-1, 1, 6));
    EXPECT_EQ(ovals[2].fill, Color::hex("#c9184f"));
    EXPECT_EQ(ovals[2].outline, Color::hex("#7a0e30"));
    EXPECT_EQ(ovals[2].width, 2.0);
    const std::vector<Polygon> diamonds = items_of<Polygon>(plot.list);
    ASSERT_EQ(diamonds.size(), 1u);
    // Touchings are radius-7 diamonds and the only polygons here.
    EXPECT_EQ(points_of(plot.list, diamonds[0]), diamond_at(1, 1, 7));
    EXPECT_EQ(diamonds[0].fill, Color::hex("#0ea5a5"));
    EXPECT_EQ(diamonds[0].outline, Color::hex("#065f5f"));
    EXPECT_EQ(diamonds[0].width, 2.0);

    // The same lists with g hidden: only f's point.
    in.show_g = false;
    // Crossings and touchings depend on g being shown, just as g's own points do.
    EXPECT_EQ(items_of<Oval>(build_plot(in).list).size(), 1u);
    EXPECT_TRUE(items_of<Polygon>(build_plot(in).list).empty());
}

// ---------------------------------------------------------------------------------------------
// Orders

TEST(PlotOrders, DerivativeSolidIntegralDashedNoSingleOrder) {
    const CurveFunction f = compile_fn("x^2");
    PlotInput in = input_for(&f);
    // With two orders active no single order is chosen, so no meeting diamond appears.
    in.orders[order_at("d1")] = true;
    in.orders[order_at("i1")] = true;
    const Plot plot = build_plot(in);

    const std::vector<Polyline> d1 = lines_in(plot.list, Color::hex(order_color("d1")));
    const std::vector<Polyline> i1 = lines_in(plot.list, Color::hex(order_color("i1")));
    ASSERT_EQ(d1.size(), 1u);
    ASSERT_EQ(i1.size(), 1u);
    EXPECT_EQ(d1[0].width, 2.0);
    EXPECT_FALSE(d1[0].dash);
    EXPECT_EQ(i1[0].width, 2.0);
    EXPECT_EQ(i1[0].dash, (Dash{5, 3}));
    // The order series has its own 1600-point grid, separate from the 4000 samples a curve on this
    // canvas uses.
    EXPECT_EQ(d1[0].count, 1600u);  // one unbroken line over every sample in view
    EXPECT_TRUE(items_of<Polygon>(plot.list).empty());
    EXPECT_FALSE(plot.single_order_key);
    EXPECT_TRUE(plot.single_order_vs_f_points.empty());
    ASSERT_NE(plot.order_series, nullptr);
    EXPECT_EQ(plot.order_series->xs().size(), 1600u);
    EXPECT_TRUE(plot.d1_analysis_points);
}

TEST(PlotOrders, ASingleOrderIsMarkedWhereItMeetsF) {
    const CurveFunction f = compile_fn("1");
    PlotInput in = input_for(&f);
    in.orders[order_at("i1")] = true;
    const Plot plot = build_plot(in);

    EXPECT_EQ(plot.single_order_key, std::optional<CurveKey>("i1"));
    // One active order becomes the single order, and its meeting points with f are found and
    // stored in the Plot.
    ASSERT_EQ(plot.single_order_vs_f_points.size(), 1u);  // F(x) = x - x_a meets 1 near x = 1
    const CrossingPoint meeting = plot.single_order_vs_f_points[0];
    EXPECT_NEAR(meeting.x, 1.0, 0.01);
    EXPECT_NEAR(meeting.y, 1.0, 0.01);
    const std::vector<Polygon> diamonds = items_of<Polygon>(plot.list);
    ASSERT_EQ(diamonds.size(), 1u);
    // Meeting points are drawn as radius-6 diamonds in brown with a darker edge.
    EXPECT_EQ(points_of(plot.list, diamonds[0]), diamond_at(meeting.x, meeting.y, 6));
    EXPECT_EQ(diamonds[0].fill, BROWN);
    EXPECT_EQ(diamonds[0].outline, BROWN_EDGE);
    EXPECT_EQ(diamonds[0].width, 2.0);
    EXPECT_FALSE(plot.d1_analysis_points);  // d1 is off: the stored markers stay
}

TEST(PlotOrders, OrdersClampToTheCanvasAndDropNaN) {
    const CurveFunction f = compile_fn("x^5");
    PlotInput in = input_for(&f);
    // f' = 5x^4 reaches 1280 at x = ±4, far outside the view, so the band clamp must keep it
    // within range.
    in.orders[order_at("d1")] = true;
    in.orders[order_at("i2")] = true;
    // constants[1] is C2, the second constant.
    in.constants[1] = NaN;  // C2 makes F2 NaN everywhere
    const Plot plot = build_plot(in);
    const std::vector<Polyline> d1 = lines_in(plot.list, Color::hex(order_color("d1")));
    ASSERT_EQ(d1.size(), 1u);
    for (const Point& p : plot.list.points(d1[0])) {
        EXPECT_GE(p.y, -3.0 * H);
        EXPECT_LE(p.y, 4.0 * H);
    }
    // A series that is NaN everywhere draws no polyline at all.
    EXPECT_TRUE(lines_in(plot.list, Color::hex(order_color("i2"))).empty());
}

TEST(PlotOrders, DerivativeMarkersInTheirKindsColours) {
    // f'' = x crosses 1 at x = 1 and -1 at x = -1; f' = x^2/2 there is 0.5.
    const CurveFunction f = compile_fn("x^3/6");
    const std::vector<AnalysisPoint> f_points = {{"slope = 0", 0, 0}};
    PlotInput in = input_for(&f);
    in.points = f_points;
    in.orders[order_at("d1")] = true;
    in.orders[order_at("d2")] = true;  // two orders: no single-order diamonds
    const Plot plot = build_plot(in);

    ASSERT_TRUE(plot.d1_analysis_points);
    const std::vector<AnalysisPoint>& markers = *plot.d1_analysis_points;
    // The three f' markers are y = 0 at x = 0, slope = 1 at x = 1 and slope = -1 at x = -1, in
    // that order. Each one sits on f' at (x, f'(x)).
    ASSERT_EQ(markers.size(), 3u);
    const std::vector<Oval> ovals = items_of<Oval>(plot.list);
    ASSERT_EQ(ovals.size(), 4u);  // the three markers on f', then f's own point
    const MarkerRow styles[] = {
        {"y = 0", "#a0714a", "#6b4423"},
        {"slope = 1", "#17becf", "#0e7c85"},
        {"slope = -1", "#e377c2", "#a03d84"},
    };
    for (std::size_t i = 0; i < markers.size(); ++i) {
        EXPECT_EQ(markers[i].kind, styles[i].kind);
        EXPECT_EQ(ovals[i].box, circle_box(markers[i].x, markers[i].y, 5));
        EXPECT_EQ(ovals[i].fill, Color::hex(styles[i].fill));
        EXPECT_EQ(ovals[i].outline, Color::hex(styles[i].outline));
    }
    EXPECT_NEAR(markers[1].x, 1.0, 1e-3);
    // f'(1) = 1 / 2 = 0.5, so the marker lies on the f' curve rather than on f.
    EXPECT_NEAR(markers[1].y, 0.5, 1e-3);
    EXPECT_NEAR(markers[2].x, -1.0, 1e-3);
}

// ---------------------------------------------------------------------------------------------
// Shading

class PlotShading : public ::testing::Test {
  protected:
    // The Plot is kept in last so tests can read stroke points; the spans point into last.list.
    // Each call replaces last and makes earlier spans invalid.
    std::vector<Polyline> strokes(const PlotInput& in) {
        last = build_plot(in);
        return lines_in(last.list, SHADE);
    }
    const CurveFunction f = compile_fn("x^2");
    const CurveFunction g = compile_fn("x+2");
    Plot last;
};

TEST_F(PlotShading, AreaUnderFOverTheBoundsInEitherOrder) {
    PlotInput in = input_for(&f);
    in.area_set = true;
    in.a = -1;
    in.b = 2;
    const std::vector<Polyline> forward = strokes(in);
    // The forward list is copied because the next strokes call overwrites last.
    const DisplayList forward_list = last.list;
    // Stroke count is the canvas width held between 900 and 1800, so 800 px is raised to 900.
    ASSERT_EQ(forward.size(), 900u);  // an 800-pixel canvas still gets 900 strokes
    const ViewWindow view;
    for (const Polyline& s : forward) {
        EXPECT_EQ(s.width, 2.0);
        EXPECT_TRUE(s.stipple);
        EXPECT_FALSE(s.dash);
    }
    const std::span<const Point> first = forward_list.points(forward.front());
    const std::span<const Point> final = forward_list.points(forward.back());
    // Each stroke runs from f to 0.
    EXPECT_EQ(first[0], (Point{view.sx(-1, W), view.sy(1, H)}));
    EXPECT_EQ(first[1], (Point{view.sx(-1, W), view.sy(0, H)}));
    EXPECT_EQ(final[0], (Point{view.sx(2, W), view.sy(4, H)}));
    EXPECT_EQ(final[1], (Point{view.sx(2, W), view.sy(0, H)}));

    // Swapping a and b must give the same strokes in the same order, so the bounds are sorted
    // before use.
    std::swap(in.a, in.b);
    const std::vector<Polyline> backward = strokes(in);
    ASSERT_EQ(backward.size(), forward.size());
    for (std::size_t i = 0; i < forward.size(); ++i) {
        const std::span<const Point> one = forward_list.points(forward[i]);
        const std::span<const Point> other = last.list.points(backward[i]);
        EXPECT_TRUE(std::equal(one.begin(), one.end(), other.begin(), other.end())) << i;
    }
}

TEST_F(PlotShading, StrokeCountFollowsTheWidthWithinBounds) {
    // For example, 100 px gives 900 (the floor), 1200 px gives 1200, and 2500 px gives 1800 (the
    // cap).
    const std::pair<int, std::size_t> rows[] = {{100, 900}, {1200, 1200}, {2500, 1800}};
    for (const auto& [width, count] : rows) {
        PlotInput in = input_for(&f);
        in.width = width;
        in.area_set = true;
        in.a = -1;
        in.b = 2;
        EXPECT_EQ(strokes(in).size(), count) << width;
    }
}

TEST_F(PlotShading, BetweenFAndGWhenToggledAndGIsThere) {
    PlotInput in = input_for(&f);
    // area_set is left false, yet shading between f and g still draws because shade_f_and_g is on
    // and g is shown.
    in.a = -1;
    in.b = 2;
    in.g = &g;
    in.show_g = true;
    in.shade_f_and_g = true;
    const std::vector<Polyline> between = strokes(in);
    ASSERT_EQ(between.size(), 900u);
    const ViewWindow view;
    const std::span<const Point> last_stroke = last.list.points(between.back());
    EXPECT_EQ(last_stroke[0], (Point{view.sx(2, W), view.sy(4, H)}));
    // At x = 2, f = x^2 and g = x + 2 both equal 4, so the last stroke has zero length but is
    // still emitted.
    EXPECT_EQ(last_stroke[1], (Point{view.sx(2, W), view.sy(4, H)}));
    const std::span<const Point> first_stroke = last.list.points(between.front());
    // At x = -1 both curves equal 1, so the first stroke ends at (-1, 1).
    EXPECT_EQ(first_stroke[1], (Point{view.sx(-1, W), view.sy(1, H)}));

    in.show_g = false;  // a hidden g counts as absent: no area was calculated, so nothing
    EXPECT_TRUE(strokes(in).empty());
    in.area_set = true;  // and now f against 0
    const std::vector<Polyline> under_f = strokes(in);
    ASSERT_EQ(under_f.size(), 900u);
    EXPECT_EQ(last.list.points(under_f.back())[1], (Point{view.sx(2, W), view.sy(0, H)}));
}

TEST_F(PlotShading, TheLastPairRulesEvenWhenACurveIsMissing) {
    PlotInput in = input_for(&f);
    in.a = -1;
    in.b = 2;
    in.area_set = true;
    in.shade_f_and_g = true;
    // A set last A/B pair decides the shading over area_set and shade_f_and_g.
    in.last_ab_set = true;
    in.last_ab_a_key = "f";
    in.last_ab_b_key = "g";
    EXPECT_TRUE(strokes(in).empty());  // no g: no shading at all, not even f against 0

    in.g = &g;
    in.show_g = true;
    EXPECT_EQ(strokes(in).size(), 900u);

    // An order key reads the series this redraw computes.
    in.last_ab_b_key = "d1";
    in.orders[order_at("d1")] = true;
    const std::vector<Polyline> against_d1 = strokes(in);
    ASSERT_EQ(against_d1.size(), 900u);
    const ViewWindow view;
    const Point top = last.list.points(against_d1.back())[1];  // f' = 2x is 4 at x = 2
    // The d1 series is sampled, so the top is compared within 0.05 px instead of exactly.
    EXPECT_NEAR(top.y, view.sy(4, H), 0.05);

    // A derivative is f's own even without a series; an integral without an active order or a
    // stored series is NaN everywhere: strokes with a NaN end are left out.
    in.orders[order_at("d1")] = false;
    // Without an active d1 order, the d1 key is still f's derivative, so all 900 strokes remain.
    EXPECT_EQ(strokes(in).size(), 900u);
    in.last_ab_b_key = "i1";
    EXPECT_TRUE(strokes(in).empty());
}

TEST_F(PlotShading, StrokesWithAFailedOrNonFiniteEndAreLeftOut) {
    // Fails below 0, gives NaN above 1, and is finite only on [0, 1].
    const LambdaCurve broken([](double x) {
        if (x < 0) return failure();
        if (x > 1) return value(NaN);
        return value(x);
    });
    PlotInput in = input_for(&broken);
    in.area_set = true;
    in.a = -1;
    in.b = 2;
    const std::vector<Polyline> kept = strokes(in);
    // Stroke i sits at -1 + 3i / 899: those from 0 to 1 are kept.
    std::size_t expected = 0;
    // The expected count uses the same stroke positions, so the test does not depend on the
    // rounding of the two bounds.
    for (std::size_t i = 0; i < 900; ++i) {
        const double x = -1.0 + 3.0 * static_cast<double>(i) / 899.0;
        if (x >= 0 && x <= 1) ++expected;
    }
    EXPECT_EQ(kept.size(), expected);
}

// ---------------------------------------------------------------------------------------------
// Layers and the A/B pair

TEST(PlotLayers, OrdersThenShadingThenGThenFThenMarkers) {
    const CurveFunction f = compile_fn("x^2");
    const CurveFunction g = compile_fn("x+2");
    const std::vector<AnalysisPoint> f_points = {{"x = 0", 0, 0}};
    PlotInput in = input_for(&f);
    in.g = &g;
    in.show_g = true;
    in.area_set = true;
    in.a = -1;
    in.b = 2;
    in.points = f_points;
    // d3 is ticked before d2, yet d2 is drawn first.
    in.orders[order_at("d3")] = true;
    in.orders[order_at("d2")] = true;
    const Plot plot = build_plot(in);

    const auto of = [&](Color c) {
        return span_of(plot.list, [c](const DisplayItem& i) { return is_line_of(i, c); });
    };
    const auto d2 = of(Color::hex(order_color("d2")));
    const auto d3 = of(Color::hex(order_color("d3")));
    const auto shade = of(SHADE);
    const auto g_line = of(G_LINE);
    const auto f_line = of(F_LINE);
    const auto markers = span_of(plot.list, is_marker);
    const auto texts =
        span_of(plot.list, [](const DisplayItem& i) { return std::holds_alternative<Text>(i); });
    // Every grid label comes before the first order line, so the grid lies beneath everything.
    EXPECT_LT(texts.second, d2.first);
    EXPECT_LT(d2.second, d3.first);  // in ORDER_KEYS order
    EXPECT_LT(d3.second, shade.first);
    EXPECT_LT(shade.second, g_line.first);
    EXPECT_LT(g_line.second, f_line.first);
    EXPECT_LT(f_line.second, markers.first);
}

class PlotPicker : public ::testing::Test {
  protected:
    PlotPicker() {
        in.g = &g;
        in.show_g = true;
        in.picker_connections = connections;
        in.picker_touching = touching;
        in.picker_a_points = a_points;
        in.picker_b_points = b_points;
    }
    const CurveFunction f = compile_fn("x^2");
    // g = 2x - 1 is tangent to f = x^2 at (1, 1). The fixture's touching point is there, and its
    // connection point is at (-1, 1).
    const CurveFunction g = compile_fn("2x-1");
    const std::vector<CrossingPoint> connections = {{-1, 1}};
    const std::vector<CrossingPoint> touching = {{1, 1}};
    // A's "x = 0" point is given but never drawn: picks only show y = 0 circles and slope = 0
    // squares.
    const std::vector<AnalysisPoint> a_points = {
        {"x = 0", 0, 0}, {"y = 0", 0.5, 0}, {"slope = 0", 0, 0}};
    const std::vector<AnalysisPoint> b_points = {{"y = 0", 0.5, 0}, {"slope = 0", 1, -1}};
    PlotInput in = input_for(&f);
};

TEST_F(PlotPicker, BothSelectedHighlightsAndMarksThePair) {
    in.select_a = "f";
    in.select_b = "g";
    const Plot plot = build_plot(in);

    // Each highlight runs through the very points of its curve.
    const std::vector<Polyline> a_line = thin_lines(plot.list, SELECT_A);
    const std::vector<Polyline> f_line = lines_in(plot.list, F_LINE);
    ASSERT_EQ(a_line.size(), 1u);
    ASSERT_EQ(f_line.size(), 1u);
    // The highlight reuses f's exact points, so it traces the curve with no sampling drift.
    EXPECT_TRUE(std::ranges::equal(plot.list.points(a_line[0]), plot.list.points(f_line[0])));
    const std::vector<Polyline> b_line = lines_in(plot.list, SELECT_B);
    const std::vector<Polyline> g_line = lines_in(plot.list, G_LINE);
    ASSERT_EQ(b_line.size(), 1u);
    ASSERT_EQ(g_line.size(), 1u);
    EXPECT_EQ(b_line[0].width, 1.0);
    EXPECT_TRUE(std::ranges::equal(plot.list.points(b_line[0]), plot.list.points(g_line[0])));

    const std::vector<Polygon> shapes = items_of<Polygon>(plot.list);
    ASSERT_EQ(shapes.size(), 2u);
    // Connections are radius-7 brown diamonds, the same shape as the f/g touchings but in the
    // meeting colour.
    EXPECT_EQ(points_of(plot.list, shapes[0]), diamond_at(-1, 1, 7));
    EXPECT_EQ(shapes[0].fill, BROWN);
    EXPECT_EQ(shapes[0].outline, BROWN_EDGE);
    const ViewWindow view;
    const double x = view.sx(1, W);
    const double y = view.sy(1, H);
    // Picker touchings are triangles: an apex 7 px above the centre and a base 7 px below, 14 px
    // wide.
    EXPECT_EQ(points_of(plot.list, shapes[1]),
              (std::vector<Point>{{x, y - 7}, {x + 7, y + 7}, {x - 7, y + 7}}));
    EXPECT_EQ(shapes[1].fill, Color::hex("#0ea5a5"));

    // A's "y = 0" circle, then B's; A's "x = 0" is not drawn.
    const Color edge = Color::hex("#333333");
    const std::vector<Oval> circles = items_of<Oval>(plot.list);
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(circles[0].box, circle_box(0.5, 0, 5));
    EXPECT_EQ(circles[0].fill, SELECT_A);
    EXPECT_EQ(circles[0].outline, edge);
    EXPECT_EQ(circles[1].fill, SELECT_B);
    const std::vector<Rectangle> squares = items_of<Rectangle>(plot.list);
    ASSERT_EQ(squares.size(), 2u);
    const double cx = view.sx(0, W);
    const double cy = view.sy(0, H);
    // Slope = 0 points are 10-pixel squares, drawn in A's colour first and then B's.
    EXPECT_EQ(squares[0].box, (Box{cx - 5, cy - 5, cx + 5, cy + 5}));
    EXPECT_EQ(squares[0].fill, SELECT_A);
    EXPECT_EQ(squares[0].outline, edge);
    EXPECT_EQ(squares[1].fill, SELECT_B);

    // The highlights lie over the thick curves, the markers over the highlights.
    const auto b_span =
        span_of(plot.list, [](const DisplayItem& i) { return is_line_of(i, SELECT_B); });
    const auto f_span =
        span_of(plot.list, [](const DisplayItem& i) { return is_line_of(i, F_LINE); });
    const auto marker_span = span_of(plot.list, is_marker);
    // Order: f's thick line, then the highlights, then the markers on top.
    EXPECT_LT(f_span.second, b_span.first);
    EXPECT_LT(b_span.second, marker_span.first);
}

TEST_F(PlotPicker, OnlyAHighlightsAWithoutMarkers) {
    in.select_a = "g";
    // The pair markers need both picks, so picking A alone draws only its highlight.
    const Plot plot = build_plot(in);
    EXPECT_EQ(thin_lines(plot.list, SELECT_A).size(), 1u);
    EXPECT_TRUE(lines_in(plot.list, SELECT_B).empty());
    EXPECT_TRUE(items_of<Polygon>(plot.list).empty());
    EXPECT_TRUE(items_of<Oval>(plot.list).empty());
    EXPECT_TRUE(items_of<Rectangle>(plot.list).empty());
}

TEST_F(PlotPicker, AMissingCurveHasNoHighlightButThePairStillHasMarkers) {
    in.select_a = "g";
    in.select_b = "i2";  // no series stored yet: NaN everywhere, so no line
    in.show_g = false;   // and a hidden g is no curve
    const Plot plot = build_plot(in);
    EXPECT_TRUE(thin_lines(plot.list, SELECT_A).empty());
    EXPECT_TRUE(lines_in(plot.list, SELECT_B).empty());
    // The connection diamond and the touching triangle still draw, since both picks are set even
    // though neither curve has a line.
    EXPECT_EQ(items_of<Polygon>(plot.list).size(), 2u);
}

TEST_F(PlotPicker, AnOrderKeyReadsTheStoredSeries) {
    const std::array<double, 10> constants{};
    // last_order_series stands for the series stored by an earlier redraw. Here it is computed
    // with all ten constants zero.
    in.last_order_series =
        std::make_shared<const OrderSeries>(compute_order_series(f, -4, 4, constants));
    in.select_a = "d1";
    // d1 is not active in orders, so the highlight can only come from the stored series.
    EXPECT_EQ(thin_lines(build_plot(in).list, SELECT_A).size(), 1u);
}

TEST_F(PlotPicker, AnOrderHighlightIsSampledLikeACurve) {
    const std::array<double, 10> constants{};
    in.last_order_series =
        std::make_shared<const OrderSeries>(compute_order_series(f, -4, 4, constants));
    in.select_b = "d1";
    const std::vector<Polyline> lines = lines_in(build_plot(in).list, SELECT_B);
    ASSERT_EQ(lines.size(), 1u);
    // The highlight has 4000 points, the curve count for an 800-pixel canvas, not the series' own
    // point count.
    EXPECT_EQ(lines[0].count, 4000u);
}

// ---------------------------------------------------------------------------------------------
// Building into a recycled list

TEST(PlotRecycling, ARecycledListGivesTheSamePicture) {
    const CurveFunction f = compile_fn("x^2");
    const CurveFunction g = compile_fn("sin(x)");
    // The first plot differs in curve, order, shading and bounds, so any leftover item from it
    // would change the item count or a polyline.
    PlotInput first = input_for(&g);
    first.area_set = true;
    first.orders[order_at("i3")] = true;
    PlotInput second = input_for(&f);
    second.a = -1;
    second.b = 1;
    second.area_set = true;

    const Plot fresh = build_plot(second);
    // The second argument passes in a list from an earlier build to be reused; the result must
    // match a fresh build item by item.
    const Plot recycled = build_plot(second, build_plot(first).list);
    ASSERT_EQ(recycled.list.items().size(), fresh.list.items().size());
    for (std::size_t i = 0; i < fresh.list.items().size(); ++i) {
        const Polyline* want = std::get_if<Polyline>(&fresh.list.items()[i]);
        const Polyline* got = std::get_if<Polyline>(&recycled.list.items()[i]);
        ASSERT_EQ(want == nullptr, got == nullptr) << i;
        if (want == nullptr) continue;
        EXPECT_EQ(got->color, want->color) << i;
        EXPECT_TRUE(std::ranges::equal(recycled.list.points(*got), fresh.list.points(*want))) << i;
    }
    // The early stops also clear a recycled list.
    PlotInput small = second;
    small.width = 10;
    // A 10-pixel width triggers the small-canvas stop.
    EXPECT_TRUE(build_plot(small, build_plot(second).list).list.empty());
    PlotInput no_f = second;
    no_f.f = nullptr;
    // A null f triggers the Untouched stop, yet the recycled list must still come back empty.
    EXPECT_TRUE(build_plot(no_f, build_plot(second).list).list.empty());
}

// ---------------------------------------------------------------------------------------------
// Polyline simplification

// Distance from p to the segment from a to b.
double distance_to_segment(Point p, Point a, Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // t is the projection of p onto the segment's line as a fraction of its length. A zero-length
    // segment falls back to a, and clamping to [0, 1] measures to the nearer end beyond the
    // segment.
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Checks that `kept` is a subsequence of `points` with the same ends, and that every point
// left out lies within `tolerance` of the kept segment that spans it.
void expect_within(const std::vector<Point>& points, const std::vector<Point>& kept,
                   double tolerance) {
    ASSERT_GE(kept.size(), 2u);
    EXPECT_EQ(kept.front(), points.front());
    EXPECT_EQ(kept.back(), points.back());
    // A kept point is matched by equality, which lets repeated points at a kept position advance
    // k.
    std::size_t k = 0;  // kept[k] is the last kept point at or before points[i]
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (k + 1 < kept.size() && points[i] == kept[k + 1]) {
            ++k;
            continue;
        }
        // Past the last kept point only repeats of it may follow.
        const Point& end = k + 1 < kept.size() ? kept[k + 1] : kept[k];
        // The extra 1e-9 absorbs rounding in the distance itself.
        EXPECT_LE(distance_to_segment(points[i], kept[k], end), tolerance + 1e-9)
            << "point " << i << " " << points[i];
    }
    // Reaching the end with every kept point matched in order proves kept is a subsequence.
    EXPECT_EQ(k + 1, kept.size()) << "not a subsequence";
}

std::vector<Point> sampled(double (*fn)(double), double lo, double hi, std::size_t n,
                           double scale) {
    std::vector<Point> points;
    for (std::size_t i = 0; i < n; ++i) {
        // n evenly spaced x values including both ends, so n must be at least 2. scale stretches
        // both axes, turning unit-sized curves into pixel-sized ones.
        const double x = lo + (hi - lo) * static_cast<double>(i) / static_cast<double>(n - 1);
        points.push_back({x * scale, fn(x) * scale});
    }
    return points;
}

TEST(SimplifyPolyline, StaysWithinTheToleranceOfEveryPoint) {
    struct Row {
        const char* name;
        std::vector<Point> points;
    };
    // The u-turn and "back to the start" rows run back along an earlier segment. They need the
    // distance to the segment, not to its infinite line, to be measured correctly.
    const Row rows[] = {
        {"smooth", sampled([](double x) { return x * std::sin(x); }, -17, 30, 6400, 34)},
        {"steep", sampled([](double x) { return std::tan(x); }, -1.5, 1.5, 4000, 100)},
        {"zigzag", {{0, 0}, {1, 10}, {2, 0}, {3, 10}, {4, 0}, {5, 0.1}, {6, 0}}},
        {"u-turn", {{0, 0}, {5, 0}, {10, 0}, {5, 0.1}, {0, 0.1}}},
        {"back to the start", {{0, 0}, {10, 0}, {0, 0}}},
        {"repeated points", {{1, 1}, {1, 1}, {1, 1}, {2, 2}, {2, 2}}},
        {"short hops", {{0, 0}, {0.1, 0}, {0.2, 0.05}, {0.1, 0.1}, {0, 0}}},
    };
    for (const double tolerance : {0.1, 0.25, 1.0}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            std::vector<Point> kept;
            simplify_polyline(row.points, tolerance, kept);
            expect_within(row.points, kept, tolerance);
        }
    }
}

TEST(SimplifyPolyline, KeepsFewPointsOfASmoothCurveAndEveryCorner) {
    const std::vector<Point> smooth =
        sampled([](double x) { return x * std::sin(x); }, -17, 30, 6400, 34);
    std::vector<Point> kept;
    simplify_polyline(smooth, 0.25, kept);
    // A smooth curve keeps less than a tenth of its 6400 points at a quarter-pixel tolerance.
    EXPECT_LT(kept.size(), smooth.size() / 10);

    const std::vector<Point> line = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
    kept.clear();
    simplify_polyline(line, 0.25, kept);
    // Collinear points collapse to their two ends.
    EXPECT_EQ(kept, (std::vector<Point>{{0, 0}, {4, 4}}));

    const std::vector<Point> corner = {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}};
    kept.clear();
    simplify_polyline(corner, 0.25, kept);
    // The corner at (10, 0) is 5 units off the chord from (0, 0) to (10, 10) and must stay; the
    // midpoints on each straight leg go.
    EXPECT_EQ(kept, (std::vector<Point>{{0, 0}, {10, 0}, {10, 10}}));
}

TEST(SimplifyPolyline, EveryCpuKeepsTheSamePoints) {
    // Curves and random walks with steps of every size, repeated points and NaN breaks; runs
    // of each length around the four points probed at once.
    std::vector<std::vector<Point>> lines = {
        sampled([](double x) { return x * std::sin(x); }, -17, 30, 6400, 34),
        sampled([](double x) { return std::tan(x); }, -1.5, 1.5, 4000, 100),
    };
    // A fixed seed makes the 2000 walks the same on every run.
    std::mt19937_64 random(7);
    for (int walk = 0; walk < 2000; ++walk) {
        // The standard deviation cycles through 0.01, 0.1, 1, 10 and 100 as walk % 5 goes from 0
        // to 4.
        std::normal_distribution<double> step(0.0, std::pow(10.0, walk % 5 - 2.0));
        std::vector<Point> line;
        Point at{0, 0};
        // Lengths run from 2 to 41 points. x never decreases, about one point in 30 gets a NaN y,
        // and about one in 20 repeats the previous point.
        for (std::size_t i = 0, n = 2 + walk % 40; i < n; ++i) {
            at = {at.x + std::fabs(step(random)), at.y + step(random)};
            if (random() % 30 == 0) at.y = NaN;
            if (random() % 20 == 0 && !line.empty()) at = line.back();
            line.push_back(at);
        }
        lines.push_back(std::move(line));
    }
    for (const double tolerance : {0.125, 0.25, 1.0}) {
        for (const std::vector<Point>& line : lines) {
            std::vector<Point> kept;
            std::vector<Point> kept_without_avx2;
            simplify_polyline(line, tolerance, kept);
            detail::simplify_polyline_without_avx2(line, tolerance, kept_without_avx2);
            ASSERT_EQ(kept.size(), kept_without_avx2.size());
            // The comparison is byte-wise, so both paths must produce identical bit patterns, NaNs
            // included, and not just equal values.
            ASSERT_EQ(
                std::memcmp(kept.data(), kept_without_avx2.data(), kept.size() * sizeof(Point)), 0);
        }
    }
}

TEST(SimplifyPolyline, NoToleranceOrNonFinitePointsKeepGoing) {
    const std::vector<Point> points = {{0, 0}, {1, 0}, {2, 0}};
    std::vector<Point> kept;
    // A zero tolerance drops nothing, not even the collinear middle point.
    simplify_polyline(points, 0.0, kept);
    EXPECT_EQ(kept, points);

    const std::vector<Point> broken = {{0, 0}, {NaN, 1}, {2, 0}, {NaN, NaN}, {4, 0}};
    kept.clear();
    // NaN coordinates make every distance comparison false. Simplification must still finish and
    // keep the first and last points.
    simplify_polyline(broken, 0.25, kept);  // must end
    EXPECT_EQ(kept.front(), broken.front());
    EXPECT_EQ(kept.back(), broken.back());
}

}  // namespace
}  // namespace quadrix
