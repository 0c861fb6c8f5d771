// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "expr/curve.hpp"

namespace quadrix {

/// A stretch of the bounds where the integrand could not be evaluated, left out of an area:
/// every point from `lo` to `hi` that was tried failed or gave no finite value.
struct LeftOutPart {
    double lo = 0.0;
    double hi = 0.0;
    Fault fault;  ///< why; code None when the values there are infinite or NaN
};

/// An area and what is known about it. Unless it diverges, the exact integral over the bounds,
/// less the parts left out, lies within `error` of `value`.
struct Area {
    double value = 0.0;
    double error = 0.0;
    /// The integral does not exist: the integrand is unbounded near `singular_x` and too
    /// steeply for its area to be finite. `value` and `error` then mean nothing.
    bool diverges = false;
    double singular_x = std::numeric_limits<double>::quiet_NaN();
    std::vector<LeftOutPart> left_out;  ///< in ascending order
    std::size_t evaluations = 0;        ///< of the integrand, for benchmarks and tests
    /// The part of `error` owed to the rounding inside the integrand's own formula, which no
    /// finer quadrature removes: large where the formula cancels digits (1 - x^2 near x = 1).
    double rounding_error = 0.0;
};

/// One unit in the fifteenth significant digit of v (0 for 0 and non-finite v): an area is shown
/// in the 16-digit form only when its error bound stays below this, and the integrator aims at
/// a twentieth of it.
double fifteenth_digit(double v);

/// Evaluations of the integrand one area may take, so that any input stays interactive; an area
/// that needs more comes back with the error bound it reached.
inline constexpr std::size_t AREA_EVALUATION_BUDGET = 200000;

/// The integral of f from a to b: globally adaptive 21-point Gauss–Kronrod quadrature over the
/// pieces where f is smooth. Breakpoints go where f's piece state changes (the jumps of floor and
/// comparisons, the kinks of abs) and around every stretch where f fails, which is left out and
/// listed. A pole shows as unbounded growth and is reported as divergence when its area is not
/// finite. The result keeps the direction of the bounds (b < a gives the negative of the
/// integral from b to a) and is exactly 0 for a = b. Never fails.
Area integrate_area(const Curve& f, double a, double b,
                    std::size_t budget = AREA_EVALUATION_BUDGET);

/// The signed area from a to b and the area of |f| over the sorted bounds, as integrate_area
/// and integrate_abs_area give them, with f's panels found once for both.
struct SignedAndAbsoluteArea {
    Area signed_area;
    Area abs_area;  ///< its evaluations include those of the signed area
};
SignedAndAbsoluteArea integrate_areas(const Curve& f, double a, double b,
                                      std::size_t budget = AREA_EVALUATION_BUDGET);

/// The integral of |f| over the sorted bounds, with breakpoints at the zeros of f as well.
Area integrate_abs_area(const Curve& f, double a, double b,
                        std::size_t budget = AREA_EVALUATION_BUDGET);

}  // namespace quadrix
