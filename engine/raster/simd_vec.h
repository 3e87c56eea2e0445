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
    // The high 16 bits of each unsigned 16-bit product.
    static V MulHigh16(V a, V b) { return _mm_mulhi_epu16(a, b); }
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

    // Pixel sampling. Two pictures' pixels are interleaved byte by byte, channel beside channel,
    // two pixels to a vector: `low` holds pixels 0 and 1, `high` pixels 2 and 3 (in each 128-bit
    // half, for wider vectors). Widening a vector's low or high eight bytes to 16-bit words gives
    // one pixel's channel pairs, which MulAddPairs16 weighs with a pair of 16-bit weights per
    // 32-bit lane; Lane<k> spreads lane k of each half over that half.
    static V Gather(const uint32_t* base, const int32_t* index) {
        return _mm_set_epi32(static_cast<int>(base[index[3]]), static_cast<int>(base[index[2]]),
                             static_cast<int>(base[index[1]]), static_cast<int>(base[index[0]]));
    }
    static void InterleaveBytes(V a, V b, V* low, V* high) {
        *low = _mm_unpacklo_epi8(a, b);
        *high = _mm_unpackhi_epi8(a, b);
    }
    // Pixel index[k] and the one after it, for each lane k: one 64-bit load a pair.
    static void InterleavedPairs(const uint32_t* base, const int32_t* index, V* low, V* high) {
        const __m128 first = _mm_castsi128_ps(PairOf(base, index[0], index[1]));
        const __m128 second = _mm_castsi128_ps(PairOf(base, index[2], index[3]));
        InterleaveBytes(_mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0))),
                        _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1))),
                        low, high);
    }
    static V PairOf(const uint32_t* base, int32_t a, int32_t b) {
        long long first, second;
        std::memcpy(&first, base + a, sizeof first);
        std::memcpy(&second, base + b, sizeof second);
        return _mm_set_epi64x(second, first);
    }
    static V WidenLowBytes(V a) { return _mm_unpacklo_epi8(a, Zero()); }
    static V WidenHighBytes(V a) { return _mm_unpackhi_epi8(a, Zero()); }
    static V MulAddPairs16(V a, V b) { return _mm_madd_epi16(a, b); }
    template <int k>
    static V Lane(V a) { return _mm_shuffle_epi32(a, k * 0x55); }
    // Four vectors of one pixel's channels each (0 … 255 in 32-bit lanes) as four pixels, in
    // each 128-bit half.
    static V PackPixels(V p0, V p1, V p2, V p3) {
        return _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
    }
};

