// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "graph/trace.hpp"
#include "graph/view_window.hpp"

namespace quadrix {

// The graph heard: a curve played from the left edge of the view to the right, its height as
// pitch, its side of the view as the side it is heard on. The sounds are made here as plain
// samples; playing them is the window's business.

/// Samples a second, for each of the two channels.
inline constexpr int AUDIO_SAMPLE_RATE = 44100;
/// A whole curve across the view takes this long.
inline constexpr double SWEEP_SECONDS = 3.0;
/// One step of the trace sounds this long.
inline constexpr double STEP_SOUND_SECONDS = 0.1;
/// The pitch at the bottom and at the top of the view; between them it rises on a logarithmic
/// scale, so that equal steps in y are equal musical intervals (two octaves in all).
inline constexpr double LOW_PITCH_HZ = 220.0;
inline constexpr double HIGH_PITCH_HZ = 880.0;
/// Points of the curve heard across the view in a sweep: one every 10 ms.
inline constexpr int SWEEP_POINTS = 300;

/// One point of a curve as it is heard.
struct SoundPoint {
    double x = 0.0;  ///< world x: where it is heard between left and right
    /// World y, the pitch; NaN where the curve is undefined, which is silence.
    double y = std::numeric_limits<double>::quiet_NaN();
    bool special = false;  ///< a special point of the curve: a click
};

/// Stereo 16-bit samples at AUDIO_SAMPLE_RATE, interleaved left, right, left, right ...
struct Sound {
    std::vector<std::int16_t> samples;

    std::size_t frames() const { return samples.size() / 2; }
    bool empty() const { return samples.empty(); }
    friend bool operator==(const Sound&, const Sound&) = default;
};

/// The pitch of height y in `view`: LOW_PITCH_HZ at ymin, HIGH_PITCH_HZ at ymax, geometric in
/// between; a y beyond either edge has that edge's pitch.
double pitch_at(double y, const ViewWindow& view);

/// Where x is heard, from 0 (the left edge of the view, the left channel alone) to 1 (the right
/// edge, the right channel alone); clamped to that range.
double pan_at(double x, const ViewWindow& view);

/// Fills `out` (interleaved stereo, out.size() / 2 frames) with the points heard one after
/// another, each for an equal share of the frames. A defined point is a tone at pitch_at(y)
/// that glides into the next point's pitch, panned by pan_at(x) with equal power, with soft
/// white noise under it while y < 0 and a short click at its start when it is special; its
/// phase runs on from point to point, and each run of defined points fades in and out over a
/// few milliseconds, so that nothing clicks but the clicks. An undefined point is exact
/// silence. The noise is seeded afresh for each call: the same points give the same samples.
/// No points, or no room, leave silence.
void render_points(std::span<const SoundPoint> points, const ViewWindow& view, int sample_rate,
                   std::span<std::int16_t> out);

/// The curve sampled at `count` evenly spaced x from the view's left edge to its right edge
/// (count ≥ 2), the special points the trace jumps to (trace_point_in_view) each marking the
/// sample nearest to it.
std::vector<SoundPoint> sweep_points(const TraceCurve& curve, const ViewWindow& view,
                                     int count = SWEEP_POINTS);

/// The curve across the view in SWEEP_SECONDS: render_points of sweep_points.
Sound sweep_sound(const TraceCurve& curve, const ViewWindow& view);

/// The trace's place for STEP_SOUND_SECONDS: a tone at its y (silence where undefined), with
/// a click when it reads a special point.
Sound step_sound(const TraceReading& reading, const ViewWindow& view);

}  // namespace quadrix
