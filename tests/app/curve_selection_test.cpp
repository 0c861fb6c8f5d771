// SPDX-License-Identifier: GPL-3.0-or-later

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/bound_text.hpp"
#include "app/quadrix.hpp"
#include "expr/compiler.hpp"
#include "expr/evaluation_error.hpp"
#include "graph/graph_canvas.hpp"
#include "graph/legend_widget.hpp"
#include "results/banner_canvas.hpp"

using quadrix::BoundText;
using quadrix::Message;
using quadrix::Quadrix;

namespace {

const QString AB_TITLE = QStringLiteral("Quadrix \u2014 A/B area");
const QString PICKER_TITLE = QStringLiteral("Quadrix \u2014 Area Between Curves");
const QString FG_TITLE = QStringLiteral("Quadrix \u2014 Area between f & g");
const QString G_TITLE = QStringLiteral("Quadrix \u2014 g(x)");
const QString NONE = QStringLiteral("(none)");
const QString PICK_TWO = QStringLiteral("Pick two curves above to see where they connect.");
const QString ENTER_G_FIRST = QStringLiteral("Enter a g(x) expression first, then pick it here.");
const QString AB_BANNER = QStringLiteral("[A \u2212 B] dx   from b to a");
const QString FG_BANNER = QStringLiteral("[f(x) \u2212 g(x)] dx   from b to a");
const QString BOTH_FIRST =
    QStringLiteral("Enter and show both f(x) and g(x) first (tick \"Show g(x)\").");

// The Area tab holds the A/B calculator's lists, the last tab the picker's.
constexpr int CALCULATOR = 0;
constexpr int PICKER = 3;

// Builds the exact text of the Information message shown when the A/B calculator is given a curve
// that is not plotted. The label goes first, e.g. "g(x) isn't currently active -- …".
QString inactive(const QString& label) {
    return label + QStringLiteral(
                       " isn't currently active -- enter f(x)/g(x) as needed (\"Show g(x)\" "
                       "ticked), or show that derivative/integral order first.");
}

// 64 bytes is more than "%.16g" of any double needs: sign, sixteen digits, point and exponent stay
// under 30 characters. std::snprintf would truncate rather than overrun if it did not fit.
QString printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return QString::fromLatin1(text);
}
// Sixteen significant digits is the form that result fields and filled bound fields are compared
// against. For example, 10/3 prints as 3.333333333333333.
QString sixteen(double value) {
    return printed("%.16g", value);
}
QString six(double value) {
    return printed("%.6g", value);
}

// The tolerance is relative, with a floor of 1. For expected 10/3 the allowed gap is about
// 3.3e-12. For an expected value of 0, or any value smaller than 1 in size, it is an absolute
// 1e-12. Callers pass 1e-9 where the value comes from root finding or quadrature.
bool close_to(double value, double expected, double tolerance = 1e-12) {
    return std::abs(value - expected) <= tolerance * std::max(1.0, std::abs(expected));
}

// A result field that must show `expected` in the 16-digit form, to within quadrature error.
bool shows(const QString& text, double expected) {
    // All three checks must hold. The text must parse, and it must be exactly the "%.16g"
    // rendering of the number it parses to, so "3.3333" or a trailing space fails even when close.
    // It must also lie within close_to's default tolerance.
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && text == sixteen(value) && close_to(value, expected);
}

// On failure this prints the shown text next to the expected value in the same 16-digit form, so
// the two can be compared by eye.
#define VERIFY_SHOWS(text, expected)    \
    QVERIFY2(shows((text), (expected)), \
             qPrintable(QStringLiteral("shows %1, expected %2").arg(text, sixteen(expected))))

// Renders every captured message as "kind [title] text", one per line, so a failing check shows
// what the window reported. An empty list reads "no message".
QString describe(const QList<Message>& messages) {
    QStringList lines;
    for (const Message& m : messages) {
        const char* kind = m.kind == Message::Kind::Error ? "error" : "information";
        lines << QStringLiteral("%1 [%2] %3").arg(QLatin1String(kind), m.title, m.text);
    }
    return lines.isEmpty() ? QStringLiteral("no message") : lines.join(QLatin1Char('\n'));
}

// Kind, title and text must all match exactly; there is no partial or prefix match.
bool is_message(const Message& m, Message::Kind kind, const QString& title, const QString& text) {
    return m.kind == kind && m.title == title && m.text == text;
}

// Prints the captured messages when any exist, so an unexpected box is named in the failure.
#define VERIFY_NO_MESSAGE(messages) QVERIFY2((messages).isEmpty(), qPrintable(describe(messages)))

// Requires exactly one captured message, so a second message fails even when the first matches.
// The kind argument is a bare enumerator name pasted after Message::Kind::, e.g. Information or
// Error.
#define VERIFY_ONE_MESSAGE(messages, kind, title, text)                                \
    QVERIFY2((messages).size() == 1 &&                                                 \
                 is_message((messages).front(), Message::Kind::kind, (title), (text)), \
             qPrintable(describe(messages)))

// An unset side gives an empty string, so picked() reads "/" with nothing picked and "/f" with
// only B set.
QString key_text(const std::optional<std::string>& key) {
    return key ? QString::fromStdString(*key) : QString();
}

// A window whose message boxes are captured, with its widgets found by name.
struct Session {
    // The window is declared before messages, so both exist by the time the constructor body
    // installs the sink.
    Quadrix window;
    QList<Message> messages;

