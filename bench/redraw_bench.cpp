// SPDX-License-Identifier: GPL-3.0-or-later

// One full redraw of the graph as every motion event of a drag costs it, in the real window on
// the offscreen platform: the pan handler (view, display list) and then the canvas's repaint.
// The scene is made as a user makes it: f = x·sin(x) and a g that crosses f at x = 7 and touches
// it at x = 5, Calculate over 3π/2 … 5π/2, f and g picked in the legend (so the area between them
// is shaded and their markers drawn), with the derivative and integral orders ticked.
//
// At scale 1 (the default) the canvas is 1600 x 900 pixels, with four scenes; with --scale=2
// the program runs at device pixel ratio 2, as on a high-DPI screen, with canvases of
// 2932 x 1632 pixels (a 1920 x 1080 screen at 200 %) and 3840 x 2160 pixels. Each redraw is
// timed in three upper vector states taking turns (see bench_support.hpp), and once more painted
// by one thread, beside as many threads as the canvas paints on here. With --rows it also
// prints tab-separated ROW lines, which scripts/bench gathers into one table with the others.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QThread>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "app/quadrix.hpp"
#include "bench_support.hpp"
#include "graph/graph_canvas.hpp"

namespace {

using quadrix::Quadrix;
using namespace quadrix::bench;

constexpr int WARM_UP = 5;
constexpr int ROUNDS = 60;
constexpr double DIRTY_GOAL = 1.1;

struct Scene {
    const char* name;
    std::vector<const char*> orders;
};

struct Canvas {
    int width;  // device pixels
    int height;
    double goal_ms;
    const char* goal_text;
};

// Takes --scale=N out of the arguments; 1 without it.
int take_scale_flag(int& argc, char** argv) {
    int scale = 1;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--scale=", 8) == 0)
            scale = std::max(1, std::atoi(argv[i] + 8));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return scale;
}

// The scene's inputs, typed and clicked as a user would.
void make_scene(Quadrix& w) {
    w.ent_f->setText(QStringLiteral("x*sin(x)"));
    w.ent_g->setText(QStringLiteral("x*sin(x) + (x-5)^2*(x-7)/10"));
    w.ent_a->setText(QStringLiteral("3pi/2"));
    w.ent_b->setText(QStringLiteral("5pi/2"));
    if (!w.state().show_g_var) w.toggle_show_g();
    w.calculate();
    w.clear_curve_selection();
    w.on_legend_click(QStringLiteral("f"));
    w.on_legend_click(QStringLiteral("g"));
}

void show_orders(Quadrix& w, const std::vector<const char*>& orders) {
    for (const auto& [key, check] : w.order_checks) {
        bool on = false;
        for (const char* wanted : orders)
            on = on || key == wanted;
        check->setChecked(on);
    }
}

// Resizes the window until the canvas has `logical` size; the other panes take their share of
// a change, so it may take a few steps.
bool fit_canvas(Quadrix& w, QSize logical) {
    for (int step = 0; step < 8 && w.graph->size() != logical; ++step) {
        w.resize(w.size() + (logical - w.graph->size()));
        QTest::qWait(20);
    }
    return w.graph->size() == logical;
}

struct Timing {
    std::array<double, 3> build;  // by UPPER_STATES index
    std::array<double, 3> paint;
    double paint_one_band;  // as the program leaves the state, painted by one thread
    double total(std::size_t k) const { return build[k] + paint[k]; }
};

// A drag to and fro across the canvas's middle: each motion rebuilds the list from the view
// the pointer gives, then the canvas repaints.
Timing time_drag(Quadrix& w) {
    const QPointF middle(w.graph->width() / 2.0, w.graph->height() / 2.0);
    w.start_pan(middle);
    std::array<std::vector<double>, 3> build;
    std::array<std::vector<double>, 3> paint;
    std::vector<double> paint_one_band;
    int step = 0;
    for (int round = 0; round < WARM_UP + ROUNDS; ++round) {
        // The three upper states, then once more as the program leaves it but painted by one
        // thread, for the gain of the threads on this machine.
        for (std::size_t k = 0; k <= UPPER_STATES.size(); ++k) {
            const bool one_band = k == UPPER_STATES.size();
            const double dx = 40.0 * std::sin(0.3 * ++step);
            w.graph->set_max_paint_threads(one_band ? 1 : 8);
            prepare(UPPER_STATES[one_band ? 0 : k]);
            const Clock::time_point start = Clock::now();
            w.do_pan(middle + QPointF(dx, 0.0));
            const Clock::time_point built = Clock::now();
            w.graph->repaint();
            const Clock::time_point painted = Clock::now();
            if (round < WARM_UP) continue;
            if (one_band) {
                paint_one_band.push_back(ms_between(built, painted));
                continue;
            }
            build[k].push_back(ms_between(start, built));
            paint[k].push_back(ms_between(built, painted));
        }
    }
    w.graph->set_max_paint_threads(8);
    QCoreApplication::processEvents();
    Timing t;
    for (std::size_t k = 0; k < 3; ++k) {
        t.build[k] = median(build[k]);
        t.paint[k] = median(paint[k]);
    }
    t.paint_one_band = median(paint_one_band);
    return t;
}

// How many items of each kind the canvas shows, to show that the scene has them all.
std::string census(const quadrix::DisplayList& list) {
    int circles = 0, polygons = 0, squares = 0, strokes = 0, lines = 0;
    for (const quadrix::DisplayItem& item : list.items()) {
        circles += std::holds_alternative<quadrix::Oval>(item);
        polygons += std::holds_alternative<quadrix::Polygon>(item);
        squares += std::holds_alternative<quadrix::Rectangle>(item);
        if (const auto* line = std::get_if<quadrix::Polyline>(&item)) {
            strokes += line->stipple;
            lines += !line->stipple;
        }
    }
    char text[200];
    std::snprintf(text, sizeof text,
                  "%d lines, %d stippled strokes, %d circles, %d diamonds/triangles, %d squares",
                  lines, strokes, circles, polygons, squares);
    return text;
}

void row(const std::string& name, double measured, const std::string& against, double reference,
         double goal) {
    const double ratio = measured / reference;
    std::printf("ROW\t%s\t%.3f ms\t%s\t%.2f\t≤ %g\t%s\n", name.c_str(), measured, against.c_str(),
                ratio, goal, ratio <= goal ? "pass" : "fail");
}

}  // namespace

