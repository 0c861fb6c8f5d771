// SPDX-License-Identifier: GPL-3.0-or-later

// A long run of random user actions on one window: typing good, bad and hostile text into every
// field, clicking every button, toggling every box, choosing from every list, clicking the
// legend, turning the wheel, dragging and pressing keys on the graph, resizing, and using the
// dialogs. After every action the state must still make sense. The run is seeded: a failure reports
// its seed and the action that broke it, and the same seed plays the same actions again:
//   QUADRIX_RANDOM_SEED     seed of the run (decimal)
//   QUADRIX_RANDOM_ACTIONS  number of actions
//   QUADRIX_RANDOM_TRACE    when set, every action is printed before it runs

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/bound_text.hpp"
#include "app/quadrix.hpp"
#include "graph/graph_canvas.hpp"
#include "graph/legend_widget.hpp"
#include "numeric/curve_keys.hpp"
#include "results/points_dialog.hpp"

using quadrix::AppState;
using quadrix::AUDIO_SAMPLE_RATE;
using quadrix::Message;
using quadrix::Quadrix;
using quadrix::Sound;
using quadrix::STEP_SOUND_SECONDS;
using quadrix::SWEEP_SECONDS;

namespace {

// The seed used when QUADRIX_RANDOM_SEED is unset or blank, so a plain run plays the same actions
// every time.
constexpr quint64 DEFAULT_SEED = 20250317;
// The number of actions used when QUADRIX_RANDOM_ACTIONS is unset or blank.
constexpr int DEFAULT_ACTIONS = 5000;
// Every this many actions the event loop runs once: repaints, layouts, deferred deletes.
constexpr int EVENTS_EVERY = 25;
// keep_dialogs_bounded closes visible dialogs beyond this many after every action and counts each
// one it closes for the summary.
constexpr int MAX_OPEN_DIALOGS = 4;
// The largest size broken_invariant allows for each list of curve points: points, points_g and the
// picker's A and B points. One entry more fails the run.
constexpr std::size_t POINTS_CAP = 1000;
// The largest size allowed for each list of crossings and touching points, for both the A/B
// calculator's lists and the picker's.
constexpr std::size_t CROSSINGS_CAP = 500;
// The panel shows at most 100 of f's points and 30 lines of every other list, with a few
// headings: a thousand lines means a list escaped its cap.
constexpr int PANEL_LINE_BOUND = 1000;
// How many of the latest action descriptions note keeps for a failure report. Older ones drop off
// the front of the deque.
constexpr std::size_t RECENT_ACTIONS = 12;
// Far longer than any one action takes, also with sanitizers: past it the run is stuck.
constexpr std::chrono::seconds STALL_LIMIT{300};

// The exact texts the g(x) button must read for each state of the toggle. broken_invariant
// compares them character for character, check mark included.
const QString SHOW_G_ON = QStringLiteral("\u2713 Show g(x)");
const QString SHOW_G_OFF = QStringLiteral("Show g(x)");

// The whole numbers of the run: the same seed gives the same numbers on every platform (a
// standard engine's sequence is fixed everywhere, a standard distribution's is not).
class Dice {
  public:
    // One engine drives the whole run. Any extra or missing draw shifts every action after it,
    // which is why the callers draw in a fixed order.
    explicit Dice(quint64 seed) : engine_(seed) {}

    /// 0 ... n - 1.
    int below(int n) { return static_cast<int>(engine_() % static_cast<quint64>(n)); }
    // Both ends are included. between(1, 12) draws below(12), which gives 0..11, and adds 1, which
    // gives 1..12.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // True in percent out of 100 draws. chance(30) holds when below(100) lands on 0..29.
    bool chance(int percent) { return below(100) < percent; }
    // The vector must not be empty. Every caller passes a fixed list that has entries, or checks
    // the list first, as toggle_check does.
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
    }

  private:
    // mt19937_64 is a standard engine whose output for a given seed is fixed, unlike the standard
    // distributions, so all reduction to a range happens in below.
    std::mt19937_64 engine_;
};

// Aborts the process, naming the action, when one action runs far too long, so that a hang
// ends with a description instead of an anonymous timeout.
class StallGuard {
  public:
    // The watcher starts when the guard is built. The first wait therefore also covers the set-up
    // before the first action: showing the window and waiting for its start-up.
    StallGuard() : thread_([this] { watch(); }) {}
    // done_ is set under the lock before the notify, so the watcher's predicate cannot miss it.
    // The join keeps the thread from outliving the members it reads.
    ~StallGuard() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    StallGuard(const StallGuard&) = delete;
    StallGuard& operator=(const StallGuard&) = delete;

    // Called by note before each action. The new step number ends the watcher's current wait, and
    // the description is what gets printed if this step never ends.
    void started(const std::string& what) {
        const std::lock_guard lock(mutex_);
        what_ = what;
        ++step_;
    }

  private:
    // Each pass remembers the current step and waits up to STALL_LIMIT for it to change. The
    // predicate form ignores spurious wake-ups. A false return means the limit passed while the
    // same step was still running. For example, if started runs once and never again, the process
    // aborts 300 s later and names that action.
    void watch() {
        std::unique_lock lock(mutex_);
        while (!done_) {
            const unsigned long step = step_;
            if (!wake_.wait_for(lock, STALL_LIMIT, [&] { return done_ || step_ != step; })) {
                std::fprintf(stderr, "No progress for %lld s, stuck in: %s\n",
                             static_cast<long long>(STALL_LIMIT.count()), what_.c_str());
                std::abort();
            }
        }
    }

    // Guards done_, step_ and what_, which the test thread writes and the watcher thread reads.
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    unsigned long step_ = 0;
    // Printed if the run stalls before note has named any action.
    std::string what_ = "the start";
    std::thread thread_;
};

// The offscreen platform says this for every dialog it shows; it says nothing about the program.
// Every other message goes on to the test's own handler.
class PlatformNoiseFilter {
  public:
    // Keeps the handler that was installed before, here the test framework's, and puts it back on
    // destruction.
    PlatformNoiseFilter() { previous_ = qInstallMessageHandler(&filter); }
    ~PlatformNoiseFilter() { qInstallMessageHandler(previous_); }
    PlatformNoiseFilter(const PlatformNoiseFilter&) = delete;
    PlatformNoiseFilter& operator=(const PlatformNoiseFilter&) = delete;

