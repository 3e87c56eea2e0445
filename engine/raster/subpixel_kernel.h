// The vector body of DrawScaledSubpixel's rows, written once over a Vec wrapper of simd_vec.h
// and instantiated by one source file per instruction set. Every lane gives the pixel-by-pixel
// sampler's integers by one rule: its three cases are all the four-weight mix in 1/1024, the
// two-pixel ones with their weights times 4 (the same result after a shift by 10 instead of 8)
// and the unmixed pixel with a weight of 1024. Channels are mixed in 32-bit lanes, pairs of
// 16-bit channels times pairs of 16-bit weights.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/raster/simd_vec.h"
#include "engine/raster/subpixel_rows.h"

#if defined(QL_SIMD_X86)

namespace ql {
namespace {

template <class Vec>
struct SubpixelKernel {
    using V = typename Vec::V;
    static constexpr int L = Vec::kLanes;

    // The weight pairs of each lane's pixel: top row (w00 | w10 << 16), bottom (w01 | w11 << 16).
    struct Weights {
        V top, bottom;
    };

    QL_VEC_INLINE static Weights MixWeights(V fx, uint32_t fy) {
        V w00, w10, w01, w11;
        if (fy == 0) {
            const V four = Vec::template ShiftLeft32<2>(fx);
            w00 = Vec::Sub32(Vec::Set(1024), four);
            w10 = four;
            w01 = w11 = Vec::Zero();
        } else {
            const V y = Vec::Set(fy);
            const V base = Vec::Set(256);
            // A column without fraction mixes its pixel with the one below only.
            const V vertical = Vec::Equal32(fx, Vec::Zero());
            w00 = Vec::Select(vertical, Vec::Set(1024 - 4 * fy),
                              Vec::Sub32(Vec::Sub32(Vec::Set(512), fx), y));
            w10 = Vec::AndNot(vertical, Vec::Sub32(Vec::Add32(base, fx), y));
            w01 = Vec::Select(vertical, Vec::Set(4 * fy), Vec::Add32(Vec::Sub32(base, fx), y));
            w11 = Vec::AndNot(vertical, Vec::Add32(fx, y));
        }
        return {Vec::Or(w00, Vec::template ShiftLeft32<16>(w10)),
                Vec::Or(w01, Vec::template ShiftLeft32<16>(w11))};
    }

    // One pixel's channels from its top and bottom channel pairs.
    template <int k>
    QL_VEC_INLINE static V MixOne(V top, V bottom, const Weights& w) {
        const V sum = Vec::Add32(Vec::MulAddPairs16(top, Vec::template Lane<k>(w.top)),
                                 Vec::MulAddPairs16(bottom, Vec::template Lane<k>(w.bottom)));
        return Vec::template ShiftRight32<10>(sum);
    }

    // The samples of L entries from i on; kPairs when every one has its neighbour beside it.
    template <bool kPairs>
    QL_VEC_INLINE static V Samples(const SubpixelRow& row, const SubpixelColumns& cols, int32_t i) {
        V topLow, topHigh, bottomLow, bottomHigh;
        if constexpr (kPairs) {
            Vec::InterleavedPairs(row.row0, cols.xi + i, &topLow, &topHigh);
            Vec::InterleavedPairs(row.row1, cols.xi + i, &bottomLow, &bottomHigh);
        } else {
            Vec::InterleaveBytes(Vec::Gather(row.row0, cols.xi + i),
                                 Vec::Gather(row.row0, cols.xn + i), &topLow, &topHigh);
            Vec::InterleaveBytes(Vec::Gather(row.row1, cols.xi + i),
                                 Vec::Gather(row.row1, cols.xn + i), &bottomLow, &bottomHigh);
        }
        const Weights w =
            MixWeights(Vec::Load(reinterpret_cast<const uint32_t*>(cols.fx + i)), row.fy);
        return Vec::PackPixels(
            MixOne<0>(Vec::WidenLowBytes(topLow), Vec::WidenLowBytes(bottomLow), w),
            MixOne<1>(Vec::WidenHighBytes(topLow), Vec::WidenHighBytes(bottomLow), w),
            MixOne<2>(Vec::WidenLowBytes(topHigh), Vec::WidenLowBytes(bottomHigh), w),
            MixOne<3>(Vec::WidenHighBytes(topHigh), Vec::WidenHighBytes(bottomHigh), w));
    }

