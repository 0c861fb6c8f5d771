// Evaluates the same expressions over 100 000 points with our CurveFunction, with muparser
// and with hand-written C++, and prints ns per evaluation and the ratios between them. With
// --rows it also prints them as tab-separated ROW lines, which scripts/bench gathers into one
// table with the other benchmarks.
//
// The hand-written lambdas compute exactly what the expressions mean in our language (x^2 is
// x*x, higher whole powers go through std::pow, (x>0) is 1 or 0), so every variant produces
// the same values; the benchmark checks that before timing anything.

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "expr/compiler.hpp"

namespace {

constexpr std::size_t POINTS = 100000;

struct Case {
    const char* name;
    const char* ours;      // as a user types it
    const char* muparser;  // the same expression in muparser's syntax
    std::function<double(double)> native;
};

double poly12(double x) {
    return 0.5 * std::pow(x, 11) - 1.25 * std::pow(x, 10) + 2 * std::pow(x, 9) -
           0.75 * std::pow(x, 8) + std::pow(x, 7) - 3 * std::pow(x, 6) + 0.25 * std::pow(x, 5) +
           4 * std::pow(x, 4) - std::pow(x, 3) + 2.5 * (x * x) - 7 * x + 1.5;
}

const std::vector<Case>& cases() {
    static const std::vector<Case> list = {
        {"x*sin(x)", "x*sin(x)", "x*sin(x)", [](double x) { return x * std::sin(x); }},
        {"x^2+3x-2", "x^2+3x-2", "x^2+3*x-2", [](double x) { return x * x + 3 * x - 2; }},
        {"sqrt(abs(x))*exp(-x^2/8)", "sqrt(abs(x))*exp(-x^2/8)", "sqrt(abs(x))*exp(-(x^2)/8)",
         [](double x) { return std::sqrt(std::fabs(x)) * std::exp(-(x * x) / 8); }},
        {"(x>0)*x+sin(x)^3", "(x>0)*x+sin(x)^3", "(x>0)*x+sin(x)^3",
         [](double x) { return (x > 0 ? 1.0 : 0.0) * x + std::pow(std::sin(x), 3); }},
        {"1/(1+25x^2)", "1/(1+25x^2)", "1/(1+25*x^2)",
         [](double x) { return 1 / (1 + 25 * (x * x)); }},
        {"12-term polynomial",
         "0.5x^11-1.25x^10+2x^9-0.75x^8+x^7-3x^6+0.25x^5+4x^4-x^3+2.5x^2-7x+1.5",
         "0.5*x^11-1.25*x^10+2*x^9-0.75*x^8+x^7-3*x^6+0.25*x^5+4*x^4-x^3+2.5*x^2-7*x+1.5", poly12},
    };
    return list;
}

const std::vector<double>& grid() {
    static const std::vector<double> xs = [] {
        std::vector<double> v(POINTS);
        for (std::size_t i = 0; i < POINTS; ++i)
            v[i] = -4.0 + 8.0 * static_cast<double>(i) / POINTS;
        return v;
    }();
    return xs;
}

void bm_ours_many(benchmark::State& state, const Case& c) {
    const quadrix::CurveFunction fn = quadrix::compile_fn(c.ours);
    std::vector<quadrix::Evaluation> out(POINTS);
    for (auto _ : state) {
        fn.eval_many(grid(), out);
        benchmark::DoNotOptimize(out.data());
    }
}

void bm_ours_single(benchmark::State& state, const Case& c) {
    const quadrix::CurveFunction fn = quadrix::compile_fn(c.ours);
    std::vector<double> out(POINTS);
    for (auto _ : state) {
        for (std::size_t i = 0; i < POINTS; ++i)
            out[i] = fn.eval(grid()[i]).value;
        benchmark::DoNotOptimize(out.data());
    }
}

void bm_muparser(benchmark::State& state, const Case& c) {
    mu::Parser parser;
    double x = 0.0;
    parser.DefineVar("x", &x);
    parser.SetExpr(c.muparser);
    std::vector<double> out(POINTS);
    for (auto _ : state) {
        for (std::size_t i = 0; i < POINTS; ++i) {
            x = grid()[i];
            out[i] = parser.Eval();
        }
        benchmark::DoNotOptimize(out.data());
    }
}

void bm_native(benchmark::State& state, const Case& c) {
    std::vector<double> out(POINTS);
    // Inline the lambda's body into the loop as a compiler would for hand-written code.
    auto run = [&](auto&& f) {
        for (auto _ : state) {
            for (std::size_t i = 0; i < POINTS; ++i)
                out[i] = f(grid()[i]);
            benchmark::DoNotOptimize(out.data());
        }
    };
    const std::string name = c.name;
    if (name == "x*sin(x)")
        run([](double x) { return x * std::sin(x); });
    else if (name == "x^2+3x-2")
        run([](double x) { return x * x + 3 * x - 2; });
    else if (name == "sqrt(abs(x))*exp(-x^2/8)")
        run([](double x) { return std::sqrt(std::fabs(x)) * std::exp(-(x * x) / 8); });
    else if (name == "(x>0)*x+sin(x)^3")
        run([](double x) { return (x > 0 ? 1.0 : 0.0) * x + std::pow(std::sin(x), 3); });
    else if (name == "1/(1+25x^2)")
        run([](double x) { return 1 / (1 + 25 * (x * x)); });
    else
        run(poly12);
}

// Every variant must compute the same function before its speed means anything.
bool check_agreement() {
    bool ok = true;
    for (const Case& c : cases()) {
        const quadrix::CurveFunction fn = quadrix::compile_fn(c.ours);
        mu::Parser parser;
        double x = 0.0;
        parser.DefineVar("x", &x);
        parser.SetExpr(c.muparser);
        for (double v : {-3.7, -1.0, -0.25, 0.0, 0.5, 1.3, 2.9}) {
            x = v;
            const double ours = fn(v), native = c.native(v), mu = parser.Eval();
            if (ours != native || std::fabs(mu - ours) > 1e-12 * std::max(1.0, std::fabs(ours))) {
                std::fprintf(stderr, "%s at %g: ours %.17g native %.17g muparser %.17g\n", c.name,
                             v, ours, native, mu);
                ok = false;
            }
        }
    }
    return ok;
}

class Collector : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the fastest one counts: on a shared machine the slower ones measure
        // the neighbours, not the code.
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            const double per_eval =
                run.real_accumulated_time / static_cast<double>(run.iterations) * 1e9 / POINTS;
            const auto [it, first] = ns.try_emplace(run.run_name.function_name, per_eval);
            if (!first) it->second = std::min(it->second, per_eval);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> ns;
};

