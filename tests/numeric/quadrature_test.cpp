// SPDX-License-Identifier: GPL-3.0-or-later

#include "numeric/quadrature.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "expr/compiler.hpp"
#include "numeric/area_cases.hpp"
#include "numeric/curve_ops.hpp"
#include "numeric/orders.hpp"
#include "results/area_text.hpp"

namespace quadrix {
namespace {

// Checks the text an area is shown with against the exact value: every digit it shows is
// right, and a bound it shows holds. `slack` allows for the rounding of the typed bounds, which
// the exact value does not have.
void expect_shown_right(const Area& area, const std::string& exact_text, double slack,
                        const std::string& what) {
    const std::string shown = format_area(area);
    if (exact_text == "diverges") {
        EXPECT_TRUE(area.diverges) << what << " shows " << shown;
        EXPECT_EQ(shown, "diverges") << what;
        return;
    }
    ASSERT_FALSE(area.diverges) << what << " diverges at " << area.singular_x;
    const double exact = std::strtod(exact_text.c_str(), nullptr);
    // The bound itself holds.
    EXPECT_LE(std::fabs(area.value - exact), area.error + slack)
        << what << ": " << area.value << " ± " << area.error << ", exact " << exact_text;
    if (shown == "0") {
        EXPECT_LE(std::fabs(exact), area.error + slack) << what;
        return;
    }
    const std::size_t pm = shown.find(" \u00b1 ");
    if (pm == std::string::npos) {
        const double v = std::strtod(shown.c_str(), nullptr);
        EXPECT_LE(std::fabs(v - exact), fifteenth_digit(exact) + slack)
            << what << " shows " << shown << ", exact " << exact_text;
        return;
    }
    const std::string value_text = shown.substr(0, pm);
    const double v = std::strtod(value_text.c_str(), nullptr);
    const double u = std::strtod(shown.c_str() + pm + 4, nullptr);
    // Half a unit of the value's last digit, which the rounding to it may cost.
    const std::size_t point = value_text.find('.');
    const std::size_t e = value_text.find('e');
    double half_unit = 0.5;
    if (e != std::string::npos) {
        const int digits = static_cast<int>(e - point - 1);
        half_unit = 0.5 * std::pow(10.0, std::atoi(value_text.c_str() + e + 1) - digits);
    } else if (point != std::string::npos) {
        half_unit = 0.5 * std::pow(10.0, -static_cast<int>(value_text.size() - point - 1));
    }
    EXPECT_LE(std::fabs(v - exact), u + half_unit + slack)
        << what << " shows " << shown << ", exact " << exact_text;
}

// What the rounding of the bounds a and b to doubles moves the area by, at most.
double bound_slack(const Curve& f, double a, double b) {
    double slack = 0.0;
    for (double x : {a, b}) {
        const Evaluation e = f.eval(x);
        const double ulp = std::nextafter(std::fabs(x), INFINITY) - std::fabs(x);
        if (e.ok() && std::isfinite(e.value)) slack += 2.0 * std::fabs(e.value) * ulp;
    }
    return slack;
}

TEST(Quadrature, EveryShownDigitOfTextbookAreasIsRight) {
    for (const test::AreaCase& c : test::AREA_CASES) {
        const CurveFunction f = compile_fn(c.f);
        const double a = parse_num(c.a);
        const double b = parse_num(c.b);
        const std::string what = std::string(c.f) + " from " + c.a + " to " + c.b;
        const double slack = bound_slack(f, a, b);
        const Area signed_area = integrate_area(f, a, b);
        if (!signed_area.left_out.empty()) {
            // f fails on part of the bounds, where the exact value still counts it: the area
            // covers the rest and says so, which EveryStretchLeftOutIsNamed checks.
            EXPECT_FALSE(area_notes(signed_area, "f").empty()) << what;
            continue;
        }
        expect_shown_right(signed_area, c.exact, slack, what);
        const SignedAndAbsoluteArea both = integrate_areas(f, a, b);
        // Finding both at once changes no bit of either.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(both.signed_area.value),
                  std::bit_cast<std::uint64_t>(signed_area.value))
            << what;
        const Area& abs_area = both.abs_area;
        expect_shown_right(abs_area, c.exact_abs, slack, "|" + what + "|");
        EXPECT_LE(signed_area.evaluations, 2 * AREA_EVALUATION_BUDGET) << what;
    }
}

TEST(Quadrature, TheIssuesWrongAreasShowTheirFullDigits) {
    // Each of these showed from 0 to 4.7 right digits with 16 on screen.
    struct Row {
        const char* f;
        const char* a;
        const char* b;
        const char* shown;
    };
    const Row rows[] = {
        {"1/sqrt(x)", "0", "1", "2"}, {"ln(x)", "0", "1", "-1"},
        {"x^-0.9", "0", "1", "10"},   {"floor(x)", "0", "3.7", "5.1"},
        {"sin(x)", "0", "2pi", "0"},  {"1/x^2", "-1", "1", "diverges"},
    };
    for (const Row& r : rows) {
        const CurveFunction f = compile_fn(r.f);
        EXPECT_EQ(format_area(integrate_area(f, parse_num(r.a), parse_num(r.b))), r.shown) << r.f;
    }
}

// A singularity a unit in the last place beyond an end: f grows by half its size from one
// double to the next there, where the rule's nodes fall on the same few doubles and its two
// estimates agree. The bound must still hold, and it cannot be below what f's values at the
// doubles tell (about 1e-8 here). References: mpmath 1.3 quad at 40 digits, split towards the
// end, for the doubles the bounds are (3.141592653589793 is the double nearest pi).
TEST(Quadrature, SingularityJustBeyondAnEndKeepsAnHonestBound) {
    struct Row {
        const char* f;
        double a;
        double b;
        double exact;
    };
    const Row rows[] = {
        {"1/sqrt(sin(x))", 0, 3.141592653589793, 5.244115086451487427},
        {"1/sqrt(sin(x))", 3, 3.141592653589793, 0.7528276406750574886},
        {"1/sqrt(1-x)", 0, 0.9999999999999999, 1.999999978926575745},
        {"1/sqrt(cos(x))", 0, 1.5707963267948966, 2.622057538641900648},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.f << " from " << r.a << " to " << r.b);
        const Area area = integrate_area(compile_fn(r.f), r.a, r.b);
        ASSERT_FALSE(area.diverges);
        EXPECT_LE(std::fabs(area.value - r.exact), area.error) << area.value;
        EXPECT_LE(area.error, 1e-7);
        char exact[32];
        std::snprintf(exact, sizeof exact, "%.19g", r.exact);
        expect_shown_right(area, exact, 1e-15, r.f);
    }
}

