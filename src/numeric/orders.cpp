// SPDX-License-Identifier: GPL-3.0-or-later

#include "numeric/orders.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "expr/compiler.hpp"
#include "expr/evaluation_error.hpp"
#include "numeric/curve_ops.hpp"
#include "numeric/integral_orders.hpp"
#include "numeric/point_analysis.hpp"

namespace quadrix {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Derivative orders and integral orders each, then all twenty together.
constexpr std::size_t ORDERS_PER_KIND = MAX_ORDER;
constexpr std::size_t ORDER_COUNT = 2 * ORDERS_PER_KIND;

// How many intervals eval_many walks forward from the last one found before it falls back to
// a binary search. Plotting and crossing scans ask for points denser than the samples, so the
// answer is almost always the same interval or the next.
constexpr std::size_t WALK_LIMIT = 4;

// k! for k = 0 ... 10, all exact in a double: a Taylor coefficient times k! is the k-th
// derivative, as Taylor::derivative gives it.
constexpr std::array<double, TAYLOR_ORDER + 1> FACTORIAL = {
    1.0, 1.0, 2.0, 6.0, 24.0, 120.0, 720.0, 5040.0, 40320.0, 362880.0, 3628800.0};

struct OwnedPoints {
    std::vector<double> x;
    std::vector<double> y;
};

}  // namespace

OrderPoints OrderSeries::points_at(std::size_t index) const {
    if (data_ == nullptr || index >= ORDER_COUNT) return {};
    return OrderPoints{row(0), row(index + 1)};
}

std::optional<OrderPoints> OrderSeries::points(std::string_view key) const {
    const int index = order_index(key);
    if (data_ == nullptr || index < 0) return std::nullopt;
    return points_at(static_cast<std::size_t>(index));
}

OrderSeries compute_order_series(const Curve& f, double xlo, double xhi,
                                 const std::array<double, 10>& constants, std::size_t n) {
    // The grid always reaches 0, where every integral starts, even when the view does not.
    const double lo = std::min(xlo, 0.0);
    const double hi = std::max(xhi, 0.0);
    if (hi - lo < 1e-09) return OrderSeries();
    n = std::max<std::size_t>(n, 40);

    // One block holds the grid and the twenty orders, each n long; it becomes the series as it
    // is, so nothing is copied afterwards. Every element is written before it is read, so the
    // block is left uninitialised.
    const std::shared_ptr<double[]> data =
        std::make_shared_for_overwrite<double[]>((ORDER_COUNT + 1) * n);
    double* const x = data.get();
    double* const derivatives = x + n;
    double* const integrals = derivatives + ORDERS_PER_KIND * n;
    fill_grid(lo, hi, n - 1, x);

    // The grid ascends, so the points in view form one run.
    const double left = xlo - 1e-09;
    const double right = xhi + 1e-09;
    const double* const grid_end = x + n;
    const double* const first = std::partition_point(static_cast<const double*>(x), grid_end,
                                                     [left](double xi) { return !(left <= xi); });
    const double* const last =
        std::partition_point(first, grid_end, [right](double xi) { return xi <= right; });
    const auto begin = static_cast<std::size_t>(first - x);
    const auto end = static_cast<std::size_t>(last - x);

    // The derivatives are needed in view only; each point's come from one Taylor series of f.
    std::fill(derivatives, derivatives + ORDERS_PER_KIND * n, NaN);
    {
        constexpr std::size_t BLOCK = 64;
        std::array<TaylorEvaluation, BLOCK> series;
        for (std::size_t start = begin; start < end; start += BLOCK) {
            const std::size_t count = std::min(BLOCK, end - start);
            const std::span<TaylorEvaluation> out(series.data(), count);
            if (!f.taylor_many(std::span<const double>(x + start, count), out)) break;
            for (std::size_t i = 0; i < count; ++i) {
                if (!out[i].ok()) continue;
                for (std::size_t k = 1; k <= ORDERS_PER_KIND; ++k)
                    derivatives[(k - 1) * n + start + i] = out[i].series.c[k] * FACTORIAL[k];
            }
        }
    }

    std::array<std::span<double>, MAX_ORDER> rows;
    for (std::size_t k = 0; k < ORDERS_PER_KIND; ++k)
        rows[k] = std::span<double>(integrals + k * n, n);
    integral_orders_on_grid(f, std::span<const double>(x, n), constants, rows);

    return OrderSeries(data, n, begin, end - begin);
}

double get_integration_constant(std::string_view text) {
    constexpr std::string_view WHITE_SPACE = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(WHITE_SPACE);
    if (first == std::string_view::npos) return 0.0;
    const std::size_t last = text.find_last_not_of(WHITE_SPACE);
    try {
        return parse_num(text.substr(first, last - first + 1));
    } catch (const EvaluationError&) {
        return 0.0;
    }
}

