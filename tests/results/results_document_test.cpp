// SPDX-License-Identifier: GPL-3.0-or-later

#include "results/results_document.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quadrix {
namespace {

// An area known exactly: shown in the 16-digit form.
Area area_with(double value) {
    Area area;
    // Only the value is set, so the header tests expect the bare number with no "±" line or
    // rounding note beneath it.
    area.value = value;
    return area;
}


constexpr double PI = std::numbers::pi;
constexpr double INF = std::numeric_limits<double>::infinity();
// Each area value line shows this text when no area is on display, whether the panel is in Graph
// Only mode or Calculate has produced no area.
constexpr const char* NOT_CALCULATED = "-  (click Calculate)";
// The prefix plus a "[0, y]" pair is the whole "x = 0" line, which tests look up by exact text.
constexpr const char* X0_PREFIX = "x = 0         ";  // nine blanks before the pair

// One line of the document without its newline, paired with the style of the run it came from.
struct Line {
    std::string text;
    std::string_view style;
};

// Concatenates the runs in order, giving the document text the panel displays; used for exact
// comparisons and substring searches.
std::string whole(const std::vector<StyledRun>& runs) {
    std::string out;
    for (const StyledRun& run : runs)
        out += run.text;
    return out;
}

// Every line of the document with the style of its run; a run holds whole lines only.
std::vector<Line> lines_of(const std::vector<StyledRun>& runs) {
    std::vector<Line> out;
    for (const StyledRun& run : runs) {
        // The split below relies on each run ending in a newline, so a run that stops mid-line is
        // reported as a failure here.
        EXPECT_TRUE(run.text.empty() || run.text.back() == '\n') << "run cuts a line: " << run.text;
        std::size_t start = 0;
        // Splits on each newline, so "a\n\nb\n" yields the lines "a", "" and "b" with the run's
        // style, and an empty run yields no line at all.
        while (start < run.text.size()) {
            const std::size_t end = run.text.find('\n', start);
            out.push_back({run.text.substr(start, end - start), run.style});
            start = end + 1;
        }
    }
    return out;
}

// Drops the styles so that line lists can be compared as plain strings.
std::vector<std::string> texts_of(const std::vector<Line>& lines) {
    std::vector<std::string> out;
    for (const Line& l : lines)
        out.push_back(l.text);
    return out;
}

// The style of the first line reading exactly `text`, or none when no line does.
std::optional<std::string_view> style_of(const std::vector<StyledRun>& runs,
                                         std::string_view text) {
    // Rebuilds the full line list on each call and returns at the first exact match, so later
    // duplicates of the same text are ignored.
    for (const Line& l : lines_of(runs)) {
        if (l.text == text) return l.style;
    }
    return std::nullopt;
}

// The index of the first line reading `text`, or lines.size().
std::size_t index_of(const std::vector<Line>& lines, std::string_view text, std::size_t from = 0) {
    // The `from` start lets a caller walk the document forward, finding each expected line only
    // after the previous one.
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].text == text) return i;
    }
    return lines.size();
}

// The point lines ("[x, y]") of one body style.
std::vector<std::string> point_lines(const std::vector<StyledRun>& runs, std::string_view style) {
    std::vector<std::string> out;
    for (const Line& l : lines_of(runs)) {
        // Filtering by style as well as by the leading '[' keeps apart lists that print the same
        // text, such as "[1, 0]" in both f's and g's y = 0 lists.
        if (l.style == style && l.text.starts_with('[')) out.push_back(l.text);
    }
    return out;
}

// The label string decides which list a point lands in; this helper always puts x at 0.
AnalysisPoint x0_point(double y) {
    return {"x = 0", 0.0, y};
}
AnalysisPoint zero_point(double x, double y = 0.0) {
    return {"y = 0", x, y};
}
AnalysisPoint flat_point(double x, double y) {
    return {"slope = 0", x, y};
}

// A Graph Only panel of f(x) = 2x with nothing found.
ResultsInput plain_input() {
    // Every other field keeps its default, so g, bounds, areas and point lists are all absent.
    ResultsInput in;
    in.calc_mode = false;
    in.expr = "2x";
    return in;
}

// With calc_mode off, both area values show the placeholder and no Bounds block appears, while
// "2x" is shown as entered and as "2*x".
TEST(ResultsDocument, GraphOnlyDocumentInFull) {
    const std::string expected =
        "Signed area:\n"
        "-  (click Calculate)\n"
        "Absolute area:\n"
        "-  (click Calculate)\n"
        "\n"
        "Details\n"
        "\n"
        "f(x) entered:\n"
        "2x\n"
        "\n"
        "f(x) interpreted as:\n"
        "2*x\n"
        "\n"
        "y = 0 points (0 found; 0 shown):\n"
        "None\n"
        "\n"
        "slope = 0 points (0 found; 0 shown):\n"
        "None\n";
    EXPECT_EQ(whole(build_results_document(plain_input())), expected);
}

