// SPDX-License-Identifier: GPL-3.0-or-later

// The handlers of the main window: the Calculate and Graph Only pipelines, the display toggles,
// Quick math, Solve for x and Clear, and the redraw of the results column that ends them.

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <exception>

#include "app/qt_text.hpp"
#include "app/quadrix.hpp"
#include "expr/compiler.hpp"
#include "expr/evaluation_error.hpp"
#include "graph/graph_canvas.hpp"
#include "numeric/crossings.hpp"
#include "numeric/curve_keys.hpp"
#include "numeric/curve_ops.hpp"
#include "numeric/point_analysis.hpp"
#include "numeric/quadrature.hpp"
#include "results/banner_canvas.hpp"
#include "results/results_document.hpp"
#include "results/results_view.hpp"
#include "style/styles.hpp"
#include "text/number_format.hpp"

namespace quadrix {

namespace {

constexpr double BLANK_A = -5.0;
constexpr double BLANK_B = 5.0;
const ViewWindow GRAPH_ONLY_VIEW{-4.0, 4.0, -4.0, 4.0};

std::string trimmed(const QLineEdit* entry) {
    return entry->text().trimmed().toStdString();
}

// A value for a result field: its 16 digits, or "undefined" when it is no number.
QString solved_value(double value) {
    return std::isfinite(value) ? to_qstring(format_16_digits(value)) : QStringLiteral("undefined");
}

}  // namespace

void Quadrix::show_message(Message::Kind kind, const QString& title, const QString& text) {
    if (message_sink_) {
        message_sink_(Message{kind, title, text});
        return;
    }
    if (kind == Message::Kind::Error)
        QMessageBox::critical(this, title, text);
    else
        QMessageBox::information(this, title, text);
}

void Quadrix::set_status(const QString& text) {
    status_line->setText(text);
}

void Quadrix::calculate() {
    run_pipeline(true);
}

void Quadrix::graph_only() {
    run_pipeline(false);
}

// Every input is read and checked before the state changes, so an input that does not read
// leaves the last good result whole: never a new curve beside the old one's points and areas.
bool Quadrix::run_pipeline(bool calc_mode) {
    try {
        const std::string expr = trimmed(ent_f);
        CurveFunction f = compile_fn(expr);
        GCompile g = compile_g_text();
        const QString a_text = ent_a->text();
        const QString b_text = ent_b->text();
        double a = BLANK_A;
        double b = BLANK_B;
        if (calc_mode || !a_text.trimmed().isEmpty()) a = parse_num(a_text.toStdString());
        if (calc_mode || !b_text.trimmed().isEmpty()) b = parse_num(b_text.toStdString());

        AppState& st = state_;
        st.expr = expr;
        st.f = std::move(f);
        apply_g(std::move(g));
        st.a = a;
        st.b = b;
        st.a_text = a_text.toStdString();
        st.b_text = b_text.toStdString();

        // The canvas must report the size it is about to have before the view is fitted to it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const Curve* g_curve = st.g ? &*st.g : nullptr;
        if (calc_mode) {
            st.view = fit_bounds(*st.f, g_curve, a, b, graph->width(), graph->height());
            SignedAndAbsoluteArea areas = integrate_areas(*st.f, a, b);
            st.area = std::move(areas.signed_area);
            st.abs_area = std::move(areas.abs_area);
        } else {
            st.view = GRAPH_ONLY_VIEW;
            st.area.reset();
            st.abs_area.reset();
        }
        st.points = analyze(*st.f, st.view.xmin, st.view.xmax, st.view.ymin, st.view.ymax);
        find_g_points();
        run_quick_math();
        redraw_everything(calc_mode);
        return true;
    } catch (const std::exception& e) {
        show_message(Message::Kind::Error, QStringLiteral("Quadrix"), QString::fromUtf8(e.what()));
        return false;
    }
}

Quadrix::GCompile Quadrix::compile_g_text() {
    const std::string text = trimmed(ent_g);
    if (text.empty() || !state_.show_g_var) return {};
    try {
        return {compile_fn(text), text};
    } catch (const EvaluationError& e) {
        show_message(Message::Kind::Error, QStringLiteral("Quadrix \u2014 g(x)"),
                     QStringLiteral("Could not read g(x): ") + QString::fromUtf8(e.what()));
        state_.show_g_var = false;
        sync_show_g_button();
        return {std::nullopt, text};
    }
}

void Quadrix::apply_g(GCompile compiled) {
    state_.g = std::move(compiled.g);
    state_.expr_g = std::move(compiled.text);
}

bool Quadrix::compile_g() {
    apply_g(compile_g_text());
    return state_.g.has_value();
}

void Quadrix::find_g_points() {
    AppState& st = state_;
    if (st.f && st.g) {
        const ViewWindow& v = st.view;
        st.points_g = analyze(*st.g, v.xmin, v.xmax, v.ymin, v.ymax);
        st.intersections = find_intersections(*st.f, &*st.g, v.xmin, v.xmax);
        st.touching_points =
            find_touching_points(*st.f, &*st.g, v.xmin, v.xmax, st.intersections, v.ymin, v.ymax);
    } else {
        st.points_g.clear();
        st.intersections.clear();
        st.touching_points.clear();
    }
}

void Quadrix::recompile_g_and_dependents() {
    compile_g();
    find_g_points();
}

void Quadrix::redraw_everything(bool calc_mode) {
    refresh_legend();
    draw();
    draw_results_banner();
    refresh_area_calculators();
    redraw_picked_markers();
    if (state_.f) show_right_panel(calc_mode);
}

void Quadrix::refresh_area_calculators() {
    calculate_fg_directed_area(true);
    recompute_area_between_selected();
}

void Quadrix::on_toggle_change() {
    try {
        AppState& st = state_;
        if (st.f) recompile_g_and_dependents();
        // A pick survives only while its curve is still on the graph.
        const auto still_shown = [&st](const std::optional<CurveKey>& key) {
            if (!key || *key == "f") return true;
            if (*key == "g") return st.g_active();
            const auto it = st.order_vars.find(*key);
            return it != st.order_vars.end() && it->second;
        };
        if (!still_shown(st.select_a)) st.select_a.reset();
        if (!still_shown(st.select_b)) st.select_b.reset();
        sync_selection_labels();
        redraw_everything(st.last_calc_mode.value_or(true));
    } catch (const std::exception&) {
        // A toggle reports nothing; the next pipeline shows what is wrong.
    }
}

void Quadrix::sync_selection_labels() {
    pick_a_var->set_text(to_qstring(curve_display_name(state_.select_a)));
    pick_b_var->set_text(to_qstring(curve_display_name(state_.select_b)));
}

void Quadrix::toggle_show_g() {
    state_.show_g_var = !state_.show_g_var;
    sync_show_g_button();
    on_toggle_change();
}

void Quadrix::sync_show_g_button() {
    if (!show_g_btn) return;
    const bool on = state_.show_g_var;
    show_g_btn->setText(on ? QStringLiteral("\u2713 Show g(x)") : QStringLiteral("Show g(x)"));
    set_look(show_g_btn, on ? "ToggleOn" : "Flat");
}

std::string Quadrix::safe_quick_math() const {
    try {
        return format_16_digits(parse_num(quick_math->text().toStdString()));
    } catch (const EvaluationError& e) {
        throw e.with_prefix("Quick Math could not read that expression: ");
    }
}

void Quadrix::run_quick_math() {
    try {
        approx_var->set_text(to_qstring(safe_quick_math()));
        set_status(QStringLiteral("Quick Math approximation complete."));
    } catch (const EvaluationError& e) {
        approx_var->set_text(QStringLiteral("-"));
        show_message(Message::Kind::Error, QStringLiteral("Quadrix Quick Math"),
                     QString::fromUtf8(e.what()));
    }
}

void Quadrix::copy_approximate() {
    const QString value = approx_var->text().trimmed();
    if (value.isEmpty() || value == QLatin1String("-")) {
        show_message(Message::Kind::Information, QStringLiteral("Quadrix"),
                     QStringLiteral("Calculate a Quick Math approximation first."));
        return;
    }
    copy_to_clipboard(value);
    set_status(QStringLiteral("Approximation copied to the clipboard."));
}

void Quadrix::solve_for_x() {
    const QString title = QStringLiteral("Quadrix \u2014 Solve for x");
    const std::string x_text = trimmed(solve_x_entry);
    if (x_text.empty()) {
        show_message(Message::Kind::Information, title, QStringLiteral("Enter an x value first."));
        return;
    }
    double x = 0.0;
    try {
        x = parse_num(x_text);
    } catch (const EvaluationError& e) {
        solve_f_var->set_text(QStringLiteral("-"));
        solve_g_var->set_text(QStringLiteral("-"));
        show_message(Message::Kind::Error, title,
                     QStringLiteral("Could not read x: ") + QString::fromUtf8(e.what()));
        return;
    }
    const std::string f_text = trimmed(ent_f);
    if (f_text.empty()) {
        solve_f_var->set_text(QStringLiteral("-"));
        solve_g_var->set_text(QStringLiteral("-"));
        show_message(Message::Kind::Information, title, QStringLiteral("Enter f(x) first."));
        return;
    }
    try {
        solve_f_var->set_text(solved_value(compile_fn(f_text)(x)));
    } catch (const EvaluationError& e) {
        solve_f_var->set_text(QStringLiteral("-"));
        show_message(Message::Kind::Error, title,
                     QStringLiteral("Could not evaluate f(x): ") + QString::fromUtf8(e.what()));
        return;
    }
    const std::string g_text = trimmed(ent_g);
    if (!g_text.empty() && state_.show_g_var) {
        try {
            solve_g_var->set_text(solved_value(compile_fn(g_text)(x)));
        } catch (const EvaluationError&) {
            solve_g_var->set_text(QStringLiteral("-"));
        }
    } else {
        solve_g_var->set_text(QStringLiteral("(g(x) not active)"));
    }
    set_status(QStringLiteral("Solved for x = ") + to_qstring(format_6_digits(x)) +
               QStringLiteral("."));
}

void Quadrix::clear_entries() {
    for (QLineEdit* entry : {ent_f, ent_g, ent_a, ent_b})
        entry->clear();
}

void Quadrix::show_right_panel(bool calc_mode) {
    const AppState& st = state_;
    state_.last_calc_mode = calc_mode;
    ResultsInput in;
    in.calc_mode = calc_mode;
    in.expr = st.expr;
    in.expr_g = st.expr_g;
    in.g_set = st.g.has_value();
    in.area = st.area;
    in.abs_area = st.abs_area;
    in.a_text = st.a_text;
    in.b_text = st.b_text;
    in.points = st.points;
    in.points_g = st.points_g;
    in.intersections = st.intersections;
    in.touching_points = st.touching_points;
    if (st.single_order_key) {
        in.single_order = SingleOrderMeetings{curve_display_name(st.single_order_key),
                                              st.single_order_vs_f_points};
    }
    if (st.last_ab_source) {
        in.area_between =
            AreaBetweenRecord{st.last_ab_a_name.value_or(""), st.last_ab_b_name.value_or(""),
                              st.last_ab_signed.value_or(Area{}), st.last_ab_abs.value_or(Area{})};
    }
    if (st.select_a && st.select_b) {
        in.picked = PickedPairResults{curve_display_name(st.select_a),
                                      curve_display_name(st.select_b),
                                      st.picker_connections,
                                      st.picker_touching,
                                      st.picker_a_points,
                                      st.picker_b_points};
    }
    in.ymin = st.view.ymin;
    in.ymax = st.view.ymax;
    write_results(right_text, build_results_document(in));
}

void Quadrix::draw_results_banner() {
    const bool g_shown = state_.g_active();
    const std::string_view formula = banner_formula(state_.last_ab_source.has_value(), g_shown);
    const QString text = QString::fromUtf8(formula.data(), static_cast<qsizetype>(formula.size()));
    results_banner->draw(text);
    // The integral sign is the badge's picture; a screen reader gets it as a character.
    results_banner->setAccessibleDescription(QStringLiteral("\u222B ") + text);
}

}  // namespace quadrix
