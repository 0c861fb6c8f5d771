// SPDX-License-Identifier: GPL-3.0-or-later

#include "expr/taylor.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "expr/curve_function.hpp"
#include "expr/math_functions.hpp"
#include "expr/program.hpp"
#include "expr/rpow.hpp"

namespace quadrix {

namespace {

constexpr std::size_t N = TAYLOR_ORDER + 1;
using Series = Taylor;

// Why a derivative does not exist where the value does.
Fault not_smooth(Fn fn) {
    return fault_of(FaultCode::Domain, fn);
}

Series constant(double v) {
    Series s;
    s.c[0] = v;
    return s;
}

Series variable(double x) {
    Series s;
    s.c[0] = x;
    s.c[1] = 1.0;
    return s;
}

Series operator+(Series a, const Series& b) {
    for (std::size_t k = 0; k < N; ++k)
        a.c[k] += b.c[k];
    return a;
}

Series operator-(Series a, const Series& b) {
    for (std::size_t k = 0; k < N; ++k)
        a.c[k] -= b.c[k];
    return a;
}

Series scaled(Series a, double f) {
    for (double& v : a.c)
        v *= f;
    return a;
}

Series shifted(Series a, double d) {
    a.c[0] += d;
    return a;
}

// (a b)_k = sum_{j=0..k} a_j b_{k-j}
Series operator*(const Series& a, const Series& b) {
    Series r;
    for (std::size_t k = 0; k < N; ++k) {
        double sum = 0.0;
        for (std::size_t j = 0; j <= k; ++j)
            sum += a.c[j] * b.c[k - j];
        r.c[k] = sum;
    }
    return r;
}

// c = a / b:  c_k = (a_k - sum_{j=1..k} b_j c_{k-j}) / b_0
Series operator/(const Series& a, const Series& b) {
    Series r;
    for (std::size_t k = 0; k < N; ++k) {
        double sum = a.c[k];
        for (std::size_t j = 1; j <= k; ++j)
            sum -= b.c[j] * r.c[k - j];
        r.c[k] = sum / b.c[0];
    }
    return r;
}

// c = g(a) from g' (a): c_0 = value, c_k = (1/k) sum_{j=1..k} j a_j w_{k-j}, where w = g'(a) as
// a series. Every function below whose derivative is simpler than itself goes through this.
Series integrate_chain(double value, const Series& a, const Series& w) {
    Series r;
    r.c[0] = value;
    for (std::size_t k = 1; k < N; ++k) {
        double sum = 0.0;
        for (std::size_t j = 1; j <= k; ++j)
            sum += static_cast<double>(j) * a.c[j] * w.c[k - j];
        r.c[k] = sum / static_cast<double>(k);
    }
    return r;
}

// c = exp(a):  c_0 = e^{a_0},  c_k = (1/k) sum_{j=1..k} j a_j c_{k-j}
Series exp_of(const Series& a, double value) {
    Series r;
    r.c[0] = value;
    for (std::size_t k = 1; k < N; ++k) {
        double sum = 0.0;
        for (std::size_t j = 1; j <= k; ++j)
            sum += static_cast<double>(j) * a.c[j] * r.c[k - j];
        r.c[k] = sum / static_cast<double>(k);
    }
    return r;
}

// c = ln(a):  c_k = (a_k - (1/k) sum_{j=1..k-1} j c_j a_{k-j}) / a_0
Series log_of(const Series& a, double value) {
    Series r;
    r.c[0] = value;
    for (std::size_t k = 1; k < N; ++k) {
        double sum = 0.0;
        for (std::size_t j = 1; j < k; ++j)
            sum += static_cast<double>(j) * r.c[j] * a.c[k - j];
        r.c[k] = (a.c[k] - sum / static_cast<double>(k)) / a.c[0];
    }
    return r;
}

// s = sin(a), c = cos(a):  s_k = (1/k) sum j a_j c_{k-j},  c_k = -(1/k) sum j a_j s_{k-j};
// sinh and cosh the same with a plus sign (sign = +1).
void sin_cos_of(const Series& a, double s0, double c0, double sign, Series& s, Series& c) {
    s = Series{};
    c = Series{};
    s.c[0] = s0;
    c.c[0] = c0;
    for (std::size_t k = 1; k < N; ++k) {
        double ss = 0.0;
        double cs = 0.0;
        for (std::size_t j = 1; j <= k; ++j) {
            ss += static_cast<double>(j) * a.c[j] * c.c[k - j];
            cs += static_cast<double>(j) * a.c[j] * s.c[k - j];
        }
        s.c[k] = ss / static_cast<double>(k);
        c.c[k] = sign * cs / static_cast<double>(k);
    }
}

// c = sqrt(a):  c_k = (a_k - sum_{j=1..k-1} c_j c_{k-j}) / (2 c_0)
Series sqrt_of(const Series& a, double value) {
    Series r;
    r.c[0] = value;
    for (std::size_t k = 1; k < N; ++k) {
        double sum = a.c[k];
        for (std::size_t j = 1; j < k; ++j)
            sum -= r.c[j] * r.c[k - j];
        r.c[k] = sum / (2.0 * value);
    }
    return r;
}

// c = a^p for a_0 != 0:  c_k = 1/(k a_0) sum_{j=1..k} ((p+1) j - k) a_j c_{k-j}
Series power_of(const Series& a, double p, double value) {
    Series r;
    r.c[0] = value;
    for (std::size_t k = 1; k < N; ++k) {
        double sum = 0.0;
        for (std::size_t j = 1; j <= k; ++j)
            sum += ((p + 1.0) * static_cast<double>(j) - static_cast<double>(k)) * a.c[j] *
                   r.c[k - j];
        r.c[k] = sum / (static_cast<double>(k) * a.c[0]);
    }
    return r;
}

// a^n for a whole n >= 0 by repeated squaring: exact in the series, also where a_0 = 0.
Series whole_power_of(const Series& a, long long n) {
    Series result = constant(1.0);
    Series base = a;
    while (n > 0) {
        if (n & 1) result = result * base;
        n >>= 1;
        if (n > 0) base = base * base;
    }
    return result;
}

// The power a^p whose value (found by the evaluator's own rules, odd roots included) is
// `value`: the series of |a|^p, with the value's sign.
std::optional<Series> real_power(const Series& a, double p, double value) {
    if (p == std::trunc(p) && p >= 0.0 && p <= 64.0) {
        Series r = whole_power_of(a, static_cast<long long>(p));
        r.c[0] = value;
        return r;
    }
    if (a.c[0] == 0.0) return std::nullopt;
    const double sign = a.c[0] < 0.0 ? -1.0 : 1.0;
    Series magnitude = scaled(a, sign);
    Series r = power_of(magnitude, p, std::fabs(value));
    return scaled(r, value < 0.0 ? -1.0 : 1.0);
}

// 1 / sqrt(s) as a series.
Series inverse_sqrt(const Series& s) {
    const Series root = sqrt_of(s, std::sqrt(s.c[0]));
    return constant(1.0) / root;
}

class Machine {
  public:
    Machine(const Program& program, double x) : program_(program), x_(x) {}

