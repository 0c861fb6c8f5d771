// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <span>
#include <utility>

#include "expr/curve.hpp"

namespace quadrix::testing_support {

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double INF = std::numeric_limits<double>::infinity();
inline constexpr double PI = 3.141592653589793;

inline Evaluation value(double v) {
    return Evaluation{v, {}};
}
inline Evaluation failure(FaultCode code = FaultCode::Domain) {
    return Evaluation{NaN, fault_of(code)};
}

/// A curve from a lambda, for values and failures no expression gives on cue.
class LambdaCurve final : public Curve {
  public:
    explicit LambdaCurve(std::function<Evaluation(double)> fn) : fn_(std::move(fn)) {}
    Evaluation eval(double x) const noexcept override { return fn_(x); }

  private:
    std::function<Evaluation(double)> fn_;
};

/// Only single evaluations, so that a bulk path can be checked against them.
class PointwiseCurve final : public Curve {
  public:
    explicit PointwiseCurve(const Curve& inner) : inner_(inner) {}
    Evaluation eval(double x) const noexcept override { return inner_.eval(x); }
    /// The inner curve's derivatives, asked for one point at a time as well.
    bool derivative_many(std::size_t k, std::span<const double> xs,
                         std::span<Evaluation> out) const override {
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (!inner_.derivative_many(k, xs.subspan(i, 1), out.subspan(i, 1))) return false;
        }
        return true;
    }

  private:
    const Curve& inner_;
};

/// Counts the points evaluated, whichever entry point is used.
class CountingCurve final : public Curve {
  public:
    explicit CountingCurve(const Curve& inner) : inner_(inner) {}
    Evaluation eval(double x) const noexcept override {
        ++count_;
        return inner_.eval(x);
    }
    void eval_many(std::span<const double> xs, std::span<Evaluation> out) const noexcept override {
        count_ += xs.size();
        inner_.eval_many(xs, out);
    }
    std::size_t count() const { return count_; }

  private:
    const Curve& inner_;
    mutable std::size_t count_ = 0;
};

}  // namespace quadrix::testing_support
