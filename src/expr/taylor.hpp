// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "expr/evaluation_error.hpp"

namespace quadrix {

class CurveFunction;

/// The highest derivative worked out alongside a value.
inline constexpr std::size_t TAYLOR_ORDER = 10;

/// A truncated Taylor series at a point: c[k] is the k-th derivative there divided by k!.
struct Taylor {
    std::array<double, TAYLOR_ORDER + 1> c{};

    /// The k-th derivative itself: c[k] times k!.
    double derivative(std::size_t k) const;
};

/// f and its derivatives at one point, or why there are none: where f fails they fail with
/// f's own fault; where f is defined but not smooth (at a jump of floor, a kink of abs, the tie
/// of a comparison, the zero of sqrt) the fault is FaultCode::Domain of the function at fault.
struct TaylorEvaluation {
    Taylor series;
    Fault fault;

    bool ok() const { return !fault; }
};

/// Evaluates f's compiled program at x in truncated Taylor arithmetic: every instruction works on
/// series of order TAYLOR_ORDER instead of numbers (Griewank and Walther, Evaluating
/// Derivatives, ch. 13), so each derivative comes to working precision, with no step size. A
/// derivative that is NaN is always the same NaN.
TaylorEvaluation taylor_eval(const CurveFunction& f, double x);

/// taylor_eval at every xs[i] into out[i] (out at least as long as xs): the same bits as point by
/// point, for many points at once.
void taylor_eval_many(const CurveFunction& f, std::span<const double> xs,
                      std::span<TaylorEvaluation> out);

namespace detail {
/// taylor_eval_many as it runs on a CPU without AVX2 (which it picks on such a CPU by itself):
/// the same results, for tests on any CPU.
void taylor_eval_many_without_avx2(const CurveFunction& f, std::span<const double> xs,
                                   std::span<TaylorEvaluation> out);
}  // namespace detail

}  // namespace quadrix
