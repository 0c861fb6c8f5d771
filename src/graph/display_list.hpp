// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quadrix {

/// An opaque colour, 0xRRGGBB.
struct Color {
    std::uint32_t rgb = 0;

    /// The colour of a "#rrggbb" text (hexadecimal digits in either case); black for any
    /// other text.
    static constexpr Color hex(std::string_view text) {
        if (text.size() != 7 || text[0] != '#') return Color{};
        std::uint32_t rgb = 0;
        for (std::size_t i = 1; i < text.size(); ++i) {
            const char c = text[i];
            std::uint32_t digit = 0;
            if (c >= '0' && c <= '9') {
                digit = static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                return Color{};
            }
            rgb = rgb * 16 + digit;
        }
        return Color{rgb};
    }

    /// "#rrggbb" in lower case.
    std::string to_hex() const;

    friend bool operator==(Color, Color) = default;
};

/// Writes the colour as "#rrggbb", so that test failures name it.
std::ostream& operator<<(std::ostream& out, Color color);

/// A point on the canvas, in pixels: origin top-left, y downward.
struct Point {
    double x = 0.0;
    double y = 0.0;

    friend bool operator==(const Point&, const Point&) = default;
};

/// Writes "(x, y)", so that test failures name the point.
std::ostream& operator<<(std::ostream& out, const Point& point);

/// An axis-aligned box given by two opposite corners, in pixels.
struct Box {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;

    friend bool operator==(const Box&, const Box&) = default;
};

/// Writes "(x1, y1, x2, y2)".
std::ostream& operator<<(std::ostream& out, const Box& box);

/// A dash pattern: `on` pixels drawn, then `off` pixels left out, repeated along the line.
struct Dash {
    double on = 0.0;
    double off = 0.0;

    friend bool operator==(const Dash&, const Dash&) = default;
};

/// Straight segments through `count` points (at least two) of the list's point store,
/// starting at `first`; read them with DisplayList::points. Never smoothed.
struct Polyline {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    Color color;
    double width = 1.0;
    std::optional<Dash> dash;  ///< none: solid
    bool stipple = false;      ///< painted on every other pixel, in a checkerboard
};

/// A closed, filled shape through `count` points of the list's point store from `first`.
struct Polygon {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    Color fill;
    Color outline;
    double width = 1.0;  ///< of the outline
};

/// An ellipse inscribed in `box`, filled and outlined.
struct Oval {
    Box box;
    Color fill;
    Color outline;
    double width = 1.0;  ///< of the outline
};

/// A filled rectangle with a 1-pixel outline.
struct Rectangle {
    Box box;
    Color fill;
    Color outline;
};

/// Which point of a text's bounding box sits on the text's anchor point.
enum class TextAnchor {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
};

/// How the lines of a text of several lines line up with each other.
enum class Justify { Left, Center, Right };

/// A font: one of the program's families ("Segoe UI", "Consolas", "Cambria",
/// "Cambria Math"), its size in points, and whether it is bold.
struct Font {
    std::string family;
    int points = 10;
    bool bold = false;

    friend bool operator==(const Font&, const Font&) = default;
};

/// An opaque box behind a text, so that the text reads the same whatever lies under it.
struct TextBox {
    Color fill;
    Color outline;         ///< 1 pixel wide
    double padding = 4.0;  ///< between the text's lines and the box's edges, in pixels
    /// The least distance between the box and the canvas's edges: a boxed text is moved as
    /// little as it must to keep it (as far as the canvas is large enough), whatever its anchor.
    double margin = 4.0;

    friend bool operator==(const TextBox&, const TextBox&) = default;
};

/// A text, possibly of several lines joined by '\n' (UTF-8).
struct Text {
    Point at;
    std::string text;
    Color color;
    TextAnchor anchor = TextAnchor::TopLeft;
    Justify justify = Justify::Left;
    Font font;
    std::optional<TextBox> box;  ///< none: the text alone, kept wherever its anchor puts it
};

/// One drawing item; see DisplayList.
using DisplayItem = std::variant<Polyline, Polygon, Oval, Rectangle, Text>;

