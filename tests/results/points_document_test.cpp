// SPDX-License-Identifier: GPL-3.0-or-later

#include "results/points_document.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "results/help_texts.hpp"

namespace quadrix {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
const std::string RULE(40, '-');
const ViewWindow VIEW{-4.0, 4.0, -4.0, 4.0};

struct Line {
    std::string text;
    std::string_view style;

    friend bool operator==(const Line&, const Line&) = default;
};

void PrintTo(const Line& line, std::ostream* out) {
    *out << '"' << line.text << "\" in " << line.style;
}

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
        EXPECT_TRUE(run.text.empty() || run.text.back() == '\n') << "run cuts a line: " << run.text;
        std::size_t start = 0;
        while (start < run.text.size()) {
            const std::size_t end = run.text.find('\n', start);
            out.push_back({run.text.substr(start, end - start), run.style});
            start = end + 1;
        }
    }
    return out;
}

// One section as the dialog shows it: its title line, then a rule, the body and a blank line.
struct Section {
    std::string title;
    std::string_view head_style;
    std::vector<Line> body;
};

// The document cut into sections; every section must have the shape title, rule, at least one
// body line, blank line, with the rule and the blank line in blue_text.
std::vector<Section> sections_of(const std::vector<StyledRun>& runs) {
    const std::vector<Line> lines = lines_of(runs);
    std::vector<Section> out;
    std::size_t i = 0;
    while (i < lines.size()) {
        Section s{lines[i].text, lines[i].style, {}};
        EXPECT_LT(i + 3, lines.size()) << "section cut short: " << s.title;
        if (i + 3 >= lines.size()) break;
        EXPECT_EQ(lines[i + 1], (Line{RULE, "blue_text"})) << s.title;
        i += 2;
        while (i < lines.size() && !lines[i].text.empty())
            s.body.push_back(lines[i++]);
        EXPECT_FALSE(s.body.empty()) << s.title;
        if (i == lines.size()) {
            ADD_FAILURE() << "no blank line after " << s.title;
        } else {
            EXPECT_EQ(lines[i].style, "blue_text") << s.title;
        }
        ++i;
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<std::string> titles_of(const std::vector<Section>& sections) {
    std::vector<std::string> out;
    for (const Section& s : sections)
        out.push_back(s.title);
    return out;
}

const Section* find_section(const std::vector<Section>& sections, std::string_view title) {
    for (const Section& s : sections) {
        if (s.title == title) return &s;
    }
    return nullptr;
}

std::string two_digits(std::size_t n) {
    char text[24];
    std::snprintf(text, sizeof text, "%02zu", n);
    return text;
}

AnalysisPoint zero_at(double x, double y = 0.0) {
    return {"y = 0", x, y};
}
AnalysisPoint flat_at(double x, double y) {
    return {"slope = 0", x, y};
}
AnalysisPoint x0_at(double y) {
    return {"x = 0", 0.0, y};
}

// f's spread in the view: left and right of the centre, an "x = 0" point on the left.
TEST(PointsDocument, FSectionsInFull) {
    const std::vector<AnalysisPoint> left = {x0_at(0.5), zero_at(-1.0), flat_at(-0.5, 1.5)};
    const std::vector<AnalysisPoint> right = {zero_at(2.0), flat_at(3.0, 5.0)};
    PointsInput in;
    in.left = left;
    in.right = right;
    in.view = VIEW;

    const std::vector<StyledRun> runs = build_points_document(in);
    EXPECT_EQ(whole(runs), "y = 0 POINTS (2 found)\n" + RULE +
                               "\n"
                               "01. y = 0: [-1, 0]\n"
                               "02. y = 0: [2, 0]\n"
                               "\n"
                               "slope = 0 POINTS (2 found)\n" +
                               RULE +
                               "\n"
                               "01. slope = 0: [-0.5, 1.5]\n"
                               "02. slope = 0: [3, 5]  [off-screen]\n"
                               "\n");
    const std::vector<Line> expected_styles = {
        {"y = 0 POINTS (2 found)", "yzero_head"},
        {RULE, "blue_text"},
        {"01. y = 0: [-1, 0]", "yzero_line"},
        {"02. y = 0: [2, 0]", "yzero_line"},
        {"", "blue_text"},
        {"slope = 0 POINTS (2 found)", "slopezero_head"},
        {RULE, "blue_text"},
        {"01. slope = 0: [-0.5, 1.5]", "slopezero_line"},
        {"02. slope = 0: [3, 5]  [off-screen]", "slopezero_line"},
        {"", "blue_text"},
    };
    EXPECT_EQ(lines_of(runs), expected_styles);
}

// Nothing found, and lists of g ignored while g is not shown.
TEST(PointsDocument, EmptySpreadShowsTheEmptyTexts) {
    const std::vector<AnalysisPoint> g_points = {zero_at(1.0)};
    const std::vector<CrossingPoint> crossings = {{1.0, 1.0}};
    PointsInput in;
    in.view = VIEW;
    in.points_g = g_points;
    in.intersections = crossings;
    in.touching_points = crossings;

    const std::vector<Section> sections = sections_of(build_points_document(in));
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].title, "y = 0 POINTS (0 found)");
    EXPECT_EQ(sections[0].body, (std::vector<Line>{{"No y = 0 points selected", "blue_text"}}));
    EXPECT_EQ(sections[1].title, "slope = 0 POINTS (0 found)");
    EXPECT_EQ(sections[1].body, (std::vector<Line>{{"No slope = 0 points selected", "blue_text"}}));
}

