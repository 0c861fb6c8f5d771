// SPDX-License-Identifier: GPL-3.0-or-later

// The window itself: its making, size and icon, the field filter, and the two redraws every
// handler ends with (the graph's display list and the legend). The widget tree is built in
// widget_tree.cpp, navigation lives in navigation.cpp, the handlers in handlers.cpp and
// curve_selection.cpp, the dialogs in dialogs.cpp.

#include "app/quadrix.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

#include "app/qt_text.hpp"
#include "graph/audio_player.hpp"
#include "graph/chart_summary.hpp"
#include "graph/graph_canvas.hpp"
#include "graph/grid_layout.hpp"
#include "graph/legend_model.hpp"
#include "graph/legend_widget.hpp"
#include "graph/plot.hpp"
#include "numeric/curve_keys.hpp"
#include "numeric/orders.hpp"
#include "style/styles.hpp"

namespace quadrix {

namespace {

constexpr int MIN_WIDTH = 1150;
constexpr int MIN_HEIGHT = 700;

}  // namespace

Quadrix::Quadrix(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QString::fromUtf8(APP_TITLE));
    set_window_icon();
    setStyleSheet(build_style_sheet());
    build();
    autosize_window();
    // The default texts; the first Graph Only reads them.
    ent_f->setText(QString::fromStdString(state_.expr));
    ent_a->setText(QStringLiteral("3pi/2"));
    ent_b->setText(QStringLiteral("5pi/2"));
    quick_math->setText(QStringLiteral("sqrt3/2"));
    draw_results_banner();
    QTimer::singleShot(120, this, &Quadrix::graph_only);
}

Quadrix::~Quadrix() {
    // The fields outlive this body and lose their focus while they are torn down; that must not
    // reach a refresh of a window that is going away.
    for (const auto& [key, entry] : const_entries)
        entry->removeEventFilter(this);
}

