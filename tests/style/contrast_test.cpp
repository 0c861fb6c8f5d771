// SPDX-License-Identifier: GPL-3.0-or-later

// The contrast of every text against what lies behind it, by the WCAG 2 ratio. The pairs come
// from where the program takes its colours: the window's style sheet as it is built, the labels
// and text views of a running window and its dialogs, and the colours of what the program
// paints itself (the graph, the legend, the banner). A text below 4.5:1 fails unless it is one
// of the few listed below with its ratio; those keep the colours the window was designed with.

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/quadrix.hpp"
#include "expr/compiler.hpp"
#include "graph/graph_canvas.hpp"
#include "graph/legend_model.hpp"
#include "graph/plot.hpp"
#include "graph/trace.hpp"
#include "results/banner_canvas.hpp"
#include "results/points_dialog.hpp"
#include "results/points_document.hpp"
#include "results/results_document.hpp"
#include "results/results_view.hpp"
#include "style/palette.hpp"
#include "style/styles.hpp"

namespace {

using quadrix::Quadrix;

struct QuietWindow : Quadrix {
    QuietWindow() {
        set_message_sink([](const quadrix::Message&) {});
    }
};

// WCAG 2: each sRGB channel made linear (a straight segment near black, a 2.4 power above it),
// the three weighted by how bright the eye sees them.
double linear_channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relative_luminance(const QColor& color) {
    return 0.2126 * linear_channel(color.red()) + 0.7152 * linear_channel(color.green()) +
           0.0722 * linear_channel(color.blue());
}

// From 1 (the same colour) to 21 (black and white), whichever of the two is lighter.
double contrast_ratio(const QColor& a, const QColor& b) {
    const double la = relative_luminance(a);
    const double lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString two_places(double ratio) {
    return QString::number(ratio, 'f', 2);
}

// What WCAG asks of a pair: text 4.5:1 (1.4.3); large text, 18 pt or 14 pt bold, 3:1 (1.4.3);
// a non-text indicator such as a focus ring, 3:1 against what is next to it (1.4.11). Large
// text is told by the font the program gives it; the large texts there are ("Calculated
// Results", the points dialog's title, the area values) meet 4.5:1 as well.
enum class Need { Text, LargeText, Indicator };

double minimum_ratio(Need need) {
    return need == Need::Text ? 4.5 : 3.0;
}

Need text_need(double points, bool bold) {
    return points >= 18.0 || (bold && points >= 14.0) ? Need::LargeText : Need::Text;
}

Need text_need(const QFont& font) {
    return text_need(font.pointSizeF(), font.weight() >= QFont::Bold);
}

// The pairs below 4.5:1, by name, with their ratio to two places. The colours are those the
// window was designed with and stay as they are; a pair that changes or that no longer exists
// fails, so that this list (and the README's) follows the program.
// - The status line's muted text lies on the near-black status bar.
// - White on the hover colours of the Calculate and Show g(x) buttons; both buttons read
//   white on a darker colour (8.59 and 5.14) when the pointer is elsewhere.
// - The picker's summary line is teal, the colour of the touching points it counts.
// - The results panel keeps the entries' selection blue behind its blue text until a press
//   in it, unfocused, picks the colour of a region.
const std::map<QString, QString> BELOW_4_5 = {
    {QStringLiteral("QLabel#status_line"), QStringLiteral("1.75")},
    {QStringLiteral("QPushButton[look=\"Purple\"]:hover"), QStringLiteral("4.02")},
    {QStringLiteral("QPushButton[look=\"ToggleOn\"]:hover"), QStringLiteral("3.48")},
    {QStringLiteral("picker_summary_label"), QStringLiteral("2.77")},
    {QStringLiteral("right_text: selected text, unfocused"), QStringLiteral("3.84")},
};

struct Pair {
    QString name;
    QColor text;  // for an indicator, the indicator's colour
    QColor background;
    Need need = Need::Text;
};

// Pairs by name; the same text met twice on the same background is one pair.
class Pairs {
  public:
    void add(const QString& name, const QColor& text, const QColor& background, Need need) {
        const auto same_name = [&](const Pair& pair) { return pair.name == name; };
        const auto found = std::find_if(pairs_.begin(), pairs_.end(), same_name);
        if (found == pairs_.end()) {
            pairs_.push_back({name, text, background, need});
            return;
        }
        if (found->text == text && found->background == background && found->need == need) return;
        add(name + QStringLiteral(" (another)"), text, background, need);
    }

    void add(const QString& name, const char* text, const char* background, Need need) {
        add(name, QColor(QLatin1String(text)), QColor(QLatin1String(background)), need);
    }

    const std::vector<Pair>& all() const { return pairs_; }

  private:
    std::vector<Pair> pairs_;
};

QString to_qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor hex_color(std::string_view text) {
    return QColor(to_qstring(text));
}

QColor hex_color(quadrix::Color color) {
    return QColor(QString::fromStdString(color.to_hex()));
}

// ---- The window's style sheet -------------------------------------------------------------

// The sheet's rules by selector, each selector of a list on its own, the properties of rules
// for the same selector merged in order as the style sheet engine merges them.
std::map<QString, std::map<QString, QString>> sheet_rules(const QString& sheet) {
    std::map<QString, std::map<QString, QString>> rules;
    for (const QString& block : sheet.split(QLatin1Char('}'))) {
        const qsizetype open = block.indexOf(QLatin1Char('{'));
        if (open < 0) continue;
        std::map<QString, QString> properties;
        for (const QString& declaration : block.mid(open + 1).split(QLatin1Char(';'))) {
            const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
            if (colon < 0) continue;
            properties[declaration.left(colon).trimmed()] = declaration.mid(colon + 1).trimmed();
        }
        for (const QString& selector : block.left(open).split(QLatin1Char(','))) {
            auto& merged = rules[selector.simplified()];
            for (const auto& [name, value] : properties)
                merged[name] = value;
        }
    }
    return rules;
}

// The selector without a final state (":hover", ":selected" ...), whose properties the state's
// rule leaves as they are; "::tab" and the like name a part and stay.
QString without_state(const QString& selector) {
    static const QRegularExpression state(QStringLiteral("(?<!:):[a-z-]+$"));
    QString base = selector;
    base.remove(state);
    return base;
}

// The size and weight of a "font:" value such as `bold 9pt "Segoe UI"`; none: normal text.
Need sheet_text_need(const QString& font) {
    static const QRegularExpression points(QStringLiteral("(\\d+(?:\\.\\d+)?)pt"));
    const QRegularExpressionMatch match = points.match(font);
    if (!match.hasMatch()) return Need::Text;
    return text_need(match.captured(1).toDouble(), font.contains(QLatin1String("bold")));
}

// Every rule that gives text a colour or a background, with the state rules that change one of
// them; and every selection colour, with the selected text's colour (the style's own when the
// sheet gives none). A text colour with no background in its rule or its base rule comes out
// with an invalid background, since the colour behind it cannot be known here.
void add_style_sheet_pairs(Pairs& pairs) {
    const auto rules = sheet_rules(quadrix::build_style_sheet());
    const auto property = [&rules](const QString& selector,
                                   std::initializer_list<const char*> names) -> QString {
        for (const QString& rule : {selector, without_state(selector)}) {
            const auto found = rules.find(rule);
            if (found == rules.end()) continue;
            for (const char* name : names) {
                const auto value = found->second.find(QLatin1String(name));
                if (value != found->second.end()) return value->second;
            }
        }
        return {};
    };
    const auto sets = [&rules](const QString& selector, const char* name) {
        return rules.at(selector).contains(QLatin1String(name));
    };
    for (const auto& [selector, properties] : rules) {
        const QString color = property(selector, {"color"});
        const Need need = sheet_text_need(property(selector, {"font"}));
        if (!color.isEmpty() && (sets(selector, "color") || sets(selector, "background") ||
                                 sets(selector, "background-color"))) {
            const QString background = property(selector, {"background", "background-color"});
            pairs.add(selector, QColor(color), background.isEmpty() ? QColor() : QColor(background),
                      need);
        }
        const QString selection = property(selector, {"selection-background-color"});
        if (!selection.isEmpty() && sets(selector, "selection-background-color")) {
            const QString selected = property(selector, {"selection-color"});
            pairs.add(selector + QStringLiteral(": selected text"),
                      selected.isEmpty() ? QApplication::palette().color(QPalette::HighlightedText)
                                         : QColor(selected),
                      QColor(selection), need);
        }
    }
}

// ---- Labels and text views of a running window --------------------------------------------

// The colour a widget shows behind it: its own background or that of the nearest widget under
// it that paints one.
QColor background_behind(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        const bool paints =
            widget->testAttribute(Qt::WA_StyledBackground) || widget->autoFillBackground();
        const QColor color = widget->palette().color(QPalette::Window);
        if (paints && color.alpha() == 255) return color;
    }
    return {};
}

// The title of the notebook tab a widget lies on, if it lies on one.
QString tab_of(const QWidget* widget) {
    for (; widget && widget->parentWidget(); widget = widget->parentWidget()) {
        const auto* stack = qobject_cast<const QStackedWidget*>(widget->parentWidget());
        const auto* notebook =
            stack ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr;
        if (notebook) return notebook->tabText(notebook->indexOf(const_cast<QWidget*>(widget)));
    }
    return {};
}

QString label_name(const QLabel* label) {
    if (!label->objectName().isEmpty()) return label->objectName();
    QString name = QStringLiteral("label \"%1\"").arg(label->text());
    if (!label->accessibleName().isEmpty() && label->accessibleName() != label->text())
        name += QStringLiteral(" for ") + label->accessibleName();
    if (const QString tab = tab_of(label); !tab.isEmpty()) name += QStringLiteral(" on tab ") + tab;
    return name;
}

// Labels coloured one by one carry a style sheet of their own. The others take their colours
// from the window's style sheet (the status line) or are the legend's, and are checked there.
void add_label_pairs(const QWidget& window, Pairs& pairs) {
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->styleSheet().isEmpty()) continue;
        pairs.add(label_name(label), label->palette().color(label->foregroundRole()),
                  background_behind(label), text_need(label->font()));
    }
}