// The y of 3.8e-16 prints as 0 because point values near zero snap, and x = π gains a "(π)" label
// because f is a sine curve; the "x = 0" point is printed on its own line and is not counted among
// the y = 0 points.
TEST(ResultsDocument, CalculateDocumentInFull) {
    const std::vector<AnalysisPoint> points = {
        x0_point(0.0),
        zero_point(0.0),
        zero_point(PI, 3.8e-16),
        flat_point(2.028757838110434, 1.819705457876010),
    };
    ResultsInput in;
    in.calc_mode = true;
    in.expr = "[x]sin[x]";
    // -7.5 prints without trailing digits, while 1/3 prints with 16 significant digits as
    // 0.3333333333333333.
    in.area = area_with(-7.5);
    in.abs_area = area_with(1.0 / 3.0);
    in.a_text = "3pi/2";
    in.b_text = "5pi/2";
    in.points = points;
    // The slope point's y of 1.819705457876010 comes out as 1.81970545787601, so trailing zeros
    // are dropped from printed coordinates.
    const std::string expected =
        "Signed area:\n"
        "-7.5\n"
        "Absolute area:\n"
        "0.3333333333333333\n"
        "\n"
        "Details\n"
        "\n"
        "f(x) entered:\n"
        "[x]sin[x]\n"
        "\n"
        "f(x) interpreted as:\n"
        "(x)*sin(x)\n"
        "\n"
        "Bounds:\n"
        "a = 3pi/2\n"
        "b = 5pi/2\n"
        "\n"
        "x = 0         [0, 0]\n"
        "\n"
        "y = 0 points (2 found; 2 shown):\n"
        "[0, 0]\n"
        "[3.141592653589793 (\u03c0), 0]\n"
        "\n"
        "slope = 0 points (1 found; 1 shown):\n"
        "[2.028757838110434, 1.81970545787601]\n";
    EXPECT_EQ(whole(build_results_document(in)), expected);
}

// One header case: the optional areas are set on the input only when present, record fills
// area_between, head holds the expected first four lines, and bounds_shown says whether the Bounds
// block must appear.
struct HeaderRow {
    const char* name;
    bool calc_mode;
    std::optional<double> area;
    std::optional<double> abs_area;
    std::optional<AreaBetweenRecord> record;
    std::vector<std::string> head;  // the first four lines
    bool bounds_shown;
};

TEST(ResultsDocument, AreaHeaderAndBoundsBlock) {
    // The record carries the two curve names, then a signed area of -1.5 and an absolute area of
    // 2.25.
    const AreaBetweenRecord fg{"f(x)", "g(x)", area_with(-1.5), area_with(2.25)};
    // Taken together, the rows show that the Bounds block appears only in Calculate mode with an
    // area present, and that a record replaces both area lines in either mode.
    const HeaderRow rows[] = {
        {"graph only",
         false,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {"Signed area:", NOT_CALCULATED, "Absolute area:", NOT_CALCULATED},
         false},
        {"graph only keeps an old area hidden",
         false,
         2.0,
         2.0,
         std::nullopt,
         {"Signed area:", NOT_CALCULATED, "Absolute area:", NOT_CALCULATED},
         false},
        {"calculate without an area",
         true,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {"Signed area:", NOT_CALCULATED, "Absolute area:", NOT_CALCULATED},
         false},
        {"calculate",
         true,
         1.0 / 3.0,
         2.0 / 3.0,
         std::nullopt,
         {"Signed area:", "0.3333333333333333", "Absolute area:", "0.6666666666666666"},
         true},
        // Areas are never snapped to zero: only point coordinates are.
        {"tiny areas",
         true,
         -1e-13,
         1e-13,
         std::nullopt,
         {"Signed area:", "-1e-13", "Absolute area:", "1e-13"},
         true},
        {"record after graph only",
         false,
         std::nullopt,
         std::nullopt,
         fg,
         {"Signed area (f(x) \u2212 g(x)):", "-1.5", "Absolute area (f(x) vs g(x)):", "2.25"},
         false},
        {"record after calculate",
         true,
         5.0,
         5.0,
         fg,
         {"Signed area (f(x) \u2212 g(x)):", "-1.5", "Absolute area (f(x) vs g(x)):", "2.25"},
         true},
    };
    for (const HeaderRow& row : rows) {
        SCOPED_TRACE(row.name);
        ResultsInput in = plain_input();
        in.calc_mode = row.calc_mode;
        if (row.area) in.area = area_with(*row.area);
        if (row.abs_area) in.abs_area = area_with(*row.abs_area);
        // Assigned on every row, so a nullopt record leaves area_between empty instead of keeping
        // a value from plain_input.
        in.area_between = row.record;
        // Bounds text is always supplied, so where the block is missing, its absence comes from
        // the mode and area, not from empty bounds.
        in.a_text = "0";
        in.b_text = "pi";
        const auto runs = build_results_document(in);
        const auto lines = texts_of(lines_of(runs));
        ASSERT_GE(lines.size(), 6u);
        // The fifth and sixth lines are always a blank line and "Details", whatever form the
        // header takes.
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), row.head);
        EXPECT_EQ(lines[4], "");
        EXPECT_EQ(lines[5], "Details");

        const std::string text = whole(runs);
        if (row.bounds_shown) {
            // The block sits between the interpreted form and f's lists.
            EXPECT_NE(text.find("2*x\n\nBounds:\na = 0\nb = pi\n\ny = 0 points"),
                      std::string::npos);
        } else {
            EXPECT_EQ(text.find("Bounds:"), std::string::npos);
            EXPECT_EQ(text.find("a = 0"), std::string::npos);
        }
    }
}

