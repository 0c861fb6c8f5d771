// SPDX-License-Identifier: GPL-3.0-or-later

// The block evaluator of taylor_machine.hpp built for AVX2, where an operation on four lanes is
// one instruction instead of two. The arithmetic is the same to the bit: no fused multiply-add.
#define QUADRIX_TAYLOR_AVX2
#include "expr/taylor_machine.hpp"

namespace quadrix {

__attribute__((target("avx2"))) void taylor_blocks_avx2(const Program& program, const double* xs,
                                                        const Evaluation* values, std::size_t count,
                                                        TaylorEvaluation* out) {
    taylor_blocks(program, xs, values, count, out);
}

}  // namespace quadrix
