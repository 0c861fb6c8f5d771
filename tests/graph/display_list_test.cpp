// SPDX-License-Identifier: GPL-3.0-or-later

#include "graph/display_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace quadrix {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// The canvas of the rows below: 100 by 50 pixels.
constexpr Box BOX{0, 0, 100, 50};

// ---------------------------------------------------------------------------------------------
// Clipping a polyline to a box

TEST(ClipPolyline, KeepsTheSegmentsThatReachTheBox) {
    struct Row {
        const char* name;
        std::vector<Point> points;
        std::vector<PolylineRun> runs;
    };
    const Row rows[] = {
        {"inside", {{10, 10}, {20, 40}, {30, 10}}, {{0, 3}}},
        {"outside", {{-10, -10}, {-20, -5}, {-30, -10}}, {}},
        {"leaving", {{10, 10}, {50, -100}, {60, -200}, {70, -100}}, {{0, 2}}},
        {"coming in", {{-50, -300}, {-40, -200}, {60, 40}, {70, 30}}, {{1, 3}}},
        {"leaving and coming back",
         {{10, 10}, {20, -100}, {30, -300}, {40, -100}, {50, 10}, {60, 20}},
         {{0, 2}, {3, 3}}},
        {"out below and back, twice",
         {{0, 25}, {10, 900}, {20, 25}, {30, 900}, {40, 25}},
         {{0, 5}}},
        {"across the whole box", {{-50, 25}, {150, 25}}, {{0, 2}}},
        {"across, corner to corner", {{-10, -5}, {110, 55}}, {{0, 2}}},
        {"past a corner", {{-20, 10}, {10, -20}}, {}},
        {"through a corner exactly", {{-10, 10}, {10, -10}}, {{0, 2}}},
        {"along an edge", {{0, -10}, {0, 60}}, {{0, 2}}},
        {"up the left edge from outside", {{-5, 80}, {0, 60}, {0, 40}}, {{1, 2}}},
        {"vertical, outside", {{-5, -100}, {-5, 100}, {-5, 300}}, {}},
        {"vertical, through", {{50, -1e4}, {50, 1e4}, {50, 2e4}}, {{0, 2}}},
        {"a NaN point cuts the line",
         {{10, 10}, {20, 20}, {NaN, NaN}, {30, 30}, {40, 40}},
         {{0, 2}, {3, 2}}},
        {"so does a NaN coordinate", {{10, 10}, {20, NaN}, {30, 30}, {40, 40}}, {{2, 2}}},
        {"huge, across", {{-1e300, 25}, {1e300, 25}}, {{0, 2}}},
        {"huge, above", {{-1e300, -1e300}, {1e300, -1e299}}, {}},
        {"infinite, across", {{50, -INF}, {50, INF}}, {{0, 2}}},
        {"infinite, beside", {{-INF, -INF}, {-INF, INF}}, {}},
        {"a point repeated inside", {{10, 10}, {10, 10}}, {{0, 2}}},
        {"a point repeated outside", {{-10, 10}, {-10, 10}}, {}},
        {"one point", {{10, 10}}, {}},
        {"no points", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<PolylineRun> runs;
        clip_polyline(row.points, BOX, runs);
        EXPECT_EQ(runs, row.runs);
        // The corners may be given either way round.
        runs.clear();
        clip_polyline(row.points, Box{BOX.x2, BOX.y2, BOX.x1, BOX.y1}, runs);
        EXPECT_EQ(runs, row.runs);
    }
}

TEST(ClipPolyline, AppendsToTheRunsGiven) {
    std::vector<PolylineRun> runs = {{7, 3}};
    const std::vector<Point> points = {{10, 10}, {20, 20}};
    clip_polyline(points, BOX, runs);
    EXPECT_EQ(runs, (std::vector<PolylineRun>{{7, 3}, {0, 2}}));
}

// Whether the segment from a to b meets the box, by cutting it to the box's slabs one axis
// at a time, as a reference.
bool meets_box(Point a, Point b, const Box& box) {
    double t0 = 0.0;
    double t1 = 1.0;
    const double start[2] = {a.x, a.y};
    const double delta[2] = {b.x - a.x, b.y - a.y};
    const double low[2] = {box.x1, box.y1};
    const double high[2] = {box.x2, box.y2};
    for (int k = 0; k < 2; ++k) {
        if (delta[k] == 0.0) {
            if (start[k] < low[k] || start[k] > high[k]) return false;
            continue;
        }
        double enter = (low[k] - start[k]) / delta[k];
        double leave = (high[k] - start[k]) / delta[k];
        if (enter > leave) std::swap(enter, leave);
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
        if (t0 > t1) return false;
    }
    return true;
}

TEST(ClipPolyline, LeavesOutExactlyTheSegmentsThatMissTheBox) {
    // An order's curve on a canvas: it swings ever further above and below and runs off both
    // sides, in steps of a few pixels, with corners near the box's corners.
    std::vector<Point> curve;
    for (int i = -400; i <= 2000; ++i) {
        const double x = i * 0.07;
        curve.push_back({x, 25 + 0.02 * x * x * x * std::sin(x)});
    }
    std::vector<PolylineRun> runs;
    clip_polyline(curve, BOX, runs);
    ASSERT_GT(runs.size(), 3u);
    std::vector<bool> kept(curve.size() - 1, false);
    std::size_t end = 0;
    for (const PolylineRun& run : runs) {
        ASSERT_GE(run.count, 2u);
        // In order, with a segment left out between: two runs that touch would be one.
        if (&run != &runs.front()) {
            EXPECT_GE(run.first, end);
        }
        for (std::size_t i = run.first; i + 1 < run.first + run.count; ++i)
            kept[i] = true;
        end = run.first + run.count;
    }
    for (std::size_t i = 0; i + 1 < curve.size(); ++i)
        EXPECT_EQ(kept[i], meets_box(curve[i], curve[i + 1], BOX)) << "segment " << i;
}

}  // namespace
}  // namespace quadrix
