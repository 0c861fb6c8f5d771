// SPDX-License-Identifier: GPL-3.0-or-later

// Evaluates the same expressions over 100 000 points with our CurveFunction (in bulk, and one
// point at a time as bisections do), with its two well-known peers muparser and fparser, and
// with the C++ a programmer would write for the same function, and prints ns per evaluation
// and the ratios between them. It also times Taylor series (value and ten derivatives) over a
// plot's 1600 grid points, in bulk and point by point. With --rows it also prints tab-separated ROW
// lines, which scripts/bench gathers into one table with the other benchmarks.
//
// The hand-written code is the natural code, not a transcription of our semantics: x*x*x for a
// cube, Horner's scheme for a polynomial. Its values therefore differ from ours by a few ulp
// (ours round every whole power once); agreement is checked before timing, within a few ulp of
// the size of the terms, and kept apart from the timing.

#include <benchmark/benchmark.h>
#include <muParser.h>
#include <fparser.hh>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "expr/compiler.hpp"
#include "expr/taylor.hpp"

namespace {

constexpr std::size_t POINTS = 100000;

struct Case {
    const char* name;
    const char* ours;      // as a user types it
    const char* muparser;  // the same expression in muparser's syntax
    const char* fparser;   // and in fparser's
    double (*native)(double);
    double (*scale)(double);  // the size of the terms, for the agreement check
};

double poly12(double x) {
    return ((((((((((0.5 * x - 1.25) * x + 2) * x - 0.75) * x + 1) * x - 3) * x + 0.25) * x + 4) *
                  x -
              1) *
                 x +
             2.5) *
                x -
            7) *
               x +
           1.5;
}

double poly12_scale(double x) {
    const double c[] = {1.5, 7, 2.5, 1, 4, 0.25, 3, 1, 0.75, 2, 1.25, 0.5};
    double sum = 0;
    double p = 1;
    for (double ci : c) {
        sum += ci * p;
        p *= std::fabs(x);
    }
    return sum;
}

#define QUADRIX_POLY12 "0.5x^11-1.25x^10+2x^9-0.75x^8+x^7-3x^6+0.25x^5+4x^4-x^3+2.5x^2-7x+1.5"
#define QUADRIX_POLY12_MU \
    "0.5*x^11-1.25*x^10+2*x^9-0.75*x^8+x^7-3*x^6+0.25*x^5+4*x^4-x^3+2.5*x^2-7*x+1.5"

const std::vector<Case>& cases() {
    static const std::vector<Case> list = {
        {"x*sin(x)", "x*sin(x)", "x*sin(x)", "x*sin(x)", [](double x) { return x * std::sin(x); },
         [](double x) { return std::fabs(x); }},
        {"x^2+3x-2", "x^2+3x-2", "x^2+3*x-2", "x^2+3*x-2",
         [](double x) { return x * x + 3 * x - 2; },
         [](double x) { return x * x + 3 * std::fabs(x) + 2; }},
        {"sqrt(abs(x))*exp(-x^2/8)", "sqrt(abs(x))*exp(-x^2/8)", "sqrt(abs(x))*exp(-(x^2)/8)",
         "sqrt(abs(x))*exp(-(x^2)/8)",
         [](double x) { return std::sqrt(std::fabs(x)) * std::exp(-(x * x) / 8); },
         [](double x) { return std::sqrt(std::fabs(x)); }},
        {"(x>0)*x+sin(x)^3", "(x>0)*x+sin(x)^3", "(x>0)*x+sin(x)^3", "(x>0)*x+sin(x)^3",
         [](double x) {
             const double s = std::sin(x);
             return (x > 0 ? 1.0 : 0.0) * x + s * s * s;
         },
         [](double x) { return std::fabs(x) + 1; }},
        {"1/(1+25x^2)", "1/(1+25x^2)", "1/(1+25*x^2)", "1/(1+25*x^2)",
         [](double x) { return 1 / (1 + 25 * (x * x)); }, [](double) { return 1.0; }},
        {"x^5-5x^3+4x", "x^5-5x^3+4x", "x^5-5*x^3+4*x", "x^5-5*x^3+4*x",
         [](double x) {
             const double x2 = x * x;
             return ((x2 - 5) * x2 + 4) * x;
         },
         [](double x) {
             const double a = std::fabs(x);
             return a * a * a * a * a + 5 * a * a * a + 4 * a;
         }},
        {"12-term polynomial", QUADRIX_POLY12, QUADRIX_POLY12_MU, QUADRIX_POLY12_MU, poly12,
         poly12_scale},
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

// Taylor series are asked for at a plot's grid points, on every redraw.
constexpr std::size_t TAYLOR_POINTS = 1600;

struct TaylorCase {
    const char* name;
    const char* expression;
};

const TaylorCase TAYLOR_CASES[] = {
    {"x*sin(x)", "x*sin(x)"},
    {"longer expression", "ln(1+x^2)*e^(-x/4)+sqrt(x^2+1)*cos(3x)-1/(1+x^2)+tanh(x)"},
};

const std::vector<double>& taylor_grid() {
    static const std::vector<double> xs = [] {
        std::vector<double> v(TAYLOR_POINTS);
        for (std::size_t i = 0; i < TAYLOR_POINTS; ++i)
            v[i] = -4.0 + 8.0 * static_cast<double>(i) / TAYLOR_POINTS;
        return v;
    }();
    return xs;
}

// fparser's optimizer rewrites the expression; both are set up the same way for every case.
struct Fparser {
    FunctionParser parser;
    explicit Fparser(const char* expression) {
        if (parser.Parse(expression, "x") >= 0) {
            std::fprintf(stderr, "fparser: %s: %s\n", expression, parser.ErrorMsg());
            std::exit(1);
        }
        parser.Optimize();
    }
    double operator()(double x) { return parser.Eval(&x); }
};

struct Muparser {
    mu::Parser parser;
    double x = 0.0;
    explicit Muparser(const char* expression) {
        parser.DefineVar("x", &x);
        parser.SetExpr(expression);
    }
    double operator()(double at) {
        x = at;
        return parser.Eval();
    }
};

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

void bm_taylor_many(benchmark::State& state, const TaylorCase& c) {
    const quadrix::CurveFunction fn = quadrix::compile_fn(c.expression);
    std::vector<quadrix::TaylorEvaluation> out(TAYLOR_POINTS);
    for (auto _ : state) {
        quadrix::taylor_eval_many(fn, taylor_grid(), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["points"] = TAYLOR_POINTS;
}

void bm_taylor_single(benchmark::State& state, const TaylorCase& c) {
    const quadrix::CurveFunction fn = quadrix::compile_fn(c.expression);
    std::vector<quadrix::TaylorEvaluation> out(TAYLOR_POINTS);
    for (auto _ : state) {
        for (std::size_t i = 0; i < TAYLOR_POINTS; ++i)
            out[i] = quadrix::taylor_eval(fn, taylor_grid()[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["points"] = TAYLOR_POINTS;
}

template <class Peer>
void bm_peer(benchmark::State& state, const char* expression) {
    Peer peer(expression);
    std::vector<double> out(POINTS);
    for (auto _ : state) {
        for (std::size_t i = 0; i < POINTS; ++i)
            out[i] = peer(grid()[i]);
        benchmark::DoNotOptimize(out.data());
    }
}

void bm_native(benchmark::State& state, const Case& c) {
    std::vector<double> out(POINTS);
    // A loop per function, as a compiler sees hand-written code: the call inlined.
    const auto run = [&](auto&& f) {
        for (auto _ : state) {
            for (std::size_t i = 0; i < POINTS; ++i)
                out[i] = f(grid()[i]);
            benchmark::DoNotOptimize(out.data());
        }
    };
    const std::string name = c.name;
    const std::vector<Case>& all = cases();
    // The lambdas are captureless, so each name picks its own inlined loop.
    if (name == all[0].name) return run(all[0].native);
    if (name == all[1].name) return run([](double x) { return x * x + 3 * x - 2; });
    if (name == all[2].name)
        return run([](double x) { return std::sqrt(std::fabs(x)) * std::exp(-(x * x) / 8); });
    if (name == all[3].name) {
        return run([](double x) {
            const double s = std::sin(x);
            return (x > 0 ? 1.0 : 0.0) * x + s * s * s;
        });
    }
    if (name == all[4].name) return run([](double x) { return 1 / (1 + 25 * (x * x)); });
    if (name == all[5].name) {
        return run([](double x) {
            const double x2 = x * x;
            return ((x2 - 5) * x2 + 4) * x;
        });
    }
    run(poly12);
}

// Every variant must compute the same function before its speed means anything: within a few
// ulp of the size of the terms, which the natural code rounds differently.
bool check_agreement() {
    bool ok = true;
    constexpr double ULPS = 8 * std::numeric_limits<double>::epsilon();
    for (const Case& c : cases()) {
        const quadrix::CurveFunction fn = quadrix::compile_fn(c.ours);
        Muparser mu(c.muparser);
        Fparser fp(c.fparser);
        for (double x : {-3.7, -1.0, -0.25, 0.0, 0.5, 1.3, 2.9, 3.999}) {
            const double ours = fn(x);
            const double tolerance = ULPS * c.scale(x);
            for (const auto& [who, value] :
                 {std::pair{"native", c.native(x)}, std::pair{"muparser", mu(x)},
                  std::pair{"fparser", fp(x)}}) {
                if (std::fabs(value - ours) > tolerance) {
                    std::fprintf(stderr, "%s at %g: ours %.17g, %s %.17g\n", c.name, x, ours, who,
                                 value);
                    ok = false;
                }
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
            // A run that works on another number of points says so in its "points" counter.
            const auto points = run.counters.find("points");
            const double count =
                points != run.counters.end() ? points->second.value : static_cast<double>(POINTS);
            const double per_eval =
                run.real_accumulated_time / static_cast<double>(run.iterations) * 1e9 / count;
            const auto [it, first] = ns.try_emplace(run.run_name.function_name, per_eval);
            if (!first) it->second = std::min(it->second, per_eval);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> ns;
};

// One line for scripts/bench: name, measured, what it is set against, their ratio, the goal on
// the ratio, and pass, fail or info (a row that has no goal of its own).
void table_row(const std::string& name, double measured, const std::string& against,
               double reference, const char* goal, const char* verdict) {
    std::printf("ROW\t%s\t%.2f ns/eval\t%s %.2f ns/eval\t%.2f\t%s\t%s\n", name.c_str(), measured,
                against.c_str(), reference, measured / reference, goal, verdict);
}

}  // namespace

int main(int argc, char** argv) {
    const bool rows = quadrix::bench::take_rows_flag(argc, argv);
    if (!check_agreement()) return 1;
    const char* kinds[] = {"quadrix_many", "quadrix_single", "muparser", "fparser", "native"};
    for (const Case& c : cases()) {
        const std::string n = c.name;
        benchmark::RegisterBenchmark(("quadrix_many/" + n).c_str(), bm_ours_many, c);
        benchmark::RegisterBenchmark(("quadrix_single/" + n).c_str(), bm_ours_single, c);
        benchmark::RegisterBenchmark(("muparser/" + n).c_str(), bm_peer<Muparser>, c.muparser);
        benchmark::RegisterBenchmark(("fparser/" + n).c_str(), bm_peer<Fparser>, c.fparser);
        benchmark::RegisterBenchmark(("native/" + n).c_str(), bm_native, c);
    }
    for (const TaylorCase& c : TAYLOR_CASES) {
        const std::string n = c.name;
        benchmark::RegisterBenchmark(("taylor_many/" + n).c_str(), bm_taylor_many, c);
        benchmark::RegisterBenchmark(("taylor_single/" + n).c_str(), bm_taylor_single, c);
    }
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    std::printf("\n%-26s %9s %9s %9s %9s %9s %10s %10s\n", "expression (ns/eval)", "quadrix",
                "q.single", "muparser", "fparser", "native", "peer/ours", "ours/nat");
    double log_sum = 0.0;
    int count = 0;
    bool all_faster = true;
    struct Timed {
        const Case* c;
        double ours, single, peer, native;
        const char* peer_name;
    };
    std::vector<Timed> timed;
    for (const Case& c : cases()) {
        double t[5];
        bool complete = true;
        for (int k = 0; k < 5; ++k) {
            const auto it = collector.ns.find(std::string(kinds[k]) + "/" + c.name);
            complete = complete && it != collector.ns.end();
            t[k] = complete ? it->second : NAN;
        }
        if (!complete) continue;
        const bool mu_better = t[2] < t[3];
        const double peer = mu_better ? t[2] : t[3];
        std::printf("%-26s %9.2f %9.2f %9.2f %9.2f %9.2f %9.2fx %9.2fx\n", c.name, t[0], t[1], t[2],
                    t[3], t[4], peer / t[0], t[0] / t[4]);
        log_sum += std::log(t[0] / t[4]);
        ++count;
        all_faster = all_faster && t[0] < peer;
        timed.push_back({&c, t[0], t[1], peer, t[4], mu_better ? "muparser" : "fparser"});
    }
    if (count > 0) {
        std::printf(
            "geometric mean quadrix/native: %.2fx (goal <= 2); faster than the better peer on "
            "every expression: %s\n",
            std::exp(log_sum / count), all_faster ? "yes" : "no");
    }
    std::printf("\n%-26s %9s %9s %9s\n", "Taylor series (ns/point)", "bulk", "single",
                "single/bulk");
    struct TaylorTimed {
        const TaylorCase* c;
        double many, single;
    };
    std::vector<TaylorTimed> taylor_timed;
    for (const TaylorCase& c : TAYLOR_CASES) {
        const auto many = collector.ns.find(std::string("taylor_many/") + c.name);
        const auto single = collector.ns.find(std::string("taylor_single/") + c.name);
        if (many == collector.ns.end() || single == collector.ns.end()) continue;
        std::printf("%-26s %9.2f %9.2f %10.2fx\n", c.name, many->second, single->second,
                    single->second / many->second);
        taylor_timed.push_back({&c, many->second, single->second});
    }
    if (rows) {
        for (const Timed& t : timed) {
            // Code-quoted when the name is the expression itself, so that a Markdown table
            // keeps its asterisks.
            const std::string name = std::string(t.c->name) == t.c->ours
                                         ? "`" + std::string(t.c->name) + "`"
                                         : std::string(t.c->name);
            table_row("evaluator " + name + " vs the better peer", t.ours, t.peer_name, t.peer,
                      "< 1", t.ours < t.peer ? "pass" : "fail");
            table_row("evaluator " + name + " vs native", t.ours, "native", t.native, "mean ≤ 2",
                      "info");
            table_row("evaluator " + name + ", one point at a time", t.single, t.peer_name, t.peer,
                      "", "info");
        }
        if (count > 0) {
            const double mean = std::exp(log_sum / count);
            std::printf("ROW\tevaluator geometric mean vs native\t\t\t%.2f\t≤ 2\t%s\n", mean,
                        mean <= 2 ? "pass" : "fail");
        }
        for (const TaylorTimed& t : taylor_timed) {
            const std::string name = std::string(t.c->name) == t.c->expression
                                         ? "`" + std::string(t.c->name) + "`"
                                         : std::string(t.c->name);
            std::printf(
                "ROW\tTaylor series of %s, %zu points in bulk\t%.2f ns/point\t"
                "point by point %.2f ns/point\t%.2f\t\tinfo\n",
                name.c_str(), TAYLOR_POINTS, t.many, t.single, t.many / t.single);
        }
    }
    benchmark::Shutdown();
    return 0;
}
