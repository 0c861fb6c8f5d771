// SPDX-License-Identifier: GPL-3.0-or-later

#include "numeric/integral_orders.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <boost/math/quadrature/gauss.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>

#include "expr/vector_state.hpp"
#include "numeric/quadrature.hpp"
#include "numeric/task_group.hpp"

namespace quadrix {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t K = MAX_ORDER;
constexpr std::size_t NODES = 21;
constexpr std::size_t CENTRE = NODES / 2;
constexpr std::size_t LANES = 12;  // K rounded up to whole vectors

// The rule's estimate of its error on a piece must stay below this share of the integral of
// |kernel f| over it: a few units in the last place, so that hundreds of cells add
// up to well under 1e-12 of the largest value.
constexpr double RULE_TOLERANCE = 2e-14;
// Halvings of a cell before a piece goes to the area integrator: smooth cells settle at once,
// an oscillation a little too fast for one rule after two or three halvings.
constexpr int MAX_DEPTH = 6;
// What the area integrator may spend on each order of a piece: it is there for the few cells
// with an integrable singularity, not for a function too wild for the grid.
constexpr std::size_t HARD_PIECE_BUDGET = 10000;
// What the area integrator must vouch for before its value is carried on: the curve is drawn
// and compared, so a value it knows only roughly is left undefined instead.
constexpr double HARD_PIECE_TOLERANCE = 1e-9;
// Cells whose nodes are evaluated together: 252 points, one block of bulk evaluation.
constexpr std::size_t CELLS_PER_BLOCK = 12;
// Changes of piece state one series may split its cells at.
constexpr std::size_t MAX_SWITCHES = 4096;

// The 21-point Kronrod rule and its 10-point Gauss rule on [0, 1], with the kernel (1 - s)^j
// at every node s already in the weights. The tables come from Boost.Math.
struct CellRule {
    std::array<double, NODES> s{};
    std::array<double, NODES> weight{};  ///< Kronrod's
    // Padded to whole vectors of four with zero weights, which the sums ignore.
    std::array<std::array<double, LANES>, NODES> kernel{};
    std::array<std::array<double, LANES>, NODES> kronrod{};
    std::array<std::array<double, LANES>, NODES> gauss{};
};

const CellRule& cell_rule() {
    static const CellRule rule = [] {
        using boost::math::quadrature::gauss;
        using boost::math::quadrature::gauss_kronrod;
        const auto& kx = gauss_kronrod<double, NODES>::abscissa();
        const auto& kw = gauss_kronrod<double, NODES>::weights();
        const auto& gw = gauss<double, NODES / 2>::weights();
        std::array<double, NODES> node{};  // on [-1, 1]
        std::array<double, NODES> gauss_weight{};
        CellRule r;
        for (std::size_t j = 0; j <= CENTRE; ++j) {
            node[CENTRE + j] = kx[j];
            node[CENTRE - j] = -kx[j];
            r.weight[CENTRE + j] = r.weight[CENTRE - j] = 0.5 * kw[j];
        }
        // Gauss's nodes are every other one of Kronrod's, the centre among them when Gauss's
        // order is odd.
        constexpr std::size_t GAUSS_ORDER = NODES / 2;
        for (std::size_t j = GAUSS_ORDER % 2 == 1 ? 0 : 1; j <= CENTRE; j += 2) {
            gauss_weight[CENTRE + j] = gauss_weight[CENTRE - j] = 0.5 * gw[j / 2];
        }
        for (std::size_t i = 0; i < NODES; ++i) {
            r.s[i] = 0.5 + 0.5 * node[i];
            const double rest = 0.5 - 0.5 * node[i];  // 1 - s, without cancellation
            double power = 1.0;
            for (std::size_t k = 0; k < K; ++k) {
                r.kernel[i][k] = power;
                r.kronrod[i][k] = r.weight[i] * power;
                r.gauss[i][k] = gauss_weight[i] * power;
                power *= rest;
            }
        }
        return r;
    }();
    return rule;
}

// The rule's sums for every order, on [0, 1]; false when for any of them the error estimate is
// above RULE_TOLERANCE of the sum of |kernel f|. The estimate is QUADPACK's, from the gap
// between Gauss's and Kronrod's sums scaled by the spread of the values: the raw gap would
// mostly measure the rounding of the nodes' x near a zero of f.
// Node by node, all orders at once: the loops over the orders are the ones that vectorise, and
// each order's sums are added in node order whatever the vector width, to the same bits.
[[gnu::always_inline]] inline bool settle_body(const CellRule& rule, const Evaluation* values,
                                               IntegralOrders& sums) {
    std::array<double, LANES> kronrod{};
    std::array<double, LANES> gauss{};
    std::array<double, LANES> absolute{};
    for (std::size_t i = 0; i < NODES; ++i) {
        const double v = values[i].value;
        const double magnitude = std::fabs(v);
        for (std::size_t k = 0; k < LANES; ++k) {
            kronrod[k] += rule.kronrod[i][k] * v;
            gauss[k] += rule.gauss[i][k] * v;
            absolute[k] += rule.kronrod[i][k] * magnitude;
        }
    }
    std::array<double, LANES> spread{};
    for (std::size_t i = 0; i < NODES; ++i) {
        const double v = values[i].value;
        for (std::size_t k = 0; k < LANES; ++k)
            spread[k] += rule.weight[i] * std::fabs(rule.kernel[i][k] * v - kronrod[k]);
    }
    bool settled = true;
    for (std::size_t k = 0; k < K; ++k) {
        double error = std::fabs(kronrod[k] - gauss[k]);
        if (spread[k] > 0.0 && error > 0.0) {
            const double r = 200.0 * error / spread[k];
            error = spread[k] * std::min(1.0, r * std::sqrt(r));
        }
        settled &= error <= RULE_TOLERANCE * absolute[k];
    }
    std::copy_n(kronrod.begin(), K, sums.begin());
    return settled;
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] bool settle_avx2(const CellRule& rule, const Evaluation* values,
                                         IntegralOrders& sums) {
    return settle_body(rule, values, sums);
}
#endif

bool settle_baseline(const CellRule& rule, const Evaluation* values, IntegralOrders& sums) {
    return settle_body(rule, values, sums);
}

bool settle(const Evaluation* values, IntegralOrders& sums) {
    const CellRule& rule = cell_rule();
#if defined(__x86_64__)
    if (has_avx2()) return settle_avx2(rule, values, sums);
#endif
    return settle_baseline(rule, values, sums);
}

// f(t) (x1 - t)^(k-1) / (k-1)!: the integrand of order k's remainder over a cell ending at x1.
class KernelCurve final : public Curve {
  public:
    KernelCurve(const Curve& f, double x1, std::size_t k) : f_(f), x1_(x1), k_(k) {
        for (std::size_t j = 2; j < k; ++j)
            factorial_ *= static_cast<double>(j);
    }