std::array<double, 10> get_integration_constants(std::span<const std::string> texts) {
    std::array<double, 10> constants{};
    for (std::size_t k = 0; k < constants.size() && k < texts.size(); ++k)
        constants[k] = get_integration_constant(texts[k]);
    return constants;
}

std::vector<AnalysisPoint> analyze_derivative_curve(const Curve* f,
                                                    const std::vector<AnalysisPoint>& f_points,
                                                    double xlo, double xhi) {
    std::vector<AnalysisPoint> markers;
    if (f == nullptr) return markers;
    const DerivativeCurve slope_of(*f, 1);
    const auto add = [&](std::string_view kind, double x) {
        const Evaluation slope = slope_of.eval(x);
        if (slope.ok()) markers.push_back(AnalysisPoint{std::string(kind), x, slope.value});
    };

    // f' is zero where f is stationary; f's own search already found those places.
    for (const AnalysisPoint& point : f_points) {
        if (point.kind == "slope = 0") add("y = 0", point.x);
    }

    // f' has slope +1 or -1 where f'' crosses that level; both levels share one sampling, on
    // the orders' own grid, since every sample is a Taylor series.
    const DerivativeCurve curvature(*f, 2);
    const double levels[2] = {1.0, -1.0};
    const std::vector<std::vector<LevelCrossing>> crossings =
        find_level_crossings(curvature, levels, xlo, xhi, ORDER_GRID_POINTS);
    for (const LevelCrossing& crossing : crossings[0])
        add("slope = 1", crossing.x);
    for (const LevelCrossing& crossing : crossings[1])
        add("slope = -1", crossing.x);
    return markers;
}

Evaluation DerivativeCurve::eval(double x) const noexcept {
    Evaluation out;
    eval_many(std::span<const double>(&x, 1), std::span<Evaluation>(&out, 1));
    return out;
}

void DerivativeCurve::eval_many(std::span<const double> xs,
                                std::span<Evaluation> out) const noexcept {
    if (!f_.derivative_many(order_, xs, out)) {
        std::fill_n(out.begin(), xs.size(), Evaluation{NaN, fault_of(FaultCode::Domain)});
    }
}

bool DerivativeCurve::derivative_many(std::size_t k, std::span<const double> xs,
                                      std::span<Evaluation> out) const {
    return f_.derivative_many(order_ + k, xs, out);
}

struct IntegralCurve::Reach {
    std::mutex mutex;
    // The integrals at the ends of the view's samples and then every `cell` outward: [0] at the
    // last sample (right) or the first (left). Each list stops where the integral stops.
    std::vector<IntegralOrders> right;
    std::vector<IntegralOrders> left;
    bool right_stopped = false;
    bool left_stopped = false;
    // Shared by every point of the curve, as a series shares it among its cells; an area may
    // ask for its integrand at 200 000 points, each a piece or more.
    CarryAllowance allowance{1000000, 4};
    // f's Taylor series at the samples in view, worked out as points near them are asked for;
    // `looked[j]` says whether sample j's was tried, `smooth[j]` whether f has one there.
    std::vector<Taylor> series;
    std::vector<char> looked;
    std::vector<char> smooth;
};

namespace {

// Fk near a sample x_j from the Taylor series of Fk there: its coefficients are F(k-m)(x_j) / m!
// for m < k, and f's own after them, c_r r! / (k + r)!. Gives NaN when the terms do not fall to
// the rounding of their sum by the last ones, so that the caller carries the cell instead.
double integral_near_sample(const IntegralOrders& at, const Taylor& f_series, std::size_t k,
                            double t) {
    constexpr std::size_t TERMS = MAX_ORDER + TAYLOR_ORDER + 1;
    std::array<double, TERMS> term{};
    std::size_t count = 0;
    double power = 1.0;  // t^m / m!
    for (std::size_t m = 0; m < k; ++m) {
        term[count++] = at[k - 1 - m] * power;
        power *= t / static_cast<double>(m + 1);
    }
    // power is now t^k / k!; f's coefficient r enters as c_r r! t^(k+r) / (k + r)!.
    for (std::size_t r = 0; r <= TAYLOR_ORDER; ++r) {
        term[count++] = f_series.c[r] * FACTORIAL[r] * power;
        power *= t / static_cast<double>(k + r + 1);
    }
    double sum = 0.0;
    double magnitude = 0.0;
    for (std::size_t i = count; i-- > 0;) {
        sum += term[i];
        magnitude += std::fabs(term[i]);
    }
    const double tail = std::fabs(term[count - 1]) + std::fabs(term[count - 2]);
    if (!std::isfinite(sum) || !(tail <= 0x1p-56 * magnitude)) return NaN;
    return sum;
}

}  // namespace

