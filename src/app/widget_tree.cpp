// SPDX-License-Identifier: GPL-3.0-or-later

// The window's widget tree: every field, button, tab and column, with the bound values they
// show and the handlers their signals reach. The window's behaviour lives in quadrix.cpp,
// handlers.cpp and curve_selection.cpp; navigation in navigation.cpp.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/logo_canvas.hpp"
#include "app/named_combo.hpp"
#include "app/qt_text.hpp"
#include "app/quadrix.hpp"
#include "graph/graph_canvas.hpp"
#include "graph/legend_widget.hpp"
#include "numeric/curve_keys.hpp"
#include "results/banner_canvas.hpp"
#include "results/results_view.hpp"
#include "style/palette.hpp"
#include "style/styles.hpp"

namespace quadrix {

namespace {

constexpr double ZOOM_IN = ZOOM_IN_FACTOR;
constexpr double ZOOM_OUT = ZOOM_OUT_FACTOR;
const QString MINUS = QStringLiteral("\u2212");

QFont make_font(const char* family, int points, bool bold = false, bool italic = false) {
    QFont f(QString::fromLatin1(family), points, bold ? QFont::Bold : QFont::Normal, italic);
    return f;
}

QLabel* label(const QString& text, const char* color, const QFont& f, QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(color)));
    return l;
}

// Entry widths are given in characters of the entry's font, as a terminal would count them.
void set_width_in_chars(QLineEdit* entry, int chars) {
    const QFontMetrics metrics(entry->font());
    entry->setFixedWidth(metrics.horizontalAdvance(QLatin1Char('0')) * chars + 12);
}

QLineEdit* entry(const char* name, const char* look, int points, int chars) {
    auto* e = new QLineEdit;
    if (name) e->setObjectName(QLatin1String(name));
    e->setFont(make_font("Consolas", points));
    set_look(e, look);
    set_width_in_chars(e, chars);
    return e;
}

// Room on either side of the text, added to the field's width so it still shows as many
// characters as it was sized for.
void add_inner_space(QLineEdit* entry, int pixels) {
    entry->setTextMargins(pixels, 0, pixels, 0);
    entry->setFixedWidth(entry->minimumWidth() + 2 * pixels);
}

QPushButton* button(const QString& text, const char* look) {
    auto* b = new QPushButton(text);
    set_look(b, look);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QFrame* frame(const char* look) {
    auto* f = new QFrame;
    f->setProperty("look", QString::fromLatin1(look));
    return f;
}

QHBoxLayout* row(QWidget* owner, int left, int top, int right, int bottom, int spacing = 0) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(spacing);
    return layout;
}

// A one-line label that gives up its width before anything else does: what does not fit ends
// in an ellipsis.
class ElidedLabel : public QLabel {
  public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override {
        return {fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) * 8,
                QLabel::minimumSizeHint().height()};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(),
                              shown, foregroundRole());
    }
};

// Names a field for assistive technology. The label beside it becomes its buddy, so that a
// screen reader relates the two. Screen readers call a field by its label when it has one,
// and the label's text ("a  =", "Quick math:") is not how the field should be read out, so
// the label and the field both take the name.
void name_field(QWidget* field, QLabel* beside, const QString& name) {
    if (beside) {
        beside->setBuddy(field);
        beside->setAccessibleName(name);
    }
    field->setAccessibleName(name);
}

QFrame* rule(const char* color, int height) {
    auto* r = new QFrame;
    r->setFixedHeight(height);
    r->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(color)));
    return r;
}

}  // namespace

BoundText* Quadrix::bound(const char* name, const QString& initial) {
    return new BoundText(QLatin1String(name), initial, this);
}

// A read-only entry that shows a bound value; the entry is named after the value it shows.
QLineEdit* Quadrix::result_entry(BoundText* value, int chars, int font_points, const char* name) {
    QLineEdit* e = entry(name, "Input", font_points, chars);
    e->setReadOnly(true);
    e->setText(value->text());
    connect(value, &BoundText::changed, e, [e](const QString& text) {
        e->setText(text);
        e->setCursorPosition(0);  // a long number shows its leading digits
    });
    return e;
}

