// SPDX-License-Identifier: GPL-3.0-or-later

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "app/bound_text.hpp"
#include "app/quadrix.hpp"
#include "expr/compiler.hpp"
#include "graph/graph_canvas.hpp"
#include "graph/view_window.hpp"
#include "results/area_text.hpp"
#include "results/banner_canvas.hpp"

using quadrix::BoundText;
using quadrix::Message;
using quadrix::Quadrix;
using quadrix::ViewWindow;

namespace {

// Drives the Quadrix main window as a Qt Test suite, working through its named child widgets. Each
// slot builds a fresh Session, usually waits in start() for the window's own first Graph Only,
// then types into fields, clicks buttons or presses keys. It then checks the app state, the
// results panel text, the banner formula, the status line, the clipboard, and the message boxes
// the Session's sink captured. Snapshot records everything a failed or harmless action must leave
// alone, and VERIFY_UNCHANGED compares a snapshot taken before the action with one taken after it.
// A slot ending in _data supplies rows to the slot of the same name, which reads them with QFETCH
// in column order.
const QString FRAME = QStringLiteral("Quadrix");
// Each title below names the message box that a particular action reports through; FRAME is the
// title for pipeline failures, Clear's aftermath and Copy's hint.
const QString SOLVE_TITLE = QStringLiteral("Quadrix \u2014 Solve for x");
const QString G_TITLE = QStringLiteral("Quadrix \u2014 g(x)");
const QString QUICK_TITLE = QStringLiteral("Quadrix Quick Math");
// Placeholder for an area line that has no value yet; the panel holds it twice until Calculate
// succeeds, once per area.
const QString NOT_CALCULATED = QStringLiteral("-  (click Calculate)");
// F_BANNER is the banner formula while only f counts; FG_BANNER appears once a compiled g is
// active.
const QString F_BANNER = QStringLiteral("[f(x)] dx   from b to a");
const QString FG_BANNER = QStringLiteral("[f(x) \u2212 g(x)] dx   from b to a");
// The Show g(x) button's text carries the check mark exactly while show_g_var is true.
const QString SHOW_G_ON = QStringLiteral("\u2713 Show g(x)");
const QString SHOW_G_OFF = QStringLiteral("Show g(x)");

// The 16-digit form a result is shown in.
QString sixteen(double value) {
    // "%.16g" keeps at most 16 significant digits and drops trailing zeros, so 2.0 prints as "2"
    // and pi as "3.141592653589793"; 64 bytes holds any double in this form, sign and exponent
    // included.
    char text[64];
    std::snprintf(text, sizeof text, "%.16g", value);
    return QString::fromLatin1(text);
}

// Turns the captured messages into the failure text of the message macros, one "kind [title] text"
// line per message; an empty list yields "no message" so a failed check still explains itself.
QString describe(const QList<Message>& messages) {
    QStringList lines;
    for (const Message& m : messages) {
        const char* kind = m.kind == Message::Kind::Error ? "error" : "information";
        lines << QStringLiteral("%1 [%2] %3").arg(QLatin1String(kind), m.title, m.text);
    }
    return lines.isEmpty() ? QStringLiteral("no message") : lines.join(QLatin1Char('\n'));
}

// The one message the handler showed, matched by kind and title. A text ending in ": " is a
// prefix that the failure's own message follows, an empty text stands for the failure's message
// alone, any other text must match whole.
bool one_message(const QList<Message>& messages, Message::Kind kind, const QString& title,
                 const QString& text) {
    // Exactly one message is required: none, or a matching one followed by a second, both fail.
    if (messages.size() != 1) return false;
    const Message& m = messages.front();
    if (m.kind != kind || m.title != title) return false;
    // Prefix mode also demands text beyond the prefix. For example, "Could not read g(x):
    // unexpected end" matches the text "Could not read g(x): ", but the bare prefix alone does
    // not; an empty text accepts any non-empty message.
    if (text.isEmpty() || text.endsWith(QLatin1String(": ")))
        return m.text.startsWith(text) && m.text.size() > text.size();
    // Any other text must equal the message text character for character.
    return m.text == text;
}

// Fails with the list of captured messages when any message box was shown.
#define VERIFY_NO_MESSAGE(messages) QVERIFY2((messages).isEmpty(), qPrintable(describe(messages)))

// The kind is given as a bare enumerator name (Error or Information); the macro prefixes it with
// Message::Kind::.
#define VERIFY_ONE_MESSAGE(messages, kind, title, text)                     \
    QVERIFY2(one_message((messages), Message::Kind::kind, (title), (text)), \
             qPrintable(describe(messages)))

// Compares all four bounds with a tolerance relative to b's value: 1e-12 times max(1, |y|). Near
// zero that is an absolute 1e-12; for a bound of 1000 it allows 1e-9.
bool same_view(const ViewWindow& a, const ViewWindow& b) {
    const auto near = [](double x, double y) {
        return std::abs(x - y) <= 1e-12 * std::max(1.0, std::abs(y));
    };
    return near(a.xmin, b.xmin) && near(a.xmax, b.xmax) && near(a.ymin, b.ymin) &&
           near(a.ymax, b.ymax);
}

// A window whose message boxes are captured, with its widgets found by name.
struct Session {
    // The window under test; messages receives every Message the window reports, in the order they
    // came.
    Quadrix window;
    QList<Message> messages;

    // The sink is installed before any event loop runs, so messages from the start-up pipeline are
    // caught as well; the lambda holds this, so it writes into this Session's own list.
    Session() {
        window.set_message_sink([this](const Message& m) { messages << m; });
        // A window that is never shown keeps the size given here.
        if (QWidget* graph = find<QWidget>("graph")) graph->setFixedSize(800, 400);
    }

    // Searches all descendants by object name; returns nullptr when no child has that name or the
    // child is of another type.
    template <typename T>
    T* find(const char* name) const {
        return window.findChild<T*>(QLatin1String(name));
    }

    // Every widget the tests drive exists.
    bool found() const {
        // The helpers below dereference what find returns without checking, so a test calls
        // found(), or start() which includes it, before driving anything.
        for (const char* name :
             {"ent_f", "ent_g", "ent_a", "ent_b", "quick_math", "approx_entry", "solve_x_entry"}) {
            if (!find<QLineEdit>(name)) return false;
        }
        for (const char* name : {"show_g_btn", "calculate_button", "graph_only_button",
                                 "clear_button", "approx_button", "copy_button", "get_y_button"}) {
            if (!find<QPushButton>(name)) return false;
        }
        for (const char* name : {"approx_var", "solve_f_var", "solve_g_var", "fg_b_var"}) {
            if (!find<BoundText>(name)) return false;
        }
        return find<QTextEdit>("right_text") && find<quadrix::BannerCanvas>("results_banner") &&
               find<QLabel>("status_line") && find<QCheckBox>("area_between_var") &&
               find<QCheckBox>("order_d1") && find<QWidget>("graph");
    }

