// SPDX-License-Identifier: GPL-3.0-or-later

#include "numeric/quadrature.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <boost/math/quadrature/gauss.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <cmath>
#include <cfenv>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "numeric/curve_ops.hpp"
#include "numeric/roots.hpp"

namespace quadrix {

namespace {

constexpr double EPS = std::numeric_limits<double>::epsilon();

constexpr std::size_t RULE_POINTS = 21;
constexpr std::size_t RULE_CENTRE = 10;
// The first look at the integrand, for its breakpoints and the stretches where it fails.
constexpr std::size_t SCAN_INTERVALS = 256;
// Panels whose nodes one bulk call evaluates.
constexpr std::size_t BATCH_PANELS = 12;
// Panels the bounds start with, shared out over the smooth pieces by length: enough that a
// narrow peak is rarely missed, few enough that a smooth integrand needs a few hundred points.
constexpr double FIRST_PANELS = 8.0;
// Breakpoints one area may place, and looks at the integrand's state it may take to find them
// and the edges of failing stretches; a curve that jumps more often is left to the adaptivity.
constexpr std::size_t MAX_BREAKPOINTS = 4096;
constexpr std::size_t MAX_PROBES = 40000;
// Kinks that start panels of their own; an interpolation through more is left to the
// adaptivity beyond them.
constexpr std::size_t MAX_KINKS = 20000;
// A panel with no more doubles than this in it is worked out from f at every one of them.
constexpr std::size_t NARROW_DOUBLES = 64;

// Whether [lo, hi] holds at most NARROW_DOUBLES doubles after lo.
bool few_doubles(double lo, double hi) {
    // Doubles of one sign are ordered as their bits are; across 0 there are always many.
    if (!(lo < hi) || (lo < 0.0 && hi > 0.0)) return false;
    const auto order = [](double v) {
        const auto bits = std::bit_cast<std::int64_t>(std::fabs(v));
        return v < 0.0 ? -bits : bits;
    };
    return static_cast<std::uint64_t>(order(hi) - order(lo)) <= NARROW_DOUBLES;
}

// How deep a panel with failing nodes may be cut up around them.
constexpr int MAX_SPLIT_DEPTH = 48;
// A divergent integrand grows at least like 1/|x - c| near its pole; an integrable one more
// slowly. The growth is measured over decades of the distance, so an exponent a hair below 1
// (the slow divergence of 1/(x ln x)) or above (x^-0.999, integrable but beyond any double
// grid) is told apart only roughly.
constexpr double DIVERGENT_GROWTH = 0.995;

// The 21-point Kronrod rule and the 10-point Gauss rule it extends, nodes on [-1, 1] in
// ascending order. The tables come from Boost.Math.
struct Rule {
    std::array<double, RULE_POINTS> node{};
    std::array<double, RULE_POINTS> kronrod{};
    std::array<double, RULE_POINTS> gauss{};      ///< 0 at the nodes that only Kronrod's rule has
    std::array<double, RULE_POINTS> node_tail{};  ///< the true node less `node`
};

const Rule& rule() {
    static const Rule r = [] {
        using boost::math::quadrature::gauss;
        using boost::math::quadrature::gauss_kronrod;
        const auto& kx = gauss_kronrod<double, RULE_POINTS>::abscissa();
        const auto& kw = gauss_kronrod<double, RULE_POINTS>::weights();
        const auto& gw = gauss<double, RULE_POINTS / 2>::weights();
        const auto& long_kx = gauss_kronrod<long double, RULE_POINTS>::abscissa();
        Rule out;
        for (std::size_t k = 0; k <= RULE_CENTRE; ++k) {
            out.node[RULE_CENTRE + k] = kx[k];
            out.node[RULE_CENTRE - k] = -kx[k];
            const auto tail = static_cast<double>(long_kx[k] - static_cast<long double>(kx[k]));
            out.node_tail[RULE_CENTRE + k] = tail;
            out.node_tail[RULE_CENTRE - k] = -tail;
            out.kronrod[RULE_CENTRE + k] = out.kronrod[RULE_CENTRE - k] = kw[k];
        }
        // Gauss's nodes are Kronrod's odd ones.
        for (std::size_t j = 0; j < RULE_POINTS / 4; ++j) {
            const std::size_t k = 2 * j + 1;
            out.gauss[RULE_CENTRE + k] = out.gauss[RULE_CENTRE - k] = gw[j];
        }
        return out;
    }();
    return r;
}

// Where a panel's nodes go: its bounds, half width and centre as the integrator works them out
// (with what their rounding left out), and then each node's x and how far the true node lies
// from it.
struct NodePlacement {
    double lo = 0.0;
    double hi = 0.0;
    double half = 0.0;
    double half_error = 0.0;
    double centre = 0.0;
    double centre_error = 0.0;
    std::array<double, RULE_POINTS> xs;
    std::array<double, RULE_POINTS> shift;
};

// The sums the rule makes of one panel's values `ys`.
struct RuleSums {
    std::array<double, RULE_POINTS> ys;
    double kronrod = 0.0;
    double gauss = 0.0;
    double absolute = 0.0;    ///< of |f|
    double spread = 0.0;      ///< of |f - m|, m half the Kronrod sum
    double correction = 0.0;  ///< of slope times shift
    double variance = 0.0;    ///< of the value, from the rounding of the nodes' x
    std::array<double, RULE_POINTS> deviations;  ///< whose squares make `variance`
    bool positive = true;                        ///< f > 0 at every node
    bool negative = true;                        ///< f < 0 at every node
};

// `value` where `keep` holds, else +0, by masking its bits: the compiler keeps a choice between
// doubles a branch where working out `value` may raise a floating-point exception, and a loop
// with a branch does not run on several nodes at once.
inline double kept_or_zero(double value, bool keep) {
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(value) &
                                 (std::uint64_t{0} - static_cast<std::uint64_t>(keep)));
}

// The gap from |x| to the next double up; 0 for infinities and NaN.
inline double unit_in_last_place(double x) {
    const double magnitude = std::fabs(x);
    const double next_up = std::bit_cast<double>(std::bit_cast<std::uint64_t>(magnitude) + 1);
    return kept_or_zero(next_up - magnitude, std::isfinite(magnitude));
}

// s + err == a + b exactly (Knuth's two-sum).
double two_sum(double a, double b, double& err) {
    const double s = a + b;
    const double b_part = s - a;
    err = (a - (s - b_part)) + (b - b_part);
    return s;
}

// Neumaier's compensated sum: the rounding of thousands of panel sums stays at one rounding.
class CompensatedSum {
  public:
    void add(double v) {
        const double t = sum_ + v;
        correction_ += std::fabs(sum_) >= std::fabs(v) ? (sum_ - t) + v : (v - t) + sum_;
        sum_ = t;
    }
    double value() const { return sum_ + correction_; }

