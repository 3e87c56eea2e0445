// A width-generic wrapper over 32-bit-lane integer vectors, so that a kernel is written once and
// instantiated per instruction set: Vec128 (SSE2, four pixels) in any x86 build, Vec256 (AVX2,
// eight pixels) only in a source file compiled for AVX2. Include it only from such per-set
// source files; everything here has internal linkage, so no AVX2 code can stand in for the
// SSE2 form of an inline function elsewhere.
#pragma once

#include "engine/raster/simd.h"

#if defined(QL_SIMD_X86)
#include <immintrin.h>

// Kernel helpers taking and giving vectors are always inlined: a pair of SSE2 vectors that
// crossed a call would pass through memory.
#define QL_VEC_INLINE __attribute__((always_inline)) inline

#include <cstdint>
#include <cstring>

namespace ql {
namespace {

// What the alpha bytes of a vector's pixels are: all 0, all 255, or anything else.
enum AlphaKind { kAlphaClear = 0, kAlphaMixed = 1, kAlphaOpaque = 2 };

struct Vec128 {
    using V = __m128i;
    static constexpr int kLanes = 4;

    static V Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    static void Store(uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
    // The first n (0 … kLanes − 1) lanes from p, the others 0; and their store back.
    static V LoadFirst(const uint32_t* p, int n) {
        uint32_t lanes[kLanes] = {0, 0, 0, 0};
        std::memcpy(lanes, p, static_cast<size_t>(n) * 4);
        return Load(lanes);
    }
    static void StoreFirst(uint32_t* p, V v, int n) {
        uint32_t lanes[kLanes];
        Store(lanes, v);
        std::memcpy(p, lanes, static_cast<size_t>(n) * 4);
    }
    static V Set(uint32_t x) { return _mm_set1_epi32(static_cast<int>(x)); }
    static V Zero() { return _mm_setzero_si128(); }

    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }  // ~a & b
    static V Add32(V a, V b) { return _mm_add_epi32(a, b); }
    static V Sub32(V a, V b) { return _mm_sub_epi32(a, b); }
    static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V Mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
    template <int n>
    static V ShiftRight32(V a) { return _mm_srli_epi32(a, n); }
    template <int n>
    static V ShiftLeft32(V a) { return _mm_slli_epi32(a, n); }
    template <int n>
    static V ShiftRight16(V a) { return _mm_srli_epi16(a, n); }
    template <int n>
    static V ShiftLeft16(V a) { return _mm_slli_epi16(a, n); }
    static V Equal32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
    // Lanes of a where mask is all ones, of b where it is zero.
    static V Select(V mask, V a, V b) { return Or(And(mask, a), AndNot(mask, b)); }
    // 1 where a lane is 0, the lane itself otherwise, for lanes of 0 or more: subtracting the
    // all-ones mask of the zero lanes adds 1 to them alone.
    static V AtLeastOne(V a) { return _mm_sub_epi32(a, _mm_cmpeq_epi32(a, Zero())); }
    // a / b truncated, for 0 ≤ a < 2^24 and 1 ≤ b < 2^24: the float quotient is correctly
    // rounded, and a whole quotient or one at least 1/b below the next whole number survives it.
    static V DivideTrunc(V a, V b) {
        return _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(a), _mm_cvtepi32_ps(b)));
    }
    // Whether no bit of mask is set in a; whether every one is.
    static bool NoneOf(V a, V mask) {
        return _mm_movemask_epi8(_mm_cmpeq_epi32(And(a, mask), Zero())) == 0xFFFF;
    }
    static bool AllOf(V a, V mask) {
        return _mm_movemask_epi8(_mm_cmpeq_epi32(And(a, mask), mask)) == 0xFFFF;
    }

    // The low 32 bits of each lane's product (signed or not, they are the same bits); one
    // instruction where SSE4.1 is there (files compiled for AVX2), two 64-bit products otherwise.
    static V Mul32(V a, V b) {
#if defined(__SSE4_1__)
        return _mm_mullo_epi32(a, b);
#else
        const V even = _mm_mul_epu32(a, b);
        const V odd = _mm_mul_epu32(_mm_srli_si128(a, 4), _mm_srli_si128(b, 4));
        return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                  _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
#endif
    }
    // Signed 32-bit comparisons and shifts.
    static V MaxSigned32(V a, V b) { return Select(_mm_cmpgt_epi32(a, b), a, b); }
    static V MinSigned32(V a, V b) { return Select(_mm_cmpgt_epi32(a, b), b, a); }
    template <int n>
    static V ShiftRightSigned32(V a) { return _mm_srai_epi32(a, n); }
    // The four lanes, each 0 … 255, as the four bytes of one 32-bit value (lane 0 lowest).
    static uint32_t PackBytes(V a) {
        const V words = _mm_packs_epi32(a, a);
        return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    }
};

// Two SSE2 vectors taken as one of eight lanes: the blend rows test and branch once per eight
// pixels, as the AVX2 form does, and the two halves' arithmetic runs side by side.
struct Vec128x2 {
    struct V {
        __m128i lo, hi;
    };
    using H = Vec128;
    static constexpr int kLanes = 8;

    static V Load(const uint32_t* p) { return {H::Load(p), H::Load(p + 4)}; }
    static void Store(uint32_t* p, V v) {
        H::Store(p, v.lo);
        H::Store(p + 4, v.hi);
    }
    static V LoadFirst(const uint32_t* p, int n) {
        uint32_t lanes[kLanes] = {0, 0, 0, 0, 0, 0, 0, 0};
        std::memcpy(lanes, p, static_cast<size_t>(n) * 4);
        return Load(lanes);
    }
    static void StoreFirst(uint32_t* p, V v, int n) {
        uint32_t lanes[kLanes];
        Store(lanes, v);
        std::memcpy(p, lanes, static_cast<size_t>(n) * 4);
    }
    static V Set(uint32_t x) { return {H::Set(x), H::Set(x)}; }
    static V Zero() { return {H::Zero(), H::Zero()}; }

