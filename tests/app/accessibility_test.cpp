// SPDX-License-Identifier: GPL-3.0-or-later

// The window as assistive technology reads it: names, relations, descriptions and roles through
// Qt's accessibility interfaces, and where Tab takes the focus.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>
#include <optional>
#include <string>

#include "app/quadrix.hpp"
#include "graph/graph_canvas.hpp"
#include "graph/legend_widget.hpp"

using quadrix::Quadrix;

namespace {

struct QuietWindow : Quadrix {
    QuietWindow() {
        set_message_sink([](const quadrix::Message&) {});
    }
};

QAccessibleInterface* accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

QString accessible_text(QObject* object, QAccessible::Text text) {
    QAccessibleInterface* face = accessible(object);
    return face ? face->text(text) : QStringLiteral("(no interface)");
}

// The label whose buddy `field` is, or null.
const QLabel* buddy_label(const QWidget& window, const QWidget* field) {
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->buddy() == field) return label;
    }
    return nullptr;
}

// A shown, active window that has drawn its first graph, as after start-up.
struct ShownWindow {
    QuietWindow window;
    ShownWindow() {
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window)) qWarning("the window did not become active");
        window.graph_only();
        QCoreApplication::processEvents();
    }
};

QString focus_name() {
    QWidget* focused = QApplication::focusWidget();
    if (!focused) return QStringLiteral("(nothing)");
    // The notebook's tab bar has Qt's own name; it stands for the notebook.
    if (qobject_cast<QTabBar*>(focused)) return QStringLiteral("tab bar");
    return focused->objectName().isEmpty()
               ? QStringLiteral("(unnamed %1)")
                     .arg(QLatin1String(focused->metaObject()->className()))
               : focused->objectName();
}

