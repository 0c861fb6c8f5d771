// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>
#include <span>
#include <string>

#include "expr/curve.hpp"
#include "expr/evaluation_error.hpp"
#include "expr/math_functions.hpp"

namespace quadrix {

struct Program;
struct PieceSwitches;

/// A compiled expression in one variable. Immutable and cheap to copy (copies share the
/// program); a call never parses or checks names again and touches no shared mutable state,
/// so one CurveFunction may be evaluated from anywhere, any number of times.
class CurveFunction final : public Curve {
  public:
    CurveFunction(std::shared_ptr<const Program> program, std::string text);

    /// The value at x, which may be infinite or NaN; throws EvaluationError on a failure.
    double operator()(double x) const;

    /// The value at x, or the failure, without throwing. For sampling loops, where failures
    /// are routine. A NaN value is a value, not a failure.
    Evaluation eval(double x) const noexcept override;

    /// Evaluates at every xs[i] into out[i] (out.size() must be at least xs.size()). Works
    /// through blocks of points one instruction at a time, which costs far less per point
    /// than single calls.
    void eval_many(std::span<const double> xs, std::span<Evaluation> out) const noexcept override;

    /// One entry for each floor, ceil, abs, sign, comparison, floor division and remainder in
    /// the program, from its argument at x (see Curve::piece_state).
    void piece_state(double x, std::vector<std::int64_t>& state) const override;

    /// taylor_eval_many at xs (see Curve::taylor_many).
    bool taylor_many(std::span<const double> xs, std::span<TaylorEvaluation> out) const override;
    bool rounding_may_be_directed() const override { return true; }

    /// The compiled program, for evaluators of other kinds (Taylor series).
    const Program& program() const { return *program_; }

    /// The normalized text the function was compiled from.
    const std::string& text() const { return text_; }

  private:
    std::shared_ptr<const Program> program_;
    std::shared_ptr<const PieceSwitches> switches_;
    std::string text_;
};

}  // namespace quadrix