IntegralCurve::IntegralCurve(const Curve& f, std::shared_ptr<const OrderSeries> series,
                             std::size_t order)
    : f_(f), series_(std::move(series)), order_(order), reach_(std::make_shared<Reach>()) {}

bool IntegralCurve::derivative_many(std::size_t k, std::span<const double> xs,
                                    std::span<Evaluation> out) const {
    if (k > order_) return f_.derivative_many(k - order_, xs, out);
    if (k == order_) {
        f_.eval_many(xs, out);
        return true;
    }
    IntegralCurve(f_, series_, order_ - k).eval_many(xs, out);
    return true;
}

Evaluation IntegralCurve::eval(double x) const noexcept {
    // Cells carried beyond the view at most: a few seconds of quadrature once, for the widest.
    constexpr double MAX_CELLS = 1e5;
    const std::span<const double> xs = series_ ? series_->xs() : std::span<const double>();
    if (xs.empty() || !std::isfinite(x) || order_ < 1 || order_ > ORDERS_PER_KIND)
        return Evaluation{NaN, {}};
    const auto orders_at = [&](std::size_t j) {
        IntegralOrders at;
        for (std::size_t k = 0; k < ORDERS_PER_KIND; ++k)
            at[k] = series_->points_at(ORDERS_PER_KIND + k).y[j];
        return at;
    };
    IntegralOrders at;
    double from = 0.0;
    if (x >= xs.front() && x <= xs.back()) {
        // From the sample in view nearest x.
        const auto after = std::lower_bound(xs.begin(), xs.end(), x);
        std::size_t j = static_cast<std::size_t>(after - xs.begin());
        if (j == xs.size() || (j > 0 && x - xs[j - 1] <= xs[j] - x)) --j;
        at = orders_at(j);
        from = xs[j];
        if (x != from) {
            const std::lock_guard<std::mutex> lock(reach_->mutex);
            Reach& reach = *reach_;
            if (reach.looked.empty()) {
                reach.series.resize(xs.size());
                reach.looked.assign(xs.size(), 0);
                reach.smooth.assign(xs.size(), 0);
            }
            if (!reach.looked[j]) {
                TaylorEvaluation e;
                reach.smooth[j] =
                    f_.taylor_many(xs.subspan(j, 1), std::span<TaylorEvaluation>(&e, 1)) && e.ok();
                reach.series[j] = e.series;
                reach.looked[j] = 1;
            }
            if (reach.smooth[j]) {
                const double near = integral_near_sample(at, reach.series[j], order_, x - from);
                if (!std::isnan(near)) return Evaluation{near, {}};
            }
        }
    } else {
        // From the checkpoint beyond the view just short of x.
        const bool right = x > xs.back();
        const double end = right ? xs.back() : xs.front();
        const double cell =
            xs.size() > 1 ? (xs.back() - xs.front()) / static_cast<double>(xs.size() - 1) : 1.0;
        const double cells = std::floor(std::fabs(x - end) / cell);
        if (!(cells <= MAX_CELLS)) return Evaluation{NaN, {}};
        const auto c = static_cast<std::size_t>(cells);
        const double direction = right ? cell : -cell;
        const auto place = [&](std::size_t i) { return end + static_cast<double>(i) * direction; };
        const std::lock_guard<std::mutex> lock(reach_->mutex);
        std::vector<IntegralOrders>& points = right ? reach_->right : reach_->left;
        bool& stopped = right ? reach_->right_stopped : reach_->left_stopped;
        if (points.empty()) points.push_back(orders_at(right ? xs.size() - 1 : 0));
        while (points.size() <= c && !stopped) {
            IntegralOrders next = points.back();
            if (carry_integral_orders(f_, place(points.size() - 1), place(points.size()), next,
                                      reach_->allowance)) {
                points.push_back(next);
            } else {
                stopped = true;
            }
        }
        if (points.size() <= c) return Evaluation{NaN, {}};
        at = points[c];
        from = place(c);
    }
    if (x == from) return Evaluation{at[order_ - 1], {}};
    const std::lock_guard<std::mutex> lock(reach_->mutex);
    if (!carry_integral_orders(f_, from, x, at, reach_->allowance)) return Evaluation{NaN, {}};
    return Evaluation{at[order_ - 1], {}};
}

InterpolatedCurve::InterpolatedCurve(std::shared_ptr<const void> owner, OrderPoints points)
    : owner_(std::move(owner)), points_(points) {}