    Evaluation eval(double t) const noexcept override {
        Evaluation e = f_.eval(t);
        if (e.ok()) e.value *= weight(t);
        return e;
    }

    void eval_many(std::span<const double> ts, std::span<Evaluation> out) const noexcept override {
        f_.eval_many(ts, out);
        for (std::size_t i = 0; i < ts.size(); ++i) {
            if (out[i].ok()) out[i].value *= weight(ts[i]);
        }
    }

    void piece_state(double t, std::vector<std::int64_t>& state) const override {
        f_.piece_state(t, state);
    }

  private:
    double weight(double t) const {
        return std::pow(x1_ - t, static_cast<double>(k_ - 1)) / factorial_;
    }

    const Curve& f_;
    double x1_;
    std::size_t k_;
    double factorial_ = 1.0;
};

using State = std::vector<std::int64_t>;

class Carrier {
  public:
    Carrier(const Curve& f, CarryAllowance& allowance) : f_(f), allowance_(allowance) {
        State at_zero;
        f_.piece_state(0.0, at_zero);
        stateful_ = !at_zero.empty();
    }

    bool stateful() const { return stateful_; }

    /// Changes of piece state split at so far.
    std::size_t switches() const { return switches_; }

    State state(double x) const {
        State s;
        if (stateful_) f_.piece_state(x, s);
        return s;
    }