// A 16-digit value and its bound together are wider than the panel, which cuts long lines: the
// bound goes on a line of its own, in the value's style, for f's areas and a picked pair's alike.
TEST(ResultsDocument, AnAreaWithABoundTakesTwoLines) {
    // A 17-digit value is cut to 16 significant digits, 1.570753168421965, and the bound 7.8e-14
    // prints on its own line.
    Area bounded = area_with(1.5707531684219651);
    bounded.error = 7.8e-14;
    // A rounding error of 7e-14 out of the 7.8e-14 bound is what the note under the signed area
    // expects; the absolute area shows no note.
    bounded.rounding_error = 7e-14;
    const std::vector<Line> expected{
        {"1.570753168421965", "area_value"},
        {"\u00b1 7.8e-14", "area_value"},
        {"Most of the \u00b1 is rounding inside f's formula", "area_note"},
        {"Absolute area:", "abs_area_head"},
        {"1.570753168421965", "abs_area_value"},
        {"\u00b1 7.8e-14", "abs_area_value"},
    };
    ResultsInput in = plain_input();
    in.calc_mode = true;
    in.area = bounded;
    in.abs_area = bounded;
    std::vector<Line> lines = lines_of(build_results_document(in));
    ASSERT_GE(lines.size(), 8u);
    lines.erase(lines.begin() + 7, lines.end());
    lines.erase(lines.begin());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i].text, expected[i].text) << i;
        EXPECT_EQ(lines[i].style, expected[i].style) << i;
    }

    // With a record set, its signed area takes the value line, and the note names the pair "f(x) −
    // g(x)" in place of f.
    in.area_between = AreaBetweenRecord{"f(x)", "g(x)", bounded, area_with(2.25)};
    const std::vector<std::string> pair = texts_of(lines_of(build_results_document(in)));
    ASSERT_GE(pair.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(pair.begin() + 1, pair.begin() + 4),
              (std::vector<std::string>{"1.570753168421965", "\u00b1 7.8e-14",
                                        "Most of the \u00b1 is rounding inside f(x) \u2212 g(x)'s "
                                        "formula"}));
}

// One budget case: which f points are present, how many of each list the heads should report as
// shown, and how many points the closing line should report as hidden.
struct BudgetRow {
    bool has_x0;
    std::size_t zeros;
    std::size_t flats;
    std::size_t zeros_shown;
    std::size_t flats_shown;
    std::size_t hidden;
};

