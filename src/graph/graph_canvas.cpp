// SPDX-License-Identifier: GPL-3.0-or-later

#include "graph/graph_canvas.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBrush>
#include <QColor>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QThread>
#include <QThreadPool>
#include <QTransform>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <latch>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "graph/trace_point_accessible.hpp"

namespace quadrix {

namespace {

// Polylines are painted through only those of their vertices that keep the line within this
// many device pixels of every vertex: a quarter pixel is invisible, a curve sampled four times
// per pixel keeps a few hundred of its thousands of vertices, and Qt's cost grows with the
// count. Measured in device pixels: on a high-DPI screen a quarter of a canvas pixel would show
// as corners along a thick curve.
constexpr double LINE_TOLERANCE = 0.25;

// Items may lie anywhere, and the shading's strokes are not clamped; coordinates this far out
// are all alike to the picture, and keep the rasterizer's fixed-point arithmetic safe.
constexpr double COORDINATE_LIMIT = 1e5;

QColor to_qcolor(Color color) {
    return QColor(QRgb(0xff000000u | color.rgb));
}

QPointF to_qpoint(const Point& p) {
    return {std::clamp(p.x, -COORDINATE_LIMIT, COORDINATE_LIMIT),
            std::clamp(p.y, -COORDINATE_LIMIT, COORDINATE_LIMIT)};
}

// Everything that sets a pen apart; the painter gets a new pen only when this changes.
struct PenKey {
    Color color;
    double width = 0.0;
    Dash dash;  // {0, 0}: solid
    bool stipple = false;
    bool cosmetic = false;  // a text's pen: only its colour counts