    /// Carries `at` over the cell from x0 (state s0) to x1 (state s1). `values`, when given,
    /// are f at the cell's nodes.
    bool cell(IntegralOrders& at, double x0, const State& s0, double x1, const State& s1,
              const Evaluation* values) {
        if (s0 == s1) return piece(at, x0, x1, values, 0);
        // Split where the state changes: bisection ends at two adjacent doubles, `lo` the last
        // of the old state; the rule's nodes never touch a piece's ends, so the next piece may
        // start at lo itself.
        double start = x0;
        State start_state = s0;
        while (start_state != s1 && switches_ < MAX_SWITCHES) {
            double lo = start;
            double hi = x1;
            State hi_state = s1;
            while (true) {
                const double mid = 0.5 * lo + 0.5 * hi;
                if (mid == lo || mid == hi) break;
                State mid_state = state(mid);
                if (mid_state == start_state) {
                    lo = mid;
                } else {
                    hi = mid;
                    hi_state = std::move(mid_state);
                }
            }
            ++switches_;
            if (lo != start && !piece(at, start, lo, nullptr, 0)) return false;
            start = lo;
            start_state = std::move(hi_state);
        }
        return piece(at, start, x1, nullptr, 0);
    }

  private:
    bool piece(IntegralOrders& at, double x0, double x1, const Evaluation* values, int depth) {
        if (allowance_.pieces == 0) return false;
        --allowance_.pieces;
        const CellRule& rule = cell_rule();
        const double h = x1 - x0;
        std::array<Evaluation, NODES> own;
        if (values == nullptr) {
            std::array<double, NODES> ts;
            for (std::size_t i = 0; i < NODES; ++i)
                ts[i] = x0 + h * rule.s[i];
            f_.eval_many(ts, own);
            values = own.data();
        }
        // Where f fails or is not finite at a node, the integral from 0 stops being a number
        // there: a pole, an overflow, a stretch where f is undefined. (A single failing double
        // is never a node, and an integrable singularity shows as large finite values.)
        if (!std::isfinite(h)) return false;
        for (std::size_t i = 0; i < NODES; ++i) {
            if (!values[i].ok() || !std::isfinite(values[i].value)) return false;
        }
        const double mid = 0.5 * x0 + 0.5 * x1;
        // A piece a double or two wide (beside a jump) cannot be cut, and whatever its
        // remainder is, it is below the rounding of the point itself.
        const bool atomic = mid == x0 || mid == x1;
        IntegralOrders sums;
        if (settle(values, sums) || atomic) {
            shift(at, h, sums);
            return true;
        }
        if (depth == MAX_DEPTH) return hard_piece(at, x0, x1);
        return piece(at, x0, mid, nullptr, depth + 1) && piece(at, mid, x1, nullptr, depth + 1);
    }

    // Fk(x + h) = sum over j < k of F(k-j)(x) h^j / j!  +  h^k / (k-1)! * sums[k - 1], the
    // small terms first.
    static void shift(IntegralOrders& at, double h, const IntegralOrders& sums) {
        std::array<double, K> power{};  // h^j / j!
        power[0] = 1.0;
        for (std::size_t j = 1; j < K; ++j)
            power[j] = power[j - 1] * h / static_cast<double>(j);
        IntegralOrders next;
        for (std::size_t k = 0; k < K; ++k) {
            double sum = h * power[k] * sums[k];
            for (std::size_t j = k; j >= 1; --j)
                sum += at[k - j] * power[j];
            next[k] = at[k] + sum;
        }
        at = next;
    }

    // A piece the rule cannot settle: the area integrator takes each order's remainder, and
    // the integral is carried on only when it exists and the integrator vouches for it.
    bool hard_piece(IntegralOrders& at, double x0, double x1) {
        if (allowance_.hard_pieces == 0) return false;
        --allowance_.hard_pieces;
        const double h = x1 - x0;
        if (!std::isfinite(h)) return false;
        IntegralOrders sums;
        double power = 1.0;  // h^k / (k-1)!, which shift applies to the sums
        for (std::size_t k = 0; k < K; ++k) {
            power *= k == 0 ? h : h / static_cast<double>(k);
            const Area area = integrate_area(KernelCurve(f_, x1, k + 1), x0, x1, HARD_PIECE_BUDGET);
            if (area.diverges || !area.left_out.empty() ||
                !(area.error <= HARD_PIECE_TOLERANCE * std::fabs(area.value)) ||
                !std::isfinite(area.value))
                return false;
            sums[k] = power != 0.0 ? area.value / power : 0.0;
        }
        shift(at, h, sums);
        return true;
    }