    Session() {
        // From here on, every Message the window raises is appended to this list instead of
        // opening a box. The lambda holds this, so the Session must stay where it was built.
        window.set_message_sink([this](const Message& m) { messages << m; });
        // A window that is never shown keeps the size given here.
        if (QWidget* graph = find<QWidget>("graph")) graph->setFixedSize(800, 400);
    }

    template <typename T>
    T* find(const char* name) const {
        // findChild searches all descendants by object name and returns null when nothing matches;
        // found() relies on that null.
        return window.findChild<T*>(QLatin1String(name));
    }

    QList<QComboBox*> combos(int tab) const {
        // Which list is side a depends on the order findChildren returns them: combo() takes index
        // 0 as a and index 1 as b.
        return window.graphs_notebook->widget(tab)->findChildren<QComboBox*>();
    }
    // The calculator's or the picker's list for side 'a' or 'b'.
    QComboBox* combo(int tab, char side) const { return combos(tab).at(side == 'a' ? 0 : 1); }

    // Every widget the tests drive exists, and the lists sit where the tests look for them.
    bool found() const {
        // Every lookup is checked for null here, so the later helpers can dereference find()
        // results without checks.
        for (const char* name : {"ent_f", "ent_g", "ent_a", "ent_b"}) {
            if (!find<QLineEdit>(name)) return false;
        }
        for (const char* name : {"show_g_btn", "calculate_button", "graph_only_button",
                                 "use_crossings_button", "clear_selection_button"}) {
            if (!find<QPushButton>(name)) return false;
        }
        for (const char* name :
             {"fg_a_var", "fg_b_var", "fg_area_var", "fg_abs_area_var", "pick_a_var", "pick_b_var",
              "area_between_selected_var", "area_between_abs_var", "picker_summary_var"}) {
            if (!find<BoundText>(name)) return false;
        }
        // Exactly two lists per tab are required, otherwise combo()'s at(1) could land on the
        // wrong list. The default picks are then checked: the calculator starts at f(x)/g(x), the
        // picker at "(none)".
        if (combos(CALCULATOR).size() != 2 || combos(PICKER).size() != 2) return false;
        return combo(CALCULATOR, 'a')->currentText() == QLatin1String("f(x)") &&
               combo(CALCULATOR, 'b')->currentText() == QLatin1String("g(x)") &&
               combo(PICKER, 'a')->currentText() == NONE && find<QRadioButton>("fg_direction_fg") &&
               find<QRadioButton>("fg_direction_gf") && find<QCheckBox>("area_between_var") &&
               find<QCheckBox>("order_d1") && find<QTextEdit>("right_text") &&
               find<quadrix::BannerCanvas>("results_banner") && find<QLabel>("status_line");
    }

    // Waits for the first Graph Only that the window runs by itself.
    bool start() {
        // qWaitFor processes events and polls until state().f holds a value, giving up after its
        // default five seconds. Because found() is checked first, a missing widget fails at once
        // without waiting.
        return found() && QTest::qWaitFor([this] { return window.state().f.has_value(); });
    }

    // Types the four fields, shows g when asked and runs a pipeline ("calculate_button" or
    // "graph_only_button").
    void run(const QString& f, const QString& g, bool show_g, const QString& a, const QString& b,
             const char* pipeline = "graph_only_button") {
        // setText only changes the field's text; nothing is read or computed until the pipeline
        // button is clicked below.
        type("ent_f", f);
        type("ent_g", g);
        type("ent_a", a);
        type("ent_b", b);
        // Each click on show_g_btn flips show_g_var, so the button is clicked only when the wanted
        // state differs from the current one.
        if (show_g != window.state().show_g_var) click("show_g_btn");
        click(pipeline);
    }

    void type(const char* name, const QString& text) const { find<QLineEdit>(name)->setText(text); }
    void click(const char* button) const {
        QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton);
    }
    // Clicks a check or radio button on its indicator (a button that was never laid out is too
    // narrow for its text to lie under its centre).
    void press_indicator(QAbstractButton* button, QStyle::SubElement indicator) const {
        // The option takes the button's own style state, so subElementRect gives the indicator
        // rectangle in the button's coordinates. The click lands at its centre.
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect at = button->style()->subElementRect(indicator, &option, button);
        QTest::mouseClick(button, Qt::LeftButton, {}, at.center());
    }
    // True when the box changed.
    bool tick(const char* name) const {
        QCheckBox* box = find<QCheckBox>(name);
        // The result is the change, not the new state, so QVERIFY(tick(...)) fails whenever the
        // click missed the indicator.
        const bool was = box->isChecked();
        press_indicator(box, QStyle::SE_CheckBoxIndicator);
        return box->isChecked() != was;
    }
    void direction(const char* name) const {
        press_indicator(find<QRadioButton>(name), QStyle::SE_RadioButtonIndicator);
    }
    // Chooses an entry of a drop-down list as the user does; false when it has no such entry.
    bool choose(int tab, char side, const QString& label) const {
        QComboBox* list = combo(tab, side);
        // findText matches the whole label exactly and gives -1 when the list has no such entry.
        const int index = list->findText(label);
        if (index < 0) return false;
        // setCurrentIndex does not emit activated, which Qt sends only on user interaction. The
        // signal is emitted by hand after the index is set, so the window's handlers see the new
        // index just as they would for a real choice.
        list->setCurrentIndex(index);
        emit list->activated(index);
        return true;
    }
    // A left click on the curve's entry in the legend; false when the legend has none.
    bool legend_click(const char* key) const {
        // Legend entries are named "legend_" plus the curve key, e.g. "legend_d1" for f'(x).
        auto* entry = window.legend_frame->findChild<QWidget*>(QStringLiteral("legend_") +
                                                               QLatin1String(key));
        if (!entry) return false;
        QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
        return true;
    }

    // The calculator set to B − A without running it.
    void state_direction_gf() {
        // Both the state string and the radio button are set, so the two agree, as after a real
        // choice of B − A.
        window.state().fg_direction_var = "gf";
        find<QRadioButton>("fg_direction_gf")->setChecked(true);
    }
    QString value(const char* bound) const { return find<BoundText>(bound)->text(); }
    void set_value(const char* bound, const QString& text) const {
        find<BoundText>(bound)->set_text(text);
    }
    QString field(const char* name) const { return find<QLineEdit>(name)->text(); }
    QString status() const { return find<QLabel>("status_line")->text(); }
    void set_status(const QString& text) const { find<QLabel>("status_line")->setText(text); }
    QString panel_head() const {
        // Only the first line of the details panel is returned, e.g. "Signed area (f(x) − g(x)):".
        return find<QTextEdit>("right_text")->toPlainText().section(QLatin1Char('\n'), 0, 0);
    }
    QString banner() const { return find<quadrix::BannerCanvas>("results_banner")->formula(); }
    // These are keys, not labels: A = g with B = f reads "g/f".
    QString picked() const {
        return key_text(window.state().select_a) + QLatin1Char('/') +
               key_text(window.state().select_b);
    }
};

}  // namespace

