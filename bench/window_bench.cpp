// What the window does on the GUI thread in one go, each with a goal of 30 ms, on the offscreen
// platform at 1600 x 900:
// - one Calculate as the user clicks it: f = x·sin(x) with g = cos(x) shown, from the click until
//   the results panel is rebuilt (compile, fit, integrals, analyses, crossings, touchings, Quick
//   math, legend, graph display list, banner, the silent A/B calculator, panel); once more with
//   the paint that follows on the event loop;
// - a picker recompute of f against g (two integrals, crossings, touchings, two analyses), and of
//   f against its interpolated antiderivative;
// - the points dialog's worst case: a curve with no special points, so seven ever wider analyses.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/quadrix.hpp"
#include "results/points_dialog.hpp"

namespace {

using quadrix::Quadrix;

// Built once: a window costs far more to make than to use, and the user makes one.
Quadrix& window() {
    static Quadrix* w = [] {
        auto* made = new Quadrix;
        made->set_message_sink([](const quadrix::Message&) {});
        made->resize(1600, 900);
        made->show();
        QTest::qWait(300);  // the start-up Graph Only has run
        made->ent_f->setText(QStringLiteral("x*sin(x)"));
        made->ent_g->setText(QStringLiteral("cos(x)"));
        made->toggle_show_g();
        return made;
    }();
    return *w;
}

void BM_Calculate(benchmark::State& state) {
    Quadrix& w = window();
    auto* button = w.findChild<QPushButton*>(QStringLiteral("calculate_button"));
    for (auto _ : state)
        button->click();
    if (!w.state().g_active() || !w.state().area) state.SkipWithError("Calculate did not run");
}
BENCHMARK(BM_Calculate)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CalculateAndPaint(benchmark::State& state) {
    Quadrix& w = window();
    auto* button = w.findChild<QPushButton*>(QStringLiteral("calculate_button"));
    for (auto _ : state) {
        button->click();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_CalculateAndPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PickerRecompute(benchmark::State& state) {
    Quadrix& w = window();
    w.calculate();
    w.clear_curve_selection();
    w.on_legend_click(QStringLiteral("f"));
    w.on_legend_click(QStringLiteral("g"));
    for (auto _ : state)
        w.recompute_area_between_selected();
    if (w.state().picker_connections.empty()) state.SkipWithError("nothing picked");
}
BENCHMARK(BM_PickerRecompute)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PickerRecomputeWithOrder(benchmark::State& state) {
    Quadrix& w = window();
    w.state().order_vars["i1"] = true;
    w.on_toggle_change();
    w.clear_curve_selection();
    w.on_legend_click(QStringLiteral("f"));
    w.on_legend_click(QStringLiteral("i1"));
    for (auto _ : state)
        w.recompute_area_between_selected();
    w.state().order_vars["i1"] = false;
    w.clear_curve_selection();
    w.on_toggle_change();
}
BENCHMARK(BM_PickerRecomputeWithOrder)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PointsDialogWorstCase(benchmark::State& state) {
    Quadrix& w = window();
    const QString f = w.ent_f->text();
    w.ent_f->setText(QStringLiteral("exp(x)+1"));  // no zero and no flat point anywhere
    w.graph_only();
    quadrix::PointsDialog* dialog = w.show_all_points_dialog();
    for (auto _ : state)
        dialog->refresh_points();
    dialog->close();
    w.ent_f->setText(f);
    w.calculate();
}
BENCHMARK(BM_PointsDialogWorstCase)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
