// SPDX-License-Identifier: GPL-3.0-or-later

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/logo_canvas.hpp"
#include "app/quadrix.hpp"
#include "expr/compiler.hpp"
#include "graph/graph_canvas.hpp"
#include "graph/legend_widget.hpp"
#include "numeric/curve_keys.hpp"
#include "numeric/orders.hpp"
#include "results/banner_canvas.hpp"
#include "style/palette.hpp"

using quadrix::compile_fn;
using quadrix::Quadrix;
using quadrix::ViewWindow;

Q_DECLARE_METATYPE(quadrix::ViewWindow)

namespace {

// The window with its messages dropped instead of shown as modal boxes, which would block.
struct QuietWindow : Quadrix {
    QuietWindow() {
        set_message_sink([](const quadrix::Message&) {});
    }
};

const QString MINUS = QStringLiteral("\u2212");

// The labels of d1 ... d10 and i1 ... i10 as the user reads them.
const QStringList ORDER_TEXTS = {
    QStringLiteral("f'(x)"),    QStringLiteral("f''(x)"),  QStringLiteral("f'''(x)"),
    QStringLiteral("f⁽⁴⁾(x)"),  QStringLiteral("f⁽⁵⁾(x)"), QStringLiteral("f⁽⁶⁾(x)"),
    QStringLiteral("f⁽⁷⁾(x)"),  QStringLiteral("f⁽⁸⁾(x)"), QStringLiteral("f⁽⁹⁾(x)"),
    QStringLiteral("f⁽¹⁰⁾(x)"), QStringLiteral("F(x)"),    QStringLiteral("F2(x)"),
    QStringLiteral("F3(x)"),    QStringLiteral("F4(x)"),   QStringLiteral("F5(x)"),
    QStringLiteral("F6(x)"),    QStringLiteral("F7(x)"),   QStringLiteral("F8(x)"),
    QStringLiteral("F9(x)"),    QStringLiteral("F10(x)"),
};

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The one push button with this text, or null when there is none or more than one.
QPushButton* push_button(const Quadrix& window, const QString& text) {
    QPushButton* found = nullptr;
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() != text) continue;
        if (found) return nullptr;
        found = button;
    }
    return found;
}

bool same_view(const ViewWindow& a, const ViewWindow& b) {
    const auto near = [](double x, double y) {
        return std::abs(x - y) <= 1e-12 * std::max(1.0, std::abs(y));
    };
    return near(a.xmin, b.xmin) && near(a.xmax, b.xmax) && near(a.ymin, b.ymin) &&
           near(a.ymax, b.ymax);
}

QByteArray describe(const ViewWindow& v) {
    const auto n = [](double d) { return QByteArray::number(d, 'g', 17); };
    return "x " + n(v.xmin) + " .. " + n(v.xmax) + ", y " + n(v.ymin) + " .. " + n(v.ymax);
}

#define COMPARE_VIEW(actual, expected)        \
    QVERIFY2(same_view((actual), (expected)), \
             describe(actual) + " instead of " + describe(expected))

// Gives the graph canvas a known size. Only a shown window lays out its widgets, so in a
// window that is never shown the size stays as set.
void size_canvas(Quadrix& window, int width, int height) {
    window.graph->setFixedSize(width, height);
}

// The legend entries left to right: their object names and label texts.
QStringList legend_names(const Quadrix& window) {
    QStringList names;
    auto* row = window.legend_frame->findChild<QWidget*>(QStringLiteral("legend_row"));
    if (!row) return names;
    for (QFrame* entry : row->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
        names << entry->objectName();
    return names;
}

QStringList legend_texts(const Quadrix& window) {
    QStringList texts;
    for (const QString& name : legend_names(window)) {
        auto* label = window.legend_frame->findChild<QLabel*>(name + QStringLiteral("_label"));
        texts << (label ? label->text() : QString());
    }
    return texts;
}

void tick_orders(Quadrix& window, const QStringList& keys) {
    for (const QString& key : keys)
        window.state().order_vars.at(key.toStdString()) = true;
}

}  // namespace

class QuadrixWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void starts_with_the_documented_state() {
        QuietWindow window;
        const quadrix::AppState& s = window.state();
        QCOMPARE(window.windowTitle(), QStringLiteral("Novapane"));
        QCOMPARE(s.expr, std::string("[x]sin[x]"));
        QVERIFY(s.expr_g.empty());
        QVERIFY(!s.f && !s.g);
        QCOMPARE(s.a, 1.5 * 3.141592653589793);
        QCOMPARE(s.b, 2.5 * 3.141592653589793);
        QCOMPARE(s.view, (quadrix::ViewWindow{-4, 4, -4, 4}));
        QVERIFY(!s.area && !s.abs_area);
        QVERIFY(s.points.empty() && s.points_g.empty() && s.intersections.empty() &&
                s.touching_points.empty() && s.d1_analysis_points.empty());
        QVERIFY(!s.pan_anchor);
        QVERIFY(!s.show_g_var && !s.area_between_var && !s.g_active());
        QCOMPARE(s.fg_direction_var, std::string("fg"));
        QCOMPARE(s.order_vars.size(), std::size_t{20});
        for (std::string_view key : quadrix::ORDER_KEYS) {
            QVERIFY(s.order_vars.count(std::string(key)) == 1);
            QVERIFY(!s.order_vars.at(std::string(key)));
        }
        QVERIFY(!s.select_a && !s.select_b && !s.single_order_key && !s.last_ab_source);
        QVERIFY(!s.last_ab_signed && !s.last_ab_abs && !s.last_calc_mode);
        QVERIFY(s.picker_connections.empty() && s.single_order_vs_f_points.empty());
        QVERIFY(window.minimumWidth() >= 1150);
        QCOMPARE(window.minimumHeight(), 700);
    }

    // --- The widget tree -------------------------------------------------------------------

    void keeps_every_handle_under_its_name() {
        QuietWindow window;
        const struct {
            const char* name;
            const QObject* handle;
        } handles[] = {
            {"surface", window.surface},
            {"logo", window.logo},
            {"show_g_btn", window.show_g_btn},
            {"quick_math", window.quick_math},
            {"approx_var", window.approx_var},
            {"approx_entry", window.approx_entry},
            {"ent_f", window.ent_f},
            {"ent_g", window.ent_g},
            {"ent_a", window.ent_a},
            {"ent_b", window.ent_b},
            {"graphs_notebook", window.graphs_notebook},
            {"fg_a_var", window.fg_a_var},
            {"fg_b_var", window.fg_b_var},
            {"fg_area_var", window.fg_area_var},
            {"fg_abs_area_var", window.fg_abs_area_var},
            {"pick_a_var", window.pick_a_var},
            {"pick_b_var", window.pick_b_var},
            {"area_between_selected_var", window.area_between_selected_var},
            {"area_between_abs_var", window.area_between_abs_var},
            {"picker_summary_var", window.picker_summary_var},
            {"solve_x_entry", window.solve_x_entry},
            {"solve_f_var", window.solve_f_var},
            {"solve_g_var", window.solve_g_var},
            {"graph", window.graph},
            {"legend_frame", window.legend_frame},
            {"more_points_button", window.more_points_button},
            {"results_banner", window.results_banner},
            {"right_text", window.right_text},
            {"status_line", window.status_line},
        };
        for (const auto& [name, handle] : handles) {
            QVERIFY2(handle, name);
            // Found by its name, and nothing found before it under the same name.
            QVERIFY2(window.findChild<QObject*>(QLatin1String(name)) == handle, name);
        }
    }

    void bound_values_start_with_their_texts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        const QString none = QStringLiteral("-");
        QTest::newRow("approx") << "approx_var" << none;
        QTest::newRow("solve f") << "solve_f_var" << none;
        QTest::newRow("solve g") << "solve_g_var" << none;
        QTest::newRow("fg A") << "fg_a_var"
                              << "f(x)";
        QTest::newRow("fg B") << "fg_b_var"
                              << "g(x)";
        QTest::newRow("fg area") << "fg_area_var" << none;
        QTest::newRow("fg abs area") << "fg_abs_area_var" << none;
        QTest::newRow("pick A") << "pick_a_var"
                                << "(none)";
        QTest::newRow("pick B") << "pick_b_var"
                                << "(none)";
        QTest::newRow("picked area") << "area_between_selected_var" << none;
        QTest::newRow("picked abs area") << "area_between_abs_var" << none;
        QTest::newRow("picker summary") << "picker_summary_var"
                                        << "Pick two curves above to see where they connect.";
    }

    void bound_values_start_with_their_texts() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QuietWindow window;
        const QObject* value = window.findChild<QObject*>(name);
        QVERIFY(value);
        QCOMPARE(value->property("text").toString(), text);
    }

    void fields_start_with_their_texts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read_only");
        QTest::newRow("f") << "ent_f"
                           << "[x]sin[x]" << false;
        QTest::newRow("g") << "ent_g"
                           << "" << false;
        QTest::newRow("a") << "ent_a"
                           << "3pi/2" << false;
        QTest::newRow("b") << "ent_b"
                           << "5pi/2" << false;
        QTest::newRow("quick math") << "quick_math"
                                    << "sqrt3/2" << false;
        QTest::newRow("solve x") << "solve_x_entry"
                                 << "" << false;
        QTest::newRow("approx") << "approx_entry"
                                << "-" << true;
        QTest::newRow("solve f") << "solve_f_entry"
                                 << "-" << true;
        QTest::newRow("fg area") << "fg_area_entry"
                                 << "-" << true;
        QTest::newRow("picked abs area") << "area_between_abs_entry"
                                         << "-" << true;
    }

    void fields_start_with_their_texts() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, read_only);
        QuietWindow window;
        const auto* field = window.findChild<QLineEdit*>(name);
        QVERIFY(field);
        QCOMPARE(field->text(), text);
        QCOMPARE(field->isReadOnly(), read_only);
    }

    void shown_texts_follow_their_bound_values_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown_by");
        QTest::newRow("approx") << "approx_var"
                                << "approx_entry";
        QTest::newRow("solve f") << "solve_f_var"
                                 << "solve_f_entry";
        QTest::newRow("solve g") << "solve_g_var"
                                 << "solve_g_entry";
        QTest::newRow("fg area") << "fg_area_var"
                                 << "fg_area_entry";
        QTest::newRow("fg abs area") << "fg_abs_area_var"
                                     << "fg_abs_area_entry";
        QTest::newRow("picked area") << "area_between_selected_var"
                                     << "area_between_selected_entry";
        QTest::newRow("picked abs area") << "area_between_abs_var"
                                         << "area_between_abs_entry";
        QTest::newRow("picker summary") << "picker_summary_var"
                                        << "picker_summary_label";
    }

    void shown_texts_follow_their_bound_values() {
        QFETCH(QString, value);
        QFETCH(QString, shown_by);
        QuietWindow window;
        QObject* bound = window.findChild<QObject*>(value);
        const QWidget* shown = window.findChild<QWidget*>(shown_by);
        QVERIFY(bound && shown);
        QVERIFY(bound->setProperty("text", QStringLiteral("0.8660254037844386")));
        QCOMPARE(shown->property("text").toString(), QStringLiteral("0.8660254037844386"));
    }

    void notebook_opens_on_the_area_tab() {
        QuietWindow window;
        const QTabWidget* notebook = window.graphs_notebook;
        QCOMPARE(notebook->count(), 4);
        const QStringList titles = {QStringLiteral("Area"), QStringLiteral("Derivatives"),
                                    QStringLiteral("Integrals"),
                                    QStringLiteral("Area Between Curves")};
        for (int i = 0; i < titles.size(); ++i)
            QCOMPARE(notebook->tabText(i), titles[i]);
        QCOMPARE(notebook->currentIndex(), 0);

        // The A/B calculator's direction: A − B, with true minus signs.
        auto* a_minus_b = window.findChild<QRadioButton*>(QStringLiteral("fg_direction_fg"));
        auto* b_minus_a = window.findChild<QRadioButton*>(QStringLiteral("fg_direction_gf"));
        QVERIFY(a_minus_b && b_minus_a);
        QCOMPARE(a_minus_b->text(), QStringLiteral("A ") + MINUS + QStringLiteral(" B"));
        QCOMPARE(b_minus_a->text(), QStringLiteral("B ") + MINUS + QStringLiteral(" A"));
        QVERIFY(a_minus_b->isChecked() && !b_minus_a->isChecked());
    }

    void button_row_reads_left_to_right() {
        QuietWindow window;
        auto* calculate = window.findChild<QPushButton*>(QStringLiteral("calculate_button"));
        QVERIFY(calculate);
        const QLayout* row = calculate->parentWidget()->layout();
        QStringList texts;
        for (int i = 0; i < row->count(); ++i) {
            const QWidget* item = row->itemAt(i)->widget();
            if (auto* button = qobject_cast<const QPushButton*>(item)) texts << button->text();
            if (auto* label = qobject_cast<const QLabel*>(item)) texts << label->text();
        }
        const QStringList expected = {
            QStringLiteral("Calculate"),    QStringLiteral("Graph Only"),
            QStringLiteral("Zoom In"),      QStringLiteral("Zoom Out"),
            QStringLiteral("Reset View"),   QStringLiteral("Fit Scale"),
            QStringLiteral("1:1 Scale"),    QStringLiteral("Functions"),
            QStringLiteral("About"),        QStringLiteral("Clear"),
            QStringLiteral("  Axis zoom:"), QStringLiteral("X+"),
            QStringLiteral("X") + MINUS,    QStringLiteral("Y+"),
            QStringLiteral("Y") + MINUS,
        };
        QCOMPARE(texts, expected);
    }

    // At its minimum size (and so on any screen), on every tab of the notebook, every label,
    // check box, button and field above the panes shows its whole text: none is narrower than
    // its text needs, and none is cut off by the widgets it sits in.
    void minimum_size_cuts_no_control() {
        QuietWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setWindowState(Qt::WindowNoState);
        window.resize(window.minimumSize());
        QTRY_COMPARE(window.size(), window.minimumSize());
        const QWidget* column = window.findChild<QWidget*>(QStringLiteral("results_column"));
        QVERIFY(column);
        for (int tab = 0; tab < window.graphs_notebook->count(); ++tab) {
            window.graphs_notebook->setCurrentIndex(tab);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const int header_bottom = column->mapTo(&window, QPoint(0, 0)).y();
            int checked = 0;
            for (const QWidget* widget : window.findChildren<QWidget*>()) {
                const bool labelled = qobject_cast<const QLabel*>(widget) ||
                                      qobject_cast<const QAbstractButton*>(widget);
                if (!labelled && !qobject_cast<const QLineEdit*>(widget)) continue;
                if (!widget->isVisible() ||
                    widget->mapTo(&window, QPoint(0, 0)).y() >= header_bottom)
                    continue;
                ++checked;
                QString name = widget->objectName();
                if (const auto* l = qobject_cast<const QLabel*>(widget)) name += " " + l->text();
                if (const auto* b = qobject_cast<const QAbstractButton*>(widget))
                    name += " " + b->text();
                const QString where = QStringLiteral("tab %1: \"%2\"").arg(tab).arg(name);
                if (labelled) {
                    QVERIFY2(widget->width() >= widget->sizeHint().width(),
                             qPrintable(where + QStringLiteral(" is %1 px wide, needs %2")
                                                    .arg(widget->width())
                                                    .arg(widget->sizeHint().width())));
                }
                QVERIFY2(widget->visibleRegion() == QRegion(widget->rect()),
                         qPrintable(where + QStringLiteral(" is partly hidden")));
            }
            QVERIFY(checked >= 25);
        }
    }

    void order_boxes_and_constants_sit_on_their_tabs() {
        QuietWindow window;
        const QWidget* derivatives = window.graphs_notebook->widget(1);
        const QWidget* integrals = window.graphs_notebook->widget(2);
        QCOMPARE(window.order_checks.size(), std::size_t{20});
        for (std::size_t i = 0; i < quadrix::ORDER_KEYS.size(); ++i) {
            const QString key = qs(quadrix::ORDER_KEYS[i]);
            const QCheckBox* check = window.order_checks.at(key.toStdString());
            QCOMPARE(check->objectName(), QStringLiteral("order_") + key);
            QCOMPARE(check->text(), ORDER_TEXTS[static_cast<qsizetype>(i)]);
            QVERIFY(!check->isChecked());
            QVERIFY2((i < 10 ? derivatives : integrals)->isAncestorOf(check), qPrintable(key));
        }

        QCOMPARE(window.const_entries.size(), std::size_t{10});
        for (int n = 1; n <= 10; ++n) {
            const QString key = QStringLiteral("i%1").arg(n);
            const QLineEdit* constant = window.const_entries.at(key.toStdString());
            QCOMPARE(constant->objectName(), QStringLiteral("const_") + key);
            QCOMPARE(constant->text(), QStringLiteral("0"));
            QVERIFY(integrals->isAncestorOf(constant));
        }
    }

    void drop_down_lists_offer_every_curve_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("side");  // 0: A, 1: B
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("with_none");
        QTest::newRow("Area, A") << 0 << 0 << "fg_a_var" << false;
        QTest::newRow("Area, B") << 0 << 1 << "fg_b_var" << false;
        QTest::newRow("Area Between Curves, A") << 3 << 0 << "pick_a_var" << true;
        QTest::newRow("Area Between Curves, B") << 3 << 1 << "pick_b_var" << true;
    }

    void drop_down_lists_offer_every_curve() {
        QFETCH(int, tab);
        QFETCH(int, side);
        QFETCH(QString, value);
        QFETCH(bool, with_none);
        QuietWindow window;

        QStringList labels = {QStringLiteral("f(x)"), QStringLiteral("g(x)")};
        labels += ORDER_TEXTS;
        std::vector<std::string> keys = {"f", "g"};
        for (std::string_view key : quadrix::ORDER_KEYS)
            keys.emplace_back(key);
        if (with_none) {
            labels.prepend(QStringLiteral("(none)"));
            keys.insert(keys.begin(), std::string());
        }

        const auto& map = with_none ? window.pick_ab_label_to_key() : window.fg_ab_label_to_key();
        QCOMPARE(map.size(), std::size_t(with_none ? 23 : 22));
        const QList<QComboBox*> combos =
            window.graphs_notebook->widget(tab)->findChildren<QComboBox*>();
        QCOMPARE(combos.size(), 2);
        QComboBox* combo = combos[side];
        QCOMPARE(combo->count(), labels.size());
        for (int i = 0; i < labels.size(); ++i) {
            const auto row = static_cast<std::size_t>(i);
            QCOMPARE(map[row].first, labels[i]);
            QCOMPARE(map[row].second, keys[row]);
            QCOMPARE(combo->itemText(i), labels[i]);
        }

        // The list shows its bound value, and a choice in it writes the value back.
        QObject* bound = window.findChild<QObject*>(value);
        QVERIFY(bound);
        QCOMPARE(combo->currentText(), bound->property("text").toString());
        bound->setProperty("text", QStringLiteral("F(x)"));
        QCOMPARE(combo->currentText(), QStringLiteral("F(x)"));
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(bound->property("text").toString(), QStringLiteral("F2(x)"));
    }

    void shows_icon_logo_and_status_line() {
        QuietWindow window;
        QVERIFY(!window.windowIcon().isNull());
        QVERIFY(window.logo->has_image());
        QCOMPARE(window.logo->size(), QSize(174, 170));
        // Title bars and switchers find a sharp icon at every size they ask for.
        for (int size : {16, 32, 48, 64, 128, 256})
            QCOMPARE(window.windowIcon().pixmap(QSize(size, size), 1.0).size(), QSize(size, size));
        QCOMPARE(window.windowIcon().availableSizes().size(), 6);
        QCOMPARE(window.status_line->text(),
                 QStringLiteral("For Help, click Help Topics on the Help Menu."));
    }

    void logo_is_sharp_at_twice_the_scale() {
        // At device pixel ratio 2 the logo comes from its own picture drawn at that size, pixel
        // for pixel, not from the 1x picture scaled up.
        QuietWindow window;
        QImage sharp(QStringLiteral(":/assets/logo@2x.png"));
        QCOMPARE(sharp.size(), QSize(316, 340));
        sharp.setDevicePixelRatio(2);
        QImage canvas(348, 340, QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(2);
        window.logo->render(&canvas);
        QImage expected(sharp.size(), QImage::Format_ARGB32_Premultiplied);
        expected.setDevicePixelRatio(2);
        expected.fill(QColor(quadrix::PANEL_ALT));
        QPainter(&expected).drawImage(QPointF(0, 0), sharp);
        QCOMPARE(canvas.copy(4, 0, 316, 340).convertToFormat(QImage::Format_RGB32),
                 expected.convertToFormat(QImage::Format_RGB32));
    }

    // --- Navigation ------------------------------------------------------------------------

    void drag_moves_the_view_with_the_pointer() {
        QuietWindow window;
        size_canvas(window, 800, 400);
        // Without a press there is nothing to drag from.
        window.do_pan(QPointF(150, 80));
        COMPARE_VIEW(window.state().view, (ViewWindow{-4, 4, -4, 4}));

        QTest::mousePress(window.graph, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(window.graph, QPoint(150, 80));
        COMPARE_VIEW(window.state().view, (ViewWindow{-4.5, 3.5, -4.4, 3.6}));
        // Every step is measured from the press, so returning there restores the view.
        QTest::mouseMove(window.graph, QPoint(100, 100));
        QTest::mouseRelease(window.graph, Qt::LeftButton, {}, QPoint(100, 100));
        COMPARE_VIEW(window.state().view, (ViewWindow{-4, 4, -4, 4}));
    }

    void zoom_buttons_scale_about_the_centre_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<ViewWindow>("view");
        QTest::newRow("Zoom In") << "Zoom In" << ViewWindow{-3.28, 3.28, -3.28, 3.28};
        QTest::newRow("Zoom Out") << "Zoom Out" << ViewWindow{-4.88, 4.88, -4.88, 4.88};
        QTest::newRow("X+") << "X+" << ViewWindow{-3.28, 3.28, -4, 4};
        QTest::newRow("X-") << QString(QStringLiteral("X") + MINUS)
                            << ViewWindow{-4.88, 4.88, -4, 4};
        QTest::newRow("Y+") << "Y+" << ViewWindow{-4, 4, -3.28, 3.28};
        QTest::newRow("Y-") << QString(QStringLiteral("Y") + MINUS)
                            << ViewWindow{-4, 4, -4.88, 4.88};
    }

    void zoom_buttons_scale_about_the_centre() {
        QFETCH(QString, button);
        QFETCH(ViewWindow, view);
        QuietWindow window;  // f is not compiled: zooming works all the same
        QPushButton* target = push_button(window, button);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
        COMPARE_VIEW(window.state().view, view);
    }

    void wheel_zooms_by_its_direction_data() {
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<double>("half_span");
        QTest::newRow("away from the user") << QPoint(0, 120) << 3.6;
        QTest::newRow("no delta") << QPoint(0, 0) << 4.4;
        QTest::newRow("towards the user") << QPoint(0, -120) << 4.4;
    }

    void wheel_zooms_by_its_direction() {
        QFETCH(QPoint, angle);
        QFETCH(double, half_span);
        QuietWindow window;
        size_canvas(window, 800, 400);
        // Away from the centre, which stays put all the same.
        const QPointF at(100, 50);
        QWheelEvent wheel(at, window.graph->mapToGlobal(at), QPoint(), angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window.graph, &wheel);
        COMPARE_VIEW(window.state().view,
                     (ViewWindow{-half_span, half_span, -half_span, half_span}));
    }

    void view_buttons_act_only_with_f_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("f_compiled");
        QTest::addColumn<ViewWindow>("view");
        const ViewWindow start{-4, 4, -3, 5};
        QTest::newRow("1:1 Scale") << "1:1 Scale" << true << ViewWindow{-4, 4, -1, 3};
        QTest::newRow("1:1 Scale without f") << "1:1 Scale" << false << start;
        QTest::newRow("Reset View") << "Reset View" << true << ViewWindow{-4, 4, -4, 4};
        QTest::newRow("Reset View without f") << "Reset View" << false << start;
        QTest::newRow("Fit Scale") << "Fit Scale" << true << ViewWindow{-4, 4, -4, 4};
        QTest::newRow("Fit Scale without f") << "Fit Scale" << false << start;
    }

    void view_buttons_act_only_with_f() {
        QFETCH(QString, button);
        QFETCH(bool, f_compiled);
        QFETCH(ViewWindow, view);
        QuietWindow window;
        size_canvas(window, 800, 400);
        window.state().view = ViewWindow{-4, 4, -3, 5};
        if (f_compiled) window.state().f = compile_fn("x");
        QPushButton* target = push_button(window, button);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
        COMPARE_VIEW(window.state().view, view);
    }

    // After a calculation Reset View fits the bounds on the real canvas, with g only while
    // it is shown.
    void reset_after_a_calculation_fits_the_bounds_data() {
        QTest::addColumn<bool>("g_compiled");
        QTest::addColumn<bool>("show_g");
        QTest::newRow("f alone") << false << false;
        QTest::newRow("g shown") << true << true;
        QTest::newRow("g hidden") << true << false;
    }

    void reset_after_a_calculation_fits_the_bounds() {
        QFETCH(bool, g_compiled);
        QFETCH(bool, show_g);
        QuietWindow window;
        size_canvas(window, 1000, 600);
        quadrix::AppState& s = window.state();
        s.f = compile_fn("x");
        if (g_compiled) s.g = compile_fn("x^2 - 3");
        s.show_g_var = show_g;
        s.a = 2;
        s.b = -1;
        s.area.emplace();
        s.area->value = 1.5;
        QPushButton* reset = push_button(window, QStringLiteral("Reset View"));
        QVERIFY(reset);
        QTest::mouseClick(reset, Qt::LeftButton);
        const quadrix::Curve* g = g_compiled && show_g ? &*s.g : nullptr;
        COMPARE_VIEW(s.view, quadrix::fit_bounds(*s.f, g, 2, -1, 1000, 600));
    }

    // --- Legend ----------------------------------------------------------------------------

    void legend_lists_what_is_plotted_data() {
        QTest::addColumn<QString>("g");
        QTest::addColumn<bool>("show_g");
        QTest::addColumn<QStringList>("orders");
        QTest::addColumn<QString>("select_a");
        QTest::addColumn<QString>("select_b");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("texts");
        const QString none;
        const QStringList f_only_names = {QStringLiteral("legend_f")};
        const QStringList f_only_texts = {QStringLiteral("f(x)")};
        const QStringList g_names = {QStringLiteral("legend_f"), QStringLiteral("legend_g"),
                                     QStringLiteral("legend_fg_crossing"),
                                     QStringLiteral("legend_fg_touching")};
        const QStringList g_texts = {QStringLiteral("f(x)"), QStringLiteral("g(x)"),
                                     QStringLiteral("f \u2229 g"), QStringLiteral("f touching g")};

        QTest::newRow("start") << none << false << QStringList() << none << none << f_only_names
                               << f_only_texts;
        QTest::newRow("g compiled, not shown")
            << "x^2" << false << QStringList() << none << none << f_only_names << f_only_texts;
        QTest::newRow("g shown, not compiled")
            << none << true << QStringList() << none << none << f_only_names << f_only_texts;
        QTest::newRow("g shown") << "x^2" << true << QStringList() << none << none << g_names
                                 << g_texts;
        QTest::newRow("d1 and i2")
            << none << false << QStringList{"i2", "d1"} << none << none
            << QStringList{"legend_f",
                           "legend_d1",
                           "legend_i2",
                           "legend_d1_zero",
                           "legend_d1_slope_plus1",
                           "legend_d1_slope_minus1"}
            << QStringList{"f(x)", "f'(x)", "F2(x)", "f' y=0", "f''=1", "f''=-1"};
        QTest::newRow("f and g picked")
            << "x^2" << true << QStringList() << "f"
            << "g"
            << g_names + QStringList{"legend_ab_connection", "legend_ab_touching", "legend_ab_zero",
                                     "legend_ab_slope0"}
            << g_texts + QStringList{QStringLiteral("A \u2229 B connection"),
                                     QStringLiteral("A/B touching"), QStringLiteral("A/B y=0"),
                                     QStringLiteral("A/B slope=0")};
    }

    void legend_lists_what_is_plotted() {
        QFETCH(QString, g);
        QFETCH(bool, show_g);
        QFETCH(QStringList, orders);
        QFETCH(QString, select_a);
        QFETCH(QString, select_b);
        QFETCH(QStringList, names);
        QFETCH(QStringList, texts);
        QuietWindow window;
        quadrix::AppState& s = window.state();
        s.f = compile_fn("x");
        if (!g.isEmpty()) s.g = compile_fn(g.toStdString());
        s.show_g_var = show_g;
        tick_orders(window, orders);
        if (!select_a.isEmpty()) s.select_a = select_a.toStdString();
        if (!select_b.isEmpty()) s.select_b = select_b.toStdString();
        window.refresh_legend();
        QCOMPARE(legend_names(window), names);
        QCOMPARE(legend_texts(window), texts);
        for (const QString& picked : {select_a, select_b}) {
            if (picked.isEmpty()) continue;
            const QString bar = QStringLiteral("legend_") + picked + QStringLiteral("_bar");
            QVERIFY2(window.legend_frame->findChild<QWidget*>(bar), qPrintable(bar));
        }
    }

    void legend_is_built_with_the_window() {
        QuietWindow window;
        QCOMPARE(legend_names(window), QStringList{QStringLiteral("legend_f")});
    }

    // --- Drawing ---------------------------------------------------------------------------

    void draw_leaves_the_canvas_alone_until_f_compiles() {
        QuietWindow window;
        size_canvas(window, 800, 400);
        quadrix::DisplayList shown;
        shown.add_line({0, 0}, {10, 10}, quadrix::Color::hex("#184fc9"), 2);
        window.graph->set_display_list(shown);
        window.draw();
        QCOMPARE(window.graph->display_list().items().size(), std::size_t{1});
        QTest::mouseClick(push_button(window, QStringLiteral("Zoom In")), Qt::LeftButton);
        QCOMPARE(window.graph->display_list().items().size(), std::size_t{1});
    }

    void draw_fills_or_clears_the_canvas_data() {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("800 x 400") << QSize(800, 400) << false;
        QTest::newRow("20 px high") << QSize(800, 20) << false;
        QTest::newRow("19 px high") << QSize(800, 19) << true;
        QTest::newRow("19 px wide") << QSize(19, 400) << true;
    }

    void draw_fills_or_clears_the_canvas() {
        QFETCH(QSize, canvas);
        QFETCH(bool, cleared);
        QuietWindow window;
        size_canvas(window, canvas.width(), canvas.height());
        quadrix::DisplayList stale;
        stale.add_line({0, 0}, {10, 10}, quadrix::Color::hex("#184fc9"), 2);
        window.graph->set_display_list(stale);
        window.state().f = compile_fn("x");
        window.draw();
        const quadrix::DisplayList& shown = window.graph->display_list();
        if (cleared) {
            QVERIFY(shown.empty());
        } else {
            QVERIFY(shown.items().size() > 1);
        }
    }

    void resizing_the_shown_canvas_redraws() {
        QuietWindow window;
        window.state().f = compile_fn("x");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!window.graph->display_list().empty());
    }

    // The order samples, the single order and its legend entry all come from one redraw.
    void draw_keeps_the_order_samples_data() {
        QTest::addColumn<QStringList>("orders");
        QTest::addColumn<QString>("single");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("d1") << QStringList{"d1"} << "d1";
        QTest::newRow("d1 and i1") << QStringList{"d1", "i1"} << QString();
    }

    void draw_keeps_the_order_samples() {
        QFETCH(QStringList, orders);
        QFETCH(QString, single);
        QuietWindow window;
        size_canvas(window, 800, 400);
        window.state().f = compile_fn("x^2");
        tick_orders(window, orders);
        window.draw();
        const quadrix::AppState& s = window.state();
        QCOMPARE(bool(s.last_order_series), !orders.isEmpty());
        for (const QString& key : orders) {
            const auto points = s.last_order_series->points(key.toStdString());
            QVERIFY2(points && points->size() > 0, qPrintable(key));
        }
        QCOMPARE(QString::fromStdString(s.single_order_key.value_or("")), single);

        window.refresh_legend();
        QCOMPARE(legend_names(window).contains(QStringLiteral("legend_single_order")),
                 !single.isEmpty());
    }

    void draw_reads_the_integration_constants() {
        QuietWindow window;
        size_canvas(window, 800, 400);
        window.state().f = compile_fn("x");
        tick_orders(window, {QStringLiteral("i1")});
        window.const_entries.at("i1")->setText(QStringLiteral("5"));
        window.draw();
        QVERIFY(window.state().last_order_series);
        const auto i1 = window.state().last_order_series->points("i1");
        QVERIFY(i1 && i1->size() > 0);
        // F(x) = x²/2 + C1 at every grid point.
        for (std::size_t i = 0; i < i1->size(); ++i)
            QVERIFY(std::abs(i1->y[i] - (i1->x[i] * i1->x[i] / 2.0 + 5.0)) < 1e-12);
    }

    // The check boxes write the state they stand for, and the legend and graph follow.
    void toggles_write_their_state_and_redraw() {
        QuietWindow window;
        size_canvas(window, 800, 400);
        window.state().f = compile_fn("x");
        window.order_checks.at("d1")->click();  // its tab is not shown
        QVERIFY(window.state().order_vars.at("d1"));
        QVERIFY(legend_names(window).contains(QStringLiteral("legend_d1")));
        QVERIFY(window.state().last_order_series);

        auto* shade = window.findChild<QCheckBox*>(QStringLiteral("area_between_var"));
        QVERIFY(shade);
        shade->click();
        QVERIFY(window.state().area_between_var);

        auto* b_minus_a = window.findChild<QRadioButton*>(QStringLiteral("fg_direction_gf"));
        QVERIFY(b_minus_a);
        b_minus_a->click();
        QCOMPARE(window.state().fg_direction_var, std::string("gf"));
    }

    // Leaving a constant's field applies it, also when the text did not change.
    void leaving_a_constant_field_redraws() {
        QuietWindow window;
        size_canvas(window, 800, 400);
        window.state().f = compile_fn("x");
        window.state().order_vars.at("i1") = true;
        QVERIFY(!window.state().last_order_series);
        QFocusEvent leave(QEvent::FocusOut);
        QApplication::sendEvent(window.const_entries.at("i1"), &leave);
        QVERIFY(window.state().last_order_series);
    }
};

QTEST_MAIN(QuadrixWindowTest)
#include "quadrix_test.moc"
