// SPDX-License-Identifier: GPL-3.0-or-later

#include "graph/legend_model.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quadrix {
namespace {

// "∩" is U+2229; the d4 label is f, U+207D U+2074 U+207E, (x).
#define CAP_SIGN "\xE2\x88\xA9"
#define D4_LABEL "f\xE2\x81\xBD\xE2\x81\xB4\xE2\x81\xBE(x)"

// Builds a state with only the listed orders ticked and everything else at its default: g hidden,
// nothing picked and no single-order key. order_index gives each key's slot in orders_shown, so
// pass only order keys such as "d1" or "i3".
LegendState with_orders(std::initializer_list<std::string_view> keys) {
    LegendState state;
    for (std::string_view key : keys) {
        state.orders_shown[static_cast<std::size_t>(order_index(key))] = true;
    }
    return state;
}

// Reduces the entries to their texts in legend order, so a test can check the whole row and its
// order in one comparison, and a failure prints the full list.
std::vector<std::string> texts(const std::vector<LegendEntry>& entries) {
    std::vector<std::string> out;
    for (const LegendEntry& entry : entries)
        out.push_back(entry.text);
    return out;
}

const LegendEntry& entry_named(const std::vector<LegendEntry>& entries, std::string_view name) {
    for (const LegendEntry& entry : entries) {
        if (entry.name == name) return entry;
    }
    ADD_FAILURE() << "no legend entry " << name;
    static const LegendEntry missing;
    return missing;
}

// The look of an entry that is neither A nor B: label in #2222aa, not bold, and no bar. Streaming
// the name shows which entry failed when this runs inside a loop.
void expect_unmarked(const LegendEntry& entry) {
    EXPECT_EQ(entry.label_color, "#2222aa") << entry.name;
    EXPECT_FALSE(entry.label_bold) << entry.name;
    EXPECT_EQ(entry.bar_color, std::nullopt) << entry.name;
}

// ---- which entries, in which order ----

TEST(LegendEntries, StartUpShowsOnlyAClickableF) {
    // A default LegendState has g hidden, no orders, no picks and no single-order key, so f is the
    // only entry.
    const std::vector<LegendEntry> entries = legend_entries(LegendState{});
    ASSERT_EQ(entries.size(), 1u);
    const LegendEntry& f = entries[0];
    EXPECT_EQ(f.name, "f");
    EXPECT_EQ(f.text, "f(x)");
    EXPECT_EQ(f.color, "#184fc9");
    EXPECT_EQ(f.swatch, SwatchKind::Line);
    // A curve entry carries a CurveKey, and that key is what lets a click pick it. The marker-kind
    // entries in later tests carry std::nullopt.
    EXPECT_EQ(f.key, CurveKey("f"));
    expect_unmarked(f);
}

TEST(LegendEntries, GShownAddsItsCurveAndMarkerKinds) {
    LegendState state;
    state.g_shown = true;
    const std::vector<LegendEntry> entries = legend_entries(state);
    // Showing g adds its curve and then the two f/g marker kinds, in this fixed order after f.
    EXPECT_EQ(texts(entries),
              (std::vector<std::string>{"f(x)", "g(x)", "f " CAP_SIGN " g", "f touching g"}));
    const LegendEntry& g = entry_named(entries, "g");
    EXPECT_EQ(g.color, "#008000");
    EXPECT_EQ(g.swatch, SwatchKind::Line);
    EXPECT_EQ(g.key, CurveKey("g"));

    const LegendEntry& crossing = entry_named(entries, "fg_crossing");
    EXPECT_EQ(crossing.color, "#c9184f");
    EXPECT_EQ(crossing.swatch, SwatchKind::Dot);
    EXPECT_EQ(crossing.key, std::nullopt);

    const LegendEntry& touching = entry_named(entries, "fg_touching");
    EXPECT_EQ(touching.color, "#0ea5a5");
    EXPECT_EQ(touching.swatch, SwatchKind::Diamond);
    EXPECT_EQ(touching.key, std::nullopt);
}

TEST(LegendEntries, OnlyI1ActiveGainsItsMeetingEntryOnceARedrawSetsIt) {
    // A lone active order alone does not add the meeting entry; single_order_key must also be set.
    LegendState state = with_orders({"i1"});
    EXPECT_EQ(texts(legend_entries(state)), (std::vector<std::string>{"f(x)", "F(x)"}));

    // With the key set, the meeting entry follows the order curves.
    state.single_order_key = "i1";
    const std::vector<LegendEntry> entries = legend_entries(state);
    EXPECT_EQ(texts(entries), (std::vector<std::string>{"f(x)", "F(x)", "F(x) = f(x)"}));
    const LegendEntry& single = entry_named(entries, "single_order");
    EXPECT_EQ(single.color, "#a0714a");
    EXPECT_EQ(single.swatch, SwatchKind::Triangle);
    EXPECT_EQ(single.key, std::nullopt);
}

TEST(LegendEntries, SingleOrderEntryUsesTheOrderLabel) {
    LegendState state = with_orders({"d4"});
    state.single_order_key = "d4";
    // The meeting text is the order's own label followed by " = f(x)", so a d4 key gives D4_LABEL
    // " = f(x)".
    EXPECT_EQ(entry_named(legend_entries(state), "single_order").text, D4_LABEL " = f(x)");
}

TEST(LegendEntries, SingleOrderKeyThatIsNoOrderAddsNothing) {
    LegendState state;
    // "g" names a curve but not an order, so no meeting entry is added.
    state.single_order_key = "g";
    EXPECT_EQ(texts(legend_entries(state)), (std::vector<std::string>{"f(x)"}));
}

TEST(LegendEntries, FirstDerivativeBringsItsThreeMarkerKinds) {
    // Ticking d1 adds three marker kinds. They come after every order curve, including d2, not
    // right after d1.
    const std::vector<LegendEntry> entries = legend_entries(with_orders({"d1", "d2"}));
    EXPECT_EQ(texts(entries),
              (std::vector<std::string>{"f(x)", "f'(x)", "f''(x)", "f' y=0", "f''=1", "f''=-1"}));
    struct Row {
        const char* name;
        const char* color;
    };
    const Row rows[] = {
        {"d1_zero", "#a0714a"},
        {"d1_slope_plus1", "#17becf"},
        {"d1_slope_minus1", "#e377c2"},
    };
    for (const Row& row : rows) {
        const LegendEntry& entry = entry_named(entries, row.name);
        EXPECT_EQ(entry.color, row.color) << row.name;
        EXPECT_EQ(entry.swatch, SwatchKind::Dot) << row.name;
        EXPECT_EQ(entry.key, std::nullopt) << row.name;
    }
}

TEST(LegendEntries, HigherDerivativesWithoutD1HaveNoDerivativeMarkers) {
    // Without d1 no d1_ markers appear, even though other orders are shown; i3's label is "F3(x)".
    EXPECT_EQ(texts(legend_entries(with_orders({"d2", "i3"}))),
              (std::vector<std::string>{"f(x)", "f''(x)", "F3(x)"}));
}

TEST(LegendEntries, OrdersFollowKeyOrderWithTheirLabelsAndColours) {
    // Ticked out of order on purpose: the legend walks ORDER_KEYS, derivatives before
    // integrals and d10 before i1.
    const std::vector<LegendEntry> entries =
        legend_entries(with_orders({"i10", "i1", "d10", "d4", "d3"}));
    // f plus the five ticked orders gives 6, so rows[i] is compared with entries[i + 1].
    ASSERT_EQ(entries.size(), 6u);
    struct Row {
        const char* key;
        const char* text;
        const char* color;
    };
    const Row rows[] = {
        {"d3", "f'''(x)", "#26a52d"},
        {"d4", D4_LABEL, "#26a546"},
        {"d10", "f\xE2\x81\xBD\xC2\xB9\xE2\x81\xB0\xE2\x81\xBE(x)", "#2670a5"},
        {"i1", "F(x)", "#592aab"},
        {"i10", "F10(x)", "#ab2a8b"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const LegendEntry& entry = entries[i + 1];
        const Row& row = rows[i];
        EXPECT_EQ(entry.name, row.key);
        EXPECT_EQ(entry.key, CurveKey(row.key));
        EXPECT_EQ(entry.text, row.text);
        EXPECT_EQ(entry.color, row.color);
        EXPECT_EQ(entry.swatch, SwatchKind::Line);
        expect_unmarked(entry);
    }
}

TEST(LegendEntries, EverythingOnGivesTheFullRowInOrder) {
    LegendState state;
    state.g_shown = true;
    state.orders_shown.fill(true);
    state.single_order_key = "d2";
    state.select_a = "d1";
    state.select_b = "i1";
    const std::vector<LegendEntry> entries = legend_entries(state);
    // 32 entries: the 4 f/g entries, the order keys and the 8 marker entries listed below. Both
    // checks can only pass if ORDER_KEYS holds 20 keys.
    ASSERT_EQ(entries.size(), 32u);

    std::vector<std::string> expected_names = {"f", "g", "fg_crossing", "fg_touching"};
    for (std::string_view key : ORDER_KEYS)
        expected_names.emplace_back(key);
    for (const char* name : {"d1_zero", "d1_slope_plus1", "d1_slope_minus1", "single_order",
                             "ab_connection", "ab_touching", "ab_zero", "ab_slope0"}) {
        expected_names.emplace_back(name);
    }
    std::vector<std::string> names;
    for (const LegendEntry& entry : entries)
        names.push_back(entry.name);
    EXPECT_EQ(names, expected_names);
    // A set of the names has the same size only if no name repeats, so entry_named can never pick
    // the wrong one of two matches.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

// ---- picking A and B ----

TEST(LegendEntries, PickedCurvesAreMarkedAndBringTheABMarkerKinds) {
    LegendState state;
    state.g_shown = true;
    state.select_a = "f";
    state.select_b = "g";
    const std::vector<LegendEntry> entries = legend_entries(state);
    // With both picks set, the four A/B marker kinds come after every other entry.
    EXPECT_EQ(texts(entries),
              (std::vector<std::string>{"f(x)", "g(x)", "f " CAP_SIGN " g", "f touching g",
                                        "A " CAP_SIGN " B connection", "A/B touching", "A/B y=0",
                                        "A/B slope=0"}));

    const LegendEntry& f = entry_named(entries, "f");
    EXPECT_EQ(f.label_color, "#000000");
    EXPECT_TRUE(f.label_bold);
    EXPECT_EQ(f.bar_color, std::optional<std::string>("#000000"));
    EXPECT_EQ(f.color, "#184fc9");  // the swatch keeps the curve's colour

    const LegendEntry& g = entry_named(entries, "g");
    // B's colour, #7048e8, is used both for the label and for the bar, as #000000 is for A.
    EXPECT_EQ(g.label_color, "#7048e8");
    EXPECT_TRUE(g.label_bold);
    EXPECT_EQ(g.bar_color, std::optional<std::string>("#7048e8"));

    struct Row {
        const char* name;
        const char* color;
        SwatchKind swatch;
    };
    // Not the graph's marker shapes, and grey rather than the selection colours.
    const Row rows[] = {
        {"ab_connection", "#a0714a", SwatchKind::Triangle},
        {"ab_touching", "#0ea5a5", SwatchKind::Diamond},
        {"ab_zero", "#888888", SwatchKind::Dot},
        {"ab_slope0", "#888888", SwatchKind::Square},
    };
    for (const Row& row : rows) {
        const LegendEntry& entry = entry_named(entries, row.name);
        EXPECT_EQ(entry.color, row.color) << row.name;
        EXPECT_EQ(entry.swatch, row.swatch) << row.name;
        EXPECT_EQ(entry.key, std::nullopt) << row.name;
        expect_unmarked(entry);
    }
    // The f/g marker kinds stay unmarked even though both of their curves are picked.
    expect_unmarked(entry_named(entries, "fg_crossing"));
    expect_unmarked(entry_named(entries, "fg_touching"));
}

TEST(LegendEntries, OnlyAPickedMarksOneEntryAndAddsNoABMarkers) {
    LegendState state = with_orders({"d2"});
    // Only A is set, so A's entry is marked but no A/B kinds are added; those need both picks.
    state.select_a = "d2";
    const std::vector<LegendEntry> entries = legend_entries(state);
    EXPECT_EQ(texts(entries), (std::vector<std::string>{"f(x)", "f''(x)"}));
    expect_unmarked(entries[0]);
    EXPECT_EQ(entries[1].bar_color, std::optional<std::string>("#000000"));
}

TEST(LegendEntries, OnlyBPickedIsMarkedAsB) {
    LegendState state;
    // B alone still gets B's colours; it is not moved up to A.
    state.select_b = "f";
    const std::vector<LegendEntry> entries = legend_entries(state);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].label_color, "#7048e8");
    EXPECT_EQ(entries[0].bar_color, std::optional<std::string>("#7048e8"));
}

TEST(LegendEntries, SameCurveAsAAndBIsMarkedAsA) {
    LegendState state;
    state.select_a = "f";
    state.select_b = "f";
    const std::vector<LegendEntry> entries = legend_entries(state);
    EXPECT_EQ(entries[0].label_color, "#000000");
    EXPECT_EQ(entries[0].bar_color, std::optional<std::string>("#000000"));
    // When both picks name one curve, A's colours win. Both picks are still set, so the four A/B
    // kinds are added: 1 + 4 = 5.
    EXPECT_EQ(entries.size(), 5u);  // f and the four A/B kinds
}

TEST(LegendEntries, APickedCurveThatIsNotShownHasNoEntryButStillCountsAsPicked) {
    LegendState state;
    state.select_a = "g";
    state.select_b = "i2";
    const std::vector<LegendEntry> entries = legend_entries(state);
    // g is hidden and i2 is not ticked, so neither pick has an entry to mark. Both picks are set
    // all the same, so the A/B kinds still appear, and f stays unmarked.
    EXPECT_EQ(texts(entries), (std::vector<std::string>{"f(x)", "A " CAP_SIGN " B connection",
                                                        "A/B touching", "A/B y=0", "A/B slope=0"}));
    for (const LegendEntry& entry : entries)
        expect_unmarked(entry);
}

TEST(LegendEntries, SpokenNamesSayTheCurveAndItsPick) {
    struct Row {
        std::optional<CurveKey> select_a;
        std::optional<CurveKey> select_b;
        std::vector<std::string> spoken;
    };
    // Spoken names can differ from the shown texts. A pick adds ", curve A" or ", curve B" after
    // the curve's spoken name.
    const Row rows[] = {
        {std::nullopt,
         std::nullopt,
         {"f(x)", "g(x)", "f\u2032(x)", "F2(x)", "f\u2032 y=0", "f\u2032\u2032=1",
          "f\u2032\u2032=-1"}},
        {"d1",
         "g",
         {"f(x)", "g(x), curve B", "f\u2032(x), curve A", "F2(x)", "f\u2032 y=0", "f\u2032\u2032=1",
          "f\u2032\u2032=-1"}},
        // The same curve as A and B is marked, and spoken, as A.
        {"i2",
         "i2",
         {"f(x)", "g(x)", "f\u2032(x)", "F2(x), curve A", "f\u2032 y=0", "f\u2032\u2032=1",
          "f\u2032\u2032=-1"}},
    };
    for (const Row& row : rows) {
        LegendState state = with_orders({"d1", "i2"});
        state.g_shown = true;
        state.select_a = row.select_a;
        state.select_b = row.select_b;
        std::vector<std::string> spoken;
        // Keeps the curve entries, which have a key, and the d1_ marker entries. The f/g and A/B
        // marker kinds are left out, so every row lists the same seven names.
        for (const LegendEntry& entry : legend_entries(state)) {
            if (entry.key || entry.name.starts_with("d1_")) spoken.push_back(entry.spoken_name);
        }
        // value_or("-") names the row that failed even when a pick is unset.
        EXPECT_EQ(spoken, row.spoken) << row.select_a.value_or("-") << row.select_b.value_or("-");
    }
}

// ---- swatches ----

TEST(SwatchShape, EachKindDrawsItsFigure) {
    struct Row {
        SwatchKind kind;
        SwatchPrimitive primitive;
        std::vector<SwatchPoint> points;
        const char* outline;
    };
    const Row rows[] = {
        {SwatchKind::Dot, SwatchPrimitive::Oval, {{2, 2}, {12, 12}}, "#333333"},
        {SwatchKind::Diamond,
         SwatchPrimitive::Polygon,
         {{7, 1}, {13, 7}, {7, 13}, {1, 7}},
         "#333333"},
        {SwatchKind::Triangle, SwatchPrimitive::Polygon, {{7, 1}, {13, 13}, {1, 13}}, "#333333"},
        {SwatchKind::Line, SwatchPrimitive::Rectangle, {{1, 1}, {13, 13}}, "#abcdef"},
        {SwatchKind::Square, SwatchPrimitive::Rectangle, {{1, 1}, {13, 13}}, "#abcdef"},
    };
    for (const Row& row : rows) {
        // The same fill is passed for every kind. Dot, Diamond and Triangle get a fixed #333333
        // outline, while Line and Square use the fill colour for their outline. Line and Square
        // draw the same rectangle, and the Dot's oval is inset by one more unit than the others.
        const SwatchShape shape = swatch_shape(row.kind, "#abcdef");
        EXPECT_EQ(shape.primitive, row.primitive) << static_cast<int>(row.kind);
        EXPECT_EQ(shape.points, row.points) << static_cast<int>(row.kind);
        EXPECT_EQ(shape.fill, "#abcdef") << static_cast<int>(row.kind);
        EXPECT_EQ(shape.outline, row.outline) << static_cast<int>(row.kind);
    }
}

}  // namespace
}  // namespace quadrix
