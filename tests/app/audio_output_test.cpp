// SPDX-License-Identifier: GPL-3.0-or-later

// The graph's sound as it reaches the system's audio output, and the window without one. Each
// function needs its own process and audio setting, given by tests/CMakeLists.txt:
//   h_is_heard_on_the_default_output: run by audio_test.sh, which starts a sound server of its
//     own and names in QUADRIX_AUDIO_MONITOR the source on which its output is heard;
//   without_an_output_the_status_line_says_so_once: PULSE_SERVER naming no server.

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "app/quadrix.hpp"
#include "graph/audio_trace.hpp"
#include "graph/graph_canvas.hpp"
#include "graph/view_window.hpp"
#include "support/sound_measures.hpp"

using quadrix::Quadrix;
using quadrix::ViewWindow;
namespace measure = quadrix::testing_support;

namespace {

constexpr double RATE = quadrix::AUDIO_SAMPLE_RATE;

// A shown window with f drawn in `view`, the keyboard focus on the graph, and the real audio
// output: no sound sink.
struct SoundWindow {
    Quadrix window;
    SoundWindow(const QString& f, const ViewWindow& view) {
        window.set_message_sink([](const quadrix::Message&) {});
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window)) qWarning("the window did not become active");
        // The start-up drawing comes first, or it would draw its own view over this one.
        if (!QTest::qWaitFor([this] { return window.state().f.has_value(); }))
            qWarning("the window drew nothing at start-up");
        window.ent_f->setText(f);
        window.graph_only();
        window.state().view = view;
        window.draw();
        QCoreApplication::processEvents();
        window.graph->setFocus(Qt::TabFocusReason);
    }
};

std::size_t frames_in(const QByteArray& recorded) {
    return static_cast<std::size_t>(recorded.size()) / 4;
}

// A stretch of sound in a recording, frames [first, last].
struct Stretch {
    std::size_t first = 0;
    std::size_t last = 0;
};

// The stretches louder than 1 % of full scale, apart by at least 10 ms of quiet.
std::vector<Stretch> stretches(std::span<const std::int16_t> samples) {
    std::vector<Stretch> found;
    const auto quiet = std::size_t(0.01 * RATE);
    for (std::size_t k = 0; k < samples.size() / 2; ++k) {
        if (measure::peak(samples, k, k + 1) <= 0.01) continue;
        if (found.empty() || k - found.back().last > quiet) found.push_back({k, k});
        found.back().last = k;
    }
    return found;
}

}  // namespace

class AudioOutputTest : public QObject {
    Q_OBJECT

