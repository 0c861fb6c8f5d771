// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QMainWindow>
#include <QPointF>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "app/bound_text.hpp"
#include "graph/audio_trace.hpp"
#include "graph/display_list.hpp"
#include "graph/trace.hpp"
#include "graph/view_window.hpp"
#include "results/results_document.hpp"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTextEdit;

namespace quadrix {

class AudioPlayer;
class BannerCanvas;
class PointsDialog;
class GraphCanvas;
enum class GraphKey;
class LegendBar;
class LogoCanvas;

/// A message for the user: an information or an error box with its title and text.
struct Message {
    enum class Kind { Information, Error };
    Kind kind = Kind::Information;
    QString title;
    QString text;
};

/// Where the window's messages go instead of modal boxes (tests capture them here).
using MessageSink = std::function<void(const Message&)>;

/// Where the window's sounds go instead of the audio output (tests capture them here): each
/// sound starts in place of the one playing, and an empty one stops it. The sink answers false
/// when there is no output to play on.
using SoundSink = std::function<bool(const Sound&)>;

/// The status line's words when H finds no audio output.
inline constexpr const char* NO_AUDIO_OUTPUT_TEXT = "No audio output found.";

/// How a curve is named to the user and in the drop-downs: "f(x)", "g(x)", an order's label,
/// "(none)" for no curve.
std::string curve_display_name(const std::optional<CurveKey>& key);

/// The window's title.
inline constexpr const char* APP_TITLE = "Novapane";

/// The main window and the owner of all state of the running program. Handlers are methods:
/// they read the inputs, compute, write the state and redraw.
class Quadrix : public QMainWindow {
    Q_OBJECT

  public:
    explicit Quadrix(QWidget* parent = nullptr);
    ~Quadrix() override;

    const AppState& state() const { return state_; }
    /// Write access for the handlers of later features and for tests that set up a state.
    AppState& state() { return state_; }

    /// Rebuilds the graph's picture from the state and asks the canvas to repaint.
    void draw();
    /// The graph's description for screen readers follows the state; draw ends with it.
    void describe_graph();
    /// Rebuilds the legend row from the state.
    void refresh_legend();
    /// The common refresh after a display toggle or an integration constant: g is compiled
    /// again with its points for the current view, picks of curves no longer shown are dropped,
    /// and everything is redrawn. Failures are swallowed: a toggle never shows an error of its
    /// own (a g(x) that does not compile still reports itself).
    void on_toggle_change();

    // The pipelines and the other handlers.
    /// Reads f, g, a and b, fits the view to the bounds, integrates, finds every special point
    /// and redraws everything. Inputs that do not read change nothing but show one error box.
    void calculate();
    /// As calculate, without areas, in the -4..4 view; blank bounds read as -5 and 5.
    void graph_only();
    /// Compiles g(x) when its field holds text and "Show g(x)" is on; true when g is usable. A
    /// text that does not compile is reported and switches "Show g(x)" off.
    bool compile_g();
    /// compile_g, then g's points, crossings and touchings over the current view.
    void recompile_g_and_dependents();
    void toggle_show_g();
    /// The "Show g(x)" button shows the state of the toggle.
    void sync_show_g_button();
    /// The Quick-math field's value in the 16-digit form; throws EvaluationError with a message
    /// for the user when it does not read.
    std::string safe_quick_math() const;
    void run_quick_math();
    void copy_approximate();
    void solve_for_x();
    void clear_entries();
    /// Rebuilds the results document from the state; calc_mode shows the areas and bounds.
    void show_right_panel(bool calc_mode);
    void draw_results_banner();
    /// The picker drop-downs show the current selection.
    void sync_selection_labels();

