// The numerical loops that run on every click and drag, each measured against its own floor:
// the evaluations it performs (counted and kept by a wrapper) times the cost of evaluating at
// those very points, measured in the same run, bulk evaluations at the bulk price and single
// ones at the single price. The
// goal for each is a ratio of at most 1.5, and 3 for the order series, whose differences and
// integrals are divisions and chains of dependent additions on top of its evaluations. With --rows
// it also prints tab-separated ROW lines, which scripts/bench gathers into one table with the other
// benchmarks.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <span>
#include <vector>

#include "expr/compiler.hpp"
#include "graph/view_window.hpp"
#include "numeric/crossings.hpp"
#include "numeric/curve_ops.hpp"
#include "numeric/orders.hpp"
#include "numeric/point_analysis.hpp"
#include "numeric/quadrature.hpp"

namespace {

using namespace quadrix;

// Counts the points a curve is evaluated at, bulk and single separately, and keeps them while
// `recording`, so that the floor prices the very points the work evaluates: a math function's
// cost depends on its argument (sin reduces large ones first), so a price taken elsewhere would
// flatter or wrong the work.
class CountingCurve final : public Curve {
  public:
    explicit CountingCurve(const Curve& inner) : inner_(inner) {}
    Evaluation eval(double x) const noexcept override {
        ++single;
        if (recording) single_xs.push_back(x);
        return inner_.eval(x);
    }
    void eval_many(std::span<const double> xs, std::span<Evaluation> out) const noexcept override {
        bulk += xs.size();
        if (recording) bulk_xs.insert(bulk_xs.end(), xs.begin(), xs.end());
        inner_.eval_many(xs, out);
    }
    const Curve& inner() const { return inner_; }
    void start_recording() const {
        single = bulk = 0;
        single_xs.clear();
        bulk_xs.clear();
        recording = true;
    }
    mutable std::size_t single = 0;
    mutable std::size_t bulk = 0;
    mutable bool recording = false;
    mutable std::vector<double> single_xs;
    mutable std::vector<double> bulk_xs;

  private:
    const Curve& inner_;
};

double seconds_per_call(const std::function<void()>& work) {
    using clock = std::chrono::steady_clock;
    // Repeat until the measurement is long enough to trust, then take the best of five.
    int reps = 1;
    for (;;) {
        const auto t0 = clock::now();
        for (int i = 0; i < reps; ++i)
            work();
        if (std::chrono::duration<double>(clock::now() - t0).count() > 0.05) break;
        reps *= 2;
    }
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = clock::now();
        for (int i = 0; i < reps; ++i)
            work();
        best = std::min(best, std::chrono::duration<double>(clock::now() - t0).count() / reps);
    }
    return best;
}

struct EvalPrice {
    double bulk;    // seconds per point in eval_many
    double single;  // seconds per eval call
};

// The price of one evaluation at the given points: bulk in calls of at most BULK_CALL points,
// as the work's own calls are, and one at a time.
EvalPrice price_of(const Curve& fn, std::span<const double> bulk_xs,
                   std::span<const double> single_xs) {
    constexpr std::size_t BULK_CALL = 12001;
    EvalPrice price{0, 0};
    if (!bulk_xs.empty()) {
        std::vector<Evaluation> out(std::min(BULK_CALL, bulk_xs.size()));
        price.bulk = seconds_per_call([&] {
                         for (std::size_t start = 0; start < bulk_xs.size(); start += BULK_CALL) {
                             const std::size_t count = std::min(BULK_CALL, bulk_xs.size() - start);
                             fn.eval_many(bulk_xs.subspan(start, count),
                                          std::span<Evaluation>(out.data(), count));
                         }
                     }) /
                     static_cast<double>(bulk_xs.size());
    }
    if (!single_xs.empty()) {
        price.single = seconds_per_call([&] {
                           double s = 0;
                           for (double x : single_xs)
                               s += fn.eval(x).value;
                           benchmark::DoNotOptimize(s);
                       }) /
                       static_cast<double>(single_xs.size());
    }
    return price;
}

// The price over [-4, 4], the view of the workloads below that take no view of their own.
EvalPrice price_of(const Curve& fn) {
    std::vector<double> xs(12001);
    for (std::size_t i = 0; i < xs.size(); ++i)
        xs[i] = grid_point(-4, 4, i, 12000);
    return price_of(fn, xs, xs);
}

struct Row {
    const char* name;
    double seconds;
    double floor;
    std::size_t bulk, single;
    double goal;  // on seconds / floor
};

constexpr double GOAL_RATIO = 1.5;
constexpr double ORDER_SERIES_GOAL_RATIO = 3.0;