    friend bool operator==(const PenKey&, const PenKey&) = default;
};

// A pattern without positive lengths on and off would never move along the line: solid.
bool is_dashed(const Dash& dash) {
    return dash.on > 0.0 && dash.off > 0.0;
}

// Butt ends keep dashes and strokes exactly as long as asked; round joins keep thick curves
// free of spikes at sharp turns.
QPen stroke_pen(const PenKey& key) {
    QPen pen(to_qcolor(key.color), key.width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    if (is_dashed(key.dash)) {
        // QPen measures a dash pattern in pen widths.
        const double unit = key.width > 0.0 ? key.width : 1.0;
        pen.setDashPattern({key.dash.on / unit, key.dash.off / unit});
    }
    return pen;
}

PenKey stroke_key(const Polyline& line) {
    return PenKey{line.color, line.width, line.dash.value_or(Dash{}), line.stipple, false};
}

// Where the top-left corner of a text box of `size` goes for its anchor point `at`.
QPointF anchored_top_left(const Point& at, TextAnchor anchor, QSizeF size) {
    double dx = 0.0;
    double dy = 0.0;
    switch (anchor) {
        case TextAnchor::TopLeft:
            break;
        case TextAnchor::Top:
            dx = size.width() / 2;
            break;
        case TextAnchor::TopRight:
            dx = size.width();
            break;
        case TextAnchor::Left:
            dy = size.height() / 2;
            break;
        case TextAnchor::Center:
            dx = size.width() / 2;
            dy = size.height() / 2;
            break;
        case TextAnchor::Right:
            dx = size.width();
            dy = size.height() / 2;
            break;
        case TextAnchor::BottomLeft:
            dy = size.height();
            break;
        case TextAnchor::Bottom:
            dx = size.width() / 2;
            dy = size.height();
            break;
        case TextAnchor::BottomRight:
            dx = size.width();
            dy = size.height();
            break;
    }
    return {at.x - dx, at.y - dy};
}

int justify_flag(Justify justify) {
    switch (justify) {
        case Justify::Center:
            return Qt::AlignHCenter;
        case Justify::Right:
            return Qt::AlignRight;
        case Justify::Left:
            break;
    }
    return Qt::AlignLeft;
}

// What a thread painting several bands of one list works out once for all of them: where each
// item lies, and where a text's lines go, which asks for the font's metrics. Filled in as bands
// need it.
class ItemCache {
  public:
    explicit ItemCache(std::size_t items) : bounds_(items), text_boxes_(items) {}

    std::optional<QRectF>& bounds(std::size_t item) { return bounds_[item]; }
    std::optional<QRectF>& text_box(std::size_t item) { return text_boxes_[item]; }

  private:
    std::vector<std::optional<QRectF>> bounds_;
    std::vector<std::optional<QRectF>> text_boxes_;
};

// Polylines are cut this far beyond the canvas's edges, on top of their pen's width: a pixel of
// antialiasing and one to spare. A segment that lies wholly further out cannot reach a pixel.
constexpr double CLIP_MARGIN = 2.0;

// A polyline of more than two points, not stippled, as it is painted (see LinePlanner): worked
// out once however many bands show it.
struct LinePlan {
    // The vertices that keep the line within LINE_TOLERANCE device pixels of its points.
    std::vector<Point> simplified;
    bool wide = false;
    // A wide line: the butt-ended pieces that Qt strokes, in order.
    std::vector<QLineF> pieces;
    // A thin line: its simplified vertices, and the runs of them that reach the canvas.
    std::vector<QPointF> vertices;
    std::vector<PolylineRun> runs;
    // Where the pieces or runs may paint, their pen's reach included; none when there is
    // nothing to paint.
    std::optional<QRectF> bounds;
};

// Works out LinePlans for a canvas of one size at one device scale.
//
// A curve sampled several times per pixel goes through only those of its vertices that keep it
// within LINE_TOLERANCE device pixels (simplify_polyline). Then the line is cut to the canvas:
// an order's curve may swing thousands of pixels above and below it, and every segment out
// there would cost Qt a stroke that paints nothing. Only whole segments are left out
// (clip_polyline), so that every segment painted has its own ends, and Qt, clipping it at the
// device's edge, works out the very pixels it always did.
//
// Qt strokes a wide antialiased polyline as one outline, which for a curve across the canvas
// costs ten times as much as its segments drawn as separate butt-ended lines, for which it has a
// fast path. So a wide line becomes its segments, each lengthened at a joint just enough to fill
// the outer corner (a miter, squared off beyond a right angle), and is dashed here, so that the
// dash runs on across the joints, and across the segments left out, as if they were painted.
class LinePlanner {
  public:
    LinePlanner(QSize size, double device_scale) : size_(size), device_scale_(device_scale) {}

    static bool is_planned(const Polyline& line) { return line.count > 2 && !line.stipple; }

    // Plans `line`, through `points`. `same_points`, when given, is the plan of a line through
    // the very same points (a curve drawn again in another style), whose simplified vertices
    // are this line's too.
    void plan(const Polyline& line, std::span<const Point> points, LinePlan& out,
              const LinePlan* same_points = nullptr) const {
        Scratch& scratch = scratch_;
        out.simplified.clear();
        out.pieces.clear();
        out.vertices.clear();
        out.runs.clear();
        out.bounds.reset();
        if (same_points == nullptr)
            simplify_polyline(points, LINE_TOLERANCE / device_scale_, out.simplified);
        const std::vector<Point>& simplified =
            same_points != nullptr ? same_points->simplified : out.simplified;
        const double margin = line.width + CLIP_MARGIN;
        const Box box{-margin, -margin, size_.width() + margin, size_.height() + margin};
        // Qt's fast path for thin antialiased lines takes only lines at most one device pixel
        // wide; a 1-pixel line on a high-DPI screen is wider.
        out.wide = line.width * device_scale_ > 1.0;
        if (!out.wide) {
            for (const Point& p : simplified)
                out.vertices.push_back(to_qpoint(p));
            // Qt dashes a thin line itself, from the start of each piece it is given.
            if (line.dash && is_dashed(*line.dash)) {
                out.runs.push_back({0, out.vertices.size()});
            } else {
                scratch.vertices.clear();
                for (const QPointF& q : out.vertices)
                    scratch.vertices.push_back({q.x(), q.y()});
                clip_polyline(scratch.vertices, box, out.runs);
            }
            for (const PolylineRun& run : out.runs) {
                for (std::size_t i = run.first; i < run.first + run.count; ++i)
                    extend_bounds(out.bounds, out.vertices[i]);
            }
            pad_bounds(out.bounds, line.width);
            return;
        }

        // Consecutive vertices that Qt takes for one would make a segment without direction.
        std::vector<Point>& vertices = scratch.vertices;
        vertices.clear();
        QPointF last;
        for (const Point& p : simplified) {
            const QPointF q = to_qpoint(p);
            if (vertices.empty() || last != q) {
                vertices.push_back({q.x(), q.y()});
                last = q;
            }
        }
        const std::size_t n = vertices.size();
        if (n < 2) return;
        std::vector<PolylineRun>& runs = scratch.runs;
        runs.clear();
        clip_polyline(vertices, box, runs);
        if (runs.empty()) return;
        const auto vertex = [&](std::size_t i) { return QPointF(vertices[i].x, vertices[i].y); };

        const double half_width = line.width / 2;
        // Lengthening at the joint after each segment; nothing at the two ends. Only the
        // vertices of the runs are needed.
        std::vector<double>& joint_extension = scratch.joint_extension;
        joint_extension.assign(n, 0.0);
        for (const PolylineRun& run : runs) {
            for (std::size_t i = std::max<std::size_t>(run.first, 1);
                 i < run.first + run.count && i + 1 < n; ++i) {
                const QPointF in = unit(vertex(i) - vertex(i - 1));
                const QPointF out = unit(vertex(i + 1) - vertex(i));
                const double cosine = QPointF::dotProduct(in, out);
                const double sine = std::fabs(in.x() * out.y() - in.y() * out.x());
                // tan(θ/2) = sin θ / (1 + cos θ), for a turn by θ.
                joint_extension[i] =
                    cosine <= 0.0 ? half_width : half_width * std::min(1.0, sine / (1.0 + cosine));
            }
        }

        const Dash dash = line.dash.value_or(Dash{});
        const bool dashed = is_dashed(dash);
        bool drawing = true;
        double remaining = dashed ? dash.on : std::numeric_limits<double>::infinity();
        auto run = runs.begin();
        for (std::size_t i = 0; i + 1 < n; ++i) {
            // Segment i is painted if a run holds it; the runs come in order.
            while (run != runs.end() && run->first + run->count - 1 <= i)
                ++run;
            const bool painted = run != runs.end() && run->first <= i;
            // A solid line carries nothing from one segment to the next.
            if (!painted && !dashed) continue;
            const QPointF a = vertex(i);
            const QPointF b = vertex(i + 1);
            const double length = QLineF(a, b).length();
            const QPointF u = (b - a) / length;
            double t = 0.0;
            while (t < length) {
                const double step = std::min(remaining, length - t);
                if (drawing && painted) {
                    // A piece that runs on from the previous segment, or into the next one,
                    // is lengthened there to fill the joint.
                    const double before = t == 0.0 ? joint_extension[i] : 0.0;
                    const bool runs_on = remaining > length - t;
                    const double after = runs_on ? joint_extension[i + 1] : 0.0;
                    out.pieces.emplace_back(a + u * (t - before), a + u * (t + step + after));
                }
                t += step;
                remaining -= step;
                if (remaining <= 0.0) {
                    drawing = !drawing;
                    remaining = drawing ? dash.on : dash.off;
                }
            }
        }
        for (const QLineF& piece : out.pieces) {
            extend_bounds(out.bounds, piece.p1());
            extend_bounds(out.bounds, piece.p2());
        }
        pad_bounds(out.bounds, line.width);
    }

  private:
    static void extend_bounds(std::optional<QRectF>& bounds, QPointF p) {
        if (!bounds) {
            bounds = QRectF(p, p);
            return;
        }
        bounds->setLeft(std::min(bounds->left(), p.x()));
        bounds->setRight(std::max(bounds->right(), p.x()));
        bounds->setTop(std::min(bounds->top(), p.y()));
        bounds->setBottom(std::max(bounds->bottom(), p.y()));
    }

    static void pad_bounds(std::optional<QRectF>& bounds, double margin) {
        if (bounds) *bounds = bounds->adjusted(-margin, -margin, margin, margin);
    }

    static QPointF unit(QPointF v) {
        const double length = std::sqrt(QPointF::dotProduct(v, v));
        return length > 0.0 ? v / length : QPointF();
    }

    // Working space, kept between paints, so that a redraw per drag motion does not allocate
    // it anew.
    struct Scratch {
        std::vector<Point> vertices;
        std::vector<PolylineRun> runs;
        std::vector<double> joint_extension;
    };
    static thread_local Scratch scratch_;

    QSize size_;
    double device_scale_;
};

thread_local LinePlanner::Scratch LinePlanner::scratch_;

// The plans of one list's polylines, shared by the threads that paint its bands, so that each
// line is simplified and cut once, not once per thread. Each thread first plans lines that no
// other has taken, then paints; it waits only for a plan that another thread is still working
// out, and the lines come in painting order, so that the first ones are ready first.
class SharedPlans {
  public:
    // Readies the plans for `list`, before any thread uses them.
    void reset(const DisplayList& list) {
        const std::vector<DisplayItem>& items = list.items();
        if (plans_.size() < items.size()) plans_.resize(items.size());
        if (ready_capacity_ < items.size()) {
            ready_ = std::make_unique<std::atomic<bool>[]>(items.size());
            ready_capacity_ = items.size();
        }
        planned_.clear();
        for (std::size_t i = 0; i < items.size(); ++i) {
            ready_[i].store(false, std::memory_order_relaxed);
            const Polyline* line = std::get_if<Polyline>(&items[i]);
            if (line == nullptr || !LinePlanner::is_planned(*line)) continue;
            // The first line through the same points, if one came before: a highlighted curve
            // is drawn again through the points of its thick line.
            std::optional<std::size_t> same;
            for (const Planned& earlier : planned_) {
                const Polyline& other = std::get<Polyline>(items[earlier.item]);
                if (other.first == line->first && other.count == line->count && !earlier.same) {
                    same = earlier.item;
                    break;
                }
            }
            planned_.push_back({i, same});
        }
        next_.store(0, std::memory_order_relaxed);
    }

    // Plans lines until every one is taken. A line through the points of one before it waits
    // for that one's vertices, which are taken earlier, and so never for a line taken later.
    void plan_lines(const DisplayList& list, const LinePlanner& planner) {
        for (std::size_t k = next_++; k < planned_.size(); k = next_++) {
            const Planned& planned = planned_[k];
            const Polyline& line = std::get<Polyline>(list.items()[planned.item]);
            const LinePlan* same = planned.same ? &plan(*planned.same) : nullptr;
            planner.plan(line, list.points(line), plans_[planned.item], same);
            ready_[planned.item].store(true, std::memory_order_release);
            ready_[planned.item].notify_all();
        }
    }

    // The plan of item i, a planned polyline, once it is ready. Only for a line that some
    // thread has taken.
    const LinePlan& plan(std::size_t i) const {
        ready_[i].wait(false, std::memory_order_acquire);
        return plans_[i];
    }

  private:
    std::vector<LinePlan> plans_;  // by item; kept between paints with their memory
    std::unique_ptr<std::atomic<bool>[]> ready_;
    std::size_t ready_capacity_ = 0;
    struct Planned {
        std::size_t item;
        std::optional<std::size_t> same;  // the first planned line through the same points
    };
    std::vector<Planned> planned_;  // the planned polylines, in order
    std::atomic<std::size_t> next_ = 0;
};

// Paints items in order, changing pen, brush, font and antialiasing only when an item needs
// different ones. Runs of two-point lines of one style (the shading's strokes) go to the
// painter in one call: they cover nothing of each other that a different order would change.
class ItemPainter {
  public:
    // `visible`: the part of the canvas the painter's device holds; work for the rest is skipped.
    // With a `cache`, the device holds `visible` and nothing else: items and segments that lie
    // wholly outside it are left out. With `plans`, the polylines' plans come from there.
    ItemPainter(QPainter& painter, QSize size, QRect visible, ItemCache* cache = nullptr,
                const SharedPlans* plans = nullptr)
        : painter_(painter),
          size_(size),
          visible_(visible & QRect(QPoint(0, 0), size)),
          device_scale_(device_scale(painter)),
          cache_(cache),
          plans_(plans) {}

    // Device pixels per canvas pixel: the screen's pixel ratio times any scaling the painter
    // already has.
    static double device_scale(const QPainter& painter) {
        const QTransform t = painter.deviceTransform();
        return std::sqrt(std::fabs(t.determinant()));
    }

    void paint(const DisplayList& list) {
        const std::vector<DisplayItem>& items = list.items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (cache_ != nullptr && !reaches_visible(list, i)) continue;
            const DisplayItem& item = items[i];
            item_ = i;
            if (const Polyline* line = std::get_if<Polyline>(&item)) {
                polyline(list, *line);
                continue;
            }
            flush_lines();
            if (const Polygon* shape = std::get_if<Polygon>(&item)) {
                polygon(list, *shape);
            } else if (const Oval* oval = std::get_if<Oval>(&item)) {
                ellipse(*oval);
            } else if (const Rectangle* rectangle = std::get_if<Rectangle>(&item)) {
                use_shape_style(rectangle->fill, rectangle->outline, 1.0);
                painter_.drawRect(box_rect(rectangle->box));
            } else {
                text(std::get<Text>(item));
            }
        }
        flush_lines();
    }

  private:
    // Whether item i may change a pixel of what this painter shows; antialiasing reaches a
    // pixel beyond an item's edge.
    bool reaches_visible(const DisplayList& list, std::size_t i) {
        if (plans_ != nullptr) {
            const Polyline* line = std::get_if<Polyline>(&list.items()[i]);
            if (line != nullptr && LinePlanner::is_planned(*line)) {
                const std::optional<QRectF>& bounds = plans_->plan(i).bounds;
                return bounds && bounds->adjusted(-1, -1, 1, 1).intersects(QRectF(visible_));
            }
        }
        std::optional<QRectF>& bounds = cache_->bounds(i);
        if (!bounds) bounds = item_bounds(list, i);
        return bounds->adjusted(-1, -1, 1, 1).intersects(QRectF(visible_));
    }

    QRectF item_bounds(const DisplayList& list, std::size_t i) {
        const DisplayItem& item = list.items()[i];
        const auto around = [this](std::span<const Point> points, double margin) {
            buffer_.clear();
            for (const Point& p : points)
                buffer_.push_back(to_qpoint(p));
            return bounds_of(buffer_).adjusted(-margin, -margin, margin, margin);
        };
        if (const Polyline* line = std::get_if<Polyline>(&item))
            return around(list.points(*line), line->width);
        if (const Polygon* shape = std::get_if<Polygon>(&item))
            return around(list.points(*shape), shape->width);
        if (const Oval* oval = std::get_if<Oval>(&item)) {
            const double w = oval->width;
            return box_rect(oval->box).adjusted(-w, -w, w, w);
        }
        if (const Rectangle* rectangle = std::get_if<Rectangle>(&item))
            return box_rect(rectangle->box).adjusted(-1, -1, 1, 1);
        // Glyphs may reach a little beyond their advances and line height.
        const Text& text = std::get<Text>(item);
        QRectF box = text_box(i, text);
        if (text.box) {
            const double padding = text.box->padding;
            box = placed_lines(*text.box, box).adjusted(-padding, -padding, padding, padding);
        }
        const double reach = box.height();
        return box.adjusted(-reach, -reach, reach, reach);
    }

    static QRectF bounds_of(const std::vector<QPointF>& points) {
        double left = points[0].x();
        double top = points[0].y();
        double right = left;
        double bottom = top;
        for (const QPointF& p : points) {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
        return QRectF(QPointF(left, top), QPointF(right, bottom));
    }

    static QRectF box_rect(const Box& box) {
        return QRectF(to_qpoint({box.x1, box.y1}), to_qpoint({box.x2, box.y2})).normalized();
    }

    void polyline(const DisplayList& list, const Polyline& line) {
        const PenKey key = stroke_key(line);
        const std::span<const Point> points = list.points(line);
        if (points.size() == 2) {
            if (!lines_.empty() && !(key == lines_key_)) flush_lines();
            lines_key_ = key;
            add_line(QLineF(to_qpoint(points[0]), to_qpoint(points[1])), key.width / 2);
            return;
        }
        flush_lines();
        if (key.stipple) {
            buffer_.clear();
            for (const Point& p : points)
                buffer_.push_back(to_qpoint(p));
            paint_stippled(key, bounds_of(buffer_), [this](QPainter& painter) {
                painter.drawPolyline(buffer_.data(), static_cast<int>(buffer_.size()));
            });
            return;
        }
        if (points.size() < 2) return;
        const LinePlan* plan = &plan_;
        if (plans_ != nullptr) {
            plan = &plans_->plan(item_);
        } else {
            LinePlanner(size_, device_scale_).plan(line, points, plan_);
        }
        if (plan->wide) {
            for (const QLineF& piece : plan->pieces)
                add_line(piece, key.width / 2);
            if (lines_.empty()) return;
            use_stroke(PenKey{key.color, key.width, Dash{}, false, false});
            painter_.drawLines(lines_.data(), static_cast<int>(lines_.size()));
            lines_.clear();
            return;
        }
        use_stroke(key);
        for (const PolylineRun& run : plan->runs) {
            painter_.drawPolyline(plan->vertices.data() + run.first, static_cast<int>(run.count));
        }
    }

    // Keeps a line for painting, unless a cache says the device holds only what is visible and
    // the line lies wholly outside that: Qt would clip it away, but only after setting it up.
    void add_line(const QLineF& line, double half_width) {
        const double margin = half_width + 1;
        if (cache_ != nullptr && (std::max(line.y1(), line.y2()) < visible_.top() - margin ||
                                  std::min(line.y1(), line.y2()) > visible_.bottom() + 1 + margin ||
                                  std::max(line.x1(), line.x2()) < visible_.left() - margin ||
                                  std::min(line.x1(), line.x2()) > visible_.right() + 1 + margin))
            return;
        lines_.push_back(line);
    }

    void flush_lines() {
        if (lines_.empty()) return;
        const auto draw = [this](QPainter& painter) {
            painter.drawLines(lines_.data(), static_cast<int>(lines_.size()));
        };
        if (lines_key_.stipple) {
            buffer_.clear();
            for (const QLineF& line : lines_) {
                buffer_.push_back(line.p1());
                buffer_.push_back(line.p2());
            }
            paint_stippled(lines_key_, bounds_of(buffer_), draw);
        } else {
            use_stroke(lines_key_);
            draw(painter_);
        }
        lines_.clear();
    }

    // A stipple drawn directly would cost Qt a pattern fill per item, tens of milliseconds for
    // a shading. Instead the strokes are drawn solid onto a transparent layer, every other
    // pixel of the layer is cleared in a checkerboard fixed to the canvas, and the layer is
    // laid over the canvas: overlapping strokes keep one checkerboard, as a stipple does.
    template <class Draw>
    void paint_stippled(const PenKey& key, const QRectF& bounds, const Draw& draw) {
        const double margin = key.width / 2 + 1;
        const QRect area =
            bounds.adjusted(-margin, -margin, margin, margin).toAlignedRect() & visible_;
        if (area.isEmpty()) return;
        const qreal ratio = painter_.device()->devicePixelRatio();
        const QSize pixels(static_cast<int>(std::ceil(area.width() * ratio)),
                           static_cast<int>(std::ceil(area.height() * ratio)));
        if (layer_.width() < pixels.width() || layer_.height() < pixels.height()) {
            layer_ = QImage(std::max(layer_.width(), pixels.width()),
                            std::max(layer_.height(), pixels.height()),
                            QImage::Format_ARGB32_Premultiplied);
        }
        for (int y = 0; y < pixels.height(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(layer_.scanLine(y)), pixels.width(), QRgb(0));
        layer_.setDevicePixelRatio(ratio);
        {
            QPainter layer_painter(&layer_);
            layer_painter.setClipRect(QRectF(QPointF(0, 0), QSizeF(area.size())));
            layer_painter.translate(-area.topLeft());
            // Without antialiasing: smoothed edges would blend overlapping strokes into a
            // solid fill instead of the checkerboard.
            layer_painter.setPen(stroke_pen(key));
            draw(layer_painter);
        }
        const int phase = static_cast<int>(std::lround((area.left() + area.top()) * ratio)) & 1;
        for (int y = 0; y < pixels.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(layer_.scanLine(y));
            for (int x = (y + phase + 1) & 1; x < pixels.width(); x += 2)
                row[x] = 0;
        }
        painter_.drawImage(QRectF(area), layer_, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }

    void polygon(const DisplayList& list, const Polygon& shape) {
        use_shape_style(shape.fill, shape.outline, shape.width);
        buffer_.clear();
        for (const Point& p : list.points(shape))
            buffer_.push_back(to_qpoint(p));
        painter_.drawPolygon(buffer_.data(), static_cast<int>(buffer_.size()));
    }

    static QString string_of(const Text& item) {
        return QString::fromUtf8(item.text.data(), std::ssize(item.text));
    }

    // Where the lines of `item`, item i of the list, lie; sets the painter's font to the item's.
    QRectF text_box(std::size_t i, const Text& item) {
        use_font(item.font);
        std::optional<QRectF> kept;
        std::optional<QRectF>& box = cache_ != nullptr ? cache_->text_box(i) : kept;
        if (!box) {
            const QSizeF size = QFontMetricsF(font_, painter_.device()).size(0, string_of(item));
            box = QRectF(anchored_top_left(item.at, item.anchor, size), size);
        }
        return *box;
    }

    // Where the lines of a boxed text go: moved, with their box, the least they must to keep
    // the box's margin from the canvas's edges; on a canvas too small for that the box keeps
    // its top-left corner in.
    QRectF placed_lines(const TextBox& box, const QRectF& lines) const {
        const double inset = box.padding + box.margin;
        const auto shift = [inset](double low, double high, double extent) {
            double d = 0.0;
            if (high + inset > extent) d = extent - inset - high;
            if (low + d - inset < 0.0) d = inset - low;
            return d;
        };
        return lines.translated(shift(lines.left(), lines.right(), size_.width()),
                                shift(lines.top(), lines.bottom(), size_.height()));
    }

    void text(const Text& item) {
        QRectF box = text_box(item_, item);
        if (item.box) {
            box = placed_lines(*item.box, box);
            // Whole pixels and no antialiasing: a crisp edge, and a fill that is the box's
            // colour up to its outline.
            const double padding = item.box->padding;
            const QRect outer = box.adjusted(-padding, -padding, padding, padding).toAlignedRect();
            use_antialiasing(false);
            use_pen(PenKey{item.box->outline, 1.0, Dash{}, false, false});
            use_brush(item.box->fill);
            painter_.drawRect(outer.adjusted(0, 0, -1, -1));
        }
        use_pen(PenKey{item.color, 0.0, Dash{}, false, true});
        painter_.drawText(box, justify_flag(item.justify) | Qt::AlignTop | Qt::TextDontClip,
                          string_of(item));
    }

    void use_stroke(const PenKey& key) {
        use_pen(key);
        use_antialiasing(true);
    }

    // On a high-DPI screen a marker's outline is wider than a device pixel, so Qt strokes it
    // with its general stroker, which costs twice what filling the marker does. The ring between
    // two filled ellipses, half the outline's width outside and inside the edge, is the same
    // outline, its outer edge within a fifth of a device pixel of the stroked one. At one device
    // pixel per canvas pixel the markers stay exactly as Qt strokes them.
    void ellipse(const Oval& oval) {
        const QRectF box = box_rect(oval.box);
        if (!(device_scale_ > 1.0 && oval.width * device_scale_ > 1.0)) {
            use_shape_style(oval.fill, oval.outline, oval.width);
            painter_.drawEllipse(box);
            return;
        }
        const double half = oval.width / 2;
        painter_.setPen(Qt::NoPen);
        has_pen_ = false;
        use_antialiasing(true);
        use_brush(oval.outline);
        painter_.drawEllipse(box.adjusted(-half, -half, half, half));
        const QRectF inside = box.adjusted(half, half, -half, -half);
        if (inside.width() <= 0.0 || inside.height() <= 0.0) return;
        use_brush(oval.fill);
        painter_.drawEllipse(inside);
    }

    void use_brush(Color fill) {
        if (has_brush_ && brush_color_ == fill) return;
        painter_.setBrush(to_qcolor(fill));
        brush_color_ = fill;
        has_brush_ = true;
    }

    void use_shape_style(Color fill, Color outline, double width) {
        use_pen(PenKey{outline, width, Dash{}, false, false});
        use_antialiasing(true);
        use_brush(fill);
    }

    void use_pen(const PenKey& key) {
        if (has_pen_ && key == pen_key_) return;
        pen_key_ = key;
        has_pen_ = true;
        if (key.cosmetic) {
            painter_.setPen(to_qcolor(key.color));
            return;
        }
        painter_.setPen(stroke_pen(key));
    }

    void use_antialiasing(bool on) {
        if (antialiasing_ == on) return;
        painter_.setRenderHint(QPainter::Antialiasing, on);
        antialiasing_ = on;
    }

    void use_font(const Font& font) {
        if (has_font_ && font == font_key_) return;
        font_ = QFont(QString::fromUtf8(font.family.data(), std::ssize(font.family)));
        font_.setPointSizeF(font.points);
        font_.setBold(font.bold);
        painter_.setFont(font_);
        font_key_ = font;
        has_font_ = true;
    }

    QPainter& painter_;
    QSize size_;
    QRect visible_;
    double device_scale_;
    std::vector<QPointF> buffer_;
    LinePlan plan_;  // without shared plans, the polyline being painted
    std::vector<QLineF> lines_;
    PenKey lines_key_;
    PenKey pen_key_;
    bool has_pen_ = false;
    Color brush_color_;
    bool has_brush_ = false;
    Font font_key_;
    QFont font_;
    bool has_font_ = false;
    bool antialiasing_ = false;
    ItemCache* cache_;
    const SharedPlans* plans_;
    std::size_t item_ = 0;  // the index of the item being painted
    // Kept between paints, so that a redraw per drag motion does not allocate it anew.
    static thread_local QImage layer_;
};

thread_local QImage ItemPainter::layer_;

// Below this many device rows per thread a canvas is not worth another thread.
constexpr int MIN_THREAD_ROWS = 192;

// About this many device rows make a band. Qt works out a clipped line's antialiasing from where
// the clip cuts it, so each cut moves a few pixels along a steep curve by a step or so: bands
// this tall leave an ordinary canvas at one band per thread, and cut up only the tall high-DPI
// ones, where the threads' shares of the work differ most.
constexpr int BAND_ROWS = 512;

// Threads of their own, so that painting never waits behind other work in Qt's global pool.
QThreadPool& band_pool() {
    static QThreadPool pool;
    return pool;
}

void paint_canvas_part(QPainter& painter, const DisplayList& list, QSize size, QRect visible,
                       ItemCache* cache = nullptr, const SharedPlans* plans = nullptr) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(QPoint(0, 0), size), to_qcolor(CANVAS_BACKGROUND));
    ItemPainter(painter, size, visible, cache, plans).paint(list);

    if (!size.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(to_qcolor(CANVAS_BORDER), 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
    }
    painter.restore();
}

}  // namespace

void paint_canvas(QPainter& painter, const DisplayList& list, QSize size) {
    paint_canvas_part(painter, list, size, QRect(QPoint(0, 0), size));
}

void paint_items(QPainter& painter, const DisplayList& list, QSize size) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    ItemPainter(painter, size, QRect(QPoint(0, 0), size)).paint(list);
    painter.restore();
}

bool paint_canvas_in_bands(QPainter& painter, const DisplayList& list, QSize size, int threads) {
    if (threads < 2 || threads > size.height()) return false;
    QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster) return false;
    QPaintDevice* device = engine->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image) return false;
    auto* image = static_cast<QImage*>(device);
    // Only a whole-number pixel ratio and a whole-pixel origin give each band an exact origin
    // of its own, so that every band draws what one painter would.
    const double ratio = image->devicePixelRatio();
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() != ratio || t.m22() != ratio ||
        ratio != std::round(ratio) || t.dx() != std::round(t.dx()) ||
        t.dy() != std::round(t.dy()) || image->depth() % 8 != 0)
        return false;
    const int r = static_cast<int>(ratio);
    const QRect canvas(static_cast<int>(t.dx()), static_cast<int>(t.dy()), size.width() * r,
                       size.height() * r);
    if (!image->rect().contains(canvas)) return false;
    // A canvas partly hidden by another widget is left to the one painter, which knows where.
    const QRegion system_clip = engine->systemClip();
    if (!system_clip.isEmpty() &&
        !(system_clip.rectCount() == 1 && system_clip.boundingRect().contains(canvas)))
        return false;
    if (painter.hasClipping()) return false;
    // Qt dashes a thin line itself and restarts its pattern where a band cuts the line off; the
    // program dashes only wide lines, which it dashes on its own, but any list is drawn right.
    for (const DisplayItem& item : list.items()) {
        const Polyline* line = std::get_if<Polyline>(&item);
        if (line != nullptr && line->dash && is_dashed(*line->dash) && !line->stipple &&
            line->width * ratio <= 1.0)
            return false;
    }

    const qsizetype stride = image->bytesPerLine();
    // The image is the one the painter already draws into, so it is not shared any more; the
    // bands write the same memory the painter would.
    uchar* bits = const_cast<uchar*>(image->constBits());
    const int pixel_bytes = image->depth() / 8;
    // More bands than threads, taken in turn by whichever thread is free: curves crowd some
    // rows, and a thread with fixed rows of those would keep the others waiting. The cuts
    // depend on the size alone, so that a picture painted again comes out the same.
    const int bands =
        std::min(size.height(), std::max(threads, (size.height() * r + BAND_ROWS - 1) / BAND_ROWS));
    auto band_top = [&](int i) { return size.height() * i / bands; };
    std::atomic<int> next_band = 0;
    // Kept between paints with the memory of its plans. The other threads reach it through the
    // reference: in their own code the name would be their own variable.
    static thread_local SharedPlans kept_plans;
    SharedPlans& plans = kept_plans;
    plans.reset(list);
    const double device_scale = ItemPainter::device_scale(painter);
    auto take_bands = [&] {
        plans.plan_lines(list, LinePlanner(size, device_scale));
        ItemCache cache(list.items().size());
        for (int i = next_band++; i < bands; i = next_band++) {
            const int top = band_top(i);
            const int bottom = band_top(i + 1);
            uchar* first = bits + (canvas.top() + top * r) * stride + canvas.left() * pixel_bytes;
            QImage band(first, canvas.width(), (bottom - top) * r, stride, image->format());
            band.setDevicePixelRatio(ratio);
            QPainter band_painter(&band);
            band_painter.translate(0, -top);
            paint_canvas_part(band_painter, list, size, QRect(0, top, size.width(), bottom - top),
                              &cache, &plans);
        }
    };
    std::latch done(threads - 1);
    for (int i = 1; i < threads; ++i) {
        band_pool().start([&] {
            take_bands();
            done.count_down();
        });
    }
    take_bands();
    done.wait();
    return true;
}