    TaylorEvaluation run() {
        const std::vector<Instr>& code = program_.code;
        for (std::size_t pc = 0; pc < code.size(); ++pc) {
            const Instr& in = code[pc];
            if (!step(in, pc)) return {Series{}, fault_};
        }
        if (stack_.empty()) return {Series{}, fault_of(FaultCode::Domain)};
        return {stack_.back(), {}};
    }

  private:
    Series pop() {
        Series s = stack_.back();
        stack_.pop_back();
        return s;
    }
    Series& top() { return stack_.back(); }
    void push(const Series& s) { stack_.push_back(s); }

    bool fail(Fault f) {
        fault_ = f;
        return false;
    }

    // A jump's value is constant on either side: its derivatives are 0, except at the jump.
    bool step_jump(bool at_jump, double value, Fn fn) {
        if (at_jump) return fail(not_smooth(fn));
        push(constant(value));
        return true;
    }

    bool divide_into(const Series& a, const Series& b) {
        if (b.c[0] == 0.0) return fail(fault_of(FaultCode::DivisionByZero));
        push(a / b);
        return true;
    }

    bool floor_divide_into(const Series& a, const Series& b, bool remainder) {
        Fault f;
        const double q = floor_divide(a.c[0], b.c[0], f);
        if (f) return fail(f);
        // a // b is constant between the points where a / b is whole; a % b = a - b (a // b).
        Fault g;
        const double rest = remainder_of(a.c[0], b.c[0], g);
        if (g) return fail(g);
        if (rest == 0.0) return fail(not_smooth(Fn::Floor));
        if (!remainder) {
            push(constant(q));
        } else {
            Series r = a - scaled(b, q);
            r.c[0] = rest;
            push(r);
        }
        return true;
    }

