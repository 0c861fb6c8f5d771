// SPDX-License-Identifier: GPL-3.0-or-later

#include "numeric/orders.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "expr/compiler.hpp"
#include "numeric/point_analysis.hpp"

namespace quadrix {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr std::array<double, 10> NO_CONSTANTS{};

// Index of key ("d3", "i1" ...) in ORDER_KEYS.
std::size_t index_of(std::string_view key) {
    return static_cast<std::size_t>(order_index(key));
}

// The same double, NaN included.
bool same(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// 1 on [-1, 1]; a NaN value left of it and a failure right of it.
class BrokenOnes final : public Curve {
  public:
    Evaluation eval(double x) const noexcept override {
        if (x < -1.0) return Evaluation{NaN, {}};
        if (x > 1.0) return Evaluation{NaN, fault_of(FaultCode::Domain, Fn::Sqrt)};
        return Evaluation{1.0, {}};
    }
};

// ---------------------------------------------------------------------------------------------
// The grid

struct GridRow {
    double xlo;
    double xhi;
    std::size_t n;
    std::size_t expected_points;
};

TEST(OrderSeries, GridAlwaysReachesZeroAndKeepsOnlyTheView) {
    const GridRow rows[] = {
        {-4.0, 4.0, 1600, 1600},
        {100.0, 101.0, 1600, 16},  // grid 0 ... 101: only a few samples fall in the view
        {-101.0, -100.0, 1600, 16},
        {5.0, 5.0, 1600, 1},  // still a grid 0 ... 5, whose last point is the view
        {-1.0, 1.0, 10, 40},  // fewer than 40 samples are never taken
    };
    const CurveFunction f = compile_fn("x");
    for (const GridRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.xlo << " ... " << row.xhi);
        const OrderSeries series = compute_order_series(f, row.xlo, row.xhi, NO_CONSTANTS, row.n);
        ASSERT_FALSE(series.empty());
        ASSERT_EQ(series.xs().size(), row.expected_points);
        for (double x : series.xs()) {
            EXPECT_GE(x, row.xlo - 1e-9);
            EXPECT_LE(x, row.xhi + 1e-9);
        }
        for (std::size_t k = 0; k < ORDER_KEYS.size(); ++k) {
            const std::optional<OrderPoints> points = series.points(ORDER_KEYS[k]);
            ASSERT_TRUE(points.has_value());
            EXPECT_EQ(points->x.data(), series.xs().data());
            EXPECT_EQ(points->y.size(), row.expected_points);
        }
    }
}

TEST(OrderSeries, DegenerateRangeAroundZeroGivesNoLists) {
    const std::array<std::array<double, 2>, 3> views = {
        {{0.0, 0.0}, {0.0, 5e-10}, {-4e-10, 4e-10}}};
    const CurveFunction f = compile_fn("x");
    for (const auto& [xlo, xhi] : views) {
        const OrderSeries series = compute_order_series(f, xlo, xhi, NO_CONSTANTS);
        EXPECT_TRUE(series.empty()) << xlo << " ... " << xhi;
        EXPECT_FALSE(series.points("d1").has_value());
        EXPECT_TRUE(series.points_at(0).y.empty());
    }
}

TEST(OrderSeries, OnlyOrderKeysHaveLists) {
    const OrderSeries series = compute_order_series(compile_fn("x"), -1.0, 1.0, NO_CONSTANTS);
    EXPECT_FALSE(series.points("f").has_value());
    EXPECT_FALSE(series.points("g").has_value());
    EXPECT_FALSE(series.points("d11").has_value());
    EXPECT_TRUE(series.points("i10").has_value());
}

// ---------------------------------------------------------------------------------------------
// Derivatives

// The k-th derivative of a test function at x, from its closed form.
using ExactDerivative = double (*)(std::size_t k, double x);

// sin(x + k pi/2), without rounding pi/2.
double sin_shifted(std::size_t k, double x) {
    switch (k % 4) {
        case 0:
            return std::sin(x);
        case 1:
            return std::cos(x);
        case 2:
            return -std::sin(x);
        default:
            return -std::cos(x);
    }
}

// (x - i)^(-m), the pole shared by 1/(1 + x²) and ln(1 + x²).
std::complex<double> inverse_power(double x, std::size_t m) {
    std::complex<double> r = 1.0;
    const std::complex<double> inverse = 1.0 / std::complex<double>(x, -1.0);
    for (std::size_t j = 0; j < m; ++j)
        r *= inverse;
    return r;
}

double factorial(std::size_t k) {
    double r = 1.0;
    for (std::size_t j = 2; j <= k; ++j)
        r *= static_cast<double>(j);
    return r;
}

struct DerivativeRow {
    std::string_view f;
    ExactDerivative exact;
};

const DerivativeRow DERIVATIVE_ROWS[] = {
    {"sin(x)", [](std::size_t k, double x) { return sin_shifted(k, x); }},
    {"e^x", [](std::size_t, double x) { return std::exp(x); }},
    {"x^3-2x",
     [](std::size_t k, double x) {
         const double by_order[] = {3.0 * x * x - 2.0, 6.0 * x, 6.0};
         return k <= 3 ? by_order[k - 1] : 0.0;
     }},
    // (x sin x)^(k) = x sin(x + k pi/2) + k sin(x + (k - 1) pi/2)
    {"x*sin(x)",
     [](std::size_t k, double x) {
         return x * sin_shifted(k, x) + static_cast<double>(k) * sin_shifted(k - 1, x);
     }},
    // 1/(1 + x²) = Im 1/(x - i): its k-th derivative is (-1)^k k! Im (x - i)^(-k-1).
    {"1/(1+x^2)",
     [](std::size_t k, double x) {
         const double sign = k % 2 == 0 ? 1.0 : -1.0;
         return sign * factorial(k) * inverse_power(x, k + 1).imag();
     }},
    // ln(1 + x²) = 2 Re ln(x - i): 2 (-1)^(k-1) (k-1)! Re (x - i)^(-k).
    {"ln(1+x^2)",
     [](std::size_t k, double x) {
         const double sign = k % 2 == 1 ? 1.0 : -1.0;
         return 2.0 * sign * factorial(k - 1) * inverse_power(x, k).real();
     }},
};

struct View {
    double xlo;
    double xhi;
};

// Views around 0, beside it on either side (the grid reaching back to 0), and a wide one.
constexpr View VIEWS[] = {{-5.0, 5.0}, {2.0, 6.0}, {-7.5, -3.0}, {-4.0, 4.0}, {-40.0, 25.0}};

// The largest |value| of an order's exact values over the view, the scale its error is held to.
template <class Exact>
double largest(std::span<const double> xs, Exact exact) {
    double m = 0.0;
    for (double x : xs)
        m = std::max(m, std::fabs(exact(x)));
    return m;
}

TEST(OrderSeries, DerivativesAreExactToTwelveDigitsOfTheirLargestValueEndsIncluded) {
    for (const DerivativeRow& row : DERIVATIVE_ROWS) {
        const CurveFunction f = compile_fn(row.f);
        for (const View& view : VIEWS) {
            const OrderSeries series = compute_order_series(f, view.xlo, view.xhi, NO_CONSTANTS);
            const std::span<const double> xs = series.xs();
            ASSERT_FALSE(xs.empty());
            for (std::size_t k = 1; k <= 10; ++k) {
                const auto exact = [&](double x) { return row.exact(k, x); };
                const double tolerance = 1e-12 * std::max(largest(xs, exact), 1e-300);
                const OrderPoints d = series.points_at(k - 1);
                for (std::size_t i = 0; i < xs.size(); ++i) {
                    ASSERT_NEAR(d.y[i], exact(xs[i]), tolerance)
                        << row.f << " d" << k << " at " << xs[i] << " in " << view.xlo << " ... "
                        << view.xhi;
                }
            }
        }
    }
}

TEST(OrderSeries, DerivativesHaveGapsExactlyWhereTheyDoNotExist) {
    // 1601 points over [0, 4] fall on 0, 1, 2, 3 and 4 exactly.
    struct Row {
        std::string_view f;
        double xlo;
        double xhi;
        bool (*gap)(double x);
        double d1;  // wherever it exists; NaN when it varies
    };
    const Row rows[] = {
        {"abs(x-1)", 0.0, 4.0, [](double x) { return x == 1.0; }, NaN},
        {"floor(x)", 0.0, 4.0, [](double x) { return x == std::floor(x); }, 0.0},
        {"sign(x-2)*3", 0.0, 4.0, [](double x) { return x == 2.0; }, 0.0},
        {"x % 1", 0.0, 4.0, [](double x) { return x == std::floor(x); }, 1.0},
        {"sqrt(x)", -4.0, 4.0, [](double x) { return x <= 0.0; }, NaN},
    };
    for (const Row& row : rows) {
        const OrderSeries series =
            compute_order_series(compile_fn(row.f), row.xlo, row.xhi, NO_CONSTANTS, 1601);
        const std::span<const double> xs = series.xs();
        std::size_t gaps = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const bool gap = row.gap(xs[i]);
            gaps += gap;
            for (std::size_t k = 1; k <= 10; ++k) {
                const double d = series.points_at(k - 1).y[i];
                ASSERT_EQ(std::isnan(d), gap) << row.f << " d" << k << " at " << xs[i];
            }
            if (!gap && !std::isnan(row.d1)) {
                ASSERT_EQ(series.points_at(0).y[i], row.d1) << row.f << " at " << xs[i];
            }
        }
        EXPECT_GT(gaps, 0u) << row.f;
    }
}