namespace {

// To a screen reader a plain widget is a nameless "unknown"; the canvas is a chart, and its
// description says what it shows. Its one child, while a trace runs, is the trace's point; the
// canvas has no child widgets.
class GraphAccessible : public QAccessibleWidget {
  public:
    explicit GraphAccessible(GraphCanvas* canvas)
        : QAccessibleWidget(canvas, QAccessible::Chart, QStringLiteral("Graph")) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description) return canvas()->description();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return canvas()->trace_point_accessible() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? canvas()->trace_point_accessible() : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child == canvas()->trace_point_accessible() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* point = canvas()->trace_point_accessible();
        return point && point->rect().contains(x, y) ? point : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        QAccessibleInterface* point = canvas()->trace_point_accessible();
        if (point && canvas()->hasFocus()) return point;
        return QAccessibleWidget::focusChild();
    }

  private:
    const GraphCanvas* canvas() const { return static_cast<const GraphCanvas*>(widget()); }
};

QAccessibleInterface* graph_accessible(const QString&, QObject* object) {
    if (auto* canvas = qobject_cast<GraphCanvas*>(object)) return new GraphAccessible(canvas);
    return nullptr;
}

}  // namespace

GraphCanvas::GraphCanvas(QWidget* parent) : QWidget(parent) {
    static const bool factory_installed = (QAccessible::installFactory(graph_accessible), true);
    (void)factory_installed;
    // paint_canvas covers every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Keyboard users reach the graph as they reach every control; a click focuses it too, so
    // that the keys act on what was last pointed at.
    setFocusPolicy(Qt::StrongFocus);
}

