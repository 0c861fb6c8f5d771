// SPDX-License-Identifier: GPL-3.0-or-later

#include "results/banner_canvas.hpp"

#include <QPainter>
#include <algorithm>

namespace quadrix {

QPainterPath rounded_rect(double x1, double y1, double x2, double y2, double r) {
    // Each corner is one quadratic spline from the midpoint of the edge before it to the midpoint
    // of the edge after it, with the corner as control point; the edges between stay straight.
    const double h = r / 2;
    QPainterPath path;
    path.moveTo(x1 + r, y1);
    path.lineTo(x2 - r, y1);
    path.lineTo(x2 - h, y1);
    path.quadTo(x2, y1, x2, y1 + h);
    path.lineTo(x2, y2 - h);
    path.quadTo(x2, y2, x2 - h, y2);
    path.lineTo(x1 + h, y2);
    path.quadTo(x1, y2, x1, y2 - h);
    path.lineTo(x1, y1 + h);
    path.quadTo(x1, y1, x1 + h, y1);
    path.closeSubpath();
    return path;
}

namespace {

// Text centred vertically on y by its drawn glyphs rather than by the font's line box: math fonts
// reserve tall line boxes for stacked formulas, which would push a single line off-centre.
void draw_text(QPainter& p, const QString& text, const QFont& font, double x, double y,
               bool centre_horizontally) {
    p.setFont(font);
    const QFontMetricsF metrics(font);
    const QRectF ink = metrics.tightBoundingRect(text);
    const double left = centre_horizontally ? x - ink.center().x() : x - ink.left();
    p.drawText(QPointF(left, y - ink.center().y()), text);
}

}  // namespace

BannerCanvas::BannerCanvas(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void BannerCanvas::draw(const QString& formula) {
    formula_ = formula;
    update();
}

void BannerCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = std::max(width(), BANNER_MIN_DRAW_WIDTH);
    const double h = BANNER_DRAW_HEIGHT;

    p.setPen(QPen(QColor(QLatin1String(BORDER_GREEN)), 2));
    p.setBrush(QColor(QLatin1String(CARD_GREEN)));
    p.drawPath(rounded_rect(4, 3, w - 4, h - 3, 12));

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(QLatin1String(BADGE_GREEN)));
    p.drawPath(rounded_rect(11, 9, 39, h - 9, 8));

    p.setPen(QColor(QLatin1String(BADGE_TEXT)));
    draw_text(p, QStringLiteral("\u222B"), QFont(QStringLiteral("Cambria Math"), 15, QFont::Bold),
              25, h / 2, true);
    p.setPen(QColor(QLatin1String(BADGE_GREEN)));
    draw_text(p, formula_, QFont(QStringLiteral("Cambria Math"), 14, QFont::Bold), 51, h / 2,
              false);
}

}  // namespace quadrix