void Quadrix::build() {
    approx_var = bound("approx_var", QStringLiteral("-"));
    solve_f_var = bound("solve_f_var", QStringLiteral("-"));
    solve_g_var = bound("solve_g_var", QStringLiteral("-"));
    fg_a_var = bound("fg_a_var", QStringLiteral("f(x)"));
    fg_b_var = bound("fg_b_var", QStringLiteral("g(x)"));
    fg_area_var = bound("fg_area_var", QStringLiteral("-"));
    fg_abs_area_var = bound("fg_abs_area_var", QStringLiteral("-"));
    pick_a_var = bound("pick_a_var", QStringLiteral("(none)"));
    pick_b_var = bound("pick_b_var", QStringLiteral("(none)"));
    area_between_selected_var = bound("area_between_selected_var", QStringLiteral("-"));
    area_between_abs_var = bound("area_between_abs_var", QStringLiteral("-"));
    picker_summary_var = bound("picker_summary_var",
                               QStringLiteral("Pick two curves above to see where they connect."));

    auto* central = new QWidget;
    auto* outer_layout = new QVBoxLayout(central);
    outer_layout->setContentsMargins(0, 0, 0, 0);
    outer_layout->setSpacing(0);

    QFrame* root = frame("Root");
    root->setStyleSheet(QStringLiteral("QFrame[look=\"Root\"] { background: %1; }")
                            .arg(QLatin1String(WINDOW_MARGIN_COLOR)));
    auto* root_layout = new QVBoxLayout(root);
    root_layout->setContentsMargins(8, 6, 8, 6);
    surface = new QFrame;
    surface->setObjectName(QStringLiteral("surface"));
    auto* surface_layout = new QVBoxLayout(surface);
    surface_layout->setContentsMargins(1, 1, 1, 1);
    surface_layout->setSpacing(0);
    surface_layout->addWidget(build_header());
    surface_layout->addWidget(rule(ACCENT, 2));

    content = new QSplitter(Qt::Horizontal);
    content->setObjectName(QStringLiteral("content"));
    content->setHandleWidth(6);
    content->setOpaqueResize(true);
    content->setChildrenCollapsible(false);
    content->addWidget(build_results_column());
    content->addWidget(build_graph_column());
    content->setStretchFactor(0, 0);
    content->setStretchFactor(1, 1);
    content->setSizes({420, 1000});
    auto* content_holder = new QWidget;
    auto* content_layout = new QVBoxLayout(content_holder);
    content_layout->setContentsMargins(2, 2, 2, 4);
    content_layout->addWidget(content);
    surface_layout->addWidget(content_holder, 1);
    root_layout->addWidget(surface, 1);
    outer_layout->addWidget(root, 1);

    status_line = new QLabel(QStringLiteral("For Help, click Help Topics on the Help Menu."));
    status_line->setObjectName(QStringLiteral("status_line"));
    status_line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    outer_layout->addWidget(status_line);
    setCentralWidget(central);
}

QWidget* Quadrix::build_header() {
    QFrame* header = frame("Panel");
    auto* layout = new QGridLayout(header);
    layout->setContentsMargins(4, 4, 16, 2);
    layout->setHorizontalSpacing(0);
    layout->setVerticalSpacing(0);
    logo = new LogoCanvas;
    logo->draw_logo();
    layout->addWidget(logo, 0, 0, 2, 1, Qt::AlignTop);
    layout->setColumnMinimumWidth(1, 16);
    layout->addWidget(build_controls_column(), 0, 2);
    layout->setColumnStretch(2, 1);
    layout->setColumnMinimumWidth(3, 10);
    layout->addWidget(build_top_right_column(), 0, 4, Qt::AlignTop);
    // The button and solve rows lie below the Quick math column and may use its width too:
    // kept beside it, their labels were cut short on screens narrower than about 1500 px.
    auto* rows = new QWidget;
    auto* rows_layout = new QVBoxLayout(rows);
    rows_layout->setContentsMargins(0, 0, 0, 0);
    rows_layout->setSpacing(0);
    rows_layout->addWidget(build_button_row());
    rows_layout->addWidget(build_solve_row());
    layout->addWidget(rows, 1, 2, 1, 3);
    return header;
}

QWidget* Quadrix::build_top_right_column() {
    QFrame* column = frame("Panel");
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(0);
    const QFont head = make_font("Segoe UI", 13, true);

    auto* toggle_row = new QWidget;
    auto* t = row(toggle_row, 0, 0, 0, 4);
    show_g_btn = button(QStringLiteral("Show g(x)"), "Flat");
    show_g_btn->setObjectName(QStringLiteral("show_g_btn"));
    connect(show_g_btn, &QPushButton::clicked, this, &Quadrix::toggle_show_g);
    t->addStretch(1);
    t->addWidget(show_g_btn);
    layout->addWidget(toggle_row);

    auto* quick_row = new QWidget;
    auto* q = row(quick_row, 0, 18, 0, 0, 8);
    q->addStretch(1);
    QLabel* quick_label = label(QStringLiteral("Quick math:"), ACCENT, head);
    q->addWidget(quick_label);
    quick_math = entry("quick_math", "Input", 13, 16);
    name_field(quick_math, quick_label, QStringLiteral("Quick math"));
    connect(quick_math, &QLineEdit::returnPressed, this, &Quadrix::run_quick_math);
    q->addWidget(quick_math);
    layout->addWidget(quick_row);

    auto* approx_row = new QWidget;
    auto* a = row(approx_row, 0, 4, 0, 0);
    a->addStretch(1);
    QLabel* equals = label(QStringLiteral("="), ACCENT, head);
    a->addWidget(equals);
    a->addSpacing(6);
    approx_entry = result_entry(approx_var, 24, 13, "approx_entry");
    name_field(approx_entry, equals, QStringLiteral("Quick math result"));
    a->addWidget(approx_entry);
    a->addSpacing(6);
    QPushButton* approx = button(QStringLiteral("Approx"), "Flat");
    approx->setObjectName(QStringLiteral("approx_button"));
    connect(approx, &QPushButton::clicked, this, &Quadrix::run_quick_math);
    a->addWidget(approx);
    a->addSpacing(4);
    QPushButton* copy = button(QStringLiteral("Copy"), "Flat");
    copy->setObjectName(QStringLiteral("copy_button"));
    connect(copy, &QPushButton::clicked, this, &Quadrix::copy_approximate);
    a->addWidget(copy);
    layout->addWidget(approx_row);
    layout->addStretch(1);
    return column;
}

