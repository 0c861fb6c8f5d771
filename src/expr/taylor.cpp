// SPDX-License-Identifier: GPL-3.0-or-later

#include "expr/taylor.hpp"

#include <algorithm>
#include <cstring>

#include "expr/curve_function.hpp"
#include "expr/taylor_machine.hpp"
#include "expr/vector_state.hpp"

namespace quadrix {

namespace {

// The series of one point, with the value the evaluator found there.
TaylorEvaluation one_point(const Program& program, double x, const Evaluation& value) {
    // Where f fails, so do its derivatives, with f's own fault and at the very points the
    // evaluator finds it.
    if (!value.ok()) return {Taylor{}, value.fault};
    thread_local Scratch<double> scratch;
    scratch.reserve(program.max_depth, 1);
    Fault fault;
    const Series<double>* r = Machine<double>(program, &x, 1, &fault).run(scratch);
    if (fault || r == nullptr) return {Taylor{}, fault};
    TaylorEvaluation out{};
    std::memcpy(out.series.c.data(), r->c, sizeof r->c);
    finish(out.series, value.value);
    return out;
}

void taylor_many(const CurveFunction& f, std::span<const double> xs,
                 std::span<TaylorEvaluation> out, bool avx2) {
    const Program& program = f.program();
    // A few points (a root being narrowed asks for one at a time) go one by one: the bulk path
    // works sixteen lanes whatever the count, and gives the same bits.
    constexpr std::size_t FEW = 4;
    if (xs.size() <= FEW) {
        Evaluation few[FEW];
        f.eval_many(xs, std::span(few, xs.size()));
        for (std::size_t i = 0; i < xs.size(); ++i)
            out[i] = one_point(program, xs[i], few[i]);
        return;
    }
    // The values come first, in chunks, so that a long span needs no room of its length.
    constexpr std::size_t CHUNK = 1024;
    Evaluation values[CHUNK];
    for (std::size_t start = 0; start < xs.size(); start += CHUNK) {
        const std::size_t n = std::min(CHUNK, xs.size() - start);
        f.eval_many(xs.subspan(start, n), std::span(values, n));
        if (program.has_jumps) {
            // Comparison chains skip their later operands point by point.
            for (std::size_t i = 0; i < n; ++i)
                out[start + i] = one_point(program, xs[start + i], values[i]);
            continue;
        }
        // The math library's functions run slowly while the upper vector state is dirty, and
        // eval_many may have been the last to touch it.
        clear_upper_vector_state();
        if (avx2) {
            taylor_blocks_avx2(program, xs.data() + start, values, n, out.data() + start);
        } else {
            taylor_blocks(program, xs.data() + start, values, n, out.data() + start);
        }
    }
}

}  // namespace

double Taylor::derivative(std::size_t k) const {
    double factorial = 1.0;
    for (std::size_t j = 2; j <= k; ++j)
        factorial *= static_cast<double>(j);
    return c[k] * factorial;
}

TaylorEvaluation taylor_eval(const CurveFunction& f, double x) {
    return one_point(f.program(), x, f.eval(x));
}

void taylor_eval_many(const CurveFunction& f, std::span<const double> xs,
                      std::span<TaylorEvaluation> out) {
    taylor_many(f, xs, out, has_avx2());
}

namespace detail {

void taylor_eval_many_without_avx2(const CurveFunction& f, std::span<const double> xs,
                                   std::span<TaylorEvaluation> out) {
    taylor_many(f, xs, out, false);
}

}  // namespace detail

}  // namespace quadrix
