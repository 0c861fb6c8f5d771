// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quadrix::testing_support {

// Measures of recorded or rendered sound: interleaved stereo 16-bit samples, read here as
// fractions of full scale.

/// Frames [first, last) of interleaved stereo samples: the left (channel 0) or right
/// (channel 1) channel, or with channel < 0 the two added, which keeps the sign of the sound
/// wherever it is panned.
inline std::vector<double> channel(std::span<const std::int16_t> samples, int which,
                                   std::size_t first, std::size_t last) {
    last = std::min(last, samples.size() / 2);
    std::vector<double> out;
    for (std::size_t k = first; k < last; ++k) {
        const double left = samples[2 * k] / 32767.0;
        const double right = samples[2 * k + 1] / 32767.0;
        out.push_back(which == 0 ? left : which == 1 ? right : left + right);
    }
    return out;
}

/// The largest |sound| in frames [first, last), whatever its panning: the length of the
/// (left, right) pair, which equal-power panning keeps at the level of the sound.
inline double peak(std::span<const std::int16_t> samples, std::size_t first, std::size_t last) {
    double most = 0.0;
    last = std::min(last, samples.size() / 2);
    for (std::size_t k = first; k < last; ++k)
        most = std::max(most, std::hypot(samples[2 * k] / 32767.0, samples[2 * k + 1] / 32767.0));
    return most;
}

inline double rms(std::span<const double> x) {
    double sum = 0.0;
    for (double v : x)
        sum += v * v;
    return x.empty() ? 0.0 : std::sqrt(sum / x.size());
}

/// The RMS of the second difference: white noise keeps most of its level through it, a tone of
/// a few hundred hertz almost none (0.4 % of it at 440 Hz and 44.1 kHz).
inline double roughness(std::span<const double> x) {
    std::vector<double> d;
    for (std::size_t k = 2; k < x.size(); ++k)
        d.push_back(x[k] - 2 * x[k - 1] + x[k - 2]);
    return rms(d);
}

/// The largest step from one sample to the next.
inline double largest_step(std::span<const double> x) {
    double most = 0.0;
    for (std::size_t k = 1; k < x.size(); ++k)
        most = std::max(most, std::fabs(x[k] - x[k - 1]));
    return most;
}

/// The pitch of a clean tone in hertz: the rising zero crossings, placed between samples by
/// linear interpolation, counted from the first to the last; 0 with fewer than two.
inline double pitch(std::span<const double> x, double sample_rate) {
    std::vector<double> rising;
    for (std::size_t k = 1; k < x.size(); ++k) {
        if (x[k - 1] < 0.0 && x[k] >= 0.0)
            rising.push_back(static_cast<double>(k - 1) + x[k - 1] / (x[k - 1] - x[k]));
    }
    if (rising.size() < 2) return 0.0;
    return (rising.size() - 1) * sample_rate / (rising.back() - rising.front());
}

}  // namespace quadrix::testing_support