QWidget* Quadrix::build_controls_column() {
    QFrame* column = frame("Panel");
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QFont head = make_font("Segoe UI", 13, true);

    auto* fg_row = new QWidget;
    auto* fg = row(fg_row, 0, 2, 0, 1);
    QLabel* f_label = label(QStringLiteral("f(x) ="), ACCENT, head);
    fg->addWidget(f_label);
    fg->addSpacing(6);
    ent_f = entry("ent_f", "Input", 13, 22);
    add_inner_space(ent_f, 10);
    name_field(ent_f, f_label, QStringLiteral("f(x)"));
    fg->addWidget(ent_f);
    fg->addSpacing(10);
    QLabel* g_label = label(QStringLiteral("g(x) ="), G_LABEL_COLOR, head);
    fg->addWidget(g_label);
    fg->addSpacing(6);
    ent_g = entry("ent_g", "GInput", 13, 20);
    add_inner_space(ent_g, 10);
    name_field(ent_g, g_label, QStringLiteral("g(x)"));
    fg->addWidget(ent_g);
    fg->addStretch(1);
    layout->addWidget(fg_row);

    auto* ab_row = new QWidget;
    auto* ab = row(ab_row, 0, 1, 0, 1);
    QLabel* a_label = label(QStringLiteral("a  ="), ACCENT, head);
    ab->addWidget(a_label);
    ab->addSpacing(6);
    ent_a = entry("ent_a", "Input", 13, 30);
    name_field(ent_a, a_label, QStringLiteral("Lower bound a"));
    ab->addWidget(ent_a);
    ab->addSpacing(16);
    QLabel* b_label = label(QStringLiteral("b  ="), ACCENT, head);
    ab->addWidget(b_label);
    ab->addSpacing(6);
    ent_b = entry("ent_b", "Input", 13, 30);
    name_field(ent_b, b_label, QStringLiteral("Upper bound b"));
    ab->addWidget(ent_b);
    ab->addStretch(1);
    layout->addWidget(ab_row);

    layout->addSpacing(2);
    layout->addWidget(build_notebook());
    layout->addSpacing(1);
    return column;
}

QTabWidget* Quadrix::build_notebook() {
    graphs_notebook = new QTabWidget;
    graphs_notebook->setObjectName(QStringLiteral("graphs_notebook"));
    set_look(graphs_notebook, "Graphs");
    graphs_notebook->setFixedHeight(118);
    graphs_notebook->addTab(build_area_tab(), QStringLiteral("Area"));
    graphs_notebook->addTab(build_derivatives_tab(), QStringLiteral("Derivatives"));
    graphs_notebook->addTab(build_integrals_tab(), QStringLiteral("Integrals"));
    graphs_notebook->addTab(build_picker_tab(), QStringLiteral("Area Between Curves"));
    graphs_notebook->setCurrentIndex(0);
    return graphs_notebook;
}

QComboBox* Quadrix::make_curve_combo(const char* name, const QString& accessible_name,
                                     const std::vector<std::pair<QString, std::string>>& entries,
                                     BoundText* shown, const std::function<void()>& on_choice) {
    auto* combo = new QComboBox;
    combo->setObjectName(QLatin1String(name));
    // Named before its first item, which already asks for its accessible interface.
    name_combo(combo, accessible_name);
    combo->setFont(make_font("Segoe UI", 10));
    for (const auto& [text, key] : entries)
        combo->addItem(text, QString::fromStdString(key));
    combo->setCurrentText(shown->text());
    const QFontMetrics metrics(combo->font());
    combo->setFixedWidth(metrics.horizontalAdvance(QLatin1Char('0')) * 10 + 34);
    // The list shows the bound value; a choice writes it back.
    connect(shown, &BoundText::changed, combo, &QComboBox::setCurrentText);
    connect(combo, &QComboBox::activated, shown,
            [combo, shown](int index) { shown->set_text(combo->itemText(index)); });
    connect(combo, &QComboBox::activated, this, on_choice);
    return combo;
}

