// SPDX-License-Identifier: GPL-3.0-or-later

#include "expr/curve_function.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "expr/program.hpp"
#include "expr/taylor.hpp"
#include "expr/vector_state.hpp"
#include "expr/whole_power.hpp"

namespace quadrix {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Points per block in eval_many: large enough to pay for the dispatch of each instruction,
// small enough that the block's stack stays in the first-level cache.
constexpr std::size_t BLOCK = 256;

inline bool compare(CmpKind kind, double a, double b) {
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

template <CmpKind K>
inline void compare_lanes(double* a, const double* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        a[i] = compare(K, a[i], b[i]) ? 1.0 : 0.0;
}

template <CmpKind K>
inline void compare_lanes_c(double* a, double c, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        a[i] = compare(K, a[i], c) ? 1.0 : 0.0;
}

void compare_dispatch(CmpKind kind, double* a, const double* b, std::size_t n) {
    switch (kind) {
        case CmpKind::Lt:
            return compare_lanes<CmpKind::Lt>(a, b, n);
        case CmpKind::Le:
            return compare_lanes<CmpKind::Le>(a, b, n);
        case CmpKind::Gt:
            return compare_lanes<CmpKind::Gt>(a, b, n);
        case CmpKind::Ge:
            return compare_lanes<CmpKind::Ge>(a, b, n);
        case CmpKind::Eq:
            return compare_lanes<CmpKind::Eq>(a, b, n);
        case CmpKind::Ne:
            return compare_lanes<CmpKind::Ne>(a, b, n);
    }
}

void compare_dispatch_c(CmpKind kind, double* a, double c, std::size_t n) {
    switch (kind) {
        case CmpKind::Lt:
            return compare_lanes_c<CmpKind::Lt>(a, c, n);
        case CmpKind::Le:
            return compare_lanes_c<CmpKind::Le>(a, c, n);
        case CmpKind::Gt:
            return compare_lanes_c<CmpKind::Gt>(a, c, n);
        case CmpKind::Ge:
            return compare_lanes_c<CmpKind::Ge>(a, c, n);
        case CmpKind::Eq:
            return compare_lanes_c<CmpKind::Eq>(a, c, n);
        case CmpKind::Ne:
            return compare_lanes_c<CmpKind::Ne>(a, c, n);
    }
}

// Whether any of n faults is set; all bits zero is no fault. Four bytes at a time, so that the
// compiler checks several faults at once.
[[gnu::always_inline]] inline bool any_fault(const Fault* faults, std::size_t n) {
    static_assert(sizeof(Fault) == sizeof(std::uint32_t));
    std::uint32_t any = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &faults[i], sizeof bits);
        any |= bits;
    }
    return any != 0;
}

// out[i] = {values[i], no fault} for i < n: two points to each 32-byte store where the CPU has
// them, instead of a store for each value and each fault.
[[gnu::always_inline]] inline void write_values(const double* values, std::size_t n,
                                                Evaluation* out) {
    static_assert(sizeof(Evaluation) == 2 * sizeof(double));
    using Four = double __attribute__((vector_size(32)));
    const Four zero{};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        Four v;
        std::memcpy(&v, values + i, sizeof v);
        // (v0, 0, v1, 0) and (v2, 0, v3, 0): each value, then zero bytes for its fault and
        // padding.
        const Four first = __builtin_shufflevector(v, zero, 0, 4, 1, 4);
        const Four second = __builtin_shufflevector(v, zero, 2, 4, 3, 4);
        std::memcpy(static_cast<void*>(out + i), &first, sizeof first);
        std::memcpy(static_cast<void*>(out + i + 2), &second, sizeof second);
    }
    for (; i < n; ++i)
        out[i] = Evaluation{values[i], Fault{}};
}