// One SSE2 vector of four pixels with the small per-pixel values of Vec128x2 in 32-bit lanes
// (their high halves zero): the half of an eight-pixel group that the blend rows work out
// alone when the other half needs no arithmetic.
struct Vec128Half : Vec128 {
    using N = __m128i;
    static N Alphas16(V a) { return _mm_srli_epi32(a, 24); }
    static N NSet(uint16_t x) { return Set(x); }
    static N NZero() { return Zero(); }
    static N NAdd(N a, N b) { return _mm_add_epi32(a, b); }
    static N NSub(N a, N b) { return _mm_sub_epi32(a, b); }
    static N NMul(N a, N b) { return _mm_mullo_epi16(a, b); }  // the low 16 bits, high half 0
    template <int n>
    static N NShiftRight(N a) { return _mm_srli_epi32(a, n); }
    template <int n>
    static N NShiftLeft(N a) { return _mm_slli_epi32(a, n); }  // the result within 16 bits
    static N NEqual(N a, N b) { return _mm_cmpeq_epi32(a, b); }
    static N NGreater(N a, N b) { return _mm_cmpgt_epi32(a, b); }
    // The word maximum serves: the high halves are 0 and the values below 2^15.
    static N NMax(N a, N b) { return _mm_max_epi16(a, b); }
    static N NAndNot(N a, N b) { return _mm_andnot_si128(a, b); }
    static N NSelect(N mask, N a, N b) { return Select(mask, a, b); }
    static bool NAny(N mask) { return _mm_movemask_epi8(mask) != 0; }
    static N ShareDivide(N k, N q) { return DivideTrunc(_mm_slli_epi32(k, 8), q); }
    static V Pair(N low, N high) { return _mm_or_si128(low, _mm_slli_epi32(high, 16)); }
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
    // Moved in pieces of two and one pixels rather than through memory: a row's last group
    // would otherwise pay a call to memcpy and a store-forwarding stall each way.
    static V LoadFirst(const uint32_t* p, int n) {
        if (n >= 4) return {H::Load(p), LoadFew(p + 4, n - 4)};
        return {LoadFew(p, n), H::Zero()};
    }
    static void StoreFirst(uint32_t* p, V v, int n) {
        if (n >= 4) {
            H::Store(p, v.lo);
            StoreFew(p + 4, v.hi, n - 4);
        } else {
            StoreFew(p, v.lo, n);
        }
    }
    // The first n (0 … 3) lanes of one vector, the others 0; and their store back.
    static __m128i LoadFew(const uint32_t* p, int n) {
        __m128i v = _mm_setzero_si128();
        if (n & 1) v = _mm_cvtsi32_si128(static_cast<int>(p[n - 1]));
        if (n & 2) v = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), v);
        return v;
    }
    static void StoreFew(uint32_t* p, __m128i v, int n) {
        if (n & 2) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
            v = _mm_unpackhi_epi64(v, v);
            p += 2;
        }
        if (n & 1) *p = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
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

    // One small value per pixel (0 … 65535; signed comparisons want 0 … 32767) in a 16-bit
    // word, all eight pixels in one vector: the per-pixel alpha arithmetic of the blend rows
    // (coverage, divisor, share) costs one instruction for eight pixels instead of two.
    using N = __m128i;
    // The eight alpha bytes, pixels in order.
    static N Alphas16(V a) {
        return _mm_packs_epi32(_mm_srli_epi32(a.lo, 24), _mm_srli_epi32(a.hi, 24));
    }
    static N NSet(uint16_t x) { return _mm_set1_epi16(static_cast<short>(x)); }
    static N NZero() { return _mm_setzero_si128(); }
    static N NAdd(N a, N b) { return _mm_add_epi16(a, b); }
    static N NSub(N a, N b) { return _mm_sub_epi16(a, b); }
    static N NMul(N a, N b) { return _mm_mullo_epi16(a, b); }  // the low 16 bits
    template <int n>
    static N NShiftRight(N a) { return _mm_srli_epi16(a, n); }
    template <int n>
    static N NShiftLeft(N a) { return _mm_slli_epi16(a, n); }
    static N NEqual(N a, N b) { return _mm_cmpeq_epi16(a, b); }
    static N NGreater(N a, N b) { return _mm_cmpgt_epi16(a, b); }
    static N NMax(N a, N b) { return _mm_max_epi16(a, b); }
    static N NAndNot(N a, N b) { return _mm_andnot_si128(a, b); }  // ~a & b
    static N NSelect(N mask, N a, N b) { return H::Select(mask, a, b); }
    static bool NAny(N mask) { return _mm_movemask_epi8(mask) != 0; }
    // The eight alphas (each 0 … 255) as the bytes of one general register, pixel 0 lowest.
    static uint64_t AlphaBytes(N alphas) {
        const __m128i bytes = _mm_packus_epi16(alphas, alphas);
#if defined(__x86_64__)
        return static_cast<uint64_t>(_mm_cvtsi128_si64(bytes));
#else
        return static_cast<uint32_t>(_mm_cvtsi128_si32(bytes)) |
               uint64_t{static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_epi64(bytes, 32)))} << 32;