// The text of a view's document on the view's base, every colour of it; and its selection,
// when the program chose one of the selection's two colours rather than leaving both to the
// style.
void add_text_view_pairs(const QWidget& window, Pairs& pairs) {
    for (const QTextEdit* view : window.findChildren<QTextEdit*>()) {
        const QString name = view->objectName();
        const QPalette& palette = view->palette();
        const QColor base = palette.color(QPalette::Base);
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                const bool styled = format.hasProperty(QTextFormat::ForegroundBrush);
                const Need need = text_need(format.font());
                pairs.add(QStringLiteral("%1: %2 %3")
                              .arg(name, QLatin1String(styled ? "styled" : "plain"),
                                   QLatin1String(need == Need::Text ? "text" : "large text")),
                          styled ? format.foreground().color() : palette.color(QPalette::Text),
                          base, need);
            }
        }
        for (const auto& [group, state] :
             {std::pair{QPalette::Active, ""}, std::pair{QPalette::Inactive, ", unfocused"}}) {
            if (!palette.isBrushSet(group, QPalette::Highlight) &&
                !palette.isBrushSet(group, QPalette::HighlightedText)) {
                continue;
            }
            pairs.add(name + QStringLiteral(": selected text") + QLatin1String(state),
                      palette.color(group, QPalette::HighlightedText),
                      palette.color(group, QPalette::Highlight), text_need(view->font()));
        }
    }
}