  private:
    // Drops only a warning with exactly this text. Every other message, warnings included, goes on
    // to the previous handler if there is one.
    static void filter(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg &&
            text == QLatin1String("This plugin does not support propagateSizeHints()")) {
            return;
        }
        if (previous_) previous_(type, context, text);
    }

    // Static because a Qt message handler is a plain function pointer with no object to hold it,
    // so only one filter can be active at a time.
    static inline QtMessageHandler previous_ = nullptr;
};

// --- What gets typed ------------------------------------------------------------------------

const std::vector<QString> CURVES = {
    QStringLiteral("x*sin(x)"), QStringLiteral("[x]sin[x]"),    QStringLiteral("x^2-1"),
    QStringLiteral("sin(x)"),   QStringLiteral("cos(3x)"),      QStringLiteral("x"),
    QStringLiteral("0"),        QStringLiteral("x^3-x"),        QStringLiteral("exp(-x^2)"),
    QStringLiteral("1/x"),      QStringLiteral("tan(x)"),       QStringLiteral("sqrt(x)"),
    QStringLiteral("x^0.5"),    QStringLiteral("floor(x)"),     QStringLiteral("sign(x)"),
    QStringLiteral("1/(x-1)"),  QStringLiteral("rpow(-8,1/3)"), QStringLiteral("rpow(x,1/3)"),
    QStringLiteral("abs(x)-1"), QStringLiteral("ln(x)"),        QStringLiteral("sin(50x)"),
    QStringLiteral("2x+1"),     QStringLiteral("x^x"),          QStringLiteral("0.5x^2-2"),
};

// Texts that parse but push the numbers to their limits: overflow, underflow, division by zero,
// logs and roots outside their domain, and fast oscillation.
const std::vector<QString> EXTREMES = {
    QStringLiteral("1e308*x"),  QStringLiteral("1e-300"),   QStringLiteral("exp(1000x)"),
    QStringLiteral("log(0)"),   QStringLiteral("0/0"),      QStringLiteral("x^x^x^x"),
    QStringLiteral("1e308*10"), QStringLiteral("-1e308"),   QStringLiteral("10^400"),
    QStringLiteral("x/0"),      QStringLiteral("sqrt(-1)"), QStringLiteral("sin(1000x)"),
    QStringLiteral("1e-300*x"), QStringLiteral("tan(x)^9"), QStringLiteral("exp(x^2)"),
};

// Texts that should be refused: empty or blank text, unbalanced brackets, dangling operators,
// unknown names, non-ASCII symbols, an embedded null character and a decimal comma.
const std::vector<QString> BROKEN = {
    QString(),
    QStringLiteral("   "),
    QStringLiteral("sin("),
    QStringLiteral("(((((("),
    QStringLiteral("\u00e9\u222b\u03c0"),
    QStringLiteral(")("),
    QStringLiteral("x**"),
    QStringLiteral("[x"),
    QStringLiteral("1..2"),
    QStringLiteral("x^"),
    QStringLiteral("+"),
    QStringLiteral("\u221e"),
    QStringLiteral("x") + QChar(0) + QStringLiteral("1"),
    QStringLiteral("foo(x)"),
    QStringLiteral("sin()"),
    QStringLiteral("1,5"),
};

// Texts offered to the number fields: ordinary values, multiples of pi, sqrt and fractions, values
// at and past the double range, and nan, inf and negative zero.
const std::vector<QString> NUMBERS = {
    QStringLiteral("0"),       QStringLiteral("1"),      QStringLiteral("-1"),
    QStringLiteral("2.5"),     QStringLiteral("-3"),     QStringLiteral("pi"),
    QStringLiteral("3pi/2"),   QStringLiteral("5pi/2"),  QStringLiteral("-1e308"),
    QStringLiteral("1e308"),   QStringLiteral("1e-300"), QStringLiteral("1e308*10"),
    QStringLiteral("sqrt(2)"), QStringLiteral("1/3"),    QStringLiteral("100"),
    QStringLiteral("-100"),    QStringLiteral("1e6"),    QStringLiteral("-1e15"),
    QStringLiteral("nan"),     QStringLiteral("inf"),    QStringLiteral("-0"),
};

// The notations the normalizer rewrites and the corners of the evaluator, as the fuzzers type
// them: Wolfram names and brackets, multiplication and division signs, Unicode spaces, numerals
// with exponents, comparisons, floor division and remainders, whole powers past the exact
// kernel's reach, and subnormal and just-beyond-exact numbers.
const std::vector<QString> NOTATIONS = {
    QStringLiteral("Sin[x]"),
    QStringLiteral("ArcTan[x]+Log[x]"),
    QStringLiteral("E^x-Pi"),
    QStringLiteral("Sqrt[Abs[x]]"),
    QStringLiteral("sinx+cosx"),
    QStringLiteral("2\u00d7x\u00f73"),
    QStringLiteral("x\u00a0+\u20091"),
    QStringLiteral("x\u3000^2"),
    QStringLiteral("1.5e-3x+3e2"),
    QStringLiteral("(x>0)*x"),
    QStringLiteral("0<x<1"),
    QStringLiteral("x//1+x%1"),
    QStringLiteral("x^6%x"),
    QStringLiteral("x^64-x^-65"),
    QStringLiteral("(1+x/1e15)^63"),
    QStringLiteral("5e-324"),
    QStringLiteral("9007199254740993"),
    QStringLiteral("-0.0"),
};

// Long texts: deep nesting, and twenty thousand characters that parse cheaply, fail late,
// or overflow.
const std::vector<QString> HUGE_TEXTS = {
    QString(2000, QLatin1Char('(')) + QLatin1Char('x') + QString(2000, QLatin1Char(')')),
    QString(2000, QLatin1Char('(')) + QLatin1Char('x'),
    QStringLiteral("x") + QString(19990, QLatin1Char(' ')) + QStringLiteral("+1"),
    QStringLiteral("x+").repeated(10000),
    QString(20000, QLatin1Char('9')),
    QStringLiteral("sin(").repeated(500) + QLatin1Char('x') + QString(500, QLatin1Char(')')),
};

// 39 characters, with x three times so it comes up 3 times in 39. The letters are pieces of
// function names, so random text sometimes forms a real call.
const QString ALPHABET = QStringLiteral("0123456789xxx+-*/^().[]|, esinctaqrlgpb");

// Between 1 and 12 characters, each drawn on its own from ALPHABET, so most results do not parse.
QString random_text(Dice& dice) {
    QString text;
    const int length = dice.between(1, 12);
    for (int i = 0; i < length; ++i)
        text += ALPHABET.at(dice.below(static_cast<int>(ALPHABET.size())));
    return text;
}

