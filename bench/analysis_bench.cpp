// SPDX-License-Identifier: GPL-3.0-or-later

// The numerical loops that run on every click and drag, each measured against its own floor:
// the evaluations it performs (counted and kept by a wrapper) times the cost of evaluating at
// those very points, measured in the same run, bulk evaluations at the bulk price and single
// ones at the single price, Taylor series at theirs, the work and its pricing taking turns round
// by round. The goal for each is a ratio of at most 1.5, and 3 for the order series, which on top
// of its evaluations weighs every node of every cell for ten orders and carries them from cell
// to cell. With --rows it also
// prints tab-separated ROW lines, which scripts/bench gathers into one table with the other
// benchmarks.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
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
// flatter or wrong the work. The order series evaluates on two threads at once, so the record
// is guarded; the timed rounds, which do not record, pay for no lock.
class CountingCurve final : public Curve {
  public:
    explicit CountingCurve(const Curve& inner) : inner_(inner) {}
    Evaluation eval(double x) const noexcept override {
        if (recording) {
            const std::lock_guard lock(mutex_);
            ++single;
            single_xs.push_back(x);
        }
        return inner_.eval(x);
    }
    void eval_many(std::span<const double> xs, std::span<Evaluation> out) const noexcept override {
        if (recording) {
            const std::lock_guard lock(mutex_);
            bulk += xs.size();
            bulk_xs.insert(bulk_xs.end(), xs.begin(), xs.end());
        }
        inner_.eval_many(xs, out);
    }
    bool taylor_many(std::span<const double> xs, std::span<TaylorEvaluation> out) const override {
        if (recording) {
            const std::lock_guard lock(mutex_);
            taylor += xs.size();
            taylor_xs.insert(taylor_xs.end(), xs.begin(), xs.end());
        }
        return inner_.taylor_many(xs, out);
    }
    const Curve& inner() const { return inner_; }
    void start_recording() const {
        single = bulk = taylor = 0;
        single_xs.clear();
        bulk_xs.clear();
        taylor_xs.clear();
        recording = true;
    }
    mutable std::size_t single = 0;
    mutable std::size_t bulk = 0;
    mutable std::size_t taylor = 0;  ///< points at which a Taylor series was asked for
    mutable bool recording = false;
    mutable std::vector<double> single_xs;
    mutable std::vector<double> bulk_xs;
    mutable std::vector<double> taylor_xs;

  private:
    const Curve& inner_;
    mutable std::mutex mutex_;
};

// Times one piece of work in rounds, each of as many calls as make it last about ROUND_SECONDS,
// and keeps the fastest round. Rounds of different work can take turns, so that a slow spell of
// a shared machine lands on all of them alike.
class Stopwatch {
  public:
    static constexpr double ROUND_SECONDS = 0.01;

    explicit Stopwatch(std::function<void()> work) : work_(std::move(work)) {
        for (;;) {
            if (time_round() > ROUND_SECONDS) break;
            reps_ *= 2;
        }
    }

    void round() {
        // One call first, untimed: no round starts in the caches the other work left.
        work_();
        best_ = std::min(best_, time_round() / reps_);
    }

    /// Seconds per call in the fastest round so far.
    double best() const { return best_; }

  private:
    double time_round() {
        using clock = std::chrono::steady_clock;
        const auto t0 = clock::now();
        for (int i = 0; i < reps_; ++i)
            work_();
        return std::chrono::duration<double>(clock::now() - t0).count();
    }

    std::function<void()> work_;
    int reps_ = 1;
    double best_ = 1e300;
};

// Evaluations at the given points, bulk in calls of at most BULK_CALL points, as the work's own
// calls are, or one at a time.
constexpr std::size_t BULK_CALL = 12001;

std::function<void()> bulk_evaluations(const Curve& fn, std::span<const double> xs) {
    return [&fn, xs, out = std::vector<Evaluation>(std::min(BULK_CALL, xs.size()))]() mutable {
        for (std::size_t start = 0; start < xs.size(); start += BULK_CALL) {
            const std::size_t count = std::min(BULK_CALL, xs.size() - start);
            fn.eval_many(xs.subspan(start, count), std::span<Evaluation>(out.data(), count));
        }
    };
}

