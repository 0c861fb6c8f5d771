#include <QtTest>

#include "app/quadrix.hpp"

using quadrix::Quadrix;

class QuadrixStartupTest : public QObject {
    Q_OBJECT

  private slots:
    void starts_with_the_documented_state() {
        Quadrix window;
        const quadrix::AppState& s = window.state();
        QCOMPARE(window.windowTitle(), QStringLiteral("Novapane"));
        QCOMPARE(s.expr, std::string("[x]sin[x]"));
        QVERIFY(s.expr_g.empty());
        QVERIFY(!s.f && !s.g);
        QCOMPARE(s.a, 1.5 * 3.141592653589793);
        QCOMPARE(s.b, 2.5 * 3.141592653589793);
        QCOMPARE(s.view, (quadrix::ViewWindow{-4, 4, -4, 4}));
        QVERIFY(!s.area && !s.abs_area);
        QVERIFY(s.points.empty() && s.points_g.empty() && s.intersections.empty() &&
                s.touching_points.empty() && s.d1_analysis_points.empty());
        QVERIFY(!s.pan_anchor);
        QVERIFY(!s.show_g_var && !s.area_between_var && !s.g_active());
        QCOMPARE(s.fg_direction_var, std::string("fg"));
        QCOMPARE(s.order_vars.size(), std::size_t{20});
        for (std::string_view key : quadrix::ORDER_KEYS) {
            QVERIFY(s.order_vars.count(std::string(key)) == 1);
            QVERIFY(!s.order_vars.at(std::string(key)));
        }
        QVERIFY(!s.select_a && !s.select_b && !s.single_order_key && !s.last_ab_source);
        QVERIFY(!s.last_ab_signed && !s.last_ab_abs && !s.last_calc_mode);
        QVERIFY(s.picker_connections.empty() && s.single_order_vs_f_points.empty());
        QCOMPARE(window.minimumSize(), QSize(1150, 700));
    }
};

QTEST_MAIN(QuadrixStartupTest)
#include "quadrix_test.moc"
