// One Calculate as the user clicks it: f = x·sin(x) with g = cos(x) shown, from the click until
// the results panel is rebuilt (compile, fit, integrals, analyses, crossings, touchings, Quick
// math, legend, graph display list, banner, panel). The window runs on the offscreen platform at
// 1600 x 900. A second case adds the paint that follows on the event loop. Goal: 30 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/quadrix.hpp"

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

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