  private:
    double sum_ = 0.0;
    double correction_ = 0.0;
};

// The rounding of floating-point arithmetic in this thread set to `mode` for the guard's life.
class DirectedRounding {
  public:
    explicit DirectedRounding(int mode) : saved_(std::fegetround()) { std::fesetround(mode); }
    ~DirectedRounding() { std::fesetround(saved_); }
    DirectedRounding(const DirectedRounding&) = delete;
    DirectedRounding& operator=(const DirectedRounding&) = delete;

  private:
    int saved_;
};

// A panel's arithmetic, written as loops over the nodes, with the work on each node in loops of
// its own apart from the sums, so that the compiler runs several nodes at once where it can (the
// slopes' divisions among them). Every sum still adds its terms one by one in ascending order of
// the nodes, so each result has the bits of one plain loop. Built twice, like the evaluator: for
// any x86-64 CPU, and with AVX2 and FMA. There is no fused multiply-add but the explicit one,
// which rounds once either way.
[[gnu::always_inline]] inline void place_nodes_body(NodePlacement& p) {
    const Rule& r = rule();
    std::array<double, RULE_POINTS> x;
    std::array<double, RULE_POINTS> sum_error;
    std::array<double, RULE_POINTS> product_error;
    for (std::size_t k = 0; k < RULE_POINTS; ++k) {
        const double product = p.half * r.node[k];
        product_error[k] = std::fma(p.half, r.node[k], -product);
        // two_sum(centre, product), spelt out so that it runs on several nodes at once.
        x[k] = p.centre + product;
        const double product_part = x[k] - p.centre;
        sum_error[k] = (p.centre - (x[k] - product_part)) + (product - product_part);
    }
    for (std::size_t k = 0; k < RULE_POINTS; ++k) {
        // std::clamp, with both of its comparisons made every time, so that it is a select.
        const bool below = x[k] < p.lo;
        const bool above = p.hi < x[k];
        p.xs[k] = below ? p.lo : above ? p.hi : x[k];
        // How far the node's true place lies from the double it is evaluated at.
        p.shift[k] = (x[k] - p.xs[k]) + sum_error[k] + product_error[k] + p.centre_error +
                     p.half * r.node_tail[k] + p.half_error * r.node[k];
    }
}

[[gnu::always_inline]] inline void apply_rule_body(const NodePlacement& p, RuleSums& s) {
    const Rule& r = rule();
    const std::array<double, RULE_POINTS>& xs = p.xs;
    const std::array<double, RULE_POINTS>& ys = s.ys;
    double kronrod = 0.0;
    double gauss = 0.0;
    double absolute = 0.0;
    bool positive = true;
    bool negative = true;
    for (std::size_t k = 0; k < RULE_POINTS; ++k) {
        kronrod += r.kronrod[k] * ys[k];
        gauss += r.gauss[k] * ys[k];
        absolute += r.kronrod[k] * std::fabs(ys[k]);
        positive &= ys[k] > 0.0;
        negative &= ys[k] < 0.0;
    }
    s.kronrod = kronrod;
    s.gauss = gauss;
    s.absolute = absolute;
    s.positive = positive;
    s.negative = negative;
    // The slope of f at each node from its neighbours: the three-point rule for unequal
    // steps, one-sided at the ends, and 0 where two nodes coincide. The slope over each gap
    // between nodes serves the nodes on both of its sides.
    std::array<double, RULE_POINTS - 1> gap_slope;
    for (std::size_t k = 0; k + 1 < RULE_POINTS; ++k)
        gap_slope[k] = (ys[k + 1] - ys[k]) / (xs[k + 1] - xs[k]);
    std::array<double, RULE_POINTS> slope;
    slope[0] = xs[1] - xs[0] > 0.0 ? gap_slope[0] : 0.0;
    for (std::size_t k = 1; k + 1 < RULE_POINTS; ++k) {
        const double left = xs[k] - xs[k - 1];
        const double right = xs[k + 1] - xs[k];
        const double three_point =
            (gap_slope[k - 1] * right + gap_slope[k] * left) / (left + right);
        slope[k] = kept_or_zero(three_point, (left > 0.0) & (right > 0.0));
    }
    constexpr std::size_t LAST = RULE_POINTS - 1;
    slope[LAST] = xs[LAST] - xs[LAST - 1] > 0.0 ? gap_slope[LAST - 1] : 0.0;

    // The standard deviation of x's rounding, half a unit in its last place spread evenly.
    constexpr double UNIFORM = 0.28867513459481287;  // 1 / (2 sqrt 3)
    // What is left of that rounding after the first-order correction below, whose slope
    // comes from neighbouring nodes; a generous share, for panels that are barely resolved.
    constexpr double UNCORRECTED = 0.1;
    const double mean = 0.5 * kronrod;
    const double half = p.half;
    std::array<double, RULE_POINTS> spread;
    std::array<double, RULE_POINTS> correction;
    std::array<double, RULE_POINTS>& deviations = s.deviations;
    for (std::size_t k = 0; k < RULE_POINTS; ++k) {
        spread[k] = r.kronrod[k] * std::fabs(ys[k] - mean);
        // f at the true node is f at the double plus slope times the shift between them: the
        // nodes' rounding would otherwise cost digits wherever |x| is large against the
        // panel, or f is steep.
        correction[k] = r.kronrod[k] * slope[k] * p.shift[k];
        const double ulp = unit_in_last_place(xs[k]);
        deviations[k] = r.kronrod[k] * half * std::fabs(slope[k]) * ulp * UNIFORM * UNCORRECTED;
    }
    double spread_sum = 0.0;
    double correction_sum = 0.0;
    double variance = 0.0;
    for (std::size_t k = 0; k < RULE_POINTS; ++k) {
        spread_sum += spread[k];
        correction_sum += correction[k];
        variance += deviations[k] * deviations[k];
    }
    s.spread = spread_sum;
    s.correction = correction_sum;
    s.variance = variance;
}

__attribute__((target("avx2,fma"))) void place_nodes_fma(NodePlacement& p) {
    place_nodes_body(p);
}

void place_nodes_plain(NodePlacement& p) {
    place_nodes_body(p);
}

__attribute__((target("avx2,fma"))) void apply_rule_fma(const NodePlacement& p, RuleSums& s) {
    apply_rule_body(p, s);
}

void apply_rule_plain(const NodePlacement& p, RuleSums& s) {
    apply_rule_body(p, s);
}

// FMA and AVX2 came together on almost every CPU; one without the other takes the plain path.
bool has_fma() {
    static const bool fma = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2");
    }();
    return fma;
}