TEST(OrderSeries, ACurveWithoutTaylorSeriesHasNoDerivatives) {
    const OrderSeries series = compute_order_series(BrokenOnes(), -4.0, 4.0, NO_CONSTANTS);
    for (std::size_t k = 1; k <= 10; ++k) {
        for (double d : series.points_at(k - 1).y)
            ASSERT_TRUE(std::isnan(d)) << "d" << k;
    }
}

// ---------------------------------------------------------------------------------------------
// Integrals

// Fk(x) = sum over j = 1 ... k of Cj x^(k-j) / (k-j)!  +  the k-fold integral of f from 0, which
// is A_k(x) - sum over j < k of A_(k-j)(0) x^j / j! for any chain of antiderivatives A_m.
using Antiderivative = double (*)(std::size_t m, double x);

double repeated_integral(Antiderivative a, std::size_t k, double x,
                         const std::array<double, 10>& constants) {
    double value = a(k, x);
    double power = 1.0;  // x^j / j!
    for (std::size_t j = 0; j < k; ++j) {
        value -= a(k - j, 0.0) * power;
        value += constants[k - 1 - j] * power;
        power *= x / static_cast<double>(j + 1);
    }
    return value;
}

struct IntegralRow {
    std::string_view f;
    Antiderivative a;
};