// Runs code[begin, end) over n points. With Fixed == 1 it is the single-point evaluator (the
// lane loops collapse and the first failure returns at once); otherwise it runs a block of up
// to BLOCK points, one instruction at a time over all of them, and records the first failure
// of each point in faults[i]. The point's later garbage values are ignored, so the recorded
// failure is the one a single-point evaluation would report. Returns a pointer to the result.
template <std::size_t Fixed>
[[gnu::always_inline]] inline const double* run(const Program& prog, std::size_t begin,
                                                std::size_t end, const double* xs,
                                                std::size_t n_runtime, double* stack, Fault* faults,
                                                const double* table = nullptr,
                                                const Fault* table_faults = nullptr,
                                                std::uint64_t faulted_rows = 0) {
    constexpr bool scalar = Fixed == 1;
    const std::size_t n = scalar ? 1 : n_runtime;
    const std::size_t stride = scalar ? 1 : BLOCK;
    const Instr* code = prog.code.data();
    double* top = stack - stride;

    // Marks the failing points of a block, or ends a single-point run.
    [[maybe_unused]] auto mark = [&](std::size_t i, Fault f) {
        if (!faults[i]) faults[i] = f;
    };
#define QUADRIX_LANES for (std::size_t i = 0; i < n; ++i)
// Inside a lane loop: the point i fails.
#define QUADRIX_FAIL_LANE(fault) \
    do {                         \
        if constexpr (scalar) {  \
            faults[0] = (fault); \
            return nullptr;      \
        } else {                 \
            mark(i, (fault));    \
        }                        \
    } while (0)
// Outside a lane loop: every point for which cond holds fails.
#define QUADRIX_FAIL_WHERE(cond, fault)         \
    do {                                        \
        QUADRIX_LANES {                         \
            if (cond) QUADRIX_FAIL_LANE(fault); \
        }                                       \
    } while (0)

    const Fault div_zero = fault_of(FaultCode::DivisionByZero);

    for (std::size_t pc = begin; pc < end; ++pc) {
        const Instr& in = code[pc];
        double* a = top - stride;  // the operand below the top, for binary operations
        switch (in.op) {
            case Op::Const: {
                top += stride;
                const double v = in.value;
                QUADRIX_LANES top[i] = v;
                break;
            }
            case Op::X:
                top += stride;
                QUADRIX_LANES top[i] = xs[i];
                break;
            case Op::XPow:
            case Op::XPowMulC:
            case Op::AddXPowMulC: {
                // x^k, times a factor, added to the top or pushed.
                const int power = in.arg;
                const bool add = in.op == Op::AddXPowMulC;
                const bool scaled = in.op != Op::XPow;
                const double factor = in.value;
                const int row = prog.power_row[static_cast<std::size_t>(power)];
                const double* powers;
                if (row >= 0 && table != nullptr) {
                    powers = table + static_cast<std::size_t>(row) * stride;
                    const Fault* power_faults =
                        table_faults + static_cast<std::size_t>(row) * stride;
                    if ((faulted_rows >> row) & 1U)
                        QUADRIX_FAIL_WHERE(power_faults[i], power_faults[i]);
                } else {
                    // Without a table (then nothing adds a power to the top) the power is worked
                    // out in its own slot.
                    if constexpr (scalar) {
                        Fault f;
                        top[1] = whole_power(xs[0], power, f);
                        if (f) QUADRIX_FAIL_WHERE(true, f);
                    } else {
                        whole_power_many(xs, n, power, top + stride, faults);
                    }
                    powers = top + stride;
                }
                if (add) {
                    QUADRIX_LANES top[i] = top[i] + factor * powers[i];
                } else {
                    top += stride;
                    if (scaled) {
                        QUADRIX_LANES top[i] = factor * powers[i];
                    } else if (powers != top) {
                        QUADRIX_LANES top[i] = powers[i];
                    }
                }
                break;
            }
            case Op::AddXMulC: {
                const double c = in.value;
                QUADRIX_LANES top[i] = top[i] + c * xs[i];
                break;
            }
            case Op::XMulC: {
                top += stride;
                const double c = in.value;
                QUADRIX_LANES top[i] = xs[i] * c;
                break;
            }
            case Op::Neg:
                QUADRIX_LANES top[i] = -top[i];
                break;
            case Op::ZeroFix:
                QUADRIX_LANES top[i] += 0.0;
                break;
            case Op::Add:
                QUADRIX_LANES a[i] += top[i];
                top = a;
                break;
            case Op::Sub:
                QUADRIX_LANES a[i] -= top[i];
                top = a;
                break;
            case Op::Mul:
                QUADRIX_LANES a[i] *= top[i];
                top = a;
                break;
            case Op::Div: {
                int bad = 0;
                QUADRIX_LANES {
                    bad |= top[i] == 0.0;
                    a[i] /= top[i];
                }
                if (bad) QUADRIX_FAIL_WHERE(top[i] == 0.0, div_zero);
                top = a;
                break;
            }
            case Op::FloorDiv:
            case Op::Mod: {
                const bool floor = in.op == Op::FloorDiv;
                QUADRIX_LANES {
                    Fault f;
                    a[i] = floor ? floor_divide(a[i], top[i], f) : remainder_of(a[i], top[i], f);
                    if (f) QUADRIX_FAIL_LANE(f);
                }
                top = a;
                break;
            }
            case Op::AddC: {
                const double c = in.value;
                QUADRIX_LANES top[i] += c;
                break;
            }
            case Op::SubC: {
                const double c = in.value;
                QUADRIX_LANES top[i] -= c;
                break;
            }
            case Op::MulC: {
                const double c = in.value;
                QUADRIX_LANES top[i] *= c;
                break;
            }
            case Op::DivC: {
                const double c = in.value;
                if (c == 0.0) QUADRIX_FAIL_WHERE(true, div_zero);
                QUADRIX_LANES top[i] /= c;
                break;
            }
            case Op::MulAddC: {
                const double c = in.value, d = in.value2;
                QUADRIX_LANES top[i] = top[i] * c + d;
                break;
            }
            case Op::FloorDivC:
            case Op::ModC:
            case Op::RFloorDivC:
            case Op::RModC: {
                const double c = in.value;
                const bool floor = in.op == Op::FloorDivC || in.op == Op::RFloorDivC;
                const bool reversed = in.op == Op::RFloorDivC || in.op == Op::RModC;
                QUADRIX_LANES {
                    Fault f;
                    const double l = reversed ? c : top[i], r = reversed ? top[i] : c;
                    top[i] = floor ? floor_divide(l, r, f) : remainder_of(l, r, f);
                    if (f) QUADRIX_FAIL_LANE(f);
                }
                break;
            }
            case Op::RSubC: {
                const double c = in.value;
                QUADRIX_LANES top[i] = c - top[i];
                break;
            }
            case Op::RDivC: {
                const double c = in.value;
                int bad = 0;
                QUADRIX_LANES bad |= top[i] == 0.0;
                if (bad) QUADRIX_FAIL_WHERE(top[i] == 0.0, div_zero);
                QUADRIX_LANES top[i] = c / top[i];
                break;
            }
            case Op::AddX:
                QUADRIX_LANES top[i] += xs[i];
                break;
            case Op::SubX:
                QUADRIX_LANES top[i] -= xs[i];
                break;
            case Op::MulX:
                QUADRIX_LANES top[i] *= xs[i];
                break;
            case Op::DivX: {
                int bad = 0;
                QUADRIX_LANES {
                    bad |= xs[i] == 0.0;
                    top[i] /= xs[i];
                }
                if (bad) QUADRIX_FAIL_WHERE(xs[i] == 0.0, div_zero);
                break;
            }
            case Op::RSubX:
                QUADRIX_LANES top[i] = xs[i] - top[i];
                break;
            case Op::RDivX: {
                int bad = 0;
                QUADRIX_LANES bad |= top[i] == 0.0;
                if (bad) QUADRIX_FAIL_WHERE(top[i] == 0.0, div_zero);
                QUADRIX_LANES top[i] = xs[i] / top[i];
                break;
            }
            case Op::Cmp:
                compare_dispatch(static_cast<CmpKind>(in.aux), a, top, n);
                top = a;
                break;
            case Op::CmpC:
                compare_dispatch_c(static_cast<CmpKind>(in.aux), top, in.value, n);
                break;
            case Op::CmpJump:
                if constexpr (scalar) {
                    if (!compare(static_cast<CmpKind>(in.aux), a[0], top[0])) {
                        a[0] = 0.0;
                        top = a;
                        pc += static_cast<std::size_t>(in.arg);
                    } else {
                        a[0] = top[0];
                        top = a;
                    }
                }
                break;
            case Op::Call1: {
                const Fn fn = static_cast<Fn>(in.aux);
                const Fault domain = fault_of(FaultCode::Domain, fn);
                switch (fn) {
                    case Fn::Sin:
                        QUADRIX_LANES {
                            if (std::isinf(top[i])) [[unlikely]]
                                QUADRIX_FAIL_LANE(domain);
                            top[i] = std::sin(top[i]);
                        }
                        break;
                    case Fn::Cos:
                        QUADRIX_LANES {
                            if (std::isinf(top[i])) [[unlikely]]
                                QUADRIX_FAIL_LANE(domain);
                            top[i] = std::cos(top[i]);
                        }
                        break;
                    case Fn::Sqrt:
                        QUADRIX_LANES {
                            if (top[i] < 0.0) [[unlikely]]
                                QUADRIX_FAIL_LANE(domain);
                            top[i] = std::sqrt(top[i]);
                        }
                        break;
                    case Fn::Abs:
                        QUADRIX_LANES top[i] = std::fabs(top[i]);
                        break;
                    case Fn::Exp: {
                        const Fault range = fault_of(FaultCode::Range, fn);
                        QUADRIX_LANES {
                            const double r = std::exp(top[i]);
                            // Only a finite argument can overflow.
                            if (r == INF && top[i] != INF) [[unlikely]]
                                QUADRIX_FAIL_LANE(range);
                            top[i] = r;
                        }
                        break;
                    }
                    default:
                        QUADRIX_LANES {
                            Fault f;
                            top[i] = apply_unary(fn, top[i], f);
                            if (f) [[unlikely]]
                                QUADRIX_FAIL_LANE(f);
                        }
                        break;
                }
                break;
            }
            case Op::LogBase:
                QUADRIX_LANES {
                    Fault f;
                    a[i] = apply_log_base(a[i], top[i], f);
                    if (f) [[unlikely]]
                        QUADRIX_FAIL_LANE(f);
                }
                top = a;
                break;
            case Op::Rpow:
                QUADRIX_LANES {
                    Fault f;
                    a[i] = rpow_eval(a[i], top[i], f);
                    if (f) [[unlikely]]
                        QUADRIX_FAIL_LANE(f);
                }
                top = a;
                break;
            case Op::PowC: {
                const PowerPlan& plan = prog.plans[static_cast<std::size_t>(in.arg)];
                if (plan.exact_whole) {
                    if constexpr (scalar) {
                        Fault f;
                        top[0] = whole_power(top[0], plan.n, f);
                        if (f) {
                            faults[0] = f;
                            return nullptr;
                        }
                    } else {
                        whole_power_many(top, n, plan.n, top, faults);
                    }
                    break;
                }
                QUADRIX_LANES {
                    Fault f;
                    top[i] = rpow_eval(top[i], plan, f);
                    if (f) [[unlikely]]
                        QUADRIX_FAIL_LANE(f);
                }
                break;
            }
            case Op::Square: {
                // Only the square of a finite number can overflow; the square of an infinity
                // is an infinity by the ordinary rules.
                std::int64_t bad = 0;
                QUADRIX_LANES {
                    const double v = top[i];
                    bad |= (v * v == INF) & (std::fabs(v) != INF);
                }
                if (bad) {
                    QUADRIX_FAIL_WHERE(top[i] * top[i] == INF && std::fabs(top[i]) != INF,
                                       fault_of(FaultCode::Range, Fn::Rpow));
                }
                QUADRIX_LANES top[i] *= top[i];
                break;
            }
            case Op::Fail: {
                const Fault f = fault_of_instr(in);
                QUADRIX_FAIL_WHERE(true, f);
                return top;
            }
        }
    }
#undef QUADRIX_FAIL_WHERE
#undef QUADRIX_FAIL_LANE
#undef QUADRIX_LANES
    return top;
}