// The nodes of the panel from p.lo to p.hi into p.xs and p.shift.
void place_nodes(NodePlacement& p) {
    if (has_fma()) {
        place_nodes_fma(p);
    } else {
        place_nodes_plain(p);
    }
}

// The rule's sums of the values s.ys at the nodes p.xs.
void apply_rule(const NodePlacement& p, RuleSums& s) {
    if (has_fma()) {
        apply_rule_fma(p, s);
    } else {
        apply_rule_plain(p, s);
    }
}

// A point's state: whether the integrand is defined and finite there, then the curve's piece
// state. Where it changes, the integrand may jump, bend, or start or stop failing.
using State = std::vector<std::int64_t>;

constexpr std::int64_t NOT_FINITE = 1000;

bool failing(const State& s) {
    return s.front() != 0;
}

Fault fault_of_state(const State& s) {
    if (s.front() == NOT_FINITE || s.front() == 0) return {};
    return Fault{static_cast<FaultCode>(s.front()), 0, 0};
}

class Probe {
  public:
    explicit Probe(const Curve& f) : f_(f) {}

    State at(double x) {
        ++probes;
        const Evaluation e = f_.eval(x);
        State s;
        s.push_back(!e.ok()                   ? static_cast<std::int64_t>(e.fault.code)
                    : !std::isfinite(e.value) ? NOT_FINITE
                                              : 0);
        f_.piece_state(x, s);
        return s;
    }

    /// Whether the search for breakpoints has had its share of looks.
    bool spent() const { return probes >= MAX_PROBES || boundaries >= MAX_BREAKPOINTS; }

    /// The fault itself, with the function it names, at a failing point.
    Fault fault_at(double x) const { return f_.eval(x).fault; }

    std::size_t probes = 0;
    std::size_t boundaries = 0;

  private:
    const Curve& f_;
};

// Two adjacent doubles with different states: `last` is the last point of the stretch on the
// left, `first` the first of the one on the right.
struct Boundary {
    double last;
    double first;
    State right;
};

double midpoint(double lo, double hi) {
    return 0.5 * lo + 0.5 * hi;
}

// The point a share t of the way from lo to hi, also where hi - lo overflows.
double between(double lo, double hi, double t) {
    return lo * (1.0 - t) + hi * t;
}

// hi - lo, or the largest double where that overflows (bounds at ±1e308).
double width_of(double lo, double hi) {
    const double w = hi - lo;
    return std::isfinite(w) ? w : std::numeric_limits<double>::max();
}

// Every change of state between x0 and x1, left to right, each narrowed to adjacent doubles by
// bisection. Changes that undo each other between two points tried are not seen.
void find_boundaries(Probe& probe, double x0, State s0, double x1, State s1,
                     std::vector<Boundary>& out) {
    struct Span {
        double x0;
        State s0;
        double x1;
        State s1;
    };
    std::vector<Span> todo;
    todo.push_back({x0, std::move(s0), x1, std::move(s1)});
    while (!todo.empty() && !probe.spent()) {
        Span span = std::move(todo.back());
        todo.pop_back();
        const double mid = midpoint(span.x0, span.x1);
        if (!(mid > span.x0 && mid < span.x1)) {
            ++probe.boundaries;
            out.push_back({span.x0, span.x1, std::move(span.s1)});
            continue;
        }
        State sm = probe.at(mid);
        if (sm == span.s0) {
            todo.push_back({mid, std::move(sm), span.x1, std::move(span.s1)});
        } else if (sm == span.s1) {
            todo.push_back({span.x0, std::move(span.s0), mid, std::move(sm)});
        } else {
            // Both halves change: the left one goes on top, so boundaries come out in order.
            todo.push_back({mid, sm, span.x1, std::move(span.s1)});
            todo.push_back({span.x0, std::move(span.s0), mid, std::move(sm)});
        }
    }
}

// A stretch of one state: from lo to hi, both included.
struct Segment {
    double lo;
    double hi;
    State state;
};

// The stretches of one state that the sorted points xs show, from xs.front() to xs.back().
std::vector<Segment> segments_of(Probe& probe, std::span<const double> xs) {
    std::vector<Segment> out;
    State previous = probe.at(xs[0]);
    Segment current{xs[0], xs[0], previous};
    std::vector<Boundary> boundaries;
    for (std::size_t j = 1; j < xs.size(); ++j) {
        if (!(xs[j] > xs[j - 1])) continue;
        State next = probe.at(xs[j]);
        if (next != previous) {
            boundaries.clear();
            find_boundaries(probe, xs[j - 1], previous, xs[j], next, boundaries);
            for (Boundary& b : boundaries) {
                current.hi = b.last;
                out.push_back(std::move(current));
                current = Segment{b.first, b.first, std::move(b.right)};
            }
        }
        previous = std::move(next);
    }
    current.hi = xs.back();
    out.push_back(std::move(current));
    return out;
}

// fifteenth_digit(v) of a running total, which changes a little at every step: its logarithm and
// power are worked out again only once the total leaves the stretch of its decade where the
// decade is certain, a part in a billion inside the decade's ends.
class FifteenthDigit {
  public:
    double of(double v) {
        const double magnitude = std::fabs(v);
        if (magnitude >= low_ && magnitude <= high_) return digit_;
        digit_ = fifteenth_digit(v);
        low_ = std::numeric_limits<double>::infinity();
        high_ = 0.0;
        if (digit_ == 0.0) return digit_;
        const double decade = std::floor(std::log10(magnitude));
        // Far from the ends of the double range, where the powers of ten are as accurate as
        // doubles go, the margin is a million times the error of the powers and of the
        // logarithm.
        if (std::fabs(decade) <= 290.0) {
            low_ = std::pow(10.0, decade) * (1.0 + 1e-9);
            high_ = std::pow(10.0, decade + 1.0) * (1.0 - 1e-9);
        }
        return digit_;
    }

  private:
    double low_ = std::numeric_limits<double>::infinity();
    double high_ = 0.0;
    double digit_ = 0.0;
};

struct Panel {
    double lo;
    double hi;
    double value;
    double error;      ///< estimated error of the rule, not counting rounding
    double abs_value;  ///< the rule applied to |f|
    double rounding;   ///< standard deviation of the value from the rounding of the nodes' x
    bool one_sign;     ///< f has one sign, not 0, at every node
    /// The variance of the value from the rounding inside f (see measure_evaluation); NaN
    /// until measured.
    long double evaluation_variance = std::numeric_limits<long double>::quiet_NaN();
    /// The part of the value that f's rounding may move without bound: the panel's area of |f|
    /// where a node fails or overflows once the rounding is directed.
    double evaluation_unsure = 0.0;
};

