// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "expr/curve.hpp"
#include "numeric/curve_keys.hpp"
#include "numeric/points.hpp"

namespace quadrix {

/// One order's samples: parallel x and y values, by ascending x.
struct OrderPoints {
    std::span<const double> x;
    std::span<const double> y;

    std::size_t size() const { return x.size(); }
};

/// The twenty derivative and integral orders of a function, sampled on one shared grid: for
/// every order key (d1 ... d10, i1 ... i10, in ORDER_KEYS order) a list of (x, y) by ascending
/// x, all lists at the same x values. An empty series has no lists at all: the range it was
/// asked for was degenerate. Immutable; copies share the samples.
class OrderSeries {
  public:
    /// The empty series.
    OrderSeries() = default;

    /// True when the series has no lists (not when its lists are merely empty).
    bool empty() const { return data_ == nullptr; }

    /// The shared x values; empty for the empty series.
    std::span<const double> xs() const { return row(0); }

    /// The list of the order at `index` in ORDER_KEYS (0 ... 19). Empty lists for the empty
    /// series or an index out of range.
    OrderPoints points_at(std::size_t index) const;

    /// The list of an order key, or none when the series is empty or `key` is not an order key.
    std::optional<OrderPoints> points(std::string_view key) const;

  private:
    friend OrderSeries compute_order_series(const Curve&, double, double,
                                            const std::array<double, 10>&, std::size_t);

    OrderSeries(std::shared_ptr<const double[]> data, std::size_t stride, std::size_t begin,
                std::size_t count)
        : data_(std::move(data)), stride_(stride), begin_(begin), count_(count) {}

    /// The part in view of row r: row 0 is the grid, row r the order at ORDER_KEYS index r - 1.
    std::span<const double> row(std::size_t r) const {
        if (data_ == nullptr) return {};
        return {data_.get() + r * stride_ + begin_, count_};
    }

    // The whole grid and every order on it, row after row, each row `stride_` long; only the
    // run of `count_` points from `begin_` is in view. Keeping the rows whole lets each order
    // be written once, where it is computed.
    std::shared_ptr<const double[]> data_;
    std::size_t stride_ = 0;
    std::size_t begin_ = 0;
    std::size_t count_ = 0;
};

/// Points of the grid the orders are sampled on.
inline constexpr std::size_t ORDER_GRID_POINTS = 1600;

/// All twenty orders of f over the view [xlo, xhi]: the grid of n points (at least 40) runs
/// over [min(xlo, 0), max(xhi, 0)], and only its points within the view (to 1e-9) are kept.
/// The derivative of order k at each point comes from f's Taylor series there (f.taylor_many):
/// NaN where f fails or has no such derivative (a jump, a kink), and everywhere for a curve
/// without Taylor series. The integrals are integral_orders_on_grid's: Fk(0) = constants[k - 1]
/// exactly, NaN beyond a point the integral from 0 cannot pass. A grid span under 1e-9 gives
/// the empty series.
OrderSeries compute_order_series(const Curve& f, double xlo, double xhi,
                                 const std::array<double, 10>& constants,
                                 std::size_t n = ORDER_GRID_POINTS);

/// The constant of integration typed as `text`: an expression evaluated at x = 0, so "2pi" or
/// "x+1" are accepted. Blank or unreadable text gives 0; a non-finite value is kept as it is.
double get_integration_constant(std::string_view text);

/// The ten constants C1 ... C10 from their texts (texts[k - 1] is Ck's). A missing text (fewer
/// than ten given) gives 0, as does any text get_integration_constant rejects.
std::array<double, 10> get_integration_constants(std::span<const std::string> texts);

/// The derivative of order k (1 ... TAYLOR_ORDER) of a curve, from its Taylor series: it fails
/// where the curve fails, with the curve's fault, and where the curve has no such derivative
/// (a jump or kink, or a curve without Taylor series). Its piece state is the curve's. It refers
/// to the curve and must not outlive it.
class DerivativeCurve final : public Curve {
  public:
    DerivativeCurve(const Curve& f, std::size_t order) : f_(f), order_(order) {}

    Evaluation eval(double x) const noexcept override;
    void eval_many(std::span<const double> xs, std::span<Evaluation> out) const noexcept override;
    void piece_state(double x, std::vector<std::int64_t>& state) const override {
        f_.piece_state(x, state);
    }
    /// The curve's derivative of order k + this one's, while that is within TAYLOR_ORDER.
    bool derivative_many(std::size_t k, std::span<const double> xs,
                         std::span<Evaluation> out) const override;
    bool rounding_may_be_directed() const override { return f_.rounding_may_be_directed(); }

