// SPDX-License-Identifier: GPL-3.0-or-later

// Taylor arithmetic over one point or a block of points: the evaluator behind taylor_eval and
// taylor_eval_many. Included by taylor.cpp, and by taylor_avx2.cpp with QUADRIX_TAYLOR_AVX2
// defined, where everything below the includes is built for AVX2. Each file gets a copy of its
// own (an anonymous namespace), so that no function built for AVX2 can stand in for the
// baseline one on a CPU without it.

#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "expr/evaluation_error.hpp"
#include "expr/math_functions.hpp"
#include "expr/program.hpp"
#include "expr/rpow.hpp"
#include "expr/taylor.hpp"

namespace quadrix {

/// The block evaluator below built for AVX2 (in taylor_avx2.cpp); only for CPUs that have it.
void taylor_blocks_avx2(const Program& program, const double* xs, const Evaluation* values,
                        std::size_t count, TaylorEvaluation* out);

}  // namespace quadrix

#if defined(QUADRIX_TAYLOR_AVX2)
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace quadrix {
namespace {

constexpr std::size_t N = TAYLOR_ORDER + 1;

// The series arithmetic below is written once, for a type V of "lanes": a double, for one
// point, or Lanes, for LANES points side by side. Every operation on Lanes is the same IEEE
// operation on each lane (there is no fused multiply-add), so a point gets the same bits
// whichever way it is worked out.
//
// Lanes is several vectors of four, one AVX register each, rather than one long vector: the
// recurrences are chains of dependent additions and divisions, and independent chains side by
// side keep the processor busy while each waits; four chains measured faster than one or two.
// (A GCC vector of eight doubles would do the same arithmetic, but GCC moves its halves
// through memory.)
using Quad = double __attribute__((vector_size(4 * sizeof(double))));
constexpr std::size_t QUADS = 4;
constexpr std::size_t LANES = 4 * QUADS;

struct Lanes {
    Quad q[QUADS];
};

// Lanes are taken by reference: passed by value, a struct of AVX vectors would travel
// differently in the baseline build and the AVX2 one.
inline Lanes operator+(const Lanes& a, const Lanes& b) {
    Lanes r;
    for (std::size_t i = 0; i < QUADS; ++i)
        r.q[i] = a.q[i] + b.q[i];
    return r;
}
inline Lanes operator-(const Lanes& a, const Lanes& b) {
    Lanes r;
    for (std::size_t i = 0; i < QUADS; ++i)
        r.q[i] = a.q[i] - b.q[i];
    return r;
}
inline Lanes operator*(const Lanes& a, const Lanes& b) {
    Lanes r;
    for (std::size_t i = 0; i < QUADS; ++i)
        r.q[i] = a.q[i] * b.q[i];
    return r;
}
inline Lanes operator/(const Lanes& a, const Lanes& b) {
    Lanes r;
    for (std::size_t i = 0; i < QUADS; ++i)
        r.q[i] = a.q[i] / b.q[i];
    return r;
}
inline Lanes operator*(double s, const Lanes& b) {
    Lanes r;
    for (std::size_t i = 0; i < QUADS; ++i)
        r.q[i] = s * b.q[i];
    return r;
}
inline Lanes operator*(const Lanes& a, double s) {
    Lanes r;
    for (std::size_t i = 0; i < QUADS; ++i)
        r.q[i] = a.q[i] * s;
    return r;
}
inline Lanes operator/(const Lanes& a, double s) {
    Lanes r;
    for (std::size_t i = 0; i < QUADS; ++i)
        r.q[i] = a.q[i] / s;
    return r;
}
inline Lanes operator+(const Lanes& a, double s) {
    Lanes r;
    for (std::size_t i = 0; i < QUADS; ++i)
        r.q[i] = a.q[i] + s;
    return r;
}
template <class T>
Lanes& operator+=(Lanes& a, const T& b) {
    return a = a + b;
}
template <class T>
Lanes& operator-=(Lanes& a, const T& b) {
    return a = a - b;
}
template <class T>
Lanes& operator*=(Lanes& a, const T& b) {
    return a = a * b;
}

// Points per block in bulk: two groups of lanes, so that the block's stack stays in the
// first-level cache; longer blocks measured no faster.
constexpr std::size_t BLOCK = 32;
constexpr std::size_t GROUPS = BLOCK / LANES;

template <class V>
constexpr std::size_t WIDTH = sizeof(V) / sizeof(double);

inline double lane(double v, std::size_t) {
    return v;
}
inline double lane(const Lanes& v, std::size_t l) {
    return v.q[l / 4][l % 4];
}
inline void set_lane(double& v, std::size_t, double value) {
    v = value;
}
inline void set_lane(Lanes& v, std::size_t l, double value) {
    v.q[l / 4][l % 4] = value;
}

template <class V>
V splat(double value) {
    if constexpr (WIDTH<V> == 1) {
        return value;
    } else {
        V v;
        for (Quad& q : v.q)
            q = Quad{value, value, value, value};
        return v;
    }
}

// g applied to each lane of v.
template <class V, class G>
V map_lanes(const V& v, G g) {
    V r{};
    for (std::size_t l = 0; l < WIDTH<V>; ++l)
        set_lane(r, l, g(lane(v, l)));
    return r;
}

// A truncated Taylor series in each lane: c[k] is the k-th coefficient. Aligned to the size of
// its lanes, since code built for AVX2 loads them with aligned instructions while the baseline
// build would align them to 16 bytes only.
template <class V>
struct alignas(sizeof(V)) Series {
    V c[N];
};

template <class V>
Series<double> series_lane(const Series<V>& s, std::size_t l) {
    Series<double> r;
    for (std::size_t k = 0; k < N; ++k)
        r.c[k] = lane(s.c[k], l);
    return r;
}

template <class V>
void set_series_lane(Series<V>& s, std::size_t l, const Series<double>& value) {
    for (std::size_t k = 0; k < N; ++k)
        set_lane(s.c[k], l, value.c[k]);
}

// Why a derivative does not exist where the value does.
inline Fault not_smooth(Fn fn) {
    return fault_of(FaultCode::Domain, fn);
}

// The operations below write their result into r, which must not be one of their arguments
// unless said otherwise: results go to a free level of the stack, so nothing is copied back.

// r = v, a constant.
template <class V>
void set_constant(Series<V>& r, const V& v) {
    r.c[0] = v;
    for (std::size_t k = 1; k < N; ++k)
        r.c[k] = splat<V>(0.0);
}

// r = x, the variable.
template <class V>
void set_variable(Series<V>& r, const V& x) {
    set_constant(r, x);
    r.c[1] = splat<V>(1.0);
}

// a = a + b, in place.
template <class V>
void add_to(Series<V>& a, const Series<V>& b) {
    for (std::size_t k = 0; k < N; ++k)
        a.c[k] += b.c[k];
}

// a = a - b, in place.
template <class V>
void subtract_from(Series<V>& a, const Series<V>& b) {
    for (std::size_t k = 0; k < N; ++k)
        a.c[k] -= b.c[k];
}

// b = a - b, in place.
template <class V>
void subtract_into(const Series<V>& a, Series<V>& b) {
    for (std::size_t k = 0; k < N; ++k)
        b.c[k] = a.c[k] - b.c[k];
}

// a = f a, in place; F is V, for a factor of each lane's own, or double, for one for all.
template <class V, class F>
void scale(Series<V>& a, const F& f) {
    for (V& v : a.c)
        v *= f;
}

// a = a + d, in place.
template <class V, class D>
void shift(Series<V>& a, const D& d) {
    a.c[0] += d;
}

// (a b)_k = sum_{j=0..k} a_j b_{k-j}
template <class V>
void multiply(const Series<V>& a, const Series<V>& b, Series<V>& r) {
    for (std::size_t k = 0; k < N; ++k) {
        V sum = splat<V>(0.0);
        for (std::size_t j = 0; j <= k; ++j)
            sum += a.c[j] * b.c[k - j];
        r.c[k] = sum;
    }
}

// c = a / b:  c_k = (a_k - sum_{j=1..k} b_j c_{k-j}) / b_0
template <class V>
void divide(const Series<V>& a, const Series<V>& b, Series<V>& r) {
    for (std::size_t k = 0; k < N; ++k) {
        V sum = a.c[k];
        for (std::size_t j = 1; j <= k; ++j)
            sum -= b.c[j] * r.c[k - j];
        r.c[k] = sum / b.c[0];
    }
}

// c = g(a) from g' (a): c_0 = value, c_k = (1/k) sum_{j=1..k} j a_j w_{k-j}, where w = g'(a) as
// a series. Every function below whose derivative is simpler than itself goes through this.
template <class V>
void integrate_chain(const V& value, const Series<V>& a, const Series<V>& w, Series<V>& r) {
    r.c[0] = value;
    for (std::size_t k = 1; k < N; ++k) {
        V sum = splat<V>(0.0);
        for (std::size_t j = 1; j <= k; ++j)
            sum += static_cast<double>(j) * a.c[j] * w.c[k - j];
        r.c[k] = sum / static_cast<double>(k);
    }
}

// c = exp(a):  c_0 = e^{a_0},  c_k = (1/k) sum_{j=1..k} j a_j c_{k-j}
template <class V>
void exp_of(const Series<V>& a, const V& value, Series<V>& r) {
    r.c[0] = value;
    for (std::size_t k = 1; k < N; ++k) {
        V sum = splat<V>(0.0);
        for (std::size_t j = 1; j <= k; ++j)
            sum += static_cast<double>(j) * a.c[j] * r.c[k - j];
        r.c[k] = sum / static_cast<double>(k);
    }
}

// c = ln(a):  c_k = (a_k - (1/k) sum_{j=1..k-1} j c_j a_{k-j}) / a_0
template <class V>
void log_of(const Series<V>& a, const V& value, Series<V>& r) {
    r.c[0] = value;
    for (std::size_t k = 1; k < N; ++k) {
        V sum = splat<V>(0.0);
        for (std::size_t j = 1; j < k; ++j)
            sum += static_cast<double>(j) * r.c[j] * a.c[k - j];
        r.c[k] = (a.c[k] - sum / static_cast<double>(k)) / a.c[0];
    }
}

// s = sin(a), c = cos(a):  s_k = (1/k) sum j a_j c_{k-j},  c_k = -(1/k) sum j a_j s_{k-j};
// sinh and cosh the same with a plus sign (sign = +1).
template <class V>
void sin_cos_of(const Series<V>& a, const V& s0, const V& c0, double sign, Series<V>& s,
                Series<V>& c) {
    s.c[0] = s0;
    c.c[0] = c0;
    for (std::size_t k = 1; k < N; ++k) {
        V ss = splat<V>(0.0);
        V cs = splat<V>(0.0);
        for (std::size_t j = 1; j <= k; ++j) {
            ss += static_cast<double>(j) * a.c[j] * c.c[k - j];
            cs += static_cast<double>(j) * a.c[j] * s.c[k - j];
        }
        s.c[k] = ss / static_cast<double>(k);
        c.c[k] = sign * cs / static_cast<double>(k);
    }
}

// c = sqrt(a):  c_k = (a_k - sum_{j=1..k-1} c_j c_{k-j}) / (2 c_0)
template <class V>
void sqrt_of(const Series<V>& a, const V& value, Series<V>& r) {
    r.c[0] = value;
    for (std::size_t k = 1; k < N; ++k) {
        V sum = a.c[k];
        for (std::size_t j = 1; j < k; ++j)
            sum -= r.c[j] * r.c[k - j];
        r.c[k] = sum / (2.0 * value);
    }
}

// c = a^p for a_0 != 0:  c_k = 1/(k a_0) sum_{j=1..k} ((p+1) j - k) a_j c_{k-j}
template <class V>
void power_of(const Series<V>& a, double p, const V& value, Series<V>& r) {
    r.c[0] = value;
    for (std::size_t k = 1; k < N; ++k) {
        V sum = splat<V>(0.0);
        for (std::size_t j = 1; j <= k; ++j)
            sum +=
                ((p + 1.0) * static_cast<double>(j) - static_cast<double>(k)) * a.c[j] * r.c[k - j];
        r.c[k] = sum / (static_cast<double>(k) * a.c[0]);
    }
}

// a^n for a whole n >= 0 by repeated squaring: exact in the series, also where a_0 = 0. r may
// be a.
template <class V>
void whole_power_of(const Series<V>& a, long long n, Series<V>& r) {
    Series<V> room[3];
    Series<V>* result = &room[0];
    Series<V>* base = &room[1];
    Series<V>* spare = &room[2];
    set_constant(*result, splat<V>(1.0));
    *base = a;
    while (n > 0) {
        if (n & 1) {
            multiply(*result, *base, *spare);
            std::swap(result, spare);
        }
        n >>= 1;
        if (n > 0) {
            multiply(*base, *base, *spare);
            std::swap(base, spare);
        }
    }
    r = *result;
}

// Whether p is a power that whole_power_of works out.
inline bool whole_exponent(double p) {
    return p == std::trunc(p) && p >= 0.0 && p <= 64.0;
}

// The power a^p whose value (found by the evaluator's own rules, odd roots included) is
// `value`: the series of |a|^p, with the value's sign. Where p is not whole, a_0 must not be 0.
// r may be a.
template <class V>
void real_power(const Series<V>& a, double p, const V& value, Series<V>& r) {
    if (whole_exponent(p)) {
        whole_power_of(a, static_cast<long long>(p), r);
        r.c[0] = value;
        return;
    }
    Series<V> magnitude = a;
    scale(magnitude, map_lanes(a.c[0], [](double v) { return v < 0.0 ? -1.0 : 1.0; }));
    power_of(magnitude, p, map_lanes(value, [](double v) { return std::fabs(v); }), r);
    scale(r, map_lanes(value, [](double v) { return v < 0.0 ? -1.0 : 1.0; }));
}

// 1 / sqrt(s) as a series. r may be s.
template <class V>
void inverse_sqrt(const Series<V>& s, Series<V>& r) {
    Series<V> root, one;
    sqrt_of(s, map_lanes(s.c[0], [](double v) { return std::sqrt(v); }), root);
    set_constant(one, splat<V>(1.0));
    divide(one, root, r);
}

// 1 - a^2, the derivative of asin and acos squared, and its relatives.
template <class V>
void one_minus_square(const Series<V>& a, Series<V>& r) {
    Series<V> square;
    multiply(a, a, square);
    set_constant(r, splat<V>(1.0));
    subtract_from(r, square);
}

// a^2 + d.
template <class V>
void square_plus(const Series<V>& a, double d, Series<V>& r) {
    multiply(a, a, r);
    shift(r, d);
}

// sin(a)/a where a_0 = 0: sum (-1)^n u^{2n} / (2n+1)!, composed with a.
template <class V>
void sinc_at_zero(const Series<V>& a, Series<V>& r) {
    Series<V> square, power, next;
    multiply(a, a, square);
    set_constant(r, splat<V>(1.0));
    set_constant(power, splat<V>(1.0));
    double factorial = 1.0;
    for (std::size_t n = 1; 2 * n < N; ++n) {
        multiply(power, square, next);
        power = next;
        factorial *= static_cast<double>((2 * n) * (2 * n + 1));
        Series<V> term = power;
        scale(term, (n % 2 == 1 ? -1.0 : 1.0) / factorial);
        add_to(r, term);
    }
}

// sin(a)/a where a_0 != 0.
template <class V>
void sinc_away_from_zero(const Series<V>& a, Series<V>& r) {
    Series<V> s, c;
    sin_cos_of(a, map_lanes(a.c[0], [](double v) { return std::sin(v); }),
               map_lanes(a.c[0], [](double v) { return std::cos(v); }), -1.0, s, c);
    divide(s, a, r);
}

inline bool compare(CmpKind kind, double a, double b) {
    switch (kind) {
        case CmpKind::Lt:
            return a < b;
        case CmpKind::Le:
            return a <= b;
        case CmpKind::Gt:
            return a > b;
        case CmpKind::Ge:
            return a >= b;
        case CmpKind::Eq:
            return a == b;
        case CmpKind::Ne:
            return a != b;
    }
    return false;
}

// Room for a run: the levels of the stack and one spare level, `groups` series each.
template <class V>
struct Scratch {
    std::vector<Series<V>> series;
    std::vector<Series<V>*> levels;

    void reserve(std::size_t depth, std::size_t groups) {
        if (series.size() < (depth + 1) * groups) series.resize((depth + 1) * groups);
        if (levels.size() < depth) levels.resize(depth);
    }
};

// Runs the program in Taylor arithmetic. With V = double it works out one point and stops at
// its first failure; with V = Lanes it works out a block of up to BLOCK points, groups of
// LANES side by side, one instruction at a time over all of them, and records the first
// failure of each point. A failed point's later values are garbage and ignored, so the recorded
// failure is the one the single point reports.
//
// Each level of the stack is `groups` series of V. An instruction that makes a new series
// writes it to the spare level and puts that level in place of its operand's, which becomes the
// spare: nothing is copied. Only the instructions whose series arithmetic depends on each
// point's own value (sinc at zero, a power with a constant exponent) fall back to the points
// one by one, through the same functions on doubles. Programs with jumps (comparison chains
// that skip code point by point) run one point at a time.
template <class V>
class Machine {
  public:
    static constexpr std::size_t W = WIDTH<V>;
    static constexpr bool SINGLE = W == 1;
    using S = Series<V>;

    Machine(const Program& program, const double* xs, std::size_t groups, Fault* faults)
        : program_(program), xs_(xs), groups_(groups), faults_(faults) {}

    // The result's level, or nullptr when every point failed. The scratch must have room for
    // the program's depth and the groups.
    const S* run(Scratch<V>& scratch) {
        levels_ = scratch.levels.data();
        for (std::size_t d = 0; d < program_.max_depth; ++d)
            levels_[d] = scratch.series.data() + d * groups_;
        spare_ = scratch.series.data() + program_.max_depth * groups_;
        const std::vector<Instr>& code = program_.code;
        for (std::size_t pc = 0; pc < code.size(); ++pc) {
            if (!step(code[pc], pc)) return nullptr;
        }
        if (depth_ == 0) {
            fail_all(fault_of(FaultCode::Domain));
            return nullptr;
        }
        return top();
    }

    // r = b^e over group g. A constant exponent goes through real_power with each point's own
    // exponent, a road that differs from point to point: a group with one there goes point by
    // point.
    bool power_group(std::size_t g, const S& b, const S& e, S& r) {
        bool any_constant = false;
        for (std::size_t l = 0; l < W; ++l) {
            bool constant_exponent = true;
            for (std::size_t k = 1; k < N; ++k)
                constant_exponent &= lane(e.c[k], l) == 0.0;
            any_constant |= constant_exponent;
        }
        if (!any_constant) return varying_power(g, b, e, r);
        if constexpr (SINGLE) {
            return power_into(g, b, e.c[0], r);
        } else {
            for (std::size_t l = 0; l < W; ++l) {
                Series<double> one{};
                Machine<double> point(program_, xs_ + g * W + l, 1, faults_ + g * W + l);
                point.power_group(0, series_lane(b, l), series_lane(e, l), one);
                set_series_lane(r, l, one);
            }
            return true;
        }
    }

  private:
    S* top() const { return levels_[depth_ - 1]; }
    S* below() const { return levels_[depth_ - 2]; }
    S* push() { return levels_[depth_++]; }
    void drop() { --depth_; }

    // The spare level, for a new result.
    S* fresh() const { return spare_; }
    // The result in `out` takes the top's place.
    void replace_top(S* out) {
        spare_ = levels_[depth_ - 1];
        levels_[depth_ - 1] = out;
    }
    // The result in `out` takes the places of the top two.
    void replace_two(S* out) {
        spare_ = levels_[depth_ - 2];
        levels_[depth_ - 2] = out;
        drop();
    }

    V x(std::size_t g) const {
        V v;
        std::memcpy(&v, xs_ + g * W, sizeof v);
        return v;
    }

    // The point of lane l of group g fails with f, unless it failed before. Returns whether the
    // run goes on: one point stops at its first failure, a block goes on with its other points.
    bool fail(std::size_t g, std::size_t l, Fault f) {
        Fault& slot = faults_[g * W + l];
        if (!slot) slot = f;
        return !SINGLE;
    }

    bool fail_all(Fault f) {
        for (std::size_t g = 0; g < groups_; ++g) {
            for (std::size_t l = 0; l < W; ++l)
                fail(g, l, f);
        }
        return false;
    }

    // A value of each lane by `value(x, fault)`; a lane whose fault is set fails with it.
    template <class G>
    bool values_of(std::size_t g, const V& arguments, V& values, G value) {
        for (std::size_t l = 0; l < W; ++l) {
            Fault f;
            set_lane(values, l, value(lane(arguments, l), f));
            if (f && !fail(g, l, f)) return false;
        }
        return true;
    }

    // Every lane of group g where bad(lane's value) holds fails with f.
    template <class P>
    bool fail_where(std::size_t g, const V& values, P bad, Fault f) {
        for (std::size_t l = 0; l < W; ++l) {
            if (bad(lane(values, l)) && !fail(g, l, f)) return false;
        }
        return true;
    }

    bool divide_into(std::size_t g, const S& a, const S& b, S& r) {
        if (!fail_where(
                g, b.c[0], [](double v) { return v == 0.0; }, fault_of(FaultCode::DivisionByZero)))
            return false;
        divide(a, b, r);
        return true;
    }

    bool floor_divide_into(std::size_t g, const S& a, const S& b, bool remainder, S& r) {
        V q{}, rest{};
        for (std::size_t l = 0; l < W; ++l) {
            const double a0 = lane(a.c[0], l), b0 = lane(b.c[0], l);
            Fault f;
            set_lane(q, l, floor_divide(a0, b0, f));
            if (f && !fail(g, l, f)) return false;
            // a // b is constant between the points where a / b is whole; a % b = a - b (a // b).
            Fault h;
            set_lane(rest, l, remainder_of(a0, b0, h));
            if (h && !fail(g, l, h)) return false;
            if (lane(rest, l) == 0.0 && !fail(g, l, not_smooth(Fn::Floor))) return false;
        }
        if (!remainder) {
            set_constant(r, q);
        } else {
            S multiple = b;
            scale(multiple, q);
            r = a;
            subtract_from(r, multiple);
            r.c[0] = rest;
        }
        return true;
    }

    // r may be a.
    bool compare_into(std::size_t g, const S& a, const S& b, CmpKind kind, S& r) {
        V value{};
        for (std::size_t l = 0; l < W; ++l) {
            const double a0 = lane(a.c[0], l), b0 = lane(b.c[0], l);
            if (a0 == b0 && !fail(g, l, not_smooth(Fn::Sign))) return false;
            set_lane(value, l, compare(kind, a0, b0) ? 1.0 : 0.0);
        }
        set_constant(r, value);
        return true;
    }

    // base^exponent for an exponent that is the same at every point of the group.
    bool power_into(std::size_t g, const S& base, double exponent, S& r) {
        V value{};
        if (!values_of(g, base.c[0], value,
                       [exponent](double b, Fault& f) { return rpow_eval(b, exponent, f); }))
            return false;
        // 0 to a fractional power: the value is 0, the slope infinite or undefined.
        if (!whole_exponent(exponent) &&
            !fail_where(
                g, base.c[0], [](double v) { return v == 0.0; }, not_smooth(Fn::Rpow)))
            return false;
        real_power(base, exponent, value, r);
        return true;
    }

    // b^e for an exponent that varies: exp(e ln b), for a positive base only.
    bool varying_power(std::size_t g, const S& b, const S& e, S& r) {
        V value{};
        for (std::size_t l = 0; l < W; ++l) {
            Fault f;
            set_lane(value, l, rpow_eval(lane(b.c[0], l), lane(e.c[0], l), f));
            if (f && !fail(g, l, f)) return false;
        }
        if (!fail_where(
                g, b.c[0], [](double v) { return !(v > 0.0); }, not_smooth(Fn::Rpow)))
            return false;
        S log_base, product;
        log_of(b, map_lanes(b.c[0], [](double v) { return std::log(v); }), log_base);
        multiply(e, log_base, product);
        exp_of(product, value, r);
        return true;
    }

    bool log_base_into(std::size_t g, const S& a, const S& base, S& r) {
        V value{};
        for (std::size_t l = 0; l < W; ++l) {
            Fault f;
            set_lane(value, l, apply_log_base(lane(a.c[0], l), lane(base.c[0], l), f));
            if (f && !fail(g, l, f)) return false;
        }
        const auto ln = [](double v) { return std::log(v); };
        S log_a, log_base;
        log_of(a, map_lanes(a.c[0], ln), log_a);
        log_of(base, map_lanes(base.c[0], ln), log_base);
        divide(log_a, log_base, r);
        r.c[0] = value;
        return true;
    }

    bool square_into(std::size_t g, const S& a, S& r) {
        multiply(a, a, r);
        r.c[0] = a.c[0] * a.c[0];
        // Only the square of a finite number can overflow.
        for (std::size_t l = 0; l < W; ++l) {
            if (std::isinf(lane(r.c[0], l)) && !std::isinf(lane(a.c[0], l)) &&
                !fail(g, l, fault_of(FaultCode::Range, Fn::Rpow)))
                return false;
        }
        return true;
    }

    // A jump's value is constant on either side: its derivatives are 0, except at the jump.
    template <class P>
    bool jump(std::size_t g, const V& a0, P at_jump, const V& value, Fn fn, S& r) {
        if (!fail_where(g, a0, at_jump, not_smooth(fn))) return false;
        set_constant(r, value);
        return true;
    }

    bool call(std::size_t g, Fn fn, const S& a, S& r) {
        V value{};
        if (!values_of(g, a.c[0], value,
                       [fn](double v, Fault& f) { return apply_unary(fn, v, f); }))
            return false;
        const V a0 = a.c[0];
        // Where it succeeds, apply_unary's sin, cos, sinh, cosh and ln are the math library's,
        // so their value is not worked out twice (a point that failed is never read).
        const auto value_if = [&value, &a0](bool same, auto h) {
            return same ? value : map_lanes(a0, h);
        };
        const auto fails_where = [&](auto bad) { return fail_where(g, a0, bad, not_smooth(fn)); };
        S s, c, w, u, one;
        switch (fn) {
            case Fn::Sin:
            case Fn::Cos:
            case Fn::Tan:
            case Fn::Sec:
            case Fn::Csc:
            case Fn::Cot:
            case Fn::Sinh:
            case Fn::Cosh:
            case Fn::Tanh:
            case Fn::Sech:
            case Fn::Csch:
            case Fn::Coth: {
                const bool circular = fn == Fn::Sin || fn == Fn::Cos || fn == Fn::Tan ||
                                      fn == Fn::Sec || fn == Fn::Csc || fn == Fn::Cot;
                const bool sine = fn == Fn::Sin || fn == Fn::Sinh;
                const bool cosine = fn == Fn::Cos || fn == Fn::Cosh;
                const V s0 = circular ? value_if(sine, [](double v) { return std::sin(v); })
                                      : value_if(sine, [](double v) { return std::sinh(v); });
                const V c0 = circular ? value_if(cosine, [](double v) { return std::cos(v); })
                                      : value_if(cosine, [](double v) { return std::cosh(v); });
                sin_cos_of(a, s0, c0, circular ? -1.0 : 1.0, sine ? r : s, cosine ? r : c);
                set_constant(one, splat<V>(1.0));
                if (fn == Fn::Tan || fn == Fn::Tanh) divide(s, c, r);
                if (fn == Fn::Sec || fn == Fn::Sech) divide(one, c, r);
                if (fn == Fn::Csc || fn == Fn::Csch) divide(one, s, r);
                if (fn == Fn::Cot || fn == Fn::Coth) divide(c, s, r);
                break;
            }
            case Fn::Sinc: {
                std::size_t zeros = 0;
                for (std::size_t l = 0; l < W; ++l)
                    zeros += lane(a0, l) == 0.0;
                if (zeros == W) {
                    sinc_at_zero(a, r);
                } else if (zeros == 0) {
                    sinc_away_from_zero(a, r);
                } else {
                    for (std::size_t l = 0; l < W; ++l) {
                        const Series<double> point = series_lane(a, l);
                        Series<double> result;
                        if (point.c[0] == 0.0) {
                            sinc_at_zero(point, result);
                        } else {
                            sinc_away_from_zero(point, result);
                        }
                        set_series_lane(r, l, result);
                    }
                }
                break;
            }
            case Fn::Asin:
            case Fn::Acos:
                if (!fails_where([](double v) { return std::fabs(v) == 1.0; })) return false;
                one_minus_square(a, u);
                inverse_sqrt(u, w);
                if (fn == Fn::Acos) scale(w, -1.0);
                integrate_chain(value, a, w, r);
                break;
            case Fn::Atan:
            case Fn::Acot:
                square_plus(a, 1.0, u);
                set_constant(one, splat<V>(1.0));
                divide(one, u, w);
                if (fn == Fn::Acot) scale(w, -1.0);
                integrate_chain(value, a, w, r);
                break;
            case Fn::Asinh:
                square_plus(a, 1.0, u);
                inverse_sqrt(u, w);
                integrate_chain(value, a, w, r);
                break;
            case Fn::Acosh:
                if (!fails_where([](double v) { return v == 1.0; })) return false;
                square_plus(a, -1.0, u);
                inverse_sqrt(u, w);
                integrate_chain(value, a, w, r);
                break;
            case Fn::Atanh:
                one_minus_square(a, u);
                set_constant(one, splat<V>(1.0));
                divide(one, u, w);
                integrate_chain(value, a, w, r);
                break;
            case Fn::Acsc:
            case Fn::Asec: {
                // acsc a = asin(1/a), asec a = acos(1/a).
                S& b = s;
                set_constant(one, splat<V>(1.0));
                divide(one, a, b);
                if (!fail_where(
                        g, b.c[0], [](double v) { return std::fabs(v) == 1.0; }, not_smooth(fn)))
                    return false;
                one_minus_square(b, u);
                inverse_sqrt(u, w);
                if (fn == Fn::Asec) scale(w, -1.0);
                integrate_chain(value, b, w, r);
                break;
            }
            case Fn::Sqrt:
                if (!fails_where([](double v) { return v == 0.0; })) return false;
                sqrt_of(a, value, r);
                break;
            case Fn::Cbrt:
                if (!fails_where([](double v) { return v == 0.0; })) return false;
                real_power(a, 1.0 / 3.0, value, r);
                break;
            case Fn::Exp:
                exp_of(a, value, r);
                break;
            case Fn::Ln:
            case Fn::Log:
            case Fn::Log10:
            case Fn::Log2: {
                log_of(
                    a,
                    value_if(fn == Fn::Ln || fn == Fn::Log, [](double v) { return std::log(v); }),
                    r);
                const double base = fn == Fn::Log10  ? std::log(10.0)
                                    : fn == Fn::Log2 ? std::log(2.0)
                                                     : 1.0;
                scale(r, 1.0 / base);
                break;
            }
            case Fn::Abs:
                if (!fails_where([](double v) { return v == 0.0; })) return false;
                r = a;
                // Negated as everywhere else, as a product with -1.
                for (std::size_t l = 0; l < W; ++l) {
                    if (lane(a0, l) < 0.0) {
                        for (std::size_t k = 0; k < N; ++k)
                            set_lane(r.c[k], l, lane(a.c[k], l) * -1.0);
                    }
                }
                break;
            case Fn::Sign:
                if (!jump(
                        g, a0, [](double v) { return v == 0.0; }, value, fn, r))
                    return false;
                break;
            case Fn::Floor:
            case Fn::Ceil:
                if (!jump(
                        g, a0, [](double v) { return v == std::trunc(v); }, value, fn, r))
                    return false;
                break;
            default:
                set_constant(r, value);
                break;
        }
        r.c[0] = value;
        return true;
    }

    bool step(const Instr& in, std::size_t& pc) {
        const V c = splat<V>(in.value);
        const std::size_t groups = groups_;
        switch (in.op) {
            case Op::Const: {
                S* r = push();
                for (std::size_t g = 0; g < groups; ++g)
                    set_constant(r[g], c);
                return true;
            }
            case Op::X:
            case Op::XMulC: {
                S* r = push();
                for (std::size_t g = 0; g < groups; ++g) {
                    set_variable(r[g], x(g));
                    if (in.op == Op::XMulC) scale(r[g], in.value);
                }
                return true;
            }
            case Op::XPow:
            case Op::XPowMulC: {
                S* r = push();
                for (std::size_t g = 0; g < groups; ++g) {
                    S variable;
                    set_variable(variable, x(g));
                    whole_power_of(variable, in.arg, r[g]);
                    if (in.op == Op::XPowMulC) scale(r[g], in.value);
                }
                return true;
            }
            case Op::AddXPowMulC: {
                S* r = top();
                for (std::size_t g = 0; g < groups; ++g) {
                    S variable, power;
                    set_variable(variable, x(g));
                    whole_power_of(variable, in.arg, power);
                    scale(power, in.value);
                    add_to(r[g], power);
                }
                return true;
            }
            case Op::AddXMulC: {
                S* r = top();
                for (std::size_t g = 0; g < groups; ++g) {
                    S variable;
                    set_variable(variable, x(g));
                    scale(variable, in.value);
                    add_to(r[g], variable);
                }
                return true;
            }
            case Op::Neg: {
                S* r = top();
                for (std::size_t g = 0; g < groups; ++g)
                    scale(r[g], -1.0);
                return true;
            }
            case Op::ZeroFix: {
                S* r = top();
                for (std::size_t g = 0; g < groups; ++g)
                    r[g].c[0] += 0.0;
                return true;
            }
            case Op::Add:
            case Op::Sub: {
                const S* b = top();
                S* a = below();
                for (std::size_t g = 0; g < groups; ++g) {
                    if (in.op == Op::Add) {
                        add_to(a[g], b[g]);
                    } else {
                        subtract_from(a[g], b[g]);
                    }
                }
                drop();
                return true;
            }
            case Op::Mul: {
                const S* b = top();
                const S* a = below();
                S* out = fresh();
                for (std::size_t g = 0; g < groups; ++g)
                    multiply(a[g], b[g], out[g]);
                replace_two(out);
                return true;
            }
            case Op::Div:
            case Op::FloorDiv:
            case Op::Mod:
            case Op::LogBase:
            case Op::Rpow: {
                const S* b = top();
                const S* a = below();
                S* out = fresh();
                for (std::size_t g = 0; g < groups; ++g) {
                    bool going = true;
                    if (in.op == Op::Div) going = divide_into(g, a[g], b[g], out[g]);
                    if (in.op == Op::FloorDiv || in.op == Op::Mod)
                        going = floor_divide_into(g, a[g], b[g], in.op == Op::Mod, out[g]);
                    if (in.op == Op::LogBase) going = log_base_into(g, a[g], b[g], out[g]);
                    if (in.op == Op::Rpow) going = power_group(g, a[g], b[g], out[g]);
                    if (!going) return false;
                }
                replace_two(out);
                return true;
            }
            case Op::AddC:
            case Op::SubC:
            case Op::MulC:
            case Op::MulAddC: {
                S* r = top();
                for (std::size_t g = 0; g < groups; ++g) {
                    if (in.op == Op::AddC) shift(r[g], in.value);
                    if (in.op == Op::SubC) shift(r[g], -in.value);
                    if (in.op == Op::MulC || in.op == Op::MulAddC) scale(r[g], in.value);
                    if (in.op == Op::MulAddC) shift(r[g], in.value2);
                }
                return true;
            }
            case Op::RSubC: {
                S constant;
                set_constant(constant, c);
                S* r = top();
                for (std::size_t g = 0; g < groups; ++g)
                    subtract_into(constant, r[g]);
                return true;
            }
            case Op::DivC:
            case Op::RDivC:
            case Op::FloorDivC:
            case Op::ModC:
            case Op::RFloorDivC:
            case Op::RModC: {
                S constant;
                set_constant(constant, c);
                const S* a = top();
                S* out = fresh();
                for (std::size_t g = 0; g < groups; ++g) {
                    bool going = true;
                    if (in.op == Op::DivC) going = divide_into(g, a[g], constant, out[g]);
                    if (in.op == Op::RDivC) going = divide_into(g, constant, a[g], out[g]);
                    if (in.op == Op::FloorDivC || in.op == Op::ModC)
                        going = floor_divide_into(g, a[g], constant, in.op == Op::ModC, out[g]);
                    if (in.op == Op::RFloorDivC || in.op == Op::RModC)
                        going = floor_divide_into(g, constant, a[g], in.op == Op::RModC, out[g]);
                    if (!going) return false;
                }
                replace_top(out);
                return true;
            }
            case Op::AddX:
            case Op::SubX:
            case Op::RSubX: {
                S* r = top();
                for (std::size_t g = 0; g < groups; ++g) {
                    S variable;
                    set_variable(variable, x(g));
                    if (in.op == Op::AddX) add_to(r[g], variable);
                    if (in.op == Op::SubX) subtract_from(r[g], variable);
                    if (in.op == Op::RSubX) subtract_into(variable, r[g]);
                }
                return true;
            }
            case Op::MulX:
            case Op::DivX:
            case Op::RDivX: {
                const S* a = top();
                S* out = fresh();
                for (std::size_t g = 0; g < groups; ++g) {
                    S variable;
                    set_variable(variable, x(g));
                    if (in.op == Op::MulX) multiply(a[g], variable, out[g]);
                    if (in.op == Op::DivX && !divide_into(g, a[g], variable, out[g])) return false;
                    if (in.op == Op::RDivX && !divide_into(g, variable, a[g], out[g])) return false;
                }
                replace_top(out);
                return true;
            }
            case Op::Cmp: {
                const S* b = top();
                S* a = below();
                const auto kind = static_cast<CmpKind>(in.aux);
                for (std::size_t g = 0; g < groups; ++g) {
                    if (!compare_into(g, a[g], b[g], kind, a[g])) return false;
                }
                drop();
                return true;
            }
            case Op::CmpC: {
                S constant;
                set_constant(constant, c);
                S* r = top();
                const auto kind = static_cast<CmpKind>(in.aux);
                for (std::size_t g = 0; g < groups; ++g) {
                    if (!compare_into(g, r[g], constant, kind, r[g])) return false;
                }
                return true;
            }
            case Op::CmpJump: {
                // Only one point at a time: programs with jumps do not run in blocks.
                if constexpr (!SINGLE) return fail_all(fault_of(FaultCode::Domain));
                const S b = *top();
                drop();
                S& a = *top();
                const double a0 = lane(a.c[0], 0), b0 = lane(b.c[0], 0);
                if (a0 == b0) return fail(0, 0, not_smooth(Fn::Sign));
                if (!compare(static_cast<CmpKind>(in.aux), a0, b0)) {
                    set_constant(a, splat<V>(0.0));
                    pc += static_cast<std::size_t>(in.arg);
                } else {
                    a = b;
                }
                return true;
            }
            case Op::Call1:
            case Op::PowC:
            case Op::Square: {
                const S* a = top();
                S* out = fresh();
                for (std::size_t g = 0; g < groups; ++g) {
                    bool going = true;
                    if (in.op == Op::Call1) going = call(g, static_cast<Fn>(in.aux), a[g], out[g]);
                    if (in.op == Op::PowC) {
                        const PowerPlan& plan = program_.plans[static_cast<std::size_t>(in.arg)];
                        going = power_into(g, a[g], plan.exponent, out[g]);
                    }
                    if (in.op == Op::Square) going = square_into(g, a[g], out[g]);
                    if (!going) return false;
                }
                replace_top(out);
                return true;
            }
            case Op::Fail:
                return fail_all(fault_of_instr(in));
        }
        return fail_all(fault_of(FaultCode::Domain));
    }

    const Program& program_;
    const double* xs_;
    std::size_t groups_;
    Fault* faults_;
    S** levels_ = nullptr;
    S* spare_ = nullptr;
    std::size_t depth_ = 0;
};

// Gives a finished series f's value, and every NaN coefficient the same bits. A NaN's sign and
// payload come from whichever operand of an operation the compiler put first, which differs
// between the builds of the same recurrence for one point and for a group of lanes.
inline void finish(Taylor& series, double value) {
    series.c[0] = value;
    for (std::size_t k = 1; k < N; ++k) {
        if (std::isnan(series.c[k])) series.c[k] = std::numeric_limits<double>::quiet_NaN();
    }
}

// Blocks of points through the program in Taylor arithmetic, with the values f gives there:
// taylor_eval_many's work for count points.
inline void taylor_blocks(const Program& program, const double* xs, const Evaluation* values,
                          std::size_t count, TaylorEvaluation* out) {
    thread_local Scratch<Lanes> scratch;
    scratch.reserve(program.max_depth, GROUPS);
    for (std::size_t start = 0; start < count; start += BLOCK) {
        const std::size_t n = std::min(BLOCK, count - start);
        const std::size_t groups = (n + LANES - 1) / LANES;
        // The lanes past the last point repeat it, so that they compute nothing unusual.
        alignas(64) double block_xs[BLOCK];
        for (std::size_t i = 0; i < groups * LANES; ++i)
            block_xs[i] = xs[start + std::min(i, n - 1)];
        Fault faults[BLOCK] = {};
        const Series<Lanes>* r = Machine<Lanes>(program, block_xs, groups, faults).run(scratch);
        for (std::size_t i = 0; i < n; ++i) {
            const Evaluation& value = values[start + i];
            TaylorEvaluation& o = out[start + i];
            if (!value.ok() || faults[i] || r == nullptr) {
                o = {Taylor{}, value.ok() ? faults[i] : value.fault};
                continue;
            }
            const Series<Lanes>& group = r[i / LANES];
            for (std::size_t k = 0; k < N; ++k)
                o.series.c[k] = lane(group.c[k], i % LANES);
            finish(o.series, value.value);
            o.fault = Fault{};
        }
    }
}

}  // namespace
}  // namespace quadrix

#if defined(QUADRIX_TAYLOR_AVX2)
#pragma GCC pop_options
#endif