    const Curve& f_;
    CarryAllowance& allowance_;
    bool stateful_ = false;
    std::size_t switches_ = 0;
};

// Carries the integrals from 0 along xs[first], xs[first + step], ... up to `count` points,
// writing each point's orders into rows. Once the integral stops existing, the rest is NaN.
void carry_along(Carrier& carrier, const Curve& f, std::span<const double> xs,
                 const IntegralOrders& constants,
                 const std::array<std::span<double>, MAX_ORDER>& rows, std::size_t first,
                 std::ptrdiff_t step, std::size_t count) {
    const CellRule& rule = cell_rule();
    IntegralOrders at = constants;
    double x_prev = 0.0;
    State s_prev = carrier.state(0.0);
    bool defined = true;
    std::array<double, CELLS_PER_BLOCK * NODES> ts;
    std::array<Evaluation, CELLS_PER_BLOCK * NODES> values;
    for (std::size_t done = 0; done < count;) {
        const std::size_t block = std::min(CELLS_PER_BLOCK, count - done);
        const auto index = [&](std::size_t j) {
            return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(first) +
                                            step * static_cast<std::ptrdiff_t>(done + j));
        };
        if (defined) {
            double x0 = x_prev;
            for (std::size_t c = 0; c < block; ++c) {
                const double x1 = xs[index(c)];
                const double h = x1 - x0;
                for (std::size_t i = 0; i < NODES; ++i)
                    ts[c * NODES + i] = x0 + h * rule.s[i];
                x0 = x1;
            }
            f.eval_many(std::span<const double>(ts.data(), block * NODES),
                        std::span<Evaluation>(values.data(), block * NODES));
        }
        for (std::size_t c = 0; c < block; ++c) {
            const std::size_t i = index(c);
            const double x1 = xs[i];
            if (defined) {
                State s1 = carrier.state(x1);
                defined = carrier.cell(at, x_prev, s_prev, x1, s1, values.data() + c * NODES);
                s_prev = std::move(s1);
                x_prev = x1;
            }
            for (std::size_t k = 0; k < K; ++k)
                rows[k][i] = defined ? at[k] : NaN;
        }
        done += block;
    }
}

}  // namespace

void integral_orders_on_grid(const Curve& f, std::span<const double> xs,
                             const IntegralOrders& constants,
                             const std::array<std::span<double>, MAX_ORDER>& rows) {
    const std::size_t n = xs.size();
    // The points right of 0 start at `right`, those left of it end before `zeros`.
    const auto right = static_cast<std::size_t>(
        std::partition_point(xs.begin(), xs.end(), [](double x) { return !(x > 0.0); }) -
        xs.begin());
    const auto zeros = static_cast<std::size_t>(
        std::partition_point(xs.begin(), xs.end(), [](double x) { return x < 0.0; }) - xs.begin());
    for (std::size_t i = zeros; i < right; ++i) {
        for (std::size_t k = 0; k < K; ++k)
            rows[k][i] = constants[k];
    }
    // The right side is carried first, then the left one with what the right one left of the
    // allowance. The left side is carried at the same time on a helper, with an allowance of
    // its own; if the two together stay within one allowance, the left side met no limit that
    // it would have met after the right one, and its values are the very same.
    CarryAllowance allowance;
    Carrier carrier(f, allowance);
    CarryAllowance left_allowance;
    std::size_t left_switches = 0;
    TaskGroup helper;  // after what its task uses, so that it waits before they go
    if (zeros > 0) {
        helper.run([&] {
            Carrier left(f, left_allowance);
            carry_along(left, f, xs, constants, rows, zeros - 1, -1, zeros);
            left_switches = left.switches();
        });
    }
    carry_along(carrier, f, xs, constants, rows, right, 1, n - right);
    helper.wait();
    const CarryAllowance full;
    const bool left_within =
        full.pieces - left_allowance.pieces <= allowance.pieces &&
        full.hard_pieces - left_allowance.hard_pieces <= allowance.hard_pieces &&
        carrier.switches() + left_switches < MAX_SWITCHES;
    if (zeros > 0 && !left_within)
        carry_along(carrier, f, xs, constants, rows, zeros - 1, -1, zeros);
}

bool carry_integral_orders(const Curve& f, double x0, double x1, IntegralOrders& at,
                           CarryAllowance& allowance) {
    Carrier carrier(f, allowance);
    return carrier.cell(at, x0, carrier.state(x0), x1, carrier.state(x1), nullptr);
}

}  // namespace quadrix