// What the rounding inside f costs an area: a variance, and a part it may move without bound.
struct EvaluationRounding {
    long double variance = 0.0L;
    double unsure = 0.0;
};

struct LessError {
    bool operator()(const Panel& p, const Panel& q) const { return p.error < q.error; }
};

class Integrator {
  public:
    // `rounding`, when given, is what the rounding inside f costs the area, as an integrator of
    // the same f over the same bounds measured it; otherwise this one measures it where it may.
    Integrator(const Curve& f, std::size_t budget,
               std::optional<EvaluationRounding> rounding = std::nullopt)
        : f_(f),
          probe_(f),
          budget_(budget),
          measure_(!rounding && f.rounding_may_be_directed()),
          evaluation_(rounding.value_or(EvaluationRounding{})) {}

    // The integral over [lo, hi], lo < hi.
    void run(double lo, double hi) {
        start(lo, hi);
        reserve_panels(0);
        std::vector<double> scan(SCAN_INTERVALS + 1);
        const double step = (0.5 * hi - 0.5 * lo) / static_cast<double>(SCAN_INTERVALS) * 2.0;
        for (std::size_t i = 0; i <= SCAN_INTERVALS; ++i)
            scan[i] = std::min(hi, lo + static_cast<double>(i) * step);
        scan.back() = hi;

        std::vector<Segment> pieces = segments_of(probe_, scan);
        count_gaps(pieces);
        std::vector<double> kinks;
        f_.kinks(lo, hi, kinks);
        std::sort(kinks.begin(), kinks.end());
        kinks.erase(std::unique(kinks.begin(), kinks.end()), kinks.end());
        if (kinks.size() > MAX_KINKS) kinks.clear();
        double smooth_length = 0.0;
        for (const Segment& s : pieces) {
            if (!failing(s.state)) smooth_length += width_of(s.lo, s.hi);
        }
        for (const Segment& s : pieces) {
            if (failing(s.state)) {
                leave_out(s);
                continue;
            }
            // Each stretch between kinks starts with panels of its own, by its share of the
            // length.
            double start = s.lo;
            auto kink = std::upper_bound(kinks.begin(), kinks.end(), s.lo);
            while (start < s.hi) {
                const double end = kink != kinks.end() && *kink < s.hi ? *kink++ : s.hi;
                first_panels(start, end, smooth_length);
                start = end;
            }
        }
        refine();
    }

    // Panels over [lo, hi], as many as its share of the smooth length deserves.
    void first_panels(double lo, double hi, double smooth_length) {
        const double share =
            smooth_length > 0.0 ? std::min(1.0, width_of(lo, hi) / smooth_length) : 1.0;
        const int count = std::max(1, static_cast<int>(std::lround(FIRST_PANELS * share)));
        std::vector<std::pair<double, double>> bounds;
        double start = lo;
        for (int k = 1; k <= count; ++k) {
            const double end = k == count ? hi : between(lo, hi, static_cast<double>(k) / count);
            if (end > start) bounds.emplace_back(start, end);
            start = end;
        }
        add_panels(bounds);
    }

    // The integral over panels already worked out and pieces still to be, which together
    // cover [lo, hi] less `left_out`.
    void run_on_panels(double lo, double hi, std::span<const Panel> done,
                       std::span<const std::pair<double, double>> pieces,
                       std::vector<LeftOutPart> left_out, double gaps) {
        start(lo, hi);
        reserve_panels(done.size() + pieces.size());
        left_out_ = std::move(left_out);
        gaps_ = gaps;
        for (const Panel& p : done)
            push(p);
        add_panels(pieces);
        refine();
    }

    bool diverged() const { return diverged_; }
    // What the rounding inside f costs the area; known once the result is.
    EvaluationRounding evaluation_rounding() const { return evaluation_; }
    double gaps() const { return gaps_; }

    Area result(double sign) {
        Area area;
        CompensatedSum value;
        CompensatedSum abs_value;
        double truncation = 0.0;
        long double variance = 0.0L;
        const auto count = [&](const Panel& p) {
            value.add(p.value);
            abs_value.add(p.abs_value);
            truncation += p.error;
            variance += static_cast<long double>(p.rounding) * p.rounding;
        };
        for (const Panel& p : done_)
            count(p);
        const std::vector<Panel>& active = active_panels();
        for (const Panel& p : active)
            count(p);
        const bool settled = converged(value.value(), abs_value.value(), active_error_total(active));
        if (measure_ && !diverged_) {
            // Where the budget ran out, what the rule leaves unresolved dwarfs a unit in the last
            // place of f, and every eighth panel tells how f's rounding goes well enough there, at
            // an eighth of the cost.
            const std::size_t stride = settled || evaluations() < budget_ ? 1 : 8;
            measure_evaluation(done_, stride);
            measure_evaluation(active_, stride);
            for (const std::vector<Panel>* list : {&done_, &active_}) {
                for (const Panel& p : *list) {
                    if (std::isnan(p.evaluation_variance)) continue;
                    evaluation_.variance += p.evaluation_variance;
                    evaluation_.unsure += p.evaluation_unsure;
                }
            }
            evaluation_.variance *= static_cast<long double>(stride);
            evaluation_.unsure *= static_cast<double>(stride);
        }
        // Rounding: two units of the last place on every value of f (each node's value and the
        // sums), and three standard deviations of the effect of rounding each node's x and of
        // the rounding inside f.
        variance += evaluation_.variance;
        const double deviation = static_cast<double>(std::sqrt(variance));
        const double rounding =
            2.0 * EPS * abs_value.value() + 3.0 * deviation + evaluation_.unsure;
        area.value = sign * value.value();
        area.error = truncation + rounding + gaps_;
        area.rounding_error =
            3.0 * static_cast<double>(std::sqrt(evaluation_.variance)) + evaluation_.unsure;
        area.evaluations = evaluations_ + probe_.probes;
        if (!diverged_ && !settled) {
            const Panel* worst = nullptr;
            const std::array<const std::vector<Panel>*, 2> lists{&done_, &active};
            for (const std::vector<Panel>* list : lists) {
                for (const Panel& p : *list) {
                    if (worst == nullptr || p.error > worst->error) worst = &p;
                }
            }
            if (worst != nullptr && width_of(worst->lo, worst->hi) <= 1e-6 * width_of(lo_, hi_))
                diverges_at(*worst);
        }
        if (diverged_) {
            area.diverges = true;
            area.singular_x = singular_x_;
        }
        std::sort(left_out_.begin(), left_out_.end(),
                  [](const LeftOutPart& p, const LeftOutPart& q) { return p.lo < q.lo; });
        area.left_out = std::move(left_out_);
        return area;
    }