// Each private slot is one test and builds its own Session, so no window state carries from one
// test to the next. A slot ending in _data supplies the rows for the slot of the same name without
// that suffix.
class CurveSelectionTest : public QObject {
    Q_OBJECT

  private slots:
    // --- The selection ---------------------------------------------------------------------

    // Each click is one step of the cycle; the picker lists follow every step.
    void legend_clicks_cycle_through_the_selection() {
        Session s;
        QVERIFY(s.start());
        // With g shown and the first derivative ticked, three curves (f, g and f') are in the
        // legend to click.
        s.run("x^2-1", "x+1", true, "0", "2");
        QVERIFY(s.tick("order_d1"));
        struct Step {
            const char* click;
            const char* a;  // "" for none
            const char* b;
            QString a_label;
            QString b_label;
        };
        const QString f = QStringLiteral("f(x)");
        const QString g = QStringLiteral("g(x)");
        const QString d1 = QStringLiteral("f'(x)");
        // Traced: f sets A, and g fills B. d1, a third curve against a full pair, starts a new
        // pair with A = d1. f fills B, and f again (the current B) unsets B. g fills B, and d1
        // (the current A) unsets A, leaving g on B. Then f fills the empty A and B keeps g.
        const Step steps[] = {
            {"f", "f", "", f, NONE},    {"g", "f", "g", f, g},      // A then B
            {"d1", "d1", "", d1, NONE},                             // a third curve: new pair
            {"f", "d1", "f", d1, f},    {"f", "d1", "", d1, NONE},  // the current B: B unset
            {"g", "d1", "g", d1, g},    {"d1", "", "g", NONE, g},   // the current A: A unset
            {"f", "f", "g", f, g},                                  // A filled again, B kept
        };
        for (const Step& step : steps) {
            // Names the click and the expected keys in the failure text, since one loop covers
            // every step.
            const QByteArray where =
                QByteArray("after clicking ") + step.click + " towards " + step.a + "/" + step.b;
            QVERIFY2(s.legend_click(step.click), where.constData());
            QCOMPARE(s.picked(),
                     QString::fromLatin1(step.a) + QLatin1Char('/') + QString::fromLatin1(step.b));
            QCOMPARE(s.value("pick_a_var"), step.a_label);
            QCOMPARE(s.value("pick_b_var"), step.b_label);
            QCOMPARE(s.combo(PICKER, 'a')->currentText(), step.a_label);
            QCOMPARE(s.combo(PICKER, 'b')->currentText(), step.b_label);
            // A pair exists only when both expected key strings are non-empty.
            const bool pair = *step.a && *step.b;
            // With a full pair the signed area field holds a number instead of "-", and the
            // summary leaves the two-curve prompt.
            QCOMPARE(s.value("area_between_selected_var") != QLatin1String("-"), pair);
            QCOMPARE(s.value("picker_summary_var") != PICK_TWO, pair);
        }
        VERIFY_NO_MESSAGE(s.messages);
    }

    void same_curve_on_both_sides_has_no_area_data() {
        QTest::addColumn<QString>("label");
        // F(x), an integral that is not ticked, is checked alongside f to show the rule does not
        // depend on the curve.
        QTest::newRow("f") << "f(x)";
        QTest::newRow("an integral") << "F(x)";
    }

    void same_curve_on_both_sides_has_no_area() {
        QFETCH(QString, label);
        Session s;
        QVERIFY(s.start());
        s.run("x^2-1", "", false, "0", "2");
        QVERIFY(s.choose(PICKER, 'a', label));
        QVERIFY(s.choose(PICKER, 'b', label));
        QCOMPARE(s.value("pick_a_var"), label);
        QCOMPARE(s.value("pick_b_var"), label);
        // A curve minus itself gives exactly "0" in both fields, not a 16-digit quadrature result.
        QCOMPARE(s.value("area_between_selected_var"), QStringLiteral("0"));
        QCOMPARE(s.value("area_between_abs_var"), QStringLiteral("0"));
        VERIFY_NO_MESSAGE(s.messages);
    }