// The rows show a budget of one hundred lines shared by f's lists: an "x = 0" line uses one, zeros
// fill first, and flats take what is left; for example, x0 with 60 zeros and 50 flats leaves 99 −
// 60 = 39 flats shown and 50 − 39 = 11 hidden.
TEST(ResultsDocument, FListsShareOneBudgetOfLines) {
    const BudgetRow rows[] = {
        {true, 120, 10, 99, 0, 31},  // the x = 0 line takes one of the hundred
        {false, 120, 10, 100, 0, 30}, {true, 60, 50, 60, 39, 11}, {true, 99, 0, 99, 0, 0},
        {false, 100, 0, 100, 0, 0},   {true, 30, 70, 30, 69, 1},  {false, 0, 101, 0, 100, 1},
        {false, 3, 2, 3, 2, 0},
    };
    for (const BudgetRow& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "x0=" << row.has_x0 << " zeros=" << row.zeros << " flats=" << row.flats);
        std::vector<AnalysisPoint> points;
        if (row.has_x0) points.push_back(x0_point(7.0));
        for (std::size_t i = 0; i < row.zeros; ++i)
            points.push_back(zero_point(1.0 + i));
        for (std::size_t i = 0; i < row.flats; ++i)
            points.push_back(flat_point(1000.0 + i, 2.0));
        // Long lists of g and of the crossings are capped on their own and never counted.
        const std::vector<AnalysisPoint> points_g(50, zero_point(1.0));
        const std::vector<CrossingPoint> crossings(50, CrossingPoint{1.0, 1.0});
        ResultsInput in = plain_input();
        in.points = points;
        in.g_set = true;
        in.expr_g = "x";
        in.points_g = points_g;
        in.intersections = crossings;

        const auto runs = build_results_document(in);
        const auto lines = lines_of(runs);
        // The head reports both the full count and the number shown, so a wrong split between the
        // two lists fails the lookup below.
        const std::string zeros_head = "y = 0 points (" + std::to_string(row.zeros) + " found; " +
                                       std::to_string(row.zeros_shown) + " shown):";
        const std::string flats_head = "slope = 0 points (" + std::to_string(row.flats) +
                                       " found; " + std::to_string(row.flats_shown) + " shown):";
        const std::size_t zi = index_of(lines, zeros_head);
        const std::size_t fi = index_of(lines, flats_head);
        ASSERT_LT(zi, lines.size()) << zeros_head;
        ASSERT_LT(fi, lines.size()) << flats_head;

        const auto zero_lines = point_lines(runs, "yzero");
        const auto flat_lines = point_lines(runs, "slopezero");
        ASSERT_EQ(zero_lines.size(), row.zeros_shown);
        ASSERT_EQ(flat_lines.size(), row.flats_shown);
        // The shown points are the first ones in stored order.
        if (row.zeros_shown > 0) {
            // The last shown zero being "[zeros_shown, 0]" proves that the first points in stored
            // order were shown, not some other selection.
            EXPECT_EQ(zero_lines.back(), "[" + std::to_string(row.zeros_shown) + ", 0]");
        }
        if (row.flats_shown > 0) {
            EXPECT_EQ(flat_lines.back(), "[" + std::to_string(999 + row.flats_shown) + ", 2]");
        }
        // The line right after a head is the first point, or "None" when the budget left that list
        // nothing.
        EXPECT_EQ(lines[zi + 1].text, row.zeros_shown == 0 ? "None" : "[1, 0]");
        EXPECT_EQ(lines[fi + 1].text, row.flats_shown == 0 ? "None" : "[1000, 2]");

        // Hidden counts only f's two lists; the 50 g points and 50 crossings never add to it.
        const std::string closing = std::to_string(row.hidden) +
                                    " additional points are available through View all points.";
        if (row.hidden > 0) {
            ASSERT_GE(lines.size(), 2u);
            // The closing line ends the document and is set off by a blank line above it.
            EXPECT_EQ(lines[lines.size() - 2].text, "");
            EXPECT_EQ(lines.back().text, closing);
            EXPECT_EQ(lines.back().style, "blue_body");
        } else {
            EXPECT_EQ(whole(runs).find("additional points"), std::string::npos);
        }
    }
}

TEST(ResultsDocument, XZeroLineIsMonospacedWithNineBlanks) {
    const std::vector<AnalysisPoint> points = {x0_point(1.0), zero_point(-1.0)};
    ResultsInput in = plain_input();
    in.points = points;
    const auto runs = build_results_document(in);
    const auto lines = lines_of(runs);
    const std::size_t i = index_of(lines, "x = 0         [0, 1]");
    ASSERT_LT(i, lines.size()) << whole(runs);
    // The blank line after the "x = 0" line keeps the monospaced style, and the y = 0 head follows
    // right after it, counting only the one real zero.
    EXPECT_EQ(lines[i].style, "mono");
    EXPECT_EQ(lines[i + 1].text, "");
    EXPECT_EQ(lines[i + 1].style, "mono");
    EXPECT_EQ(lines[i + 2].text, "y = 0 points (1 found; 1 shown):");

    // Without an "x = 0" point there is no such line.
    const std::vector<AnalysisPoint> no_x0 = {zero_point(-1.0)};
    in.points = no_x0;
    EXPECT_EQ(whole(build_results_document(in)).find("x = 0"), std::string::npos);
}

// One snapping case: the view's y range, a y value for the "x = 0" point and the text expected in
// its pair.
struct SnapRow {
    double ymin;
    double ymax;
    double value;
    const char* shown;
};

