// SPDX-License-Identifier: GPL-3.0-or-later

#include "graph/audio_trace.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "support/sound_measures.hpp"
#include "support/test_curves.hpp"

namespace quadrix {
namespace {

using testing_support::channel;
using testing_support::failure;
using testing_support::LambdaCurve;
using testing_support::NaN;
using testing_support::value;

constexpr double RATE = AUDIO_SAMPLE_RATE;

// A row's description as a test name.
constexpr auto row_name = [](const auto& info) {
    std::string name = info.param.what;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
};

std::vector<std::int16_t> render(const std::vector<SoundPoint>& points, const ViewWindow& view,
                                 double seconds) {
    std::vector<std::int16_t> out(2 * static_cast<std::size_t>(std::lround(seconds * RATE)));
    render_points(points, view, AUDIO_SAMPLE_RATE, out);
    return out;
}

// ---- pitch follows y ----

struct PitchRow {
    const char* what;
    double y;
    ViewWindow view;
    double hz;
};

class PitchTest : public ::testing::TestWithParam<PitchRow> {};

TEST_P(PitchTest, is_logarithmic_over_the_view_and_clamped_outside) {
    const PitchRow& row = GetParam();
    EXPECT_NEAR(pitch_at(row.y, row.view), row.hz, 1e-9 * row.hz);
    // The tone heard has that pitch; the fades at the ends are left out of the count.
    const std::vector<std::int16_t> sound = render({{0.0, row.y, false}}, row.view, 0.5);
    const std::vector<double> mono = channel(sound, -1, 441, sound.size() / 2 - 441);
    EXPECT_NEAR(testing_support::pitch(mono, RATE), row.hz, 0.002 * row.hz);
}

// Views above 0 keep the noise of negative y out of the count.
INSTANTIATE_TEST_SUITE_P(
    Rows, PitchTest,
    ::testing::Values(PitchRow{"bottom", 1, {-4, 4, 1, 9}, 220},
                      PitchRow{"top", 9, {-4, 4, 1, 9}, 880},
                      PitchRow{"middle: an octave up", 5, {-4, 4, 1, 9}, 440},
                      PitchRow{"a quarter: half an octave", 3, {-4, 4, 1, 9}, 220 * std::sqrt(2)},
                      PitchRow{"below the view", 0.5, {-4, 4, 1, 9}, 220},
                      PitchRow{"above the view", 1e6, {-4, 4, 1, 9}, 880},
                      PitchRow{"a narrow view far out", 1e6 + 0.5, {-4, 4, 1e6, 1e6 + 1}, 440}),
    row_name);

// ---- what is heard where ----

// What one point of a row sounds like.
enum class Heard {
    Tone,        // a tone alone
    Noisy,       // a tone with noise under it
    Click,       // a tone that starts with a click
    NoisyClick,  // both
    Silence,     // exact zeros
};

struct HeardRow {
    const char* what;
    std::vector<SoundPoint> points;  // each heard for POINT_SECONDS, in the view -4 … 4
    std::vector<Heard> heard;
};

constexpr double POINT_SECONDS = 0.2;
// Where one point meets the next the noise fades and the tone glides: measured inside.
constexpr std::size_t EDGE_FRAMES = 441;
constexpr std::size_t CLICK_FRAMES = 441;  // a click is over within 10 ms

class HeardTest : public ::testing::TestWithParam<HeardRow> {};

TEST_P(HeardTest, each_point_sounds_as_it_should) {
    const HeardRow& row = GetParam();
    ASSERT_EQ(row.points.size(), row.heard.size());
    const std::vector<std::int16_t> sound =
        render(row.points, ViewWindow{}, POINT_SECONDS * row.points.size());
    const std::size_t frames = std::lround(POINT_SECONDS * RATE);
    for (std::size_t i = 0; i < row.heard.size(); ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        const std::size_t first = i * frames;
        const std::size_t last = first + frames;
        const Heard heard = row.heard[i];
        if (heard == Heard::Silence) {
            for (std::size_t k = 2 * first; k < 2 * last; ++k)
                ASSERT_EQ(sound[k], 0) << "frame " << k / 2;
            continue;
        }
        const std::vector<double> inside =
            channel(sound, -1, first + EDGE_FRAMES, last - EDGE_FRAMES);
        EXPECT_GT(testing_support::rms(inside), 0.2);
        const bool noisy = heard == Heard::Noisy || heard == Heard::NoisyClick;
        const double rough = testing_support::roughness(inside);
        if (noisy) {
            EXPECT_GT(rough, 0.1);
        } else {
            EXPECT_LT(rough, 0.01);
        }
        // Tone and noise stay within 0.4 of full scale; a click rises well above them.
        const bool click = heard == Heard::Click || heard == Heard::NoisyClick;
        if (click) {
            EXPECT_GT(testing_support::peak(sound, first, first + CLICK_FRAMES), 0.5);
            EXPECT_LT(testing_support::peak(sound, first + CLICK_FRAMES, last), 0.41);
        } else {
            EXPECT_LT(testing_support::peak(sound, first, last), 0.41);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HeardTest,
    ::testing::Values(HeardRow{"a gap between two tones",
                               {{0, 2, false}, {0, NaN, false}, {0, 2, false}},
                               {Heard::Tone, Heard::Silence, Heard::Tone}},
                      HeardRow{"gaps at both ends",
                               {{0, NaN, false}, {0, 1, false}, {0, NaN, false}},
                               {Heard::Silence, Heard::Tone, Heard::Silence}},
                      HeardRow{"noise below 0 only",
                               {{0, 1, false}, {0, -1, false}, {0, 0, false}, {0, -3, false}},
                               {Heard::Tone, Heard::Noisy, Heard::Tone, Heard::Noisy}},
                      HeardRow{"a click at the special point only",
                               {{0, 1, false}, {0, 1, true}, {0, 1, false}},
                               {Heard::Tone, Heard::Click, Heard::Tone}},
                      HeardRow{"a click over noise",
                               {{0, -1, false}, {0, -1, true}, {0, -1, false}},
                               {Heard::Noisy, Heard::NoisyClick, Heard::Noisy}},
                      HeardRow{"a click as the sound starts",
                               {{0, 1, true}, {0, 1, false}},
                               {Heard::Click, Heard::Tone}},
                      HeardRow{"a special point in a gap is silent",
                               {{0, 1, false}, {0, NaN, true}, {0, 1, false}},
                               {Heard::Tone, Heard::Silence, Heard::Tone}}),
    row_name);

// ---- nothing clicks but the clicks ----

struct SmoothRow {
    const char* what;
    std::vector<SoundPoint> points;  // in the view -4 … 4, y ≥ 0 so that no noise is mixed in
    double seconds;
};

class SmoothTest : public ::testing::TestWithParam<SmoothRow> {};

TEST_P(SmoothTest, moves_from_sample_to_sample_no_faster_than_the_highest_tone) {
    const SmoothRow& row = GetParam();
    const std::vector<std::int16_t> sound = render(row.points, ViewWindow{}, row.seconds);
    // A tone of 880 Hz at 0.3 changes by at most 0.3 · 2π · 880 / 44100 from one sample to
    // the next, panned in the middle 1.41 times that on the two channels added. A jump of the
    // phase, or a tone that starts or stops at full level, steps much further.
    const double most = 0.3 * 2 * std::numbers::pi * HIGH_PITCH_HZ / RATE * std::sqrt(2.0);
    EXPECT_LT(testing_support::largest_step(channel(sound, -1, 0, sound.size())), most * 1.05);
}

std::vector<SoundPoint> glide(int count, double from, double to) {
    std::vector<SoundPoint> points;
    for (int i = 0; i < count; ++i)
        points.push_back({0, from + (to - from) * i / (count - 1), false});
    return points;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SmoothTest,
    ::testing::Values(SmoothRow{"a glide from bottom to top", glide(300, 0, 4), 1.0},
                      SmoothRow{"jumps between bottom and top",
                                {{0, 4, false}, {0, 0, false}, {0, 4, false}, {0, 0.1, false}},
                                0.2},
                      SmoothRow{"in and out of gaps",
                                {{0, 4, false}, {0, NaN, false}, {0, 3, false}, {0, NaN, false}},
                                0.4},
                      SmoothRow{"a single point", {{0, 4, false}}, 0.1}),
    row_name);

// ---- left and right follow x ----

struct BalanceRow {
    const char* what;
    double x;                // in the view -4 … 4
    double right_over_left;  // infinite: the right channel alone
};

class BalanceTest : public ::testing::TestWithParam<BalanceRow> {};

TEST_P(BalanceTest, follows_x_with_equal_power) {
    const BalanceRow& row = GetParam();
    const std::vector<std::int16_t> sound = render({{row.x, 2, false}}, ViewWindow{}, 0.2);
    const double left = testing_support::rms(channel(sound, 0, 0, sound.size()));
    const double right = testing_support::rms(channel(sound, 1, 0, sound.size()));
    // As loud wherever it is heard.
    EXPECT_NEAR(std::hypot(left, right), 0.3 / std::sqrt(2.0), 0.01);
    if (std::isinf(row.right_over_left)) {
        EXPECT_EQ(left, 0.0);
    } else if (row.right_over_left == 0.0) {
        EXPECT_EQ(right, 0.0);
    } else {
        EXPECT_NEAR(right / left, row.right_over_left, 0.01 * row.right_over_left);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BalanceTest,
    ::testing::Values(BalanceRow{"left edge", -4, 0.0}, BalanceRow{"beyond the left edge", -9, 0.0},
                      BalanceRow{"a quarter", -2, std::tan(std::numbers::pi / 8)},
                      BalanceRow{"middle", 0, 1.0},
                      BalanceRow{"three quarters", 2, std::tan(3 * std::numbers::pi / 8)},
                      BalanceRow{"right edge", 4, INFINITY}),
    row_name);

TEST(RenderPoints, leaves_silence_with_nothing_to_play) {
    std::vector<std::int16_t> out(100, 7);
    render_points({}, ViewWindow{}, AUDIO_SAMPLE_RATE, out);
    EXPECT_EQ(out, std::vector<std::int16_t>(100, 0));
}

// ---- a curve across the view ----

TEST(SweepPoints, samples_the_view_and_marks_the_special_points_in_it) {
    // Undefined between 1 and 2 (exclusive), 1/x at 0.
    const auto values = std::make_shared<LambdaCurve>([](double x) {
        if (x > 1 && x < 2) return failure();
        return value(x == 0 ? 1 / x : x);
    });
    const TraceCurve curve{"f",
                           "f(x)",
                           values,
                           {{-2.1, -2.1, "zero"},            // nearest the sample at −2
                            {3, 5, "slope = 0"},             // above the view: not heard
                            {4, 4, "crossing with g(x)"}}};  // on the corner: heard
    const ViewWindow view{-4, 4, -4, 4};
    const std::vector<SoundPoint> points = sweep_points(curve, view, 17);
    ASSERT_EQ(points.size(), 17u);
    std::vector<double> ys;
    std::vector<int> special;
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].x, -4 + 0.5 * i);
        ys.push_back(points[i].y);
        if (points[i].special) special.push_back(static_cast<int>(i));
    }
    EXPECT_EQ(special, (std::vector<int>{4, 16}));
    // 1/0 is infinite, a gap; so is the failure at 1.5.
    for (std::size_t i : {8u, 11u}) {
        EXPECT_TRUE(std::isnan(ys[i])) << i;
        ys[i] = 0;
    }
    EXPECT_EQ(ys, (std::vector<double>{-4, -3.5, -3, -2.5, -2, -1.5, -1, -0.5, 0, 0.5, 1, 0, 2, 2.5,
                                       3, 3.5, 4}));
}

TEST(SweepSound, plays_the_curve_from_left_to_right_in_three_seconds) {
    // y = x + 4 rises from the bottom of the view to its top, all of it at y ≥ 0.
    const auto values = std::make_shared<LambdaCurve>([](double x) { return value(x + 4); });
    const TraceCurve curve{"f", "f(x)", values, {}};
    const ViewWindow view{-4, 4, 0, 8};
    const Sound sound = sweep_sound(curve, view);
    ASSERT_EQ(sound.frames(), static_cast<std::size_t>(SWEEP_SECONDS * RATE));
    EXPECT_EQ(sweep_sound(curve, view), sound);  // the same every time
    for (double t : {0.1, 0.25, 0.5, 0.75, 0.9}) {
        SCOPED_TRACE("at " + std::to_string(t) + " of the way");
        const auto at = static_cast<std::size_t>(t * sound.frames());
        const std::vector<double> mono = channel(sound.samples, -1, at - 1000, at + 1000);
        // The pitch of y at that x, and x heard that far to the right.
        EXPECT_NEAR(testing_support::pitch(mono, RATE), 220 * std::pow(4.0, t), 0.01 * 220 * 4);
        const double left = testing_support::rms(channel(sound.samples, 0, at - 1000, at + 1000));
        const double right = testing_support::rms(channel(sound.samples, 1, at - 1000, at + 1000));
        EXPECT_NEAR(std::atan2(right, left) / (std::numbers::pi / 2), t, 0.01);
    }
}

// ---- one step of the trace ----

struct StepRow {
    const char* what;
    TraceReading reading;  // in the view -4 … 4
    double rough_at_least;
    double rough_below;
    double peak_at_least;
    double peak_below;
};

class StepSoundTest : public ::testing::TestWithParam<StepRow> {};

TEST_P(StepSoundTest, plays_the_place_for_a_tenth_of_a_second) {
    const StepRow& row = GetParam();
    const Sound sound = step_sound(row.reading, ViewWindow{});
    ASSERT_EQ(sound.frames(), static_cast<std::size_t>(STEP_SOUND_SECONDS * RATE));
    const std::vector<double> mono =
        channel(sound.samples, -1, EDGE_FRAMES, sound.frames() - EDGE_FRAMES);
    const double rough = testing_support::roughness(mono);
    EXPECT_GE(rough, row.rough_at_least);
    EXPECT_LT(rough, row.rough_below);
    const double peak = testing_support::peak(sound.samples, 0, sound.frames());
    EXPECT_GE(peak, row.peak_at_least);
    EXPECT_LT(peak, row.peak_below);
}

TraceReading reading(std::optional<double> y, std::vector<std::string> kinds = {}) {
    TraceReading r;
    r.label = "f(x)";
    r.x = 1;
    r.y = y;
    r.kinds = std::move(kinds);
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StepSoundTest,
    ::testing::Values(StepRow{"a tone", reading(1), 0, 0.01, 0.25, 0.41},
                      StepRow{"with noise below 0", reading(-1), 0.1, 1, 0.25, 0.41},
                      StepRow{"a click on a special point", reading(0, {"zero"}), 0, 0.01, 0.5, 1},
                      StepRow{"silence where undefined", reading(std::nullopt), 0, 1e-300, 0,
                              1e-300}),
    row_name);

}  // namespace
}  // namespace quadrix
