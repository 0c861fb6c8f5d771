#include "app/quadrix.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace quadrix {

namespace {

constexpr int MIN_WIDTH = 1150;
constexpr int MIN_HEIGHT = 700;

}  // namespace

Quadrix::Quadrix(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QString::fromUtf8(APP_TITLE));
    autosize_window();
    setStyleSheet(QStringLiteral("QMainWindow { background: #05060a; }"));
}

void Quadrix::autosize_window() {
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
    setWindowState(windowState() | Qt::WindowMaximized);
    // A maximise request can be accepted and still do nothing (no window manager), so check
    // once the window has had time to settle and size it by hand if needed.
    QTimer::singleShot(150, this, &Quadrix::check_window_fills_screen);
}

void Quadrix::check_window_fills_screen() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QSize area = screen->size();
    const bool filled = width() >= 0.9 * area.width() && height() >= 0.85 * area.height();
    if (filled) return;
    setGeometry(0, 0, std::max(MIN_WIDTH, area.width() - 16),
                std::max(MIN_HEIGHT, area.height() - 48));
}

}  // namespace quadrix