    bool compare_into(const Series& a, const Series& b, CmpKind kind) {
        if (a.c[0] == b.c[0]) return fail(not_smooth(Fn::Sign));
        push(constant(compare(kind, a.c[0], b.c[0]) ? 1.0 : 0.0));
        return true;
    }

    static bool compare(CmpKind kind, double a, double b) {
        switch (kind) {
            case CmpKind::Lt:
                return a < b;
            case CmpKind::Le:
                return a <= b;
            case CmpKind::Gt:
                return a > b;
            case CmpKind::Ge:
                return a >= b;
            case CmpKind::Eq:
                return a == b;
            case CmpKind::Ne:
                return a != b;
        }
        return false;
    }

    bool power_into(const Series& base, double exponent) {
        Fault f;
        const double value = rpow_eval(base.c[0], exponent, f);
        if (f) return fail(f);
        const std::optional<Series> r = real_power(base, exponent, value);
        if (!r) {
            // 0 to a fractional power: the value is 0, the slope infinite or undefined.
            return fail(not_smooth(Fn::Rpow));
        }
        push(*r);
        return true;
    }

    bool call(Fn fn, const Series& a) {
        Fault f;
        const double value = apply_unary(fn, a.c[0], f);
        if (f) return fail(f);
        const double a0 = a.c[0];
        Series s, c;
        switch (fn) {
            case Fn::Sin:
            case Fn::Cos:
            case Fn::Tan:
            case Fn::Sec:
            case Fn::Csc:
            case Fn::Cot:
                sin_cos_of(a, std::sin(a0), std::cos(a0), -1.0, s, c);
                if (fn == Fn::Sin) push(s);
                if (fn == Fn::Cos) push(c);
                if (fn == Fn::Tan) push(s / c);
                if (fn == Fn::Sec) push(constant(1.0) / c);
                if (fn == Fn::Csc) push(constant(1.0) / s);
                if (fn == Fn::Cot) push(c / s);
                break;
            case Fn::Sinh:
            case Fn::Cosh:
            case Fn::Tanh:
            case Fn::Sech:
            case Fn::Csch:
            case Fn::Coth:
                sin_cos_of(a, std::sinh(a0), std::cosh(a0), 1.0, s, c);
                if (fn == Fn::Sinh) push(s);
                if (fn == Fn::Cosh) push(c);
                if (fn == Fn::Tanh) push(s / c);
                if (fn == Fn::Sech) push(constant(1.0) / c);
                if (fn == Fn::Csch) push(constant(1.0) / s);
                if (fn == Fn::Coth) push(c / s);
                break;
            case Fn::Sinc: {
                if (a0 == 0.0) {
                    // sin(u)/u = sum (-1)^n u^{2n} / (2n+1)!, composed with a, whose value is 0.
                    Series r = constant(1.0);
                    Series power = constant(1.0);
                    const Series square = a * a;
                    double factorial = 1.0;
                    for (std::size_t n = 1; 2 * n < N; ++n) {
                        power = power * square;
                        factorial *= static_cast<double>((2 * n) * (2 * n + 1));
                        r = r + scaled(power, (n % 2 == 1 ? -1.0 : 1.0) / factorial);
                    }
                    push(r);
                } else {
                    sin_cos_of(a, std::sin(a0), std::cos(a0), -1.0, s, c);
                    push(s / a);
                }
                break;
            }
            case Fn::Asin:
            case Fn::Acos: {
                if (std::fabs(a0) == 1.0) return fail(not_smooth(fn));
                const Series w = inverse_sqrt(constant(1.0) - a * a);
                push(integrate_chain(value, a, fn == Fn::Asin ? w : scaled(w, -1.0)));
                break;
            }
            case Fn::Atan:
            case Fn::Acot: {
                const Series w = constant(1.0) / shifted(a * a, 1.0);
                push(integrate_chain(value, a, fn == Fn::Atan ? w : scaled(w, -1.0)));
                break;
            }
            case Fn::Asinh:
                push(integrate_chain(value, a, inverse_sqrt(shifted(a * a, 1.0))));
                break;
            case Fn::Acosh:
                if (a0 == 1.0) return fail(not_smooth(fn));
                push(integrate_chain(value, a, inverse_sqrt(shifted(a * a, -1.0))));
                break;
            case Fn::Atanh:
                push(integrate_chain(value, a, constant(1.0) / (constant(1.0) - a * a)));
                break;
            case Fn::Acsc:
            case Fn::Asec: {
                // acsc a = asin(1/a), asec a = acos(1/a).
                const Series b = constant(1.0) / a;
                if (std::fabs(b.c[0]) == 1.0) return fail(not_smooth(fn));
                const Series w = inverse_sqrt(constant(1.0) - b * b);
                push(integrate_chain(value, b, fn == Fn::Acsc ? w : scaled(w, -1.0)));
                break;
            }
            case Fn::Sqrt:
                if (a0 == 0.0) return fail(not_smooth(fn));
                push(sqrt_of(a, value));
                break;
            case Fn::Cbrt: {
                if (a0 == 0.0) return fail(not_smooth(fn));
                const std::optional<Series> r = real_power(a, 1.0 / 3.0, value);
                push(*r);
                break;
            }
            case Fn::Exp:
                push(exp_of(a, value));
                break;
            case Fn::Ln:
            case Fn::Log:
            case Fn::Log10:
            case Fn::Log2: {
                Series r = log_of(a, std::log(a0));
                const double base = fn == Fn::Log10 ? std::log(10.0)
                                    : fn == Fn::Log2 ? std::log(2.0)
                                                     : 1.0;
                r = scaled(r, 1.0 / base);
                r.c[0] = value;
                push(r);
                break;
            }
            case Fn::Abs:
                if (a0 == 0.0) return fail(not_smooth(fn));
                push(a0 < 0.0 ? scaled(a, -1.0) : a);
                break;
            case Fn::Sign:
                return step_jump(a0 == 0.0, value, fn);
            case Fn::Floor:
            case Fn::Ceil:
                return step_jump(a0 == std::trunc(a0), value, fn);
            default:
                push(constant(value));
                break;
        }
        top().c[0] = value;
        return true;
    }