    // Every panel, by ascending x, for a later look at the same integrand; the integrator has
    // none left after it.
    std::vector<Panel> take_panels() {
        std::vector<Panel> out = std::move(active_);
        out.insert(out.end(), done_.begin(), done_.end());
        active_.clear();
        done_.clear();
        std::sort(out.begin(), out.end(),
                  [](const Panel& p, const Panel& q) { return p.lo < q.lo; });
        return out;
    }

    std::size_t evaluations() const { return evaluations_ + probe_.probes; }

  private:
    // How far the rounding inside f may move the area. f is worked out at the nodes of the
    // final panels twice more, with the rounding directed up and then down. f's value with the
    // rounding to nearest lies about between the two, and the exact value near it, so half their
    // spread at each node, weighted as its panel's rule weights it, counts as one standard
    // deviation of the area. Where f's arithmetic is exact or well conditioned, that is a unit
    // in the last place or less; where it cancels (1 - x*x beside x = 1), it is what the
    // cancellation cost, which no finer panel brings back. The panels' nodes are placed as
    // before, with the rounding to nearest; only f runs with it directed. Curves that keep what
    // they work out, or whose values are data, are not measured.
    // Measures every `stride`-th panel not yet measured.
    void measure_evaluation(std::vector<Panel>& panels, std::size_t stride) const {
        std::vector<std::size_t> todo;
        std::size_t seen = 0;
        for (std::size_t i = 0; i < panels.size(); ++i) {
            if (!std::isnan(panels[i].evaluation_variance) || seen++ % stride != 0) continue;
            panels[i].evaluation_variance = 0.0;
            todo.push_back(i);
        }
        // The two halves on two threads where there are many panels: the measure then costs a
        // Calculate about half what it would. Each panel is measured alone, so the values are
        // the same whichever thread measures it.
        constexpr std::size_t SHARED_FROM = 256;
        if (todo.size() >= SHARED_FROM && std::thread::hardware_concurrency() > 1) {
            const std::span<const std::size_t> all(todo);
            const std::size_t half = todo.size() / 2;
            std::thread other([&] { measure_panels(panels, all.subspan(half)); });
            measure_panels(panels, all.first(half));
            other.join();
        } else {
            measure_panels(panels, todo);
        }
    }

    // measure_evaluation for the panels at the indexes `which`.
    void measure_panels(std::vector<Panel>& panels, std::span<const std::size_t> which) const {
        const Rule& r = rule();
        // The nodes of a batch of panels, each with its weight and its panel.
        constexpr std::size_t BATCH_NODES = 64 * RULE_POINTS;
        std::vector<double> xs;
        std::vector<double> weights;
        std::vector<std::size_t> owners;
        xs.reserve(BATCH_NODES + NARROW_DOUBLES + 1);
        weights.reserve(xs.capacity());
        owners.reserve(xs.capacity());
        std::vector<Evaluation> up(xs.capacity());
        std::vector<Evaluation> down(xs.capacity());
        const auto flush = [&] {
            if (xs.empty()) return;
            const std::span<const double> at(xs);
            {
                const DirectedRounding rounding(FE_UPWARD);
                f_.eval_many(at, std::span<Evaluation>(up.data(), xs.size()));
            }
            {
                const DirectedRounding rounding(FE_DOWNWARD);
                f_.eval_many(at, std::span<Evaluation>(down.data(), xs.size()));
            }
            for (std::size_t i = 0; i < xs.size(); ++i) {
                Panel& p = panels[owners[i]];
                const Evaluation& u = up[i];
                const Evaluation& d = down[i];
                if (!u.ok() || !d.ok() || !std::isfinite(u.value) || !std::isfinite(d.value)) {
                    p.evaluation_unsure = p.abs_value;
                    continue;
                }
                // Squares of values near the double range's end stay finite in a long double.
                const long double deviation = 0.5L * weights[i] * std::fabs(u.value - d.value);
                p.evaluation_variance += deviation * deviation;
            }
            xs.clear();
            weights.clear();
            owners.clear();
        };
        NodePlacement nodes;
        for (const std::size_t i : which) {
            const Panel& p = panels[i];
            if (few_doubles(p.lo, p.hi)) {
                // Worked out by trapezoids between neighbouring doubles.
                double left = p.lo;
                double left_step = 0.0;
                for (std::size_t n = 0; n <= NARROW_DOUBLES; ++n) {
                    const double right = left < p.hi ? std::nextafter(left, p.hi) : left;
                    const double right_step = right - left;
                    xs.push_back(left);
                    weights.push_back(0.5 * left_step + 0.5 * right_step);
                    owners.push_back(i);
                    if (!(left < p.hi)) break;
                    left = right;
                    left_step = right_step;
                }
            } else {
                place(nodes, p.lo, p.hi);
                for (std::size_t k = 0; k < RULE_POINTS; ++k) {
                    xs.push_back(nodes.xs[k]);
                    weights.push_back(r.kronrod[k] * nodes.half);
                    owners.push_back(i);
                }
            }
            if (xs.size() >= BATCH_NODES) flush();
        }
        flush();
    }

    // The panels still open, in the heap's order, which depends on nothing but the panels.
    const std::vector<Panel>& active_panels() const { return active_; }

    void start(double lo, double hi) {
        lo_ = lo;
        hi_ = hi;
        next_growth_check_ = 1e-9 * width_of(lo, hi);
    }

    // Room for the open panels at once: each cut spends two panels' evaluations and adds one
    // panel, so the budget bounds how many there can be beyond the `given` ones. Growing the
    // heap step by step would copy it each time, into memory the system must hand out anew.
    void reserve_panels(std::size_t given) {
        active_.reserve(given + budget_ / (2 * RULE_POINTS) +
                        2 * static_cast<std::size_t>(FIRST_PANELS));
    }

    static double active_error_total(const std::vector<Panel>& panels) {
        double total = 0.0;
        for (const Panel& p : panels)
            total += p.error;
        return total;
    }

    bool converged(double value, double abs_value, double open_error) const {
        const double tolerance = std::max(0.05 * fifteenth_digit(value), EPS * abs_value);
        return open_error + done_error_ <= tolerance;
    }