    // `value` stored at out + i except in the lanes where `keep` is set.
    QL_VEC_INLINE static void StoreUnless(Pixel* out, int32_t i, V keep, V value) {
        Vec::Store(out + i, Vec::Select(keep, Vec::Load(out + i), value));
    }

    template <bool kPairs>
    QL_VEC_INLINE static void InteriorGroup(Pixel* out, const SubpixelRow& row,
                                            const SubpixelColumns& cols, int32_t i) {
        const V sample = Samples<kPairs>(row, cols, i);
        StoreUnless(out, i, Vec::Equal32(Vec::template ShiftRight32<24>(sample), Vec::Zero()),
                    sample);
    }

    // The alpha times `weight` is a 16-bit product (at most 255 × 256).
    template <bool kPairs>
    QL_VEC_INLINE static void EdgeGroup(Pixel* out, const SubpixelRow& row,
                                        const SubpixelColumns& cols, int32_t i, V weight) {
        const V sample = Samples<kPairs>(row, cols, i);
        const V alpha = Vec::template ShiftRight32<8>(
            Vec::Mul16(Vec::template ShiftRight32<24>(sample), weight));
        const V weighed =
            Vec::Or(Vec::And(sample, Vec::Set(0x00FFFFFFu)), Vec::template ShiftLeft32<24>(alpha));
        StoreUnless(out, i, Vec::Equal32(alpha, Vec::Zero()), weighed);
    }

    // Entries [begin, end) in groups: a sample does not depend on the destination, so writing a
    // pixel twice gives what writing it once does, and the last group may overlap the one
    // before it. A run shorter than a group is left as it is; gives back where it stopped.
    template <bool kPairs>
    QL_VEC_INLINE static int32_t InteriorRun(Pixel* out, const SubpixelRow& row,
                                             const SubpixelColumns& cols, int32_t begin,
                                             int32_t end) {
        if (end - begin < L) return begin;
        for (int32_t i = begin; i + L <= end; i += L) InteriorGroup<kPairs>(out, row, cols, i);
        if ((end - begin) % L != 0) InteriorGroup<kPairs>(out, row, cols, end - L);
        return end;
    }

    template <bool kPairs>
    QL_VEC_INLINE static int32_t EdgeRun(Pixel* out, const SubpixelRow& row,
                                         const SubpixelColumns& cols, int32_t begin, int32_t end,
                                         V weight) {
        if (end - begin < L) return begin;
        for (int32_t i = begin; i + L <= end; i += L) EdgeGroup<kPairs>(out, row, cols, i, weight);
        if ((end - begin) % L != 0) EdgeGroup<kPairs>(out, row, cols, end - L, weight);
        return end;
    }

    // The entries whose neighbours lie beside them first, read in pairs; then the others (only
    // the last columns can stand on the source's last column), gathered one by one.
    static int32_t Interior(Pixel* out, const SubpixelRow& row, const SubpixelColumns& cols,
                            int32_t begin, int32_t end) {
        const int32_t paired = std::clamp(cols.pairCount, begin, end);
        begin = InteriorRun<true>(out, row, cols, begin, paired);
        return InteriorRun<false>(out, row, cols, begin, end);
    }

    static int32_t Edge(Pixel* out, const SubpixelRow& row, const SubpixelColumns& cols,
                        int32_t begin, int32_t end, uint32_t weight) {
        const V w = Vec::Set(weight);
        const int32_t paired = std::clamp(cols.pairCount, begin, end);
        begin = EdgeRun<true>(out, row, cols, begin, paired, w);
        return EdgeRun<false>(out, row, cols, begin, end, w);
    }
};

}  // namespace
}  // namespace ql

#endif