void print_line(const Row& r) {
    std::printf("%-44s %10.1f us %10.1f us %8.2fx  (%zu bulk + %zu single evaluations)\n", r.name,
                r.seconds * 1e6, r.floor * 1e6, r.seconds / r.floor, r.bulk, r.single);
}

// The same row for scripts/bench: name, measured, its floor, their ratio, the goal, the verdict.
void print_table_row(const Row& r) {
    const double ratio = r.seconds / r.floor;
    std::printf("ROW\tanalysis: %s\t%.1f µs\tfloor %.1f µs\t%.2f\t≤ %g\t%s\n", r.name,
                r.seconds * 1e6, r.floor * 1e6, ratio, r.goal, ratio <= r.goal ? "pass" : "fail");
}

bool has_rows_flag(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--rows") == 0) return true;
    return false;
}

// Times `work(curves...)` and prices the evaluations it makes on the counted curves. The
// evaluations are priced on either side of the timing, the cheaper kept, so that a slow spell
// of a shared machine cannot land on the work alone.
Row measure(const char* name, const std::vector<CountingCurve*>& curves,
            const std::function<void()>& work, double goal = GOAL_RATIO) {
    for (CountingCurve* c : curves)
        c->start_recording();
    work();
    for (CountingCurve* c : curves)
        c->recording = false;
    Row row{name, 0, 0, 0, 0, goal};
    struct Counted {
        std::size_t bulk, single;
        EvalPrice before;
    };
    std::vector<Counted> counted;
    for (CountingCurve* c : curves)
        counted.push_back({c->bulk, c->single, price_of(c->inner(), c->bulk_xs, c->single_xs)});
    row.seconds = seconds_per_call(work);
    for (std::size_t k = 0; k < curves.size(); ++k) {
        const EvalPrice after =
            price_of(curves[k]->inner(), curves[k]->bulk_xs, curves[k]->single_xs);
        const Counted& c = counted[k];
        row.floor += static_cast<double>(c.bulk) * std::min(c.before.bulk, after.bulk) +
                     static_cast<double>(c.single) * std::min(c.before.single, after.single);
        row.bulk += c.bulk;
        row.single += c.single;
    }
    return row;
}

}  // namespace

int main(int argc, char** argv) {
    const bool rows = has_rows_flag(argc, argv);
    const CurveFunction f = compile_fn("[x]sin[x]");
    const CurveFunction g = compile_fn("x^2/4-1");
    const EvalPrice pf = price_of(f), pg = price_of(g);
    std::printf(
        "one evaluation: f = x*sin(x) %.2f ns bulk, %.2f ns single; g = x^2/4-1 %.2f ns "
        "bulk, %.2f ns single\n\n",
        pf.bulk * 1e9, pf.single * 1e9, pg.bulk * 1e9, pg.single * 1e9);
    std::printf("%-44s %13s %13s %9s\n", "workload", "time", "floor", "ratio");

    const auto print = [rows](const Row& r) {
        print_line(r);
        if (rows) print_table_row(r);
    };

    CountingCurve cf(f), cg(g);
    const ViewWindow view;

    print(measure("analyze x*sin(x), 12000 intervals", {&cf},
                  [&] { benchmark::DoNotOptimize(analyze(cf, -4, 4, view.ymin, view.ymax)); }));

    const std::array<double, 10> constants{};
    print(measure(
        "order series, all twenty orders (n = 1600)", {&cf},
        [&] { benchmark::DoNotOptimize(compute_order_series(cf, -4, 4, constants)); },
        ORDER_SERIES_GOAL_RATIO));

    const double a = 1.5 * 3.141592653589793, b = 2.5 * 3.141592653589793;
    print(measure("one Calculate with f and g (numeric part)", {&cf, &cg}, [&] {
        const ViewWindow v = fit_bounds(cf, &cg, a, b, 1200, 700);
        const double area = integrate(cf, a, b, 10000);
        const AbsCurve abs_f(cf);
        const double abs_area =
            std::abs(gauss_legendre_integrate(abs_f, std::min(a, b), std::max(a, b), 400));
        auto points = analyze(cf, v.xmin, v.xmax, v.ymin, v.ymax);
        auto points_g = analyze(cg, v.xmin, v.xmax, v.ymin, v.ymax);
        auto crossings = find_intersections(cf, &cg, v.xmin, v.xmax);
        auto touching = find_touching_points(cf, &cg, v.xmin, v.xmax, crossings, v.ymin, v.ymax);
        benchmark::DoNotOptimize(area + abs_area);
        benchmark::DoNotOptimize(points.size() + points_g.size() + crossings.size() +
                                 touching.size());
    }));
    return 0;
}