// One line for scripts/bench: name, measured, what it is set against, their ratio, the goal on
// the ratio, and pass, fail or info (a row that has no goal of its own).
void table_row(const std::string& name, double measured, const char* against, double reference,
               const char* goal, const char* verdict) {
    std::printf("ROW\t%s\t%.2f ns/eval\t%s %.2f ns/eval\t%.2f\t%s\t%s\n", name.c_str(), measured,
                against, reference, measured / reference, goal, verdict);
}

}  // namespace

int main(int argc, char** argv) {
    const bool rows = quadrix::bench::take_rows_flag(argc, argv);
    if (!check_agreement()) return 1;
    for (const Case& c : cases()) {
        const std::string n = c.name;
        benchmark::RegisterBenchmark(("quadrix_many/" + n).c_str(), bm_ours_many, c)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("quadrix_single/" + n).c_str(), bm_ours_single, c)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("muparser/" + n).c_str(), bm_muparser, c)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("native/" + n).c_str(), bm_native, c)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    std::printf("\n%-26s %10s %10s %10s %10s %12s %12s\n", "expression (ns/eval)", "quadrix",
                "q.single", "muparser", "native", "mu/quadrix", "quadrix/nat");
    double log_sum = 0.0;
    int count = 0;
    bool all_faster = true;
    struct Timed {
        const Case* c;
        double ours, muparser, native;
    };
    std::vector<Timed> timed;
    for (const Case& c : cases()) {
        const std::string n = c.name;
        auto get = [&](const std::string& kind) {
            const auto it = collector.ns.find(kind + "/" + n);
            return it == collector.ns.end() ? NAN : it->second;
        };
        const double q = get("quadrix_many"), s = get("quadrix_single"), m = get("muparser"),
                     h = get("native");
        if (std::isnan(q) || std::isnan(m) || std::isnan(h)) continue;
        std::printf("%-26s %10.2f %10.2f %10.2f %10.2f %11.2fx %11.2fx\n", c.name, q, s, m, h,
                    m / q, q / h);
        log_sum += std::log(q / h);
        ++count;
        all_faster = all_faster && q < m;
        timed.push_back({&c, q, m, h});
    }
    if (count > 0) {
        std::printf(
            "geometric mean quadrix/native: %.2fx (goal <= 2); faster than muparser on "
            "every expression: %s\n",
            std::exp(log_sum / count), all_faster ? "yes" : "no");
    }
    if (rows) {
        for (const Timed& t : timed) {
            // Code-quoted when the name is the expression itself, so that a Markdown table
            // keeps its asterisks.
            const std::string name = std::string(t.c->name) == t.c->ours
                                         ? "`" + std::string(t.c->name) + "`"
                                         : std::string(t.c->name);
            table_row("evaluator " + name + " vs muparser", t.ours, "muparser", t.muparser, "< 1",
                      t.ours < t.muparser ? "pass" : "fail");
            table_row("evaluator " + name + " vs native", t.ours, "native", t.native, "mean ≤ 2",
                      "info");
        }
        if (count > 0) {
            const double mean = std::exp(log_sum / count);
            std::printf("ROW\tevaluator geometric mean vs native\t\t\t%.2f\t≤ 2\t%s\n", mean,
                        mean <= 2 ? "pass" : "fail");
        }
    }
    benchmark::Shutdown();
    return 0;
}
