// SPDX-License-Identifier: GPL-3.0-or-later

#include "style/styles.hpp"

#include <QStyle>
#include <QWidget>

#include "style/palette.hpp"

namespace quadrix {

QString build_style_sheet() {
    QString css = QStringLiteral(R"(
QMainWindow { background: %MARGIN%; }
QFrame[look="Root"] { background: %BG%; }
QFrame#surface { background: %BG%; border: 1px solid %BORDER%; }
QFrame[look="Panel"], QWidget[look="Panel"] { background: %PANEL_ALT%; }
QFrame[look="Plain"] { background: %BG%; }
QLabel { background: transparent; }

QLineEdit[look="Input"] {
    background: %INPUT_BG%; color: %ACCENT%; border: 1px solid %INPUT_BORDER%; padding: 4px;
    font-family: "Consolas"; selection-background-color: %SEL_BG%; selection-color: %SEL_FG%;
}
QLineEdit[look="Input"]:read-only { background: %INPUT_BG%; color: %ACCENT%; }
QLineEdit[look="GInput"] {
    background: %GINPUT_BG%; color: #008000; border: 1px solid %GINPUT_BORDER%; padding: 4px;
    font-family: "Consolas";
}

QPushButton[look="Purple"] {
    background: %ACCENT_BTN%; color: white; border: none; padding: 4px 10px;
    font: bold 9pt "Segoe UI";
}
QPushButton[look="Purple"]:hover { background: %PURPLE_ACTIVE%; color: white; }
QPushButton[look="Purple"]:disabled { background: %ACCENT_BTN%; color: white; }
QPushButton[look="Flat"] {
    background: %FLAT_BG%; color: %FLAT_FG%; border: none; padding: 4px 8px;
    font: 9pt "Segoe UI";
}
QPushButton[look="Flat"]:hover { background: %FLAT_ACTIVE%; }
QPushButton[look="ToggleOn"] {
    background: #008000; color: white; border: none; padding: 4px 8px; font: bold 9pt "Segoe UI";
}
QPushButton[look="ToggleOn"]:hover { background: %TOGGLE_ACTIVE%; }
QPushButton[look="Axis"] {
    background: %FLAT_BG%; color: %FLAT_FG%; border: none; padding: 3px 5px;
    font: bold 8pt "Segoe UI";
}
QPushButton[look="Axis"]:hover { background: %FLAT_ACTIVE%; }

QCheckBox[look="Toggle"] { background: %BG%; color: %TEXT%; font: 10pt "Segoe UI"; }
QRadioButton { background: %BG%; color: %TEXT%; font: 10pt "Segoe UI"; }
QCheckBox::indicator, QRadioButton::indicator {
    width: 11px; height: 11px; background: %INPUT_BG%; border: 1px solid %INPUT_BORDER%;
}
QRadioButton::indicator { border-radius: 6px; }
QCheckBox::indicator:checked, QRadioButton::indicator:checked { background: %ACCENT%; }

QComboBox {
    background: %INPUT_BG%; color: %ACCENT%; font: 10pt "Segoe UI";
    border: 1px solid %INPUT_BORDER%; padding: 1px 4px;
}
QComboBox::drop-down { background: %FLAT_BG%; border: none; width: 16px; }
QComboBox::down-arrow { image: url(:/assets/arrow_down.png); }
QComboBox QAbstractItemView {
    background: %INPUT_BG%; color: %ACCENT%; selection-background-color: %FLAT_ACTIVE%;
    selection-color: %ACCENT%;
}

QScrollBar:vertical { background: %BG%; width: 14px; margin: 14px 0 14px 0; }
QScrollBar::handle:vertical { background: %FLAT_BG%; border: 1px solid #c8c8c8; min-height: 24px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {
    background: %FLAT_BG%; height: 14px; subcontrol-origin: margin;
}
QScrollBar::add-line:vertical { subcontrol-position: bottom; }
QScrollBar::sub-line:vertical { subcontrol-position: top; }
QScrollBar::up-arrow:vertical { image: url(:/assets/arrow_up.png); }
QScrollBar::down-arrow:vertical { image: url(:/assets/arrow_down.png); }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: %BG%; }

QTabWidget[look="Graphs"]::pane { background: %PANEL_ALT%; border: none; }
QTabWidget[look="Graphs"] > QWidget { background: %PANEL_ALT%; }
QTabWidget[look="Graphs"] QTabBar::tab {
    background: %FLAT_BG%; color: %TEXT_MUTED%; padding: 4px 10px; font: bold 9pt "Segoe UI";
    margin: 4px 2px 0 2px; border: none;
}
QTabWidget[look="Graphs"] QTabBar::tab:selected { background: %PANEL_ALT%; color: %ACCENT%; }

QTextEdit#right_text { background: %BG%; color: %TEXT%; border: none; font: 13pt "Segoe UI"; }
QLabel#status_line {
    background: %STATUS_BG%; color: %TEXT_MUTED%; font: 10pt "Segoe UI"; padding: 2px 6px;
}
QSplitter { background: %BG%; }
QSplitter::handle:horizontal {
    width: 6px; background: %FLAT_BG%; border-left: 1px solid %BG%; border-right: 1px solid #a0a0a0;
}
)");
    const std::pair<const char*, const char*> values[] = {
        {"%MARGIN%", WINDOW_MARGIN_COLOR},
        {"%BG%", BG},
        {"%PANEL_ALT%", PANEL_ALT},
        {"%TEXT_MUTED%", TEXT_MUTED},
        {"%TEXT%", TEXT},
        {"%ACCENT_BTN%", ACCENT_BTN},
        {"%ACCENT%", ACCENT},
        {"%INPUT_BG%", INPUT_BG},
        {"%INPUT_BORDER%", INPUT_BORDER},
        {"%GINPUT_BG%", GINPUT_BG},
        {"%GINPUT_BORDER%", GINPUT_BORDER},
        {"%FLAT_BG%", FLAT_BTN_BG},
        {"%FLAT_ACTIVE%", FLAT_BTN_ACTIVE},
        {"%FLAT_FG%", FLAT_BTN_FG},
        {"%BORDER%", FRAME_BORDER},
        {"%STATUS_BG%", STATUS_BG},
        {"%TOGGLE_ACTIVE%", TOGGLE_ON_ACTIVE},
        {"%PURPLE_ACTIVE%", PURPLE_ACTIVE},
        {"%SEL_BG%", SELECTION_BG},
        {"%SEL_FG%", SELECTION_TEXT},
    };
    for (const auto& [key, value] : values)
        css.replace(QLatin1String(key), QLatin1String(value));
    return css;
}

void set_look(QWidget* widget, const char* look) {
    widget->setProperty("look", QString::fromLatin1(look));
    // A property change does not re-run the style sheet by itself.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

}  // namespace quadrix
