// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>

namespace quadrix {

class Curve;

/// The visible rectangle of the plane, in world units, and its maps to canvas pixels. The
/// canvas has its origin at the top-left corner, x growing to the right and y downward; its
/// size is passed to every map because it is read afresh each time, never cached.
struct ViewWindow {
    double xmin = -4.0;  ///< world x at the left edge of the canvas
    double xmax = 4.0;   ///< world x at the right edge
    double ymin = -4.0;  ///< world y at the bottom edge
    double ymax = 4.0;   ///< world y at the top edge

    friend bool operator==(const ViewWindow&, const ViewWindow&) = default;

    /// Canvas x of world x on a canvas w pixels wide: xmin maps to 0, xmax to w. Neither
    /// rounded nor clamped; finite for every x of a valid window (see clamp_view).
    double sx(double x, double w) const { return (x - xmin) / (xmax - xmin) * w; }

    /// Canvas y of world y on a canvas h pixels high: ymin maps to h (bottom), ymax to 0.
    double sy(double y, double h) const { return h - (y - ymin) / (ymax - ymin) * h; }

    /// World x under canvas x, the inverse of sx. The width is floored at 1 pixel, as in a
    /// drag, so that a collapsed canvas still gives a finite value.
    double world_x(double px, double w) const;

    /// World y under canvas y, the inverse of sy, with the height floored at 1 pixel.
    double world_y(double py, double h) const;
};

/// The two axes of the plane, for per-axis zoom.
enum class Axis { X, Y };

/// Factors of the navigation buttons and of the wheel. The button pairs are not reciprocals:
/// Zoom In then Zoom Out leaves the span 0.82 × 1.22 times as wide.
inline constexpr double ZOOM_IN_FACTOR = 0.82;
inline constexpr double ZOOM_OUT_FACTOR = 1.22;
inline constexpr double WHEEL_ZOOM_IN_FACTOR = 0.9;
inline constexpr double WHEEL_ZOOM_OUT_FACTOR = 1.1;

/// Number of points at which a fit samples each curve between the bounds.
inline constexpr int FIT_SAMPLE_COUNT = 2200;

/// Limits that keep every window usable. Zooming in without a limit would end with the two
/// edges of an axis equal in double precision (a zero span, so sx and sy divide by zero), and
/// zooming out or panning without one would end in an infinite span or edge. A span never
/// falls below MIN_RELATIVE_SPAN × max(|centre|, 1), which still leaves dozens of distinct
/// doubles across it, and never exceeds MAX_SPAN; a centre stays within ±MAX_CENTRE. The limits
/// lie far beyond any window a fit makes from typed bounds (a fitted window is at least 2 wide),
/// so they only ever stop runaway zooming and panning.
inline constexpr double MIN_RELATIVE_SPAN = 1e-14;
inline constexpr double MAX_SPAN = 1e300;
inline constexpr double MAX_CENTRE = 1e300;

/// What a left-button press on the canvas records: the pointer position in canvas pixels and
/// the window at that moment. A drag is measured from here, so it never accumulates error.
struct PanAnchor {
    int pointer_x = 0;
    int pointer_y = 0;
    ViewWindow view;
};

/// The window moved into the limits above, axis by axis. An axis already within them is
/// returned bit for bit unchanged; otherwise its centre is clamped to ±MAX_CENTRE, its span
/// to the allowed range, and its edges recomputed from the two. An axis with a NaN edge, or
/// with both edges infinite, is reset to -4 … 4.
ViewWindow clamp_view(const ViewWindow& view);

/// Both axes scaled by `factor` about the window's centre (a factor below 1 zooms in), then
/// kept within the limits. A factor that is not positive and finite leaves the window as it is.
ViewWindow zoom(const ViewWindow& view, double factor);

/// One axis scaled by `factor` about its own centre; the other axis is untouched. Same
/// limits and same treatment of a bad factor as zoom.
ViewWindow zoom_axis(const ViewWindow& view, Axis axis, double factor);

/// The zoom factor of one wheel step: zoom in when the delta is positive (the wheel turned
/// away from the user), otherwise, a delta of 0 included, zoom out.
inline double wheel_zoom_factor(int wheel_delta) {
    return wheel_delta > 0 ? WHEEL_ZOOM_IN_FACTOR : WHEEL_ZOOM_OUT_FACTOR;
}

/// The window while dragging: the anchor's window shifted so that the point grabbed at the
/// press stays under the pointer, now at (pointer_x, pointer_y) on a canvas of the given size
/// (each floored at 1 pixel). Dragging right shows smaller x, dragging down larger y.
ViewWindow do_pan(const PanAnchor& anchor, int pointer_x, int pointer_y, double canvas_width,
                  double canvas_height);

/// The window moved a tenth of its span as a drag across a tenth of the canvas moves it (see
/// do_pan), `right` tenths to the right (negative: to the left) and `up` tenths up, so that
/// larger x or y come into view: the pan of the arrow keys.
ViewWindow pan_tenth(const ViewWindow& view, int right, int up);

/// 1:1 Scale: the y range rescaled about its centre so that one y unit takes as many pixels
/// as one x unit; the x range is kept. Nothing (no value) when f is not compiled, when the
/// canvas is narrower or lower than 20 pixels, or when the x span is not positive.
std::optional<ViewWindow> scale_1to1(const ViewWindow& view, double canvas_width,
                                     double canvas_height, bool f_compiled);

/// The window fitted to the curves between the bounds a and b (either order). f, and g when
/// given, are sampled at FIT_SAMPLE_COUNT points from the lower to the upper bound, both
/// included; failures, non-finite values and values with |y| >= 1e12 are skipped. The y range
/// runs from the 0.5 % to the 99.5 % order statistic of the kept values, widened to include
/// 0 (-1 … 1 when nothing was kept, -0.5 … 0.5 when all were 0). The window then gets equal
/// pixels per unit on both axes for the canvas floored at 700 × 480, holds the data in at
/// most half of each direction, is at least 2 units wide, and is kept within the limits.
/// Never fails.
ViewWindow fit_bounds(const Curve& f, const Curve* g, double a, double b, double canvas_width,
                      double canvas_height);

/// Reset View, and Fit Scale, which does the same: after a calculation (an area is set) the
/// fit to a and b, otherwise the start window -4 … 4. Nothing (no value) when f is null, that
/// is, not compiled. g is null unless it is compiled.
std::optional<ViewWindow> reset_view(const Curve* f, const Curve* g, bool area_set, double a,
                                     double b, double canvas_width, double canvas_height);

}  // namespace quadrix