    // Between two stretches lies a gap of one unit in the last place that no panel covers. Where
    // f is finite on both sides it holds at most that width times the larger value; beside a
    // point where f fails it may hold the tail of a pole, which the growth of f towards it
    // bounds: |f| ~ d^-p leaves width * |f| / (1 - p).
    void count_gaps(const std::vector<Segment>& pieces) {
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
            const Segment& left = pieces[i];
            const Segment& right = pieces[i + 1];
            const double width = right.lo - left.hi;
            if (!(width > 0.0)) continue;
            if (!failing(left.state) && !failing(right.state)) {
                gaps_ += width * std::max(magnitude(left.hi), magnitude(right.lo));
            } else if (!failing(left.state)) {
                gaps_ += tail(left.hi, -width, width, left.lo);
            } else if (!failing(right.state)) {
                gaps_ += tail(right.lo, width, width, right.hi);
            }
        }
    }

    double magnitude(double x) {
        const Evaluation e = f_.eval(x);
        ++evaluations_;
        return e.ok() && std::isfinite(e.value) ? std::fabs(e.value) : 0.0;
    }

    // The area of the gap of `width` beside x, on the side away from `away_step`, from how f
    // grows towards it over a thousand such widths (not past `limit`).
    double tail(double x, double away_step, double width, double limit) {
        const double near = magnitude(x);
        const double far_x = x + 1024.0 * away_step;
        if (near == 0.0 || (away_step < 0.0 ? far_x < limit : far_x > limit)) return width * near;
        const double far = magnitude(far_x);
        if (!(far > 0.0) || far >= near) return width * near;
        const double p = std::log(near / far) / std::log(1025.0);
        // Twice that: the panels beside a pole leave part of its area unresolved too.
        return p < 1.0 ? 2.0 * width * near / (1.0 - p) : std::numeric_limits<double>::infinity();
    }

    void leave_out(const Segment& s) {
        // A single failing double (a pole hit exactly, 0/0 of a removable point) has no width
        // and takes nothing from the area.
        if (!(s.hi > s.lo)) return;
        LeftOutPart part{s.lo, s.hi, fault_of_state(s.state)};
        if (part.fault) part.fault = probe_.fault_at(midpoint(s.lo, s.hi));
        left_out_.push_back(part);
    }

    // Applies the rule to [lo, hi]; where nodes fail, cuts the panel at the edges of the
    // failing stretches and applies it to the rest.
    void add_panel(double lo, double hi, int depth) {
        NodePlacement nodes;
        place(nodes, lo, hi);
        f_.eval_many(nodes.xs, node_values_);
        evaluations_ += RULE_POINTS;
        finish_panel(nodes, node_values_.data(), depth);
    }

    // add_panel for each of the panels in turn, the nodes of a batch of them evaluated in one
    // bulk call.
    void add_panels(std::span<const std::pair<double, double>> bounds) {
        std::array<NodePlacement, BATCH_PANELS> nodes;
        std::array<double, BATCH_PANELS * RULE_POINTS> xs;
        for (std::size_t first = 0; first < bounds.size(); first += BATCH_PANELS) {
            const std::size_t count = std::min(BATCH_PANELS, bounds.size() - first);
            for (std::size_t i = 0; i < count; ++i) {
                place(nodes[i], bounds[first + i].first, bounds[first + i].second);
                std::copy(nodes[i].xs.begin(), nodes[i].xs.end(), xs.begin() + i * RULE_POINTS);
            }
            f_.eval_many(std::span<const double>(xs.data(), count * RULE_POINTS),
                         std::span<Evaluation>(batch_values_.data(), count * RULE_POINTS));
            evaluations_ += count * RULE_POINTS;
            for (std::size_t i = 0; i < count; ++i)
                finish_panel(nodes[i], batch_values_.data() + i * RULE_POINTS, 0);
        }
    }

    // The panel's half width and centre, and what their rounding left out, then its nodes.
    static void place(NodePlacement& nodes, double lo, double hi) {
        nodes.lo = lo;
        nodes.hi = hi;
        nodes.half = two_sum(0.5 * hi, -0.5 * lo, nodes.half_error);
        nodes.centre = two_sum(0.5 * lo, 0.5 * hi, nodes.centre_error);
        place_nodes(nodes);
    }

    // The rule applied to the values `ys` at the panel's nodes, and the panel put on the heap;
    // where nodes fail, the panel is cut around them instead.
    void finish_panel(const NodePlacement& nodes, const Evaluation* ys, int depth) {
        const double lo = nodes.lo;
        const double hi = nodes.hi;
        if (few_doubles(lo, hi) && add_narrow_panel(lo, hi)) return;
        bool bad = false;
        RuleSums sums;
        for (std::size_t k = 0; k < RULE_POINTS; ++k) {
            bad |= !ys[k].ok() || !std::isfinite(ys[k].value);
            sums.ys[k] = ys[k].value;
        }
        if (bad) {
            split_around_failures(lo, hi, nodes.xs, depth);
            return;
        }
        apply_rule(nodes, sums);

        const double half = nodes.half;
        double rounding = std::sqrt(sums.variance);
        if (!std::isfinite(rounding)) {
            // Squares beyond the double range: the slow way, without them.
            rounding = 0.0;
            for (const double d : sums.deviations)
                rounding = std::hypot(rounding, d);
        }
        const double value =
            (sums.kronrod + sums.correction) * half + sums.kronrod * nodes.half_error;
        Panel p{lo,
                hi,
                value,
                std::fabs((sums.kronrod - sums.gauss) * half),
                sums.absolute * half,
                rounding,
                sums.positive || sums.negative,
                std::numeric_limits<long double>::quiet_NaN(),
                0.0};
        const double spread = sums.spread * half;
        // QUADPACK's estimate: the difference of the two rules overstates the error of the
        // better one, by less the better both have converged. A ratio of 1 or more makes the
        // factor 1, the power of a number not below 1 being not below 1, so the power is
        // worked out only below.
        if (spread != 0.0 && p.error != 0.0) {
            const double ratio = 200.0 * p.error / spread;
            p.error = spread * (ratio >= 1.0 ? 1.0 : std::min(1.0, std::pow(ratio, 1.5)));
        }
        if (!std::isfinite(p.value) || !std::isfinite(p.error)) {
            // Values so large that their sum overflows: the panel is as unknown as a failing one.
            p.value = 0.0;
            p.error = std::numeric_limits<double>::max();
            p.abs_value = 0.0;
        }
        push(p);
    }

    // A panel only a few doubles wide, where f is known at each of them and nowhere between: the
    // rule's nodes fall on the same few doubles, so its two estimates agree whatever f does
    // there. Beside a singularity just beyond an end, f may change by half its size from one
    // double to the next. The area between neighbouring doubles is then the trapezoid's, give or
    // take half the step of f, which bounds it wherever f is monotone between them: nothing a
    // double can show. False, with nothing added, where f fails or is not finite at one of them.
    bool add_narrow_panel(double lo, double hi) {
        std::array<double, NARROW_DOUBLES + 1> xs;
        std::size_t n = 0;
        for (double x = lo; x < hi && n < NARROW_DOUBLES; x = std::nextafter(x, hi))
            xs[n++] = x;
        xs[n++] = hi;
        std::array<Evaluation, NARROW_DOUBLES + 1> ys;
        f_.eval_many(std::span<const double>(xs.data(), n), std::span<Evaluation>(ys.data(), n));
        evaluations_ += n;
        for (std::size_t i = 0; i < n; ++i) {
            if (!ys[i].ok() || !std::isfinite(ys[i].value)) return false;
        }
        CompensatedSum value;
        CompensatedSum abs_value;
        double error = 0.0;
        bool positive = true;
        bool negative = true;
        for (std::size_t i = 0; i < n; ++i) {
            positive &= ys[i].value > 0.0;
            negative &= ys[i].value < 0.0;
        }
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const double step = xs[i + 1] - xs[i];
            const double left = ys[i].value;
            const double right = ys[i + 1].value;
            value.add(0.5 * step * left + 0.5 * step * right);
            abs_value.add(0.5 * step * std::fabs(left) + 0.5 * step * std::fabs(right));
            error += 0.5 * step * std::fabs(right - left);
        }
        Panel p{lo,
                hi,
                value.value(),
                error,
                abs_value.value(),
                0.0,
                positive || negative,
                std::numeric_limits<long double>::quiet_NaN(),
                0.0};
        if (!std::isfinite(p.value) || !std::isfinite(p.error)) return false;
        // Nothing narrower can be worked out: the panel is done.
        done_.push_back(p);
        done_error_ += p.error;
        value_ += p.value;
        abs_value_ += p.abs_value;
        return true;
    }

    void split_around_failures(double lo, double hi, const std::array<double, RULE_POINTS>& xs,
                               int depth) {
        std::vector<double> points;
        points.reserve(RULE_POINTS + 2);
        points.push_back(lo);
        points.insert(points.end(), xs.begin(), xs.end());
        points.push_back(hi);
        const std::vector<Segment> pieces = segments_of(probe_, points);
        count_gaps(pieces);
        for (const Segment& s : pieces) {
            if (failing(s.state) || depth >= MAX_SPLIT_DEPTH) {
                leave_out(s);
            } else if (s.hi > s.lo) {
                add_panel(s.lo, s.hi, depth + 1);
            }
        }
    }

    void push(const Panel& p) {
        const double mid = midpoint(p.lo, p.hi);
        if (mid > p.lo && mid < p.hi) {
            active_.push_back(p);
            std::push_heap(active_.begin(), active_.end(), LessError{});
            active_error_ += p.error;
        } else {
            done_.push_back(p);
            done_error_ += p.error;
        }
        value_ += p.value;
        abs_value_ += p.abs_value;
    }

    void refine() {
        while (!active_.empty() && evaluations() < budget_) {
            // Panels too narrow to cut hold an error no further work removes; beside it, the
            // rest need not be known much better.
            const double tolerance =
                std::max({0.05 * value_digit_.of(value_), EPS * abs_value_, 0.1 * done_error_});
            if (active_error_ <= tolerance) break;
            const Panel worst = active_.front();
            if (width_of(worst.lo, worst.hi) <= next_growth_check_) {
                // The area piles up at one point: see whether it ever stops.
                next_growth_check_ = width_of(worst.lo, worst.hi) * 1e-6;
                if (diverges_at(worst)) return;
            }
            std::pop_heap(active_.begin(), active_.end(), LessError{});
            active_.pop_back();
            active_error_ -= worst.error;
            value_ -= worst.value;
            abs_value_ -= worst.abs_value;
            const double mid = midpoint(worst.lo, worst.hi);
            const std::array<std::pair<double, double>, 2> halves{
                {{worst.lo, mid}, {mid, worst.hi}}};
            add_panels(halves);
            // The running totals drift as panels come and go; start them again now and then.
            if (++steps_ % 256 == 0) resum();
        }
    }

    void resum() {
        active_error_ = 0.0;
        value_ = 0.0;
        abs_value_ = 0.0;
        for (const Panel& p : active_panels()) {
            active_error_ += p.error;
            value_ += p.value;
            abs_value_ += p.abs_value;
        }
        for (const Panel& p : done_) {
            value_ += p.value;
            abs_value_ += p.abs_value;
        }
    }

    // The exponent p of |f| ~ |x - c|^-p as x nears c from one side, over the decades of the
    // distance from `far` down to `near`; NaN when too few of them give values.
    double growth_exponent(double c, double side, double far, double near) {
        std::vector<std::pair<double, double>> samples;  // (log10 distance, log10 |f|)
        // Decades from far down to near: at most the 650 between the largest and least doubles.
        double d = far;
        for (int decade = 0; decade < 650 && d >= near; ++decade, d /= 10.0) {
            const double x = c + side * d;
            if (x < lo_ || x > hi_ || x == c) continue;
            const Evaluation e = f_.eval(x);
            ++evaluations_;
            if (e.ok() && std::isfinite(e.value) && e.value != 0.0)
                samples.emplace_back(std::log10(d), std::log10(std::fabs(e.value)));
        }
        if (samples.size() < 4) return NAN;
        // The nearest few decades tell how f behaves at the point itself.
        const std::size_t n = samples.size();
        const auto& [d_far, f_far] = samples[n - 4];
        const auto& [d_near, f_near] = samples[n - 1];
        return (f_near - f_far) / (d_far - d_near);
    }

    // Whether f grows near the panel too steeply for its area to be finite; notes where.
    bool diverges_at(const Panel& panel) {
        const double width = width_of(panel.lo, panel.hi);
        const double range = width_of(lo_, hi_);
        const double c = midpoint(panel.lo, panel.hi);
        const double near = std::max(1e3 * width, 1e-300);
        const double far = 1e-2 * range;
        const double left = growth_exponent(c, -1.0, far, near);
        const double right = growth_exponent(c, 1.0, far, near);
        if (!(left >= DIVERGENT_GROWTH || right >= DIVERGENT_GROWTH)) return false;
        diverged_ = true;
        // The pole lies somewhere in the panel: say where only to the digits the panel knows.
        const double quantum = std::pow(10.0, std::ceil(std::log10(std::max(width, 1e-300))) + 1);
        singular_x_ = std::round(c / quantum) * quantum + 0.0;
        return true;
    }

    const Curve& f_;
    Probe probe_;
    std::size_t budget_;
    bool measure_;  ///< whether f's rounding is measured here (see measure_evaluation)
    EvaluationRounding evaluation_;
    FifteenthDigit value_digit_;
    double lo_ = 0.0;
    double hi_ = 0.0;
    std::vector<Panel> active_;  ///< a heap, the panel with the largest error on top
    std::vector<Panel> done_;    ///< too narrow to cut again
    std::vector<LeftOutPart> left_out_;
    // The values at one panel's nodes, and at a batch's, kept from panel to panel: an array of
    // evaluations made afresh is zeroed first, which cost more than the rest of the bookkeeping
    // around it. A panel cut around failing nodes adds its pieces one at a time, so a batch's
    // values stay as they are until all its panels are done.
    std::array<Evaluation, RULE_POINTS> node_values_;
    std::array<Evaluation, BATCH_PANELS * RULE_POINTS> batch_values_;
    std::size_t evaluations_ = 0;
    std::size_t steps_ = 0;
    double active_error_ = 0.0;
    double done_error_ = 0.0;
    double value_ = 0.0;
    double abs_value_ = 0.0;
    double next_growth_check_ = 0.0;
    double gaps_ = 0.0;  ///< the bound on what the gaps between stretches hold
    bool diverged_ = false;
    double singular_x_ = std::numeric_limits<double>::quiet_NaN();
};