// A press in the results panel or the points dialog colours the selection by the region it
// fell in; the selected text stays in ACCENT.
void add_press_selection_pairs(Pairs& pairs) {
    const auto add = [&pairs](const char* view, std::string_view style, const char* background) {
        pairs.add(QStringLiteral("%1: selected text after a press on \"%2\"")
                      .arg(QLatin1String(view), to_qstring(style)),
                  quadrix::ACCENT, background, Need::Text);
    };
    std::map<QString, bool> seen;
    for (std::string_view style : quadrix::RESULT_STYLES) {
        const char* background = quadrix::selection_color_for(to_qstring(style));
        if (!seen.emplace(QStringLiteral("r") + QLatin1String(background), true).second) continue;
        add("right_text", style, background);
    }
    for (std::string_view style : quadrix::POINTS_STYLES) {
        const char* background = quadrix::points_selection_color_for(to_qstring(style));
        if (!seen.emplace(QStringLiteral("p") + QLatin1String(background), true).second) continue;
        add("points_text", style, background);
    }
}

// The window after a first graph, with the points dialog and the functions dialog open, all
// of them children of the window.
void add_window_pairs(Pairs& pairs) {
    QuietWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) qWarning("the window was not exposed");
    window.findChild<QLineEdit*>(QStringLiteral("ent_f"))->setText(QStringLiteral("x*sin(x)"));
    window.graph_only();
    window.show_all_points_dialog();
    window.show_functions();
    QCoreApplication::processEvents();
    for (QWidget* widget : window.findChildren<QWidget*>())
        widget->ensurePolished();
    add_label_pairs(window, pairs);
    add_text_view_pairs(window, pairs);
}