QWidget* Quadrix::build_area_tab() {
    QFrame* page = frame("Panel");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QFont bold10 = make_font("Segoe UI", 10, true);

    auto* r1 = new QWidget;
    auto* l1 = row(r1, 8, 4, 0, 1);
    area_between_check =
        new QCheckBox(QStringLiteral("Shade area between f && g"));  // && shows one &
    area_between_check->setObjectName(QStringLiteral("area_between_var"));
    set_look(area_between_check, "Toggle");
    connect(area_between_check, &QCheckBox::toggled, this, [this](bool on) {
        state_.area_between_var = on;
        on_toggle_change();
    });
    l1->addWidget(area_between_check);
    l1->addSpacing(12);
    QPushButton* use_crossings =
        button(QStringLiteral("Use f \u2229 g points as a, b + compute area"), "Flat");
    use_crossings->setObjectName(QStringLiteral("use_crossings_button"));
    connect(use_crossings, &QPushButton::clicked, this,
            &Quadrix::area_between_fg_via_intersections);
    l1->addWidget(use_crossings);
    l1->addStretch(1);
    layout->addWidget(r1);

    fg_ab_label_to_key_ = {{QStringLiteral("f(x)"), "f"}, {QStringLiteral("g(x)"), "g"}};
    for (std::size_t i = 0; i < ORDER_KEYS.size(); ++i) {
        fg_ab_label_to_key_.emplace_back(to_qstring(ORDER_LABELS[i]), std::string(ORDER_KEYS[i]));
    }
    auto* r2 = new QWidget;
    auto* l2 = row(r2, 8, 1, 0, 1);
    QLabel* fg_a_label = label(QStringLiteral("A ="), ACCENT, bold10);
    l2->addWidget(fg_a_label);
    l2->addSpacing(4);
    QComboBox* fg_a_combo =
        make_curve_combo("fg_a_combo", QStringLiteral("Curve A"), fg_ab_label_to_key_, fg_a_var,
                         [this] { calculate_fg_directed_area(); });
    name_field(fg_a_combo, fg_a_label, QStringLiteral("Curve A"));
    l2->addWidget(fg_a_combo);
    l2->addSpacing(10);
    fg_direction_group = new QButtonGroup(this);
    auto* a_minus_b = new QRadioButton(QStringLiteral("A ") + MINUS + QStringLiteral(" B"));
    auto* b_minus_a = new QRadioButton(QStringLiteral("B ") + MINUS + QStringLiteral(" A"));
    a_minus_b->setObjectName(QStringLiteral("fg_direction_fg"));
    b_minus_a->setObjectName(QStringLiteral("fg_direction_gf"));
    a_minus_b->setChecked(state_.fg_direction_var == "fg");
    b_minus_a->setChecked(state_.fg_direction_var == "gf");
    fg_direction_group->addButton(a_minus_b);
    fg_direction_group->addButton(b_minus_a);
    connect(a_minus_b, &QRadioButton::clicked, this, [this] {
        state_.fg_direction_var = "fg";
        calculate_fg_directed_area();
    });
    connect(b_minus_a, &QRadioButton::clicked, this, [this] {
        state_.fg_direction_var = "gf";
        calculate_fg_directed_area();
    });
    l2->addWidget(a_minus_b);
    l2->addSpacing(10);
    l2->addWidget(b_minus_a);
    l2->addSpacing(16);
    QLabel* fg_b_label = label(QStringLiteral("B ="), ACCENT, bold10);
    l2->addWidget(fg_b_label);
    l2->addSpacing(4);
    QComboBox* fg_b_combo =
        make_curve_combo("fg_b_combo", QStringLiteral("Curve B"), fg_ab_label_to_key_, fg_b_var,
                         [this] { calculate_fg_directed_area(); });
    name_field(fg_b_combo, fg_b_label, QStringLiteral("Curve B"));
    l2->addWidget(fg_b_combo);
    l2->addStretch(1);
    layout->addWidget(r2);

    auto* r3 = new QWidget;
    auto* l3 = row(r3, 8, 1, 0, 3);
    QLabel* signed_label = label(QStringLiteral("Signed:"), ACCENT, bold10);
    l3->addWidget(signed_label);
    l3->addSpacing(4);
    QLineEdit* signed_area = result_entry(fg_area_var, 20, 12, "fg_area_entry");
    name_field(signed_area, signed_label, QStringLiteral("Signed area"));
    l3->addWidget(signed_area);
    l3->addSpacing(10);
    QLabel* absolute_label = label(QStringLiteral("Absolute:"), ACCENT, bold10);
    l3->addWidget(absolute_label);
    l3->addSpacing(4);
    QLineEdit* absolute_area = result_entry(fg_abs_area_var, 20, 12, "fg_abs_area_entry");
    name_field(absolute_area, absolute_label, QStringLiteral("Absolute area"));
    l3->addWidget(absolute_area);
    l3->addStretch(1);
    layout->addWidget(r3);
    layout->addStretch(1);
    return page;
}

