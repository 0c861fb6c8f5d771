// What the window does on the GUI thread in one go, each with a goal of 30 ms, on the offscreen
// platform at 1600 x 900:
// - one Calculate as the user clicks it: f = x·sin(x) with g = cos(x) shown, from the click until
//   the results panel is rebuilt (compile, fit, integrals, analyses, crossings, touchings, Quick
//   math, legend, graph display list, banner, the silent A/B calculator, panel); once more with
//   the paint that follows on the event loop;
// - a picker recompute of f against g (two integrals, crossings, touchings, two analyses), and of
//   f against its interpolated antiderivative;
// - the points dialog's worst case: a curve with no special points, so seven ever wider analyses.
// With --rows it also prints tab-separated ROW lines, which scripts/bench gathers into one table
// with the other benchmarks.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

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

constexpr double GOAL_MS = 30.0;

// The console table, then one ROW line per benchmark: name, measured, the budget, their ratio,
// the goal on the ratio, and pass or fail.
class RowReporter : public benchmark::ConsoleReporter {
  public:
    // Without colour codes, which would come before the ROW at the start of a line.
    RowReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            const std::string name = "window: " + label(run.run_name.function_name);
            char line[320];
            if (run.error_occurred) {
                std::snprintf(line, sizeof line, "ROW\t%s\tnot run: %s\t%.0f ms\t\t≤ 1\tfail\n",
                              name.c_str(), run.error_message.c_str(), GOAL_MS);
            } else {
                const double ms =
                    run.real_accumulated_time / static_cast<double>(run.iterations) * 1e3;
                std::snprintf(line, sizeof line, "ROW\t%s\t%.2f ms\t%.0f ms\t%.2f\t≤ 1\t%s\n",
                              name.c_str(), ms, GOAL_MS, ms / GOAL_MS,
                              ms <= GOAL_MS ? "pass" : "fail");
            }
            GetOutputStream() << line << std::flush;
        }
    }

  private:
    static std::string label(const std::string& function) {
        static const std::map<std::string, std::string> labels = {
            {"BM_Calculate", "Calculate click → panel"},
            {"BM_CalculateAndPaint", "Calculate click → panel, then paint"},
            {"BM_PickerRecompute", "picker recompute, f and g"},
            {"BM_PickerRecomputeWithOrder", "picker recompute, f and i1"},
            {"BM_PointsDialogWorstCase", "points dialog, worst case"},
        };
        const auto it = labels.find(function);
        return it == labels.end() ? function : it->second;
    }
};

// Removes --rows from the arguments before Qt and Google Benchmark read them; tells whether it
// was there.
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (rows) {
        RowReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