  private slots:
    void h_is_heard_on_the_default_output() {
        const QByteArray monitor = qgetenv("QUADRIX_AUDIO_MONITOR");
        if (monitor.isEmpty()) QFAIL("QUADRIX_AUDIO_MONITOR is not set: run by audio_test.sh");
        // y = x + 4 runs from the bottom of the view to its top, never below 0: a clean tone
        // from 220 Hz to 880 Hz, from the left speaker to the right.
        SoundWindow shown(QStringLiteral("x+4"), ViewWindow{-4, 4, 0, 8});

        QProcess recorder;
        recorder.start(QStringLiteral("parec"),
                       {QStringLiteral("--device=") + QString::fromLocal8Bit(monitor),
                        QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                        QStringLiteral("--channels=2"), QStringLiteral("--raw"),
                        QStringLiteral("--latency-msec=20")});
        QVERIFY2(recorder.waitForStarted(10000), qPrintable(recorder.errorString()));
        // The monitor streams silence while nothing plays: its first bytes say it records.
        QByteArray recorded;
        QTRY_VERIFY_WITH_TIMEOUT((recorded += recorder.readAllStandardOutput()).size() > 0, 20000);
        // Records for as long as it takes to play `seconds`, with the keys going on meanwhile.
        const auto record_for = [&](double seconds) {
            const std::size_t wanted = frames_in(recorded) + std::size_t(seconds * RATE);
            return QTest::qWaitFor(
                [&] { return frames_in(recorded += recorder.readAllStandardOutput()) >= wanted; },
                30000);
        };
        // The sweep, then the trace's steps one by one: each a sound of its own, played whole,
        // also after many others.
        QTest::keyClick(shown.window.graph, Qt::Key_H);
        QVERIFY(shown.window.audio_on());
        QVERIFY(record_for(quadrix::SWEEP_SECONDS + 0.5));
        QTest::keyClick(shown.window.graph, Qt::Key_T);
        constexpr int STEPS = 8;
        for (int i = 0; i < STEPS; ++i) {
            QTest::keyClick(shown.window.graph, Qt::Key_Right);
            QVERIFY(record_for(0.25));
        }
        QVERIFY(record_for(0.25));
        recorder.kill();
        recorder.waitForFinished();
        QVERIFY(shown.window.status_line->text() != QLatin1String(quadrix::NO_AUDIO_OUTPUT_TEXT));

        std::vector<std::int16_t> samples(2 * frames_in(recorded));
        std::memcpy(samples.data(), recorded.constData(), samples.size() * sizeof(std::int16_t));
        const std::vector<Stretch> heard = stretches(samples);
        QString durations;
        for (const Stretch& s : heard)
            durations += QStringLiteral(" %1 s").arg((s.last - s.first) / RATE);
        qInfo("heard:%s", qPrintable(durations));
        QCOMPARE(heard.size(), std::size_t(1 + STEPS));
        const std::size_t first = heard[0].first;
        const std::size_t last = heard[0].last;
        const double seconds = (last - first) / RATE;
        // Whole: an output that swallows the start of a sound makes it shorter.
        QVERIFY2(seconds > 0.97 * quadrix::SWEEP_SECONDS && seconds < 1.01 * quadrix::SWEEP_SECONDS,
                 qPrintable(QStringLiteral("%1 s of sound").arg(seconds)));
        // The steps from x = 0.08 to 0.64, at y = x + 4: a little above the middle of the view.
        for (std::size_t i = 1; i < heard.size(); ++i) {
            const double step_seconds = (heard[i].last - heard[i].first) / RATE;
            const double hz =
                measure::pitch(measure::channel(samples, -1, heard[i].first, heard[i].last), RATE);
            const QString step =
                QStringLiteral("step %1: %2 s at %3 Hz").arg(i).arg(step_seconds).arg(hz);
            QVERIFY2(step_seconds > 0.9 * quadrix::STEP_SOUND_SECONDS &&
                         step_seconds < 1.01 * quadrix::STEP_SOUND_SECONDS,
                     qPrintable(step));
            const double y = 4 + 0.08 * i;
            QVERIFY2(std::fabs(hz - 220 * std::pow(4.0, y / 8)) < 0.02 * hz, qPrintable(step));
        }

        // A tenth of a second near the start, a quarter of the way and near the end (the
        // middle has the click of the y-intercept): the pitch rises two octaves and the sound
        // moves from left to right.
        const std::size_t window = std::size_t(0.1 * RATE);
        const struct {
            std::size_t at;
            double low_hz, high_hz;
            double low_ratio, high_ratio;  // right over left
        } spots[] = {
            {first + std::size_t(0.02 * RATE), 200, 260, 0, 0.1},
            {first + (last - first) / 4 - window / 2, 280, 345, 0.3, 0.55},  // tan(π/8) = 0.41
            {last - std::size_t(0.02 * RATE) - window, 800, 900, 10, 1e9},
        };
        for (const auto& spot : spots) {
            const double hz =
                measure::pitch(measure::channel(samples, -1, spot.at, spot.at + window), RATE);
            const double left =
                measure::rms(measure::channel(samples, 0, spot.at, spot.at + window));
            const double right =
                measure::rms(measure::channel(samples, 1, spot.at, spot.at + window));
            const QString at = QStringLiteral("at %1 s: %2 Hz, left %3, right %4")
                                   .arg((spot.at - first) / RATE)
                                   .arg(hz)
                                   .arg(left)
                                   .arg(right);
            qInfo("%s", qPrintable(at));
            QVERIFY2(hz > spot.low_hz && hz < spot.high_hz, qPrintable(at));
            QVERIFY2(right > spot.low_ratio * left && right < spot.high_ratio * left,
                     qPrintable(at));
        }
    }

    void without_an_output_the_status_line_says_so_once() {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            QFAIL("PULSE_SERVER is not set: run with one that names no server");
        SoundWindow shown(QStringLiteral("x"), ViewWindow{});
        Quadrix& window = shown.window;
        const QString no_output = QString::fromLatin1(quadrix::NO_AUDIO_OUTPUT_TEXT);
        QTest::keyClick(window.graph, Qt::Key_H);
        QCOMPARE(window.status_line->text(), no_output);
        QVERIFY(!window.audio_on());
        window.status_line->setText(QStringLiteral("something else"));
        for (Qt::Key key : {Qt::Key_H, Qt::Key_T, Qt::Key_Right, Qt::Key_H, Qt::Key_Escape})
            QTest::keyClick(window.graph, key);
        QCOMPARE(window.status_line->text(), QStringLiteral("something else"));
        QVERIFY(!window.audio_on());
    }
};

QTEST_MAIN(AudioOutputTest)
#include "audio_output_test.moc"