// Points looked at in each panel for a change of sign.
constexpr std::size_t SIGN_LOOKS = 8;

// A zero of f between lo and hi, where f has opposite signs, narrowed by TOMS 748 (Boost.Math)
// to neighbouring doubles, or to where f fails.
std::pair<double, double> bracket_zero(const Curve& f, double lo, double f_lo, double hi,
                                       double f_hi) {
    return narrow_sign_change(f, 0.0, lo, f_lo, hi, f_hi,
                              boost::math::tools::eps_tolerance<double>());
}

// The panels of |f| that f's panels give: a panel where f has one sign at every node and at
// SIGN_LOOKS points more is |f|'s as it is, with its value's sign dropped (the rule applied to
// |f| = ±f gives the same sums). Every other panel is cut at the zeros of f those points show,
// and its pieces are left to be worked out.
struct MagnitudePanels {
    std::vector<Panel> done;
    std::vector<std::pair<double, double>> pieces;
};

MagnitudePanels magnitude_panels(const Curve& f, const std::vector<Panel>& panels) {
    constexpr std::size_t LOOKS = SIGN_LOOKS + 1;
    // Panels are looked at a block at a time, so that the points and values stay on the stack.
    constexpr std::size_t BLOCK_PANELS = EVALUATION_BLOCK / LOOKS;
    std::array<double, BLOCK_PANELS * LOOKS> xs;
    std::array<double, BLOCK_PANELS * LOOKS> ys;
    MagnitudePanels out;
    out.done.reserve(panels.size());
    out.pieces.reserve(panels.size());
    // Zeros beyond the breakpoints' share are left to the adaptivity, as jumps are.
    std::size_t searches = 0;
    for (std::size_t block = 0; block < panels.size(); block += BLOCK_PANELS) {
        const std::size_t count = std::min(BLOCK_PANELS, panels.size() - block);
        for (std::size_t p = 0; p < count; ++p) {
            const Panel& panel = panels[block + p];
            for (std::size_t k = 0; k < LOOKS; ++k) {
                xs[p * LOOKS + k] = k == SIGN_LOOKS ? panel.hi
                                                    : between(panel.lo, panel.hi,
                                                              static_cast<double>(k) / SIGN_LOOKS);
            }
        }
        sample_values(f, std::span<const double>(xs.data(), count * LOOKS), ys.data(),
                      [](const Evaluation& e) {
                          return e.ok() && std::isfinite(e.value)
                                     ? e.value
                                     : std::numeric_limits<double>::quiet_NaN();
                      });
        for (std::size_t p = 0; p < count; ++p) {
            const Panel& panel = panels[block + p];
            const std::size_t first = p * LOOKS;
            const std::size_t end = first + LOOKS;
            bool one_sign = panel.one_sign;
            for (std::size_t k = first; k < end; ++k)
                one_sign &= ys[k] * ys[first] > 0.0;
            if (one_sign) {
                Panel magnitude = panel;
                magnitude.value = std::fabs(magnitude.value);
                out.done.push_back(magnitude);
                continue;
            }
            double start = panel.lo;
            for (std::size_t k = first; k + 1 < end; ++k) {
                const double y0 = ys[k];
                const double y1 = ys[k + 1];
                double cut_lo;
                double cut_hi;
                if (y1 == 0.0 && k + 2 < end) {
                    cut_lo = cut_hi = xs[k + 1];
                } else if (((y0 < 0.0 && y1 > 0.0) || (y0 > 0.0 && y1 < 0.0)) &&
                           ++searches <= MAX_BREAKPOINTS) {
                    std::tie(cut_lo, cut_hi) = bracket_zero(f, xs[k], y0, xs[k + 1], y1);
                } else {
                    continue;
                }
                if (cut_lo > start) out.pieces.emplace_back(start, cut_lo);
                start = std::max(start, cut_hi);
            }
            if (panel.hi > start) out.pieces.emplace_back(start, panel.hi);
        }
    }
    return out;
}

}  // namespace