    static V And(V a, V b) { return {H::And(a.lo, b.lo), H::And(a.hi, b.hi)}; }
    static V Or(V a, V b) { return {H::Or(a.lo, b.lo), H::Or(a.hi, b.hi)}; }
    static V AndNot(V a, V b) { return {H::AndNot(a.lo, b.lo), H::AndNot(a.hi, b.hi)}; }
    static V Add32(V a, V b) { return {H::Add32(a.lo, b.lo), H::Add32(a.hi, b.hi)}; }
    static V Sub32(V a, V b) { return {H::Sub32(a.lo, b.lo), H::Sub32(a.hi, b.hi)}; }
    static V Add16(V a, V b) { return {H::Add16(a.lo, b.lo), H::Add16(a.hi, b.hi)}; }
    static V Sub16(V a, V b) { return {H::Sub16(a.lo, b.lo), H::Sub16(a.hi, b.hi)}; }
    static V Mul16(V a, V b) { return {H::Mul16(a.lo, b.lo), H::Mul16(a.hi, b.hi)}; }
    template <int n>
    static V ShiftRight32(V a) { return {H::ShiftRight32<n>(a.lo), H::ShiftRight32<n>(a.hi)}; }
    template <int n>
    static V ShiftLeft32(V a) { return {H::ShiftLeft32<n>(a.lo), H::ShiftLeft32<n>(a.hi)}; }
    template <int n>
    static V ShiftRight16(V a) { return {H::ShiftRight16<n>(a.lo), H::ShiftRight16<n>(a.hi)}; }
    template <int n>
    static V ShiftLeft16(V a) { return {H::ShiftLeft16<n>(a.lo), H::ShiftLeft16<n>(a.hi)}; }
    static V Equal32(V a, V b) { return {H::Equal32(a.lo, b.lo), H::Equal32(a.hi, b.hi)}; }
    static V Select(V mask, V a, V b) {
        return {H::Select(mask.lo, a.lo, b.lo), H::Select(mask.hi, a.hi, b.hi)};
    }
    static V AtLeastOne(V a) { return {H::AtLeastOne(a.lo), H::AtLeastOne(a.hi)}; }
    static V DivideTrunc(V a, V b) {
        return {H::DivideTrunc(a.lo, b.lo), H::DivideTrunc(a.hi, b.hi)};
    }
    // One test of both halves.
    static bool NoneOf(V a, V mask) {
        return H::NoneOf(H::Or(H::And(a.lo, mask.lo), H::And(a.hi, mask.hi)), H::Set(~0u));
    }
    static bool AllOf(V a, V mask) {
        const __m128i both = H::And(H::Equal32(H::And(a.lo, mask.lo), mask.lo),
                                    H::Equal32(H::And(a.hi, mask.hi), mask.hi));
        return _mm_movemask_epi8(both) == 0xFFFF;
    }
    // The eight alphas as words of one vector answer both questions: the shifts are the ones
    // the blend arithmetic makes anyway, so only the pack and the compares are extra.
    static AlphaKind Alphas(V a) {
        const __m128i alphas = _mm_packs_epi32(_mm_srli_epi32(a.lo, 24), _mm_srli_epi32(a.hi, 24));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(alphas, _mm_setzero_si128())) == 0xFFFF) {
            return kAlphaClear;
        }
        const __m128i opaque = _mm_cmpeq_epi16(alphas, _mm_set1_epi16(255));
        return _mm_movemask_epi8(opaque) == 0xFFFF ? kAlphaOpaque : kAlphaMixed;
    }
};

#if defined(__AVX2__)
struct Vec256 {
    using V = __m256i;
    static constexpr int kLanes = 8;

    static V Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    static void Store(uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
    static V FirstLanes(int n) {
        return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    // Masked moves: lanes past n are neither read nor written.
    static V LoadFirst(const uint32_t* p, int n) {
        return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), FirstLanes(n));
    }
    static void StoreFirst(uint32_t* p, V v, int n) {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(p), FirstLanes(n), v);
    }
    static V Set(uint32_t x) { return _mm256_set1_epi32(static_cast<int>(x)); }
    static V Zero() { return _mm256_setzero_si256(); }

    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
    static V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
    static V Sub32(V a, V b) { return _mm256_sub_epi32(a, b); }
    static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V Mul16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    template <int n>
    static V ShiftRight32(V a) { return _mm256_srli_epi32(a, n); }
    template <int n>
    static V ShiftLeft32(V a) { return _mm256_slli_epi32(a, n); }
    template <int n>
    static V ShiftRight16(V a) { return _mm256_srli_epi16(a, n); }
    template <int n>
    static V ShiftLeft16(V a) { return _mm256_slli_epi16(a, n); }
    static V Equal32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
    static V Select(V mask, V a, V b) { return _mm256_blendv_epi8(b, a, mask); }
    static V AtLeastOne(V a) { return _mm256_max_epi32(a, Set(1)); }
    static V DivideTrunc(V a, V b) {
        return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(a), _mm256_cvtepi32_ps(b)));
    }
    static bool NoneOf(V a, V mask) { return _mm256_testz_si256(a, mask) != 0; }
    static bool AllOf(V a, V mask) { return _mm256_testc_si256(a, mask) != 0; }
    static AlphaKind Alphas(V a) {
        const V mask = Set(0xFF000000u);
        if (NoneOf(a, mask)) return kAlphaClear;
        return AllOf(a, mask) ? kAlphaOpaque : kAlphaMixed;
    }
};
#endif

}  // namespace
}  // namespace ql

#endif