    // Waits for the first Graph Only that the window runs by itself.
    bool start() {
        // qWaitFor keeps processing events until the condition holds or its default five-second
        // timeout passes; f gets a value once the window's first Graph Only has compiled it.
        return found() && QTest::qWaitFor([this] { return window.state().f.has_value(); });
    }

    QLineEdit* field(const char* name) const { return find<QLineEdit>(name); }
    // Sets the text without key events; the tests then trigger the action themselves by a click or
    // a Return key click.
    void type(const char* name, const QString& text) const { field(name)->setText(text); }
    void click(const char* button) const {
        // Clicks the centre of the named button.
        QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton);
    }
    // Clicks the check box on its indicator (a box that was never laid out is too narrow for
    // its text to lie under its centre); true when the box changed.
    bool tick(const char* name) const {
        // The indicator rectangle comes from the box's own style, so the click lands on the square
        // wherever that style draws it.
        QCheckBox* box = find<QCheckBox>(name);
        const bool was = box->isChecked();
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
        // Reports whether the state flipped, so QVERIFY(tick(...)) also checks that the click
        // reached the box.
        return box->isChecked() != was;
    }
    // Reads or writes a BoundText by name; tests use these for result fields and for the Area
    // tab's curve choices.
    QString value(const char* bound) const { return find<BoundText>(bound)->text(); }
    void set_value(const char* bound, const QString& text) const {
        find<BoundText>(bound)->set_text(text);
    }
    // The Area tab's calculator writes an A − B record whenever its two curves (at first f and
    // g) are active, and the banner then names A − B; aiming B at a hidden order keeps the
    // record away.
    void keep_area_between_away() const { set_value("fg_b_var", QStringLiteral("f'(x)")); }
    // The results panel, whose plain text the tests search for headings and blocks.
    QTextEdit* panel() const { return find<QTextEdit>("right_text"); }
    QString panel_text() const { return panel()->toPlainText(); }
    QString banner() const { return find<quadrix::BannerCanvas>("results_banner")->formula(); }
    QLabel* status() const { return find<QLabel>("status_line"); }
    QString show_g_text() const { return find<QPushButton>("show_g_btn")->text(); }
    // Renders the graph widget into an image so Snapshot can compare the drawing pixel by pixel.
    QImage graph_image() const { return find<QWidget>("graph")->grab().toImage(); }
};

// What a failed or a harmless action must leave as it was.
struct Snapshot {
    // Holds copies of the state fields and the shown outputs that a failed or harmless action must
    // keep.
    std::string expr, expr_g, f_text, g_text, a_text, b_text;
    bool show_g = false;
    double a = 0, b = 0;
    ViewWindow view;
    std::optional<double> area, abs_area;
    std::vector<quadrix::AnalysisPoint> points, points_g;
    std::vector<quadrix::CrossingPoint> intersections, touching;
    QString panel, banner;
    QImage graph;

    // Functions are recorded by their source text, or "(unset)", so recompiling the same text
    // counts as unchanged while gaining or losing f or g shows up; areas keep only their values.
    explicit Snapshot(const Session& s) {
        const quadrix::AppState& st = s.window.state();
        expr = st.expr;
        expr_g = st.expr_g;
        f_text = st.f ? st.f->text() : "(unset)";
        g_text = st.g ? st.g->text() : "(unset)";
        a_text = st.a_text;
        b_text = st.b_text;
        show_g = st.show_g_var;
        a = st.a;
        b = st.b;
        view = st.view;
        if (st.area) area = st.area->value;
        if (st.abs_area) abs_area = st.abs_area->value;
        points = st.points;
        points_g = st.points_g;
        intersections = st.intersections;
        touching = st.touching_points;
        panel = s.panel_text();
        banner = s.banner();
        graph = s.graph_image();
    }

    // The names of the parts that differ, empty when none does.
    QString differences(const Snapshot& o) const {
        // Every comparison is exact, doubles and image included, because an untouched state must
        // be bit for bit the same. The result lists changed parts such as "view, graph".
        QStringList d;
        const auto check = [&d](bool same, const char* name) {
            if (!same) d << QLatin1String(name);
        };
        check(expr == o.expr, "expr");
        check(expr_g == o.expr_g, "expr_g");
        check(f_text == o.f_text, "f");
        check(g_text == o.g_text, "g");
        check(a_text == o.a_text && b_text == o.b_text, "bound texts");
        check(show_g == o.show_g, "show_g_var");
        check(a == o.a && b == o.b, "a, b");
        check(view == o.view, "view");
        check(area == o.area && abs_area == o.abs_area, "areas");
        check(points == o.points && points_g == o.points_g, "points");
        check(intersections == o.intersections && touching == o.touching, "crossings");
        check(panel == o.panel, "results panel");
        check(banner == o.banner, "banner");
        check(graph == o.graph, "graph");
        return d.join(QStringLiteral(", "));
    }
};

// Takes a fresh Snapshot after the action and fails with the names of the changed parts;
// do/while(false) makes the macro a single statement.
#define VERIFY_UNCHANGED(before, session)                                \
    do {                                                                 \
        const QString changed = (before).differences(Snapshot(session)); \
        QVERIFY2(changed.isEmpty(), qPrintable("changed: " + changed));  \
    } while (false)

// Returns the first block whose text begins with start, or an invalid block when none does;
// callers check isValid before using it.
QTextBlock block_starting_with(const QTextEdit* view, const QString& start) {
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
        if (b.text().startsWith(start)) return b;
    }
    return {};
}

// A point of the viewport over the third character of `block`, scrolled into view.
QPoint inside(QTextEdit* view, const QTextBlock& block) {
    // The offset is min(2, length − 1) because a block's length counts its separator. An empty
    // block (length 1) gets offset 0; "ab" (length 3) gets 2, just past its last character.
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + std::min(2, block.length() - 1));
    // Moving the text cursor there and ensuring it is visible scrolls the block into the viewport
    // before its rectangle is read.
    view->setTextCursor(cursor);
    view->ensureCursorVisible();
    // cursorRect is in viewport coordinates, the same ones the mouse events on view->viewport()
    // use.
    const QRect at = view->cursorRect(cursor);
    // Two pixels right of the cursor's left edge, at its vertical centre, lies inside the
    // character that follows it.
    return QPoint(at.left() + 2, at.center().y());
}