    // A full pair hands itself to the A/B calculator (A − B); its record, over the bounds in the
    // fields, replaces the picker's, which is over the bounds of the last pipeline. A calculator
    // that cannot read the fields leaves the picker's record.
    void picking_a_pair_writes_the_record_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("source");
        QTest::addColumn<double>("signed_area");
        // With a = "1" the calculator can read the fields, so its record over 1..2 wins: ∫(2+x−x²)
        // from 1 to 2 = 10/3 − 13/6 = 7/6. "2+" does not parse, so the picker's record over the
        // pipeline's 0..2 stays at 10/3.
        QTest::newRow("calculator's record") << "1"
                                             << "fg" << 7.0 / 6;
        QTest::newRow("picker's record") << "2+"
                                         << "picker" << 10.0 / 3;
    }

    void picking_a_pair_writes_the_record() {
        QFETCH(QString, a);
        QFETCH(QString, source);
        QFETCH(double, signed_area);
        Session s;
        QVERIFY(s.start());
        // g − f = 2 + x − x² is positive between its crossings at -1 and 2. f's minimum at 0 is
        // a grid point, where its slope is exactly 0: one slope = 0 point.
        s.run("x^2-1", "x+1", true, "0", "2");
        // The calculator is preset to B − A with a stale A name, and ent_a is changed after the
        // pipeline, so the test can see the pick overwrite all three.
        s.state_direction_gf();
        s.set_value("fg_a_var", QStringLiteral("F(x)"));
        s.type("ent_a", a);

        QVERIFY(s.choose(PICKER, 'a', QStringLiteral("g(x)")));
        // One side alone is not a pair, so the summary still shows the prompt.
        QCOMPARE(s.value("picker_summary_var"), PICK_TWO);
        QVERIFY(s.choose(PICKER, 'b', QStringLiteral("f(x)")));
        VERIFY_NO_MESSAGE(s.messages);
        QCOMPARE(s.picked(), QStringLiteral("g/f"));
        // The picker uses the pipeline's bounds 0..2: ∫(2+x−x²) = 4 + 2 − 8/3 = 10/3. Since g − f
        // ≥ 0 there, the absolute area equals the signed one.
        VERIFY_SHOWS(s.value("area_between_selected_var"), 10.0 / 3);
        VERIFY_SHOWS(s.value("area_between_abs_var"), 10.0 / 3);
        QCOMPARE(s.value("picker_summary_var"),
                 QStringLiteral("g(x) \u2229 f(x): 2 connection(s), 0 touching   |   g(x): 1 y=0, "
                                "0 slope=0   |   f(x): 2 y=0, 1 slope=0   (full lists in the "
                                "Details panel)"));
        // The pick carries its labels into the calculator and resets the direction to A − B, so
        // with A = g the signed value stays positive.
        QCOMPARE(s.value("fg_a_var"), QStringLiteral("g(x)"));
        QCOMPARE(s.value("fg_b_var"), QStringLiteral("f(x)"));
        QCOMPARE(s.window.state().fg_direction_var, std::string("fg"));
        QVERIFY(s.find<QRadioButton>("fg_direction_fg")->isChecked());

        const quadrix::AppState& st = s.window.state();
        QCOMPARE(QString::fromStdString(st.last_ab_source.value_or("")), source);
        QCOMPARE(st.last_ab_a_name, std::optional<std::string>("g(x)"));
        QCOMPARE(st.last_ab_b_name, std::optional<std::string>("f(x)"));
        // The record's signed and absolute values agree in both rows because g − f keeps its sign
        // on 0..2 and on 1..2.
        QVERIFY(st.last_ab_signed && close_to(st.last_ab_signed->value, signed_area));
        QVERIFY(st.last_ab_abs && close_to(st.last_ab_abs->value, signed_area));
        QCOMPARE(s.panel_head(), QStringLiteral("Signed area (g(x) \u2212 f(x)):"));
        QCOMPARE(s.banner(), AB_BANNER);
    }

    // Choosing g while it has no text is refused and the list shows the side's pick again.
    void picking_g_without_text_is_refused_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<char>("side");
        QTest::addColumn<QString>("previous");  // picked on that side first; empty: none
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");  // what the list shows afterwards
        // In the picker A row, f(x) is picked first, so after the refusal the list shows f(x)
        // again. The calculator's B starts at g(x), as found() checks, and still shows it.
        QTest::newRow("picker A") << PICKER << 'a' << "f(x)" << PICKER_TITLE << "f(x)";
        QTest::newRow("picker B") << PICKER << 'b' << QString() << PICKER_TITLE << NONE;
        QTest::newRow("calculator B") << CALCULATOR << 'b' << QString() << AB_TITLE << "g(x)";
    }

    void picking_g_without_text_is_refused() {
        QFETCH(int, tab);
        QFETCH(char, side);
        QFETCH(QString, previous);
        QFETCH(QString, title);
        QFETCH(QString, shown);
        Session s;
        QVERIFY(s.start());
        if (!previous.isEmpty()) QVERIFY(s.choose(tab, side, previous));
        const QString before = s.picked();
        // These are seeded with "old" so the calculator row can show that the refusal resets both
        // fields to "-".
        s.set_value("fg_area_var", QStringLiteral("old"));
        s.set_value("fg_abs_area_var", QStringLiteral("old"));

        // Two spaces count as no g text.
        s.type("ent_g", QStringLiteral("  "));
        QVERIFY(s.choose(tab, side, QStringLiteral("g(x)")));
        VERIFY_ONE_MESSAGE(s.messages, Information, title, ENTER_G_FIRST);
        QCOMPARE(s.combo(tab, side)->currentText(), shown);
        QCOMPARE(s.picked(), before);
        // The refusal leaves g switched off.
        QVERIFY(!s.window.state().show_g_var);
        if (tab == CALCULATOR) {
            QCOMPARE(s.value("fg_area_var"), QStringLiteral("-"));
            QCOMPARE(s.value("fg_abs_area_var"), QStringLiteral("-"));
        } else {
            QCOMPARE(s.value(side == 'a' ? "pick_a_var" : "pick_b_var"), shown);
        }
    }

    void picking_g_with_text_shows_it_data() {
        QTest::addColumn<int>("tab");
        QTest::newRow("picker") << PICKER;
        QTest::newRow("calculator") << CALCULATOR;
    }

    void picking_g_with_text_shows_it() {
        QFETCH(int, tab);
        Session s;
        QVERIFY(s.start());
        // g has text but is hidden, so it is not active before the pick.
        s.run("x^2-1", "x+1", false, "0", "2");
        QVERIFY(!s.window.state().g_active());

        QVERIFY(s.choose(tab, 'b', QStringLiteral("g(x)")));
        VERIFY_NO_MESSAGE(s.messages);
        const quadrix::AppState& st = s.window.state();
        QVERIFY(st.show_g_var && st.g_active());
        QCOMPARE(s.find<QPushButton>("show_g_btn")->text(), QStringLiteral("\u2713 Show g(x)"));
        // Showing g runs the crossing search: x² − 1 = x + 1 at x = -1 and x = 2.
        QCOMPARE(st.intersections.size(), std::size_t{2});
        QCOMPARE(key_text(st.select_b), QStringLiteral("g"));
        QVERIFY(s.window.legend_frame->findChild<QWidget*>(QStringLiteral("legend_g")));
    }

    // Either set of lists ticks the box of an order it names and plots the order.
    void picking_a_hidden_order_shows_it_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<char>("side");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("picker A") << PICKER << 'a' << "d2"
                                  << "f''(x)";
        QTest::newRow("picker B") << PICKER << 'b' << "i1"
                                  << "F(x)";
        QTest::newRow("calculator A") << CALCULATOR << 'a' << "d1"
                                      << "f'(x)";
        QTest::newRow("calculator B") << CALCULATOR << 'b' << "i3"
                                      << "F3(x)";
    }

    void picking_a_hidden_order_shows_it() {
        QFETCH(int, tab);
        QFETCH(char, side);
        QFETCH(QString, key);
        QFETCH(QString, label);
        Session s;
        QVERIFY(s.start());
        s.run("x^2-1", "x+1", true, "0", "2");
        const std::string k = key.toStdString();
        // at() throws for an unknown key, so a misspelt row fails instead of passing silently.
        QVERIFY(!s.window.state().order_vars.at(k));

        QVERIFY(s.choose(tab, side, label));
        VERIFY_NO_MESSAGE(s.messages);
        const quadrix::AppState& st = s.window.state();
        QVERIFY(st.order_vars.at(k));
        QVERIFY(s.window.order_checks.at(k)->isChecked());
        // The order must also have sampled points in the last series, not just a ticked box.
        QVERIFY(st.last_order_series);
        const auto samples = st.last_order_series->points(k);
        QVERIFY(samples && samples->size() > 0);
        QVERIFY(s.window.legend_frame->findChild<QWidget*>(QStringLiteral("legend_") + key));
        // A calculator pick also runs the calculator, so the area field gets a number.
        if (tab == CALCULATOR) QVERIFY(s.value("fg_area_var") != QLatin1String("-"));
    }

    // --- The A/B calculator ----------------------------------------------------------------

    void direction_turns_the_sign_only() {
        Session s;
        QVERIFY(s.start());
        s.run("x^2-1", "x+1", true, "0", "2", "calculate_button");
        const quadrix::AppState& st = s.window.state();

        s.direction("fg_direction_gf");
        VERIFY_NO_MESSAGE(s.messages);
        QCOMPARE(st.fg_direction_var, std::string("gf"));
        const QString gf_signed = s.value("fg_area_var");
        const QString gf_abs = s.value("fg_abs_area_var");
        // g − f over 0..2 gives 10/3, as in the picker test.
        VERIFY_SHOWS(gf_signed, 10.0 / 3);
        QCOMPARE(st.last_ab_a_name, std::optional<std::string>("g(x)"));
        QCOMPARE(st.last_ab_b_name, std::optional<std::string>("f(x)"));
        QCOMPARE(key_text(st.last_ab_a_key), QStringLiteral("g"));
        QCOMPARE(s.picked(), QStringLiteral("g/f"));
        QCOMPARE(s.status(), QStringLiteral("g(x) \u2212 f(x) area from 0 to 2 calculated."));

        s.direction("fg_direction_fg");
        VERIFY_NO_MESSAGE(s.messages);
        // B − A and A − B differ only by a leading minus on the same digits, and the absolute
        // field is left as it was.
        QCOMPARE(s.value("fg_area_var"), QStringLiteral("-") + gf_signed);
        QCOMPARE(s.value("fg_abs_area_var"), gf_abs);
        QCOMPARE(st.last_ab_a_name, std::optional<std::string>("f(x)"));
        QCOMPARE(st.last_ab_b_name, std::optional<std::string>("g(x)"));
        QCOMPARE(s.picked(), QStringLiteral("f/g"));
        QCOMPARE(s.status(), QStringLiteral("f(x) \u2212 g(x) area from 0 to 2 calculated."));
    }

    // The graph shows the markers of the pair just picked, and after a Calculate those of the
    // new curves, not the ones of the pair as it was before: drawing again changes nothing.
    void graph_shows_the_markers_of_the_current_pair() {
        Session s;
        QVERIFY(s.start());
        s.run("x^2-1", "x+1", true, "-3", "3", "calculate_button");
        // items() counts the graph's display list, and drawn_again() redraws before counting.
        // Equal counts show a redraw neither adds markers nor drops any.
        const auto items = [&s] { return s.window.graph->display_list().items().size(); };
        const auto drawn_again = [&s] {
            s.window.draw();
            return s.window.graph->display_list().items().size();
        };
        QVERIFY(s.legend_click("f"));
        QVERIFY(s.legend_click("g"));
        // x² − 1 and x + 1 meet at -1 and 2, both inside -3..3.
        QCOMPARE(s.window.state().picker_connections.size(), std::size_t(2));
        const std::size_t after_click = items();
        QCOMPARE(drawn_again(), after_click);

        s.run("x^3-x", "x/2", true, "-3", "3", "calculate_button");
        // x³ − x = x/2 at 0 and ±√1.5 ≈ ±1.2247, all three inside -3..3, so the connections follow
        // the new curves.
        QCOMPARE(s.window.state().picker_connections.size(), std::size_t(3));
        const std::size_t after_calculate = items();
        QCOMPARE(drawn_again(), after_calculate);
    }

    // The calculator reads the a field as it is now; the picker stays with the bounds that the
    // last Calculate read, even when a toggle recomputes it.
    void calculator_reads_the_fields_picker_the_stored_bounds() {
        Session s;
        QVERIFY(s.start());
        s.run("x^2-1", "x+1", true, "0", "2", "calculate_button");
        QVERIFY(s.legend_click("f"));
        QVERIFY(s.legend_click("g"));
        // a is changed after Calculate without running a pipeline.
        s.type("ent_a", QStringLiteral("1"));

        s.direction("fg_direction_fg");
        VERIFY_NO_MESSAGE(s.messages);
        // The calculator reads 1..2: ∫(x² − x − 2) = −7/6. The picker keeps 0..2: −10/3.
        VERIFY_SHOWS(s.value("fg_area_var"), -7.0 / 6);
        VERIFY_SHOWS(s.value("fg_abs_area_var"), 7.0 / 6);
        VERIFY_SHOWS(s.value("area_between_selected_var"), -10.0 / 3);
        QCOMPARE(s.status(), QStringLiteral("f(x) \u2212 g(x) area from 1 to 2 calculated."));

        // The toggle recomputes both, yet each keeps its own bounds.
        QVERIFY(s.tick("area_between_var"));
        VERIFY_SHOWS(s.value("fg_area_var"), -7.0 / 6);
        VERIFY_SHOWS(s.value("area_between_selected_var"), -10.0 / 3);
        VERIFY_SHOWS(s.value("area_between_abs_var"), 10.0 / 3);
        VERIFY_NO_MESSAGE(s.messages);
    }

    // An a field that does not read: the direction button reports it, a toggle only clears the
    // fields.
    void unreadable_bound_data() {
        QTest::addColumn<bool>("interactive");
        QTest::newRow("direction button") << true;
        QTest::newRow("toggle") << false;
    }

    void unreadable_bound() {
        QFETCH(bool, interactive);
        Session s;
        QVERIFY(s.start());
        s.run("x^2-1", "x+1", true, "0", "2", "calculate_button");
        QVERIFY(s.value("fg_area_var") != QLatin1String("-"));
        // "2+" cannot be read as a bound, and the status is preset so the test can show the
        // failure leaves it alone.
        s.type("ent_a", QStringLiteral("2+"));
        s.set_status(QStringLiteral("before"));

        if (interactive) {
            s.direction("fg_direction_gf");
        } else {
            QVERIFY(s.tick("area_between_var"));
        }
        QCOMPARE(s.value("fg_area_var"), QStringLiteral("-"));
        QCOMPARE(s.value("fg_abs_area_var"), QStringLiteral("-"));
        QCOMPARE(s.status(), QStringLiteral("before"));
        if (interactive) {
            QString failure;
            // The expected text is taken from parse_num's own error for the same input, so the
            // check follows the parser's wording.
            try {
                quadrix::parse_num("2+");
            } catch (const quadrix::EvaluationError& e) {
                failure = QString::fromUtf8(e.what());
            }
            QVERIFY(!failure.isEmpty());
            VERIFY_ONE_MESSAGE(s.messages, Error, AB_TITLE,
                               QStringLiteral("Could not read a/b: ") + failure);
        } else {
            VERIFY_NO_MESSAGE(s.messages);
        }
    }

    void inactive_curve_is_reported_data() {
        QTest::addColumn<bool>("started");  // false: before the first pipeline, f not compiled
        QTest::addColumn<QString>("g");
        QTest::addColumn<char>("side");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("messages");
        QTest::newRow("f not compiled yet") << false << QString() << 'a' << "f(x)" << 1;
        // g that does not compile reports itself, then is inactive.
        QTest::newRow("g does not compile") << true << "sin(" << 'b' << "g(x)" << 2;
    }

    void inactive_curve_is_reported() {
        QFETCH(bool, started);
        QFETCH(QString, g);
        QFETCH(char, side);
        QFETCH(QString, label);
        QFETCH(int, messages);
        Session s;
        // Without start() there is no wait for the first Graph Only, so f is not yet compiled when
        // the choice is made.
        QVERIFY(started ? s.start() : s.found());
        s.type("ent_g", g);
        if (!started) s.set_value("fg_b_var", QStringLiteral("f(x)"));
        s.set_value("fg_area_var", QStringLiteral("old"));

        QVERIFY(s.choose(CALCULATOR, side, label));
        QVERIFY2(s.messages.size() == messages, qPrintable(describe(s.messages)));
        // With two messages, the first is g's compile error under the g(x) title; in both rows the
        // last is the inactive report.
        if (messages == 2) QCOMPARE(s.messages.front().title, G_TITLE);
        QVERIFY2(
            is_message(s.messages.back(), Message::Kind::Information, AB_TITLE, inactive(label)),
            qPrintable(describe(s.messages)));
        QCOMPARE(s.value("fg_area_var"), QStringLiteral("-"));
        QCOMPARE(s.value("fg_abs_area_var"), QStringLiteral("-"));
    }

    // --- The outermost crossings -----------------------------------------------------------

    void crossings_button_needs_two_crossings_data() {
        QTest::addColumn<QString>("g");
        QTest::addColumn<bool>("show_g");
        QTest::addColumn<QString>("message");
        QTest::newRow("no g") << QString() << true << BOTH_FIRST;
        QTest::newRow("g not shown") << "x/2" << false << BOTH_FIRST;
        // f = x and g = 2x − 1 meet only at x = 1.
        QTest::newRow("one crossing")
            << "2x-1" << true
            << QStringLiteral(
                   "Found 1 f \u2229 g crossing(s) in the current view -- need at least "
                   "2 to set a, b automatically. Try Reset View or widen the view "
                   "first if you expect more crossings.");
    }

    void crossings_button_needs_two_crossings() {
        QFETCH(QString, g);
        QFETCH(bool, show_g);
        QFETCH(QString, message);
        Session s;
        QVERIFY(s.start());
        // f is x in every row, and the bounds 0..3 are typed so the test can check the button
        // leaves them as they were.
        s.run("x", g, show_g, "0", "3");
        VERIFY_NO_MESSAGE(s.messages);
        s.set_status(QStringLiteral("before"));

        s.click("use_crossings_button");
        VERIFY_ONE_MESSAGE(s.messages, Information, FG_TITLE, message);
        QCOMPARE(s.field("ent_a"), QStringLiteral("0"));
        QCOMPARE(s.field("ent_b"), QStringLiteral("3"));
        QCOMPARE(s.picked(), QStringLiteral("/"));
        QCOMPARE(s.status(), QStringLiteral("before"));
    }

    // x³ − x meets x/2 at -√1.5, 0 and √1.5. The success sentence is written only when the
    // Calculate that follows succeeds.
    void crossings_button_takes_the_outermost_data() {
        QTest::addColumn<bool>("break_f");
        QTest::newRow("Calculate succeeds") << false;
        QTest::newRow("Calculate fails") << true;
    }

    void crossings_button_takes_the_outermost() {
        QFETCH(bool, break_f);
        Session s;
        QVERIFY(s.start());
        // The outer crossings ±√1.5 lie outside 0..1, so the stored crossings do not come from the
        // bound fields.
        s.run("x^3-x", "x/2", true, "0", "1");
        const quadrix::AppState& st = s.window.state();
        QCOMPARE(st.intersections.size(), std::size_t{3});
        // front and back are taken as the smallest and largest crossing; the next check confirms
        // that order.
        const double lo = st.intersections.front().x;
        const double hi = st.intersections.back().x;
        QVERIFY(close_to(lo, -std::sqrt(1.5), 1e-9) && close_to(hi, std::sqrt(1.5), 1e-9));
        // f is broken after the crossings were stored, so the button still has three crossings but
        // the Calculate it runs cannot read f.
        if (break_f) s.type("ent_f", QStringLiteral("x^3-"));
        s.set_status(QStringLiteral("before"));

        s.click("use_crossings_button");
        // In both rows the fields get the 16-digit form of the crossings and f/g is picked before
        // Calculate runs.
        QCOMPARE(s.field("ent_a"), sixteen(lo));
        QCOMPARE(s.field("ent_b"), sixteen(hi));
        QCOMPARE(s.picked(), QStringLiteral("f/g"));
        QCOMPARE(s.value("pick_a_var"), QStringLiteral("f(x)"));
        QCOMPARE(s.value("pick_b_var"), QStringLiteral("g(x)"));
        if (break_f) {
            // The failed Calculate raises one Error titled "Quadrix", and no success sentence is
            // written.
            QVERIFY2(s.messages.size() == 1 && s.messages.front().kind == Message::Kind::Error &&
                         s.messages.front().title == QLatin1String("Quadrix"),
                     qPrintable(describe(s.messages)));
            QCOMPARE(s.status(), QStringLiteral("before"));
            return;
        }
        VERIFY_NO_MESSAGE(s.messages);
        QCOMPARE(s.status(), QStringLiteral("a, b set to f \u2229 g crossings at ") + six(lo) +
                                 QStringLiteral(" and ") + six(hi) +
                                 QStringLiteral("; area between f & g computed."));
        QVERIFY(st.area && close_to(st.a, lo) && close_to(st.b, hi));
        QCOMPARE(st.last_ab_source, std::optional<std::string>("picker"));
        QCOMPARE(st.last_ab_a_name, std::optional<std::string>("f(x)"));
        QCOMPARE(st.last_ab_b_name, std::optional<std::string>("g(x)"));
        // ∫|x³ − 1.5x| over [-√1.5, √1.5] = 2 (1.5²/2 − 1.5²/4)
        QVERIFY(st.last_ab_abs && close_to(st.last_ab_abs->value, 1.125, 1e-9));
        // f − g = x³ − 1.5x is odd, so its signed area over the symmetric interval is 0 up to
        // quadrature error.
        QVERIFY(st.last_ab_signed && std::abs(st.last_ab_signed->value) < 1e-9);
    }

    // --- Toggles and Clear selection -------------------------------------------------------

    // A toggle drops a pick whose curve left the graph and keeps every other.
    void toggles_prune_the_selection_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("toggle");  // a check box, or "show_g_btn"
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("a_label");
        // Each row clicks its curve as A and then f as B. Unticking the order or hiding g removes
        // A's curve, while area_between_var removes nothing.
        QTest::newRow("order unticked") << "d1"
                                        << "order_d1"
                                        << "/f" << NONE;
        QTest::newRow("g switched off") << "g"
                                        << "show_g_btn"
                                        << "/f" << NONE;
        QTest::newRow("other toggle") << "g"
                                      << "area_between_var"
                                      << "g/f"
                                      << "g(x)";
    }

    void toggles_prune_the_selection() {
        QFETCH(QString, a);
        QFETCH(QString, toggle);
        QFETCH(QString, picked);
        QFETCH(QString, a_label);
        Session s;
        QVERIFY(s.start());
        s.run("x^2-1", "x+1", true, "0", "2");
        QVERIFY(s.tick("order_d1"));
        // a holds a key such as "d1", passed as a C string to legend_click.
        QVERIFY(s.legend_click(a.toLatin1().constData()));
        QVERIFY(s.legend_click("f"));
        QCOMPARE(s.picked(), a + QStringLiteral("/f"));

        const QByteArray name = toggle.toLatin1();
        // show_g_btn is a push button, not a check box. Since run() showed g, this click hides it.
        if (toggle == QLatin1String("show_g_btn")) {
            s.click(name.constData());
        } else {
            QVERIFY(s.tick(name.constData()));
        }
        VERIFY_NO_MESSAGE(s.messages);
        QCOMPARE(s.picked(), picked);
        QCOMPARE(s.value("pick_a_var"), a_label);
        QCOMPARE(s.value("pick_b_var"), QStringLiteral("f(x)"));
        // The pair's area field is "-" exactly when A was dropped.
        QCOMPARE(s.value("area_between_selected_var") == QLatin1String("-"), a_label == NONE);
    }

    // Clear drops the pair and the record; the calculator's next silent run writes a new one.
    void clear_selection_drops_the_pair_and_the_record() {
        Session s;
        QVERIFY(s.start());
        s.run("x^2-1", "x+1", true, "0", "2");
        QVERIFY(s.legend_click("f"));
        QVERIFY(s.legend_click("g"));
        QCOMPARE(s.panel_head(), QStringLiteral("Signed area (f(x) \u2212 g(x)):"));
        QCOMPARE(s.banner(), AB_BANNER);
        // The calculator's own value is kept to show that Clear does not touch it.
        const QString calculator = s.value("fg_area_var");

        s.click("clear_selection_button");
        const quadrix::AppState& st = s.window.state();
        QCOMPARE(s.picked(), QStringLiteral("/"));
        // Clear removes the record's source and both of its values.
        QVERIFY(!st.last_ab_source && !st.last_ab_signed && !st.last_ab_abs);
        QCOMPARE(s.value("pick_a_var"), NONE);
        QCOMPARE(s.value("pick_b_var"), NONE);
        QCOMPARE(s.value("area_between_selected_var"), QStringLiteral("-"));
        QCOMPARE(s.value("area_between_abs_var"), QStringLiteral("-"));
        QCOMPARE(s.value("picker_summary_var"), PICK_TWO);
        QCOMPARE(s.value("fg_area_var"), calculator);
        // Without a pair, the panel head and banner fall back to the plain f/g forms.
        QCOMPARE(s.panel_head(), QStringLiteral("Signed area:"));
        QCOMPARE(s.banner(), FG_BANNER);

        // Ticking the toggle runs the calculator without a message and writes a new record with
        // source "fg", bringing back the f − g panel head.
        QVERIFY(s.tick("area_between_var"));
        QCOMPARE(st.last_ab_source, std::optional<std::string>("fg"));
        QCOMPARE(s.panel_head(), QStringLiteral("Signed area (f(x) \u2212 g(x)):"));
        VERIFY_NO_MESSAGE(s.messages);
    }
};

// QTEST_MAIN creates the application object that widgets need and runs each private slot in turn.
// The .moc include is needed because this Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(CurveSelectionTest)
#include "curve_selection_test.moc"