// The rows fit a tolerance of 1e-10 × max(1, |ymin|, |ymax|) that includes its own edge: a view of
// -4..4 gives 4e-10, so 4e-10 prints as 0 while 4.1e-10 stays; a view of -1e6..1e6 gives 1e-4.
TEST(ResultsDocument, PointValuesNearZeroSnapToTheViewTolerance) {
    const SnapRow rows[] = {
        {-4.0, 4.0, 4e-10, "0"},
        {-4.0, 4.0, -4e-10, "0"},
        {-4.0, 4.0, -0.0, "0"},
        {-4.0, 4.0, 4.1e-10, "4.1e-10"},
        {-4.0, 4.0, -4.1e-10, "-4.1e-10"},
        {-1e6, 1e6, 1e-4, "0"},
        {-1e6, 1e6, -1e-4, "0"},
        {-1e6, 1e6, 1.1e-4, "0.00011"},
        {-1e6, 3.0, 9e-5, "0"},   // the larger end of the view sets the tolerance
        {-0.5, 0.5, 1e-10, "0"},  // views smaller than 1 keep the tolerance of 1
        {-0.5, 0.5, 1.5e-10, "1.5e-10"},
        {-4.0, 4.0, INF, "inf"},
        {-4.0, 4.0, -INF, "-inf"},
        {-4.0, 4.0, std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-4.0, 4.0, 0.1, "0.1"},
    };
    for (const SnapRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.ymin << ".." << row.ymax << " " << row.shown);
        // x is -0.0 and the line still begins "[0, ", so a negative zero prints without its sign.
        const std::vector<AnalysisPoint> points = {{"x = 0", -0.0, row.value}};
        ResultsInput in = plain_input();
        in.points = points;
        in.ymin = row.ymin;
        in.ymax = row.ymax;
        EXPECT_EQ(
            style_of(build_results_document(in), X0_PREFIX + std::string("[0, ") + row.shown + "]"),
            "mono");
    }
}

TEST(ResultsDocument, EveryListSnapsItsValues) {
    // -1e-11 falls inside every tolerance in the rows above, since none is below 1e-10, so every
    // list should print it as 0 and no "e-11" may remain anywhere.
    constexpr double TINY = -1e-11;
    const std::vector<AnalysisPoint> points = {x0_point(TINY), zero_point(TINY),
                                               flat_point(TINY, TINY)};
    const std::vector<CrossingPoint> crossings = {{TINY, TINY}};
    ResultsInput in = plain_input();
    in.points = points;
    in.g_set = true;
    in.expr_g = "x";
    in.points_g = points;
    in.intersections = crossings;
    in.touching_points = crossings;
    // The first field names the curve the meetings are with; its heading reads "<name> = f(x)
    // points".
    in.single_order = SingleOrderMeetings{"f\u2032", crossings};
    // The fields are the two curve names, the connections, the pair's touching points, and then
    // the point lists of the first and second curve.
    in.picked = PickedPairResults{"f(x)", "g(x)", crossings, crossings, points, points};
    const auto runs = build_results_document(in);
    const std::string text = whole(runs);
    EXPECT_EQ(text.find("e-11"), std::string::npos) << text;
    // Both g's touching points and the pair's touching points use the touch_body style, so exactly
    // two snapped lines are expected.
    EXPECT_EQ(point_lines(runs, "touch_body"), (std::vector<std::string>{"[0, 0]", "[0, 0]"}));
}

// Which input list a PiRow's single point goes into, and so which body style it is read back
// under.
enum class List { FZeros, FFlats, GZeros, Intersections };

struct PiRow {
    const char* expr;
    const char* expr_g;
    List list;
    double x;
    double y;
    const char* line;
};

// The rows show π labels on x in f's lists when f is a sine curve and in g's list when g is a
// cosine, but never for x^2, for g's list when only f is trig, or for intersections; 0 and 1 get
// no label, while -π and π/2 are labelled.
TEST(ResultsDocument, PiLabelsFollowXOfDirectTrigCurves) {
    const PiRow rows[] = {
        {"[x]sin[x]", "x", List::FZeros, PI, 0.0, "[3.141592653589793 (\u03c0), 0]"},
        {"[x]sin[x]", "x", List::FZeros, 0.0, 0.0, "[0, 0]"},
        {"[x]sin[x]", "x", List::FZeros, 1.0, 0.0, "[1, 0]"},
        {"Sin[x]", "x", List::FZeros, -PI, 0.0, "[-3.141592653589793 (-\u03c0), 0]"},
        {"sinx", "x", List::FFlats, PI / 2, 1.0, "[1.570796326794897 (\u03c0/2), 1]"},
        {"x^2", "x", List::FZeros, PI, 0.0, "[3.141592653589793, 0]"},
        {"x^2", "cos(x)", List::GZeros, PI / 2, 0.0, "[1.570796326794897 (\u03c0/2), 0]"},
        {"sin(x)", "x^2", List::GZeros, PI, 0.0, "[3.141592653589793, 0]"},
        {"sin(x)", "cos(x)", List::Intersections, PI, 1.0, "[3.141592653589793, 1]"},
    };
    for (const PiRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.expr << " / " << row.expr_g << " " << row.line);
        std::vector<AnalysisPoint> points;
        std::vector<AnalysisPoint> points_g;
        std::vector<CrossingPoint> crossings;
        std::string_view style;
        // Each case fills exactly one list and records the body style that list prints in, so the
        // check sees only that one point line.
        switch (row.list) {
            case List::FZeros:
                points.push_back(zero_point(row.x, row.y));
                style = "yzero";
                break;
            case List::FFlats:
                points.push_back(flat_point(row.x, row.y));
                style = "slopezero";
                break;
            case List::GZeros:
                points_g.push_back(zero_point(row.x, row.y));
                style = "g_body";
                break;
            case List::Intersections:
                crossings.push_back({row.x, row.y});
                style = "ix_body";
                break;
        }
        ResultsInput in = plain_input();
        in.expr = row.expr;
        in.g_set = true;
        in.expr_g = row.expr_g;
        in.points = points;
        in.points_g = points_g;
        in.intersections = crossings;
        EXPECT_EQ(point_lines(build_results_document(in), style),
                  std::vector<std::string>{row.line});
    }
}