  private:
    const Curve& f_;
    std::size_t order_;
};

/// The integral of order k (1 ... 10) of a curve, anchored where an order series of it was
/// anchored. At the series' samples in view it is the series' value. Near one it is the Taylor
/// series of the integral there, from the integrals below it and the curve's own series, when
/// those terms settle to the last digit; otherwise, and beyond the view (from checkpoints one
/// cell apart), the integrals carried on to x as the series carries them from cell to cell. So
/// it is exact between the samples and outside the view too. NaN where the series has no value
/// to start from, or further than a hundred thousand cells from the view. It refers to the
/// curve, which it must not outlive, and shares the series.
class IntegralCurve final : public Curve {
  public:
    IntegralCurve(const Curve& f, std::shared_ptr<const OrderSeries> series, std::size_t order);

    Evaluation eval(double x) const noexcept override;
    void piece_state(double x, std::vector<std::int64_t>& state) const override {
        f_.piece_state(x, state);
    }
    /// The integral of the order k below (the curve itself at k = this order, and its
    /// derivatives beyond).
    bool derivative_many(std::size_t k, std::span<const double> xs,
                         std::span<Evaluation> out) const override;

  private:
    struct Reach;
    const Curve& f_;
    std::shared_ptr<const OrderSeries> series_;
    std::size_t order_;
    // The integrals carried beyond the view so far, cell by cell, shared by copies: an
    // integrator asks for thousands of points out there, each one cell from the last.
    std::shared_ptr<Reach> reach_;
};

/// The markers on the f' curve over [xlo, xhi]: first a "y = 0" point at every "slope = 0"
/// point of f_points (f's own special points), in list order; then "slope = 1" and after them
/// "slope = -1" points where f'' crosses 1 and -1, each group by ascending x. Every marker's y
/// is f' at its x; a marker whose slope does not exist is left out. No f gives an empty list.
std::vector<AnalysisPoint> analyze_derivative_curve(const Curve* f,
                                                    const std::vector<AnalysisPoint>& f_points,
                                                    double xlo, double xhi);

/// Piecewise-linear interpolation through a list of (x, y) in ascending x, held constant beyond
/// either end and never extrapolated. Without points it is NaN everywhere. It never fails: the
/// values are the stored ones, NaN and infinities included. Copies are cheap and share the
/// points; a copy may outlive whatever the points were taken from.
class InterpolatedCurve final : public Curve {
  public:
    /// The curve without points: NaN everywhere.
    InterpolatedCurve() = default;

    /// Through points the curve keeps alive by holding `owner`; x and y must point into it.
    InterpolatedCurve(std::shared_ptr<const void> owner, OrderPoints points);

    Evaluation eval(double x) const noexcept override;

    /// Same values as eval point by point; from one point to the next it first tries the
    /// interval just found and the few after it, so ascending xs cost little more than a walk
    /// along the points.
    void eval_many(std::span<const double> xs, std::span<Evaluation> out) const noexcept override;

    /// The interpolation's nodes between lo and hi, where its slope changes.
    void kinks(double lo, double hi, std::vector<double>& out) const override;

    /// The points interpolated.
    OrderPoints points() const { return points_; }

  private:
    double value_between(double x, std::size_t lo) const noexcept;
    std::size_t bracket(double x) const noexcept;

    std::shared_ptr<const void> owner_;
    OrderPoints points_;
};

/// The interpolation through a copy of the points xs[i], ys[i] (xs ascending, ys at least as
/// long as xs).
InterpolatedCurve interp_from_points(std::span<const double> xs, std::span<const double> ys);

/// The value function of an order key: the interpolation of that key's list in `series`, which
/// it shares. No series, an empty series or a key without a list gives the curve that is NaN
/// everywhere.
InterpolatedCurve order_value_fn(const std::shared_ptr<const OrderSeries>& series,
                                 std::string_view key);

/// A function of x for any curve key: "f" and "g" give the curve itself (none when it is not
/// compiled; the result does not own it, so it must not outlive f or g); a derivative order's
/// key gives that DerivativeCurve of f when f has Taylor series, and an integral order's key
/// its IntegralCurve on the last stored series (both with the same lifetime rule). Without
/// them an order key gives order_value_fn of the last stored series, never none. Any other key,
/// or none, gives none.
std::shared_ptr<const Curve> curve_value_fn(std::optional<std::string_view> key, const Curve* f,
                                            const Curve* g,
                                            const std::shared_ptr<const OrderSeries>& last_series);

}  // namespace quadrix