    bool step(const Instr& in, std::size_t& pc) {
        switch (in.op) {
            case Op::Const:
                push(constant(in.value));
                return true;
            case Op::X:
                push(variable(x_));
                return true;
            case Op::XMulC:
                push(scaled(variable(x_), in.value));
                return true;
            case Op::XPow:
            case Op::XPowMulC:
            case Op::AddXPowMulC: {
                Series p = whole_power_of(variable(x_), in.arg);
                if (in.op != Op::XPow) p = scaled(p, in.value);
                if (in.op == Op::AddXPowMulC) {
                    top() = top() + p;
                } else {
                    push(p);
                }
                return true;
            }
            case Op::AddXMulC:
                top() = top() + scaled(variable(x_), in.value);
                return true;
            case Op::Neg:
                top() = scaled(top(), -1.0);
                return true;
            case Op::ZeroFix:
                top().c[0] += 0.0;
                return true;
            case Op::Add: {
                const Series b = pop();
                top() = top() + b;
                return true;
            }
            case Op::Sub: {
                const Series b = pop();
                top() = top() - b;
                return true;
            }
            case Op::Mul: {
                const Series b = pop();
                top() = top() * b;
                return true;
            }
            case Op::Div: {
                const Series b = pop();
                const Series a = pop();
                return divide_into(a, b);
            }
            case Op::FloorDiv:
            case Op::Mod: {
                const Series b = pop();
                const Series a = pop();
                return floor_divide_into(a, b, in.op == Op::Mod);
            }
            case Op::AddC:
                top() = shifted(top(), in.value);
                return true;
            case Op::SubC:
                top() = shifted(top(), -in.value);
                return true;
            case Op::MulC:
                top() = scaled(top(), in.value);
                return true;
            case Op::DivC: {
                const Series a = pop();
                return divide_into(a, constant(in.value));
            }
            case Op::MulAddC:
                top() = shifted(scaled(top(), in.value), in.value2);
                return true;
            case Op::FloorDivC:
            case Op::ModC: {
                const Series a = pop();
                return floor_divide_into(a, constant(in.value), in.op == Op::ModC);
            }
            case Op::RFloorDivC:
            case Op::RModC: {
                const Series b = pop();
                return floor_divide_into(constant(in.value), b, in.op == Op::RModC);
            }
            case Op::RSubC:
                top() = constant(in.value) - top();
                return true;
            case Op::RDivC: {
                const Series b = pop();
                return divide_into(constant(in.value), b);
            }
            case Op::AddX:
                top() = top() + variable(x_);
                return true;
            case Op::SubX:
                top() = top() - variable(x_);
                return true;
            case Op::MulX:
                top() = top() * variable(x_);
                return true;
            case Op::DivX: {
                const Series a = pop();
                return divide_into(a, variable(x_));
            }
            case Op::RSubX:
                top() = variable(x_) - top();
                return true;
            case Op::RDivX: {
                const Series b = pop();
                return divide_into(variable(x_), b);
            }
            case Op::Cmp: {
                const Series b = pop();
                const Series a = pop();
                return compare_into(a, b, static_cast<CmpKind>(in.aux));
            }
            case Op::CmpC: {
                const Series a = pop();
                return compare_into(a, constant(in.value), static_cast<CmpKind>(in.aux));
            }
            case Op::CmpJump: {
                const Series b = pop();
                const Series a = pop();
                if (a.c[0] == b.c[0]) return fail(not_smooth(Fn::Sign));
                if (!compare(static_cast<CmpKind>(in.aux), a.c[0], b.c[0])) {
                    push(constant(0.0));
                    pc += static_cast<std::size_t>(in.arg);
                } else {
                    push(b);
                }
                return true;
            }
            case Op::Call1: {
                const Series a = pop();
                return call(static_cast<Fn>(in.aux), a);
            }
            case Op::LogBase: {
                const Series base = pop();
                const Series a = pop();
                Fault f;
                const double value = apply_log_base(a.c[0], base.c[0], f);
                if (f) return fail(f);
                Series r = log_of(a, std::log(a.c[0])) / log_of(base, std::log(base.c[0]));
                r.c[0] = value;
                push(r);
                return true;
            }
            case Op::Rpow: {
                const Series e = pop();
                const Series b = pop();
                bool constant_exponent = true;
                for (std::size_t k = 1; k < N; ++k)
                    constant_exponent &= e.c[k] == 0.0;
                if (constant_exponent) return power_into(b, e.c[0]);
                // A varying exponent: b^e = exp(e ln b), for a positive base only.
                Fault f;
                const double value = rpow_eval(b.c[0], e.c[0], f);
                if (f) return fail(f);
                if (!(b.c[0] > 0.0)) return fail(not_smooth(Fn::Rpow));
                const Series l = log_of(b, std::log(b.c[0]));
                push(exp_of(e * l, value));
                return true;
            }
            case Op::PowC: {
                const Series b = pop();
                const PowerPlan& plan = program_.plans[static_cast<std::size_t>(in.arg)];
                return power_into(b, plan.exponent);
            }
            case Op::Square: {
                const Series a = pop();
                Series r = a * a;
                r.c[0] = a.c[0] * a.c[0];
                if (std::isinf(r.c[0]) && !std::isinf(a.c[0]))
                    return fail(fault_of(FaultCode::Range, Fn::Rpow));
                push(r);
                return true;
            }
            case Op::Fail:
                return fail(fault_of_instr(in));
        }
        return fail(fault_of(FaultCode::Domain));
    }

    const Program& program_;
    double x_;
    std::vector<Series> stack_;
    Fault fault_;
};

}  // namespace

double Taylor::derivative(std::size_t k) const {
    double factorial = 1.0;
    for (std::size_t j = 2; j <= k; ++j)
        factorial *= static_cast<double>(j);
    return c[k] * factorial;
}

TaylorEvaluation taylor_eval(const CurveFunction& f, double x) {
    // Where f fails, so do its derivatives, with f's own fault and at the very points the
    // evaluator finds it.
    const Evaluation value = f.eval(x);
    if (!value.ok()) return {Series{}, value.fault};
    TaylorEvaluation r = Machine(f.program(), x).run();
    if (r.ok()) r.series.c[0] = value.value;
    return r;
}

void taylor_eval_many(const CurveFunction& f, std::span<const double> xs,
                      std::span<TaylorEvaluation> out) {
    for (std::size_t i = 0; i < xs.size(); ++i)
        out[i] = taylor_eval(f, xs[i]);
}

}  // namespace quadrix