// 1 - x*x beside x = 1 cancels: f as computed is off by up to 2^-54 / (1 - x^2) of itself, far
// more than a unit in its last place, and no finer panel brings that back. The bound must hold
// for the mathematical integral all the same, and the same integral written without the
// cancellation keeps its full digits. The upper bounds are the doubles 1 - 2^-k, exactly; the
// references are mpmath 1.3's asin of them at 30 digits.
TEST(Quadrature, RoundingInsideACancellingIntegrandIsInTheBound) {
    struct Row {
        double b;
        double exact;
        bool rounding_said;  // the results say the cancelling form's ± is mostly rounding
    };
    const Row rows[] = {
        {0.9999999925494194, 1.57067425648232082800604689268, true},   // 1 - 2^-27
        {0.9999999990686774, 1.57075316842201811421219260814, true},   // 1 - 2^-30
        {0.9999999999854481, 1.57079093199828721825320104841, true},   // 1 - 2^-36
        {0.9999999999990905, 1.57079497809574427052008494752, false},  // 1 - 2^-40
        {0.9999999999999998, 1.57079630572147236378430540822, false},  // 1 - 2^-52
    };
    const char* const rounding_note = "Most of the \u00b1 is rounding inside f";
    for (const Row& r : rows) {
        char exact[32];
        std::snprintf(exact, sizeof exact, "%.19g", r.exact);
        for (const char* text : {"1/sqrt(1-x^2)", "1/sqrt((1-x)*(1+x))"}) {
            SCOPED_TRACE(testing::Message() << text << " from 0 to " << r.b);
            const Area area = integrate_area(compile_fn(text), 0.0, r.b);
            ASSERT_FALSE(area.diverges);
            EXPECT_LE(std::fabs(area.value - r.exact), area.error) << area.value;
            expect_shown_right(area, exact, 0.0, text);
            const std::vector<std::string> notes = area_notes(area, "f");
            const bool said = !notes.empty() && notes.back().rfind(rounding_note, 0) == 0;
            const bool cancelling = std::string(text) == "1/sqrt(1-x^2)";
            if (cancelling && r.rounding_said) EXPECT_TRUE(said);
            if (!cancelling) EXPECT_FALSE(said);
        }
    }
    // Without the cancellation, an end 2^-27 from the singularity still shows every digit.
    EXPECT_EQ(format_area(integrate_area(compile_fn("1/sqrt((1-x)*(1+x))"), 0.0,
                                         0.9999999925494194)),
              "1.570674256482321");
}