std::size_t InterpolatedCurve::bracket(double x) const noexcept {
    std::size_t lo = 0;
    std::size_t hi = points_.size() - 1;
    while (lo + 1 < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (points_.x[mid] <= x) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

double InterpolatedCurve::value_between(double x, std::size_t lo) const noexcept {
    const std::size_t hi = std::min(lo + 1, points_.size() - 1);
    const double x_lo = points_.x[lo];
    const double x_hi = points_.x[hi];
    const double y_lo = points_.y[lo];
    if (x_hi == x_lo) return y_lo;
    const double t = (x - x_lo) / (x_hi - x_lo);
    return y_lo + t * (points_.y[hi] - y_lo);
}

void InterpolatedCurve::kinks(double lo, double hi, std::vector<double>& out) const {
    const std::span<const double> xs = points_.x;
    for (auto it = std::upper_bound(xs.begin(), xs.end(), lo); it != xs.end() && *it < hi; ++it)
        out.push_back(*it);
}

Evaluation InterpolatedCurve::eval(double x) const noexcept {
    const std::size_t n = points_.size();
    if (n == 0) return Evaluation{NaN, {}};
    if (x <= points_.x[0]) return Evaluation{points_.y[0], {}};
    if (x >= points_.x[n - 1]) return Evaluation{points_.y[n - 1], {}};
    return Evaluation{value_between(x, bracket(x)), {}};
}

void InterpolatedCurve::eval_many(std::span<const double> xs,
                                  std::span<Evaluation> out) const noexcept {
    const std::size_t n = points_.size();
    if (n == 0) {
        std::fill_n(out.begin(), xs.size(), Evaluation{NaN, {}});
        return;
    }
    const std::span<const double> px = points_.x;
    const double first = px[0];
    const double last = px[n - 1];
    std::size_t lo = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const double x = xs[i];
        if (x <= first) {
            out[i] = Evaluation{points_.y[0], {}};
            continue;
        }
        if (x >= last) {
            out[i] = Evaluation{points_.y[n - 1], {}};
            continue;
        }
        // Here x lies strictly inside the points. For ascending points the binary search ends
        // at the last point at or left of x, which is one index however it is found; a short
        // walk from the previous answer finds it just the same.
        bool found = false;
        if (lo + 1 < n && px[lo] <= x) {
            for (std::size_t step = 0; step <= WALK_LIMIT; ++step) {
                if (!(px[lo + 1] <= x)) {
                    found = true;
                    break;
                }
                ++lo;
            }
        }
        if (!found) lo = bracket(x);
        out[i] = Evaluation{value_between(x, lo), {}};
    }
}

InterpolatedCurve interp_from_points(std::span<const double> xs, std::span<const double> ys) {
    auto owned = std::make_shared<OwnedPoints>(OwnedPoints{
        std::vector<double>(xs.begin(), xs.end()),
        std::vector<double>(ys.begin(), ys.begin() + static_cast<std::ptrdiff_t>(xs.size()))});
    const OrderPoints points{owned->x, owned->y};
    return InterpolatedCurve(std::move(owned), points);
}

InterpolatedCurve order_value_fn(const std::shared_ptr<const OrderSeries>& series,
                                 std::string_view key) {
    if (!series) return InterpolatedCurve();
    const std::optional<OrderPoints> points = series->points(key);
    if (!points) return InterpolatedCurve();
    return InterpolatedCurve(series, *points);
}

std::shared_ptr<const Curve> curve_value_fn(std::optional<std::string_view> key, const Curve* f,
                                            const Curve* g,
                                            const std::shared_ptr<const OrderSeries>& last_series) {
    if (!key) return nullptr;
    // f and g are lent, not shared: an empty owner with the curve's address.
    if (*key == "f")
        return f ? std::shared_ptr<const Curve>(std::shared_ptr<const Curve>(), f) : nullptr;
    if (*key == "g")
        return g ? std::shared_ptr<const Curve>(std::shared_ptr<const Curve>(), g) : nullptr;
    const int index = order_index(*key);
    if (index < 0) return nullptr;
    if (index < static_cast<int>(ORDERS_PER_KIND) && f != nullptr && f->taylor_many({}, {})) {
        // The derivative refers to f, which is lent as above.
        return std::make_shared<DerivativeCurve>(*f, static_cast<std::size_t>(index) + 1);
    }
    if (index >= static_cast<int>(ORDERS_PER_KIND) && f != nullptr && last_series &&
        !last_series->empty()) {
        return std::make_shared<IntegralCurve>(
            *f, last_series, static_cast<std::size_t>(index) - ORDERS_PER_KIND + 1);
    }
    return std::make_shared<InterpolatedCurve>(order_value_fn(last_series, *key));
}

}  // namespace quadrix