// g's points, crossings, touching points and single-order meetings are all filled, so the g_set
// flag alone decides what is shown.
TEST(ResultsDocument, GBlockOnlyWithG) {
    const std::vector<AnalysisPoint> points_g = {zero_point(1.0), flat_point(2.0, 3.0)};
    const std::vector<CrossingPoint> crossings = {{1.0, 1.0}};
    ResultsInput in = plain_input();
    in.expr_g = "x-1";
    in.points_g = points_g;
    in.intersections = crossings;
    in.touching_points = crossings;
    in.single_order = SingleOrderMeetings{"f\u2032", crossings};

    in.g_set = false;
    const std::string without = whole(build_results_document(in));
    // With g_set off, the whole text must equal the plain document, so every g-related field is
    // ignored, not merely hidden.
    EXPECT_EQ(without, whole(build_results_document(plain_input())));
    EXPECT_EQ(without.find("g(x)"), std::string::npos);
    EXPECT_EQ(without.find("= f(x) points"), std::string::npos);

    in.g_set = true;
    const std::string with = whole(build_results_document(in));
    // g's lists report only "found", with no "shown" part, and every block is followed by a blank
    // line except the last.
    const std::string expected_tail =
        "slope = 0 points (0 found; 0 shown):\n"
        "None\n"
        "\n"
        "g(x): y = 0 points (1 found):\n"
        "[1, 0]\n"
        "\n"
        "g(x): slope = 0 points (1 found):\n"
        "[2, 3]\n"
        "\n"
        "f \u2229 g intersections (1 found):\n"
        "[1, 1]\n"
        "\n"
        "f touching g, no crossing (1 found):\n"
        "[1, 1]\n"
        "\n"
        "f\u2032 = f(x) points (1 found):\n"
        "[1, 1]\n";
    EXPECT_TRUE(with.ends_with(expected_tail)) << with;
    // The g text comes after f's interpreted form, before everything else of g.
    EXPECT_NE(with.find("2*x\n\ng(x) entered:\nx-1\n\ny = 0 points"), std::string::npos) << with;

    // Without a single shown order the last block of g is the touching points.
    in.single_order.reset();
    // Resetting the single order drops that block entirely, so the touching block becomes the last
    // in the document.
    EXPECT_TRUE(whole(build_results_document(in)).ends_with("no crossing (1 found):\n[1, 1]\n"));
}

// The counts 45, 31, 40 and 33 all exceed OTHER_LIST_CAP, so every list outside f's own must stop
// at the cap while its head keeps the full count.
TEST(ResultsDocument, OtherListsShowThirtyLinesAndTheFullCount) {
    std::vector<AnalysisPoint> points_g;
    for (int i = 0; i < 45; ++i)
        points_g.push_back(zero_point(i));
    for (int i = 0; i < 31; ++i)
        points_g.push_back(flat_point(i, 1.0));
    std::vector<CrossingPoint> many;
    for (int i = 0; i < 40; ++i)
        many.push_back({double(i), 0.5});
    std::vector<AnalysisPoint> picked_points;
    for (int i = 0; i < 33; ++i)
        picked_points.push_back(zero_point(i));
    ResultsInput in = plain_input();
    in.g_set = true;
    in.expr_g = "sin(x)";
    in.points_g = points_g;
    in.intersections = many;
    in.touching_points = many;
    in.single_order = SingleOrderMeetings{"F", many};
    // The pair has no touching points, so its touching block is not among the capped rows below.
    in.picked = PickedPairResults{"f(x)", "g(x)", many, {}, picked_points, picked_points};

    struct CapRow {
        const char* head;
        std::string_view head_style;
    };
    const CapRow rows[] = {
        {"g(x): y = 0 points (45 found):", "g_head"},
        {"g(x): slope = 0 points (31 found):", "g_head"},
        {"f \u2229 g intersections (40 found):", "ix_head"},
        {"f touching g, no crossing (40 found):", "touch_head"},
        {"F = f(x) points (40 found):", "single_head"},
        {"f(x) \u2229 g(x) connections (40 found):", "pick_head"},
        {"f(x): y=0 points (33 found):", "pick_a_head"},
        {"g(x): y=0 points (33 found):", "pick_b_head"},
    };
    const auto runs = build_results_document(in);
    const auto lines = lines_of(runs);
    for (const CapRow& row : rows) {
        SCOPED_TRACE(row.head);
        const std::size_t h = index_of(lines, row.head);
        ASSERT_LT(h, lines.size());
        EXPECT_EQ(lines[h].style, row.head_style);
        // Counts the consecutive point lines under the head; the line after them must be the blank
        // separator.
        std::size_t shown = 0;
        while (h + 1 + shown < lines.size() && lines[h + 1 + shown].text.starts_with('['))
            ++shown;
        EXPECT_EQ(shown, OTHER_LIST_CAP);
        EXPECT_EQ(lines[h + 1 + shown].text, "");
    }
    // These capped lists never feed the closing count, so no "additional points" line appears
    // although many points stay hidden.
    EXPECT_EQ(whole(runs).find("additional points"), std::string::npos);
}