// The trace's point goes before the widget, whose interface is its parent.
GraphCanvas::~GraphCanvas() = default;

void GraphCanvas::set_description(const QString& description) {
    if (description == description_) return;
    description_ = description;
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void GraphCanvas::set_trace_readout(const QString& readout) {
    if (readout == trace_readout_) return;
    trace_readout_ = readout;
    if (!trace_point_) trace_point_ = std::make_unique<TracePointAccessibles>(this);
    QAccessibleInterface* point = nullptr;
    if (readout.isEmpty()) {
        trace_point_->hide();
    } else {
        point = trace_point_->show(readout);
    }
    QAccessibleEvent reordered(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reordered);
    if (point) {
        // The object was last shown with a readout two steps back, which a screen reader may
        // keep; this tells it to read the name again.
        QAccessibleEvent renamed(point, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
    // Only while the keys act on the graph: a readout that changes as the user types in a
    // field must leave the screen reader in that field.
    if (!hasFocus()) return;
    if (point) {
        QAccessibleEvent focused(point, QAccessible::Focus);
        QAccessible::updateAccessibility(&focused);
    } else {
        QAccessibleEvent focused(this, QAccessible::Focus);
        QAccessible::updateAccessibility(&focused);
    }
}

QAccessibleInterface* GraphCanvas::trace_point_accessible() const {
    return trace_point_ ? trace_point_->current() : nullptr;
}

DisplayList GraphCanvas::set_display_list(DisplayList list) {
    std::swap(list_, list);
    update();
    return list;
}

void GraphCanvas::set_overlay(DisplayList overlay) {
    if (overlay.empty() && overlay_.empty()) return;
    overlay_ = std::move(overlay);
    update();
}

void GraphCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!paint_canvas_in_bands(painter, list_, size(), paint_threads()))
        paint_canvas(painter, list_, size());
    paint_items(painter, overlay_, size());
    if (hasFocus()) {
        // Inside the border, so that the picture keeps its size and the border its colour.
        const double inset = 1 + CANVAS_FOCUS_RING_WIDTH / 2.0;
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(to_qcolor(CANVAS_FOCUS_RING), CANVAS_FOCUS_RING_WIDTH));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }
}