const IntegralRow INTEGRAL_ROWS[] = {
    // The m-th antiderivative of sin x is sin(x - m pi/2) = sin(x + 3m pi/2).
    {"sin(x)", [](std::size_t m, double x) { return sin_shifted(3 * m, x); }},
    {"e^x", [](std::size_t, double x) { return std::exp(x); }},
    {"cos(2x)",
     [](std::size_t m, double x) { return sin_shifted(3 * m + 1, 2.0 * x) / std::pow(2.0, m); }},
    {"3x^2-1",
     [](std::size_t m, double x) {
         return 6.0 * std::pow(x, m + 2) / factorial(m + 2) - std::pow(x, m) / factorial(m);
     }},
};

TEST(OrderSeries, IntegralsAreExactToTwelveDigitsOfTheirLargestValueWithTheirConstants) {
    const std::array<double, 10> constants = {2.0,  -3.5, 0.25, 7.0, -1.0,
                                              1e-3, 42.0, -0.5, 9.0, 3.0};
    for (const IntegralRow& row : INTEGRAL_ROWS) {
        const CurveFunction f = compile_fn(row.f);
        for (const std::array<double, 10>& c : {NO_CONSTANTS, constants}) {
            for (const View& view : VIEWS) {
                const OrderSeries series = compute_order_series(f, view.xlo, view.xhi, c);
                const std::span<const double> xs = series.xs();
                for (std::size_t k = 1; k <= 10; ++k) {
                    const auto exact = [&](double x) { return repeated_integral(row.a, k, x, c); };
                    const double tolerance = 1e-12 * std::max(largest(xs, exact), 1e-300);
                    const OrderPoints integral =
                        series.points_at(index_of("i" + std::to_string(k)));
                    for (std::size_t i = 0; i < xs.size(); ++i) {
                        ASSERT_NEAR(integral.y[i], exact(xs[i]), tolerance)
                            << row.f << " i" << k << " at " << xs[i] << " in " << view.xlo
                            << " ... " << view.xhi << ", C1 = " << c[0];
                    }
                }
            }
        }
    }
}