// How many values an instruction leaves on the stack beyond those it takes.
int stack_effect(Op op) {
    switch (op) {
        case Op::Const:
        case Op::X:
        case Op::XMulC:
        case Op::XPow:
        case Op::XPowMulC:
        case Op::Fail:
            return 1;
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::Div:
        case Op::FloorDiv:
        case Op::Mod:
        case Op::Cmp:
        case Op::CmpJump:
        case Op::LogBase:
        case Op::Rpow:
            return -1;
        default:
            return 0;
    }
}

}  // namespace

std::size_t stack_depth(const std::vector<Instr>& code, std::size_t begin, std::size_t end) {
    std::ptrdiff_t depth = 0, deepest = 1;
    for (std::size_t pc = begin; pc < end; ++pc) {
        depth += stack_effect(code[pc].op);
        if (depth > deepest) deepest = depth;
    }
    return static_cast<std::size_t>(deepest);
}

Evaluation run_program_slice(const Program& program, std::size_t begin, std::size_t end, double x) {
    std::vector<double> stack(stack_depth(program.code, begin, end) + 1);
    Fault fault;
    const double* top = run<1>(program, begin, end, &x, 1, stack.data(), &fault);
    if (fault) return {NaN, fault};
    return {*top, fault};
}

// Where a compiled expression may jump or bend: each instruction whose result is not smooth in
// its arguments, with the slices of code that compute those arguments. The code is postfix, so
// an argument is the shortest run of instructions before its user that leaves one value more on
// the stack; running that run alone gives the argument at any x.
struct PieceSwitch {
    enum class Kind : std::uint8_t { Floor, Ceil, Sign, Compare, FloorDivide };
    Kind kind;
    std::size_t left_begin = 0, left_end = 0;    ///< the (first) argument's code
    std::size_t right_begin = 0, right_end = 0;  ///< the second argument's code; empty for one
    bool constant_right = false;                 ///< the second argument is `constant`
    bool constant_left = false;                  ///< the first argument is `constant`
    double constant = 0.0;
};