// Lines are numbered with two digits; a section lists at most 60 points while its title counts
// them all. Each row puts n zeros at x = 1 .. n, the first half left of the centre, and as many
// f–g crossings.
TEST(PointsDocument, NumberingAndTheCapOfSixty) {
    struct Row {
        std::size_t n;
        std::string suffix;
    };
    const Row rows[] = {
        {1, "(1 found)"},
        {10, "(10 found)"},
        {60, "(60 found)"},
        {61, "(61 found, showing 60)"},
        {120, "(120 found, showing 60)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.n);
        std::vector<AnalysisPoint> zeros;
        std::vector<CrossingPoint> crossings;
        for (std::size_t i = 1; i <= row.n; ++i) {
            zeros.push_back(zero_at(static_cast<double>(i)));
            crossings.push_back({static_cast<double>(i), 0.0});
        }
        const std::size_t half = row.n / 2;
        PointsInput in;
        in.left = std::span<const AnalysisPoint>(zeros).first(half);
        in.right = std::span<const AnalysisPoint>(zeros).subspan(half);
        in.view = {0.0, 200.0, -4.0, 4.0};
        in.g_shown = true;
        in.intersections = crossings;

        const std::vector<Section> sections = sections_of(build_points_document(in));
        const Section* f_zeros = find_section(sections, "y = 0 POINTS " + row.suffix);
        const Section* meets = find_section(sections, "f \u2229 g INTERSECTIONS " + row.suffix);
        ASSERT_NE(f_zeros, nullptr);
        ASSERT_NE(meets, nullptr);
        const std::size_t shown = std::min<std::size_t>(row.n, 60);
        ASSERT_EQ(f_zeros->body.size(), shown);
        ASSERT_EQ(meets->body.size(), shown);
        for (std::size_t i = 0; i < shown; ++i) {
            const std::string x = std::to_string(i + 1);
            EXPECT_EQ(f_zeros->body[i],
                      (Line{two_digits(i + 1) + ". y = 0: [" + x + ", 0]", "yzero_line"}));
            EXPECT_EQ(meets->body[i].text, two_digits(i + 1) + ". [" + x + ", 0]");
        }
    }
}

// A point is on screen when xmin <= x <= xmax and ymin <= y <= ymax, boundaries included.
TEST(PointsDocument, OffScreenMark) {
    struct Row {
        double x, y;
        std::string line;
    };
    const Row rows[] = {
        {4.0, 0.0, "01. [4, 0]"},
        {-4.0, 3.0, "01. [-4, 3]"},
        {0.5, -2.0, "01. [0.5, -2]"},
        {4.000001, 0.0, "01. [4.000001, 0]  [off-screen]"},
        {-4.5, 1.0, "01. [-4.5, 1]  [off-screen]"},
        {0.5, 3.5, "01. [0.5, 3.5]  [off-screen]"},
        {0.5, -2.25, "01. [0.5, -2.25]  [off-screen]"},
        {0.5, INF, "01. [0.5, inf]  [off-screen]"},
        {0.5, NaN, "01. [0.5, nan]  [off-screen]"},
    };
    for (const Row& row : rows) {
        const std::vector<CrossingPoint> touching = {{row.x, row.y}};
        const std::vector<AnalysisPoint> spread = {flat_at(row.x, row.y)};
        PointsInput in;
        in.right = spread;
        in.view = {-4.0, 4.0, -2.0, 3.0};
        in.g_shown = true;
        in.touching_points = touching;

        const std::vector<Section> sections = sections_of(build_points_document(in));
        const Section* touch = find_section(sections, "f TOUCHING g, NO CROSSING (1 found)");
        const Section* flat = find_section(sections, "slope = 0 POINTS (1 found)");
        ASSERT_NE(touch, nullptr) << row.line;
        ASSERT_NE(flat, nullptr) << row.line;
        EXPECT_EQ(touch->body, (std::vector<Line>{{row.line, "yzero_line"}}));
        EXPECT_EQ(flat->body.at(0).text, "01. slope = 0: " + row.line.substr(4));
    }
}

// Values within the view's zero tolerance, max(1e-12, 1e-10 * max(1, |ymin|, |ymax|)), show "0".
TEST(PointsDocument, ValuesNearZeroSnapByTheView) {
    struct Row {
        ViewWindow view;
        double x, y;
        std::string line;
    };
    const Row rows[] = {
        {VIEW, 1e-13, 3.9e-10, "01. y = 0: [0, 0]"},
        {VIEW, 2.0, 4.1e-10, "01. y = 0: [2, 4.1e-10]"},
        {{-4.0, 4.0, -1000.0, 10.0}, -2.0, -9e-8, "01. y = 0: [-2, 0]"},
        {{-4.0, 4.0, -0.5, 0.5}, 2.0, 1.1e-10, "01. y = 0: [2, 1.1e-10]"},
    };
    for (const Row& row : rows) {
        const std::vector<AnalysisPoint> spread = {zero_at(row.x, row.y)};
        PointsInput in;
        in.left = spread;
        in.view = row.view;
        const std::vector<Section> sections = sections_of(build_points_document(in));
        ASSERT_FALSE(sections.empty());
        EXPECT_EQ(sections[0].body.at(0).text, row.line);
    }
}

// Every section in its place, with its styles; all lists empty except where a row says.
TEST(PointsDocument, SectionsOrderTitlesAndStyles) {
    const std::vector<AnalysisPoint> g_points = {x0_at(1.0), flat_at(-1.0, 1.0), zero_at(1.5)};
    const std::vector<CrossingPoint> crossings = {{0.5, 0.25}};
    const std::vector<AnalysisPoint> a_points = {zero_at(2.0), flat_at(3.0, -1.0)};
    PointsInput in;
    in.view = VIEW;
    in.g_shown = true;
    in.points_g = g_points;
    in.intersections = crossings;
    in.single_order = SingleOrderMeetings{"f\u2032", crossings};
    in.picked = PickedPairResults{"f\u2032", "F2", crossings, {}, a_points, {}};

    struct Row {
        std::string title;
        std::string_view head_style;
        Line first;
    };
    const Row rows[] = {
        {"y = 0 POINTS (0 found)", "yzero_head", {"No y = 0 points selected", "blue_text"}},
        {"slope = 0 POINTS (0 found)",
         "slopezero_head",
         {"No slope = 0 points selected", "blue_text"}},
        {"g(x) y = 0 POINTS (1 found)", "yzero_head", {"01. y = 0: [1.5, 0]", "yzero_line"}},
        {"g(x) slope = 0 POINTS (1 found)",
         "slopezero_head",
         {"01. slope = 0: [-1, 1]", "slopezero_line"}},
        {"f \u2229 g INTERSECTIONS (1 found)", "yzero_head", {"01. [0.5, 0.25]", "yzero_line"}},
        {"f TOUCHING g, NO CROSSING (0 found)", "yzero_head", {"None found", "blue_text"}},
        {"f\u2032 = f(x) POINTS (1 found)",
         "slopezero_head",
         {"01. [0.5, 0.25]", "slopezero_line"}},
        {"f\u2032 \u2229 F2 CONNECTIONS (1 found)",
         "yzero_head",
         {"01. [0.5, 0.25]", "yzero_line"}},
        {"f\u2032 TOUCHING F2, NO CROSSING (0 found)", "yzero_head", {"None found", "blue_text"}},
        {"f\u2032 y = 0 POINTS (1 found)", "yzero_head", {"01. y = 0: [2, 0]", "yzero_line"}},
        {"f\u2032 slope = 0 POINTS (1 found)",
         "slopezero_head",
         {"01. slope = 0: [3, -1]", "slopezero_line"}},
        {"F2 y = 0 POINTS (0 found)", "yzero_head", {"None found", "blue_text"}},
        {"F2 slope = 0 POINTS (0 found)", "slopezero_head", {"None found", "blue_text"}},
    };

    const std::vector<Section> sections = sections_of(build_points_document(in));
    std::vector<std::string> expected_titles;
    for (const Row& row : rows)
        expected_titles.push_back(row.title);
    ASSERT_EQ(titles_of(sections), expected_titles);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        SCOPED_TRACE(rows[i].title);
        EXPECT_EQ(sections[i].head_style, rows[i].head_style);
        EXPECT_EQ(sections[i].body, (std::vector<Line>{rows[i].first}));
    }
}