/// What a canvas shows: items in painting order, later ones covering earlier ones.
/// Coordinates are pixels and may lie anywhere, also off the canvas, which clips. The points
/// of all polylines and polygons share one store, so that thousands of short strokes cost no
/// allocation each.
class DisplayList {
  public:
    /// Adds a polyline through `points` in `color`, `width` pixels wide; solid unless `dash`
    /// is given. Fewer than two points add nothing.
    void add_polyline(std::span<const Point> points, Color color, double width,
                      std::optional<Dash> dash = std::nullopt, bool stipple = false);

    /// Adds a polyline through the same points as `line`, an item of this list, without
    /// storing them again: a curve drawn twice in different styles.
    void add_polyline_through(const Polyline& line, Color color, double width,
                              std::optional<Dash> dash = std::nullopt, bool stipple = false);

    /// Adds the two-point polyline from `from` to `to`.
    void add_line(Point from, Point to, Color color, double width,
                  std::optional<Dash> dash = std::nullopt, bool stipple = false);

    /// Adds a filled polygon through `points`; an empty list adds nothing.
    void add_polygon(std::span<const Point> points, Color fill, Color outline, double width = 1.0);

    void add_oval(const Box& box, Color fill, Color outline, double width = 1.0);

    void add_rectangle(const Box& box, Color fill, Color outline);

    void add_text(Text text);

    /// Makes room for about this many items and points, so that building allocates less.
    void reserve(std::size_t items, std::size_t points);

    /// Removes every item and point but keeps the memory, so that a list can be built again
    /// in place of one no longer shown.
    void clear();

    /// The items in painting order.
    const std::vector<DisplayItem>& items() const { return items_; }

    bool empty() const { return items_.empty(); }

    /// The points of an item of this list.
    std::span<const Point> points(const Polyline& line) const {
        return {points_.data() + line.first, line.count};
    }
    std::span<const Point> points(const Polygon& shape) const {
        return {points_.data() + shape.first, shape.count};
    }

  private:
    std::uint32_t store(std::span<const Point> points);

    std::vector<DisplayItem> items_;
    std::vector<Point> points_;
};

/// Appends to `out` the points of a polyline that stays within `tolerance` pixels of every
/// point of `points`: a subsequence that keeps the first and the last point and leaves out
/// those that lie that close to the segment between the points kept on either side. A painter
/// spends time on every vertex of a wide line, and a curve sampled several times per pixel
/// loses nothing visible at a fraction of a pixel. A tolerance that is not positive keeps
/// every point.
void simplify_polyline(std::span<const Point> points, double tolerance, std::vector<Point>& out);

namespace detail {
/// simplify_polyline as it runs on a CPU without AVX2 (which it picks on such a CPU by itself):
/// the same points, for tests on any CPU.
void simplify_polyline_without_avx2(std::span<const Point> points, double tolerance,
                                    std::vector<Point>& out);
}  // namespace detail

/// A stretch of a polyline: `count` of its points, from index `first`.
struct PolylineRun {
    std::size_t first = 0;
    std::size_t count = 0;

    friend bool operator==(const PolylineRun&, const PolylineRun&) = default;
};

/// Writes "[first, +count]", so that test failures name the run.
std::ostream& operator<<(std::ostream& out, const PolylineRun& run);

/// Appends to `runs`, in order, the stretches of the polyline through `points` that come near
/// `box` (given by any two opposite corners): each run is as long as its segments cross or
/// touch the box, edges included, and ends where the line leaves it for a segment that lies
/// wholly outside. A line that leaves and comes back gives two runs; one that never comes near
/// gives none. The runs cut the line only between segments, never inside one: each segment
/// kept is the line's own, with its own ends and direction, so that a painter clipping it at
/// the canvas's edge works out the very same pixels. A segment with a NaN end lies nowhere.
/// Where ends so huge that the arithmetic overflows (beyond about 1e150) leave it unclear
/// whether a segment passes the box, it is kept.
void clip_polyline(std::span<const Point> points, const Box& box, std::vector<PolylineRun>& runs);

}  // namespace quadrix
