// SPDX-License-Identifier: GPL-3.0-or-later

// The graph from the keyboard: pan and zoom keys, the trace with its readout, which is drawn
// over the graph and is the chart's description, and the sound that H switches on and off.

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/quadrix.hpp"
#include "graph/audio_trace.hpp"
#include "graph/graph_canvas.hpp"
#include "graph/view_window.hpp"

using quadrix::GraphCanvas;
using quadrix::Quadrix;
using quadrix::Sound;
using quadrix::ViewWindow;

namespace {

// A window that shows no boxes and plays nothing aloud: its sounds are kept in `sounds`, and
// an output is there while `has_output` says so.
struct QuietWindow : Quadrix {
    std::vector<Sound> sounds;
    bool has_output = true;
    QuietWindow() {
        set_message_sink([](const quadrix::Message&) {});
        set_sound_sink([this](const Sound& sound) {
            sounds.push_back(sound);
            return has_output;
        });
    }
};

// A shown window that has drawn f (and g and the orders when given) by Graph Only, with the
// keyboard focus on the graph.
struct GraphWindow {
    QuietWindow window;
    explicit GraphWindow(const QString& f = QStringLiteral("[x]sin[x]"), const QString& g = {},
                         const QStringList& orders = {}) {
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window)) qWarning("the window did not become active");
        window.ent_f->setText(f);
        window.ent_g->setText(g);
        if (!g.isEmpty()) window.toggle_show_g();
        for (const QString& key : orders)
            window.order_checks.at(key.toStdString())->setChecked(true);
        window.graph_only();
        QCoreApplication::processEvents();
        window.graph->setFocus(Qt::TabFocusReason);
    }

    GraphCanvas* graph() const { return window.graph; }
    QAccessibleInterface* chart() const {
        return QAccessible::queryAccessibleInterface(window.graph);
    }
    QString description() const { return chart()->text(QAccessible::Description); }
    const ViewWindow& view() const { return window.state().view; }
};

Qt::Key key_named(const QString& name) {
    const struct {
        const char* name;
        Qt::Key key;
    } keys[] = {{"Left", Qt::Key_Left}, {"Right", Qt::Key_Right}, {"Up", Qt::Key_Up},
                {"Down", Qt::Key_Down}, {"T", Qt::Key_T},         {"Escape", Qt::Key_Escape},
                {"+", Qt::Key_Plus},    {"-", Qt::Key_Minus},     {"=", Qt::Key_Equal},
                {"H", Qt::Key_H}};
    for (const auto& k : keys) {
        if (name == QLatin1String(k.name)) return k.key;
    }
    qFatal("no key named %s", qPrintable(name));
}

// Presses the keys of `script` on `target`: names apart by blanks, "^" in front for Ctrl, "*n"
// behind for n presses; "T Right*3 ^Left" is T, three times →, then Ctrl+←.
void press(QWidget* target, const QString& script) {
    for (QString token : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        int times = 1;
        if (token.contains(QLatin1Char('*'))) {
            times = token.section(QLatin1Char('*'), 1).toInt();
            token = token.section(QLatin1Char('*'), 0, 0);
        }
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        if (token.startsWith(QLatin1Char('^')) && token.size() > 1) {
            modifiers = Qt::ControlModifier;
            token.remove(0, 1);
        }
        const Qt::Key key = key_named(token);
        for (int i = 0; i < times; ++i)
            QTest::keyClick(target, key, modifiers);
    }
}

// The readout drawn on the canvas: the one text of the overlay.
QString drawn_readout(const GraphCanvas& graph) {
    QStringList texts;
    for (const quadrix::DisplayItem& item : graph.overlay().items()) {
        if (const auto* text = std::get_if<quadrix::Text>(&item))
            texts << QString::fromStdString(text->text);
    }
    return texts.size() == 1 ? texts.front() : texts.join(QLatin1String(" | "));
}

}  // namespace

class GraphKeysTest : public QObject {
    Q_OBJECT

