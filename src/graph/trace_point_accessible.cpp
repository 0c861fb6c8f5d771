// SPDX-License-Identifier: GPL-3.0-or-later

#include "graph/trace_point_accessible.hpp"

#include <QAccessible>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <QWindow>

namespace quadrix {

namespace {

// Stands for no QObject of its own: it lives in Qt's accessibility cache, from which
// TracePointAccessibles deletes it before the canvas goes.
class TracePointAccessible : public QAccessibleInterface {
  public:
    TracePointAccessible(QWidget* canvas, const TracePointAccessibles* owner)
        : canvas_(canvas), owner_(owner) {}

    void set_readout(const QString& readout) { readout_ = readout; }

    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return canvas_->window()->windowHandle(); }

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(canvas_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? readout_ : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    // The whole canvas: the readout is drawn wherever the point leaves room for it.
    QRect rect() const override {
        return QRect(canvas_->mapToGlobal(QPoint(0, 0)), canvas_->size());
    }

    QAccessible::Role role() const override { return QAccessible::StaticText; }

    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        state.focusable = true;
        const bool current = owner_->current() == this;
        // The object left behind by the last step is no longer part of the chart; a screen
        // reader that still holds it learns so here.
        state.invisible = !current || !canvas_->isVisible();
        state.focused = current && canvas_->hasFocus();
        return state;
    }

  private:
    QWidget* canvas_;
    const TracePointAccessibles* owner_;
    QString readout_;
};

}  // namespace

TracePointAccessibles::TracePointAccessibles(QWidget* canvas) {
    for (QAccessible::Id& id : ids_)
        id = QAccessible::registerAccessibleInterface(new TracePointAccessible(canvas, this));
}

TracePointAccessibles::~TracePointAccessibles() {
    for (const QAccessible::Id id : ids_)
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* TracePointAccessibles::show(const QString& readout) {
    current_ = current_ == 0 ? 1 : 0;
    auto* point =
        static_cast<TracePointAccessible*>(QAccessible::accessibleInterface(ids_[current_]));
    point->set_readout(readout);
    return point;
}

QAccessibleInterface* TracePointAccessibles::current() const {
    return current_ < 0 ? nullptr : QAccessible::accessibleInterface(ids_[current_]);
}

}  // namespace quadrix