TEST(CurveValueFn, IntegralsAreExactBetweenTheSamplesAndBeyondTheView) {
    const std::array<double, 10> constants = {2.0, -3.5, 0.25};
    for (const IntegralRow& row : INTEGRAL_ROWS) {
        const CurveFunction f = compile_fn(row.f);
        const auto series =
            std::make_shared<const OrderSeries>(compute_order_series(f, -4.0, 4.0, constants));
        for (std::size_t k : {1u, 2u, 3u, 10u}) {
            const auto curve = curve_value_fn("i" + std::to_string(k), &f, nullptr, series);
            ASSERT_TRUE(curve);
            // Between samples, at the view's edge, beyond it on either side.
            for (double x : {0.123456789, -3.9987, 4.0, 4.7, 9.25, -6.5}) {
                const double exact = repeated_integral(row.a, k, x, constants);
                const double scale =
                    std::max({std::fabs(exact), 1.0,
                              std::fabs(repeated_integral(row.a, k, 4.0, constants))});
                EXPECT_NEAR(curve->eval(x).value, exact, 1e-12 * scale)
                    << row.f << " i" << k << " at " << x;
            }
        }
    }
}

TEST(OrderSeries, EachIntegralIsItsConstantAtZeroExactly) {
    const std::array<double, 10> constants = {2.0,  -3.5, 0.25, 7.0, -1.0,
                                              1e-3, 42.0, -0.5, 9.0, 3.0};
    // 1601 points over [-4, 4] have 0 as their middle one.
    const OrderSeries series =
        compute_order_series(compile_fn("sin(x) + x^2"), -4.0, 4.0, constants, 1601);
    const std::span<const double> xs = series.xs();
    ASSERT_EQ(xs[800], 0.0);
    for (std::size_t k = 1; k <= 10; ++k) {
        const OrderPoints integral = series.points_at(index_of("i" + std::to_string(k)));
        EXPECT_EQ(integral.y[800], constants[k - 1]) << "i" << k;
    }
}

TEST(OrderSeries, IntegralsAcrossJumpsAndIntegrableSingularities) {
    struct Row {
        std::string_view f;
        double xlo;
        double xhi;
        double (*exact_i1)(double x);
        double tolerance;  // relative to the largest |F1| in view
    };
    const Row rows[] = {
        // The integral of floor from 0: n(n - 1)/2 + n (x - n) with n = floor(x).
        {"floor(x)", -2.5, 3.7,
         [](double x) {
             const double n = std::floor(x);
             return n * (n - 1.0) / 2.0 + n * (x - n);
         },
         1e-12},
        {"abs(x-1)", -3.0, 3.0,
         [](double x) { return ((x - 1.0) * std::fabs(x - 1.0) + 1.0) / 2.0; }, 1e-12},
        // 2 sign(x) sqrt|x|: the singularity at 0 is integrable.
        {"1/sqrt(abs(x))", -4.0, 4.0,
         [](double x) { return std::copysign(2.0 * std::sqrt(std::fabs(x)), x); }, 1e-9},
    };
    for (const Row& row : rows) {
        const OrderSeries series =
            compute_order_series(compile_fn(row.f), row.xlo, row.xhi, NO_CONSTANTS);
        const std::span<const double> xs = series.xs();
        const double tolerance = row.tolerance * largest(xs, row.exact_i1);
        const OrderPoints i1 = series.points_at(index_of("i1"));
        for (std::size_t i = 0; i < xs.size(); ++i)
            ASSERT_NEAR(i1.y[i], row.exact_i1(xs[i]), tolerance) << row.f << " at " << xs[i];
    }
}