QWidget* Quadrix::build_derivatives_tab() {
    QFrame* page = frame("Panel");
    auto* page_layout = new QVBoxLayout(page);
    page_layout->setContentsMargins(0, 0, 0, 0);
    page_layout->setSpacing(0);
    auto* boxes = new QWidget;
    page_layout->addWidget(boxes);
    page_layout->addStretch(1);  // the row stays at the top, as on the other tabs
    auto* layout = row(boxes, 8, 4, 0, 4);
    layout->addWidget(label(QStringLiteral("Show:"), ACCENT, make_font("Segoe UI", 10, true)));
    layout->addSpacing(6);
    for (std::size_t i = 0; i < MAX_ORDER; ++i) {
        auto* check = new QCheckBox(to_qstring(ORDER_LABELS[i]));
        check->setObjectName(QStringLiteral("order_") + to_qstring(ORDER_KEYS[i]));
        set_look(check, "Toggle");
        bind_order_check(std::string(ORDER_KEYS[i]), check);
        layout->addWidget(check);
        layout->addSpacing(10);
    }
    layout->addStretch(1);
    return page;
}

QWidget* Quadrix::build_integrals_tab() {
    QFrame* page = frame("Panel");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 2, 0, 1);
    layout->setSpacing(0);
    const QFont bold10 = make_font("Segoe UI", 10, true);

    auto* r1 = new QWidget;
    auto* l1 = row(r1, 8, 0, 0, 0);
    l1->addWidget(label(QStringLiteral("Show:"), ACCENT, bold10));
    l1->addSpacing(5);
    for (std::size_t i = MAX_ORDER; i < ORDER_KEYS.size(); ++i) {
        auto* check = new QCheckBox(to_qstring(ORDER_LABELS[i]));
        check->setObjectName(QStringLiteral("order_") + to_qstring(ORDER_KEYS[i]));
        set_look(check, "Toggle");
        bind_order_check(std::string(ORDER_KEYS[i]), check);
        l1->addWidget(check);
        l1->addSpacing(6);
    }
    l1->addStretch(1);
    layout->addWidget(r1);

    auto* r2 = new QWidget;
    auto* l2 = row(r2, 8, 0, 0, 1);
    l2->addWidget(label(QStringLiteral("Constants (Fk(0)=Ck):"), ACCENT, bold10));
    l2->addSpacing(5);
    for (int n = 1; n <= MAX_ORDER; ++n) {
        l2->addSpacing(3);
        QLabel* constant_label = label(QStringLiteral("C%1").arg(n), CONSTANT_LABEL_COLOR,
                                       make_font("Segoe UI", 9, true));
        l2->addWidget(constant_label);
        l2->addSpacing(1);
        const std::string key = "i" + std::to_string(n);
        QLineEdit* constant = entry(nullptr, "Input", 10, 3);
        constant->setObjectName(QStringLiteral("const_") + QString::fromStdString(key));
        name_field(constant, constant_label, QStringLiteral("Integration constant C%1").arg(n));
        constant->setText(QStringLiteral("0"));
        const_entries[key] = constant;
        // Enter, and leaving the field even unchanged, apply the constant.
        connect(constant, &QLineEdit::returnPressed, this, &Quadrix::on_toggle_change);
        constant->installEventFilter(this);
        l2->addWidget(constant);
        l2->addSpacing(3);
    }
    l2->addStretch(1);
    layout->addWidget(r2);
    layout->addStretch(1);
    return page;
}

