// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "expr/curve.hpp"
#include "graph/display_list.hpp"
#include "graph/view_window.hpp"
#include "numeric/curve_keys.hpp"
#include "numeric/orders.hpp"
#include "numeric/points.hpp"

namespace quadrix {

/// A special point of a traced curve, with the name it is read out by.
struct TracePoint {
    double x = 0.0;
    double y = 0.0;
    /// "y-intercept", "zero", "slope = 0", "slope = 1", "slope = −1", "crossing with g(x)",
    /// "touching g(x)", "meeting f(x)" ... (UTF-8, with a true minus sign).
    std::string kind;

    friend bool operator==(const TracePoint&, const TracePoint&) = default;
};

/// Whether a special point is one the trace jumps to in `view`: both coordinates inside it,
/// edges included, as its marker is drawn.
bool trace_point_in_view(const TracePoint& point, const ViewWindow& view);

/// One curve on the graph that the trace can run along.
struct TraceCurve {
    CurveKey key;
    std::string label;  ///< as read out: "f(x)", "g(x)", "f′(x)", "F(x)" ...
    /// The curve's values; null reads as undefined everywhere.
    std::shared_ptr<const Curve> values;
    /// Its special points, the kinds in the order a readout names them when several meet at
    /// one x.
    std::vector<TracePoint> points;
};

/// What the program already knows of the curves on the graph, for trace_curves. The spans
/// and pointers are borrowed for the call.
struct TraceSources {
    const Curve* f = nullptr;       ///< null while f is not compiled
    const Curve* g = nullptr;       ///< null unless g is compiled and shown
    std::array<bool, 20> orders{};  ///< the order check boxes, by ORDER_KEYS index
    /// The order series of the last redraw that computed one, for the integral orders.
    std::shared_ptr<const OrderSeries> order_series;
    std::span<const AnalysisPoint> f_points;  ///< kinds "x = 0", "y = 0", "slope = 0"
    std::span<const AnalysisPoint> g_points;
    std::span<const CrossingPoint> crossings;  ///< of f and g
    std::span<const CrossingPoint> touchings;  ///< of f and g
    std::span<const AnalysisPoint> d1_points;  ///< "y = 0", "slope = 1", "slope = -1" on f′
    std::optional<CurveKey> single_order_key;  ///< the only order shown, if just one is
    std::span<const CrossingPoint> single_order_meetings;  ///< where it meets f
};

/// The curves shown, in the legend's order: f, g, then the ticked orders in ORDER_KEYS order,
/// each with its values (curve_value_fn) and the special points the program has found for
/// it. f: its y-intercept, zeros and points of zero slope; while g is shown its crossings and
/// touchings with g(x); its meetings with the single shown order. g: the same with f(x). f′:
/// its zeros and its points of slope 1 and −1. The single shown order: its meetings with
/// f(x). Nothing while f is not compiled.
std::vector<TraceCurve> trace_curves(const TraceSources& in);

/// What the trace reads at its place.
struct TraceReading {
    std::string label;        ///< the curve's, as in TraceCurve
    double x = 0.0;           ///< where the trace is
    std::optional<double> y;  ///< the curve's value there; none in a gap (a failure or ±∞)
    /// The kinds of the curve's special points at x (within a billionth of the view's width).
    std::vector<std::string> kinds;
    /// "{label}: x = {x}, y = {y}", then ", {kind}" for each kind; "{label}: x = {x},
    /// undefined" in a gap. Numbers in the 6-digit form with a true minus sign (spoken_number);
    /// a value within a billionth of its axis's span of 0 reads as 0.
    std::string text;
};

/// The trace: a point that runs along one of the curves shown, moved from the keyboard. It
/// keeps only which curve it is on and where; everything else (the curves, their special
/// points, the view) is passed in afresh, as the graph has it at that moment.
class Trace {
  public:
    /// The fraction of the view's width that one step moves.
    static constexpr double STEP_FRACTION = 0.01;

    bool active() const { return active_; }
    /// The curve traced; while the trace is off, the one traced last (empty before the first).
    const CurveKey& key() const { return key_; }
    /// Where the trace is, in world x.
    double x() const { return x_; }

    /// Switches the trace on at the view's centre, on the curve traced last if it is still
    /// shown, otherwise on the first. False, and the trace stays off, with no curve shown.
    bool start(std::span<const TraceCurve> curves, const ViewWindow& view);
    void stop() { active_ = false; }

    /// Keeps the trace on what the graph shows after a change: a curve no longer shown gives
    /// way to the first one, an x outside the view moves to the nearer edge, and with no curve
    /// left the trace stops. True when any of that happened.
    bool follow(std::span<const TraceCurve> curves, const ViewWindow& view);

    /// Moves a STEP_FRACTION of the view's width to the right (direction > 0) or to the left.
    /// A step past the view's edge pans the view a tenth that way (pan_tenth), which keeps
    /// the trace inside; the view to show is returned (`view` itself when it did not pan).
    ViewWindow step(int direction, const ViewWindow& view);

    /// Jumps to the nearest special point of the current curve to the right (direction > 0)
    /// or left of x, among those in view (both coordinates, edges included, as markers are
    /// drawn). False, with x unchanged, when there is none.
    bool jump(int direction, std::span<const TraceCurve> curves, const ViewWindow& view);

    /// Goes to the next (direction > 0) or previous curve shown, from the last back to the
    /// first and the other way round, keeping x. False when there is no other curve.
    bool switch_curve(int direction, std::span<const TraceCurve> curves);

    /// What the trace reads on its curve; the reading of an unknown curve has an empty label
    /// and no value.
    TraceReading read(std::span<const TraceCurve> curves, const ViewWindow& view) const;

  private:
    const TraceCurve* current(std::span<const TraceCurve> curves) const;

    bool active_ = false;
    CurveKey key_;
    double x_ = 0.0;
};

/// The trace drawn over the graph on a canvas w × h pixels large: a dotted vertical guide
/// through x, a ring round the point on the curve when it is in view, and the readout beside
/// it in TRACE_TEXT on an opaque TRACE_BOX_FILL box. The readout goes to the side of the point
/// (or of the guide's middle) with more room, right or left and below or above.
DisplayList trace_overlay(const TraceReading& reading, const ViewWindow& view, double w, double h);

/// The readout's ink and box: black on white, 21:1, whatever curve, shading or grid lies
/// under the box.
inline constexpr Color TRACE_TEXT = Color::hex("#000000");
inline constexpr Color TRACE_BOX_FILL = Color::hex("#ffffff");
inline constexpr Color TRACE_BOX_OUTLINE = Color::hex("#2a2e3d");
/// The ring round the traced point: a dark ring on a white halo, seen on any curve.
inline constexpr Color TRACE_RING = Color::hex("#000000");
inline constexpr Color TRACE_HALO = Color::hex("#ffffff");
inline constexpr double TRACE_RING_RADIUS = 9.0;
inline constexpr Color TRACE_GUIDE = Color::hex("#5a5e6e");

}  // namespace quadrix