TEST(OrderSeries, BothSidesOfZeroShareWhatTheIntegralsMaySpend) {
    // floor(300x) jumps 300 times a unit, and carrying the integrals splits a cell at every
    // jump, 4096 at most for the whole series. Right of 0 they are spent by x = 13.65; the left
    // side, carried after the right one, can split no cell and stops at once, although on its
    // own its 600 jumps would be well within the limit.
    const CurveFunction f = compile_fn("floor(300x)");
    const auto i1_of = [&](double xlo, double xhi) {
        const OrderSeries series = compute_order_series(f, xlo, xhi, NO_CONSTANTS);
        std::vector<std::pair<double, double>> points;
        const OrderPoints i1 = series.points_at(index_of("i1"));
        for (std::size_t i = 0; i < i1.size(); ++i)
            points.emplace_back(i1.x[i], i1.y[i]);
        return points;
    };
    for (const auto& [x, y] : i1_of(-2.0, 18.0)) {
        if (x < 0.0) {
            ASSERT_TRUE(std::isnan(y)) << x;
        } else if (x < 13.6) {
            ASSERT_TRUE(std::isfinite(y)) << x;
        } else if (x > 13.7) {
            ASSERT_TRUE(std::isnan(y)) << x;
        }
    }
    for (const auto& [x, y] : i1_of(-2.0, 0.0))
        ASSERT_TRUE(std::isfinite(y)) << x;
}

TEST(OrderSeries, IntegralsStopWhereTheIntegralFromZeroDoesNotExist) {
    struct Row {
        std::string_view f;
        bool (*defined)(double x);
    };
    const Row rows[] = {
        {"1/(x-2)", [](double x) { return x < 2.0; }},
        {"1/x^2", [](double x) { return x == 0.0; }},
        {"sqrt(x)", [](double x) { return x >= 0.0; }},
        {"ln(x+1)", [](double x) { return x > -1.0; }},
    };
    for (const Row& row : rows) {
        const OrderSeries series =
            compute_order_series(compile_fn(row.f), -4.0, 4.0, NO_CONSTANTS, 1601);
        const std::span<const double> xs = series.xs();
        for (std::size_t i = 0; i < xs.size(); ++i) {
            // The few cells beside the edge itself may go either way.
            if (std::fabs(xs[i] - 2.0) < 0.02 || std::fabs(xs[i] + 1.0) < 0.02) continue;
            for (std::size_t k = 1; k <= 10; ++k) {
                const double v = series.points_at(index_of("i" + std::to_string(k))).y[i];
                ASSERT_EQ(std::isfinite(v), row.defined(xs[i]))
                    << row.f << " i" << k << " at " << xs[i] << ": " << v;
            }
        }
    }
    // sqrt's integral right of 0 is still exact.
    const OrderSeries series = compute_order_series(compile_fn("sqrt(x)"), -4.0, 4.0, NO_CONSTANTS);
    EXPECT_NEAR(series.points_at(index_of("i1")).y.back(), 2.0 / 3.0 * 8.0, 1e-13);
}

TEST(OrderSeries, FarViewIsStillAnchoredAtZero) {
    const OrderSeries series = compute_order_series(compile_fn("1"), 100.0, 101.0, NO_CONSTANTS);
    const OrderPoints f = series.points_at(index_of("i1"));
    ASSERT_EQ(f.size(), 16u);
    EXPECT_GT(f.x.front(), 100.0);
    for (std::size_t i = 0; i < f.size(); ++i)
        EXPECT_NEAR(f.y[i], f.x[i], 1e-12) << f.x[i];
}

TEST(OrderSeries, NonFiniteConstantSpoilsItsOrderAndTheHigherOnes) {
    std::array<double, 10> constants{};
    constants[2] = INF;
    const OrderSeries series = compute_order_series(compile_fn("x"), -1.0, 1.0, constants);
    EXPECT_TRUE(std::isfinite(series.points_at(index_of("i2")).y[5]));
    EXPECT_FALSE(std::isfinite(series.points_at(index_of("i3")).y[5]));
    EXPECT_FALSE(std::isfinite(series.points_at(index_of("i10")).y[5]));
}