QWidget* Quadrix::build_picker_tab() {
    QFrame* page = frame("Panel");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* r1 = new QWidget;
    auto* l1 = row(r1, 8, 3, 0, 1);
    l1->addWidget(label(QStringLiteral("Pick A/B with the dropdowns below, or click any two curves "
                                       "in the legend under the graph."),
                        TEXT_MUTED, make_font("Segoe UI", 9, false, true)));
    l1->addStretch(1);
    layout->addWidget(r1);

    pick_ab_label_to_key_ = {{QStringLiteral("(none)"), ""}};
    pick_ab_label_to_key_.insert(pick_ab_label_to_key_.end(), fg_ab_label_to_key_.begin(),
                                 fg_ab_label_to_key_.end());
    const QFont pick_font = make_font("Segoe UI", 11, true);
    const QFont bold10 = make_font("Segoe UI", 10, true);
    auto* r2 = new QWidget;
    auto* l2 = row(r2, 8, 1, 0, 1);
    QLabel* pick_a_label = label(QStringLiteral("A ="), SELECT_A_COLOR.data(), pick_font);
    l2->addWidget(pick_a_label);
    l2->addSpacing(4);
    QComboBox* pick_a_combo =
        make_curve_combo("pick_a_combo", QStringLiteral("Curve A"), pick_ab_label_to_key_,
                         pick_a_var, [this] { on_pick_ab_combo_change('a'); });
    name_field(pick_a_combo, pick_a_label, QStringLiteral("Curve A"));
    l2->addWidget(pick_a_combo);
    l2->addSpacing(14);
    QLabel* pick_b_label = label(QStringLiteral("B ="), SELECT_B_COLOR.data(), pick_font);
    l2->addWidget(pick_b_label);
    l2->addSpacing(4);
    QComboBox* pick_b_combo =
        make_curve_combo("pick_b_combo", QStringLiteral("Curve B"), pick_ab_label_to_key_,
                         pick_b_var, [this] { on_pick_ab_combo_change('b'); });
    name_field(pick_b_combo, pick_b_label, QStringLiteral("Curve B"));
    l2->addWidget(pick_b_combo);
    l2->addSpacing(8);
    QLabel* pick_signed_label = label(QStringLiteral("Signed (16 digits):"), ACCENT, bold10);
    l2->addWidget(pick_signed_label);
    l2->addSpacing(6);
    QLineEdit* pick_signed =
        result_entry(area_between_selected_var, 20, 12, "area_between_selected_entry");
    name_field(pick_signed, pick_signed_label, QStringLiteral("Signed area between A and B"));
    l2->addWidget(pick_signed);
    l2->addStretch(1);
    layout->addWidget(r2);

    auto* r3 = new QWidget;
    auto* l3 = row(r3, 8, 1, 0, 1);
    QLabel* pick_absolute_label = label(QStringLiteral("Absolute (16 digits):"), ACCENT, bold10);
    l3->addWidget(pick_absolute_label);
    l3->addSpacing(6);
    QLineEdit* pick_absolute = result_entry(area_between_abs_var, 20, 12, "area_between_abs_entry");
    name_field(pick_absolute, pick_absolute_label, QStringLiteral("Absolute area between A and B"));
    l3->addWidget(pick_absolute);
    l3->addSpacing(8);
    QPushButton* clear_selection = button(QStringLiteral("Clear selection"), "Flat");
    clear_selection->setObjectName(QStringLiteral("clear_selection_button"));
    connect(clear_selection, &QPushButton::clicked, this, &Quadrix::clear_curve_selection);
    l3->addWidget(clear_selection);
    l3->addStretch(1);
    layout->addWidget(r3);

    auto* r4 = new QWidget;
    auto* l4 = row(r4, 8, 1, 0, 2);
    // A pair with long names and many points makes a long line; on a narrow window it ends in
    // an ellipsis rather than running past the edge, and its tooltip holds it whole.
    auto* summary = new ElidedLabel(picker_summary_var->text());
    summary->setFont(make_font("Segoe UI", 9));
    summary->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(PICKER_SUMMARY_COLOR)));
    summary->setObjectName(QStringLiteral("picker_summary_label"));
    summary->setToolTip(summary->text());
    connect(picker_summary_var, &BoundText::changed, summary, [summary](const QString& text) {
        summary->setText(text);
        summary->setToolTip(text);
    });
    l4->addWidget(summary, 1);
    layout->addWidget(r4);
    layout->addStretch(1);
    return page;
}