// Reads the selection colour of one palette group; tests check Active and Inactive separately.
QColor highlight(const QTextEdit* view, QPalette::ColorGroup group) {
    return view->palette().color(group, QPalette::Highlight);
}

}  // namespace

// Each private slot is a test function run in declaration order, and each builds its own Session,
// so only the system clipboard is shared between tests.
class HandlersTest : public QObject {
    Q_OBJECT

  private slots:
    // --- Start-up --------------------------------------------------------------------------

    void first_graph_only_runs_after_start_up() {
        // Checks the state the window's own first Graph Only leaves: the default f and bounds, the
        // view and points, a Quick Math result, and a panel with no areas.
        Session s;
        QVERIFY(s.start());
        const quadrix::AppState& st = s.window.state();
        QCOMPARE(st.expr, std::string("[x]sin[x]"));
        // With f = x·sin(x), evaluating at 1 gives 1·sin 1, so the value must equal sin(1.0).
        QCOMPARE(st.f->eval(1.0).value, std::sin(1.0));
        QVERIFY(!st.g && !st.g_active());
        QCOMPARE(st.view, (ViewWindow{-4, 4, -4, 4}));
        QVERIFY(!st.area && !st.abs_area);
        QVERIFY(!st.points.empty());
        QCOMPARE(s.value("approx_var"), QStringLiteral("0.8660254037844386"));
        QCOMPARE(s.status()->text(), QStringLiteral("Quick Math approximation complete."));
        // Graph Only computes no areas, so both area lines hold the placeholder and there is no
        // Bounds block.
        QCOMPARE(s.panel_text().count(NOT_CALCULATED), 2);
        QVERIFY(!s.panel_text().contains(QStringLiteral("Bounds:")));
        QCOMPARE(s.banner(), F_BANNER);
        VERIFY_NO_MESSAGE(s.messages);
    }

    // Before any pipeline has compiled f a toggle neither compiles g nor fills the panel.
    void toggles_before_the_first_pipeline_stay_quiet() {
        // found() is used instead of start(), so every action here happens before the start-up
        // Graph Only has compiled f.
        Session s;
        QVERIFY(s.found());
        s.type("ent_g", QStringLiteral("sin("));
        s.click("show_g_btn");
        // Each tick must flip its box; the state flags below confirm the toggles were recorded
        // even though nothing was computed.
        QVERIFY(s.tick("area_between_var"));
        QVERIFY(s.tick("order_d1"));
        QVERIFY(!s.window.state().f);  // the start-up timer has not fired
        QVERIFY(s.window.state().show_g_var);
        QVERIFY(s.window.state().area_between_var);
        QVERIFY(s.window.state().order_vars.at("d1"));
        QCOMPARE(s.show_g_text(), SHOW_G_ON);
        VERIFY_NO_MESSAGE(s.messages);
        // Even the unreadable g text "sin(" produced no message, because no pipeline has run yet
        // to compile it.
        QVERIFY(s.panel_text().isEmpty());
    }

    // --- Calculate and Graph Only ----------------------------------------------------------

    void calculate_integrates_between_the_bounds_data() {
        // The defaults row checks x·sin(x) from 3π/2 to 5π/2. That integral splits at 2π into 1 −
        // 2π and 1 + 2π, which net to 2 and whose magnitudes sum to 4π. The second row puts a
        // above b: x² between 2 and 0 gives a signed −8/3 and an absolute 8/3.
        QTest::addColumn<QString>("f");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<double>("area");
        QTest::addColumn<double>("abs_area");
        QTest::newRow("defaults") << "[x]sin[x]"
                                  << "3pi/2"
                                  << "5pi/2" << 2.0 << 4 * std::numbers::pi;
        QTest::newRow("a above b") << "x^2"
                                   << "2"
                                   << "0" << -8.0 / 3 << 8.0 / 3;
    }

    void calculate_integrates_between_the_bounds() {
        QFETCH(QString, f);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(double, area);
        QFETCH(double, abs_area);
        Session s;
        QVERIFY(s.start());
        s.type("ent_f", f);
        s.type("ent_a", a);
        s.type("ent_b", b);
        s.click("calculate_button");
        VERIFY_NO_MESSAGE(s.messages);

        const quadrix::AppState& st = s.window.state();
        QVERIFY(st.area && st.abs_area);
        // The tolerance is relative (1e-9 of the expected value), and on failure the value is
        // printed with 16 digits.
        QVERIFY2(std::abs(st.area->value - area) <= 1e-9 * std::abs(area),
                 qPrintable(sixteen(st.area->value)));
        QVERIFY2(std::abs(st.abs_area->value - abs_area) <= 1e-9 * abs_area,
                 qPrintable(sixteen(st.abs_area->value)));
        // The view must strictly contain both bounds, whichever of a and b is larger.
        const double lo = std::min(st.a, st.b);
        const double hi = std::max(st.a, st.b);
        QVERIFY(st.view.xmin < lo && st.view.xmax > hi);
        const QWidget* graph = s.find<QWidget>("graph");
        // fit_bounds is given no g and the graph's fixed 800×400 size from Session, so the
        // window's view must match that fit up to same_view's tolerance.
        const ViewWindow fitted =
            quadrix::fit_bounds(*st.f, nullptr, st.a, st.b, graph->width(), graph->height());
        QVERIFY(same_view(st.view, fitted));

        const QString text = s.panel_text();
        // The panel opens with the signed and then the absolute area, each in format_area's form,
        // one value per line.
        QVERIFY2(text.startsWith(QStringLiteral("Signed area:\n") +
                                 QString::fromStdString(quadrix::format_area(*st.area)) +
                                 QStringLiteral("\nAbsolute area:\n") +
                                 QString::fromStdString(quadrix::format_area(*st.abs_area)) +
                                 QStringLiteral("\n")),
                 qPrintable(text.left(120)));
        // The Bounds block echoes the bound texts as typed, such as "3pi/2", not their parsed
        // numbers.
        QVERIFY(text.contains(QStringLiteral("Bounds:\na = ") + a + QStringLiteral("\nb = ") + b +
                              QStringLiteral("\n")));
        QCOMPARE(s.banner(), F_BANNER);
    }

