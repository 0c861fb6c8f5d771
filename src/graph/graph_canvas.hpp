// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPointF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <memory>

#include "graph/display_list.hpp"

class QAccessibleInterface;
class QPainter;

namespace quadrix {

class TracePointAccessibles;

inline constexpr Color CANVAS_BACKGROUND = Color::hex("#ffffff");
inline constexpr Color CANVAS_BORDER = Color::hex("#2a2e3d");
/// The ring inside the border while the canvas has the keyboard focus.
inline constexpr Color CANVAS_FOCUS_RING = Color::hex("#0000ff");
inline constexpr int CANVAS_FOCUS_RING_WIDTH = 2;

/// Paints a canvas `size` pixels large onto the painter's device from its top-left corner: the
/// white background, every item of `list` in order (antialiased; stippled strokes as a crisp
/// 50 % checkerboard), then a 1-pixel border. Segments of polylines (not stippled) that lie
/// wholly further out than their pen's width and two pixels beyond the canvas's edges are left
/// out. Works on any paint device; leaves the painter's state as it found it.
void paint_canvas(QPainter& painter, const DisplayList& list, QSize size);

/// Paints what paint_canvas paints on `threads` threads at once, when the painter draws straight
/// into a raster image with a whole-number pixel ratio and no clip: the canvas is cut into
/// horizontal bands of about 512 device rows (at least one per thread), which the threads take
/// in turn, each band by a painter of its own; each polyline is simplified and clipped once for
/// all bands. The pixels are those of paint_canvas, except that a line crossing a band's edge
/// may differ by a step or two of antialiasing where Qt cuts it; the bands depend on the size
/// alone, so a list painted again gives the same pixels. Returns false, having painted nothing,
/// when it cannot (or `threads` is below 2).
bool paint_canvas_in_bands(QPainter& painter, const DisplayList& list, QSize size, int threads);

/// Paints the items of `list` over what the painter's device already shows on a canvas `size`
/// pixels large, as paint_canvas paints them but without background or border. Leaves the
/// painter's state as it found it.
void paint_items(QPainter& painter, const DisplayList& list, QSize size);

/// The keys the graph answers while it has the focus, as the canvas reports them.
enum class GraphKey {
    Left,
    Right,
    Up,
    Down,
    CtrlLeft,   ///< Ctrl+←
    CtrlRight,  ///< Ctrl+→
    Plus,       ///< + on either keyboard, or =, the same key without Shift on many layouts
    Minus,      ///< − on either keyboard
    T,
    H,
    Escape,
};

/// The graph's drawing surface: shows a display list, with a second one over it, and reports
/// the pointer and the keys of GraphKey. It keeps no picture of its own beyond the lists last
/// given, and knows nothing of what they mean. It takes the keyboard focus (by Tab or a click)
/// and then shows a ring inside its border.
/// To assistive technology it is a chart named "Graph" whose description is the text last
/// given to set_description, and which, while a trace runs, has a child that stands for the
/// trace's point (see set_trace_readout).
class GraphCanvas : public QWidget {
    Q_OBJECT

  public:
    explicit GraphCanvas(QWidget* parent = nullptr);
    ~GraphCanvas() override;

    /// Replaces what the canvas shows (an empty list clears it) and schedules a repaint.
    /// Gives back the list shown until now, whose memory the next build_plot can reuse.
    DisplayList set_display_list(DisplayList list);

    const DisplayList& display_list() const { return list_; }

    /// Items painted over the display list, such as a marker that moves on its own: changing
    /// them repaints without a new display list. An empty list removes them.
    void set_overlay(DisplayList overlay);
    const DisplayList& overlay() const { return overlay_; }

    /// What the canvas shows, in words, for screen readers; a change is announced to them.
    void set_description(const QString& description);
    const QString& description() const { return description_; }

    /// The trace's readout while a trace runs, empty when it stops. To assistive technology the
    /// chart then has one child, static text named by the readout, which takes the focus with
    /// each new readout while the canvas has the keyboard focus, so that a screen reader says
    /// every step; when the trace stops the child goes and the focus returns to the chart.
    /// Nothing is drawn for it.
    void set_trace_readout(const QString& readout);
    const QString& trace_readout() const { return trace_readout_; }
    /// The child that stands for the trace's point, or null while no trace runs.
    QAccessibleInterface* trace_point_accessible() const;

    /// How many threads paint the next full repaint (see paint_canvas_in_bands): one per core,
    /// but none for less than 192 device rows, and at most the limit set.
    int paint_threads() const;
    /// Caps paint_threads(); 1 paints with one painter as on a one-core machine.
    void set_max_paint_threads(int threads) { max_paint_threads_ = std::max(1, threads); }

  signals:
    /// The canvas changed size; width() and height() are the new size.
    void resized();
    /// The wheel turned over the canvas: delta > 0 away from the user (vertical wheel, or a
    /// horizontal one when the vertical delta is 0), at canvas position `pos`.
    void wheel_turned(int delta, QPointF pos);
    /// The left button went down at canvas position `pos`.
    void pressed(QPointF pos);
    /// The pointer moved to `pos` with the left button held.
    void dragged(QPointF pos);
    /// One of the graph's keys went down (again, while held). Other keys go on to the parent.
    void key_pressed(GraphKey key);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    // Beyond this many threads each would spend more on starting up than on its bands.
    static constexpr int MAX_PAINT_THREADS = 8;

    DisplayList list_;
    DisplayList overlay_;
    QString description_;
    QString trace_readout_;
    // Made on the first readout.
    std::unique_ptr<TracePointAccessibles> trace_point_;
    int max_paint_threads_ = MAX_PAINT_THREADS;
};

}  // namespace quadrix