void Quadrix::set_window_icon() {
    // A missing icon leaves the platform's default; nothing to report.
    if (!icon_img_.load(QStringLiteral(":/assets/icon.png"))) return;
    // Every size the icon is drawn in, so that title bars, task bars and switchers at any scale
    // pick a sharp one instead of scaling the 48-pixel picture.
    QIcon icon(QPixmap::fromImage(icon_img_));
    for (int size : {16, 32, 64, 128, 256})
        icon.addFile(QStringLiteral(":/assets/icon-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
    QApplication::setWindowIcon(icon);  // dialogs made later inherit it
}

void Quadrix::autosize_window() {
    // Where the fonts run wider than the ones the layout was drawn for, the header's rows need
    // more than MIN_WIDTH; the window never gets so narrow that they cut a label or a field.
    ensurePolished();
    setMinimumSize(std::max(MIN_WIDTH, minimumSizeHint().width()), MIN_HEIGHT);
    setWindowState(windowState() | Qt::WindowMaximized);
    // A maximise request can be accepted and still do nothing (no window manager), so check
    // once the window has had time to settle and size it by hand if needed.
    QTimer::singleShot(150, this, &Quadrix::check_window_fills_screen);
}

void Quadrix::check_window_fills_screen() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QSize area = screen->size();
    const bool filled = width() >= 0.9 * area.width() && height() >= 0.85 * area.height();
    if (filled) return;
    setGeometry(0, 0, std::max(minimumWidth(), area.width() - 16),
                std::max(minimumHeight(), area.height() - 48));
}

bool Quadrix::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        for (const auto& [key, entry] : const_entries) {
            if (entry == watched) on_toggle_change();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Quadrix::draw() {
    if (!graph) return;
    const AppState& st = state_;
    PlotInput in;
    in.view = st.view;
    in.width = graph->width();
    in.height = graph->height();
    // Trig mode follows the texts the curves were compiled from, not the fields' current text.
    in.trig = trig_mode(st.expr, st.expr_g, st.g_active());
    in.f = st.f ? &*st.f : nullptr;
    in.g = st.g ? &*st.g : nullptr;
    in.show_g = st.show_g_var;
    in.a = st.a;
    in.b = st.b;
    in.area_set = st.area.has_value();
    in.shade_f_and_g = st.area_between_var;
    for (std::size_t i = 0; i < ORDER_KEYS.size(); ++i) {
        in.orders[i] = st.order_vars.at(std::string(ORDER_KEYS[i]));
    }
    std::vector<std::string> constant_texts;
    for (int n = 1; n <= MAX_ORDER; ++n) {
        const auto it = const_entries.find("i" + std::to_string(n));
        constant_texts.push_back(it == const_entries.end() ? std::string()
                                                           : it->second->text().toStdString());
    }
    in.constants = get_integration_constants(constant_texts);
    in.points = st.points;
    in.points_g = st.points_g;
    in.intersections = st.intersections;
    in.touching_points = st.touching_points;
    if (st.select_a) in.select_a = *st.select_a;
    if (st.select_b) in.select_b = *st.select_b;
    in.last_ab_set = st.last_ab_source.has_value();
    if (st.last_ab_a_key) in.last_ab_a_key = *st.last_ab_a_key;
    if (st.last_ab_b_key) in.last_ab_b_key = *st.last_ab_b_key;
    in.picker_connections = st.picker_connections;
    in.picker_touching = st.picker_touching;
    in.picker_a_points = st.picker_a_points;
    in.picker_b_points = st.picker_b_points;
    in.last_order_series = st.last_order_series;

    Plot plot = build_plot(in, std::move(recycled_list_));
    if (plot.outcome == PlotOutcome::Untouched) {
        recycled_list_ = std::move(plot.list);
        show_trace();
        return;
    }
    recycled_list_ = graph->set_display_list(std::move(plot.list));
    if (plot.outcome == PlotOutcome::Drawn) {
        state_.single_order_key = std::move(plot.single_order_key);
        state_.single_order_vs_f_points = std::move(plot.single_order_vs_f_points);
        if (plot.order_series) state_.last_order_series = std::move(plot.order_series);
        if (plot.d1_analysis_points)
            state_.d1_analysis_points = std::move(*plot.d1_analysis_points);
    }
    // After the state above: the trace reads the special points this redraw found.
    show_trace();
}

void Quadrix::describe_graph() {
    const AppState& st = state_;
    // While tracing, the readout is what a listener needs at each step; the summary comes
    // back when the trace goes off.
    if (st.trace.active()) {
        graph->set_description(to_qstring(st.trace.read(trace_curves(), st.view).text));
        return;
    }
    ChartContents contents;
    if (st.f) contents.f_text = st.f->text();
    if (st.g_active()) contents.g_text = st.g->text();
    for (std::size_t i = 0; i < ORDER_KEYS.size(); ++i) {
        if (st.order_vars.at(std::string(ORDER_KEYS[i])))
            contents.orders.push_back(ORDER_LABELS[i]);
    }
    contents.view = st.view;
    contents.f_points = st.points;
    contents.g_points = st.points_g;
    contents.crossings = st.intersections;
    contents.touchings = st.touching_points;
    // As the plot shades: the last A/B pair, else f against g, else f against 0 after a
    // calculation, always between the bounds.
    if (st.last_ab_source || (st.area_between_var && st.g_active()) || st.area)
        contents.shaded = std::pair{st.a, st.b};
    graph->set_description(to_qstring(chart_summary(contents)));
}

void Quadrix::refresh_legend() {
    LegendState legend;
    legend.g_shown = state_.g_active();
    for (std::size_t i = 0; i < ORDER_KEYS.size(); ++i) {
        legend.orders_shown[i] = state_.order_vars.at(std::string(ORDER_KEYS[i]));
    }
    legend.single_order_key = state_.single_order_key;
    legend.select_a = state_.select_a;
    legend.select_b = state_.select_b;
    legend_frame->set_entries(legend_entries(legend));
}

}  // namespace quadrix
