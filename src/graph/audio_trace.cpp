// SPDX-License-Identifier: GPL-3.0-or-later

#include "graph/audio_trace.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "expr/curve.hpp"

namespace quadrix {

namespace {

// Levels of the parts of the sound, as fractions of full scale. Together they stay within full
// scale, so that nothing is clipped: the noise lies under the tone, and the click rises above
// both, also alone at the start of a sound, where the tone is still fading in.
constexpr double TONE_LEVEL = 0.3;
constexpr double NOISE_LEVEL = 0.1;
constexpr double CLICK_LEVEL = 0.6;

// A click is a ringing well above the highest tone, dying away within a few milliseconds.
constexpr double CLICK_HZ = 3000.0;
constexpr double CLICK_DECAY_SECONDS = 0.0015;
constexpr double CLICK_SECONDS = 0.008;

// A tone that starts or stops at full level is heard as a click; this short ramp is not.
constexpr double FADE_SECONDS = 0.005;
// The noise comes and goes as y changes sign over about as long, for the same reason.
constexpr double NOISE_SMOOTH_SECONDS = 0.005;

constexpr std::uint32_t NOISE_SEED = 0x9e3779b9u;
constexpr double TWO_PI = 2 * std::numbers::pi;

// White noise, uniform in [-1, 1), from a xorshift generator: cheap, and the same every time.
double next_noise(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state * (2.0 / 4294967296.0) - 1.0;
}

std::int16_t to_sample(double v) {
    return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
}

bool defined(const SoundPoint& p) {
    return std::isfinite(p.y);
}

}  // namespace

double pitch_at(double y, const ViewWindow& view) {
    // Halving before subtracting keeps two huge edges from overflowing.
    const double t = (y / 2 - view.ymin / 2) / (view.ymax / 2 - view.ymin / 2);
    return LOW_PITCH_HZ * std::pow(HIGH_PITCH_HZ / LOW_PITCH_HZ, std::clamp(t, 0.0, 1.0));
}

double pan_at(double x, const ViewWindow& view) {
    const double t = (x / 2 - view.xmin / 2) / (view.xmax / 2 - view.xmin / 2);
    return std::clamp(t, 0.0, 1.0);
}

void render_points(std::span<const SoundPoint> points, const ViewWindow& view, int sample_rate,
                   std::span<std::int16_t> out) {
    std::fill(out.begin(), out.end(), std::int16_t{0});
    const std::size_t frames = out.size() / 2;
    const std::size_t n = points.size();
    if (n == 0 || frames == 0 || sample_rate <= 0) return;
    const double rate = sample_rate;
    // Point i sounds over frames [start_of(i), start_of(i + 1)).
    const auto start_of = [&](std::size_t i) { return i * frames / n; };
    const double fade = std::max(1.0, FADE_SECONDS * rate);
    const double noise_step = 1.0 - std::exp(-1.0 / (NOISE_SMOOTH_SECONDS * rate));
    const double click_frames = CLICK_SECONDS * rate;
    const double click_decay = CLICK_DECAY_SECONDS * rate;
    std::uint32_t noise_state = NOISE_SEED;

    std::size_t i = 0;
    while (i < n) {
        if (!defined(points[i])) {
            ++i;  // silence, already written
            continue;
        }
        // A run of defined points [i, end) between gaps or the ends sounds as one tone.
        std::size_t end = i;
        while (end < n && defined(points[end]))
            ++end;
        const std::size_t run_first = start_of(i);
        const std::size_t run_last = start_of(end);
        double phase = 0.0;
        double noise_gain = points[i].y < 0 ? 1.0 : 0.0;
        double click_age = click_frames;  // none ringing
        for (std::size_t p = i; p < end; ++p) {
            const SoundPoint& point = points[p];
            // The pitch and the place glide into the next point's, so that a sweep rises and
            // falls smoothly rather than in steps of SWEEP_POINTS.
            const SoundPoint& next = p + 1 < end ? points[p + 1] : point;
            const double pitch = pitch_at(point.y, view);
            const double next_pitch = pitch_at(next.y, view);
            const double noise_target = point.y < 0 ? 1.0 : 0.0;
            const std::size_t first = start_of(p);
            const std::size_t last = start_of(p + 1);
            const double length = static_cast<double>(last - first);
            if (point.special) click_age = 0.0;
            for (std::size_t k = first; k < last; ++k) {
                const double t = static_cast<double>(k - first) / length;
                const double envelope =
                    std::min({1.0, static_cast<double>(k - run_first + 1) / fade,
                              static_cast<double>(run_last - k) / fade});
                noise_gain += (noise_target - noise_gain) * noise_step;
                double mix = envelope * (TONE_LEVEL * std::sin(phase) +
                                         NOISE_LEVEL * noise_gain * next_noise(noise_state));
                if (click_age < click_frames) {
                    mix += CLICK_LEVEL * std::exp(-click_age / click_decay) *
                           std::sin(TWO_PI * CLICK_HZ * click_age / rate);
                    click_age += 1.0;
                }
                // The phase runs on through every change of pitch: a jump in it would click.
                phase += TWO_PI * (pitch + (next_pitch - pitch) * t) / rate;
                if (phase >= TWO_PI) phase -= TWO_PI;
                // Equal power: as loud in the middle as at either edge.
                const double angle =
                    pan_at(point.x + (next.x - point.x) * t, view) * (std::numbers::pi / 2);
                out[2 * k] = to_sample(mix * std::cos(angle));
                out[2 * k + 1] = to_sample(mix * std::sin(angle));
            }
        }
        i = end;
    }
}

std::vector<SoundPoint> sweep_points(const TraceCurve& curve, const ViewWindow& view, int count) {
    count = std::max(count, 2);
    const auto n = static_cast<std::size_t>(count);
    std::vector<double> xs(n);
    for (std::size_t i = 0; i < n; ++i)
        xs[i] = view.xmin + (view.xmax - view.xmin) * static_cast<double>(i) / (count - 1);
    xs.back() = view.xmax;
    std::vector<Evaluation> values(n);
    if (curve.values) curve.values->eval_many(xs, values);
    std::vector<SoundPoint> points(n);
    for (std::size_t i = 0; i < n; ++i) {
        points[i].x = xs[i];
        // As the trace reads it: a failure or an infinite value is a gap.
        if (curve.values && values[i].ok() && std::isfinite(values[i].value))
            points[i].y = values[i].value;
    }
    for (const TracePoint& p : curve.points) {
        if (!trace_point_in_view(p, view)) continue;
        const double at = (p.x - view.xmin) / (view.xmax - view.xmin) * (count - 1);
        const auto index = static_cast<std::size_t>(std::clamp(std::lround(at), 0L, count - 1L));
        points[index].special = true;
    }
    return points;
}

namespace {

Sound rendered(std::span<const SoundPoint> points, const ViewWindow& view, double seconds) {
    Sound sound;
    sound.samples.resize(2 * static_cast<std::size_t>(std::lround(seconds * AUDIO_SAMPLE_RATE)));
    render_points(points, view, AUDIO_SAMPLE_RATE, sound.samples);
    return sound;
}

}  // namespace

Sound sweep_sound(const TraceCurve& curve, const ViewWindow& view) {
    return rendered(sweep_points(curve, view), view, SWEEP_SECONDS);
}

Sound step_sound(const TraceReading& reading, const ViewWindow& view) {
    SoundPoint point;
    point.x = reading.x;
    if (reading.y) point.y = *reading.y;
    point.special = !reading.kinds.empty();
    return rendered({&point, 1}, view, STEP_SOUND_SECONDS);
}

}  // namespace quadrix
