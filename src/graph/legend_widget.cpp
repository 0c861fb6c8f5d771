// SPDX-License-Identifier: GPL-3.0-or-later

#include "graph/legend_widget.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QColor>
#include <QFocusEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QResizeEvent>
#include <QSizePolicy>
#include <algorithm>
#include <functional>
#include <utility>

namespace quadrix {

namespace {

QColor to_qcolor(std::string_view text) {
    return QColor(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void set_background(QWidget* widget, std::string_view color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, to_qcolor(color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QString object_name(const std::string& entry_name, const char* part = nullptr) {
    QString name = QStringLiteral("legend_") + QString::fromStdString(entry_name);
    if (part) name += QLatin1Char('_') + QLatin1String(part);
    return name;
}

class SwatchCanvas : public QWidget {
  public:
    SwatchCanvas(SwatchShape shape, QWidget* parent) : QWidget(parent), shape_(std::move(shape)) {
        setFixedSize(SWATCH_SIZE, SWATCH_SIZE);
        set_background(this, LEGEND_BG);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(to_qcolor(shape_.outline), 1));
        painter.setBrush(to_qcolor(shape_.fill));
        switch (shape_.primitive) {
            case SwatchPrimitive::Oval:
                painter.setRenderHint(QPainter::Antialiasing);
                painter.drawEllipse(box());
                break;
            case SwatchPrimitive::Polygon: {
                painter.setRenderHint(QPainter::Antialiasing);
                QPolygon polygon;
                for (const SwatchPoint& point : shape_.points)
                    polygon << QPoint(point.x, point.y);
                painter.drawPolygon(polygon);
                break;
            }
            case SwatchPrimitive::Rectangle:
                // Left aliased so that its one-pixel edges stay crisp.
                painter.drawRect(box());
                break;
        }
    }

  private:
    QRectF box() const {
        const SwatchPoint& a = shape_.points.at(0);
        const SwatchPoint& b = shape_.points.at(1);
        return QRectF(a.x, a.y, b.x - a.x, b.y - a.y);
    }

    SwatchShape shape_;
};

// Drawn over an entry while it has the keyboard focus, so that a keyboard user sees where the
// focus is; the entry's own look stays as it is. Presses go through it to the entry.
class FocusRing : public QWidget {
  public:
    explicit FocusRing(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(to_qcolor(LEGEND_FOCUS_RING_COLOR), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// The swatch and the label ignore presses, so a press on either reaches this frame and the
// whole entry is one click target. A curve entry is also a button for the keyboard: Tab
// reaches it, and Space or Enter picks as a click does.
class EntryFrame : public QFrame {
  public:
    EntryFrame(std::function<void()> on_click, QString spoken_name, QWidget* parent)
        : QFrame(parent), on_click_(std::move(on_click)), spoken_name_(std::move(spoken_name)) {
        // Tab only, as the window's buttons: a click picks without moving the focus.
        if (on_click_) setFocusPolicy(Qt::TabFocus);
    }

    bool clickable() const { return static_cast<bool>(on_click_); }
    const QString& spoken_name() const { return spoken_name_; }

    // The handler may rebuild the legend, and with it this frame: touch nothing after it.
    void click() {
        if (on_click_) on_click_();
    }

    void add_bar(std::string_view color, const QString& name) {
        bar_ = new QWidget(this);
        bar_->setObjectName(name);
        set_background(bar_, color);
        bar_->raise();
        place_bar();
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (!on_click_ || event->button() != Qt::LeftButton) {
            QFrame::mousePressEvent(event);
            return;
        }
        event->accept();
        click();
    }

    // The release that ends a click on a curve entry is this entry's too, so it does not
    // travel on to the widgets under the legend.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (on_click_ && event->button() == Qt::LeftButton) {
            event->accept();
        } else {
            QFrame::mouseReleaseEvent(event);
        }
    }

    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        const bool picks = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
        if (!on_click_ || !picks || event->modifiers() & ~Qt::KeypadModifier) {
            QFrame::keyPressEvent(event);
            return;
        }
        event->accept();
        // A held key would pick, unpick and pick again as fast as it repeats.
        if (!event->isAutoRepeat()) click();
    }

    void focusInEvent(QFocusEvent* event) override {
        QFrame::focusInEvent(event);
        if (!ring_) ring_ = new FocusRing(this);
        ring_->setGeometry(rect());
        ring_->raise();
        ring_->show();
    }

    void focusOutEvent(QFocusEvent* event) override {
        QFrame::focusOutEvent(event);
        if (ring_) ring_->hide();
    }

    void resizeEvent(QResizeEvent* event) override {
        QFrame::resizeEvent(event);
        place_bar();
        if (ring_) ring_->setGeometry(rect());
    }

  private:
    // Laid over the bottom edge rather than below the label, so that marking an entry does
    // not change the height of the row.
    void place_bar() {
        if (bar_) {
            bar_->setGeometry(0, height() - LEGEND_MARK_BAR_HEIGHT, width(),
                              LEGEND_MARK_BAR_HEIGHT);
        }
    }

    std::function<void()> on_click_;
    QString spoken_name_;
    QWidget* bar_ = nullptr;
    FocusRing* ring_ = nullptr;
};

// A curve entry is a button named by its curve (and its pick), a marker entry a piece of text;
// either is one item, its swatch and label are not read out again on their own.
class EntryAccessible : public QAccessibleWidget {
  public:
    explicit EntryAccessible(EntryFrame* entry)
        : QAccessibleWidget(entry,
                            entry->clickable() ? QAccessible::Button : QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return entry()->spoken_name();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (entry()->clickable()) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        if (action == pressAction() && entry()->clickable()) {
            entry()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

  private:
    EntryFrame* entry() const { return static_cast<EntryFrame*>(widget()); }
};

QAccessibleInterface* entry_accessible(const QString&, QObject* object) {
    if (auto* entry = dynamic_cast<EntryFrame*>(object)) return new EntryAccessible(entry);
    return nullptr;
}

}  // namespace

LegendBar::LegendBar(QWidget* parent) : QFrame(parent) {
    static const bool factory_installed = (QAccessible::installFactory(entry_accessible), true);
    (void)factory_installed;
    setObjectName(QStringLiteral("legend_frame"));
    setAccessibleName(QStringLiteral("Legend"));
    setFrameShape(QFrame::NoFrame);
    set_background(this, LEGEND_BG);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    set_entries({});
}

void LegendBar::set_entries(const std::vector<LegendEntry>& entries) {
    // Most redraws show the same curves again; new widgets would only cost a relayout of the
    // window's column (about a millisecond) and look the same.
    if (row_ && entries == entries_) return;
    entries_ = entries;
    QWidget* const old_row = row_;
    // An entry picked from the keyboard keeps the focus through the rebuild it causes.
    QString focused_entry;
    if (QWidget* focused = QApplication::focusWidget(); old_row && old_row->isAncestorOf(focused))
        focused_entry = focused->objectName();

    row_ = new QWidget(this);
    row_->setObjectName(QStringLiteral("legend_row"));
    set_background(row_, LEGEND_BG);
    auto* row_layout = new QHBoxLayout(row_);
    row_layout->setContentsMargins(0, 0, 0, 0);
    row_layout->setSpacing(0);

    for (const LegendEntry& entry : entries) {
        std::function<void()> on_click;
        if (entry.key) {
            const QString key = QString::fromStdString(*entry.key);
            on_click = [this, key] { emit curve_clicked(key); };
        }
        auto* frame =
            new EntryFrame(std::move(on_click), QString::fromStdString(entry.spoken_name), row_);
        frame->setObjectName(object_name(entry.name));
        set_background(frame, LEGEND_BG);

        auto* swatch = new SwatchCanvas(swatch_shape(entry.swatch, entry.color), frame);
        swatch->setObjectName(object_name(entry.name, "swatch"));

        auto* label = new QLabel(QString::fromStdString(entry.text), frame);
        label->setObjectName(object_name(entry.name, "label"));
        label->setTextFormat(Qt::PlainText);
        label->setFont(QFont(QString::fromUtf8(LEGEND_FONT_FAMILY.data(),
                                               static_cast<qsizetype>(LEGEND_FONT_FAMILY.size())),
                             LEGEND_FONT_POINTS, entry.label_bold ? QFont::Bold : QFont::Normal));
        QPalette label_palette = label->palette();
        label_palette.setColor(QPalette::WindowText, to_qcolor(entry.label_color));
        label->setPalette(label_palette);
        set_background(label, LEGEND_BG);

        auto* entry_layout = new QHBoxLayout(frame);
        entry_layout->setContentsMargins(0, 0, 0, 0);
        entry_layout->setSpacing(0);
        entry_layout->addWidget(swatch, 0, Qt::AlignVCenter);
        entry_layout->addSpacing(SWATCH_GAP);
        entry_layout->addWidget(label, 0, Qt::AlignVCenter);

        if (entry.bar_color) frame->add_bar(*entry.bar_color, object_name(entry.name, "bar"));
        if (entry.key) {
            for (QWidget* target : {static_cast<QWidget*>(frame), static_cast<QWidget*>(swatch),
                                    static_cast<QWidget*>(label)}) {
                target->setCursor(Qt::PointingHandCursor);
            }
        }

        row_layout->addSpacing(LEGEND_ENTRY_PAD_LEFT);
        row_layout->addWidget(frame);
        row_layout->addSpacing(LEGEND_ENTRY_PAD_RIGHT);
    }
    row_layout->addStretch(1);

    updateGeometry();
    place_row();
    row_->show();

    if (old_row) {
        // The focus moves straight from the old entry to its successor; hidden first, the old
        // row would hand it on to the next control in the window.
        if (!focused_entry.isEmpty()) {
            QWidget* successor = row_->findChild<QWidget*>(focused_entry);
            if (successor && successor->focusPolicy() != Qt::NoFocus)
                successor->setFocus(Qt::OtherFocusReason);
        }
        // A click on an entry of the old row may be on the call stack, so that row is deleted
        // later; taken out of the tree now, it is neither seen nor found meanwhile.
        old_row->hide();
        old_row->setParent(nullptr);
        old_row->deleteLater();
    }
}

QSize LegendBar::sizeHint() const {
    return row_ ? row_->sizeHint() : QSize(0, 0);
}

QSize LegendBar::minimumSizeHint() const {
    // No minimum width: a long legend must not widen the window, it is cut off instead.
    return QSize(0, sizeHint().height());
}

void LegendBar::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    place_row();
}

void LegendBar::place_row() {
    if (!row_) return;
    row_->setGeometry(0, 0, std::max(width(), row_->sizeHint().width()), height());
}

}  // namespace quadrix