int main(int argc, char** argv) {
    const bool rows = take_rows_flag(argc, argv);
    const int scale = take_scale_flag(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (scale != 1) qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
    QApplication app(argc, argv);

    Quadrix w;
    w.set_message_sink([](const quadrix::Message&) {});
    w.resize(1600, 900);
    w.show();
    QTest::qWait(300);  // the start-up Graph Only has run
    make_scene(w);

    const Scene full{"d1 + i1, A/B shading and markers", {"d1", "i1"}};
    std::vector<std::pair<Scene, Canvas>> runs;
    const double frame120 = 1000.0 / 120.0;
    const double frame60 = 1000.0 / 60.0;
    if (scale == 1) {
        const Canvas canvas{1600, 900, frame120, "1/120 s"};
        const Scene all_orders{"all twenty orders, A/B shading",
                               {"d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9", "d10",
                                "i1", "i2", "i3", "i4", "i5", "i6", "i7", "i8", "i9", "i10"}};
        runs = {{full, canvas},
                {all_orders, canvas},
                {{"i1 alone (meets-f search)", {"i1"}}, canvas},
                {{"no orders", {}}, canvas}};
    } else {
        runs = {{full, {2932, 1632, frame120, "1/120 s"}}, {full, {3840, 2160, frame60, "1/60 s"}}};
    }

    const double ratio = w.devicePixelRatioF();
    std::printf(
        "Full redraw as a drag makes it, device pixel ratio %g; median ms of %d rounds; "
        "%d cores\n",
        ratio, ROUNDS, QThread::idealThreadCount());
    std::printf("%-34s %11s %7s %8s %8s %8s %8s %8s %8s %8s %8s\n", "scene", "pixels", "threads",
                "build", "paint", "1 thread", "total", "clean", "dirty", "d/c", "goal");
    struct Result {
        std::string name;
        Timing timing;
        const Canvas* canvas;
    };
    std::vector<Result> results;
    for (const auto& [scene, canvas] : runs) {
        const QSize logical(static_cast<int>(std::lround(canvas.width / ratio)),
                            static_cast<int>(std::lround(canvas.height / ratio)));
        if (!fit_canvas(w, logical)) {
            std::fprintf(stderr, "the canvas is %d x %d, not %d x %d\n", w.graph->width(),
                         w.graph->height(), logical.width(), logical.height());
            return 1;
        }
        show_orders(w, scene.orders);
        const Timing t = time_drag(w);
        char name[160];
        std::snprintf(name, sizeof name, "%s, %d × %d", scene.name, canvas.width, canvas.height);
        results.push_back({name, t, &canvas});
        char pixels[32];
        std::snprintf(pixels, sizeof pixels, "%dx%d", canvas.width, canvas.height);
        std::printf("%-34s %11s %7d %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %8.2f %8.3f %s\n",
                    scene.name, pixels, w.graph->paint_threads(), t.build[0], t.paint[0],
                    t.paint_one_band, t.total(0), t.total(1), t.total(2), t.total(2) / t.total(1),
                    canvas.goal_ms, t.total(0) <= canvas.goal_ms ? "ok" : "SLOW");
        std::printf("    %s\n", census(w.graph->display_list()).c_str());
    }

    if (rows) {
        for (const Result& r : results) {
            char against[64];
            std::snprintf(against, sizeof against, "%s = %.3f ms", r.canvas->goal_text,
                          r.canvas->goal_ms);
            row("full redraw: " + r.name, r.timing.total(0), against, r.canvas->goal_ms, 1.0);
            char clean[48];
            std::snprintf(clean, sizeof clean, "clean %.3f ms", r.timing.total(1));
            row("full redraw: " + r.name + ", dirty upper state", r.timing.total(2), clean,
                r.timing.total(1), DIRTY_GOAL);
        }
    }
    return 0;
}