    // Comparing two curves.
    /// A click on a curve in the legend: the next step of the A/B selection cycle.
    void on_legend_click(const QString& key);
    /// A choice in the picker's A ('a') or B ('b') drop-down.
    void on_pick_ab_combo_change(char which);
    void clear_curve_selection();
    /// The Area tab's A/B calculator. Run silently it only updates its fields and the record:
    /// no message, no curve switched on, no change of selection, and no panel rebuild (its
    /// silent callers rebuild the panel next).
    void calculate_fg_directed_area(bool silent = false);
    /// a and b become the outermost f–g crossings, then Calculate runs with f and g picked.
    void area_between_fg_via_intersections();
    /// The picked pair's areas over the stored bounds and its points in the current view.
    void recompute_area_between_selected();
    void refresh_picker_summary();
    /// f while compiled, g while compiled and shown, an order while ticked.
    bool curve_key_active(std::string_view key) const;

    // Dialogs; each call opens a new, independent window and returns it.
    PointsDialog* show_all_points_dialog();
    QDialog* show_functions();
    QDialog* show_about();

    /// Messages go to `sink` instead of modal boxes; an empty sink restores the boxes.
    void set_message_sink(MessageSink sink) { message_sink_ = std::move(sink); }
    /// Sounds go to `sink` instead of the audio output; an empty sink restores the output.
    void set_sound_sink(SoundSink sink) { sound_sink_ = std::move(sink); }

    // Navigation.
    void zoom(double factor);
    void zoom_axis(Axis axis, double factor);
    void mouse_zoom(int wheel_delta);
    void start_pan(QPointF pointer);
    void do_pan(QPointF pointer);
    void reset_view();
    void fit_scale();
    void scale_1to1();
    /// The arrow keys' pan: the view moves a tenth of its span, as a drag would move it.
    void pan_tenth(int right, int up);

    // The graph from the keyboard (graph_keys.cpp).
    /// A key on the focused graph: arrows pan and + and − zoom as the buttons do; T switches
    /// the trace on and off, Escape off. While tracing, ← and → step along the curve (and pan
    /// past the view's edge), Ctrl+← and Ctrl+→ jump between its special points in view, ↑ and
    /// ↓ go to the next and the previous curve shown. H switches the sound on, playing the
    /// traced curve (or the one the trace would start on) across the view, and off again;
    /// Escape switches it off too. While it is on, each of the trace's keys plays its place.
    void on_graph_key(GraphKey key);
    /// Whether H has switched the sound on (see on_graph_key).
    bool audio_on() const { return audio_on_; }
    /// The curves the trace can run along now, with their special points.
    std::vector<TraceCurve> trace_curves() const;
    /// The trace shown as the state has it: kept on a curve and in the view after a change,
    /// drawn over the graph, and read out as the graph's description while it is on.
    void show_trace();

  signals:
    /// The trace went on or off, or moved to another curve or x (see state().trace).
    void trace_changed();

  public:
    /// Labels of the drop-down lists in order, with the key each stands for (empty: none).
    const std::vector<std::pair<QString, std::string>>& fg_ab_label_to_key() const {
        return fg_ab_label_to_key_;
    }
    const std::vector<std::pair<QString, std::string>>& pick_ab_label_to_key() const {
        return pick_ab_label_to_key_;
    }

