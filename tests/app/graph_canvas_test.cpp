// SPDX-License-Identifier: GPL-3.0-or-later

#include <QtTest>

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "graph/graph_canvas.hpp"

using quadrix::Color;
using quadrix::Dash;
using quadrix::DisplayList;
using quadrix::Font;
using quadrix::GraphCanvas;
using quadrix::GraphKey;
using quadrix::Justify;
using quadrix::Point;
using quadrix::Text;
using quadrix::TextAnchor;
using quadrix::TextBox;

namespace {

constexpr Color FILL = Color::hex("#c9184f");
constexpr Color SHADE = Color::hex("#1c3fd6");

QRgb rgb_of(Color color) {
    return 0xff000000u | color.rgb;
}

// One item of every kind, and some that lie far off the canvas.
DisplayList every_kind_of_item() {
    DisplayList list;
    // Shading strokes, two pixels wide and one apart, over x = 10 ... 40 and y = 10 ... 40.
    for (int x = 10; x <= 40; ++x)
        list.add_line({x + 0.0, 10}, {x + 0.0, 40}, SHADE, 2, std::nullopt, true);
    const std::vector<Point> wave = {{0, 60}, {30, 50}, {60, 70}, {90, 55}, {119, 60}};
    list.add_polyline(wave, Color::hex("#184fc9"), 3);
    list.add_polyline(wave, Color::hex("#592aab"), 2, Dash{5, 3});
    const std::vector<Point> diamond = {{90, 5}, {97, 12}, {90, 19}, {83, 12}};
    list.add_polygon(diamond, Color::hex("#0ea5a5"), Color::hex("#065f5f"), 2);
    list.add_oval({60, 5, 72, 17}, Color::hex("#49d126"), Color::hex("#2f8a16"));
    list.add_rectangle({50, 25, 70, 45}, FILL, Color::hex("#333333"));
    list.add_text(Text{{100, 30},
                       "1.5708\n\xCF\x80/2",
                       Color::hex("#0000ff"),
                       TextAnchor::Center,
                       Justify::Right,
                       Font{"Segoe UI", 10, true},
                       std::nullopt});
    const double huge = std::numeric_limits<double>::max();
    list.add_line({20, -huge}, {20, huge}, SHADE, 2, std::nullopt, true);
    list.add_oval({-1e9, -1e9, 1e9, 1e9}, FILL, FILL);
    return list;
}

}  // namespace

class GraphCanvasTest : public QObject {
    Q_OBJECT