// The single order's section needs no g; g's four sections need g.
TEST(PointsDocument, SingleOrderWithoutG) {
    const std::vector<CrossingPoint> meets = {{-1.0, 2.0}, {5.0, 2.0}};
    PointsInput in;
    in.view = VIEW;
    in.single_order = SingleOrderMeetings{"F3", meets};

    const std::vector<Section> sections = sections_of(build_points_document(in));
    EXPECT_EQ(titles_of(sections),
              (std::vector<std::string>{"y = 0 POINTS (0 found)", "slope = 0 POINTS (0 found)",
                                        "F3 = f(x) POINTS (2 found)"}));
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[2].head_style, "slopezero_head");
    EXPECT_EQ(sections[2].body,
              (std::vector<Line>{{"01. [-1, 2]", "slopezero_line"},
                                 {"02. [5, 2]  [off-screen]", "slopezero_line"}}));
}

// --- Help texts ----------------------------------------------------------------------------

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        out.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

TEST(HelpTexts, FunctionsTextLineByLine) {
    const std::vector<std::string> expected = {
        "Supported examples:",
        "",
        "sin, cos, tan, sec, csc, cot",
        "asin, acos, atan, acot",
        "sinh, cosh, tanh, sech, csch, coth",
        "asinh, acosh, atanh",
        "sqrt, cbrt, exp, ln, log, log10, log2, abs, sign",
        "pi, e",
        "",
        "Preferred notation uses brackets, for example: [x]sin[x].",
        "Implicit multiplication is supported, for example: 2x, x(x+1), 3pi/2.",
        "Scientific notation is supported, for example: 3e2 = 300.",
        "Quick Math accepts compact constants such as sqrt3/2.",
        "",
        "Areas show only digits they can vouch for: 16 digits when the error",
        "bound is below a unit in the 15th digit, 0 when the area is zero",
        "within its bound, otherwise \"V \u00b1 U\" (the bound U and the value",
        "rounded to U's last digit), or \"diverges\" when the area is infinite.",
        "Where f cannot be evaluated, the results panel says what was left out.",
        "The bound counts the rounding inside f's own formula too: one that",
        "cancels digits, as 1 - x^2 does near x = 1, shows fewer of them.",
        "",
        "Special points (zeros, slope = 0 points, crossings and touching",
        "points) are looked for on a fine grid over the view and narrowed",
        "to neighbouring doubles; slopes come exactly from f's formula, so",
        "x and y are as precise as double precision allows. Two points",
        "closer than about a 6000th of the view may go unseen.",
        "",
        "V2: enter g(x) and tick \"Show g(x)\" to graph a second function.",
        "Tick \"Shade area between f & g\" to shade the region between the",
        "two curves instead of the region under f.",
        "",
        // f⁽¹⁰⁾ spelt out: superscript "(", "1", "0", ")".
        "Signal analysis: tick any of the Derivatives (f' through f\u207D\u00B9\u2070\u207E,",
        "i.e. 10 orders) or Integrals (F through F10) checkboxes to overlay",
        "that order of f(x), all at once if you like. Derivatives are",
        "solid lines, integrals are dashed. Each integral order has its",
        "own constant field (C1-C10, in the \"Constants\" row) setting",
        "Fk(0) = Ck -- set C1 for a plain \"+C\" shift on F, or set several",
        "to see how each one propagates into a polynomial term on the",
        "higher orders, same as doing it by hand. Derivatives are worked",
        "out exactly from f's formula, integrals outward from x = 0; a",
        "line breaks where its order does not exist (at a jump or kink",
        "of f, or beyond a pole between 0 and x).",
        "",
        "When f'(x) is shown, three marker types appear on it: yellow",
        "dots at y=0 (f's critical points), cyan dots where f''(x)=1,",
        "and pink dots where f''(x)=-1 (points where the derivative",
        "curve itself has slope +/-1).",
        "",
        "Wolfram/Mathematica syntax is also accepted directly, for",
        "example Sin[x], ArcTan[x], Pi, E -- these get translated to",
        "Quadrix notation automatically.",
        "",
        "For direct (non-hyperbolic) trig functions, the x-axis gridlines",
        "switch to pi-fraction spacing, shown alongside the decimal value.",
        "",
        "Keys on the graph (click it or Tab to it): the arrows pan by a",
        "tenth of the view, + and - zoom in and out. T starts or stops the",
        "trace (Escape also stops it). While tracing, Left and Right move",
        "along the curve by 1/100 of the view's width, panning past its",
        "edge; Ctrl+Left and Ctrl+Right jump to the previous or next",
        "special point of the curve in view (x = 0, zeros, slope = 0,",
        "crossings and touchings of f and g, the slope +/-1 markers on",
        "f'(x), where a single order meets f); Up and Down go to the next",
        "or previous curve shown, keeping x. The readout beside the marker",
        "gives the curve, x and y and the kind of point, and screen readers",
        "read it as the graph's description.",
        "",
        "H plays the traced curve (or f(x) without the trace) as sound,",
        "left to right across the view in about three seconds: higher as",
        "it rises, with a soft hiss below zero, a click at each special",
        "point and silence where it is undefined. While the sound is on,",
        "each trace key also plays the point it reaches; H again or Escape",
        "stops it.",
    };
    const std::vector<std::string> lines = split_lines(functions_text());
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    EXPECT_EQ(FUNCTIONS_TITLE, "Quadrix Functions");
}

// The help names the main window's controls by their labels.
TEST(HelpTexts, FunctionsTextQuotesTheControls) {
    const std::string_view text = functions_text();
    EXPECT_NE(text.find("\"Show g(x)\""), std::string_view::npos);
    EXPECT_NE(text.find("\"Shade area between f & g\""), std::string_view::npos);
}

TEST(HelpTexts, AboutTextLineByLine) {
    const std::vector<std::string> expected = {
        "Quadrix",
        "Two-function calculus grapher, integrated by adaptive Gauss-Kronrod",
        "quadrature with an error bound (sister app to Tessary, the pixel-count version).",
        "",
        "Built on the same Ombrel engine, extended with dual-function graphing,",
        "derivative/integral overlays, per-axis zoom, and pi-spaced trig gridlines.",
    };
    EXPECT_EQ(split_lines(about_text()), expected);
    EXPECT_EQ(ABOUT_TITLE, "About Quadrix");
}

}  // namespace
}  // namespace quadrix
