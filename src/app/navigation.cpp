// SPDX-License-Identifier: GPL-3.0-or-later

// Navigation of the graph: zoom, one axis, pan, fit and equal scales; each step keeps the view
// valid and redraws the graph, and nothing else.

#include <QSize>

#include <cmath>

#include "app/quadrix.hpp"
#include "graph/graph_canvas.hpp"

namespace quadrix {

namespace {

// The pixel that holds a pointer position, also left of or above the canvas.
int pixel(double coordinate) {
    return static_cast<int>(std::floor(coordinate));
}

}  // namespace

QSize Quadrix::canvas_size() const {
    return graph ? graph->size() : QSize(0, 0);
}

void Quadrix::set_view(const ViewWindow& view) {
    state_.view = clamp_view(view);
    draw();
}

void Quadrix::zoom(double factor) {
    set_view(quadrix::zoom(state_.view, factor));
}

void Quadrix::zoom_axis(Axis axis, double factor) {
    set_view(quadrix::zoom_axis(state_.view, axis, factor));
}

void Quadrix::mouse_zoom(int wheel_delta) {
    zoom(wheel_zoom_factor(wheel_delta));
}

void Quadrix::start_pan(QPointF pointer) {
    state_.pan_anchor = PanAnchor{pixel(pointer.x()), pixel(pointer.y()), state_.view};
}

void Quadrix::do_pan(QPointF pointer) {
    if (!state_.pan_anchor) return;
    const QSize size = canvas_size();
    set_view(quadrix::do_pan(*state_.pan_anchor, pixel(pointer.x()), pixel(pointer.y()),
                             size.width(), size.height()));
}

void Quadrix::pan_tenth(int right, int up) {
    set_view(quadrix::pan_tenth(state_.view, right, up));
}

void Quadrix::reset_view() {
    const QSize size = canvas_size();
    const Curve* f = state_.f ? &*state_.f : nullptr;
    const Curve* g = state_.g_active() ? &*state_.g : nullptr;
    const auto view = quadrix::reset_view(f, g, state_.area.has_value(), state_.a, state_.b,
                                          size.width(), size.height());
    if (view) set_view(*view);
}

void Quadrix::fit_scale() {
    reset_view();
}

void Quadrix::scale_1to1() {
    const QSize size = canvas_size();
    const auto view =
        quadrix::scale_1to1(state_.view, size.width(), size.height(), state_.f.has_value());
    if (view) set_view(*view);
}

}  // namespace quadrix