  private slots:
    void paints_every_kind_of_item() {
        GraphCanvas canvas;
        canvas.resize(120, 80);
        canvas.set_display_list(every_kind_of_item());
        QVERIFY(!canvas.grab().isNull());

        // A picture simple enough to check pixel by pixel.
        DisplayList checked;
        for (int x = 10; x <= 40; ++x)
            checked.add_line({x + 0.0, 10}, {x + 0.0, 40}, SHADE, 2, std::nullopt, true);
        checked.add_rectangle({50, 25, 70, 45}, FILL, Color::hex("#333333"));
        canvas.set_display_list(std::move(checked));
        const QImage image = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.size(), QSize(120, 80));
        QCOMPARE(image.pixel(0, 0), rgb_of(quadrix::CANVAS_BORDER));
        QCOMPARE(image.pixel(119, 79), rgb_of(quadrix::CANVAS_BORDER));
        QCOMPARE(image.pixel(100, 70), rgb_of(quadrix::CANVAS_BACKGROUND));
        QCOMPARE(image.pixel(60, 35), rgb_of(FILL));
        // The stipple stays a checkerboard where strokes overlap.
        QCOMPARE(image.pixel(25, 25) == rgb_of(SHADE), image.pixel(26, 26) == rgb_of(SHADE));
        QVERIFY(image.pixel(25, 25) != image.pixel(26, 25));
        QVERIFY(image.pixel(25, 25) == rgb_of(SHADE) || image.pixel(26, 25) == rgb_of(SHADE));
        QVERIFY(image.pixel(25, 25) == rgb_of(quadrix::CANVAS_BACKGROUND) ||
                image.pixel(26, 25) == rgb_of(quadrix::CANVAS_BACKGROUND));
    }

    void dashes_run_on_across_joints() {
        // Right for 42 pixels, then down: the second dash period begins 2 pixels before the
        // joint, so the vertical leg opens with the last 3 pixels of a dash.
        DisplayList list;
        const std::vector<Point> corner = {{10, 50}, {52, 50}, {52, 100}};
        list.add_polyline(corner, SHADE, 2, Dash{5, 3});
        QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&image);
            paint_canvas(painter, list, image.size());
        }
        const QRgb white = rgb_of(quadrix::CANVAS_BACKGROUND);
        QCOMPARE(image.pixel(12, 50), rgb_of(SHADE));  // 10 ... 15 on
        QCOMPARE(image.pixel(16, 50), white);          // 15 ... 18 off
        QCOMPARE(image.pixel(19, 50), rgb_of(SHADE));  // 18 ... 23 on
        QCOMPARE(image.pixel(51, 52), rgb_of(SHADE));  // 50 ... 53 on, run on from the joint
        QCOMPARE(image.pixel(51, 54), white);          // 53 ... 56 off
        QCOMPARE(image.pixel(51, 57), rgb_of(SHADE));  // 56 ... 61 on
        QCOMPARE(image.pixel(52, 49), rgb_of(SHADE));  // the outer corner is filled
    }

    void thin_lines_keep_their_width_on_a_high_dpi_screen() {
        // A 1-pixel line at device pixel ratio 2 is two device pixels wide, along both legs
        // and through the corner.
        DisplayList list;
        const std::vector<Point> corner = {{10, 50}, {60, 50}, {60, 90}};
        list.add_polyline(corner, SHADE, 1);
        QImage image(240, 240, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        {
            QPainter painter(&image);
            paint_canvas(painter, list, QSize(120, 120));
        }
        const QRgb white = rgb_of(quadrix::CANVAS_BACKGROUND);
        QCOMPARE(image.pixel(60, 98), white);
        QCOMPARE(image.pixel(60, 99), rgb_of(SHADE));
        QCOMPARE(image.pixel(60, 100), rgb_of(SHADE));
        QCOMPARE(image.pixel(60, 101), white);
        QCOMPARE(image.pixel(118, 150), white);
        QCOMPARE(image.pixel(119, 150), rgb_of(SHADE));
        QCOMPARE(image.pixel(120, 150), rgb_of(SHADE));
        QCOMPARE(image.pixel(121, 150), white);
        QCOMPARE(image.pixel(120, 99), rgb_of(SHADE));  // the outer corner is filled
    }

    void markers_keep_their_outline_on_a_high_dpi_screen() {
        // A circle of radius 10 with a 1-pixel outline, at device pixel ratio 2: the outline is
        // the ring from 19 to 21 device pixels out, the fill inside it. Only pixels wholly on
        // one side of every edge are checked.
        DisplayList list;
        const Color outline = Color::hex("#2f8a16");
        list.add_oval({40, 40, 60, 60}, FILL, outline);
        QImage image(240, 240, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        {
            QPainter painter(&image);
            paint_canvas(painter, list, QSize(120, 120));
        }
        const QRgb white = rgb_of(quadrix::CANVAS_BACKGROUND);
        for (const auto& [dx, dy] : {std::pair{0, 1}, {0, -1}, {1, 0}, {-1, 0}}) {
            const auto at = [&](int distance) {
                // Pixels on the far side of the centre start one pixel further out.
                const int d = dx + dy > 0 ? distance : distance + 1;
                return image.pixel(100 + dx * d, 100 + dy * d);
            };
            QCOMPARE(at(0), rgb_of(FILL));
            QCOMPARE(at(17), rgb_of(FILL));
            QCOMPARE(at(19), rgb_of(outline));
            QCOMPARE(at(22), white);
        }
    }

    void painting_in_bands_gives_the_same_picture() {
        // Curves, dashes and stipple strokes that cross the band edges, text on an edge, at
        // pixel ratio 1 and 2, on 2 and 3 threads, in a few bands and in many: the picture of
        // one painter, but for a few steps of antialiasing along lines that Qt cuts at a
        // band's edge. Painted again, the same picture to the pixel.
        for (const int height : {300, 1000}) {
            DisplayList list;
            std::vector<Point> curve;
            for (int i = 0; i <= 400; ++i)
                curve.push_back({i * 0.75, height * 0.51 + height * 0.4 * std::sin(i / 25.0)});
            list.add_polyline(curve, Color::hex("#184fc9"), 3);
            list.add_polyline(curve, Color::hex("#592aab"), 2, Dash{5, 3});
            list.add_polyline(curve, Color::hex("#008000"), 1);
            for (int x = 40; x <= 200; x += 3)
                list.add_line({x + 0.0, 60}, {x + 0.0, height - 40.0}, SHADE, 2, std::nullopt,
                              true);
            list.add_oval({140, 90, 160, 110}, Color::hex("#49d126"), Color::hex("#2f8a16"));
            list.add_text(Text{{150, height / 2.0},
                               "1.5708",
                               Color::hex("#0000ff"),
                               TextAnchor::Center,
                               Justify::Left,
                               Font{"Segoe UI", 10, false},
                               std::nullopt});
            const QSize size(300, height);
            for (int ratio : {1, 2}) {
                QImage one(size * ratio, QImage::Format_ARGB32_Premultiplied);
                one.setDevicePixelRatio(ratio);
                {
                    QPainter painter(&one);
                    paint_canvas(painter, list, size);
                }
                for (int threads : {2, 3}) {
                    QImage banded(size * ratio, QImage::Format_ARGB32_Premultiplied);
                    banded.setDevicePixelRatio(ratio);
                    QImage again = banded;
                    for (QImage* image : {&banded, &again}) {
                        QPainter painter(image);
                        QVERIFY(quadrix::paint_canvas_in_bands(painter, list, size, threads));
                    }
                    QCOMPARE(again, banded);
                    int differing = 0;
                    int worst = 0;
                    for (int y = 0; y < one.height(); ++y) {
                        for (int x = 0; x < one.width(); ++x) {
                            const QRgb a = one.pixel(x, y);
                            const QRgb b = banded.pixel(x, y);
                            if (a == b) continue;
                            ++differing;
                            worst = std::max({worst, std::abs(qRed(a) - qRed(b)),
                                              std::abs(qGreen(a) - qGreen(b)),
                                              std::abs(qBlue(a) - qBlue(b))});
                        }
                    }
                    // A broken band origin or order, or an item left out of a band it reaches,
                    // would move whole items, far beyond these.
                    QVERIFY2(worst <= 4, qPrintable(QString::number(worst)));
                    QVERIFY2(differing * 50 < one.width() * one.height(),
                             qPrintable(QString::number(differing)));
                }
            }
        }
        DisplayList list;
        list.add_polyline(std::vector<Point>{{0, 0}, {300, 300}}, Color::hex("#184fc9"), 3);
        const QSize size(300, 300);
        std::vector<Point> curve{{0, 10}, {100, 200}, {200, 20}};
        // A clip, a pixel ratio the bands cannot start on exactly, or a thin line that Qt
        // would dash anew in every band, is left to one painter.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        DisplayList thin_dashes = list;
        thin_dashes.add_polyline(curve, Color::hex("#592aab"), 1, Dash{5, 3});
        QPainter painter(&image);
        QVERIFY(!quadrix::paint_canvas_in_bands(painter, thin_dashes, size, 2));
        painter.setClipRect(0, 0, 100, 100);
        QVERIFY(!quadrix::paint_canvas_in_bands(painter, list, size, 2));
        painter.setClipping(false);
        painter.scale(1.5, 1.5);
        QVERIFY(!quadrix::paint_canvas_in_bands(painter, list, size, 2));
    }

    void paints_onto_any_device() {
        QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            paint_canvas(painter, every_kind_of_item(), QSize(40, 30));
            paint_canvas(painter, DisplayList(), QSize(40, 30));
        }
        QCOMPARE(image.pixel(0, 0), rgb_of(quadrix::CANVAS_BORDER));
        QCOMPARE(image.pixel(39, 29), rgb_of(quadrix::CANVAS_BORDER));
        QCOMPARE(image.pixel(20, 15), rgb_of(quadrix::CANVAS_BACKGROUND));
    }

    void wheel_reports_delta_and_position_data() {
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<int>("delta");
        QTest::newRow("away from the user") << QPoint(0, 120) << 120;
        QTest::newRow("towards the user") << QPoint(0, -120) << -120;
        QTest::newRow("no turn") << QPoint(0, 0) << 0;
        QTest::newRow("turned sideways by a modifier") << QPoint(120, 0) << 120;
    }

    void wheel_reports_delta_and_position() {
        QFETCH(QPoint, angle);
        QFETCH(int, delta);
        GraphCanvas canvas;
        canvas.resize(200, 100);
        QSignalSpy spy(&canvas, &GraphCanvas::wheel_turned);
        const QPointF at(30, 40);
        QWheelEvent event(at, canvas.mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&canvas, &event);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), delta);
        QCOMPARE(spy.at(0).at(1).toPointF(), at);
    }

    void only_the_left_button_presses() {
        GraphCanvas canvas;
        canvas.resize(200, 100);
        QSignalSpy spy(&canvas, &GraphCanvas::pressed);
        QTest::mousePress(&canvas, Qt::RightButton, {}, QPoint(5, 6));
        QTest::mouseRelease(&canvas, Qt::RightButton, {}, QPoint(5, 6));
        QCOMPARE(spy.count(), 0);
        QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(10, 20));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toPointF(), QPointF(10, 20));
    }

    void drags_only_with_the_left_button_held() {
        GraphCanvas canvas;
        canvas.resize(200, 100);
        QSignalSpy spy(&canvas, &GraphCanvas::dragged);
        const auto move = [&](QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent event(QEvent::MouseMove, at, canvas.mapToGlobal(at), Qt::NoButton, buttons,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(&canvas, &event);
        };
        move({50, 50}, Qt::NoButton);
        move({55, 50}, Qt::RightButton);
        QCOMPARE(spy.count(), 0);
        move({60, 45}, Qt::LeftButton);
        move({70, 40}, Qt::LeftButton | Qt::RightButton);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toPointF(), QPointF(60, 45));
        QCOMPARE(spy.at(1).at(0).toPointF(), QPointF(70, 40));
    }

    void keeps_a_boxed_text_on_the_canvas_data() {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<int>("anchor");
        QTest::newRow("past the bottom-right corner")
            << QPointF(250, 150) << static_cast<int>(TextAnchor::TopLeft);
        QTest::newRow("past the top-left corner")
            << QPointF(-30, -10) << static_cast<int>(TextAnchor::BottomRight);
        QTest::newRow("across the left edge")
            << QPointF(10, 50) << static_cast<int>(TextAnchor::Right);
    }

    void keeps_a_boxed_text_on_the_canvas() {
        QFETCH(QPointF, at);
        QFETCH(int, anchor);
        constexpr Color INK = Color::hex("#000000");
        constexpr Color BOX = Color::hex("#ffffff");
        constexpr Color EDGE = Color::hex("#2a2e3d");
        constexpr int MARGIN = 6;
        constexpr QSize SIZE(240, 120);
        // Under the text a filled rectangle over the whole canvas, which the box must cover.
        DisplayList list;
        list.add_rectangle({0, 0, 240, 120}, FILL, FILL);
        list.add_text(Text{{at.x(), at.y()},
                           "f(x): x = 1",
                           INK,
                           static_cast<TextAnchor>(anchor),
                           Justify::Left,
                           Font{"Segoe UI", 10, true},
                           TextBox{BOX, EDGE, 4.0, MARGIN}});
        QImage image(SIZE, QImage::Format_RGB32);
        {
            QPainter painter(&image);
            paint_canvas(painter, list, SIZE);
        }
        // The box: every pixel not of the rectangle or the canvas's border.
        QRect box;
        int ink = 0;
        for (int y = 1; y < SIZE.height() - 1; ++y) {
            for (int x = 1; x < SIZE.width() - 1; ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (pixel == rgb_of(FILL)) continue;
                box |= QRect(x, y, 1, 1);
                ink += pixel == rgb_of(INK);
            }
        }
        QVERIFY(!box.isEmpty());
        QVERIFY2(QRect(MARGIN, MARGIN, SIZE.width() - 2 * MARGIN, SIZE.height() - 2 * MARGIN)
                     .contains(box),
                 qPrintable(QStringLiteral("box at %1, %2, %3 × %4")
                                .arg(box.x())
                                .arg(box.y())
                                .arg(box.width())
                                .arg(box.height())));
        // Moved no further than needed: it touches the margin on the side it came from.
        QVERIFY(box.left() == MARGIN || box.right() == SIZE.width() - MARGIN - 1);
        QCOMPARE(image.pixel(box.topLeft()), rgb_of(EDGE));
        QCOMPARE(image.pixel(box.bottomRight()), rgb_of(EDGE));
        QCOMPARE(image.pixel(box.topLeft() + QPoint(2, 2)), rgb_of(BOX));
        QVERIFY(ink > 20);
    }

    void paints_the_overlay_over_the_list_until_it_is_removed() {
        GraphCanvas canvas;
        canvas.resize(200, 100);
        canvas.set_max_paint_threads(1);
        DisplayList list;
        list.add_rectangle({0, 0, 200, 100}, FILL, FILL);
        canvas.set_display_list(std::move(list));
        const QImage before = canvas.grab().toImage();
        DisplayList overlay;
        overlay.add_rectangle({50, 20, 150, 80}, SHADE, SHADE);
        canvas.set_overlay(std::move(overlay));
        const QImage with_overlay = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(with_overlay.pixel(100, 50), rgb_of(SHADE));
        QCOMPARE(with_overlay.pixel(20, 50), rgb_of(FILL));
        QCOMPARE(canvas.display_list().items().size(), 1u);
        canvas.set_overlay({});
        QVERIFY(canvas.overlay().empty());
        QCOMPARE(canvas.grab().toImage(), before);
    }

    void reports_the_graph_keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("reported");  // a GraphKey, or -1: not the graph's, passed on
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        const int keypad = Qt::KeypadModifier;
        const struct {
            const char* name;
            int key;
            int modifiers;
            int reported;
        } rows[] = {
            {"Left", Qt::Key_Left, none, int(GraphKey::Left)},
            {"Right", Qt::Key_Right, none, int(GraphKey::Right)},
            {"Up", Qt::Key_Up, none, int(GraphKey::Up)},
            {"Down", Qt::Key_Down, none, int(GraphKey::Down)},
            {"keypad Left", Qt::Key_Left, keypad, int(GraphKey::Left)},
            {"Ctrl+Left", Qt::Key_Left, ctrl, int(GraphKey::CtrlLeft)},
            {"Ctrl+Right", Qt::Key_Right, ctrl, int(GraphKey::CtrlRight)},
            {"Ctrl+keypad Right", Qt::Key_Right, ctrl | keypad, int(GraphKey::CtrlRight)},
            {"+ typed with Shift", Qt::Key_Plus, shift, int(GraphKey::Plus)},
            {"keypad +", Qt::Key_Plus, keypad, int(GraphKey::Plus)},
            {"=", Qt::Key_Equal, none, int(GraphKey::Plus)},
            {"-", Qt::Key_Minus, none, int(GraphKey::Minus)},
            {"keypad -", Qt::Key_Minus, keypad, int(GraphKey::Minus)},
            {"T", Qt::Key_T, none, int(GraphKey::T)},
            {"Shift+T", Qt::Key_T, shift, int(GraphKey::T)},
            {"Escape", Qt::Key_Escape, none, int(GraphKey::Escape)},
            {"Shift+Left", Qt::Key_Left, shift, -1},
            {"Ctrl+Up", Qt::Key_Up, ctrl, -1},
            {"Alt+Right", Qt::Key_Right, int(Qt::AltModifier), -1},
            {"Ctrl+T", Qt::Key_T, ctrl, -1},
            {"Ctrl+Shift+Left", Qt::Key_Left, ctrl | shift, -1},
            {"H", Qt::Key_H, none, int(GraphKey::H)},
            {"Ctrl+H", Qt::Key_H, ctrl, -1},
            {"Space", Qt::Key_Space, none, -1},
        };
        for (const auto& row : rows)
            QTest::newRow(row.name) << row.key << row.modifiers << row.reported;
    }

    void reports_the_graph_keys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, reported);
        GraphCanvas canvas;
        QSignalSpy spy(&canvas, &GraphCanvas::key_pressed);
        QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QCoreApplication::sendEvent(&canvas, &event);
        if (reported < 0) {
            QCOMPARE(spy.count(), 0);
            QVERIFY(!event.isAccepted());
            return;
        }
        QCOMPARE(spy.count(), 1);
        QCOMPARE(static_cast<int>(spy.at(0).at(0).value<GraphKey>()), reported);
        QVERIFY(event.isAccepted());
    }

    void reports_a_resize() {
        GraphCanvas canvas;
        canvas.resize(200, 100);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QSignalSpy spy(&canvas, &GraphCanvas::resized);
        canvas.resize(300, 150);
        QTRY_VERIFY(spy.count() > 0);
        QCOMPARE(canvas.size(), QSize(300, 150));
    }
};

QTEST_MAIN(GraphCanvasTest)
#include "graph_canvas_test.moc"
