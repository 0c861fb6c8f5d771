#pragma once

#include <QPointF>
#include <QSize>
#include <QWidget>

#include <algorithm>

#include "graph/display_list.hpp"

class QPainter;

namespace quadrix {

inline constexpr Color CANVAS_BACKGROUND = Color::hex("#ffffff");
inline constexpr Color CANVAS_BORDER = Color::hex("#2a2e3d");

/// Paints a canvas `size` pixels large onto the painter's device from its top-left corner: the
/// white background, every item of `list` in order (antialiased; stippled strokes as a crisp
/// 50 % checkerboard), then a 1-pixel border. Works on any paint device; leaves the painter's
/// state as it found it.
void paint_canvas(QPainter& painter, const DisplayList& list, QSize size);

/// Paints what paint_canvas paints, in `bands` horizontal bands at once on as many threads,
/// when the painter draws straight into a raster image with a whole-number pixel ratio and no
/// clip. The pixels are those of paint_canvas, except that a line crossing a band's edge may
/// differ by a step or two of antialiasing where Qt cuts it. Returns false, having painted
/// nothing, when it cannot (or `bands` is below 2).
bool paint_canvas_in_bands(QPainter& painter, const DisplayList& list, QSize size, int bands);

/// The graph's drawing surface: shows a display list and reports the pointer. It keeps no
/// picture of its own beyond the list last given, and knows nothing of what the list means.
class GraphCanvas : public QWidget {
    Q_OBJECT

  public:
    explicit GraphCanvas(QWidget* parent = nullptr);

    /// Replaces what the canvas shows (an empty list clears it) and schedules a repaint.
    /// Gives back the list shown until now, whose memory the next build_plot can reuse.
    DisplayList set_display_list(DisplayList list);

    const DisplayList& display_list() const { return list_; }

    /// How many bands, each on a thread of its own, the next full repaint is painted in (see
    /// paint_canvas_in_bands): one per core, none under 192 device rows, at most the limit set.
    int paint_bands() const;
    /// Caps paint_bands(); 1 paints with one painter as on a one-core machine.
    void set_max_paint_bands(int bands) { max_paint_bands_ = std::max(1, bands); }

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

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    // Beyond this many bands each would spend more on every item's set-up than on its rows.
    static constexpr int MAX_BANDS = 8;

    DisplayList list_;
    int max_paint_bands_ = MAX_BANDS;
};

}  // namespace quadrix
