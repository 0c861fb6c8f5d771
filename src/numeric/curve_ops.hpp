// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "expr/curve.hpp"

namespace quadrix {

/// Points per block where bulk evaluation goes through scratch buffers on the stack: a few
/// kilobytes, so no call allocates and the buffers stay in the first-level cache.
inline constexpr std::size_t EVALUATION_BLOCK = 256;

/// out[i] = value_of(fn's evaluation at xs[i]) for every point, evaluated in bulk a block at a
/// time, so no buffer of evaluations as long as xs is needed.
template <class ValueOf>
void sample_values(const Curve& fn, std::span<const double> xs, double* out, ValueOf value_of) {
    std::array<Evaluation, EVALUATION_BLOCK> values;
    for (std::size_t start = 0; start < xs.size(); start += EVALUATION_BLOCK) {
        const std::size_t count = std::min(EVALUATION_BLOCK, xs.size() - start);
        fn.eval_many(xs.subspan(start, count), std::span<Evaluation>(values.data(), count));
        for (std::size_t i = 0; i < count; ++i)
            out[start + i] = value_of(values[i]);
    }
}

// The adapters below hold references to the curves they are built from and copy nothing: each
// must not outlive the curves it refers to. They are meant to be built on the stack for the
// length of one computation.

/// a(x) - b(x), evaluating a before b. Fails where either curve fails, with a's failure first.
class DifferenceCurve final : public Curve {
  public:
    DifferenceCurve(const Curve& a, const Curve& b) : a_(a), b_(b) {}

    Evaluation eval(double x) const noexcept override;
    /// Samples both curves in bulk, then subtracts.
    void eval_many(std::span<const double> xs, std::span<Evaluation> out) const noexcept override;
    /// a's pieces, then b's.
    void piece_state(double x, std::vector<std::int64_t>& state) const override;
    void kinks(double lo, double hi, std::vector<double>& out) const override;
    /// a's derivative less b's, where both curves give derivatives of order k.
    bool derivative_many(std::size_t k, std::span<const double> xs,
                         std::span<Evaluation> out) const override;
    bool rounding_may_be_directed() const override {
        return a_.rounding_may_be_directed() && b_.rounding_may_be_directed();
    }

  private:
    const Curve& a_;
    const Curve& b_;
};

/// |f(x)|, failing where f fails. NaN stays NaN and both infinities become +inf.
class AbsCurve final : public Curve {
  public:
    explicit AbsCurve(const Curve& f) : f_(f) {}

    Evaluation eval(double x) const noexcept override;
    void eval_many(std::span<const double> xs, std::span<Evaluation> out) const noexcept override;
    /// f's pieces, and the sign of f: |f| bends where f changes sign.
    void piece_state(double x, std::vector<std::int64_t>& state) const override;
    void kinks(double lo, double hi, std::vector<double>& out) const override;
    bool rounding_may_be_directed() const override { return f_.rounding_may_be_directed(); }

  private:
    const Curve& f_;
};

/// The central-difference slope (fn(x + h) - fn(x - h)) / (2h) of fn as a curve, with the same
/// value and failure as derivative_of(fn, x, h) at every x.
class SlopeCurve final : public Curve {
  public:
    SlopeCurve(const Curve& fn, double h) : fn_(fn), h_(h) {}

    Evaluation eval(double x) const noexcept override;
    /// Samples fn in bulk at every xs[i] + h and at every xs[i] - h.
    void eval_many(std::span<const double> xs, std::span<Evaluation> out) const noexcept override;

    double step() const { return h_; }

  private:
    const Curve& fn_;
    double h_;
};

}  // namespace quadrix
