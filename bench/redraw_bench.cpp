// One full redraw of the graph, as every motion event of a drag costs it: build_plot, then
// painting the list into a 1600 x 900 image with the canvas's own painting code. The state
// comes from the real pipeline (point analysis, crossings, touchings) so that every kind of
// marker is on the canvas. Prints one table: median milliseconds per redraw against 1/120 s,
// with the build also timed into a new list for comparison. With --rows it also prints
// tab-separated ROW lines, which scripts/bench gathers into one table with the other benchmarks.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "expr/compiler.hpp"
#include "graph/graph_canvas.hpp"
#include "graph/plot.hpp"
#include "graph/view_window.hpp"
#include "numeric/crossings.hpp"
#include "numeric/orders.hpp"
#include "numeric/point_analysis.hpp"

namespace {

using namespace quadrix;
using Clock = std::chrono::steady_clock;

constexpr int WIDTH = 1600;
constexpr int HEIGHT = 900;
constexpr double GOAL_MS = 1000.0 / 120.0;
constexpr int WARM_UP = 5;
constexpr int RUNS = 100;

// What the application holds after Calculate and a pick of f and g as curves A and B.
struct Scene {
    CurveFunction f = compile_fn("x*sin(x)");
    // Meets f with a sign change at x = 7 and touches it at x = 5, inside the fitted view.
    CurveFunction g = compile_fn("x*sin(x) + (x-5)^2*(x-7)/10");
    double a = 1.5 * 3.141592653589793;
    double b = 2.5 * 3.141592653589793;
    ViewWindow view;
    std::vector<AnalysisPoint> points;
    std::vector<AnalysisPoint> points_g;
    std::vector<CrossingPoint> intersections;
    std::vector<CrossingPoint> touching_points;
    std::vector<CrossingPoint> picker_connections;
    std::vector<CrossingPoint> picker_touching;
    std::vector<AnalysisPoint> picker_a_points;
    std::vector<AnalysisPoint> picker_b_points;

    Scene() {
        view = fit_bounds(f, &g, a, b, WIDTH, HEIGHT);
        const double lo = view.xmin;
        const double hi = view.xmax;
        points = analyze(f, lo, hi, view.ymin, view.ymax);
        points_g = analyze(g, lo, hi, view.ymin, view.ymax);
        intersections = find_intersections(f, &g, lo, hi);
        touching_points = find_touching_points(f, &g, lo, hi, intersections, view.ymin, view.ymax);
        picker_connections = find_generic_intersections(f, g, lo, hi);
        picker_touching =
            find_generic_touching_points(f, g, lo, hi, picker_connections, view.ymin, view.ymax);
        picker_a_points = points;
        picker_b_points = points_g;
    }