double fifteenth_digit(double v) {
    if (v == 0.0 || !std::isfinite(v)) return 0.0;
    return std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 14.0);
}

Area integrate_area(const Curve& f, double a, double b, std::size_t budget) {
    if (a == b || std::isnan(a) || std::isnan(b)) return Area{};
    Integrator integrator(f, budget);
    integrator.run(std::min(a, b), std::max(a, b));
    return integrator.result(b < a ? -1.0 : 1.0);
}

SignedAndAbsoluteArea integrate_areas(const Curve& f, double a, double b, std::size_t budget) {
    if (a == b || std::isnan(a) || std::isnan(b)) return {};
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    Integrator signed_part(f, budget);
    signed_part.run(lo, hi);
    if (signed_part.diverged()) {
        Area area = signed_part.result(b < a ? -1.0 : 1.0);
        return {area, area};
    }
    const std::size_t spent = signed_part.evaluations();
    const double gaps = signed_part.gaps();
    SignedAndAbsoluteArea areas;
    areas.signed_area = signed_part.result(b < a ? -1.0 : 1.0);
    // The panels that resolve f resolve its sign changes too: a few points in each find the
    // zeros where |f| bends, and each panel is cut at its zeros.
    const MagnitudePanels panels = magnitude_panels(f, signed_part.take_panels());
    const AbsCurve magnitude(f);
    // |f| carries f's rounding, and its panels are at least as fine as f's, which bounds the
    // weight of each node: f's measure serves it without working f out again.
    Integrator integrator(magnitude, budget > spent ? budget - spent : 0,
                          signed_part.evaluation_rounding());
    integrator.run_on_panels(lo, hi, panels.done, panels.pieces, areas.signed_area.left_out, gaps);
    areas.abs_area = integrator.result(1.0);
    areas.abs_area.evaluations += spent;
    areas.abs_area.value = std::fabs(areas.abs_area.value);
    return areas;
}

Area integrate_abs_area(const Curve& f, double a, double b, std::size_t budget) {
    return integrate_areas(f, a, b, budget).abs_area;
}

}  // namespace quadrix
