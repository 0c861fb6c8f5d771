// SPDX-License-Identifier: GPL-3.0-or-later

// The graph from the keyboard: the arrows pan and + and − zoom through the same steps as a
// drag and the buttons; T runs a trace along the curves shown, whose readout is drawn beside
// it and is the graph's description, so that a screen reader says it at each step; H plays
// the curve as sound, and then each step of the trace is heard too.

#include <string>
#include <vector>

#include "app/qt_text.hpp"
#include "app/quadrix.hpp"
#include "graph/audio_player.hpp"
#include "graph/audio_trace.hpp"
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
        graph->set_trace_readout(to_qstring(reading.text));
    } else {
        graph->set_overlay({});
        describe_graph();
        graph->set_trace_readout({});
    }
}

bool Quadrix::play_sound(const Sound& sound) {
    bool played = false;
    if (sound_sink_) {
        played = sound_sink_(sound);
    } else {
        if (!audio_player_) audio_player_ = std::make_unique<AudioPlayer>();
        played = audio_player_->play(sound);
    }
    // Said once: a user without speakers who presses H again knows it already, and the status
    // line goes on to say other things.
    if (!played && !told_no_audio_) {
        told_no_audio_ = true;
        set_status(QString::fromLatin1(NO_AUDIO_OUTPUT_TEXT));
    }
    return played;
}

void Quadrix::stop_audio() {
    audio_on_ = false;
    if (sound_sink_) {
        sound_sink_(Sound{});
    } else if (audio_player_) {
        audio_player_->stop();
    }
}

void Quadrix::toggle_audio() {
    if (audio_on_) {
        stop_audio();
        return;
    }
    const std::vector<TraceCurve> curves = trace_curves();
    if (curves.empty()) return;
    // The traced curve, or the one T would start the trace on.
    const TraceCurve* curve = &curves.front();
    for (const TraceCurve& c : curves) {
        if (c.key == state_.trace.key()) curve = &c;
    }
    audio_on_ = play_sound(sweep_sound(*curve, state_.view));
}

void Quadrix::sound_trace_step() {
    if (!audio_on_ || !state_.trace.active()) return;
    const TraceReading reading = state_.trace.read(trace_curves(), state_.view);
    // An output that has gone away ends the sound, as H would.
    if (!play_sound(step_sound(reading, state_.view))) audio_on_ = false;
}

void Quadrix::on_graph_key(GraphKey key) {
    Trace& trace = state_.trace;
    // + and − zoom whether or not the trace is on; the trace stays in the new view.
    if (key == GraphKey::Plus || key == GraphKey::Minus) {
        zoom(key == GraphKey::Plus ? ZOOM_IN_FACTOR : ZOOM_OUT_FACTOR);
        return;
    }
    // The sound is the same with the trace on or off.
    if (key == GraphKey::H) {
        toggle_audio();
        return;
    }
    if (key == GraphKey::Escape && audio_on_) stop_audio();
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
                sound_trace_step();
                break;
            }
            case GraphKey::CtrlLeft:
            case GraphKey::CtrlRight:
                trace.jump(key == GraphKey::CtrlRight ? 1 : -1, trace_curves(), state_.view);
                show_trace();
                sound_trace_step();
                break;
            case GraphKey::Up:
            case GraphKey::Down:
                trace.switch_curve(key == GraphKey::Up ? 1 : -1, trace_curves());
                show_trace();
                sound_trace_step();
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