  private slots:
    void arrows_pan_as_a_drag_and_plus_minus_zoom_as_the_buttons_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("right");  // tenths panned
        QTest::addColumn<int>("up");
        QTest::addColumn<QString>("button");  // the zoom button that does the same
        QTest::newRow("Right") << "Right" << 1 << 0 << QString();
        QTest::newRow("Left") << "Left" << -1 << 0 << QString();
        QTest::newRow("Up") << "Up" << 0 << 1 << QString();
        QTest::newRow("Down") << "Down" << 0 << -1 << QString();
        QTest::newRow("three Lefts") << "Left*3" << -3 << 0 << QString();
        QTest::newRow("+") << "+" << 0 << 0 << "zoom_in_button";
        QTest::newRow("=") << "=" << 0 << 0 << "zoom_in_button";
        QTest::newRow("-") << "-" << 0 << 0 << "zoom_out_button";
        // Ctrl+arrows and Escape are the trace's; without it they do nothing.
        QTest::newRow("Ctrl+Right, Escape") << "^Right Escape" << 0 << 0 << QString();
    }

    void arrows_pan_as_a_drag_and_plus_minus_zoom_as_the_buttons() {
        QFETCH(QString, keys);
        QFETCH(int, right);
        QFETCH(int, up);
        QFETCH(QString, button);
        GraphWindow shown;
        Quadrix& window = shown.window;
        // A start that is not symmetric about 0, so that a wrong sign or axis shows.
        window.state().view = ViewWindow{-3, 5, -1, 3};
        const ViewWindow start = shown.view();
        press(shown.graph(), keys);
        ViewWindow expected = start;
        for (int i = 0; i < std::abs(right); ++i)
            expected = quadrix::pan_tenth(expected, right > 0 ? 1 : -1, 0);
        expected = quadrix::pan_tenth(expected, 0, up);
        if (!button.isEmpty()) {
            window.state().view = start;
            window.findChild<QPushButton*>(button)->click();
            expected = shown.view();
            window.state().view = start;
            press(shown.graph(), keys);
        }
        QCOMPARE(shown.view(), expected);
        QVERIFY(!window.state().trace.active());
        QVERIFY(shown.graph()->overlay().empty());
        QVERIFY2(shown.description().startsWith(QStringLiteral("f(x) = ")),
                 qPrintable(shown.description()));
        QCOMPARE(window.graph, QApplication::focusWidget());
    }

    void trace_goes_on_and_off() {
        GraphWindow shown;
        Quadrix& window = shown.window;
        QSignalSpy changed(&window, &Quadrix::trace_changed);
        const QString summary = shown.description();
        QVERIFY(shown.graph()->overlay().empty());

        press(shown.graph(), QStringLiteral("T"));
        QVERIFY(window.state().trace.active());
        QCOMPARE(window.state().trace.key(), std::string("f"));
        QCOMPARE(window.state().trace.x(), 0.0);
        const QString at_zero = QStringLiteral("f(x): x = 0, y = 0, y-intercept, zero, slope = 0");
        QCOMPARE(shown.description(), at_zero);
        QCOMPARE(drawn_readout(*shown.graph()), at_zero);
        QCOMPARE(changed.count(), 1);

        // Off with T, on again where it was, off with Escape: the summary comes back each time.
        press(shown.graph(), QStringLiteral("Right T"));
        QVERIFY(!window.state().trace.active());
        QVERIFY(shown.graph()->overlay().empty());
        QCOMPARE(shown.description(), summary);
        press(shown.graph(), QStringLiteral("T"));
        QVERIFY(window.state().trace.active());
        QCOMPARE(shown.description(), at_zero);
        press(shown.graph(), QStringLiteral("Escape"));
        QVERIFY(!window.state().trace.active());
        QVERIFY(shown.graph()->overlay().empty());
        QCOMPARE(shown.description(), summary);
        // On, a step, off, on (back at the centre), off.
        QCOMPARE(changed.count(), 5);

        // The view changed under the trace only by the keys that move it.
        QCOMPARE(shown.view(), (ViewWindow{-4, 4, -4, 4}));
    }

    void trace_keys_data() {
        QTest::addColumn<QString>("f");
        QTest::addColumn<QString>("g");
        QTest::addColumn<QStringList>("orders");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("readout");
        // The view afterwards: xmin … xmax by −y … y.
        QTest::addColumn<double>("xmin");
        QTest::addColumn<double>("xmax");
        QTest::addColumn<double>("y");
        const QString sine = QStringLiteral("[x]sin[x]");
        const QStringList none;
        const auto row = [&](const char* name, const QString& f, const QString& g,
                             const QStringList& orders, const char* keys, const QString& readout,
                             double xmin = -4, double xmax = 4, double y = 4) {
            QTest::newRow(name) << f << g << orders << QString::fromLatin1(keys) << readout << xmin
                                << xmax << y;
        };
        row("three steps right", sine, {}, none, "T Right*3",
            QStringLiteral("f(x): x = 0.24, y = 0.0570486"));
        row("a step left", sine, {}, none, "T Left",
            QStringLiteral("f(x): x = \u22120.08, y = 0.00639318"));
        row("undefined in a gap", QStringLiteral("sqrt(x)"), {}, none, "T Left",
            QStringLiteral("f(x): x = \u22120.08, undefined"));
        // x·sin x: flat at ±2.02876 and 0, zero at ±π and 0.
        row("Ctrl+Right to the flat point", sine, {}, none, "T ^Right",
            QStringLiteral("f(x): x = 2.02876, y = 1.81971, slope = 0"));
        row("Ctrl+Right twice to the zero", sine, {}, none, "T ^Right*2",
            QStringLiteral("f(x): x = 3.14159, y = 0, zero"));
        row("no point further right: it stays", sine, {}, none, "T ^Right*3",
            QStringLiteral("f(x): x = 3.14159, y = 0, zero"));
        row("Ctrl+Left twice", sine, {}, none, "T ^Left*2",
            QStringLiteral("f(x): x = \u22123.14159, y = 0, zero"));
        row("a step and back with Ctrl+Left", sine, {}, none, "T Right*3 ^Left",
            QStringLiteral("f(x): x = 0, y = 0, y-intercept, zero, slope = 0"));
        row("f crosses g", QStringLiteral("x^2"), QStringLiteral("1"), none, "T ^Right",
            QStringLiteral("f(x): x = 1, y = 1, crossing with g(x)"));
        row("g crosses f", QStringLiteral("x^2"), QStringLiteral("1"), none, "T Up ^Left",
            QStringLiteral("g(x): x = \u22121, y = 1, crossing with f(x)"));
        row("f touches g", QStringLiteral("x^2"), QStringLiteral("2x-1"), none, "T ^Right",
            QStringLiteral("f(x): x = 1, y = 1, touching g(x)"));
        // (x³/6)′ = x²/2, whose slope x is 1 at 1 and −1 at −1.
        row("f′ of slope 1", QStringLiteral("x^3/6"), {}, {QStringLiteral("d1")}, "T Up ^Right",
            QStringLiteral("f\u2032(x): x = 1, y = 0.5, slope = 1"));
        row("f′ of slope −1", QStringLiteral("x^3/6"), {}, {QStringLiteral("d1")}, "T Up ^Left",
            QStringLiteral("f\u2032(x): x = \u22121, y = 0.5, slope = \u22121"));
        // F(x) = x²/2 meets f(x) = x at 0 and 2.
        row("the single order meets f", QStringLiteral("x"), {}, {QStringLiteral("i1")},
            "T Up ^Right", QStringLiteral("F(x): x = 2, y = 2, meeting f(x)"));
        row("f meets the single order", QStringLiteral("x"), {}, {QStringLiteral("i1")}, "T ^Right",
            QStringLiteral("f(x): x = 2, y = 2, meeting F(x)"));
        // Up goes f, g, f′ and round; Down the other way; x stays.
        row("Up to g", QStringLiteral("x^2"), QStringLiteral("1"), {QStringLiteral("d1")},
            "T Right Up", QStringLiteral("g(x): x = 0.08, y = 1"));
        row("Up, Up to f′", QStringLiteral("x^2"), QStringLiteral("1"), {QStringLiteral("d1")},
            "T Right Up*2", QStringLiteral("f\u2032(x): x = 0.08, y = 0.16"));
        row("Up three times: f again", QStringLiteral("x^2"), QStringLiteral("1"),
            {QStringLiteral("d1")}, "T Right Up*3", QStringLiteral("f(x): x = 0.08, y = 0.0064"));
        row("Down from f to f′", QStringLiteral("x^2"), QStringLiteral("1"), {QStringLiteral("d1")},
            "T Right Down", QStringLiteral("f\u2032(x): x = 0.08, y = 0.16"));
        row("Up with one curve: nothing", sine, {}, none, "T Right Up",
            QStringLiteral("f(x): x = 0.08, y = 0.00639318"));
        // Fifty steps reach the edge, the next one pans a tenth.
        row("past the right edge", sine, {}, none, "T Right*51",
            QStringLiteral("f(x): x = 4.08, y = \u22123.291"), -3.2, 4.8);
        row("past the left edge", sine, {}, none, "T Left*51",
            QStringLiteral("f(x): x = \u22124.08, y = \u22123.291"), -4.8, 3.2);
        // Zooming in keeps the trace where it is while the view holds it, else at the edge.
        row("+ keeps x in view", sine, {}, none, "T Right*40 +",
            QStringLiteral("f(x): x = 3.2, y = \u22120.186797"), -3.28, 3.28, 3.28);
        row("+ moves x to the edge", sine, {}, none, "T Right*45 +",
            QStringLiteral("f(x): x = 3.28, y = \u22120.452528"), -3.28, 3.28, 3.28);
    }

    void trace_keys() {
        QFETCH(QString, f);
        QFETCH(QString, g);
        QFETCH(QStringList, orders);
        QFETCH(QString, keys);
        QFETCH(QString, readout);
        QFETCH(double, xmin);
        QFETCH(double, xmax);
        QFETCH(double, y);
        GraphWindow shown(f, g, orders);
        press(shown.graph(), keys);
        QVERIFY(shown.window.state().trace.active());
        QCOMPARE(shown.description(), readout);
        QCOMPARE(drawn_readout(*shown.graph()), readout);
        // And the name of what a screen reader finds in focus.
        QAccessibleInterface* point = shown.chart()->focusChild();
        QVERIFY(point && point != shown.chart());
        QCOMPARE(point->text(QAccessible::Name), readout);
        QVERIFY(shown.window.sounds.empty());
        QCOMPARE(shown.view().xmin, xmin);
        QCOMPARE(shown.view().xmax, xmax);
        QCOMPARE(shown.view().ymin, -y);
        QCOMPARE(shown.view().ymax, y);
    }

    void each_key_gives_the_readout_its_own_description() {
        // The event that tells a screen reader of each change needs a platform with an
        // accessibility bridge, which the offscreen one lacks; the AT-SPI test hears it.
        GraphWindow shown;
        const QString summary = shown.description();
        QStringList descriptions;
        for (const char* keys : {"T", "Right", "^Right", "^Right", "^Right", "Up", "Escape"}) {
            press(shown.graph(), QString::fromLatin1(keys));
            descriptions << shown.description();
        }
        // Ctrl+Right past the last point in view and Up with one curve leave the readout.
        const QString zero = QStringLiteral("f(x): x = 3.14159, y = 0, zero");
        QCOMPARE(descriptions,
                 (QStringList{
                     QStringLiteral("f(x): x = 0, y = 0, y-intercept, zero, slope = 0"),
                     QStringLiteral("f(x): x = 0.08, y = 0.00639318"),
                     QStringLiteral("f(x): x = 2.02876, y = 1.81971, slope = 0"),
                     zero,
                     zero,
                     zero,
                     summary,
                 }));
    }

    void the_trace_point_takes_the_screen_readers_focus_at_each_step() {
        std::optional<GraphWindow> shown(std::in_place);
        QAccessibleInterface* chart = shown->chart();
        QCOMPARE(chart->childCount(), 0);
        QCOMPARE(chart->focusChild(), chart);
        std::vector<QAccessibleInterface*> points;
        for (const char* keys : {"T", "Right", "^Right", "Right"}) {
            press(shown->graph(), QString::fromLatin1(keys));
            QCOMPARE(chart->childCount(), 1);
            QAccessibleInterface* point = chart->child(0);
            QVERIFY(point);
            QCOMPARE(point->role(), QAccessible::StaticText);
            QCOMPARE(point->text(QAccessible::Name), shown->description());
            QCOMPARE(point->parent(), chart);
            QCOMPARE(chart->indexOfChild(point), 0);
            QCOMPARE(chart->focusChild(), point);
            QVERIFY(point->state().focused);
            QVERIFY(!point->state().invisible);
            // A screen reader speaks when the focus moves to another object, so each step
            // has a new one, and the last one is out of the chart.
            if (!points.empty()) {
                QVERIFY(point != points.back());
                QCOMPARE(chart->indexOfChild(points.back()), -1);
                QVERIFY(!points.back()->state().focused);
                QVERIFY(points.back()->state().invisible);
            }
            points.push_back(point);
        }

        // A readout that changes while the user is elsewhere (here + moves the point to the
        // edge of the view) leaves the focus where the user is.
        shown->window.ent_f->setFocus(Qt::TabFocusReason);
        shown->window.zoom(0.5);
        QCOMPARE(chart->childCount(), 1);
        QAccessibleInterface* away = chart->child(0);
        QCOMPARE(away->text(QAccessible::Name), shown->description());
        QVERIFY(away->text(QAccessible::Name) != points.back()->text(QAccessible::Name));
        QVERIFY(!away->state().focused);
        QVERIFY(chart->focusChild() != away);
        shown->graph()->setFocus(Qt::TabFocusReason);
        QCOMPARE(chart->focusChild(), away);

        // Escape: the chart has the focus again, with no children.
        press(shown->graph(), QStringLiteral("Escape"));
        QCOMPARE(chart->childCount(), 0);
        QCOMPARE(chart->child(0), nullptr);
        QCOMPARE(chart->focusChild(), chart);
        for (QAccessibleInterface* point : points) {
            QVERIFY(!point->state().focused);
            QCOMPARE(chart->indexOfChild(point), -1);
        }

        // The objects go with the window.
        const QAccessible::Id first = QAccessible::uniqueId(points[0]);
        const QAccessible::Id second = QAccessible::uniqueId(points[1]);
        shown.reset();
        QCOMPARE(QAccessible::accessibleInterface(first), nullptr);
        QCOMPARE(QAccessible::accessibleInterface(second), nullptr);
    }

    void h_switches_the_sound_on_and_off_data() {
        QTest::addColumn<QString>("keys");
        // What was played, in order: "sweep" and the curve's key, "step", or "stop".
        QTest::addColumn<QStringList>("played");
        QTest::addColumn<bool>("on");
        const auto row = [](const char* name, const char* keys, const QStringList& played,
                            bool on) {
            QTest::newRow(name) << QString::fromLatin1(keys) << played << on;
        };
        // f(x) = x², g(x) = 1: two curves for ↑ and ↓.
        row("never by itself", "T Right ^Right Up Escape -", {}, false);
        row("H without the trace: f", "H", {"sweep f"}, true);
        row("H again: silence", "H H", {"sweep f", "stop"}, false);
        row("H on the traced curve", "T Up H", {"sweep g"}, true);
        row("the trace off: the curve it starts on", "T Up T H", {"sweep g"}, true);
        row("each trace key heard while on", "T H Right Left ^Right Up Down",
            {"sweep f", "step", "step", "step", "step", "step"}, true);
        row("not before H", "T Right H", {"sweep f"}, true);
        row("not after the second H", "T H H Right ^Left", {"sweep f", "stop"}, false);
        row("Escape stops it with the trace", "T H Escape Right", {"sweep f", "stop"}, false);
        row("Escape stops it without the trace", "H Escape", {"sweep f", "stop"}, false);
        row("T leaves it on", "H T Right", {"sweep f", "step"}, true);
        row("past the view's edge", "H T Right*51",
            QStringList{"sweep f"} + QStringList(51, "step"), true);
        row("H again plays the curve again", "H H H", {"sweep f", "stop", "sweep f"}, true);
    }

    void h_switches_the_sound_on_and_off() {
        QFETCH(QString, keys);
        QFETCH(QStringList, played);
        QFETCH(bool, on);
        GraphWindow shown(QStringLiteral("x^2"), QStringLiteral("1"));
        QuietWindow& window = shown.window;
        // Every H comes before the view moves.
        const ViewWindow start = shown.view();
        press(shown.graph(), keys);
        QCOMPARE(window.audio_on(), on);
        const std::vector<quadrix::TraceCurve> curves = window.trace_curves();
        const ViewWindow& view = shown.view();
        QStringList heard;
        for (const Sound& sound : window.sounds) {
            if (sound.empty()) {
                heard << QStringLiteral("stop");
                continue;
            }
            if (sound.frames() == std::size_t(std::lround(quadrix::STEP_SOUND_SECONDS *
                                                          quadrix::AUDIO_SAMPLE_RATE))) {
                heard << QStringLiteral("step");
                continue;
            }
            // A sweep is that of one curve in the view.
            QString which = QStringLiteral("an unknown sweep");
            for (const quadrix::TraceCurve& curve : curves) {
                if (sound == quadrix::sweep_sound(curve, start))
                    which = QStringLiteral("sweep ") + QString::fromStdString(curve.key);
            }
            heard << which;
        }
        QCOMPARE(heard, played);
        // A step plays the place the trace has reached.
        if (!played.isEmpty() && played.back() == QStringLiteral("step")) {
            const quadrix::TraceReading reading = window.state().trace.read(curves, view);
            QCOMPARE(window.sounds.back(), quadrix::step_sound(reading, view));
        }
        QVERIFY(window.status_line->text() != QLatin1String(quadrix::NO_AUDIO_OUTPUT_TEXT));
    }

    void without_an_output_the_status_line_says_so_once() {
        GraphWindow shown;
        QuietWindow& window = shown.window;
        window.has_output = false;
        const QString no_output = QString::fromLatin1(quadrix::NO_AUDIO_OUTPUT_TEXT);
        press(shown.graph(), QStringLiteral("H"));
        QCOMPARE(window.status_line->text(), no_output);
        QVERIFY(!window.audio_on());
        // The status line moves on and is not told again; nothing plays, and the keys work.
        window.status_line->setText(QStringLiteral("something else"));
        press(shown.graph(), QStringLiteral("H T Right H"));
        QCOMPARE(window.status_line->text(), QStringLiteral("something else"));
        QVERIFY(!window.audio_on());
        QCOMPARE(window.sounds.size(), std::size_t(3));  // each H tried, the step did not
        QCOMPARE(shown.description(), QStringLiteral("f(x): x = 0.08, y = 0.00639318"));
        // An output that goes away while the sound is on ends it at the next step.
        window.has_output = true;
        press(shown.graph(), QStringLiteral("H"));
        QVERIFY(window.audio_on());
        window.has_output = false;
        press(shown.graph(), QStringLiteral("Right"));
        QVERIFY(!window.audio_on());
        QCOMPARE(window.status_line->text(), QStringLiteral("something else"));
    }

    void trace_follows_the_curves_shown() {
        // The traced curve goes: the trace goes back to f, where it was.
        GraphWindow shown(QStringLiteral("x^2"), QStringLiteral("1"));
        Quadrix& window = shown.window;
        press(shown.graph(), QStringLiteral("T Right Up"));
        QCOMPARE(window.state().trace.key(), std::string("g"));
        window.toggle_show_g();
        QCOMPARE(window.state().trace.key(), std::string("f"));
        QCOMPARE(shown.description(), QStringLiteral("f(x): x = 0.08, y = 0.0064"));
        // A drag moves the view under the trace; it stays on the canvas's left edge.
        window.start_pan(QPointF(shown.graph()->width() - 10, 10));
        window.do_pan(QPointF(10, 10));
        QVERIFY(shown.view().xmin > 0.08);
        QCOMPARE(window.state().trace.x(), shown.view().xmin);
    }
};

QTEST_MAIN(GraphKeysTest)
#include "graph_keys_test.moc"
