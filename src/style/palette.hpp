// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace quadrix {

// The window's palette. Several constants share a value and stay separate, each used where
// its name says, so that one role can change without touching the others.
inline constexpr const char* BG = "#ffffff";
inline constexpr const char* PANEL_ALT = "#f5f5f5";
inline constexpr const char* TEXT = "#0000ff";
inline constexpr const char* TEXT_MUTED = "#2222aa";
inline constexpr const char* ACCENT = "#0000ff";
inline constexpr const char* ACCENT_BTN = "#0000ff";
inline constexpr const char* INPUT_BG = "#ffffff";
inline constexpr const char* INPUT_BORDER = "#6666ff";
inline constexpr const char* GINPUT_BG = "#d6ffd6";
inline constexpr const char* GINPUT_BORDER = "#9fcf9f";
inline constexpr const char* FLAT_BTN_BG = "#f0f0f0";
inline constexpr const char* FLAT_BTN_ACTIVE = "#dbe4ff";
inline constexpr const char* FLAT_BTN_FG = "#0000ff";

inline constexpr const char* WINDOW_MARGIN_COLOR = "#05060a";
inline constexpr const char* STATUS_BG = "#0a0c14";
inline constexpr const char* FRAME_BORDER = "#2a2e3d";
inline constexpr const char* G_LABEL_COLOR = "#008000";
inline constexpr const char* TOGGLE_ON_ACTIVE = "#00a000";
inline constexpr const char* PURPLE_ACTIVE = "#9461f0";
inline constexpr const char* CONSTANT_LABEL_COLOR = "#8a2be2";
inline constexpr const char* PICKER_SUMMARY_COLOR = "#0ea5a5";
inline constexpr const char* SOLVE_F_LABEL_COLOR = "#184fc9";
inline constexpr const char* SELECTION_BG = "#66b2ff";
// Selected text in the entries: the style's own white on SELECTION_BG read at 2.2:1.
inline constexpr const char* SELECTION_TEXT = "#000000";

}  // namespace quadrix