TEST(OrderSeries, NaNValuesStopTheIntegralsLikeFailures) {
    // BrokenOnes is 1 on [-1, 1], NaN left of it and failing right of it.
    const OrderSeries series = compute_order_series(BrokenOnes(), -4.0, 4.0, NO_CONSTANTS);
    const std::span<const double> xs = series.xs();
    const OrderPoints f = series.points_at(index_of("i1"));
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (std::fabs(xs[i]) < 0.99) {
            ASSERT_NEAR(f.y[i], xs[i], 1e-15) << xs[i];
        } else if (std::fabs(xs[i]) > 1.01) {
            ASSERT_TRUE(std::isnan(f.y[i])) << xs[i];
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Constants of integration

TEST(IntegrationConstant, ReadsTextAsAnExpressionAtZero) {
    struct Row {
        std::string_view text;
        double expected;
    };
    const Row rows[] = {
        {"0", 0.0},
        {"x+1", 1.0},
        {"  2pi\t", 2.0 * std::numbers::pi},
        {"sqrt(2)", std::sqrt(2.0)},
        {"-3.5", -3.5},
        {"1e308*10", INF},  // kept as it comes
        {"", 0.0},
        {" \t ", 0.0},
        {"1/0", 0.0},
        {"2+", 0.0},
        {"foo", 0.0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(get_integration_constant(row.text), row.expected) << '"' << row.text << '"';
}

TEST(IntegrationConstant, MissingTextsCountAsZero) {
    const std::vector<std::string> texts = {"1", "x+1", "bad"};
    const std::array<double, 10> constants = get_integration_constants(texts);
    const std::array<double, 10> expected = {1.0, 1.0};
    EXPECT_EQ(constants, expected);
}

// ---------------------------------------------------------------------------------------------
// Markers on f'

TEST(DerivativeMarkers, CubicGivesZeroAndUnitSlopeMarkers) {
    const CurveFunction f = compile_fn("x^3/6");
    const std::vector<AnalysisPoint> f_points = {
        {"x = 0", 0.0, 0.0},
        {"y = 0", 0.0, 0.0},
        {"slope = 0", 0.0, 0.0},
    };
    const std::vector<AnalysisPoint> markers = analyze_derivative_curve(&f, f_points, -4.0, 4.0);
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[0].kind, "y = 0");
    EXPECT_EQ(markers[0].x, 0.0);
    // The slope itself, not a difference quotient: (x³/6)' = x²/2 is 0 at 0.
    EXPECT_EQ(markers[0].y, 0.0);
    EXPECT_EQ(markers[1].kind, "slope = 1");
    EXPECT_NEAR(markers[1].x, 1.0, 1e-5);
    EXPECT_NEAR(markers[1].y, 0.5, 1e-5);
    EXPECT_EQ(markers[2].kind, "slope = -1");
    EXPECT_NEAR(markers[2].x, -1.0, 1e-5);
    EXPECT_NEAR(markers[2].y, 0.5, 1e-5);
}

TEST(DerivativeMarkers, LevelOnlyTouchedGivesNoMarker) {
    // f'' = cos(x) reaches 1 at 0 and -1 at ±π without crossing either.
    const CurveFunction f = compile_fn("-cos(x)");
    EXPECT_TRUE(analyze_derivative_curve(&f, {}, -4.0, 4.0).empty());
}

TEST(DerivativeMarkers, SlopeThatFailsIsLeftOut) {
    const CurveFunction f = compile_fn("sqrt(x)");
    const std::vector<AnalysisPoint> f_points = {{"slope = 0", 0.0, 0.0}};
    const std::vector<AnalysisPoint> markers = analyze_derivative_curve(&f, f_points, -4.0, 4.0);
    // f'' = -x^(-3/2)/4 crosses -1 once, at x = 4^(-2/3); the stationary candidate at 0 has no
    // slope, since sqrt fails left of 0.
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].kind, "slope = -1");
    EXPECT_NEAR(markers[0].x, std::pow(4.0, -2.0 / 3.0), 1e-3);
}

TEST(DerivativeMarkers, NoFunctionGivesNoMarkers) {
    const std::vector<AnalysisPoint> f_points = {{"slope = 0", 0.0, 0.0}};
    EXPECT_TRUE(analyze_derivative_curve(nullptr, f_points, -4.0, 4.0).empty());
}

// ---------------------------------------------------------------------------------------------
// Interpolation

double value_at(const Curve& curve, double x) {
    return curve.eval(x).value;
}

TEST(Interpolation, LinearInsideAndClampedOutside) {
    const std::vector<double> xs = {0.0, 1.0};
    const std::vector<double> ys = {0.0, 10.0};
    const InterpolatedCurve line = interp_from_points(xs, ys);
    struct Row {
        double x;
        double expected;
    };
    const Row rows[] = {{0.25, 2.5}, {-5.0, 0.0}, {7.0, 10.0}, {0.0, 0.0},
                        {1.0, 10.0}, {-INF, 0.0}, {INF, 10.0}};
    for (const Row& row : rows) {
        const Evaluation e = line.eval(row.x);
        EXPECT_TRUE(e.ok());
        EXPECT_EQ(e.value, row.expected) << row.x;
    }
    EXPECT_TRUE(std::isnan(value_at(line, NaN)));
}

TEST(Interpolation, WithoutPointsIsNaNEverywhere) {
    const InterpolatedCurve none = interp_from_points({}, {});
    const InterpolatedCurve default_built;
    for (double x : {-1.0, 0.0, 3.0}) {
        EXPECT_TRUE(none.eval(x).ok());
        EXPECT_TRUE(std::isnan(value_at(none, x)));
        EXPECT_TRUE(std::isnan(value_at(default_built, x)));
    }
}

TEST(Interpolation, RepeatedXTakesTheLaterPoint) {
    const std::vector<double> xs = {0.0, 1.0, 1.0, 2.0};
    const std::vector<double> ys = {0.0, 5.0, 7.0, 9.0};
    const InterpolatedCurve step = interp_from_points(xs, ys);
    EXPECT_EQ(value_at(step, 0.5), 2.5);
    EXPECT_EQ(value_at(step, 1.0), 7.0);
    EXPECT_EQ(value_at(step, 1.5), 8.0);
}

TEST(Interpolation, KeepsItsOwnCopy) {
    std::vector<double> xs = {0.0, 2.0};
    std::vector<double> ys = {1.0, 3.0};
    const InterpolatedCurve line = interp_from_points(xs, ys);
    xs.assign({5.0, 6.0});
    ys.clear();
    ys.shrink_to_fit();
    EXPECT_EQ(value_at(line, 1.0), 2.0);
}

TEST(Interpolation, BulkEvaluationEqualsSinglePoints) {
    const OrderSeries series = compute_order_series(compile_fn("sin(x)"), -4.0, 4.0, NO_CONSTANTS);
    const std::vector<double> repeated_x = {0.0, 1.0, 1.0, 2.0, 3.0};
    const std::vector<double> repeated_y = {0.0, 5.0, 7.0, 9.0, -1.0};
    const std::vector<double> single_x = {1.0};
    const std::vector<double> single_y = {4.0};
    const InterpolatedCurve curves[] = {
        interp_from_points(series.xs(), series.points_at(index_of("d1")).y),
        interp_from_points(series.xs(), series.points_at(index_of("i3")).y),
        interp_from_points(repeated_x, repeated_y),
        interp_from_points(single_x, single_y),
        InterpolatedCurve(),
    };

    std::vector<double> queries;
    for (int i = 0; i <= 12000; ++i)
        queries.push_back(-5.0 + 10.0 * i / 12000.0);  // dense
    for (int i = 0; i <= 300; ++i)
        queries.push_back(4.5 - 9.0 * i / 300.0);  // backwards
    for (int i = 0; i < 500; ++i)
        queries.push_back(std::fmod(i * 0.7548776662, 8.0) - 4.0);
    queries.insert(queries.end(), series.xs().begin(), series.xs().end());  // on the samples
    queries.insert(queries.end(), {NaN, 1.0, -INF, 1.0, INF, 2.5, 0.5, 1.0});

    for (std::size_t c = 0; c < std::size(curves); ++c) {
        std::vector<Evaluation> bulk(queries.size());
        curves[c].eval_many(queries, bulk);
        for (std::size_t i = 0; i < queries.size(); ++i) {
            const Evaluation single = curves[c].eval(queries[i]);
            ASSERT_TRUE(bulk[i].ok());
            ASSERT_TRUE(same(bulk[i].value, single.value))
                << "curve " << c << " at " << queries[i] << ": " << bulk[i].value << " vs "
                << single.value;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Value functions of order keys

TEST(OrderValueFunction, FollowsTheStoredSeries) {
    auto series = std::make_shared<const OrderSeries>(
        compute_order_series(compile_fn("x^2"), -2.0, 2.0, NO_CONSTANTS));
    const InterpolatedCurve d1 = order_value_fn(series, "d1");
    const OrderPoints points = *series->points("d1");
    // The curve shares the series and outlives the caller's handle on it.
    EXPECT_EQ(d1.points().y.data(), points.y.data());
    series.reset();
    for (std::size_t i = 0; i < points.size(); i += 97)
        EXPECT_EQ(value_at(d1, points.x[i]), points.y[i]);
    EXPECT_NEAR(value_at(d1, 0.7), 1.4, 1e-4);
}

TEST(OrderValueFunction, NaNWithoutAList) {
    const auto empty = std::make_shared<const OrderSeries>();
    const auto series = std::make_shared<const OrderSeries>(
        compute_order_series(compile_fn("x"), -1.0, 1.0, NO_CONSTANTS));
    const InterpolatedCurve curves[] = {
        order_value_fn(nullptr, "d3"),  // no order was ever shown
        order_value_fn(empty, "d3"),
        order_value_fn(series, "f"),
    };
    for (const InterpolatedCurve& curve : curves)
        EXPECT_TRUE(std::isnan(value_at(curve, 0.5)));
}

}  // namespace
}  // namespace quadrix

namespace quadrix {
namespace {

TEST(CurveValueFn, GivesTheCompiledCurvesOrTheStoredSeries) {
    const CurveFunction x_squared = compile_fn("x^2");
    const Curve* f = &x_squared;
    const Curve* no_g = nullptr;
    ASSERT_TRUE(curve_value_fn("f", f, no_g, nullptr));
    EXPECT_EQ(curve_value_fn("f", f, no_g, nullptr)->eval(3).value, 9);
    EXPECT_FALSE(curve_value_fn("g", f, no_g, nullptr));
    EXPECT_FALSE(curve_value_fn("x", f, no_g, nullptr));

    // A derivative is f's own, exact anywhere, series or none; an integral is NaN everywhere
    // before any series was stored, but never missing.
    const auto d1 = curve_value_fn("d1", f, no_g, nullptr);
    const auto d3 = curve_value_fn("d3", f, no_g, nullptr);
    ASSERT_TRUE(d1 && d3);
    EXPECT_EQ(d1->eval(1e6).value, 2e6);
    EXPECT_EQ(d3->eval(1).value, 0.0);
    const auto i1 = curve_value_fn("i1", f, no_g, nullptr);
    ASSERT_TRUE(i1);
    EXPECT_TRUE(std::isnan(i1->eval(1).value));

    const std::array<double, 10> constants{};
    const auto series =
        std::make_shared<const OrderSeries>(compute_order_series(x_squared, -4, 4, constants));
    EXPECT_NEAR(curve_value_fn("i1", f, no_g, series)->eval(3.0).value, 9.0, 1e-5);

    // Without Taylor series behind f, a derivative falls back to the stored series.
    const BrokenOnes broken;
    EXPECT_TRUE(std::isnan(curve_value_fn("d1", &broken, no_g, nullptr)->eval(0.0).value));
}

}  // namespace
}  // namespace quadrix
