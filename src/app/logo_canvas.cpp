#include "app/logo_canvas.hpp"

#include <QFont>
#include <QPainter>

#include "style/palette.hpp"

namespace quadrix {

LogoCanvas::LogoCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("logo"));
    setFixedSize(174, 170);
    setFocusPolicy(Qt::NoFocus);
}

void LogoCanvas::draw_logo() {
    if (!tried_) {
        tried_ = true;
        image_.load(QStringLiteral(":/assets/logo.png"));
    }
    update();
}

void LogoCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(PANEL_ALT));
    // The image's left-middle point sits at (2, 85).
    if (!image_.isNull()) {
        painter.drawImage(QPointF(2, 85 - image_.height() / 2.0), image_);
        return;
    }
    QFont font(QStringLiteral("Cambria"), 26, QFont::Bold);
    painter.setFont(font);
    painter.setPen(QColor(ACCENT));
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetricsF metrics(font);
    painter.drawText(QPointF(2, 85 + (metrics.ascent() - metrics.descent()) / 2),
                     QStringLiteral("Novapane"));
}

}  // namespace quadrix
