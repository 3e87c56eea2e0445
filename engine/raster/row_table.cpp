#include "engine/raster/row_table.h"

#include <algorithm>

#include "engine/raster/blend_rule.h"
#include "engine/raster/blend_simd.h"
#include "engine/raster/brightness_simd.h"
#include "engine/raster/premultiply.h"
#include "engine/raster/premultiply_over.h"
#include "engine/raster/resample_simd.h"

namespace ql {
namespace {

// Zero pixels done leaves the whole row to the caller's own loop.
int32_t BrightenRowNone(const Pixel*, Pixel*, int32_t, int32_t) {
    return 0;
}

// Writes nothing and gives back begin unchanged: no column was handled.
int32_t SubpixelInteriorNone(Pixel*, const SubpixelRow&, const SubpixelColumns&, int32_t begin,
                             int32_t) {
    return begin;
}

int32_t SubpixelEdgeNone(Pixel*, const SubpixelRow&, const SubpixelColumns&, int32_t begin, int32_t,
                         uint32_t) {
    return begin;
}

RasterRowTable ScalarTable() {
    // Filled by position, so the entries must follow the field order of RasterRowTable.
    return {SimdLevel::Scalar,     BlendRowsScalar,
            BlendRowsOntoScalar,   BlendRowsOntoBackgroundScalar,
            PremultiplyRowScalar,  BrightenRowNone,
            SubpixelInteriorNone,  SubpixelEdgeNone,
            NearestRowScalar,      KernelRowPixelsScalar,
            KernelColumnSumsScalar, PremultiplyOverRowScalar};
}

RasterRowTable Sse2Table() {
    return {SimdLevel::Sse2,    BlendRowsSse2,       BlendRowsOntoSse2,    BlendRowsOntoClearSse2,
            PremultiplyRowSse2, BrightenRowSse2,     SubpixelInteriorSse2, SubpixelEdgeSse2,
            NearestRowSse2,     KernelRowPixelsSse2, KernelColumnSumsSse2,
            PremultiplyOverRowSse2};
}

// The wider forms where AVX2 has them; the rest stay SSE2.
RasterRowTable Avx2Table() {
    RasterRowTable table = Sse2Table();
    // Without this the copied table would still report Sse2.
    table.level = SimdLevel::Avx2;
    table.blendRows = BlendRowsAvx2;
    table.blendRowsOnto = BlendRowsOntoAvx2;
    table.blendRowsOntoClear = BlendRowsOntoClearAvx2;
    table.premultiplyRow = PremultiplyRowAvx2;
    table.subpixelInterior = SubpixelInteriorAvx2;
    table.subpixelEdge = SubpixelEdgeAvx2;
    table.kernelRowPixels = KernelRowPixelsAvx2;
    table.premultiplyOverRow = PremultiplyOverRowAvx2;
    return table;
}

}  // namespace

const RasterRowTable& RasterRowsAt(SimdLevel level) {
    // Indexed by SimdLevel's values, so the order must stay Scalar, Sse2, Avx2. Building a table
    // only stores addresses, so no AVX2 row runs here.
    static const RasterRowTable tables[] = {ScalarTable(), Sse2Table(), Avx2Table()};
    // Avx2 asked of an SSE2 processor gives min(2, 1) = 1, the second table.
    const SimdLevel usable = std::min(level, SimdLevelOfProcessor());
    return tables[static_cast<int>(usable)];
}

const RasterRowTable& RasterRows() {
    static const RasterRowTable& active = RasterRowsAt(SimdLevelActive());
    return active;
}

}  // namespace ql