// The controls Tab visits from f(x) until it comes back to f(x).
QStringList tab_walk(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QStringList visited;
    for (int step = 0; step < 200; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        // The tab bar's scroll arrows come and go with the window's width; they belong to it.
        if (qobject_cast<QTabBar*>(QApplication::focusWidget()->parentWidget())) continue;
        const QString name = focus_name();
        if (name == QLatin1String("ent_f")) return visited;
        visited << name;
    }
    visited << QStringLiteral("(never came back to f(x))");
    return visited;
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

  private slots:
    void fields_are_named_by_what_they_hold_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("label");  // the label beside it, whose buddy it is
        const int edit = QAccessible::EditableText;
        const int combo = QAccessible::ComboBox;
        const struct {
            const char* object;
            const char* name;
            int role;
            const char* label;
        } rows[] = {
            {"ent_f", "f(x)", edit, "f(x) ="},
            {"ent_g", "g(x)", edit, "g(x) ="},
            {"ent_a", "Lower bound a", edit, "a  ="},
            {"ent_b", "Upper bound b", edit, "b  ="},
            {"quick_math", "Quick math", edit, "Quick math:"},
            {"approx_entry", "Quick math result", edit, "="},
            {"solve_x_entry", "Solve for x", edit, "Solve for x ="},
            {"solve_f_entry", "f(x) at x", edit, "f(x) ="},
            {"solve_g_entry", "g(x) at x", edit, "g(x) ="},
            {"fg_area_entry", "Signed area", edit, "Signed:"},
            {"fg_abs_area_entry", "Absolute area", edit, "Absolute:"},
            {"area_between_selected_entry", "Signed area between A and B", edit,
             "Signed (16 digits):"},
            {"area_between_abs_entry", "Absolute area between A and B", edit,
             "Absolute (16 digits):"},
            {"const_i1", "Integration constant C1", edit, "C1"},
            {"const_i10", "Integration constant C10", edit, "C10"},
            {"fg_a_combo", "Curve A", combo, "A ="},
            {"fg_b_combo", "Curve B", combo, "B ="},
            {"pick_a_combo", "Curve A", combo, "A ="},
            {"pick_b_combo", "Curve B", combo, "B ="},
            {"right_text", "Calculated results", edit, ""},
        };
        for (const auto& row : rows) {
            QTest::newRow(row.object)
                << QString::fromLatin1(row.object) << QString::fromUtf8(row.name) << row.role
                << QString::fromUtf8(row.label);
        }
    }

    void fields_are_named_by_what_they_hold() {
        QFETCH(QString, object);
        QFETCH(QString, name);
        QFETCH(int, role);
        QFETCH(QString, label);
        QuietWindow window;
        auto* field = window.findChild<QWidget*>(object);
        QVERIFY(field);
        QCOMPARE(accessible_text(field, QAccessible::Name), name);
        QCOMPARE(static_cast<int>(accessible(field)->role()), role);
        if (label.isEmpty()) return;
        const QLabel* beside = buddy_label(window, field);
        QVERIFY2(beside, "no label has the field as its buddy");
        QCOMPARE(beside->text(), label);
        // Screen readers call a labelled field by its label's name.
        QCOMPARE(accessible_text(const_cast<QLabel*>(beside), QAccessible::Name), name);
    }

    // Qt's AT-SPI bridge has no way to a drop-down's current item but its description.
    void drop_downs_describe_their_current_item() {
        QuietWindow window;
        auto* combo = window.findChild<QComboBox*>(QStringLiteral("fg_b_combo"));
        QVERIFY(combo);
        QCOMPARE(accessible_text(combo, QAccessible::Description), QStringLiteral("g(x)"));
        QCOMPARE(accessible_text(combo, QAccessible::Value), QStringLiteral("g(x)"));
        window.fg_b_var->set_text(QStringLiteral("F(x)"));
        QCOMPARE(accessible_text(combo, QAccessible::Description), QStringLiteral("F(x)"));
        QCOMPARE(accessible_text(combo, QAccessible::Name), QStringLiteral("Curve B"));
        // The item is also the one selected in the closed list.
        QCOMPARE(combo->view()->selectionModel()->selectedIndexes().value(0).data().toString(),
                 QStringLiteral("F(x)"));
    }

    // A control added later without a name fails here, not in front of a screen-reader user.
    void every_control_has_a_name_and_no_two_fields_share_one() {
        QuietWindow window;
        QStringList field_names;
        int controls = 0;
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            const bool field = qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget);
            if (!field && !qobject_cast<QComboBox*>(widget) &&
                !qobject_cast<QAbstractButton*>(widget))
                continue;
            // The drop-downs' own line edits and list views are parts of them.
            if (qobject_cast<QComboBox*>(widget->parentWidget())) continue;
            ++controls;
            const QString name = accessible_text(widget, QAccessible::Name).trimmed();
            QVERIFY2(!name.isEmpty(), qPrintable(widget->objectName() + " has no name"));
            if (field) {
                QVERIFY2(!field_names.contains(name), qPrintable(name + " names two fields"));
                field_names << name;
            }
        }
        QVERIFY(controls > 60);
    }

    void axis_buttons_say_what_they_do_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("X+") << "zoom_x_in_button"
                            << "X+"
                            << "Zoom the x axis in";
        QTest::newRow("X-") << "zoom_x_out_button"
                            << "X\u2212"
                            << "Zoom the x axis out";
        QTest::newRow("Y+") << "zoom_y_in_button"
                            << "Y+"
                            << "Zoom the y axis in";
        QTest::newRow("Y-") << "zoom_y_out_button"
                            << "Y\u2212"
                            << "Zoom the y axis out";
    }

    void axis_buttons_say_what_they_do() {
        QFETCH(QString, object);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QuietWindow window;
        auto* button = window.findChild<QAbstractButton*>(object);
        QVERIFY(button);
        QCOMPARE(button->text(), name);
        QCOMPARE(accessible_text(button, QAccessible::Name), name);
        QCOMPARE(accessible_text(button, QAccessible::Description), description);
    }

    // Tab runs through the header's left column, its right column, the rows under both, then
    // the results column and the graph column, each top to bottom and left to right.
    void tab_visits_every_control_in_reading_order_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("g_and_orders");
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<QStringList>("legend");
        const QStringList f_only = {"legend_f"};
        // Of the two exclusive direction buttons Tab stops at the chosen one; the arrow keys
        // move between them.
        QTest::newRow("Area") << 0 << false
                              << QStringList{"area_between_var", "use_crossings_button",
                                             "fg_a_combo",       "fg_direction_fg",
                                             "fg_b_combo",       "fg_area_entry",
                                             "fg_abs_area_entry"}
                              << f_only;
        QStringList derivatives;
        for (int n = 1; n <= 10; ++n)
            derivatives << QStringLiteral("order_d%1").arg(n);
        QTest::newRow("Derivatives") << 1 << false << derivatives << f_only;
        QStringList integrals;
        for (int n = 1; n <= 10; ++n)
            integrals << QStringLiteral("order_i%1").arg(n);
        for (int n = 1; n <= 10; ++n)
            integrals << QStringLiteral("const_i%1").arg(n);
        QTest::newRow("Integrals") << 2 << false << integrals << f_only;
        // The legend's marker entries are no buttons and are passed over.
        QTest::newRow("Area Between Curves, with g and orders")
            << 3 << true
            << QStringList{"pick_a_combo", "pick_b_combo", "area_between_selected_entry",
                           "area_between_abs_entry", "clear_selection_button"}
            << QStringList{"legend_f", "legend_g", "legend_d1", "legend_i1"};
    }

    void tab_visits_every_control_in_reading_order() {
        QFETCH(int, tab);
        QFETCH(bool, g_and_orders);
        QFETCH(QStringList, page);
        QFETCH(QStringList, legend);
        ShownWindow shown;
        Quadrix& window = shown.window;
        if (g_and_orders) {
            window.ent_g->setText(QStringLiteral("x/2"));
            window.toggle_show_g();
            window.order_checks.at("d1")->setChecked(true);
            window.order_checks.at("i1")->setChecked(true);
        }
        window.graphs_notebook->setCurrentIndex(tab);
        window.ent_f->setFocus(Qt::TabFocusReason);
        QCOMPARE(focus_name(), QStringLiteral("ent_f"));

        const QStringList expected = QStringList{"ent_g", "ent_a", "ent_b", "tab bar"} + page +
                                     QStringList{"show_g_btn",        "quick_math",
                                                 "approx_entry",      "approx_button",
                                                 "copy_button",       "calculate_button",
                                                 "graph_only_button", "zoom_in_button",
                                                 "zoom_out_button",   "reset_view_button",
                                                 "fit_scale_button",  "scale_1to1_button",
                                                 "functions_button",  "about_button",
                                                 "clear_button",      "zoom_x_in_button",
                                                 "zoom_x_out_button", "zoom_y_in_button",
                                                 "zoom_y_out_button", "solve_x_entry",
                                                 "get_y_button",      "solve_f_entry",
                                                 "solve_g_entry",     "more_points_button",
                                                 "right_text",        "graph"} +
                                     legend;
        QCOMPARE(tab_walk(), expected);

        // Shift+Tab walks the same road back.
        QStringList back(expected.rbegin(), expected.rend());
        QCOMPARE(tab_walk(Qt::ShiftModifier), back);
    }

    void results_panel_lets_tab_leave_and_stays_editable() {
        ShownWindow shown;
        QTextEdit* panel = shown.window.right_text;
        QVERIFY(!panel->isReadOnly());
        panel->setFocus(Qt::TabFocusReason);
        const QString before = panel->toPlainText();
        QTest::keyClick(panel, Qt::Key_Tab);
        QCOMPARE(focus_name(), QStringLiteral("graph"));
        QCOMPARE(panel->toPlainText(), before);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focus_name(), QStringLiteral("right_text"));
        QTest::keyClicks(panel, QStringLiteral("q"));
        QVERIFY(panel->toPlainText().contains(QLatin1Char('q')));
    }

    void graph_is_a_chart_that_describes_what_it_draws() {
        ShownWindow shown;
        Quadrix& window = shown.window;
        QAccessibleInterface* chart = accessible(window.graph);
        QVERIFY(chart);
        QCOMPARE(chart->role(), QAccessible::Chart);
        QCOMPARE(chart->text(QAccessible::Name), QStringLiteral("Graph"));
        QCOMPARE(window.graph->focusPolicy(), Qt::StrongFocus);
        // The summary itself is tested on its own; here: it is the chart's, and it follows the
        // view.
        const QString first = chart->text(QAccessible::Description);
        QVERIFY2(first.startsWith(QStringLiteral("f(x) = ")), qPrintable(first));
        QVERIFY2(first.contains(QStringLiteral("x from \u22124 to 4, y from \u22124 to 4")),
                 qPrintable(first));

        // The description-changed event that goes with it needs a platform with an
        // accessibility bridge, which the offscreen one lacks; the AT-SPI test hears it.
        window.zoom(0.5);
        const QString zoomed = chart->text(QAccessible::Description);
        QVERIFY2(zoomed.contains(QStringLiteral("x from \u22122 to 2, y from \u22122 to 2")),
                 qPrintable(zoomed));
    }

    void graph_shows_a_focus_ring_only_while_focused() {
        ShownWindow shown;
        Quadrix& window = shown.window;
        // At start-up the focus is in f(x), and the canvas is exactly its picture (painted by
        // one painter, as bands may differ from it by a step of antialiasing).
        QCOMPARE(focus_name(), QStringLiteral("ent_f"));
        window.graph->set_max_paint_threads(1);
        QImage expected(window.graph->size(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&expected);
            quadrix::paint_canvas(painter, window.graph->display_list(), window.graph->size());
        }
        const auto grabbed = [&] {
            return window.graph->grab().toImage().convertToFormat(
                QImage::Format_ARGB32_Premultiplied);
        };
        QCOMPARE(grabbed(), expected);

        window.graph->setFocus(Qt::TabFocusReason);
        const QImage focused = grabbed();
        for (const QPoint at : {QPoint(2, 2), QPoint(window.graph->width() / 2, 1),
                                QPoint(window.graph->width() - 3, window.graph->height() / 2)})
            QCOMPARE(QColor(focused.pixel(at)), QColor(QStringLiteral("#0000ff")));
        QCOMPARE(QColor(focused.pixel(0, 0)), QColor(QStringLiteral("#2a2e3d")));  // the border

        window.ent_f->setFocus(Qt::TabFocusReason);
        QCOMPARE(grabbed(), expected);
    }

    void legend_entries_are_buttons_that_pick_from_the_keyboard_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << static_cast<int>(Qt::Key_Space);
        QTest::newRow("Enter") << static_cast<int>(Qt::Key_Return);
        QTest::newRow("keypad Enter") << static_cast<int>(Qt::Key_Enter);
    }

    void legend_entries_are_buttons_that_pick_from_the_keyboard() {
        QFETCH(int, key);
        ShownWindow shown;
        Quadrix& window = shown.window;
        window.order_checks.at("d1")->setChecked(true);
        const auto entry = [&](const char* name) {
            return window.legend_frame->findChild<QWidget*>(QLatin1String(name));
        };
        QWidget* d1 = entry("legend_d1");
        QVERIFY(d1);
        QCOMPARE(d1->focusPolicy(), Qt::TabFocus);
        QCOMPARE(accessible(d1)->role(), QAccessible::Button);
        QCOMPARE(accessible(d1)->text(QAccessible::Name), QStringLiteral("f\u2032(x)"));
        QCOMPARE(accessible(d1)->childCount(), 0);
        QVERIFY(accessible(d1)->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        // Markers explain the picture and pick nothing.
        QWidget* marker = entry("legend_d1_zero");
        QVERIFY(marker);
        QCOMPARE(marker->focusPolicy(), Qt::NoFocus);
        QCOMPARE(accessible(marker)->role(), QAccessible::StaticText);

        d1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(d1, static_cast<Qt::Key>(key));
        QCOMPARE(window.state().select_a, std::optional<std::string>("d1"));
        // The legend was rebuilt; the focus stays on the entry, whose name now says its pick.
        QCOMPARE(focus_name(), QStringLiteral("legend_d1"));
        QWidget* picked = QApplication::focusWidget();
        QCOMPARE(accessible(picked)->text(QAccessible::Name),
                 QStringLiteral("f\u2032(x), curve A"));

        // The press action of a screen reader picks as well: f becomes B.
        accessible(entry("legend_f"))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(window.state().select_b, std::optional<std::string>("f"));
        QCOMPARE(accessible(entry("legend_f"))->text(QAccessible::Name),
                 QStringLiteral("f(x), curve B"));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