  private:
    void set_window_icon();
    void autosize_window();
    void check_window_fills_screen();
    void build();
    QWidget* build_header();
    QWidget* build_controls_column();
    QWidget* build_top_right_column();
    QTabWidget* build_notebook();
    QWidget* build_area_tab();
    QWidget* build_derivatives_tab();
    QWidget* build_integrals_tab();
    QWidget* build_picker_tab();
    QWidget* build_button_row();
    QWidget* build_solve_row();
    QWidget* build_results_column();
    QWidget* build_graph_column();
    QComboBox* make_curve_combo(const char* name, const QString& accessible_name,
                                const std::vector<std::pair<QString, std::string>>& entries,
                                BoundText* shown, const std::function<void()>& on_choice);
    BoundText* bound(const char* name, const QString& initial);
    QLineEdit* result_entry(BoundText* value, int chars, int font_points, const char* name);
    QSize canvas_size() const;
    void bind_order_check(const std::string& key, QCheckBox* check);
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// The world window after a navigation step, kept valid, and a redraw.
    void set_view(const ViewWindow& view);
    void show_message(Message::Kind kind, const QString& title, const QString& text);
    void set_status(const QString& text);
    /// True when every step ran; a failure has been reported.
    bool run_pipeline(bool calc_mode);
    std::shared_ptr<const Curve> curve_of(std::string_view key) const;
    /// Ticks an order's box without its refresh; the caller redraws.
    void set_order_shown(const std::string& key);
    void switch_g_on();
    void set_fg_direction(const std::string& direction);
    void redraw_picked_markers();
    /// The points dialog's text for the given targets; writes the count to the status line.
    std::vector<StyledRun> points_document(std::size_t left_target, std::size_t right_target);
    /// The g(x) field compiled, or none when g is not to be active; reports a text that does
    /// not compile and switches the toggle off, without touching g itself.
    struct GCompile {
        std::optional<CurveFunction> g;
        std::string text;
    };
    GCompile compile_g_text();
    void apply_g(GCompile compiled);
    /// g's points, crossings and touchings with f over the current view.
    void find_g_points();
    /// H: the sweep of the curve heard, or silence.
    void toggle_audio();
    void stop_audio();
    /// Plays `sound` on the sound sink or the audio output; false, said in the status line
    /// the first time, when there is no output.
    bool play_sound(const Sound& sound);
    /// The trace's place heard, while the sound is on.
    void sound_trace_step();
    /// The redraw that ends every handler; the panel is rebuilt only once f exists.
    void redraw_everything(bool calc_mode);
    /// The Area tab's calculators follow the new inputs.
    void refresh_area_calculators();

    AppState state_;
    /// The trace as show_trace last showed it, so that trace_changed tells of each move once.
    struct TracePlace {
        bool active = false;
        CurveKey key;
        double x = 0.0;
        friend bool operator==(const TracePlace&, const TracePlace&) = default;
    };
    TracePlace shown_trace_;
    QImage icon_img_;
    DisplayList recycled_list_;  ///< the list the canvas showed last, reused by the next redraw
    MessageSink message_sink_;
    SoundSink sound_sink_;
    /// Made on the first sound, so that a window that plays none never opens the audio output.
    std::unique_ptr<AudioPlayer> audio_player_;
    bool audio_on_ = false;
    bool told_no_audio_ = false;  ///< the status line has said there is no output

  public:
    // Widgets and bound values, under the names the handlers use.
    QFrame* surface = nullptr;
    LogoCanvas* logo = nullptr;
    QPushButton* show_g_btn = nullptr;
    QLineEdit* quick_math = nullptr;
    BoundText* approx_var = nullptr;
    QLineEdit* approx_entry = nullptr;
    QLineEdit* ent_f = nullptr;
    QLineEdit* ent_g = nullptr;
    QLineEdit* ent_a = nullptr;
    QLineEdit* ent_b = nullptr;
    QTabWidget* graphs_notebook = nullptr;
    BoundText* fg_a_var = nullptr;
    BoundText* fg_b_var = nullptr;
    BoundText* fg_area_var = nullptr;
    BoundText* fg_abs_area_var = nullptr;
    std::map<std::string, QLineEdit*> const_entries;
    std::map<std::string, QCheckBox*> order_checks;
    QCheckBox* area_between_check = nullptr;
    QButtonGroup* fg_direction_group = nullptr;
    BoundText* pick_a_var = nullptr;
    BoundText* pick_b_var = nullptr;
    BoundText* area_between_selected_var = nullptr;
    BoundText* area_between_abs_var = nullptr;
    BoundText* picker_summary_var = nullptr;
    QLineEdit* solve_x_entry = nullptr;
    BoundText* solve_f_var = nullptr;
    BoundText* solve_g_var = nullptr;
    QSplitter* content = nullptr;
    GraphCanvas* graph = nullptr;
    LegendBar* legend_frame = nullptr;
    QPushButton* more_points_button = nullptr;
    BannerCanvas* results_banner = nullptr;
    QTextEdit* right_text = nullptr;
    QLabel* status_line = nullptr;

  private:
    std::vector<std::pair<QString, std::string>> fg_ab_label_to_key_;
    std::vector<std::pair<QString, std::string>> pick_ab_label_to_key_;
};

}  // namespace quadrix