QWidget* Quadrix::build_button_row() {
    auto* holder = new QWidget;
    auto* layout = row(holder, 0, 3, 0, 1);
    QPushButton* calculate = button(QStringLiteral("Calculate"), "Purple");
    calculate->setObjectName(QStringLiteral("calculate_button"));
    connect(calculate, &QPushButton::clicked, this, &Quadrix::calculate);
    layout->addWidget(calculate);
    const QString flat[] = {
        QStringLiteral("Graph Only"), QStringLiteral("Zoom In"),   QStringLiteral("Zoom Out"),
        QStringLiteral("Reset View"), QStringLiteral("Fit Scale"), QStringLiteral("1:1 Scale"),
        QStringLiteral("Functions"),  QStringLiteral("About"),     QStringLiteral("Clear"),
    };
    for (const QString& text : flat) {
        QPushButton* b = button(text, "Flat");
        layout->addSpacing(3);
        layout->addWidget(b);
        layout->addSpacing(3);
        if (text == QLatin1String("Graph Only")) {
            b->setObjectName(QStringLiteral("graph_only_button"));
            connect(b, &QPushButton::clicked, this, &Quadrix::graph_only);
        }
        if (text == QLatin1String("Clear")) {
            b->setObjectName(QStringLiteral("clear_button"));
            connect(b, &QPushButton::clicked, this, &Quadrix::clear_entries);
        }
        if (text == QLatin1String("Functions")) {
            b->setObjectName(QStringLiteral("functions_button"));
            connect(b, &QPushButton::clicked, this, &Quadrix::show_functions);
        }
        if (text == QLatin1String("About")) {
            b->setObjectName(QStringLiteral("about_button"));
            connect(b, &QPushButton::clicked, this, &Quadrix::show_about);
        }
        if (text == QLatin1String("Zoom In")) {
            b->setObjectName(QStringLiteral("zoom_in_button"));
            connect(b, &QPushButton::clicked, this, [this] { zoom(ZOOM_IN); });
        }
        if (text == QLatin1String("Zoom Out")) {
            b->setObjectName(QStringLiteral("zoom_out_button"));
            connect(b, &QPushButton::clicked, this, [this] { zoom(ZOOM_OUT); });
        }
        if (text == QLatin1String("Reset View")) {
            b->setObjectName(QStringLiteral("reset_view_button"));
            connect(b, &QPushButton::clicked, this, &Quadrix::reset_view);
        }
        if (text == QLatin1String("Fit Scale")) {
            b->setObjectName(QStringLiteral("fit_scale_button"));
            connect(b, &QPushButton::clicked, this, &Quadrix::fit_scale);
        }
        if (text == QLatin1String("1:1 Scale")) {
            b->setObjectName(QStringLiteral("scale_1to1_button"));
            connect(b, &QPushButton::clicked, this, &Quadrix::scale_1to1);
        }
    }
    layout->addSpacing(8);
    layout->addWidget(
        label(QStringLiteral("  Axis zoom:"), ACCENT, make_font("Segoe UI", 9, true)));
    layout->addSpacing(4);
    const struct {
        QString text;
        const char* name;
        const char* description;
        Axis axis;
        double factor;
    } axis_buttons[] = {
        {QStringLiteral("X+"), "zoom_x_in_button", "Zoom the x axis in", Axis::X, ZOOM_IN},
        {QStringLiteral("X") + MINUS, "zoom_x_out_button", "Zoom the x axis out", Axis::X,
         ZOOM_OUT},
        {QStringLiteral("Y+"), "zoom_y_in_button", "Zoom the y axis in", Axis::Y, ZOOM_IN},
        {QStringLiteral("Y") + MINUS, "zoom_y_out_button", "Zoom the y axis out", Axis::Y,
         ZOOM_OUT},
    };
    for (const auto& axis_button : axis_buttons) {
        QPushButton* b = button(axis_button.text, "Axis");
        b->setObjectName(QLatin1String(axis_button.name));
        // "X+" alone does not say what the button does.
        b->setAccessibleDescription(QLatin1String(axis_button.description));
        layout->addSpacing(2);
        layout->addWidget(b);
        layout->addSpacing(2);
        const Axis axis = axis_button.axis;
        const double factor = axis_button.factor;
        connect(b, &QPushButton::clicked, this, [this, axis, factor] { zoom_axis(axis, factor); });
    }
    layout->addStretch(1);
    return holder;
}

QWidget* Quadrix::build_solve_row() {
    auto* holder = new QWidget;
    auto* layout = row(holder, 0, 2, 0, 3);
    QLabel* solve_label =
        label(QStringLiteral("Solve for x ="), ACCENT, make_font("Segoe UI", 13, true));
    layout->addWidget(solve_label);
    layout->addSpacing(8);
    solve_x_entry = entry("solve_x_entry", "Input", 12, 18);
    name_field(solve_x_entry, solve_label, QStringLiteral("Solve for x"));
    connect(solve_x_entry, &QLineEdit::returnPressed, this, &Quadrix::solve_for_x);
    layout->addWidget(solve_x_entry);
    layout->addSpacing(8);
    QPushButton* get_y = button(QStringLiteral("Get y"), "Flat");
    get_y->setObjectName(QStringLiteral("get_y_button"));
    connect(get_y, &QPushButton::clicked, this, &Quadrix::solve_for_x);
    layout->addWidget(get_y);
    layout->addSpacing(10);
    const QFont bold12 = make_font("Segoe UI", 12, true);
    QLabel* solve_f_label = label(QStringLiteral("f(x) ="), SOLVE_F_LABEL_COLOR, bold12);
    layout->addWidget(solve_f_label);
    layout->addSpacing(4);
    QLineEdit* solve_f = result_entry(solve_f_var, 20, 12, "solve_f_entry");
    name_field(solve_f, solve_f_label, QStringLiteral("f(x) at x"));
    layout->addWidget(solve_f);
    layout->addSpacing(12);
    QLabel* solve_g_label = label(QStringLiteral("g(x) ="), G_LABEL_COLOR, bold12);
    layout->addWidget(solve_g_label);
    layout->addSpacing(4);
    QLineEdit* solve_g = result_entry(solve_g_var, 20, 12, "solve_g_entry");
    name_field(solve_g, solve_g_label, QStringLiteral("g(x) at x"));
    layout->addWidget(solve_g);
    layout->addStretch(1);
    return holder;
}

