// SPDX-License-Identifier: GPL-3.0-or-later

#include "expr/curve.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

namespace quadrix {

bool Curve::derivative_many(std::size_t k, std::span<const double> xs,
                            std::span<Evaluation> out) const {
    if (k == 0 || k > TAYLOR_ORDER) return false;
    // A block of series on the stack: each is a dozen doubles, so a few kilobytes.
    constexpr std::size_t BLOCK = 64;
    std::array<TaylorEvaluation, BLOCK> series;
    for (std::size_t start = 0; start < xs.size(); start += BLOCK) {
        const std::size_t count = std::min(BLOCK, xs.size() - start);
        if (!taylor_many(xs.subspan(start, count), std::span(series.data(), count))) return false;
        for (std::size_t i = 0; i < count; ++i) {
            const TaylorEvaluation& s = series[i];
            out[start + i] = s.ok() ? Evaluation{s.series.derivative(k), {}}
                                    : Evaluation{std::numeric_limits<double>::quiet_NaN(), s.fault};
        }
    }
    return true;
}

}  // namespace quadrix