struct PieceSwitches {
    std::vector<PieceSwitch> list;
};

namespace {

// The start of the code that leaves the value on top of the stack just before `end`.
std::size_t argument_begin(const std::vector<Instr>& code, std::size_t end) {
    int need = 0;
    for (std::size_t pc = end; pc-- > 0;) {
        need += stack_effect(code[pc].op);
        if (need == 1) return pc;
    }
    return 0;
}

std::shared_ptr<const PieceSwitches> find_switches(const Program& program) {
    auto switches = std::make_shared<PieceSwitches>();
    const std::vector<Instr>& code = program.code;
    for (std::size_t pc = 0; pc < code.size(); ++pc) {
        const Instr& in = code[pc];
        PieceSwitch s{};
        bool binary = false;
        switch (in.op) {
            case Op::Call1: {
                const Fn fn = static_cast<Fn>(in.aux);
                if (fn == Fn::Floor) {
                    s.kind = PieceSwitch::Kind::Floor;
                } else if (fn == Fn::Ceil) {
                    s.kind = PieceSwitch::Kind::Ceil;
                } else if (fn == Fn::Abs || fn == Fn::Sign) {
                    s.kind = PieceSwitch::Kind::Sign;
                } else {
                    continue;
                }
                break;
            }
            case Op::CmpC:
                s.kind = PieceSwitch::Kind::Compare;
                s.constant_right = true;
                s.constant = in.value;
                break;
            case Op::Cmp:
            case Op::CmpJump:
                s.kind = PieceSwitch::Kind::Compare;
                binary = true;
                break;
            case Op::FloorDiv:
            case Op::Mod:
                s.kind = PieceSwitch::Kind::FloorDivide;
                binary = true;
                break;
            case Op::FloorDivC:
            case Op::ModC:
                s.kind = PieceSwitch::Kind::FloorDivide;
                s.constant_right = true;
                s.constant = in.value;
                break;
            case Op::RFloorDivC:
            case Op::RModC:
                s.kind = PieceSwitch::Kind::FloorDivide;
                s.constant_left = true;
                s.constant = in.value;
                break;
            default:
                continue;
        }
        if (binary) {
            s.right_end = pc;
            s.right_begin = argument_begin(code, pc);
            s.left_end = s.right_begin;
            s.left_begin = argument_begin(code, s.left_end);
        } else {
            s.left_end = pc;
            s.left_begin = argument_begin(code, pc);
        }
        switches->list.push_back(s);
    }
    return switches;
}

constexpr std::int64_t STATE_UNDEFINED = std::numeric_limits<std::int64_t>::min();

// A whole number as a state, clamped far inside the integers a double can hold.
std::int64_t whole_state(double v) {
    if (std::isnan(v)) return STATE_UNDEFINED;
    constexpr double LIMIT = 4.0e18;
    return static_cast<std::int64_t>(std::clamp(v, -LIMIT, LIMIT));
}

}  // namespace