std::function<void()> taylor_evaluations(const Curve& fn, std::span<const double> xs) {
    return
        [&fn, xs, out = std::vector<TaylorEvaluation>(std::min(BULK_CALL, xs.size()))]() mutable {
            for (std::size_t start = 0; start < xs.size(); start += BULK_CALL) {
                const std::size_t count = std::min(BULK_CALL, xs.size() - start);
                fn.taylor_many(xs.subspan(start, count),
                               std::span<TaylorEvaluation>(out.data(), count));
            }
        };
}

std::function<void()> single_evaluations(const Curve& fn, std::span<const double> xs) {
    return [&fn, xs] {
        double s = 0;
        for (double x : xs)
            s += fn.eval(x).value;
        benchmark::DoNotOptimize(s);
    };
}

struct EvalPrice {
    double bulk;    // seconds per point in eval_many
    double single;  // seconds per eval call
};

// The price of one evaluation over [-4, 4], for the heading.
EvalPrice price_of(const Curve& fn) {
    std::vector<double> xs(12001);
    for (std::size_t i = 0; i < xs.size(); ++i)
        xs[i] = grid_point(-4, 4, i, 12000);
    Stopwatch bulk(bulk_evaluations(fn, xs));
    Stopwatch single(single_evaluations(fn, xs));
    for (int round = 0; round < 5; ++round) {
        bulk.round();
        single.round();
    }
    const auto count = static_cast<double>(xs.size());
    return {bulk.best() / count, single.best() / count};
}

struct Row {
    const char* name;
    double seconds;
    double floor;
    std::size_t bulk, single, taylor;
    double goal;  // on seconds / floor
};

constexpr double GOAL_RATIO = 1.5;
constexpr double ORDER_SERIES_GOAL_RATIO = 3.0;

void print_line(const Row& r) {
    std::printf(
        "%-44s %10.1f us %10.1f us %8.2fx  (%zu bulk + %zu single evaluations, %zu Taylor "
        "series)\n",
        r.name, r.seconds * 1e6, r.floor * 1e6, r.seconds / r.floor, r.bulk, r.single, r.taylor);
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

// Times `work(curves...)` and prices the evaluations it makes on the counted curves, at the
// points it makes them. The work and the pricing take turns round by round, the fastest round
// of each kept.
Row measure(const char* name, const std::vector<CountingCurve*>& curves,
            const std::function<void()>& work, double goal = GOAL_RATIO) {
    constexpr int ROUNDS = 21;
    for (CountingCurve* c : curves)
        c->start_recording();
    work();
    for (CountingCurve* c : curves)
        c->recording = false;
    Row row{name, 0, 0, 0, 0, 0, goal};

    struct Priced {
        double count;
        std::vector<double> xs;
        std::optional<Stopwatch> stopwatch;
    };
    std::vector<Priced> priced;
    for (const CountingCurve* c : curves) {
        row.bulk += c->bulk;
        row.single += c->single;
        row.taylor += c->taylor;
        priced.push_back({static_cast<double>(c->bulk), c->bulk_xs, std::nullopt});
        priced.back().stopwatch.emplace(bulk_evaluations(c->inner(), priced.back().xs));
        priced.push_back({static_cast<double>(c->single), c->single_xs, std::nullopt});
        priced.back().stopwatch.emplace(single_evaluations(c->inner(), priced.back().xs));
        priced.push_back({static_cast<double>(c->taylor), c->taylor_xs, std::nullopt});
        priced.back().stopwatch.emplace(taylor_evaluations(c->inner(), priced.back().xs));
    }
    Stopwatch timed(work);
    for (int round = 0; round < ROUNDS; ++round) {
        timed.round();
        for (Priced& p : priced)
            p.stopwatch->round();
    }
    row.seconds = timed.best();
    for (const Priced& p : priced) {
        if (!p.xs.empty()) row.floor += p.count * p.stopwatch->best() / p.xs.size();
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
        const SignedAndAbsoluteArea areas = integrate_areas(cf, a, b);
        const double area = areas.signed_area.value;
        const double abs_area = areas.abs_area.value;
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
