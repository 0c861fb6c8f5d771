// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "expr/curve.hpp"
#include "numeric/curve_keys.hpp"

namespace quadrix {

/// The repeated integrals F1 ... F10 of a function at one point: value[k - 1] is Fk there.
using IntegralOrders = std::array<double, MAX_ORDER>;

/// The repeated integrals of f at every grid point: Fk(0) = constants[k - 1] exactly, and
/// Fk' = F(k-1) with F0 = f. `xs` ascends; rows[k - 1][i] receives Fk(xs[i]).
///
/// The integrals are carried from x = 0 outward one cell of the grid at a time, the first cell
/// starting at 0 itself:
///   Fk(x + h) = sum over j < k of F(k-j)(x) h^j / j!  +  integral from x to x + h of
///               (x + h - t)^(k-1) / (k-1)! f(t) dt,
/// the exact Taylor shift of the polynomial part plus a 21-point Gauss–Kronrod rule for the
/// remainder, cut in halves where the rule cannot vouch for it and split where f's piece state
/// changes (the jumps of floor, the kinks of abs). A cell the rule cannot settle goes to the
/// area integrator, which finds integrable singularities and says when there is none: where
/// the integral from 0 does not exist (a pole, a stretch where f fails) every order is NaN from
/// there outward. Both sides share one CarryAllowance, the side right of 0 spending first; the
/// left side is carried on a helper thread at the same time (see TaskGroup), with the same
/// values.
void integral_orders_on_grid(const Curve& f, std::span<const double> xs,
                             const IntegralOrders& constants,
                             const std::array<std::span<double>, MAX_ORDER>& rows);

/// What carrying the integrals may spend, shared by a series' cells or an exact curve's points,
/// so that a function too wild for the grid stops the integrals instead of stalling the redraw.
struct CarryAllowance {
    /// Pieces the rule may take (each 21 evaluations of f): enough for every cell of a series
    /// halved a few times over.
    std::size_t pieces = 100000;
    /// Pieces the area integrator may take, each up to ten areas.
    std::size_t hard_pieces = 4;
};

/// Carries the integrals `at` x0 to x1 as integral_orders_on_grid carries them over one cell,
/// spending from `allowance`. Gives false, with `at` unspecified, when the integral over the
/// cell does not exist, cannot be settled, or the allowance runs out.
bool carry_integral_orders(const Curve& f, double x0, double x1, IntegralOrders& at,
                           CarryAllowance& allowance);

}  // namespace quadrix