// ---- What the program paints --------------------------------------------------------------

void add_painted_pairs(Pairs& pairs) {
    // Every text of a plotted graph, tick labels and all, on the canvas.
    const quadrix::CurveFunction f = quadrix::compile_fn("x");
    quadrix::PlotInput in;
    in.width = 800;
    in.height = 400;
    in.f = &f;
    for (bool trig : {false, true}) {
        in.trig = trig;
        const quadrix::Plot plot = quadrix::build_plot(in);
        for (const quadrix::DisplayItem& item : plot.list.items()) {
            if (const auto* text = std::get_if<quadrix::Text>(&item)) {
                pairs.add(QStringLiteral("graph text"), hex_color(text->color),
                          hex_color(quadrix::CANVAS_BACKGROUND),
                          text_need(text->font.points, text->font.bold));
            }
        }
    }

    // The trace's readout, on the box of its own that it brings whatever the graph shows under
    // it; the ring round the traced point shows where the trace is.
    quadrix::TraceReading reading;
    reading.y = 0.0;
    reading.text = "f(x): x = 0, y = 0";
    const quadrix::DisplayList trace =
        quadrix::trace_overlay(reading, quadrix::ViewWindow{}, in.width, in.height);
    for (const quadrix::DisplayItem& item : trace.items()) {
        if (const auto* text = std::get_if<quadrix::Text>(&item)) {
            pairs.add(QStringLiteral("trace readout"), hex_color(text->color),
                      text->box ? hex_color(text->box->fill) : QColor(),
                      text_need(text->font.points, text->font.bold));
        }
    }
    pairs.add(QStringLiteral("trace ring"), hex_color(quadrix::TRACE_RING),
              hex_color(quadrix::CANVAS_BACKGROUND), Need::Indicator);

    // Every legend label, unpicked and picked as A and as B; the bar under a picked entry shows
    // a state, so it is an indicator.
    quadrix::LegendState state;
    state.g_shown = true;
    state.orders_shown.fill(true);
    state.single_order_key = "d1";
    state.select_a = "f";
    state.select_b = "g";
    for (const quadrix::LegendEntry& entry : quadrix::legend_entries(state)) {
        QString picked;
        if (entry.key == state.select_a) picked = QStringLiteral(" of curve A");
        if (entry.key == state.select_b) picked = QStringLiteral(" of curve B");
        pairs.add(QStringLiteral("legend label") + picked, hex_color(entry.label_color),
                  hex_color(quadrix::LEGEND_BG),
                  text_need(quadrix::LEGEND_FONT_POINTS, entry.label_bold));
        if (entry.bar_color) {
            pairs.add(QStringLiteral("legend bar") + picked, hex_color(*entry.bar_color),
                      hex_color(quadrix::LEGEND_BG), Need::Indicator);
        }
    }

    // The banner's sign and formula are 15 and 14 pt bold, large text, but are held to 4.5:1
    // all the same, which they meet.
    pairs.add(QStringLiteral("banner integral sign"), quadrix::BADGE_TEXT, quadrix::BADGE_GREEN,
              Need::Text);
    pairs.add(QStringLiteral("banner formula"), quadrix::BADGE_GREEN, quadrix::CARD_GREEN,
              Need::Text);
    // Shown only when the logo's picture cannot be loaded.
    pairs.add(QStringLiteral("logo fallback text"), quadrix::ACCENT, quadrix::PANEL_ALT,
              Need::Text);
}