TEST(ResultsDocument, PickedPairBlocks) {
    const std::vector<CrossingPoint> connections = {{1.5, 2.25}};
    // A's "x = 0" point belongs to no list of the pair; x carries no pi label even for a trig f.
    const std::vector<AnalysisPoint> a_points = {x0_point(4.0), zero_point(PI),
                                                 flat_point(2.0, -1.0)};
    ResultsInput in = plain_input();
    in.expr = "sin(x)";
    // The second curve has no points, so both of its lists print "None"; pair headings write "y=0"
    // and "slope=0" without spaces.
    in.picked = PickedPairResults{"f(x)", "F", connections, {}, a_points, {}};
    const std::string expected_tail =
        "slope = 0 points (0 found; 0 shown):\n"
        "None\n"
        "\n"
        "f(x) \u2229 F connections (1 found):\n"
        "[1.5, 2.25]\n"
        "\n"
        "f(x) touching F, no crossing (0 found):\n"
        "None\n"
        "\n"
        "f(x): y=0 points (1 found):\n"
        "[3.141592653589793, 0]\n"
        "\n"
        "f(x): slope=0 points (1 found):\n"
        "[2, -1]\n"
        "\n"
        "F: y=0 points (0 found):\n"
        "None\n"
        "\n"
        "F: slope=0 points (0 found):\n"
        "None\n";
    const std::string text = whole(build_results_document(in));
    EXPECT_TRUE(text.ends_with(expected_tail)) << text;
}

// Every list in the document is left empty so that each one shows a "None" line.
TEST(ResultsDocument, EveryNoneLineIsBlueUnderItsHead) {
    ResultsInput in = plain_input();
    in.g_set = true;
    in.expr_g = "x";
    in.single_order = SingleOrderMeetings{"f\u2033", {}};
    in.picked = PickedPairResults{"f(x)", "g(x)", {}, {}, {}, {}};
    const auto lines = lines_of(build_results_document(in));
    std::size_t nones = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].text != "None") continue;
        ++nones;
        EXPECT_EQ(lines[i].style, "blue_body");
        ASSERT_GT(i, 0u);
        // The head above a "None" line ends in " shown):" for f's two budgeted lists and in "
        // found):" for all others.
        EXPECT_TRUE(lines[i - 1].text.ends_with(" found):") ||
                    lines[i - 1].text.ends_with(" shown):"))
            << lines[i - 1].text;
    }
    // f: 2, g: 4 and the single order, the pair: 2 and 2 for each curve.
    EXPECT_EQ(nones, 2u + 5u + 2u + 4u);
}

