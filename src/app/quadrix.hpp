#pragma once

#include <QMainWindow>

#include "app/app_state.hpp"

namespace quadrix {

/// The window's title.
inline constexpr const char* APP_TITLE = "Novapane";

/// The main window and the owner of all state of the running program.
class Quadrix : public QMainWindow {
    Q_OBJECT

  public:
    explicit Quadrix(QWidget* parent = nullptr);

    const AppState& state() const { return state_; }

  private:
    void autosize_window();
    void check_window_fills_screen();

    AppState state_;
};

}  // namespace quadrix