// Only number fields draw the 45% chance; for f and g the && stops first, so no draw is spent.
// Otherwise one roll of 0..99 picks the source: 0-35 curves, 36-47 extremes, 48-57 notations,
// 58-73 broken, 74-95 random text and 96-99 huge texts. A roll of 50, for example, returns a
// notation.
QString text_for(Dice& dice, bool number_field) {
    if (number_field && dice.chance(45)) return dice.pick(NUMBERS);
    const int roll = dice.below(100);
    if (roll < 36) return dice.pick(CURVES);
    if (roll < 48) return dice.pick(EXTREMES);
    if (roll < 58) return dice.pick(NOTATIONS);
    if (roll < 74) return dice.pick(BROKEN);
    if (roll < 96) return random_text(dice);
    return dice.pick(HUGE_TEXTS);
}

// A text as an action's description shows it: quoted, long ones cut short.
QString quoted(const QString& text) {
    // Texts are cut at 40 characters. A null character becomes the two visible characters \0. A
    // 20000-character text shows its first 40 characters and then "(20000 characters)".
    constexpr int shown = 40;
    QString visible = text.left(shown);
    visible.replace(QChar(0), QStringLiteral("\\0"));
    if (text.size() <= shown) return QLatin1Char('"') + visible + QLatin1Char('"');
    return QStringLiteral("\"%1...\" (%2 characters)").arg(visible).arg(text.size());
}

// Only texts of at most 40 printable ASCII characters (0x20 to 0x7e) are typed key by key.
// Unicode, null characters and the huge texts are always pasted with setText.
bool typable(const QString& text) {
    if (text.size() > 40) return false;
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// --- Finding and driving widgets ------------------------------------------------------------

// The one push button with this text, or null.
QPushButton* button_by_text(const Quadrix& window, const QString& text) {
    // Also returns null when two buttons share the text, so find_widgets fails rather than drive a
    // button that may be the wrong one.
    QPushButton* found = nullptr;
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() != text) continue;
        if (found) return nullptr;
        found = button;
    }
    return found;
}

// A click where the user would click; a button on a tab that is not shown is clicked as the
// user would after switching to its tab.
void click(QAbstractButton* button) {
    // A button on a hidden tab is not visible, and a mouse click on it would not reach it. click()
    // emits the same pressed, released and clicked signals without any mouse event.
    if (button->isVisible()) {
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        button->click();
    }
}

// A vertical wheel event of angle eighths of a degree, where 120 is one usual notch. It has no
// pixel delta, no buttons or modifiers, and is not inverted. It is sent synchronously, so its
// effect is in place before the checks run.
void send_wheel(QWidget* target, QPointF at, int angle) {
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &wheel);
}

// max(1, ...) keeps below from getting zero for a widget with no size yet. The point lies in
// 0..width-1 by 0..height-1.
QPoint random_point(Dice& dice, const QWidget* widget) {
    return {dice.below(std::max(1, widget->width())), dice.below(std::max(1, widget->height()))};
}

// An unset pick, f and g are always valid. Any other key must be one that order_index gives a
// non-negative index for.
bool valid_key(const std::optional<quadrix::CurveKey>& key) {
    if (!key || *key == "f" || *key == "g") return true;
    return quadrix::order_index(*key) >= 0;
}

QString key_text(const std::optional<quadrix::CurveKey>& key) {
    return key ? QString::fromStdString(*key) : QStringLiteral("(unset)");
}

// What is wrong with the window's state after an action, or empty when nothing is.
QString broken_invariant(const Quadrix& window, bool f_was_set) {
    // The checks run in a fixed order and only the first failure is returned, so a report names
    // one problem even when several hold.
    const AppState& s = window.state();
    // f may go from unset to set but never back. f_was_set is read before the action, so a broken
    // text typed into ent_f must leave the last good f in place.
    if (f_was_set && !s.f) return QStringLiteral("f was set and is unset now");
    // Both directions are checked: g must not count as active when it is unset or hidden, and must
    // count as active when it is set and shown.
    if (s.g_active() != (s.g.has_value() && s.show_g_var))
        return QStringLiteral("g counts as active without being set and toggled on");
    const QString shown = s.show_g_var ? SHOW_G_ON : SHOW_G_OFF;
    if (window.show_g_btn->text() != shown) {
        return QStringLiteral("the g(x) button reads \"%1\" while the toggle is %2")
            .arg(window.show_g_btn->text(), QLatin1String(s.show_g_var ? "on" : "off"));
    }
    const quadrix::ViewWindow& v = s.view;
    const bool finite = std::isfinite(v.xmin) && std::isfinite(v.xmax) && std::isfinite(v.ymin) &&
                        std::isfinite(v.ymax);
    // isfinite rejects NaN and infinite bounds. The negated comparisons also reject an empty or
    // reversed view, such as xmin = xmax = 1.
    if (!finite || !(v.xmax > v.xmin) || !(v.ymax > v.ymin)) {
        // 17 significant digits are enough to tell any two different doubles apart, so near-equal
        // bounds show as different.
        return QStringLiteral("the view is x %1 .. %2, y %3 .. %4")
            .arg(v.xmin, 0, 'g', 17)
            .arg(v.xmax, 0, 'g', 17)
            .arg(v.ymin, 0, 'g', 17)
            .arg(v.ymax, 0, 'g', 17);
    }
    // One row per list, with its current size and its cap: points lists use POINTS_CAP, crossing
    // and touching lists use CROSSINGS_CAP.
    const struct {
        const char* name;
        std::size_t size;
        std::size_t cap;
    } lists[] = {
        {"points", s.points.size(), POINTS_CAP},
        {"points_g", s.points_g.size(), POINTS_CAP},
        {"intersections", s.intersections.size(), CROSSINGS_CAP},
        {"touching_points", s.touching_points.size(), CROSSINGS_CAP},
        {"picker_connections", s.picker_connections.size(), CROSSINGS_CAP},
        {"picker_touching", s.picker_touching.size(), CROSSINGS_CAP},
        {"picker_a_points", s.picker_a_points.size(), POINTS_CAP},
        {"picker_b_points", s.picker_b_points.size(), POINTS_CAP},
    };
    for (const auto& list : lists) {
        if (list.size > list.cap) {
            return QStringLiteral("%1 holds %2 entries, more than %3")
                .arg(QLatin1String(list.name))
                .arg(list.size)
                .arg(list.cap);
        }
    }
    // Each picked curve must be f, g or a known order key, or unset.
    if (!valid_key(s.select_a) || !valid_key(s.select_b)) {
        return QStringLiteral("the picked curves are %1 and %2")
            .arg(key_text(s.select_a), key_text(s.select_b));
    }
    // The trace stays on a curve shown and in the view, drawn and read out as it stands.
    const quadrix::Trace& trace = s.trace;
    // An active trace must follow three rules: its curve is shown, its x lies inside the view
    // (ends included), and the graph's description and overlay match a fresh readout. When the
    // trace is off, nothing may be drawn.
    if (trace.active()) {
        if (!window.curve_key_active(trace.key()))
            return QStringLiteral("the trace is on %1, which is not shown")
                .arg(QString::fromStdString(trace.key()));
        if (!(trace.x() >= v.xmin && trace.x() <= v.xmax))
            return QStringLiteral("the trace is at x = %1, outside the view")
                .arg(trace.x(), 0, 'g', 17);
        // The readout is recomputed here from the current curves and view, so a description left
        // stale after a zoom or an edit fails the text comparison.
        const QString readout = QString::fromStdString(trace.read(window.trace_curves(), v).text);
        if (window.graph->description() != readout)
            return QStringLiteral("the trace reads \"%1\" but the graph says \"%2\"")
                .arg(readout, window.graph->description());
        if (window.graph->overlay().empty()) return QStringLiteral("the trace is not drawn");
    } else if (!window.graph->overlay().empty()) {
        return QStringLiteral("the trace is off but drawn");
    }
    // blockCount counts the panel's paragraphs, which is its lines as separated by newlines.
    const int lines = window.right_text->document()->blockCount();
    if (lines > PANEL_LINE_BOUND)
        return QStringLiteral("the results panel has %1 lines").arg(lines);
    // Messages go to the sink, so no modal window should be open at all after an action. This also
    // catches one that opened between the modal guard's ticks.
    if (QWidget* modal = QApplication::activeModalWidget())
        return QStringLiteral("a modal window \"%1\" is open").arg(modal->windowTitle());
    return {};
}