    // The Bounds block shows the texts the areas were computed from, not later edits.
    void bounds_block_keeps_the_texts_calculate_read() {
        // Calculate runs with the default bounds; the later edits to a and b are never calculated.
        Session s;
        QVERIFY(s.start());
        s.click("calculate_button");
        s.type("ent_a", QStringLiteral("1"));
        s.type("ent_b", QStringLiteral("2"));
        // Text appended by hand must vanish, which shows the tick rebuilt the panel rather than
        // leaving it as it was.
        s.panel()->append(QStringLiteral("typed"));  // gone once the panel is rebuilt
        QVERIFY(s.tick("area_between_var"));
        VERIFY_NO_MESSAGE(s.messages);
        const QString text = s.panel_text();
        QVERIFY(!text.contains(QStringLiteral("typed")));
        // After the rebuild, the Bounds block still shows the texts the last Calculate read.
        QVERIFY2(text.contains(QStringLiteral("Bounds:\na = 3pi/2\nb = 5pi/2\n")),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("a = 1")));
    }

    void graph_only_reads_blank_bounds_as_minus_5_and_5() {
        Session s;
        QVERIFY(s.start());
        s.type("ent_f", QStringLiteral("x^2"));
        s.type("ent_a", QStringLiteral("2"));
        s.type("ent_b", QStringLiteral("0"));
        // The first Calculate leaves an area behind, so the later Graph Only must be the step that
        // clears it.
        s.click("calculate_button");
        QVERIFY(s.window.state().area);

        // One bound is empty and the other only whitespace; Graph Only reads both as blank.
        s.type("ent_a", QString());
        s.type("ent_b", QStringLiteral("  "));
        s.click("graph_only_button");
        VERIFY_NO_MESSAGE(s.messages);
        const quadrix::AppState& st = s.window.state();
        QCOMPARE(st.a, -5.0);
        QCOMPARE(st.b, 5.0);
        // Although the bounds become −5 and 5, the view stays at −4…4 instead of being fitted to
        // them.
        QCOMPARE(st.view, (ViewWindow{-4, 4, -4, 4}));
        QVERIFY(!st.area && !st.abs_area);
        QCOMPARE(s.panel_text().count(NOT_CALCULATED), 2);
        QVERIFY(!s.panel_text().contains(QStringLiteral("Bounds:")));
    }

    // An input that does not read leaves the last good result whole: the new f and g are not
    // taken either.
    void failed_pipeline_changes_nothing_data() {
        // Blank bounds fail only on Calculate (Graph Only reads them as −5 and 5), so the Graph
        // Only rows use an unreadable f or a instead.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("f");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("Calculate, blank a") << "calculate_button"
                                            << "x^2"
                                            << ""
                                            << "1";
        QTest::newRow("Calculate, blank b") << "calculate_button"
                                            << "x^2"
                                            << "-1"
                                            << "  ";
        QTest::newRow("Calculate, f unreadable") << "calculate_button"
                                                 << "sin("
                                                 << "0"
                                                 << "1";
        QTest::newRow("Graph Only, f unreadable") << "graph_only_button"
                                                  << "sin("
                                                  << "0"
                                                  << "1";
        QTest::newRow("Graph Only, a unreadable") << "graph_only_button"
                                                  << "x^2"
                                                  << "2+"
                                                  << "1";
    }

    void failed_pipeline_changes_nothing() {
        QFETCH(QString, button);
        QFETCH(QString, f);
        QFETCH(QString, a);
        QFETCH(QString, b);
        Session s;
        QVERIFY(s.start());
        // Before the failing action, g is active, crossings exist and an area is set, so the
        // snapshot covers all of them.
        s.type("ent_g", QStringLiteral("cos(x)"));
        s.click("show_g_btn");
        s.click("calculate_button");
        VERIFY_NO_MESSAGE(s.messages);
        QVERIFY(s.window.state().g_active() && s.window.state().area);
        const Snapshot before(s);

        s.type("ent_f", f);
        // The g field now says "x", but after the failure g must still be the earlier cos(x).
        s.type("ent_g", QStringLiteral("x"));
        s.type("ent_a", a);
        s.type("ent_b", b);
        s.click(button.toLatin1().constData());
        // Exactly one error titled FRAME, with any non-empty text, must be the only report.
        VERIFY_ONE_MESSAGE(s.messages, Error, FRAME, QString());
        VERIFY_UNCHANGED(before, s);
    }

    // A g(x) that does not compile reports itself, switches "Show g(x)" off and the pipeline
    // goes on without g.
    void broken_g_does_not_stop_calculate() {
        // Aiming the Area tab's B at a hidden order keeps the banner at F_BANNER instead of naming
        // A − B.
        Session s;
        QVERIFY(s.start());
        s.keep_area_between_away();
        // g first compiles as "x" so Show g(x) is on; only then is the field broken.
        s.type("ent_g", QStringLiteral("x"));
        s.click("show_g_btn");
        QVERIFY(s.window.state().g_active());
        s.type("ent_g", QStringLiteral("sin("));
        s.type("ent_f", QStringLiteral("x^2"));
        s.click("calculate_button");
        // The g message starts with "Could not read g(x): " followed by the compiler's own text.
        VERIFY_ONE_MESSAGE(s.messages, Error, G_TITLE, QStringLiteral("Could not read g(x): "));
        const quadrix::AppState& st = s.window.state();
        QVERIFY(!st.g && !st.show_g_var);
        QCOMPARE(s.show_g_text(), SHOW_G_OFF);
        QCOMPARE(st.expr, std::string("x^2"));
        // The pipeline still adopted the new f and integrated it, while every g result stayed
        // empty.
        QVERIFY(st.area && st.intersections.empty() && st.points_g.empty());
        QVERIFY(!s.panel_text().contains(QStringLiteral("g(x) entered:")));
        QCOMPARE(s.banner(), F_BANNER);
    }

    void calculate_with_g_lists_g_and_the_crossings() {
        Session s;
        QVERIFY(s.start());
        s.keep_area_between_away();
        s.type("ent_g", QStringLiteral("cos(x)"));
        s.click("show_g_btn");
        s.click("calculate_button");
        VERIFY_NO_MESSAGE(s.messages);
        const quadrix::AppState& st = s.window.state();
        // last_ab_source stays empty because B points at a hidden order, so no A − B record was
        // written.
        QVERIFY(st.g_active() && !st.last_ab_source);
        QVERIFY(!st.intersections.empty());

        const QString text = s.panel_text();
        // The expected headings take their counts from the state, so the panel must report exactly
        // as many points as were found.
        const auto count_of = [&st](const char* kind) {
            return std::count_if(st.points_g.begin(), st.points_g.end(),
                                 [kind](const auto& p) { return p.kind == kind; });
        };
        const QStringList expected = {
            QStringLiteral("g(x) entered:\ncos(x)\n"),
            QStringLiteral("g(x): y = 0 points (%1 found):").arg(count_of("y = 0")),
            QStringLiteral("g(x): slope = 0 points (%1 found):").arg(count_of("slope = 0")),
            QStringLiteral("f \u2229 g intersections (%1 found):").arg(st.intersections.size()),
            QStringLiteral("f touching g, no crossing (%1 found):").arg(st.touching_points.size()),
        };
        for (const QString& part : expected)
            QVERIFY2(text.contains(part), qPrintable(part));
        QCOMPARE(s.banner(), FG_BANNER);

        // Switching g off drops its blocks at once.
        s.click("show_g_btn");
        VERIFY_NO_MESSAGE(s.messages);
        QVERIFY(!s.window.state().g_active());
        QVERIFY(!s.panel_text().contains(QStringLiteral("g(x) entered:")));
        QCOMPARE(s.banner(), F_BANNER);
    }

    // What a new user tries first: every special point in the fitted view, to 14 digits. The
    // values are closed forms (ln 3, 1/sqrt(3), multiples of pi).
    void calculate_finds_every_point_to_the_last_digits_data() {
        // The expected column packs points as "kind x y" joined by ';', f's points in order, then
        // "touch" points.
        QTest::addColumn<QString>("f");
        QTest::addColumn<QString>("g");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expected");  // "kind x y; ..." of f, then "touch x y; ..."
        const double pi = std::acos(-1.0);
        const double r3 = 1 / std::sqrt(3.0);
        const auto p = [](const char* kind, double x, double y) {
            return QStringLiteral("%1 %2 %3")
                .arg(QLatin1String(kind))
                .arg(x, 0, 'g', 17)
                .arg(y, 0, 'g', 17);
        };
        // The view -pi ... 3pi: sin's zeros at 0, pi and 2 pi, its four extrema.
        QTest::newRow("sin on 0 ... 2pi") << "sin(x)"
                                          << ""
                                          << "0"
                                          << "2pi"
                                          << "calculate_button"
                                          << QStringList{p("x = 0", 0, 0),
                                                         p("y = 0", 0, 0),
                                                         p("y = 0", pi, 0),
                                                         p("y = 0", 2 * pi, 0),
                                                         p("slope = 0", -pi / 2, -1),
                                                         p("slope = 0", pi / 2, 1),
                                                         p("slope = 0", 3 * pi / 2, -1),
                                                         p("slope = 0", 5 * pi / 2, 1)}
                                                 .join(';');
        // The extrema of x³ − x sit at ±1/√3. For example, f(−1/√3) = (1/√3)(1 − 1/3) = 2r3/3.
        QTest::newRow("x^3 - x on -10 ... 10") << "x^3-x"
                                               << ""
                                               << "-10"
                                               << "10"
                                               << "calculate_button"
                                               << QStringList{p("x = 0", 0, 0),
                                                              p("y = 0", -1, 0),
                                                              p("y = 0", 0, 0),
                                                              p("y = 0", 1, 0),
                                                              p("slope = 0", -r3, 2 * r3 / 3),
                                                              p("slope = 0", r3, -2 * r3 / 3)}
                                                      .join(';');
        // The slope of e^x − 3x is zero where e^x = 3, so x = ln 3 and y = 3 − 3·ln 3.
        QTest::newRow("e^x - 3x on -5 ... 5")
            << "e^x-3x"
            << ""
            << "-5"
            << "5"
            << "calculate_button"
            << QStringList{p("x = 0", 0, 1), p("y = 0", 0.6190612867359451122, 0),
                           p("y = 0", 1.512134551657842474, 0),
                           p("slope = 0", std::log(3.0), 3 - 3 * std::log(3.0))}
                   .join(';');
        // x³ − (3x − 2) = (x − 1)²(x + 2), so the curves touch without crossing at (1, 1); the
        // crossing at −2 is not part of this list.
        QTest::newRow("x^3 touches 3x - 2") << "x^3"
                                            << "3x-2"
                                            << "-3"
                                            << "3"
                                            << "calculate_button"
                                            << QStringList{p("x = 0", 0, 0), p("y = 0", 0, 0),
                                                           p("slope = 0", 0, 0), p("touch", 1, 1)}
                                                   .join(';');
        // x² − 1 gives zeros ±1, its minimum (0, −1) and the y-intercept (0, −1); Graph Only must
        // find the same points as Calculate.
        QTest::newRow("x^2 - 1, Graph Only") << "x^2-1"
                                             << ""
                                             << "-4"
                                             << "4"
                                             << "graph_only_button"
                                             << QStringList{p("x = 0", 0, -1), p("y = 0", -1, 0),
                                                            p("y = 0", 1, 0), p("slope = 0", 0, -1)}
                                                    .join(';');
    }

    void calculate_finds_every_point_to_the_last_digits() {
        QFETCH(QString, f);
        QFETCH(QString, g);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, button);
        QFETCH(QString, expected);
        Session s;
        QVERIFY(s.start());
        // Keeping the A − B record away keeps the curve choices from affecting this check.
        s.keep_area_between_away();
        s.type("ent_f", f);
        s.type("ent_a", a);
        s.type("ent_b", b);
        if (!g.isEmpty()) {
            s.type("ent_g", g);
            s.click("show_g_btn");
        }
        s.click(button.toLatin1().constData());
        VERIFY_NO_MESSAGE(s.messages);
        const quadrix::AppState& st = s.window.state();
        // found is built in the same order as expected: all of st.points, then all touching
        // points.
        std::vector<std::pair<QString, std::pair<double, double>>> found;
        for (const quadrix::AnalysisPoint& q : st.points)
            found.push_back({QString::fromStdString(q.kind), {q.x, q.y}});
        for (const quadrix::CrossingPoint& q : st.touching_points)
            found.push_back({QStringLiteral("touch"), {q.x, q.y}});
        const QStringList want = expected.split(';');
        // The counts are compared first, so indexing found inside the loop stays in range.
        QCOMPARE(found.size(), static_cast<std::size_t>(want.size()));
        for (qsizetype i = 0; i < want.size(); ++i) {
            const QStringList parts = want[i].split(' ');
            // x and y are the last two fields and the rest is the kind, because kinds such as
            // "slope = 0" contain spaces. For example, "slope = 0 1.09… −0.29…" splits into the
            // kind "slope = 0" and two numbers.
            const double x = parts[parts.size() - 2].toDouble();
            const double y = parts.back().toDouble();
            const QString kind = parts.mid(0, parts.size() - 2).join(' ');
            QCOMPARE(found[i].first, kind);
            const auto close = [](double got, double exact) {
                // The tolerance is relative: 1e-14 of |exact| for large values, and an absolute
                // 1e-14 when |exact| is below 1, as at the zeros.
                return std::fabs(got - exact) <= 1e-14 * std::max(1.0, std::fabs(exact));
            };
            QVERIFY2(close(found[i].second.first, x) && close(found[i].second.second, y),
                     qPrintable(QStringLiteral("%1: got %2, %3")
                                    .arg(want[i])
                                    .arg(found[i].second.first, 0, 'g', 17)
                                    .arg(found[i].second.second, 0, 'g', 17)));
        }
    }

    // --- Show g(x) -------------------------------------------------------------------------

    void show_g_compiles_what_it_can_data() {
        // A blank g leaves the button on but compiles nothing; an unreadable one switches the
        // button off and reports an error.
        QTest::addColumn<QString>("g");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("compiled");
        QTest::addColumn<QString>("message");  // empty: none
        QTest::newRow("blank") << "  " << true << false << QString();
        QTest::newRow("cos(x)") << "cos(x)" << true << true << QString();
        QTest::newRow("unreadable") << "sin(" << false << false << "Could not read g(x): ";
    }

    void show_g_compiles_what_it_can() {
        QFETCH(QString, g);
        QFETCH(bool, shown);
        QFETCH(bool, compiled);
        QFETCH(QString, message);
        Session s;
        QVERIFY(s.start());
        s.type("ent_g", g);
        s.click("show_g_btn");
        if (message.isEmpty()) {
            VERIFY_NO_MESSAGE(s.messages);
        } else {
            VERIFY_ONE_MESSAGE(s.messages, Error, G_TITLE, message);
        }
        const quadrix::AppState& st = s.window.state();
        QCOMPARE(st.show_g_var, shown);
        QCOMPARE(st.g.has_value(), compiled);
        QCOMPARE(s.show_g_text(), shown ? SHOW_G_ON : SHOW_G_OFF);
        // The banner and the "g(x) entered:" block follow whether g compiled, not whether the
        // button is on.
        QCOMPARE(s.banner(), compiled ? FG_BANNER : F_BANNER);
        QCOMPARE(s.panel_text().contains(QStringLiteral("g(x) entered:")), compiled);
    }

    // --- Quick math ------------------------------------------------------------------------

    void quick_math_shows_the_value_at_x_0_data() {
        // Quick Math evaluates at x = 0. "0.1+0.2" shows "0.3" because the 16-digit form rounds
        // away the last binary digits; a non-real power shows "nan" without a message; an
        // unreadable input shows "-".
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("message");  // empty: none
        QTest::newRow("x+2") << "x+2"
                             << "2" << QString();
        QTest::newRow("0.1+0.2") << "0.1+0.2"
                                 << "0.3" << QString();
        QTest::newRow("(-1)^0.5") << "(-1)^0.5"
                                  << "nan" << QString();
        QTest::newRow("unreadable") << "sin("
                                    << "-"
                                    << "Quick Math could not read that expression: ";
    }

    void quick_math_shows_the_value_at_x_0() {
        QFETCH(QString, input);
        QFETCH(QString, result);
        QFETCH(QString, message);
        Session s;
        QVERIFY(s.start());
        // The status is preset so the failure row can show that a failed Quick Math leaves it
        // alone.
        s.status()->setText(QStringLiteral("before"));
        s.type("quick_math", input);
        // Return in the quick_math field runs the approximation without any button.
        QTest::keyClick(s.field("quick_math"), Qt::Key_Return);
        QCOMPARE(s.value("approx_var"), result);
        // The approximation appears in both the bound value and the approx_entry field.
        QCOMPARE(s.field("approx_entry")->text(), result);
        if (message.isEmpty()) {
            VERIFY_NO_MESSAGE(s.messages);
            QCOMPARE(s.status()->text(), QStringLiteral("Quick Math approximation complete."));
        } else {
            VERIFY_ONE_MESSAGE(s.messages, Error, QUICK_TITLE, message);
            QCOMPARE(s.status()->text(), QStringLiteral("before"));
        }
    }

    void calculate_goes_on_without_quick_math() {
        Session s;
        QVERIFY(s.start());
        // An empty Quick Math field fails to read, but Calculate still reports that one error and
        // goes on to compute the areas.
        s.type("quick_math", QString());
        s.click("calculate_button");
        VERIFY_ONE_MESSAGE(s.messages, Error, QUICK_TITLE,
                           QStringLiteral("Quick Math could not read that expression: "));
        QCOMPARE(s.value("approx_var"), QStringLiteral("-"));
        const quadrix::AppState& st = s.window.state();
        QVERIFY(st.area && st.abs_area);
        QVERIFY(s.panel_text().startsWith(QStringLiteral("Signed area:\n") +
                                          QString::fromStdString(quadrix::format_area(*st.area))));
    }

    void copy_puts_the_result_on_the_clipboard_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");  // empty: none
        // With no result to copy, Copy shows an information hint, leaves the clipboard's "kept"
        // and leaves the status untouched.
        QTest::newRow("a result") << "0.1+0.2"
                                  << "0.3"
                                  << "Approximation copied to the clipboard." << QString();
        QTest::newRow("no result") << "sin("
                                   << "kept"
                                   << "before"
                                   << "Calculate a Quick Math approximation first.";
    }

    void copy_puts_the_result_on_the_clipboard() {
        QFETCH(QString, input);
        QFETCH(QString, clipboard);
        QFETCH(QString, status);
        QFETCH(QString, message);
        Session s;
        QVERIFY(s.start());
        s.type("quick_math", input);
        s.click("approx_button");
        // Messages from the approximation itself are dropped so that only Copy's own message is
        // counted.
        s.messages.clear();
        // The clipboard and status are preset to known values so the failure row can prove that
        // neither changed.
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        s.status()->setText(QStringLiteral("before"));

        s.click("copy_button");
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        QCOMPARE(s.status()->text(), status);
        if (message.isEmpty()) {
            VERIFY_NO_MESSAGE(s.messages);
        } else {
            VERIFY_ONE_MESSAGE(s.messages, Information, FRAME, message);
        }
    }

    // --- Solve for x -----------------------------------------------------------------------

    void solve_for_x_evaluates_f_and_g_data() {
        QTest::addColumn<QString>("f");
        QTest::addColumn<QString>("g");
        QTest::addColumn<bool>("show_g");
        QTest::addColumn<QString>("x");
        QTest::addColumn<bool>("enter");  // Enter in the x field instead of "Get y"
        QTest::addColumn<QString>("f_result");
        QTest::addColumn<QString>("g_result");
        // kind is stored as an int so that −1 can mean no message, alongside the Message::Kind
        // values.
        QTest::addColumn<int>("kind");  // -1: no message, else a Message::Kind
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("status");
        const int none = -1;
        const int info = int(Message::Kind::Information);
        const int error = int(Message::Kind::Error);
        const QString inactive = QStringLiteral("(g(x) not active)");
        const QString before = QStringLiteral("before");
        // A blank x only hints and keeps the old results; an unreadable x or a blank f replaces
        // both with "-".
        QTest::newRow("blank x") << "x"
                                 << "" << false << "  " << false << "old f"
                                 << "old g" << info << "Enter an x value first." << before;
        QTest::newRow("unreadable x") << "x"
                                      << "" << false << "2+" << false << "-"
                                      << "-" << error << "Could not read x: " << before;
        QTest::newRow("blank f") << " "
                                 << "" << false << "1" << false << "-"
                                 << "-" << info << "Enter f(x) first." << before;
        // x^0.5 at −1 shows "undefined" with no message, unlike 1/x at 0, which fails to evaluate
        // and leaves g's old text.
        QTest::newRow("sqrt of -1") << "x^0.5"
                                    << "" << false << "-1" << true << "undefined" << inactive
                                    << none << QString() << "Solved for x = -1.";
        QTest::newRow("1/x at 0") << "1/x"
                                  << "" << false << "0" << false << "-"
                                  << "old g" << error << "Could not evaluate f(x): " << before;
        // A g that is typed but not shown counts as inactive; once shown, x + 1 at 2 gives 3.
        QTest::newRow("g not shown") << "x^2"
                                     << "x+1" << false << "2" << false << "4" << inactive << none
                                     << QString() << "Solved for x = 2.";
        QTest::newRow("g shown") << "x^2"
                                 << "x+1" << true << "2" << true << "4"
                                 << "3" << none << QString() << "Solved for x = 2.";
        // g failing at x gives "-" for g and no message, while f's result stands.
        QTest::newRow("g fails at x") << "x"
                                      << "1/x" << true << "0" << false << "0"
                                      << "-" << none << QString() << "Solved for x = 0.";
        // The f result keeps all 16 digits, but the status shortens x to "3.14159".
        QTest::newRow("x = pi") << "x"
                                << "" << false << "pi" << false << "3.141592653589793" << inactive
                                << none << QString() << "Solved for x = 3.14159.";
    }

    // Solve for x compiles afresh from the fields and touches nothing but its results.
    void solve_for_x_evaluates_f_and_g() {
        QFETCH(QString, f);
        QFETCH(QString, g);
        QFETCH(bool, show_g);
        QFETCH(QString, x);
        QFETCH(bool, enter);
        QFETCH(QString, f_result);
        QFETCH(QString, g_result);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, status);
        Session s;
        QVERIFY(s.start());
        s.type("ent_g", g);
        // Show g(x) is clicked before f is typed, so Solve for x must compile f from the field
        // rather than use the state's f.
        if (show_g) s.click("show_g_btn");
        VERIFY_NO_MESSAGE(s.messages);
        s.type("ent_f", f);
        s.set_value("solve_f_var", QStringLiteral("old f"));
        s.set_value("solve_g_var", QStringLiteral("old g"));
        s.status()->setText(QStringLiteral("before"));
        // The snapshot is taken after the old values and status are set; it excludes the solve
        // fields, which are checked one by one below.
        const Snapshot before(s);

        s.type("solve_x_entry", x);
        if (enter) {
            QTest::keyClick(s.field("solve_x_entry"), Qt::Key_Return);
        } else {
            s.click("get_y_button");
        }
        QCOMPARE(s.value("solve_f_var"), f_result);
        QCOMPARE(s.value("solve_g_var"), g_result);
        QCOMPARE(s.status()->text(), status);
        if (kind == -1) {
            VERIFY_NO_MESSAGE(s.messages);
        } else {
            // The kind is only known at run time, so one_message is called directly instead of
            // through VERIFY_ONE_MESSAGE.
            QVERIFY2(
                one_message(s.messages, static_cast<Message::Kind>(kind), SOLVE_TITLE, message),
                qPrintable(describe(s.messages)));
        }
        // Whatever the outcome, the app state, panel, banner and graph must stay as they were.
        VERIFY_UNCHANGED(before, s);
    }

    // --- Clear -----------------------------------------------------------------------------

    void clear_empties_the_four_fields_only() {
        Session s;
        QVERIFY(s.start());
        s.click("calculate_button");
        s.type("solve_x_entry", QStringLiteral("1"));
        const Snapshot before(s);

        s.click("clear_button");
        for (const char* name : {"ent_f", "ent_g", "ent_a", "ent_b"})
            QVERIFY2(s.field(name)->text().isEmpty(), name);
        // Quick Math keeps its start-up text, and the x field keeps its value.
        QCOMPARE(s.field("quick_math")->text(), QStringLiteral("sqrt3/2"));
        QCOMPARE(s.field("solve_x_entry")->text(), QStringLiteral("1"));
        VERIFY_NO_MESSAGE(s.messages);
        VERIFY_UNCHANGED(before, s);

        // With all four fields empty, Calculate fails with one FRAME error and still changes
        // nothing.
        s.click("calculate_button");
        VERIFY_ONE_MESSAGE(s.messages, Error, FRAME, QString());
        VERIFY_UNCHANGED(before, s);
    }

    // --- Results panel ---------------------------------------------------------------------

    // A left press picks the selection colour by the list under the pointer: f's zeros pale
    // yellow, f's flat points pale green, everything else (g's lists too) pale blue.
    void press_sets_the_selection_colour_data() {
        // below counts blocks down from the matching line; −1 takes the empty block just above it,
        // and past_end presses 40 px right of the line's last character.
        QTest::addColumn<QString>("f");  // empty: the start-up x*sin(x)
        QTest::addColumn<QString>("g");
        QTest::addColumn<QString>("line");   // the line starting so
        QTest::addColumn<int>("below");      // how many lines below it to press (-1: above)
        QTest::addColumn<bool>("past_end");  // right of the line's text, on its newline
        QTest::addColumn<QString>("colour");
        QTest::newRow("f's zeros") << ""
                                   << ""
                                   << "y = 0 points" << 1 << false << "#fff4a8";
        QTest::newRow("f's zeros, head") << ""
                                         << ""
                                         << "y = 0 points" << 0 << false << "#fff4a8";
        QTest::newRow("f's flat points") << ""
                                         << ""
                                         << "slope = 0 points" << 1 << false << "#c8ffc8";
        QTest::newRow("details") << ""
                                 << ""
                                 << "f(x) entered:" << 1 << false << "#99c2ff";
        QTest::newRow("g's zeros") << ""
                                   << "cos(x)"
                                   << "g(x): y = 0 points" << 1 << false << "#99c2ff";
        // A line's end belongs to that line, not to the one after it.
        QTest::newRow("past the zeros head") << ""
                                             << ""
                                             << "y = 0 points" << 0 << true << "#fff4a8";
        QTest::newRow("empty line above the zeros") << ""
                                                    << ""
                                                    << "y = 0 points" << -1 << true << "#99c2ff";
        QTest::newRow("empty line above the flat points")
            << ""
            << ""
            << "slope = 0 points" << -1 << true << "#99c2ff";
        // With f = x there are no flat points, so the heading is followed by an entry line that
        // the row names None; the heading's line end is green while that line is blue.
        QTest::newRow("past a flat head over None") << "x"
                                                    << ""
                                                    << "slope = 0 points" << 0 << true << "#c8ffc8";
        QTest::newRow("None under the flat head") << "x"
                                                  << ""
                                                  << "slope = 0 points" << 1 << false << "#99c2ff";
    }

    void press_sets_the_selection_colour() {
        QFETCH(QString, f);
        QFETCH(QString, g);
        QFETCH(QString, line);
        QFETCH(int, below);
        QFETCH(bool, past_end);
        QFETCH(QString, colour);
        Session s;
        // The window is shown and exposed so the panel has real geometry for the mouse press.
        s.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window));
        QVERIFY(s.start());
        if (!f.isEmpty()) {
            s.type("ent_f", f);
            s.click("graph_only_button");
        }
        if (!g.isEmpty()) {
            s.type("ent_g", g);
            s.click("show_g_btn");
        }
        QTextEdit* view = s.panel();
        QTextBlock block = block_starting_with(view, line);
        for (int i = 0; i < below && block.isValid(); ++i)
            block = block.next();
        // A negative below steps to the block above; the check that follows demands that block be
        // empty and every other target be non-empty.
        if (below < 0) block = block.previous();
        QVERIFY2(block.isValid() && block.text().isEmpty() == (below < 0),
                 qPrintable(s.panel_text()));

        QPalette palette = view->palette();
        // Black in both groups matches none of the expected colours, so a press that picks no
        // colour fails the check.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::Highlight, Qt::black);
        view->setPalette(palette);
        QPoint at = inside(view, block);
        if (past_end) {
            QTextCursor end(block);
            // length − 1 is the position just before the block separator, so the point lies right
            // of the line's own text, still on that line.
            end.setPosition(block.position() + block.length() - 1);
            at = QPoint(view->cursorRect(end).right() + 40, at.y());
        }
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
        // The press must set the colour in both the Active and the Inactive group.
        QCOMPARE(highlight(view, QPalette::Active), QColor(colour));
        QCOMPARE(highlight(view, QPalette::Inactive), QColor(colour));
    }

    // A rebuild gives the focused view its default selection colour back.
    void rebuild_resets_the_selection_colour() {
        Session s;
        s.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window));
        QVERIFY(s.start());
        QTextEdit* view = s.panel();
        // The first document turned only the focused colour pale; the other is still the
        // fields' selection blue it started with.
        QCOMPARE(highlight(view, QPalette::Active), QColor("#99c2ff"));
        // Start-up changed only the Active group; the Inactive one still holds its initial blue.
        QCOMPARE(highlight(view, QPalette::Inactive), QColor("#66b2ff"));
        // The block after the zeros heading is the first zero's line, which turns the selection
        // yellow.
        const QTextBlock zeros = block_starting_with(view, QStringLiteral("y = 0 points")).next();
        QVERIFY(zeros.isValid());
        const QPoint at = inside(view, zeros);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(highlight(view, QPalette::Active), QColor("#fff4a8"));

        // The tick rebuilds the panel, which resets only the Active colour; Inactive keeps the
        // yellow the press set in both groups.
        QVERIFY(s.tick("area_between_var"));
        QCOMPARE(highlight(view, QPalette::Active), QColor("#99c2ff"));
        QCOMPARE(highlight(view, QPalette::Inactive), QColor("#fff4a8"));
    }

    void ctrl_c_copies_exactly_the_selection_data() {
        // lines = 0 leaves the cursor collapsed, and Ctrl+C must then leave the clipboard and the
        // status alone.
        QTest::addColumn<QString>("from");  // the line the selection starts on
        QTest::addColumn<int>("lines");     // 0: no selection
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("status");
        QTest::newRow("one line") << "f(x) entered:" << 1 << "f(x) entered:"
                                  << "Copied selected text.";
        QTest::newRow("two lines") << "f(x) entered:" << 2 << "f(x) entered:\n[x]sin[x]"
                                   << "Copied selected text.";
        QTest::newRow("no selection") << "f(x) entered:" << 0 << "kept"
                                      << "before";
    }

    void ctrl_c_copies_exactly_the_selection() {
        QFETCH(QString, from);
        QFETCH(int, lines);
        QFETCH(QString, copied);
        QFETCH(QString, status);
        Session s;
        QVERIFY(s.start());
        QTextEdit* view = s.panel();
        const QTextBlock start = block_starting_with(view, from);
        QVERIFY(start.isValid());
        QTextCursor cursor(start);
        // The cursor moves down lines − 1 blocks and then to the end of the last one, so the
        // selection stops before the final newline. With 2 lines this gives "f(x)
        // entered:\n[x]sin[x]".
        for (int i = 1; i < lines; ++i)
            cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        if (lines > 0) cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        s.status()->setText(QStringLiteral("before"));

        // Ctrl+C goes to the text edit itself; the copied text must use '\n' between lines and add
        // nothing beyond the selection.
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
        QCOMPARE(s.status()->text(), status);
    }
};

// QTEST_MAIN creates the application object and runs every private slot; the moc include is
// required because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(HandlersTest)
#include "handlers_test.moc"
