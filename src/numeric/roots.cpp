// SPDX-License-Identifier: GPL-3.0-or-later

#include "numeric/roots.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace quadrix {

std::optional<double> refine_root(const Curve& f, double level, double lo, double at_lo, double hi,
                                  double at_hi, double resolution) {
    if (at_lo == 0.0) return lo;
    if (at_hi == 0.0) return hi;
    // Doubles are dense near 0, so a root there would take a thousand halvings to reach its
    // neighbours; a width far below what the view can tell apart is as good.
    resolution = std::max(resolution, std::numeric_limits<double>::min());
    // TOMS 748 converges fast but can stall a few units in the last place from the root, where
    // its interpolations round to the ends; it hands the ends over either way round. It stops
    // at four units, and halving takes the bracket the rest of the way.
    const auto close = [resolution](double a, double b) {
        const double width = std::fabs(b - a);
        return width <= resolution || width <= 4 * std::numeric_limits<double>::epsilon() *
                                                   std::min(std::fabs(a), std::fabs(b));
    };
    auto [a, b] = narrow_sign_change(f, level, lo, at_lo, hi, at_hi, close);
    if (a == b) return a;
    if (a > b) std::swap(a, b);
    if (!close(a, b)) return std::nullopt;
    Evaluation fa = f.eval(a);
    Evaluation fb = f.eval(b);
    const auto usable = [](const Evaluation& e) { return e.ok() && std::isfinite(e.value); };
    if (!usable(fa) || !usable(fb)) return std::nullopt;
    double va = fa.value - level;
    double vb = fb.value - level;
    if (va == 0.0) return a;
    if (vb == 0.0) return b;
    if (!(va * vb < 0.0)) return std::nullopt;
    while (b - a > resolution) {
        const double mid = 0.5 * a + 0.5 * b;
        if (!(mid > a && mid < b)) break;
        const Evaluation fm = f.eval(mid);
        if (!usable(fm)) return std::nullopt;
        const double vm = fm.value - level;
        if (vm == 0.0) return mid;
        if ((vm < 0.0) == (va < 0.0)) {
            a = mid;
            va = vm;
        } else {
            b = mid;
            vb = vm;
        }
    }
    return std::fabs(vb) < std::fabs(va) ? b : a;
}

}  // namespace quadrix
