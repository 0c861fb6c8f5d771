// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <vector>

#include "expr/curve.hpp"
#include "numeric/points.hpp"

namespace quadrix {

/// Where a and b cross over [xlo, xhi] (xlo < xhi): sign changes of a - b between finite
/// samples of a grid of n intervals, narrowed to neighbouring doubles. A sample where the
/// difference is exactly 0 between two of one sign is a touch and is refused; a sign change
/// across a pole is refused too. y is a's value. Ascending x, at most 500. Failed evaluations
/// are gaps; never fails.
std::vector<CrossingPoint> find_generic_intersections(const Curve& a, const Curve& b, double xlo,
                                                      double xhi, std::size_t n = 12000);

/// The crossings of f and g (find_generic_intersections with f first); empty when g is null.
std::vector<CrossingPoint> find_intersections(const Curve& f, const Curve* g, double xlo,
                                              double xhi, std::size_t n = 12000);

/// Where f and g touch without crossing over [xlo, xhi] (xlo < xhi):
/// find_generic_touching_points of f and g; empty when g is null.
std::vector<CrossingPoint> find_touching_points(const Curve& f, const Curve* g, double xlo,
                                                double xhi,
                                                const std::vector<CrossingPoint>& fg_crossings,
                                                double view_ymin, double view_ymax,
                                                std::size_t n = 12000);

/// Where a and b touch without crossing over [xlo, xhi] (xlo < xhi). Where both curves have
/// exact slopes (DerivativeCurve): the roots of the slope of a - b on a grid of n intervals,
/// narrowed to neighbouring doubles, where |a - b| is within 1e-12 of the larger of |a|, |b| and
/// the view's vertical extent [view_ymin, view_ymax] (at least 1), and no point of
/// `existing_crossings` lies within a grid spacing. Otherwise (curves interpolated from samples,
/// whose slope is unreliable at the samples): grid points where the sampled a - b has a strict
/// local extremum within a tolerance of zero set by the view's vertical extent, at least
/// |xhi - xlo| / 1500 from the crossings and from each other. y is a's value. Ascending x, at
/// most 500. Failed evaluations are gaps; never fails.
std::vector<CrossingPoint> find_generic_touching_points(
    const Curve& a, const Curve& b, double xlo, double xhi,
    const std::vector<CrossingPoint>& existing_crossings, double view_ymin, double view_ymax,
    std::size_t n = 12000);

}  // namespace quadrix