CurveFunction::CurveFunction(std::shared_ptr<const Program> program, std::string text)
    : program_(std::move(program)), switches_(find_switches(*program_)), text_(std::move(text)) {}

bool CurveFunction::taylor_many(std::span<const double> xs, std::span<TaylorEvaluation> out) const {
    taylor_eval_many(*this, xs, out);
    return true;
}

void CurveFunction::piece_state(double x, std::vector<std::int64_t>& state) const {
    const Program& prog = *program_;
    for (const PieceSwitch& s : switches_->list) {
        double left = s.constant;
        double right = s.constant;
        if (!s.constant_left) {
            const Evaluation e = run_program_slice(prog, s.left_begin, s.left_end, x);
            if (!e.ok()) {
                state.push_back(STATE_UNDEFINED);
                continue;
            }
            left = e.value;
        }
        if (s.right_end > s.right_begin || (!s.constant_right && s.constant_left)) {
            const std::size_t begin = s.constant_left ? s.left_begin : s.right_begin;
            const std::size_t end = s.constant_left ? s.left_end : s.right_end;
            const Evaluation e = run_program_slice(prog, begin, end, x);
            if (!e.ok()) {
                state.push_back(STATE_UNDEFINED);
                continue;
            }
            right = e.value;
        }
        switch (s.kind) {
            case PieceSwitch::Kind::Floor:
                state.push_back(whole_state(std::floor(left)));
                break;
            case PieceSwitch::Kind::Ceil:
                state.push_back(whole_state(std::ceil(left)));
                break;
            case PieceSwitch::Kind::Sign:
                state.push_back(left > 0.0 ? 1 : left < 0.0 ? -1 : left == 0.0 ? 0 : 2);
                break;
            case PieceSwitch::Kind::Compare:
                state.push_back(left > right ? 1 : left < right ? -1 : left == right ? 0 : 2);
                break;
            case PieceSwitch::Kind::FloorDivide: {
                Fault fault;
                const double q = floor_divide(left, right, fault);
                state.push_back(fault ? STATE_UNDEFINED : whole_state(q));
                break;
            }
        }
    }
}

