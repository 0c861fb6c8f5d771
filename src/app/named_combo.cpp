// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/named_combo.hpp"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QItemSelectionModel>

namespace quadrix {

namespace {

// What Qt's own drop-down interface offers a screen reader (the list as the one child, the
// current item as the value, opening and closing as actions), with the name the program gave.
// The current item is the description as well: this Qt has no selection interface on AT-SPI,
// so a screen reader cannot find the item in the list, but it reads a focused control's
// description and speaks a new one.
class NamedComboAccessible : public QAccessibleWidget {
  public:
    explicit NamedComboAccessible(QComboBox* combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return combo()->accessibleName();
        if (t == QAccessible::Value) return combo()->currentText();
        if (t == QAccessible::Description && combo()->accessibleDescription().isEmpty())
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return 1; }

    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == combo()->view() ? 0 : -1;
    }

    QStringList actionNames() const override {
        return {showMenuAction(), pressAction(), setFocusAction()};
    }

    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            if (combo()->view()->isVisible()) {
                combo()->hidePopup();
            } else {
                combo()->showPopup();
            }
            return;
        }
        QAccessibleWidget::doAction(action);
    }

  private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* named_combo(const QString&, QObject* object) {
    auto* combo = qobject_cast<QComboBox*>(object);
    // Editable lists show their text in a field of their own; they keep Qt's interface.
    if (!combo || combo->accessibleName().isEmpty() || combo->isEditable()) return nullptr;
    return new NamedComboAccessible(combo);
}

}  // namespace

void name_combo(QComboBox* combo, const QString& name) {
    install_named_combo_accessibility();
    combo->setAccessibleName(name);
    const auto select_current = [combo] {
        const QModelIndex current = combo->model()->index(
            combo->currentIndex(), combo->modelColumn(), combo->rootModelIndex());
        combo->view()->selectionModel()->setCurrentIndex(current,
                                                         QItemSelectionModel::ClearAndSelect);
        QAccessibleEvent changed(combo, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    };
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, select_current);
    select_current();
}

void install_named_combo_accessibility() {
    static const bool installed = (QAccessible::installFactory(named_combo), true);
    (void)installed;
}

}  // namespace quadrix
