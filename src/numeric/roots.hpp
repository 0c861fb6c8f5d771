// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>

#include <boost/math/tools/toms748_solve.hpp>

#include "expr/curve.hpp"

namespace quadrix {

/// Narrows [lo, hi], where f - level has opposite signs f_lo and f_hi at the ends, to a bracket
/// of a sign change that `done(a, b)` accepts, by TOMS 748 (Boost.Math). Where f fails or is not
/// finite inside, plain bisection on the sign takes over and runs down to neighbouring doubles,
/// or stops at the failing point. An exact zero gives a bracket of one point.
template <class Done>
std::pair<double, double> narrow_sign_change(const Curve& f, double level, double lo, double f_lo,
                                             double hi, double f_hi, Done done) {
    const auto value = [&](double x) {
        const Evaluation e = f.eval(x);
        if (!e.ok() || !std::isfinite(e.value)) throw std::domain_error("no value");
        return e.value - level;
    };
    try {
        std::uintmax_t iterations = 200;
        return boost::math::tools::toms748_solve(value, lo, hi, f_lo, f_hi, done, iterations);
    } catch (const std::exception&) {
        while (true) {
            const double mid = 0.5 * lo + 0.5 * hi;
            if (!(mid > lo && mid < hi)) return {lo, hi};
            const Evaluation e = f.eval(mid);
            if (!e.ok() || !std::isfinite(e.value)) return {lo, hi};
            const double at_mid = e.value - level;
            if ((at_mid < 0.0) == (f_lo < 0.0) && at_mid != 0.0) {
                lo = mid;
            } else {
                hi = mid;
                if (at_mid == 0.0) return {mid, mid};
            }
        }
    }
}

/// The root of f = level in [lo, hi], where f - level has the opposite signs at_lo and at_hi at
/// the ends (either may be exactly 0, which is then the root): the bracket is narrowed to
/// neighbouring doubles, or to a width of `resolution`, whichever comes first, and the end where
/// |f - level| is smaller is the root (the left one on a tie). Nothing when f fails or is not
/// finite where the bracket must narrow, so that no point next to a gap passes for a root.
std::optional<double> refine_root(const Curve& f, double level, double lo, double at_lo, double hi,
                                  double at_hi, double resolution);

}  // namespace quadrix
