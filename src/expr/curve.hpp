// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "expr/math_functions.hpp"
#include "expr/taylor.hpp"

namespace quadrix {

/// Any real function of one real variable whose evaluation gives a value (possibly infinite
/// or NaN) or a failure: a compiled expression, an interpolated series, the difference of two
/// curves, a slope. Every numerical algorithm takes its functions through this interface, and
/// some call one from two threads at once (see TaskGroup): a curve's calls must not change
/// anything another call reads, or must guard it.
class Curve {
  public:
    virtual ~Curve() = default;

    /// The value at x, or why there is none. Never throws.
    virtual Evaluation eval(double x) const noexcept = 0;

    /// Evaluates at every xs[i] into out[i]; out.size() must be at least xs.size(). The
    /// default calls eval point by point; curves that can do better override it.
    virtual void eval_many(std::span<const double> xs, std::span<Evaluation> out) const noexcept {
        for (std::size_t i = 0; i < xs.size(); ++i)
            out[i] = eval(xs[i]);
    }

    /// Appends to `state` a few integers that stay the same wherever the curve is one smooth
    /// piece, and change where it may jump or bend: the whole part of a floor's argument, the
    /// sign of an abs's, the outcome of a comparison. Integrators put breakpoints where the
    /// state changes. The default appends nothing: the curve is smooth wherever it is defined.
    virtual void piece_state(double /*x*/, std::vector<std::int64_t>& /*state*/) const {}

    /// Appends the points strictly between lo and hi where the curve is known to bend while its
    /// piece state stays the same: the nodes of an interpolation. The default appends none.
    virtual void kinks(double /*lo*/, double /*hi*/, std::vector<double>& /*out*/) const {}

    /// The curve's Taylor series of order TAYLOR_ORDER at every xs[i] into out[i], and true; or
    /// false, with out untouched, for a curve that has no derivatives to give (the default).
    virtual bool taylor_many(std::span<const double> /*xs*/,
                             std::span<TaylorEvaluation> /*out*/) const {
        return false;
    }

    /// The derivative of order k (1 ... TAYLOR_ORDER) at every xs[i] into out[i], and true:
    /// it fails where the curve fails, with the curve's fault, and where the curve has no such
    /// derivative (a jump or a kink). False for a curve that cannot give derivatives of that
    /// order, and out is then not to be read. The default takes them from taylor_many.
    virtual bool derivative_many(std::size_t k, std::span<const double> xs,
                                 std::span<Evaluation> out) const;

    /// True when the curve may be evaluated with the rounding directed up or down: it keeps
    /// nothing from one evaluation to the next, so such evaluations change no later value, and
    /// the spread of their results shows how far the rounding of its own arithmetic moves it.
    /// The default is false.
    virtual bool rounding_may_be_directed() const { return false; }

  protected:
    Curve() = default;
    Curve(const Curve&) = default;
    Curve& operator=(const Curve&) = default;
};

}  // namespace quadrix
