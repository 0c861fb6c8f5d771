// SPDX-License-Identifier: GPL-3.0-or-later

#include "numeric/curve_ops.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "numeric/point_analysis.hpp"

namespace quadrix {

namespace {

inline Evaluation subtract(const Evaluation& a, const Evaluation& b) {
    if (!a.ok()) return a;
    if (!b.ok()) return b;
    return Evaluation{a.value - b.value, {}};
}

}  // namespace

Evaluation DifferenceCurve::eval(double x) const noexcept {
    const Evaluation a = a_.eval(x);
    if (!a.ok()) return a;
    return subtract(a, b_.eval(x));
}

namespace {

// a - b at every point, a block of Block points at a time. An array of evaluations starts zeroed,
// so small requests (the nodes of a panel's two halves) get a small one.
template <std::size_t Block>
void subtract_in_blocks(const Curve& a, const Curve& b, std::span<const double> xs,
                        std::span<Evaluation> out) {
    std::array<Evaluation, Block> b_values;
    for (std::size_t start = 0; start < xs.size(); start += Block) {
        const std::size_t count = std::min(Block, xs.size() - start);
        const std::span<const double> block = xs.subspan(start, count);
        const std::span<Evaluation> a_values = out.subspan(start, count);
        a.eval_many(block, a_values);
        b.eval_many(block, std::span<Evaluation>(b_values.data(), count));
        for (std::size_t i = 0; i < count; ++i) {
            a_values[i] = subtract(a_values[i], b_values[i]);
        }
    }
}

constexpr std::size_t SMALL_BLOCK = 64;

}  // namespace

void DifferenceCurve::eval_many(std::span<const double> xs,
                                std::span<Evaluation> out) const noexcept {
    if (xs.size() <= SMALL_BLOCK) {
        subtract_in_blocks<SMALL_BLOCK>(a_, b_, xs, out);
    } else {
        subtract_in_blocks<EVALUATION_BLOCK>(a_, b_, xs, out);
    }
}

bool DifferenceCurve::derivative_many(std::size_t k, std::span<const double> xs,
                                      std::span<Evaluation> out) const {
    std::array<Evaluation, SMALL_BLOCK> b_values;
    for (std::size_t start = 0; start < xs.size(); start += SMALL_BLOCK) {
        const std::size_t count = std::min(SMALL_BLOCK, xs.size() - start);
        const std::span<const double> block = xs.subspan(start, count);
        const std::span<Evaluation> a_values = out.subspan(start, count);
        if (!a_.derivative_many(k, block, a_values)) return false;
        if (!b_.derivative_many(k, block, std::span<Evaluation>(b_values.data(), count)))
            return false;
        for (std::size_t i = 0; i < count; ++i)
            a_values[i] = subtract(a_values[i], b_values[i]);
    }
    return true;
}

void DifferenceCurve::piece_state(double x, std::vector<std::int64_t>& state) const {
    a_.piece_state(x, state);
    b_.piece_state(x, state);
}

void DifferenceCurve::kinks(double lo, double hi, std::vector<double>& out) const {
    a_.kinks(lo, hi, out);
    b_.kinks(lo, hi, out);
}

void AbsCurve::kinks(double lo, double hi, std::vector<double>& out) const {
    f_.kinks(lo, hi, out);
}

void AbsCurve::piece_state(double x, std::vector<std::int64_t>& state) const {
    f_.piece_state(x, state);
    const Evaluation r = f_.eval(x);
    const double v = r.value;
    state.push_back(!r.ok() ? 3 : v > 0.0 ? 1 : v < 0.0 ? -1 : v == 0.0 ? 0 : 2);
}

Evaluation AbsCurve::eval(double x) const noexcept {
    Evaluation r = f_.eval(x);
    if (r.ok()) r.value = std::fabs(r.value);
    return r;
}

void AbsCurve::eval_many(std::span<const double> xs, std::span<Evaluation> out) const noexcept {
    f_.eval_many(xs, out);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (out[i].ok()) out[i].value = std::fabs(out[i].value);
    }
}

Evaluation SlopeCurve::eval(double x) const noexcept {
    return derivative_of(fn_, x, h_);
}

void SlopeCurve::eval_many(std::span<const double> xs, std::span<Evaluation> out) const noexcept {
    std::array<double, EVALUATION_BLOCK> above;
    std::array<double, EVALUATION_BLOCK> below;
    std::array<Evaluation, EVALUATION_BLOCK> below_values;
    const double twice_h = 2.0 * h_;
    for (std::size_t start = 0; start < xs.size(); start += EVALUATION_BLOCK) {
        const std::size_t count = std::min(EVALUATION_BLOCK, xs.size() - start);
        for (std::size_t i = 0; i < count; ++i) {
            above[i] = xs[start + i] + h_;
            below[i] = xs[start + i] - h_;
        }
        const std::span<Evaluation> above_values = out.subspan(start, count);
        fn_.eval_many(std::span<const double>(above.data(), count), above_values);
        fn_.eval_many(std::span<const double>(below.data(), count),
                      std::span<Evaluation>(below_values.data(), count));
        for (std::size_t i = 0; i < count; ++i) {
            Evaluation& r = above_values[i];
            r = subtract(r, below_values[i]);
            if (r.ok()) r.value /= twice_h;
        }
    }
}

}  // namespace quadrix
