// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPainterPath>
#include <QString>
#include <QWidget>

namespace quadrix {

inline constexpr const char* CARD_GREEN = "#eafff0";
inline constexpr const char* BORDER_GREEN = "#00a000";
inline constexpr const char* BADGE_GREEN = "#008000";
/// The integral sign on the badge.
inline constexpr const char* BADGE_TEXT = "#ffffff";
/// Height the banner's drawing uses; the widget itself is a little taller.
inline constexpr int BANNER_DRAW_HEIGHT = 44;
/// Narrowest width the banner is laid out for; a narrower canvas cuts the card off.
inline constexpr int BANNER_MIN_DRAW_WIDTH = 200;

/// A rectangle from (x1, y1) to (x2, y2) with straight sides and quadratic corner arcs that start
/// r / 2 before each corner and end r / 2 after it.
QPainterPath rounded_rect(double x1, double y1, double x2, double y2, double r);

/// The green formula banner above the results panel: a rounded card, an integral badge and the
/// generic formula of the area the panel shows.
class BannerCanvas : public QWidget {
    Q_OBJECT

  public:
    explicit BannerCanvas(QWidget* parent = nullptr);

    /// Shows `formula` on the card and schedules a repaint.
    void draw(const QString& formula);
    const QString& formula() const { return formula_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString formula_;
};

}  // namespace quadrix