    PlotInput input(std::initializer_list<std::string_view> orders) const {
        PlotInput in;
        in.view = view;
        in.width = WIDTH;
        in.height = HEIGHT;
        in.trig = true;
        in.f = &f;
        in.g = &g;
        in.show_g = true;
        in.a = a;
        in.b = b;
        in.area_set = true;
        for (std::string_view key : orders)
            in.orders[static_cast<std::size_t>(order_index(key))] = true;
        in.points = points;
        in.points_g = points_g;
        in.intersections = intersections;
        in.touching_points = touching_points;
        in.select_a = "f";
        in.select_b = "g";
        in.last_ab_set = true;
        in.last_ab_a_key = "f";
        in.last_ab_b_key = "g";
        in.picker_connections = picker_connections;
        in.picker_touching = picker_touching;
        in.picker_a_points = picker_a_points;
        in.picker_b_points = picker_b_points;
        return in;
    }
};

struct Timing {
    double build_ms;  // building into the list replaced two redraws ago, as the canvas gives back
    double fresh_build_ms;  // building into a new list
    double paint_ms;
};

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

Timing time_redraw(const PlotInput& in, QImage& image) {
    std::vector<double> build;
    std::vector<double> fresh_build;
    std::vector<double> paint;
    // The canvas shows one list while the next is built in the one it gave back before.
    DisplayList shown;
    DisplayList spare;
    for (int run = 0; run < WARM_UP + RUNS; ++run) {
        const Clock::time_point start = Clock::now();
        Plot plot = build_plot(in, std::move(spare));
        const Clock::time_point built = Clock::now();
        {
            QPainter painter(&image);
            paint_canvas(painter, plot.list, image.size());
        }
        const Clock::time_point painted = Clock::now();
        spare = std::exchange(shown, std::move(plot.list));

        const Clock::time_point fresh_start = Clock::now();
        const Plot fresh = build_plot(in);
        const Clock::time_point fresh_built = Clock::now();
        if (run < WARM_UP) continue;
        build.push_back(ms_between(start, built));
        fresh_build.push_back(ms_between(fresh_start, fresh_built));
        paint.push_back(ms_between(built, painted));
    }
    return {median(build), median(fresh_build), median(paint)};
}

// How many markers of each shape the redraw made, to show that the scene has them all.
std::string marker_census(const PlotInput& in) {
    const Plot plot = build_plot(in);
    int circles = 0;
    int polygons = 0;
    int squares = 0;
    int strokes = 0;
    for (const DisplayItem& item : plot.list.items()) {
        circles += std::holds_alternative<Oval>(item);
        polygons += std::holds_alternative<Polygon>(item);
        squares += std::holds_alternative<Rectangle>(item);
        if (const Polyline* line = std::get_if<Polyline>(&item)) strokes += line->stipple;
    }
    char text[160];
    std::snprintf(text, sizeof text, "%d circles, %d diamonds/triangles, %d squares, %d strokes",
                  circles, polygons, squares, strokes);
    return text;
}

// Removes --rows from the arguments before Qt reads them; tells whether it was there.
bool take_rows_flag(int& argc, char** argv) {
    bool found = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0)
            found = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    const bool rows = take_rows_flag(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const Scene scene;
    QImage image(WIDTH, HEIGHT, QImage::Format_ARGB32_Premultiplied);
    struct Row {
        const char* name;
        PlotInput input;
    };
    const Row scenes[] = {
        {"d1 + i1, A/B shading and markers", scene.input({"d1", "i1"})},
        {"i1 alone (meets-f search)", scene.input({"i1"})},
        {"no orders", scene.input({})},
    };

    std::printf("Full redraw, %d x %d canvas, f = x*sin(x), g shown; median of %d runs\n", WIDTH,
                HEIGHT, RUNS);
    std::printf("%-34s %9s %9s %9s %9s %9s\n", "scene", "build ms", "(fresh)", "paint ms",
                "total ms", "goal ms");
    std::vector<double> totals;
    for (const Row& row : scenes) {
        const Timing t = time_redraw(row.input, image);
        const double total = t.build_ms + t.paint_ms;
        std::printf("%-34s %9.3f %9.3f %9.3f %9.3f %9.3f %s\n", row.name, t.build_ms,
                    t.fresh_build_ms, t.paint_ms, total, GOAL_MS, total <= GOAL_MS ? "ok" : "SLOW");
        totals.push_back(total);
    }
    for (const Row& row : scenes)
        std::printf("%-34s %s\n", row.name, marker_census(row.input).c_str());
    if (rows) {
        // Name, measured, the budget, their ratio, the goal on the ratio, the verdict.
        for (std::size_t i = 0; i < totals.size(); ++i)
            std::printf("ROW\tfull redraw: %s\t%.3f ms\t1/120 s = %.3f ms\t%.2f\t≤ 1\t%s\n",
                        scenes[i].name, totals[i], GOAL_MS, totals[i] / GOAL_MS,
                        totals[i] <= GOAL_MS ? "pass" : "fail");
    }
    return 0;
}