QWidget* Quadrix::build_results_column() {
    auto* column = new QFrame;
    column->setObjectName(QStringLiteral("results_column"));
    column->setStyleSheet(
        QStringLiteral("QFrame#results_column { background: %1; border: 1px solid %2; }")
            .arg(QLatin1String(BG), QLatin1String(FRAME_BORDER)));
    column->setMinimumWidth(320);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    QFrame* head = frame("Panel");
    auto* h = row(head, 16, 10, 16, 8);
    auto* stripe = rule(ACCENT_BTN, 1);
    stripe->setFixedWidth(4);
    stripe->setMinimumHeight(0);
    stripe->setMaximumHeight(QWIDGETSIZE_MAX);
    stripe->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    h->addWidget(stripe);
    h->addSpacing(10);
    h->addWidget(
        label(QStringLiteral("Calculated Results"), ACCENT, make_font("Cambria", 20, true)));
    h->addStretch(1);
    more_points_button = button(QStringLiteral("View More Points"), "Flat");
    more_points_button->setObjectName(QStringLiteral("more_points_button"));
    connect(more_points_button, &QPushButton::clicked, this, &Quadrix::show_all_points_dialog);
    h->addWidget(more_points_button);
    layout->addWidget(head);
    layout->addWidget(rule(ACCENT_BTN, 2));

    auto* banner_holder = new QWidget;
    auto* b = row(banner_holder, 16, 8, 16, 6);
    results_banner = new BannerCanvas;
    results_banner->setObjectName(QStringLiteral("results_banner"));
    results_banner->setAccessibleName(QStringLiteral("Formula"));
    results_banner->setFixedHeight(48);
    b->addWidget(results_banner);
    layout->addWidget(banner_holder);

    right_text = new QTextEdit;
    right_text->setObjectName(QStringLiteral("right_text"));
    right_text->setLineWrapMode(QTextEdit::NoWrap);
    right_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    right_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    right_text->setFrameShape(QFrame::NoFrame);
    right_text->setAccessibleName(QStringLiteral("Calculated results"));
    // The panel stays editable, but Tab leaves it as it leaves every other control: a keyboard
    // user who tabs in must be able to tab out.
    right_text->setTabChangesFocus(true);
    // The fields' selection blue until the first document; each rebuild then turns the focused
    // view's selection pale blue, and a press picks the colour of the region.
    QPalette text_palette = right_text->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        text_palette.setColor(group, QPalette::Highlight, QColor(QLatin1String(SELECTION_BG)));
        text_palette.setColor(group, QPalette::HighlightedText, QColor(QLatin1String(ACCENT)));
    }
    right_text->setPalette(text_palette);
    auto* panel = new SelectableTextBehaviour(right_text, selection_color_for);
    connect(panel, &SelectableTextBehaviour::copied, this,
            [this] { set_status(QStringLiteral("Copied selected text.")); });
    layout->addWidget(right_text, 1);
    return column;
}

QWidget* Quadrix::build_graph_column() {
    auto* column = new QFrame;
    column->setObjectName(QStringLiteral("graph_column"));
    column->setStyleSheet(
        QStringLiteral("QFrame#graph_column { background: %1; }").arg(QLatin1String(BG)));
    column->setMinimumWidth(420);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(0);
    graph = new GraphCanvas;
    graph->setObjectName(QStringLiteral("graph"));
    layout->addSpacing(3);
    layout->addWidget(graph, 1);
    connect(graph, &GraphCanvas::resized, this, &Quadrix::draw);
    connect(graph, &GraphCanvas::wheel_turned, this,
            [this](int delta, QPointF) { mouse_zoom(delta); });
    connect(graph, &GraphCanvas::pressed, this, &Quadrix::start_pan);
    connect(graph, &GraphCanvas::dragged, this, &Quadrix::do_pan);
    connect(graph, &GraphCanvas::key_pressed, this, &Quadrix::on_graph_key);
    legend_frame = new LegendBar;
    connect(legend_frame, &LegendBar::curve_clicked, this, &Quadrix::on_legend_click);
    layout->addSpacing(4);
    layout->addWidget(legend_frame);
    refresh_legend();
    return column;
}

void Quadrix::bind_order_check(const std::string& key, QCheckBox* check) {
    order_checks[key] = check;
    check->setChecked(state_.order_vars.at(key));
    connect(check, &QCheckBox::toggled, this, [this, key](bool on) {
        state_.order_vars[key] = on;
        on_toggle_change();
    });
}

}  // namespace quadrix
