#pragma once

#include <span>

#include "expr/curve.hpp"

namespace quadrix {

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