TEST(Quadrature, SmoothIntegrandsTakeFewEvaluationsAndJumpsBecomeBreakpoints) {
    for (const char* text : {"x*sin(x)", "e^x", "1/(1+x^2)", "x^5-3x^2"}) {
        const CurveFunction f = compile_fn(text);
        const Area area = integrate_area(f, -2.0, 3.0);
        EXPECT_LT(area.evaluations, 2000u) << text;
        EXPECT_EQ(format_area(area).find("\u00b1"), std::string::npos) << text;
    }
    // Each jump of floor is found to neighbouring doubles, so the panels never straddle one.
    const Area steps = integrate_area(compile_fn("floor(x)"), 0.0, 3.5);
    EXPECT_EQ(format_area(steps), "4.5");
    EXPECT_LT(steps.evaluations, 2000u);
}

TEST(Quadrature, AnInterpolationIsIntegratedExactlyBetweenItsNodes) {
    // A tent of 2000 teeth: every node is a kink, and panels that start there see straight lines.
    std::vector<double> xs, ys;
    for (int i = 0; i <= 4000; ++i) {
        xs.push_back(i / 1000.0);
        ys.push_back(i % 2 == 0 ? 0.0 : 1.0);
    }
    const InterpolatedCurve tent = interp_from_points(xs, ys);
    const Area area = integrate_area(tent, 0.0, 4.0);
    EXPECT_EQ(format_area(area), "2");
    EXPECT_LT(area.evaluations, 200000u);
    // Between two curves the kinks of both count.
    const CurveFunction x = compile_fn("x");
    EXPECT_EQ(format_area(integrate_area(DifferenceCurve(x, tent), 0.0, 4.0)), "6");
}

TEST(Quadrature, BoundsDirectionAndEquality) {
    const CurveFunction f = compile_fn("x^2");
    EXPECT_EQ(format_area(integrate_area(f, 3.0, 0.0)), "-9");
    const Area same = integrate_area(f, 2.0, 2.0);
    EXPECT_EQ(same.value, 0.0);
    EXPECT_EQ(same.error, 0.0);
    EXPECT_EQ(format_area(same), "0");
    EXPECT_EQ(format_area(integrate_abs_area(f, 3.0, 0.0)), "9");
}

TEST(Quadrature, StretchesWhereTheIntegrandFailsAreLeftOutAndNamed) {
    // sqrt fails for x < 0: the area is that of [0, 1], and [-1, 0) is left out.
    const Area root = integrate_area(compile_fn("sqrt(x)"), -1.0, 1.0);
    EXPECT_EQ(format_area(root), "0.6666666666666667");
    ASSERT_EQ(root.left_out.size(), 1u);
    EXPECT_EQ(root.left_out[0].lo, -1.0);
    EXPECT_LT(root.left_out[0].hi, 0.0);
    EXPECT_GT(root.left_out[0].hi, -1e-300);
    EXPECT_EQ(root.left_out[0].fault.code, FaultCode::Domain);

    // cosh^6 overflows far from the peak; what is left is the whole peak, 16/15000.
    const Area peak = integrate_area(compile_fn("1/cosh(1000(x-0.6))^6"), 0.0, 1.0);
    EXPECT_NEAR(peak.value, 16.0 / 15000.0, 1e-18);
    ASSERT_EQ(peak.left_out.size(), 2u);
    EXPECT_EQ(peak.left_out[0].lo, 0.0);
    EXPECT_NEAR(peak.left_out[0].hi, 0.481, 1e-3);
    EXPECT_EQ(peak.left_out[1].hi, 1.0);
    EXPECT_EQ(peak.left_out[0].fault.code, FaultCode::Range);
    const auto notes = area_notes(peak, "f");
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].rfind("Left out: x from 0 to 0.48", 0), 0u) << notes[0];

    // A point where f fails takes nothing from the area.
    const Area removable = integrate_area(compile_fn("sin(x)/x"), -1.0, 1.0);
    EXPECT_TRUE(removable.left_out.empty());
    EXPECT_EQ(format_area(removable), "1.892166140734366");
}

TEST(Quadrature, PolesSayWhereTheAreaDiverges) {
    struct Row {
        const char* f;
        double a;
        double b;
        const char* note;
    };
    const Row rows[] = {
        {"1/x^2", -1.0, 1.0, "f is unbounded near x = 0"},
        {"1/x", -1.0, 2.0, "f is unbounded near x = 0"},
        {"1/x", 0.0, 1.0, "f is unbounded near x = 0"},
        {"tan(x)", 0.0, 3.0, "f is unbounded near x = 1.5708"},
        {"1/(x-0.3)^2", 0.0, 1.0, "f is unbounded near x = 0.3"},
    };
    for (const Row& r : rows) {
        const CurveFunction f = compile_fn(r.f);
        const Area area = integrate_area(f, r.a, r.b);
        ASSERT_TRUE(area.diverges) << r.f;
        EXPECT_EQ(area_notes(area, "f"), std::vector<std::string>{r.note}) << r.f;
        EXPECT_TRUE(integrate_abs_area(f, r.a, r.b).diverges) << r.f;
    }
}

}  // namespace
}  // namespace quadrix
