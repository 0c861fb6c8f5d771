// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QComboBox;
class QString;

namespace quadrix {

/// From the call on, a drop-down given an accessible name is announced by that name, its
/// current item being its value. Qt on Linux names every drop-down by its current item, so
/// the two "A =" lists would read "f(x)" and "f(x)", saying nothing of what they choose. Safe
/// to call more than once; needs a QApplication.
void install_named_combo_accessibility();

/// Gives `combo` its accessible name, before anything asks for its interface, and keeps its
/// current item selected in its list even while the list is closed (screen readers look for
/// a drop-down's value there) and announced as its description.
void name_combo(QComboBox* combo, const QString& name);

}  // namespace quadrix