// The ring comes and goes with the focus; the picture under it stays as it is.
void GraphCanvas::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void GraphCanvas::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

int GraphCanvas::paint_threads() const {
    // A large canvas is painted on one thread per core, each with at least MIN_THREAD_ROWS
    // device rows.
    const int device_rows = static_cast<int>(height() * devicePixelRatioF());
    return std::max(1, std::min({QThread::idealThreadCount(), device_rows / MIN_THREAD_ROWS,
                                 max_paint_threads_}));
}

void GraphCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit resized();
}

void GraphCanvas::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // Some systems turn a vertical wheel into a horizontal one while a modifier is held.
    emit wheel_turned(delta.y() != 0 ? delta.y() : delta.x(), event->position());
    event->accept();
}

void GraphCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit pressed(event->position());
}

void GraphCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) emit dragged(event->position());
}

namespace {

// The graph's key for a key press, or none. Arrows come with the keypad modifier on some
// systems, and + and − from either keyboard; Shift is part of typing +, T or H on most
// layouts.
std::optional<GraphKey> graph_key(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool shift = event.modifiers() & Qt::ShiftModifier;
    if (modifiers == Qt::ControlModifier && !shift) {
        if (event.key() == Qt::Key_Left) return GraphKey::CtrlLeft;
        if (event.key() == Qt::Key_Right) return GraphKey::CtrlRight;
        return std::nullopt;
    }
    if (modifiers != Qt::NoModifier) return std::nullopt;
    switch (event.key()) {
        case Qt::Key_Left:
            return shift ? std::nullopt : std::optional(GraphKey::Left);
        case Qt::Key_Right:
            return shift ? std::nullopt : std::optional(GraphKey::Right);
        case Qt::Key_Up:
            return shift ? std::nullopt : std::optional(GraphKey::Up);
        case Qt::Key_Down:
            return shift ? std::nullopt : std::optional(GraphKey::Down);
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            return GraphKey::Plus;
        case Qt::Key_Minus:
            return GraphKey::Minus;
        case Qt::Key_T:
            return GraphKey::T;
        case Qt::Key_H:
            return GraphKey::H;
        case Qt::Key_Escape:
            return GraphKey::Escape;
        default:
            return std::nullopt;
    }
}

}  // namespace

void GraphCanvas::keyPressEvent(QKeyEvent* event) {
    const std::optional<GraphKey> key = graph_key(*event);
    if (!key) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    emit key_pressed(*key);
}

}  // namespace quadrix
