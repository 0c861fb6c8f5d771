// SPDX-License-Identifier: GPL-3.0-or-later

// The graph from the keyboard: the arrows pan and + and − zoom through the same steps as a
// drag and the buttons; T runs a trace along the curves shown, whose readout is drawn beside
// it and is the graph's description, so that a screen reader says it at each step.

#include <string>
#include <vector>

#include "app/qt_text.hpp"
#include "app/quadrix.hpp"
#include "graph/graph_canvas.hpp"
#include "graph/trace.hpp"
#include "numeric/curve_keys.hpp"

namespace quadrix {

std::vector<TraceCurve> Quadrix::trace_curves() const {
    const AppState& st = state_;
    TraceSources in;
    in.f = st.f ? &*st.f : nullptr;
    in.g = st.g_active() ? &*st.g : nullptr;
    for (std::size_t i = 0; i < ORDER_KEYS.size(); ++i)
        in.orders[i] = st.order_vars.at(std::string(ORDER_KEYS[i]));
    in.order_series = st.last_order_series;
    in.f_points = st.points;
    in.g_points = st.points_g;
    in.crossings = st.intersections;
    in.touchings = st.touching_points;
    in.d1_points = st.d1_analysis_points;
    in.single_order_key = st.single_order_key;
    in.single_order_meetings = st.single_order_vs_f_points;
    return quadrix::trace_curves(in);
}

void Quadrix::show_trace() {
    Trace& trace = state_.trace;
    const std::vector<TraceCurve> curves = trace_curves();
    trace.follow(curves, state_.view);
    // Every key and every redraw ends here, so this is where a move is heard of, once.
    const TracePlace place{trace.active(), trace.key(), trace.x()};
    if (!(place == shown_trace_)) {
        shown_trace_ = place;
        emit trace_changed();
    }
    if (trace.active()) {
        const TraceReading reading = trace.read(curves, state_.view);
        graph->set_overlay(trace_overlay(reading, state_.view, graph->width(), graph->height()));
        graph->set_description(to_qstring(reading.text));
    } else {
        graph->set_overlay({});
        describe_graph();
    }
}

void Quadrix::on_graph_key(GraphKey key) {
    Trace& trace = state_.trace;
    // + and − zoom whether or not the trace is on; the trace stays in the new view.
    if (key == GraphKey::Plus || key == GraphKey::Minus) {
        zoom(key == GraphKey::Plus ? ZOOM_IN_FACTOR : ZOOM_OUT_FACTOR);
        return;
    }
    if (!trace.active()) {
        switch (key) {
            case GraphKey::Left:
                pan_tenth(-1, 0);
                break;
            case GraphKey::Right:
                pan_tenth(1, 0);
                break;
            case GraphKey::Up:
                pan_tenth(0, 1);
                break;
            case GraphKey::Down:
                pan_tenth(0, -1);
                break;
            case GraphKey::T:
                if (trace.start(trace_curves(), state_.view)) show_trace();
                break;
            default:
                break;
        }
    } else {
        switch (key) {
            case GraphKey::Left:
            case GraphKey::Right: {
                const ViewWindow view = trace.step(key == GraphKey::Right ? 1 : -1, state_.view);
                if (view == state_.view) {
                    show_trace();
                } else {
                    set_view(view);  // redraws, and shows the trace with the new view
                }
                break;
            }
            case GraphKey::CtrlLeft:
            case GraphKey::CtrlRight:
                trace.jump(key == GraphKey::CtrlRight ? 1 : -1, trace_curves(), state_.view);
                show_trace();
                break;
            case GraphKey::Up:
            case GraphKey::Down:
                trace.switch_curve(key == GraphKey::Up ? 1 : -1, trace_curves());
                show_trace();
                break;
            case GraphKey::T:
            case GraphKey::Escape:
                trace.stop();
                show_trace();
                break;
            default:
                break;
        }
    }
}

}  // namespace quadrix