namespace {

// One point of a program with a table of powers of x: the table comes from one chain of
// multiplications, as in bulk. Apart from eval, so that programs without one do not pay for
// the table's room.
[[gnu::noinline]] Evaluation eval_with_power_table(const Program& prog, double x, double* stack) {
    double powers[MAX_EXACT_EXPONENT];
    // Room for faults, without setting them all to none first: only a failed power's row is
    // written, and read.
    alignas(Fault) unsigned char fault_room[MAX_EXACT_EXPONENT * sizeof(Fault)];
    auto* const power_faults = reinterpret_cast<Fault*>(fault_room);
    const std::uint64_t faulted_rows =
        whole_power_table(&x, 1, prog.power_table, powers, power_faults, 1);
    Fault fault;
    const double* top =
        run<1>(prog, 0, prog.code.size(), &x, 1, stack, &fault, powers, power_faults, faulted_rows);
    if (fault) return {NaN, fault};
    return {*top, fault};
}

}  // namespace

Evaluation CurveFunction::eval(double x) const noexcept {
    // Bisections call this between calls into the GUI's libraries, which may have left the
    // vector state dirty.
    clear_upper_vector_state();
    const Program& prog = *program_;
    double small[32];
    std::vector<double> large;
    double* stack = small;
    if (prog.max_depth > 32) {
        large.resize(prog.max_depth);
        stack = large.data();
    }
    if (!prog.power_table.empty()) return eval_with_power_table(prog, x, stack);
    Fault fault;
    const double* top = run<1>(prog, 0, prog.code.size(), &x, 1, stack, &fault);
    if (fault) return {NaN, fault};
    return {*top, fault};
}