// The focus rings show a state rather than a text: 3:1 against what is next to them. Each lies
// on its own background, which is also what its pixels show without the focus.
void add_indicator_pairs(Pairs& pairs) {
    pairs.add(QStringLiteral("graph focus ring"), hex_color(quadrix::CANVAS_FOCUS_RING),
              hex_color(quadrix::CANVAS_BACKGROUND), Need::Indicator);
    pairs.add(QStringLiteral("legend focus ring"), hex_color(quadrix::LEGEND_FOCUS_RING_COLOR),
              hex_color(quadrix::LEGEND_BG), Need::Indicator);
}

std::vector<Pair> every_pair() {
    Pairs pairs;
    add_style_sheet_pairs(pairs);
    add_window_pairs(pairs);
    add_press_selection_pairs(pairs);
    add_painted_pairs(pairs);
    add_indicator_pairs(pairs);
    return pairs.all();
}

}  // namespace

Q_DECLARE_METATYPE(Need)

class ContrastTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { pairs_ = every_pair(); }

    // The ratio itself, against values that WCAG's formula gives by hand.
    void ratio_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<QString>("ratio");
        QTest::newRow("black on white") << QColor(0, 0, 0) << QColor(255, 255, 255) << "21.00";
        QTest::newRow("either way round") << QColor(255, 255, 255) << QColor(0, 0, 0) << "21.00";
        QTest::newRow("a colour on itself")
            << QColor(0x7f, 0x3a, 0xc2) << QColor(0x7f, 0x3a, 0xc2) << "1.00";
        QTest::newRow("the lightest grey that passes on white")
            << QColor(0x76, 0x76, 0x76) << QColor(255, 255, 255) << "4.54";
        QTest::newRow("one step lighter fails")
            << QColor(0x77, 0x77, 0x77) << QColor(255, 255, 255) << "4.48";
        QTest::newRow("pure blue on white") << QColor(0, 0, 255) << QColor(255, 255, 255) << "8.59";
        QTest::newRow("pure green on black") << QColor(0, 255, 0) << QColor(0, 0, 0) << "15.30";
        // Channels up to 10 of 255 lie on the straight segment near black.
        QTest::newRow("near black on black") << QColor(10, 10, 10) << QColor(0, 0, 0) << "1.06";
    }

    void ratio() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(QString, ratio);
        QCOMPARE(two_places(contrast_ratio(a, b)), ratio);
    }

    // Every pair meets its minimum, or is listed in BELOW_4_5 with the ratio it has.
    void pairs_data() {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<Need>("need");
        for (const Pair& pair : pairs_)
            QTest::newRow(qPrintable(pair.name)) << pair.text << pair.background << pair.need;
    }

    void pairs() {
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        QFETCH(Need, need);
        QVERIFY2(text.isValid(), "the text's colour is not a colour");
        QVERIFY2(background.isValid(),
                 "no colour of its own lies behind the text, so its "
                 "contrast is not known; give its rule a background");
        const QString name = QString::fromUtf8(QTest::currentDataTag());
        const double ratio = contrast_ratio(text, background);
        if (const auto listed = BELOW_4_5.find(name); listed != BELOW_4_5.end()) {
            QCOMPARE(two_places(ratio), listed->second);
            return;
        }
        QVERIFY2(ratio >= minimum_ratio(need),
                 qPrintable(QStringLiteral("%1 on %2 is %3:1, below %4:1")
                                .arg(text.name(), background.name(), two_places(ratio),
                                     two_places(minimum_ratio(need)))));
    }

    // A listed pair that the program no longer shows would keep a stale line in the list.
    void listed_pairs_are_shown() {
        for (const auto& [name, ratio] : BELOW_4_5) {
            const bool shown = std::any_of(pairs_.begin(), pairs_.end(),
                                           [&](const Pair& pair) { return pair.name == name; });
            QVERIFY2(shown, qPrintable(name));
        }
    }

  private:
    std::vector<Pair> pairs_;
};

QTEST_MAIN(ContrastTest)
#include "contrast_test.moc"