#endif
    }
    // Whether alphas are all 0, all 255 or mixed: their eight bytes in one general register
    // answer both questions with a compare each.
    static AlphaKind KindOf(V, N alphas) { return KindOf(alphas); }
    static AlphaKind KindOf(N alphas) {
        const uint64_t bytes = AlphaBytes(alphas);
        if (bytes == 0) return kAlphaClear;
        return bytes == ~uint64_t{0} ? kAlphaOpaque : kAlphaMixed;
    }
    // floor(256 × k / q) for 0 ≤ k ≤ q ≤ 256, q ≥ 1. The words widen to 32-bit lanes as
    // 65536 k (exact in a float) and q; the float quotient x = 65536 k / q ≤ 65536 is
    // correctly rounded, so it is off by at most half an ulp, 2^-9 below 2^16, while a
    // quotient that is not whole lies at least 1/q ≥ 2^-8 below the next integer: truncation
    // gives floor(x), and floor(x) >> 8 is floor(x / 256).
    static N ShareDivide(N k, N q) {
        const __m128i zero = _mm_setzero_si128();
        const __m128 kLo = _mm_cvtepi32_ps(_mm_unpacklo_epi16(zero, k));
        const __m128 kHi = _mm_cvtepi32_ps(_mm_unpackhi_epi16(zero, k));
        const __m128 qLo = _mm_cvtepi32_ps(_mm_unpacklo_epi16(q, zero));
        const __m128 qHi = _mm_cvtepi32_ps(_mm_unpackhi_epi16(q, zero));
        const __m128i xLo = _mm_cvttps_epi32(_mm_div_ps(kLo, qLo));
        const __m128i xHi = _mm_cvttps_epi32(_mm_div_ps(kHi, qHi));
        return _mm_packs_epi32(_mm_srli_epi32(xLo, 8), _mm_srli_epi32(xHi, 8));
    }
    // Each pixel's lane as low | high << 16.
    static V Pair(N low, N high) {
        return {_mm_unpacklo_epi16(low, high), _mm_unpackhi_epi16(low, high)};
    }
    // The halves of a group: four pixels each, and their small values in Vec128Half's form.
    using Half = Vec128Half;
    static Half::V Low(V a) { return a.lo; }
    static Half::V High(V a) { return a.hi; }
    // The kinds of the halves' alphas, from the same bytes as KindOf.
    static void HalfKinds(N alphas, AlphaKind& low, AlphaKind& high) {
        const uint64_t bytes = AlphaBytes(alphas);
        auto kind = [](uint32_t four) {
            return four == 0 ? kAlphaClear : four == ~0u ? kAlphaOpaque : kAlphaMixed;
        };
        low = kind(static_cast<uint32_t>(bytes));
        high = kind(static_cast<uint32_t>(bytes >> 32));
    }
    static Half::N LowValues(N a) { return _mm_unpacklo_epi16(a, _mm_setzero_si128()); }
    static Half::N HighValues(N a) { return _mm_unpackhi_epi16(a, _mm_setzero_si128()); }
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
    static V MulHigh16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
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

    // One small value per pixel in a 32-bit lane (its high half zero), the same operations
    // as Vec128x2's words; 16-bit multiplies and shifts serve, as the high halves stay zero.
    using N = __m256i;
    static N Alphas16(V a) { return _mm256_srli_epi32(a, 24); }
    static N NSet(uint16_t x) { return Set(x); }
    static N NZero() { return Zero(); }
    static N NAdd(N a, N b) { return _mm256_add_epi32(a, b); }
    static N NSub(N a, N b) { return _mm256_sub_epi32(a, b); }
    // The low 16 bits of the product, high half zero.
    static N NMul(N a, N b) { return _mm256_mullo_epi16(a, b); }
    template <int n>
    static N NShiftRight(N a) { return _mm256_srli_epi32(a, n); }
    template <int n>
    static N NShiftLeft(N a) { return _mm256_slli_epi32(a, n); }  // the result within 16 bits
    static N NEqual(N a, N b) { return _mm256_cmpeq_epi32(a, b); }
    static N NGreater(N a, N b) { return _mm256_cmpgt_epi32(a, b); }
    static N NMax(N a, N b) { return _mm256_max_epi32(a, b); }
    static N NAndNot(N a, N b) { return _mm256_andnot_si256(a, b); }
    static N NSelect(N mask, N a, N b) { return Select(mask, a, b); }
    static bool NAny(N mask) { return !_mm256_testz_si256(mask, mask); }
    // From the pixels themselves: the tests need not wait for the shift.
    static AlphaKind KindOf(V pixels, N) { return Alphas(pixels); }
    // floor(256 × k / q) for 0 ≤ k ≤ q ≤ 256, q ≥ 1, as DivideTrunc.
    static N ShareDivide(N k, N q) { return DivideTrunc(_mm256_slli_epi32(k, 8), q); }
    // Each pixel's lane as low | high << 16; a mask given as both stays a mask.
    static V Pair(N low, N high) { return _mm256_or_si256(low, _mm256_slli_epi32(high, 16)); }
    // Pixel sampling as in Vec128: pixels 0, 1 | 4, 5 in `low` and 2, 3 | 6, 7 in `high`.
    static V Gather(const uint32_t* base, const int32_t* index) {
        return _mm256_setr_epi32(
            static_cast<int>(base[index[0]]), static_cast<int>(base[index[1]]),
            static_cast<int>(base[index[2]]), static_cast<int>(base[index[3]]),
            static_cast<int>(base[index[4]]), static_cast<int>(base[index[5]]),
            static_cast<int>(base[index[6]]), static_cast<int>(base[index[7]]));
    }
    static void InterleaveBytes(V a, V b, V* low, V* high) {
        *low = _mm256_unpacklo_epi8(a, b);
        *high = _mm256_unpackhi_epi8(a, b);
    }
    // Pairs loaded as 64-bit words where their pixels go (a, b low and c, d high) and their
    // bytes interleaved in place: cheaper than gathering single pixels.
    static void InterleavedPairs(const uint32_t* base, const int32_t* index, V* low, V* high) {
        *low = InterleavedFour(base, index[0], index[1], index[4], index[5]);
        *high = InterleavedFour(base, index[2], index[3], index[6], index[7]);
    }
    static V InterleavedFour(const uint32_t* base, int32_t a, int32_t b, int32_t c, int32_t d) {
        const auto pair = [base](int32_t x) {
            long long word;
            std::memcpy(&word, base + x, sizeof word);
            return word;
        };
        const V pairs = _mm256_set_epi64x(pair(d), pair(c), pair(b), pair(a));
        const V interleave =
            _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2,
                             6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
        return _mm256_shuffle_epi8(pairs, interleave);
    }
    static V WidenLowBytes(V a) { return _mm256_unpacklo_epi8(a, Zero()); }
    static V WidenHighBytes(V a) { return _mm256_unpackhi_epi8(a, Zero()); }
    static V MulAddPairs16(V a, V b) { return _mm256_madd_epi16(a, b); }
    template <int k>
    static V Lane(V a) { return _mm256_shuffle_epi32(a, k * 0x55); }
    static V PackPixels(V p0, V p1, V p2, V p3) {
        return _mm256_packus_epi16(_mm256_packs_epi32(p0, p1), _mm256_packs_epi32(p2, p3));
    }
};
#endif

}  // namespace
}  // namespace ql

#endif
