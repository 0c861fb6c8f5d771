// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessible>
#include <QString>

#include <array>

class QWidget;

namespace quadrix {

/// The trace's point as assistive technology meets it: a piece of static text, child of the
/// canvas's chart, whose name is the readout and which has the focus while the canvas has it.
/// Two such objects take turns, one for each new readout, so that the focus moving onto it is
/// news to a screen reader, which then says its name. A name or description that changes on the
/// object already in focus is not enough: Qt 6.4's AT-SPI bridge sends the object instead of the
/// new text with the change, and Orca then says nothing.
class TracePointAccessibles {
  public:
    /// The objects stand for a point of `canvas`, whose accessible interface is their parent
    /// and which must outlive this.
    explicit TracePointAccessibles(QWidget* canvas);
    /// Deletes both objects through Qt's accessibility cache, which owns them.
    ~TracePointAccessibles();
    TracePointAccessibles(const TracePointAccessibles&) = delete;
    TracePointAccessibles& operator=(const TracePointAccessibles&) = delete;

    /// Names the object that did not stand for the point until now by `readout`, makes it the
    /// one that does and returns it.
    QAccessibleInterface* show(const QString& readout);
    /// Leaves the point with no object: the trace has stopped.
    void hide() { current_ = -1; }
    /// The object that stands for the point, or null while none does.
    QAccessibleInterface* current() const;

  private:
    std::array<QAccessible::Id, 2> ids_{};
    int current_ = -1;
};

}  // namespace quadrix