// --- The run --------------------------------------------------------------------------------

// One window, the dice, and the record of what was done to it.
class Run {
  public:
    // Both sinks write to problem_, which the main loop takes after each action. A later problem
    // in the same action overwrites an earlier one.
    Run(quint64 seed, bool trace) : dice_(seed), trace_(trace) {
        window_.set_message_sink([this](const Message& m) {
            // Messages are counted by title for the summary. Each one must still have a non-blank
            // title and a non-blank text.
            ++messages_[m.title];
            if (m.title.isEmpty() || m.text.trimmed().isEmpty()) {
                problem_ = QStringLiteral("a message without a title or a text: [%1] %2")
                               .arg(m.title, m.text);
            }
        });
        // The sounds are only looked at: a run plays nothing aloud, and needs no audio output.
        window_.set_sound_sink([this](const Sound& sound) {
            // The only lengths a sound may have are the sweep's and the step's: seconds times the
            // sample rate, rounded to the nearest frame. An empty sound is also allowed.
            const std::size_t sweep = std::lround(SWEEP_SECONDS * AUDIO_SAMPLE_RATE);
            const std::size_t step = std::lround(STEP_SOUND_SECONDS * AUDIO_SAMPLE_RATE);
            if (!sound.empty() && sound.frames() != sweep && sound.frames() != step)
                problem_ = QStringLiteral("a sound of %1 frames").arg(sound.frames());
            return true;
        });
        // The sink keeps every box of the window away; anything modal left over would stop
        // the run, so it is closed and reported.
        modal_guard_.setInterval(500);
        // The timer fires only while events are processed: during process_pending, QTest waits and
        // the actions' own event handling. The modal is closed so the run can go on, and it is
        // reported after the current action.
        QObject::connect(&modal_guard_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                problem_ = QStringLiteral("a modal window \"%1\" opened").arg(modal->windowTitle());
                modal->close();
            }
        });
        modal_guard_.start();
    }

    Quadrix& window() { return window_; }

    // Finds the widgets the actions drive; false when one is missing.
    bool find_widgets() {
        // The order of fields_ matters. random_field picks by position, and type_into_field treats
        // positions 0 and 1 (f and g) as the fields that are not number fields.
        for (const char* name :
             {"ent_f", "ent_g", "ent_a", "ent_b", "quick_math", "solve_x_entry"}) {
            auto* field = window_.findChild<QLineEdit*>(QLatin1String(name));
            if (!field) return false;
            fields_.push_back(field);
        }
        // One constant field per order, named const_i1 up to const_i followed by MAX_ORDER.
        for (int n = 1; n <= quadrix::MAX_ORDER; ++n) {
            auto* field = window_.findChild<QLineEdit*>(QStringLiteral("const_i%1").arg(n));
            if (!field) return false;
            constants_.push_back(field);
        }
        // click_button picks uniformly among these, so each has the same share of the button
        // actions.
        for (const char* name :
             {"calculate_button", "graph_only_button", "clear_button", "show_g_btn",
              "approx_button", "copy_button", "get_y_button", "use_crossings_button",
              "clear_selection_button", "more_points_button", "functions_button", "about_button"}) {
            auto* button = window_.findChild<QPushButton*>(QLatin1String(name));
            if (!button) return false;
            buttons_.push_back(button);
        }
        // The minus buttons are labelled with U+2212, not a hyphen, so the texts must be built
        // with it to match.
        const QString minus = QStringLiteral("\u2212");
        for (const QString& text :
             {QStringLiteral("Zoom In"), QStringLiteral("Zoom Out"), QStringLiteral("Reset View"),
              QStringLiteral("Fit Scale"), QStringLiteral("1:1 Scale"), QStringLiteral("X+"),
              QStringLiteral("X") + minus, QStringLiteral("Y+"), QStringLiteral("Y") + minus}) {
            QPushButton* button = button_by_text(window_, text);
            if (!button) return false;
            view_buttons_.push_back(button);
        }
        // The shading box must come first. toggle_check tells it apart from the order boxes by
        // checks_.front().
        auto* shade = window_.findChild<QCheckBox*>(QStringLiteral("area_between_var"));
        if (!shade) return false;
        checks_.push_back(shade);
        // One box per ORDER_KEYS entry, named order_ followed by the key.
        for (std::string_view key : quadrix::ORDER_KEYS) {
            auto* check = window_.findChild<QCheckBox*>(
                QStringLiteral("order_") +
                QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
            if (!check) return false;
            checks_.push_back(check);
        }
        for (const char* name : {"fg_direction_fg", "fg_direction_gf"}) {
            auto* radio = window_.findChild<QRadioButton*>(QLatin1String(name));
            if (!radio) return false;
            radios_.push_back(radio);
        }
        combos_.clear();
        // Each bound value is located through list_showing. The order fixes what choose_from_list
        // calls index 0 to 3: calculator A and B, then picker A and B.
        for (quadrix::BoundText* value :
             {window_.fg_a_var, window_.fg_b_var, window_.pick_a_var, window_.pick_b_var}) {
            QComboBox* combo = list_showing(value);
            if (!combo) return false;
            combos_.push_back(combo);
        }
        // The widgets the actions use directly must also exist.
        return window_.graph && window_.legend_frame && window_.right_text && window_.content &&
               window_.graphs_notebook;
    }

    // The one drop-down that shows `value`, found by giving the value a text for a moment.
    QComboBox* list_showing(quadrix::BoundText* value) const {
        // Sets the value to a probe text, collects the drop-downs whose current text now equals
        // it, and then restores the old text. Exactly one match is required; none or two give
        // null. This only works if set_text updates the drop-down before it returns.
        const QString probe = QStringLiteral("F10(x)");
        const QString before = value->text();
        value->set_text(probe);
        QComboBox* found = nullptr;
        int count = 0;
        for (QComboBox* combo : window_.findChildren<QComboBox*>()) {
            if (combo->currentText() == probe) {
                found = combo;
                ++count;
            }
        }
        value->set_text(before);
        return count == 1 ? found : nullptr;
    }

    // Picks an action by weight and runs it; the description is recorded before it runs.
    void act() {
        struct Kind {
            const char* name;
            int weight;
            void (Run::*run)();
        };
        // The weights add up to 109. Typing is 25 of them, about 23% of the actions, and a resize
        // is 1 in 109.
        static const Kind kinds[] = {
            {"type", 25, &Run::type_into_field},
            {"enter", 6, &Run::press_enter},
            {"leave constant", 2, &Run::leave_constant},
            {"button", 24, &Run::click_button},
            {"view button", 8, &Run::click_view_button},
            {"check box", 10, &Run::toggle_check},
            {"direction", 2, &Run::choose_direction},
            {"drop-down", 5, &Run::choose_from_list},
            {"legend", 5, &Run::click_legend},
            {"wheel", 4, &Run::turn_wheel},
            {"drag", 4, &Run::drag_graph},
            {"graph key", 4, &Run::press_graph_key},
            {"resize", 1, &Run::resize_window},
            {"tab", 1, &Run::switch_tab},
            {"points dialog", 2, &Run::search_points},
            {"text", 3, &Run::use_text},
            {"close dialog", 2, &Run::close_dialog},
            {"events", 1, &Run::process_events},
        };
        int total = 0;
        for (const Kind& kind : kinds)
            total += kind.weight;
        // The roll of 0..108 is walked down the table by subtracting each weight. A roll of 30,
        // for example, is not below 25, becomes 5, is below 6 and picks "enter".
        int roll = dice_.below(total);
        for (const Kind& kind : kinds) {
            if (roll < kind.weight) {
                // The kind is counted before it runs. The action itself calls note with the
                // details.
                ++actions_[QLatin1String(kind.name)];
                (this->*kind.run)();
                break;
            }
            roll -= kind.weight;
        }
        // Runs after every action, whichever kind ran, so a run of dialog openings cannot pile up.
        keep_dialogs_bounded();
    }

    // The event loop runs now and then, as it would between a user's actions.
    static void process_pending() {
        // processEvents handles what is pending once, but not deletions posted with deleteLater.
        // The second call carries those out, as the running loop would.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Clears the problem as it returns it, so each problem is reported only once.
    QString take_problem() { return std::exchange(problem_, QString()); }
    QString last_action() const { return recent_.empty() ? QString() : recent_.back(); }
    QString recent_actions() const {
        QStringList lines;
        for (const QString& line : recent_)
            lines << QStringLiteral("  ") + line;
        return lines.join(QLatin1Char('\n'));
    }

    // Lists action kinds and message titles in map order, with a count for each.
    QString summary() const {
        QStringList kinds;
        for (auto it = actions_.begin(); it != actions_.end(); ++it)
            kinds << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        int total = 0;
        QStringList titles;
        for (auto it = messages_.begin(); it != messages_.end(); ++it) {
            total += it.value();
            titles << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
        }
        // index_ is the last action's index, so index_ + 1 is the number of actions run. max(1,
        // ...) keeps a run of zero actions from dividing by zero. For example, with_g_ = 250 over
        // 1000 actions prints 25%.
        const double actions = std::max(1, index_ + 1);
        return QStringLiteral(
                   "actions: %1\nmessages captured: %2 (%3)\ndialogs closed by the "
                   "run: %4; f compiled from %5 texts; g active after %6%, a picked "
                   "pair after %7% of the actions; %8 orders shown on average; "
                   "largest lists: %9 points, %10 crossings; longest panel: %11 lines")
            .arg(kinds.join(QStringLiteral(", ")))
            .arg(total)
            .arg(titles.join(QStringLiteral(", ")))
            .arg(dialogs_closed_)
            .arg(f_texts_.size())
            .arg(100.0 * with_g_ / actions, 0, 'f', 0)
            .arg(100.0 * with_pair_ / actions, 0, 'f', 0)
            .arg(orders_shown_ / actions, 0, 'f', 1)
            .arg(largest_points_)
            .arg(largest_crossings_)
            .arg(longest_panel_);
    }

    // Counts the states the run passed through, for the summary.
    void observe() {
        // Called only after an action passed its checks, so these figures describe sound states
        // only.
        const AppState& s = window_.state();
        if (s.f) f_texts_.insert(s.f->text());
        if (s.g_active()) ++with_g_;
        if (s.select_a && s.select_b) ++with_pair_;
        int orders = 0;
        // An order counts when its flag in order_vars is set. orders_shown_ sums these counts, and
        // the summary divides by the action count to get the average.
        for (const auto& [key, shown] : s.order_vars)
            orders += shown ? 1 : 0;
        orders_shown_ += orders;
        largest_points_ = std::max(largest_points_, s.points.size());
        largest_crossings_ = std::max(largest_crossings_, s.intersections.size());
        longest_panel_ = std::max(longest_panel_, window_.right_text->document()->blockCount());
    }

    void set_index(int index) { index_ = index; }
    void set_guard(StallGuard* guard) { guard_ = guard; }

  private:
    // Records what is about to happen (and prints it when tracing).
    void note(const QString& what) {
        // A line such as "#17 click clear_button". It is written before the action runs, so a
        // crash or stall still names it.
        const QString line = QStringLiteral("#%1 %2").arg(index_).arg(what);
        recent_.push_back(line);
        if (recent_.size() > RECENT_ACTIONS) recent_.pop_front();
        if (trace_) qInfo().noquote() << line;
        // The stall guard's clock restarts here, once per noted action.
        if (guard_) guard_->started(line.toStdString());
    }

    // --- Fields ---

    QLineEdit* random_field() {
        // f and g matter most; the ten constants together weigh as much as one field.
        const int roll = dice_.below(15);
        if (roll < 4) return fields_[0];
        if (roll < 7) return fields_[1];
        if (roll < 9) return fields_[2];
        if (roll < 11) return fields_[3];
        if (roll < 12) return fields_[4];
        if (roll < 13) return fields_[5];
        return constants_[static_cast<std::size_t>(dice_.below(quadrix::MAX_ORDER))];
    }

    void type_into_field() {
        QLineEdit* field = random_field();
        const bool number_field = field != fields_[0] && field != fields_[1];
        const QString text = text_for(dice_, number_field);
        // Modes 0-24 type over the field. Modes 25-39 type at the end while the field holds under
        // 1000 characters. Everything else, including any text that is not typable, is pasted. For
        // example, mode 30 with "x^2-1" appends those five keys.
        const int mode = dice_.below(100);
        if (mode < 25 && typable(text)) {
            note(QStringLiteral("type %1 into %2").arg(quoted(text), field->objectName()));
            // The field is emptied first, so the typed keys replace its text instead of joining
            // it.
            field->clear();
            QTest::keyClicks(field, text);
        } else if (mode < 40 && typable(text) && field->text().size() < 1000) {
            note(QStringLiteral("type %1 at the end of %2").arg(quoted(text), field->objectName()));
            // Moves the cursor to the end without selecting, so the keys append instead of
            // replacing a selection.
            field->end(false);
            QTest::keyClicks(field, text);
        } else {
            note(QStringLiteral("paste %1 into %2").arg(quoted(text), field->objectName()));
            // setText replaces the text in one step with no key events, like a paste.
            field->setText(text);
        }
    }

    void press_enter() {
        QLineEdit* field = random_field();
        note(QStringLiteral("press Enter in %1").arg(field->objectName()));
        QTest::keyClick(field, Qt::Key_Return);
    }

    void leave_constant() {
        QLineEdit* field = constants_[static_cast<std::size_t>(dice_.below(quadrix::MAX_ORDER))];
        note(QStringLiteral("leave %1").arg(field->objectName()));
        // A synthetic focus-out sent straight to the field. The field's leave handling runs while
        // the real focus stays where it was.
        QFocusEvent leave(QEvent::FocusOut);
        QApplication::sendEvent(field, &leave);
    }

    // --- Buttons, boxes, lists ---

    void click_button() {
        QPushButton* button = dice_.pick(buttons_);
        note(QStringLiteral("click %1").arg(button->objectName()));
        click(button);
    }

    void click_view_button() {
        QPushButton* button = dice_.pick(view_buttons_);
        note(QStringLiteral("click \"%1\"").arg(button->text()));
        click(button);
    }

    void toggle_check() {
        // The shading box about half as often as all twenty order boxes together. Every other
        // time an order box that is on is turned off, or the drop-downs, which turn orders on,
        // would soon have them all on.
        QCheckBox* check = dice_.chance(30) ? checks_.front() : dice_.pick(checks_);
        if (check != checks_.front() && dice_.chance(50)) {
            std::vector<QCheckBox*> on;
            for (QCheckBox* box : checks_) {
                if (box != checks_.front() && box->isChecked()) on.push_back(box);
            }
            if (!on.empty()) check = dice_.pick(on);
        }
        note(QStringLiteral("toggle %1 (was %2)")
                 .arg(check->objectName(), QLatin1String(check->isChecked() ? "on" : "off")));
        // click() toggles the box and emits its signals, as a user's click would.
        check->click();
    }

    void choose_direction() {
        QRadioButton* radio = dice_.pick(radios_);
        note(QStringLiteral("choose %1").arg(radio->objectName()));
        radio->click();
    }

    void choose_from_list() {
        const int which = dice_.below(4);
        QComboBox* combo = combos_[static_cast<std::size_t>(which)];
        // Any item of the list may be chosen, including the one already shown.
        const int index = dice_.below(combo->count());
        // which 0 and 1 belong to the A/B calculator, and even values are A. For example, which =
        // 3 gives "picker B".
        const QString list = QLatin1String(which < 2 ? "A/B calculator" : "picker") +
                             QLatin1String(which % 2 == 0 ? " A" : " B");
        note(QStringLiteral("choose \"%1\" in the %2 list").arg(combo->itemText(index), list));
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so it
        // is emitted here to stand for a pick from the list.
        emit combo->activated(index);
    }

    void switch_tab() {
        // Changing the tab hides the other tabs' widgets, which is why click falls back to click()
        // for hidden buttons.
        const int tab = dice_.below(window_.graphs_notebook->count());
        note(QStringLiteral("show tab \"%1\"").arg(window_.graphs_notebook->tabText(tab)));
        window_.graphs_notebook->setCurrentIndex(tab);
    }

    // --- The graph and the legend ---

    void click_legend() {
        // Only frames directly under legend_row count as entries; frames nested inside an entry
        // are left out. A missing row is treated as an empty legend.
        auto* row = window_.legend_frame->findChild<QWidget*>(QStringLiteral("legend_row"));
        const QList<QFrame*> entries =
            row ? row->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly)
                : QList<QFrame*>();
        if (entries.isEmpty()) {
            note(QStringLiteral("click the empty legend"));
            return;
        }
        QFrame* entry = entries[dice_.below(static_cast<int>(entries.size()))];
        note(QStringLiteral("click %1").arg(entry->objectName()));
        QTest::mouseClick(entry, Qt::LeftButton);
    }

    void turn_wheel() {
        // 120 is one notch, 15 a fine step of a high-resolution wheel, 0 no turn at all, and 1200
        // ten notches in one event.
        static const std::vector<int> angles = {120, -120, 240, -240, 15, -15, 0, 1200, -1200};
        const int angle = dice_.pick(angles);
        const QPoint at = random_point(dice_, window_.graph);
        note(QStringLiteral("turn the wheel by %1 at (%2, %3)").arg(angle).arg(at.x()).arg(at.y()));
        send_wheel(window_.graph, at, angle);
    }

    void drag_graph() {
        QWidget* graph = window_.graph;
        // The press always starts inside the graph. The moves may leave it.
        const QPoint from = random_point(dice_, graph);
        std::vector<QPoint> path;
        const int steps = dice_.between(1, 4);
        for (int i = 0; i < steps; ++i) {
            // Braces fix the order in which the two coordinates are drawn.
            if (dice_.chance(10)) {
                path.push_back(
                    QPoint{dice_.between(-1000000, 1000000), dice_.between(-1000000, 1000000)});
            } else {
                // Each coordinate lies from one widget size before the near edge to one size past
                // the far edge. For example, a width of 500 gives x in -500..1000.
                path.push_back(QPoint{dice_.between(-graph->width(), 2 * graph->width()),
                                      dice_.between(-graph->height(), 2 * graph->height())});
            }
        }
        QStringList points;
        for (const QPoint& p : path)
            points << QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
        note(QStringLiteral("drag the graph from (%1, %2) over %3")
                 .arg(from.x())
                 .arg(from.y())
                 .arg(points.join(QStringLiteral(" "))));
        QTest::mousePress(graph, Qt::LeftButton, {}, from);
        for (const QPoint& p : path)
            QTest::mouseMove(graph, p);
        // The release comes at the last point of the path. The path is never empty, because steps
        // is at least 1.
        QTest::mouseRelease(graph, Qt::LeftButton, {}, path.back());
    }

    // A key on the graph, as a keyboard user presses it: mostly the trace's, now and then one
    // the graph passes on.
    void press_graph_key() {
        // T appears twice, so it comes up 2 times in 13 picks.
        static const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
            {Qt::Key_T, Qt::NoModifier},         {Qt::Key_T, Qt::NoModifier},
            {Qt::Key_Left, Qt::NoModifier},      {Qt::Key_Right, Qt::NoModifier},
            {Qt::Key_Up, Qt::NoModifier},        {Qt::Key_Down, Qt::NoModifier},
            {Qt::Key_Left, Qt::ControlModifier}, {Qt::Key_Right, Qt::ControlModifier},
            {Qt::Key_Plus, Qt::NoModifier},      {Qt::Key_Minus, Qt::NoModifier},
            {Qt::Key_Escape, Qt::NoModifier},    {Qt::Key_H, Qt::NoModifier},
            {Qt::Key_X, Qt::NoModifier},
        };
        const auto& [key, modifiers] = dice_.pick(keys);
        // In 20 of 100 actions the key repeats 2 to 60 times, enough to walk a trace across many
        // steps.
        const int times = dice_.chance(20) ? dice_.between(2, 60) : 1;
        note(QStringLiteral("press %1 on the graph %2 time(s)")
                 .arg(QKeySequence(key | modifiers).toString())
                 .arg(times));
        // The graph gets focus, with the reason a Tab press would give, before its keys arrive.
        window_.graph->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < times; ++i)
            QTest::keyClick(window_.graph, key, modifiers);
    }

    void resize_window() {
        // Width 600..2600 and height 400..1600. The size is drawn before the chance, so that order
        // holds whichever branch follows.
        const QSize size{dice_.between(600, 2600), dice_.between(400, 1600)};
        if (dice_.chance(30)) {
            const QList<int> sizes = {dice_.between(100, 1500), dice_.between(100, 2000)};
            note(QStringLiteral("resize the window to %1 x %2, columns %3 and %4")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(sizes[0])
                     .arg(sizes[1]));
            window_.resize(size);
            // Two column sizes for the content splitter, set after the resize so the new width is
            // already in place.
            window_.content->setSizes(sizes);
        } else {
            note(QStringLiteral("resize the window to %1 x %2")
                     .arg(size.width())
                     .arg(size.height()));
            window_.resize(size);
        }
        // Layouts and repaints run at once, so the checks see the window at its new size.
        process_pending();
    }

    // --- Dialogs ---

    QList<QDialog*> open_dialogs() const {
        // Only the window's visible child dialogs count. Hidden dialogs that still exist are left
        // out.
        QList<QDialog*> open;
        for (QDialog* dialog : window_.findChildren<QDialog*>()) {
            if (dialog->isVisible()) open << dialog;
        }
        return open;
    }

    void search_points() {
        QList<quadrix::PointsDialog*> dialogs;
        for (QDialog* dialog : open_dialogs()) {
            if (auto* points = qobject_cast<quadrix::PointsDialog*>(dialog)) dialogs << points;
        }
        // With no points dialog open, the action opens one instead, so a later search has a dialog
        // to work in.
        if (dialogs.isEmpty()) {
            note(QStringLiteral("click more_points_button (for a points dialog)"));
            click(window_.more_points_button);
            return;
        }
        quadrix::PointsDialog* dialog = dialogs[dice_.below(static_cast<int>(dialogs.size()))];
        // The farther search is chosen 60 times in 100. A dialog without the chosen button is
        // noted but not clicked.
        const char* name = dice_.chance(60) ? "search_farther_button" : "search_normal_button";
        auto* button = dialog->findChild<QPushButton*>(QLatin1String(name));
        note(QStringLiteral("click %1 in a points dialog (targets %2, %3)")
                 .arg(QLatin1String(name))
                 .arg(dialog->left_target())
                 .arg(dialog->right_target()));
        if (button) click(button);
    }

    // A press, perhaps a drag to select, and a copy in one of the text views.
    void use_text() {
        // The panel is listed twice. With no dialog open it is the only choice; with dialogs open
        // it weighs double against each of their text views.
        QList<QTextEdit*> views = {window_.right_text, window_.right_text};
        for (QDialog* dialog : open_dialogs())
            views += dialog->findChildren<QTextEdit*>();
        QTextEdit* view = views[dice_.below(static_cast<int>(views.size()))];
        QWidget* area = view->viewport();
        const QPoint from = random_point(dice_, area);
        const QPoint to = dice_.chance(50) ? random_point(dice_, area) : from;
        // 0 means only press and release, 1 adds Ctrl+C, and 2 selects all with Ctrl+A before
        // copying.
        const int keys = dice_.below(3);
        const QString owner = view == window_.right_text ? QStringLiteral("right_text")
                                                         : view->window()->objectName();
        note(QStringLiteral("press in %1 at (%2, %3), release at (%4, %5)%6")
                 .arg(owner)
                 .arg(from.x())
                 .arg(from.y())
                 .arg(to.x())
                 .arg(to.y())
                 .arg(keys == 0   ? QString()
                      : keys == 1 ? QStringLiteral(", Ctrl+C")
                                  : QStringLiteral(", Ctrl+A, Ctrl+C")));
        QTest::mousePress(area, Qt::LeftButton, {}, from);
        if (to != from) QTest::mouseMove(area, to);
        QTest::mouseRelease(area, Qt::LeftButton, {}, to);
        if (keys == 2) QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        if (keys >= 1) QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    }

    void close_dialog() {
        const QList<QDialog*> dialogs = open_dialogs();
        if (dialogs.isEmpty()) {
            note(QStringLiteral("close a dialog (none open)"));
            return;
        }
        QDialog* dialog = dialogs[dice_.below(static_cast<int>(dialogs.size()))];
        // Half the time the dialog is closed directly; otherwise Escape goes to it, which a
        // QDialog handles by rejecting.
        if (dice_.chance(50)) {
            note(QStringLiteral("close %1").arg(dialog->objectName()));
            dialog->close();
        } else {
            note(QStringLiteral("press Escape in %1").arg(dialog->objectName()));
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    }

    void keep_dialogs_bounded() {
        QList<QDialog*> dialogs = open_dialogs();
        // Closes the first dialogs findChildren lists until MAX_OPEN_DIALOGS remain. For example,
        // six open dialogs lose two, and dialogs_closed_ grows by two.
        while (dialogs.size() > MAX_OPEN_DIALOGS) {
            dialogs.takeFirst()->close();
            ++dialogs_closed_;
        }
    }

    void process_events() {
        note(QStringLiteral("let the event loop run"));
        process_pending();
    }

    Quadrix window_;
    Dice dice_;
    bool trace_ = false;
    // Not owned by the run. It stays null until set_guard is called, and note skips it while it is
    // null.
    StallGuard* guard_ = nullptr;
    QTimer modal_guard_;
    // Set by the main loop before each action. It numbers the notes and, plus one, gives the
    // summary's action count.
    int index_ = 0;
    QString problem_;
    std::deque<QString> recent_;
    QMap<QString, int> actions_;
    QMap<QString, int> messages_;
    int dialogs_closed_ = 0;
    // The distinct texts f compiled from, which shows how many different curves the run really
    // drew.
    std::set<std::string> f_texts_;
    int with_g_ = 0;
    int with_pair_ = 0;
    // A double, so the average number of orders shown divides without truncation.
    double orders_shown_ = 0;
    std::size_t largest_points_ = 0;
    std::size_t largest_crossings_ = 0;
    int longest_panel_ = 0;

    std::vector<QLineEdit*> fields_;  ///< ent_f, ent_g, ent_a, ent_b, quick_math, solve_x_entry
    std::vector<QLineEdit*> constants_;
    std::vector<QPushButton*> buttons_;
    std::vector<QPushButton*> view_buttons_;
    std::vector<QCheckBox*> checks_;  ///< the shading box first, then the order boxes
    std::vector<QRadioButton*> radios_;
    std::vector<QComboBox*> combos_;  ///< A/B calculator's A and B, picker's A and B
};

