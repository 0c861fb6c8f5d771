// SPDX-License-Identifier: GPL-3.0-or-later

#include "results/help_texts.hpp"

namespace quadrix {

std::string_view functions_text() {
    return "Supported examples:\n"
           "\n"
           "sin, cos, tan, sec, csc, cot\n"
           "asin, acos, atan, acot\n"
           "sinh, cosh, tanh, sech, csch, coth\n"
           "asinh, acosh, atanh\n"
           "sqrt, cbrt, exp, ln, log, log10, log2, abs, sign\n"
           "pi, e\n"
           "\n"
           "Preferred notation uses brackets, for example: [x]sin[x].\n"
           "Implicit multiplication is supported, for example: 2x, x(x+1), 3pi/2.\n"
           "Scientific notation is supported, for example: 3e2 = 300.\n"
           "Quick Math accepts compact constants such as sqrt3/2.\n"
           "\n"
           "Areas show only digits they can vouch for: 16 digits when the error\n"
           "bound is below a unit in the 15th digit, 0 when the area is zero\n"
           "within its bound, otherwise \"V \u00b1 U\" (the bound U and the value\n"
           "rounded to U's last digit), or \"diverges\" when the area is infinite.\n"
           "Where f cannot be evaluated, the results panel says what was left out.\n"
           "\n"
           "Special points (zeros, slope = 0 points, crossings and touching\n"
           "points) are looked for on a fine grid over the view and narrowed\n"
           "to neighbouring doubles; slopes come exactly from f's formula, so\n"
           "x and y are as precise as double precision allows. Two points\n"
           "closer than about a 6000th of the view may go unseen.\n"
           "\n"
           "V2: enter g(x) and tick \"Show g(x)\" to graph a second function.\n"
           "Tick \"Shade area between f & g\" to shade the region between the\n"
           "two curves instead of the region under f.\n"
           "\n"
           "Signal analysis: tick any of the Derivatives (f' through f\u207D\u00B9\u2070\u207E,\n"
           "i.e. 10 orders) or Integrals (F through F10) checkboxes to overlay\n"
           "that order of f(x), all at once if you like. Derivatives are\n"
           "solid lines, integrals are dashed. Each integral order has its\n"
           "own constant field (C1-C10, in the \"Constants\" row) setting\n"
           "Fk(0) = Ck -- set C1 for a plain \"+C\" shift on F, or set several\n"
           "to see how each one propagates into a polynomial term on the\n"
           "higher orders, same as doing it by hand. Derivatives are worked\n"
           "out exactly from f's formula, integrals outward from x = 0; a\n"
           "line breaks where its order does not exist (at a jump or kink\n"
           "of f, or beyond a pole between 0 and x).\n"
           "\n"
           "When f'(x) is shown, three marker types appear on it: yellow\n"
           "dots at y=0 (f's critical points), cyan dots where f''(x)=1,\n"
           "and pink dots where f''(x)=-1 (points where the derivative\n"
           "curve itself has slope +/-1).\n"
           "\n"
           "Wolfram/Mathematica syntax is also accepted directly, for\n"
           "example Sin[x], ArcTan[x], Pi, E -- these get translated to\n"
           "Quadrix notation automatically.\n"
           "\n"
           "For direct (non-hyperbolic) trig functions, the x-axis gridlines\n"
           "switch to pi-fraction spacing, shown alongside the decimal value.";
}

std::string_view about_text() {
    return "Quadrix\n"
           "Two-function calculus grapher, integrated by adaptive Gauss-Kronrod\n"
           "quadrature with an error bound (sister app to Tessary, the pixel-count version).\n"
           "\n"
           "Built on the same Ombrel engine, extended with dual-function graphing,\n"
           "derivative/integral overlays, per-axis zoom, and pi-spaced trig gridlines.";
}

}  // namespace quadrix
