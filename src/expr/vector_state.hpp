// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace quadrix {

/// Marks the upper halves of the vector registers as clean (VZEROUPPER) on an x86 CPU with
/// AVX; does nothing on any other CPU. No value changes: code built for the baseline
/// instruction set keeps nothing in those halves.
///
/// Call it where numeric work begins. Some libraries return from 256-bit code without clearing
/// the upper state: Qt 6.4's qHash does on CPUs with VAES and AVX-512, because its 256-bit
/// helpers take __m256i arguments and the compiler emits no VZEROUPPER in such functions. While
/// the state stays dirty, every switch between our SSE code and the math library's AVX code
/// (exp, sin, cos and others, chosen at run time on CPUs with FMA) is penalised: an exp that
/// costs 5 ns costs 140 ns, and a Calculate takes five times as long.
inline void clear_upper_vector_state() noexcept {
#if defined(__x86_64__) || defined(__i386__)
#if defined(__AVX__)
    // The compiler knows what this intrinsic clobbers, so no live 256-bit value is lost.
    __builtin_ia32_vzeroupper();
#else
    // Without AVX the instruction would fault. The check is one load and test of a bit the
    // runtime set at start-up (only when the operating system saves the AVX state).
    if (__builtin_cpu_supports("avx")) asm volatile("vzeroupper");
#endif
#endif
}

/// Whether the CPU runs AVX2 code, for the evaluators' loops built for it alongside the
/// baseline ones. Asks the CPU once.
inline bool has_avx2() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
#else
    return false;
#endif
}

}  // namespace quadrix