// Sixty zeros and 45 flats after an "x = 0" point overrun the budget: 99 − 60 = 39 flats are shown
// and 45 − 39 = 6 are hidden.
TEST(ResultsDocument, FullDocumentOrderAndStyles) {
    std::vector<AnalysisPoint> points = {x0_point(0.0)};
    for (int i = 0; i < 60; ++i)
        points.push_back(zero_point(i + 1.0));
    for (int i = 0; i < 45; ++i)
        points.push_back(flat_point(i + 0.5, -1.0));
    const std::vector<AnalysisPoint> points_g = {zero_point(3.0), flat_point(4.0, 5.0)};
    const std::vector<AnalysisPoint> a_points = {zero_point(6.0)};
    const std::vector<AnalysisPoint> b_points = {flat_point(7.0, 8.0)};
    const std::vector<CrossingPoint> ix = {{9.0, 10.0}};
    const std::vector<CrossingPoint> touch = {{11.0, 12.0}};
    const std::vector<CrossingPoint> single = {{13.0, 14.0}};
    const std::vector<CrossingPoint> connections = {{15.0, 16.0}};
    const std::vector<CrossingPoint> pair_touch = {{17.0, 18.0}};
    ResultsInput in;
    in.calc_mode = true;
    in.expr = "x^2-1";
    in.expr_g = "x/2";
    in.g_set = true;
    in.area = area_with(1.25);
    in.abs_area = area_with(2.5);
    in.a_text = "-1";
    in.b_text = "2";
    in.points = points;
    in.points_g = points_g;
    in.intersections = ix;
    in.touching_points = touch;
    in.single_order = SingleOrderMeetings{"f\u2032", single};
    in.picked = PickedPairResults{"f(x)", "g(x)", connections, pair_touch, a_points, b_points};

    // The expected lines are matched as an ordered subsequence, so the skipped point lines between
    // "[1, 0]" and "[60, 0]" need not be listed.
    const Line expected[] = {
        {"Signed area:", "area_head"},
        {"1.25", "area_value"},
        {"Absolute area:", "abs_area_head"},
        {"2.5", "abs_area_value"},
        {"", "abs_area_value"},
        {"Details", "head"},
        {"", ""},
        {"f(x) entered:", "bold"},
        {"x^2-1", "entered_body"},
        {"", "entered_body"},
        {"f(x) interpreted as:", "bold"},
        {"x**2-1", "entered_body"},
        {"", "entered_body"},
        {"g(x) entered:", "g_head"},
        {"x/2", "g_body"},
        {"", "g_body"},
        {"Bounds:", "bold"},
        {"a = -1", "bounds"},
        {"b = 2", "bounds"},
        {"", "bounds"},
        {"x = 0         [0, 0]", "mono"},
        {"", "mono"},
        {"y = 0 points (60 found; 60 shown):", "yzero_head"},
        {"[1, 0]", "yzero"},
        {"[60, 0]", "yzero"},
        {"", ""},  // between the two lists, outside both selection colours
        {"slope = 0 points (45 found; 39 shown):", "slopezero_head"},
        {"[0.5, -1]", "slopezero"},
        {"[38.5, -1]", "slopezero"},
        {"", ""},
        {"g(x): y = 0 points (1 found):", "g_head"},
        {"[3, 0]", "g_body"},
        {"g(x): slope = 0 points (1 found):", "g_head"},
        {"[4, 5]", "g_body"},
        {"f \u2229 g intersections (1 found):", "ix_head"},
        {"[9, 10]", "ix_body"},
        {"f touching g, no crossing (1 found):", "touch_head"},
        {"[11, 12]", "touch_body"},
        {"f\u2032 = f(x) points (1 found):", "single_head"},
        {"[13, 14]", "single_body"},
        {"f(x) \u2229 g(x) connections (1 found):", "pick_head"},
        {"[15, 16]", "pick_body"},
        {"f(x) touching g(x), no crossing (1 found):", "touch_head"},
        {"[17, 18]", "touch_body"},
        {"f(x): y=0 points (1 found):", "pick_a_head"},
        {"[6, 0]", "pick_a_body"},
        {"f(x): slope=0 points (0 found):", "pick_a_head"},
        {"g(x): y=0 points (0 found):", "pick_b_head"},
        {"g(x): slope=0 points (1 found):", "pick_b_head"},
        {"[7, 8]", "pick_b_body"},
        {"", ""},
        {"6 additional points are available through View all points.", "blue_body"},
    };
    const auto runs = build_results_document(in);
    const auto lines = lines_of(runs);
    std::size_t at = 0;
    for (const Line& want : expected) {
        SCOPED_TRACE(want.text);
        // The search starts just after the previous match, so lines found out of order fail.
        const std::size_t i = index_of(lines, want.text, at);
        ASSERT_LT(i, lines.size()) << "missing or out of order";
        EXPECT_EQ(lines[i].style, want.style);
        at = i + 1;
    }
    // The closing line must be the final line of the document.
    EXPECT_EQ(at, lines.size());
    // 159 lines: 99 point lines of f plus the "x = 0" line, 4 header lines, the Details block, 14
    // heads, 6 single-point and 2 "None" lines of the other lists, and the blank separators
    // between blocks.
    EXPECT_EQ(lines.size(), 159u) << whole(runs);

    // The view knows every style the document uses.
    for (const Line& l : lines) {
        if (l.style.empty()) continue;
        EXPECT_NE(std::ranges::find(RESULT_STYLES, l.style), std::end(RESULT_STYLES)) << l.style;
    }
}

TEST(BannerFormula, NamesOnlyTheKindOfArea) {
    struct Row {
        bool record;
        bool g_shown;
        std::string_view text;
    };
    // A record always gives "[A − B]" whatever g shows; without one, the formula names f − g only
    // when g is shown.
    const Row rows[] = {
        {true, true, "[A \u2212 B] dx   from b to a"},
        {true, false, "[A \u2212 B] dx   from b to a"},
        {false, true, "[f(x) \u2212 g(x)] dx   from b to a"},
        {false, false, "[f(x)] dx   from b to a"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(banner_formula(row.record, row.g_shown), row.text)
            << row.record << " " << row.g_shown;
    }
}

}  // namespace
}  // namespace quadrix