double CurveFunction::operator()(double x) const {
    const Evaluation r = eval(x);
    if (!r.ok()) throw EvaluationError::evaluation(r.fault);
    return r.value;
}

namespace {

// Evaluates blocks of points through the program and writes them out. Built twice: for any
// x86-64 CPU, and with AVX2, where the instruction loops work on four points at a time. Both
// do the same arithmetic to the bit: there is no fused multiply-add, and the math library's
// functions are the same.
[[gnu::always_inline]] inline void evaluate_blocks(const Program& prog, const double* xs,
                                                   std::size_t count, double* stack, double* table,
                                                   Fault* table_faults, Evaluation* out) {
    Fault faults[BLOCK];
    for (std::size_t start = 0; start < count; start += BLOCK) {
        const std::size_t n = std::min(BLOCK, count - start);
        for (std::size_t i = 0; i < n; ++i)
            faults[i] = Fault{};
        std::uint64_t faulted_rows = 0;
        if (!prog.power_table.empty()) {
            faulted_rows =
                whole_power_table(xs + start, n, prog.power_table, table, table_faults, BLOCK);
        }
        const double* top = run<0>(prog, 0, prog.code.size(), xs + start, n, stack, faults, table,
                                   table_faults, faulted_rows);
        if (!any_fault(faults, n)) {
            write_values(top, n, out + start);
            continue;
        }
        for (std::size_t i = 0; i < n; ++i) {
            out[start + i] = faults[i] ? Evaluation{NaN, faults[i]} : Evaluation{top[i], Fault{}};
        }
    }
}

__attribute__((target("avx2"))) void evaluate_blocks_avx2(const Program& prog, const double* xs,
                                                          std::size_t count, double* stack,
                                                          double* table, Fault* table_faults,
                                                          Evaluation* out) {
    evaluate_blocks(prog, xs, count, stack, table, table_faults, out);
}

void evaluate_blocks_plain(const Program& prog, const double* xs, std::size_t count, double* stack,
                           double* table, Fault* table_faults, Evaluation* out) {
    evaluate_blocks(prog, xs, count, stack, table, table_faults, out);
}

}  // namespace

void CurveFunction::eval_many(std::span<const double> xs,
                              std::span<Evaluation> out) const noexcept {
    const Program& prog = *program_;
    const std::size_t count = std::min(xs.size(), out.size());
    if (prog.has_jumps) {
        // Comparison chains skip their later operands point by point.
        for (std::size_t i = 0; i < count; ++i)
            out[i] = eval(xs[i]);
        return;
    }
    // Small stacks live on the call stack; bisections ask for a few points at a time.
    constexpr std::size_t SMALL_DEPTH = 8;
    alignas(64) double small[SMALL_DEPTH * BLOCK];
    std::vector<double> large;
    double* stack = small;
    if (prog.max_depth > SMALL_DEPTH) {
        large.resize(prog.max_depth * BLOCK);
        stack = large.data();
    }
    std::vector<double> table(prog.power_table.size() * BLOCK);
    std::vector<Fault> table_faults(table.size());
    // Nothing between the blocks calls into other libraries, so once is enough.
    clear_upper_vector_state();
    if (has_avx2()) {
        evaluate_blocks_avx2(prog, xs.data(), count, stack, table.data(), table_faults.data(),
                             out.data());
    } else {
        evaluate_blocks_plain(prog, xs.data(), count, stack, table.data(), table_faults.data(),
                              out.data());
    }
}

}  // namespace quadrix