// A whole number from the environment, or `otherwise` when the variable is unset; false when
// it is set but is no such number.
bool number_from_environment(const char* name, quint64 otherwise, quint64& value) {
    // Blank or unset gives otherwise. Any other text must read as a decimal whole number, so "abc"
    // or "12a" makes the function return false.
    const QString text = qEnvironmentVariable(name).trimmed();
    if (text.isEmpty()) {
        value = otherwise;
        return true;
    }
    bool ok = false;
    value = text.toULongLong(&ok);
    return ok;
}

}  // namespace

// Drives one window through a seeded series of random actions and fails with the seed and the
// breaking action at the first broken invariant.
class RandomUserTest : public QObject {
    Q_OBJECT

  private slots:
    void random_actions_keep_the_window_sound() {
        quint64 seed = 0;
        quint64 count = 0;
        QVERIFY2(number_from_environment("QUADRIX_RANDOM_SEED", DEFAULT_SEED, seed),
                 "QUADRIX_RANDOM_SEED is not a whole number");
        QVERIFY2(number_from_environment("QUADRIX_RANDOM_ACTIONS", DEFAULT_ACTIONS, count),
                 "QUADRIX_RANDOM_ACTIONS is not a whole number");
        // Any non-empty value turns tracing on.
        const bool trace = !qEnvironmentVariableIsEmpty("QUADRIX_RANDOM_TRACE");
        qInfo("seed %llu, %llu actions", static_cast<unsigned long long>(seed),
              static_cast<unsigned long long>(count));

        QElapsedTimer clock;
        clock.start();
        // Declared in this order so destruction runs the other way: the run and its window go
        // first, then the guard, then the filter. The run's pointer to the guard never dangles,
        // and messages printed while the window is destroyed are still filtered.
        const PlatformNoiseFilter quiet_platform;
        StallGuard guard;
        Run run(seed, trace);
        run.set_guard(&guard);
        QVERIFY(run.find_widgets());
        Quadrix& window = run.window();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window's own start-up (its first Graph Only and its size check) is over before
        // the first action, so the same seed meets the same window every time.
        QTRY_VERIFY(window.state().f.has_value());
        // The extra wait lets the rest of the start-up events settle before the first action.
        QTest::qWait(200);
        QVERIFY2(run.take_problem().isEmpty(), "the start-up showed a faulty message");

        for (quint64 i = 0; i < count; ++i) {
            // Read before the action, so broken_invariant can tell whether this action unset f.
            const bool f_was_set = window.state().f.has_value();
            run.set_index(static_cast<int>(i));
            run.act();
            // Every 25th action (i = 24, 49, ...) also runs the event loop, on top of the actions
            // that run it themselves.
            if (i % EVENTS_EVERY == EVENTS_EVERY - 1) Run::process_pending();
            QString problem = run.take_problem();
            // A problem the sinks or the modal guard recorded takes precedence; the invariants are
            // checked only when there is none.
            if (problem.isEmpty()) problem = broken_invariant(window, f_was_set);
            if (!problem.isEmpty()) {
                const QString report =
                    QStringLiteral("seed %1, action %2: %3\n  after: %4\nrecent actions:\n%5")
                        .arg(seed)
                        .arg(i)
                        .arg(problem, run.last_action(), run.recent_actions());
                // QFAIL ends the slot. Rerunning with the printed seed plays the same actions up
                // to this one.
                QFAIL(qPrintable(report));
            }
            // Statistics are gathered only after the checks pass, so a failed action is never
            // counted in the summary.
            run.observe();
        }
        qInfo().noquote() << run.summary();
        qInfo("%llu actions in %.1f s", static_cast<unsigned long long>(count),
              static_cast<double>(clock.elapsed()) / 1000.0);
    }
};

// QTEST_MAIN builds the QApplication and runs the slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(RandomUserTest)
#include "random_user_test.moc"
