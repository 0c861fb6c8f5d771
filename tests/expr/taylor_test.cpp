// SPDX-License-Identifier: GPL-3.0-or-later

#include "expr/taylor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "expr/compiler.hpp"
#include "expr/curve_function.hpp"

namespace quadrix {
namespace {

constexpr double PI = 3.141592653589793;

double factorial(int k) {
    double f = 1.0;
    for (int j = 2; j <= k; ++j)
        f *= j;
    return f;
}

// Derivatives against closed forms, at points that include the ends of a usual view.
TEST(Taylor, DerivativesMatchClosedForms) {
    struct Row {
        const char* f;
        std::function<double(double, int)> derivative;  // the k-th derivative at x
    };
    const Row rows[] = {
        {"sin(x)", [](double x, int k) { return std::sin(x + k * PI / 2); }},
        {"e^x", [](double x, int) { return std::exp(x); }},
        {"exp(2x)", [](double x, int k) { return std::pow(2.0, k) * std::exp(2 * x); }},
        {"x*sin(x)",
         [](double x, int k) {
             return x * std::sin(x + k * PI / 2) + k * std::sin(x + (k - 1) * PI / 2);
         }},
        {"x^5-3x^2",
         [](double x, int k) {
             const double p5[] = {
                 std::pow(x, 5), 5 * std::pow(x, 4), 20 * std::pow(x, 3), 60 * x * x, 120 * x, 120};
             const double p2[] = {x * x, 2 * x, 2};
             return (k <= 5 ? p5[k] : 0.0) - 3 * (k <= 2 ? p2[k] : 0.0);
         }},
        // 1/(1+x^2) = Im(1/(x-i)): the k-th derivative is (-1)^k k! Im((x-i)^-(k+1)).
        {"1/(1+x^2)",
         [](double x, int k) {
             const std::complex<double> z(x, -1.0);
             return (k % 2 ? -1.0 : 1.0) * factorial(k) * std::imag(std::pow(z, -(k + 1)));
         }},
        // ln(1+x^2) = 2 Re ln(x+i): its k-th derivative (k >= 1) is
        // 2 (-1)^(k-1) (k-1)! Re((x+i)^-k).
        {"ln(1+x^2)",
         [](double x, int k) {
             if (k == 0) return std::log1p(x * x);
             const std::complex<double> z(x, 1.0);
             return 2.0 * (k % 2 ? 1.0 : -1.0) * factorial(k - 1) * std::real(std::pow(z, -k));
         }},
    };
    for (const Row& row : rows) {
        const CurveFunction f = compile_fn(row.f);
        for (double x : {-5.0, -2.5, -0.3, 0.0, 0.7, 3.0, 5.0}) {
            const TaylorEvaluation t = taylor_eval(f, x);
            ASSERT_TRUE(t.ok()) << row.f << " at " << x;
            double largest = 0.0;
            for (int k = 0; k <= static_cast<int>(TAYLOR_ORDER); ++k)
                largest = std::max(largest, std::fabs(row.derivative(x, k)));
            for (int k = 0; k <= static_cast<int>(TAYLOR_ORDER); ++k) {
                const double exact = row.derivative(x, k);
                EXPECT_NEAR(t.series.derivative(k), exact, 1e-13 * std::max(1.0, largest))
                    << row.f << " order " << k << " at " << x;
            }
        }
    }
}

// Functions composed with their inverses give x back: every coefficient past the first is 0.
TEST(Taylor, InversesComposeToTheIdentity) {
    struct Row {
        const char* f;
        double x;
    };
    const Row rows[] = {
        {"tan(atan(x))", 0.8},       {"sinh(asinh(x))", -1.7},    {"cosh(acosh(x))", 2.2},
        {"tanh(atanh(x))", 0.4},     {"sin(asin(x))", -0.6},      {"cos(acos(x))", 0.3},
        {"exp(ln(x))", 2.5},         {"sqrt(x)^2", 3.0},          {"cbrt(x)^3", -2.0},
        {"(x^2.5)^0.4", 1.9},        {"x^(1/3)*x^(2/3)", -1.5},   {"10^log10(x)", 0.25},
        {"2^log2(x)", 7.0},          {"1/sec(x)/cos(x)*x", 0.5},  {"cot(x)*tan(x)*x", 1.1},
        {"csc(x)*sin(x)*x", -0.9},   {"sech(x)*cosh(x)*x", 0.6},  {"coth(x)*tanh(x)*x", 1.3},
        {"csch(x)*sinh(x)*x", -0.4}, {"sin(acsc(1/x))", 0.35},    {"cos(asec(1/x))", 0.35},
        {"tan(acot(1/x))", 0.6},     {"sinc(x)*x/sin(x)*x", 0.8}, {"3^log(x, 3)", 2.0},
    };
    for (const Row& row : rows) {
        const CurveFunction f = compile_fn(row.f);
        const TaylorEvaluation t = taylor_eval(f, row.x);
        ASSERT_TRUE(t.ok()) << row.f;
        EXPECT_NEAR(t.series.c[0], row.x, 1e-14) << row.f;
        EXPECT_NEAR(t.series.c[1], 1.0, 1e-13) << row.f;
        for (std::size_t k = 2; k <= TAYLOR_ORDER; ++k)
            EXPECT_NEAR(t.series.c[k], 0.0, 1e-11) << row.f << " coefficient " << k;
    }
}

TEST(Taylor, SincIsSmoothAtZero) {
    // sin(x)/x = 1 - x^2/6 + x^4/120 - ...
    const TaylorEvaluation t = taylor_eval(compile_fn("sinc(x)"), 0.0);
    ASSERT_TRUE(t.ok());
    EXPECT_DOUBLE_EQ(t.series.c[0], 1.0);
    EXPECT_DOUBLE_EQ(t.series.c[2], -1.0 / 6);
    EXPECT_DOUBLE_EQ(t.series.c[4], 1.0 / 120);
    EXPECT_EQ(t.series.c[1], 0.0);
}

// Jumps, kinks and failures: derivatives exist exactly where the function is smooth.
TEST(Taylor, GapsAtJumpsKinksAndFailures) {
    struct Row {
        const char* f;
        double x;
        bool ok;
        double first;  // the first derivative, when ok
    };
    const Row rows[] = {
        {"floor(x)", 1.5, true, 0.0},      {"floor(x)", 2.0, false, 0},
        {"abs(x)", -2.0, true, -1.0},      {"abs(x)", 0.0, false, 0},
        {"sign(x)*x", 3.0, true, 1.0},     {"sign(x)", 0.0, false, 0},
        {"(x>1)*x^2", 2.0, true, 4.0},     {"(x>1)*x^2", 1.0, false, 0},
        {"x%1", 2.25, true, 1.0},          {"x%1", 2.0, false, 0},
        {"x//2", 3.0, true, 0.0},          {"sqrt(x)", 0.0, false, 0},
        {"ln(x)", -1.0, false, 0},         {"1/x", 0.0, false, 0},
        {"0<x<2", 1.0, true, 0.0},         {"asin(x)", 1.0, false, 0},
        {"x^(1/3)", -8.0, true, 1.0 / 12}, {"ceil(x)", -0.5, true, 0.0},
    };
    for (const Row& row : rows) {
        const CurveFunction f = compile_fn(row.f);
        const TaylorEvaluation t = taylor_eval(f, row.x);
        EXPECT_EQ(t.ok(), row.ok) << row.f << " at " << row.x;
        if (row.ok && t.ok()) {
            EXPECT_NEAR(t.series.c[1], row.first, 1e-15) << row.f;
        }
        // Where f itself fails, the fault is f's own.
        const Evaluation e = f.eval(row.x);
        if (!e.ok()) {
            EXPECT_EQ(t.fault, e.fault) << row.f;
        }
    }
}

// Many points at once give, point for point, the bits of one point at a time: every coefficient
// and every fault, for each kind of instruction, at points where f fails (f's own fault), jumps
// or bends (not smooth), and wherever the lanes of one block take different roads.
TEST(Taylor, ManyPointsMatchOnePointToTheBit) {
    const char* const expressions[] = {
        // Each function, on its own.
        "sin(x)",
        "cos(x)",
        "tan(x)",
        "sec(x)",
        "csc(x)",
        "cot(x)",
        "sinh(x)",
        "cosh(x)",
        "tanh(x)",
        "sech(x)",
        "csch(x)",
        "coth(x)",
        "asin(x)",
        "acos(x)",
        "atan(x)",
        "acot(x)",
        "asinh(x)",
        "acosh(x)",
        "atanh(x)",
        "acsc(x)",
        "asec(x)",
        "sinc(x)",
        "sqrt(x)",
        "cbrt(x)",
        "exp(x)",
        "ln(x)",
        "log(x)",
        "log10(x)",
        "log2(x)",
        "abs(x)",
        "sign(x)",
        "floor(x)",
        "ceil(x)+x",
        // Each instruction: the variable's and the constants' forms, powers, comparisons.
        "x*sin(x)",
        "sin(x)+cos(x)",
        "(x+1)-(x-2)",
        "(x+1)*(x-1)",
        "(x+1)/(x-1)",
        "x+2x",
        "-x",
        "-floor(x)",
        "x-1",
        "1-x",
        "2-sin(x)",
        "sin(x)*2+1",
        "3*sin(x)-1",
        "x/2",
        "x/0",
        "2/x",
        "x^2-x",
        "x^2/x",
        "x/(x^2+1)",
        "x//2",
        "x%0.75",
        "3//x",
        "3%x",
        "x//(x-1)",
        "(x^2+1)%(x+3)",
        "x>1",
        "(x<x^2)+x",
        "0<x<2",
        "log(x, 3)",
        "log(3, x)",
        "e^x",
        "x^x",
        "x^2.5",
        "x^(1/3)",
        "(x+1)^2",
        "x^5-3x^2+2x",
        "2x^3",
        "x^4+0.5x^3",
        "x+sin",
        "sqrt(-1)*x",
        // Groups whose points take different roads: sinc at 0, a power whose exponent is
        // constant at some points only.
        "sinc(x*floor(x))",
        "x^floor(x)",
        "x^(sin(x)*floor(x))",
        "ln(1+x^2)*e^(-x/4)+sqrt(x^2+1)*cos(3x)-1/(1+x^2)+tanh(x)",
    };
    // Eighths and sixteenths hit the jumps and the kinks; the ends of the double range, the
    // infinities and NaN make garbage in the lanes beside them. Not a multiple of a block.
    std::vector<double> xs;
    for (int i = -64; i <= 64; ++i)
        xs.push_back(i / 16.0);
    const double INF = std::numeric_limits<double>::infinity();
    for (double x : {-0.0, 1e-300, -1e-300, 1e300, -1e300, INF, -INF, 700.0, -745.0, PI / 2, PI,
                     std::numeric_limits<double>::quiet_NaN()})
        xs.push_back(x);

    using Many =
        void (*)(const CurveFunction&, std::span<const double>, std::span<TaylorEvaluation>);
    const Many paths[] = {taylor_eval_many, detail::taylor_eval_many_without_avx2};
    for (const char* text : expressions) {
        const CurveFunction f = compile_fn(text);
        std::vector<TaylorEvaluation> one;
        for (double x : xs)
            one.push_back(taylor_eval(f, x));
        for (const Many many : paths) {
            // All of them, and a stretch that starts off the blocks' edges.
            for (const auto& [start, count] : {std::pair<std::size_t, std::size_t>{0, xs.size()},
                                               std::pair<std::size_t, std::size_t>{3, 50}}) {
                std::vector<TaylorEvaluation> out(count);
                many(f, std::span(xs).subspan(start, count), out);
                for (std::size_t i = 0; i < count; ++i) {
                    const TaylorEvaluation& expected = one[start + i];
                    const bool same = std::memcmp(out[i].series.c.data(), expected.series.c.data(),
                                                  sizeof expected.series.c) == 0 &&
                                      out[i].fault == expected.fault;
                    if (!same) {
                        ADD_FAILURE() << text << " at " << xs[start + i] << ": fault "
                                      << static_cast<int>(out[i].fault.code) << ", one point "
                                      << static_cast<int>(expected.fault.code);
                        break;
                    }
                }
            }
        }
    }
}

TEST(Taylor, ManyPointsOfNoneWriteNothing) {
    const CurveFunction f = compile_fn("x*sin(x)");
    const TaylorEvaluation untouched{Taylor{}, fault_of(FaultCode::Range)};
    std::vector<TaylorEvaluation> out(1, untouched);
    taylor_eval_many(f, {}, out);
    detail::taylor_eval_many_without_avx2(f, {}, out);
    EXPECT_EQ(out[0].fault, untouched.fault);
}

}  // namespace
}  // namespace quadrix
