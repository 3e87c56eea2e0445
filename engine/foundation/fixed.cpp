/*
 * Computes 16.16 products, conversions between integers, floats and fixed point, and sine, cosine
 * and tangent from whole-degree tables. A trigonometric call reduces its angle to one turn, folds
 * it into the first quadrant, interpolates between two table entries and restores the sign. The
 * float versions convert radians to tenths of a degree, take the same path and scale the result
 * back. Conversions from float go through one saturating helper.
 */
#include "engine/foundation/fixed.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace ql {

// Ten entries a line, so that entry k is easy to find.
// clang-format off
const uint16_t kSineTable[92] = {
    0, 1144, 2287, 3430, 4572, 5712, 6850, 7987, 9121, 10252,
    11380, 12505, 13626, 14742, 15855, 16962, 18064, 19161, 20252, 21336,
    22415, 23486, 24550, 25607, 26656, 27697, 28729, 29753, 30767, 31772,
    32768, 33754, 34729, 35693, 36647, 37590, 38521, 39441, 40348, 41243,
    42126, 42995, 43852, 44695, 45525, 46341, 47143, 47930, 48703, 49461,
    50203, 50931, 51643, 52339, 53020, 53684, 54332, 54963, 55578, 56175,
    56756, 57319, 57865, 58393, 58903, 59396, 59870, 60326, 60764, 61183,
    61584, 61966, 62328, 62672, 62997, 63303, 63589, 63856, 64104, 64332,
    64540, 64729, 64898, 65048, 65177, 65287, 65376, 65446, 65496, 65526,
    65535, 0
};

const uint16_t kTangentTable[91] = {
    0, 17, 35, 53, 71, 89, 107, 125, 143, 162,
    180, 199, 217, 236, 255, 274, 293, 313, 332, 352,
    372, 393, 413, 434, 455, 477, 499, 521, 544, 567,
    591, 615, 639, 664, 690, 717, 743, 771, 800, 829,
    859, 890, 922, 954, 988, 1024, 1060, 1098, 1137, 1177,
    1220, 1264, 1310, 1358, 1409, 1462, 1518, 1576, 1638, 1704,
    1773, 1847, 1925, 2009, 2099, 2195, 2299, 2412, 2534, 2667,
    2813, 2973, 3151, 3349, 3571, 3821, 4107, 4435, 4817, 5268,
    5807, 6465, 7286, 8339, 9742, 11704, 14643, 19539, 29323, 58664,
    65535
};
// clang-format on

namespace {

constexpr int32_t kFullTurn = 3600;
constexpr int32_t kRightAngle = 900;

// Float to integer with truncation toward zero; out-of-range values saturate, NaN gives 0.
int32_t TruncateToInt(double v) {
    // These tests must precede the cast, because converting NaN or an out-of-range double to an
    // integer is undefined.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

int32_t ReduceAngle(int64_t a) {
    // The remainder keeps the sign of the dividend, so a turn is added before the second one: -100
    // gives 3500.
    return static_cast<int32_t>(((a % kFullTurn) + kFullTurn) % kFullTurn);
}

// Entry q of a table plus r tenths of the way to entry q + 1.
int32_t Interpolate(const uint16_t* table, int32_t a) {
    // For 35, q is 3 and r is 5: 3430 + (4572 - 3430) * 5 / 10 = 4001. Callers handle 900
    // themselves, so q + 1 stays within both tables.
    const int32_t q = a / 10, r = a % 10;
    int32_t v = table[q];
    if (r != 0) v += ((table[q + 1] - table[q]) * r) / 10;
    return v;
}

// Expects 0 to 3599. 2100 lies in the third quadrant, folds to 300 and gives -32768. The right
// angle bypasses the table, whose entry is 65535, to return exactly one.
Fixed SineOfReduced(int32_t a) {
    bool negative = false;
    if (a > 2700) {
        a = kFullTurn - a;
        negative = true;
    } else if (a > 1800) {
        a -= 1800;
        negative = true;
    } else if (a > kRightAngle) {
        a = 1800 - a;
    }
    const int32_t v = a == kRightAngle ? kFixedOne : Interpolate(kSineTable, a);
    return negative ? -v : v;
}

float FromFixedTrig(Fixed v) {
    // 65537 / 2^32: slightly more than 1/65536, so the table's 65535 comes out as 1.0.
    const uint32_t bits = 0x37800080;
    float scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return static_cast<float>(v) * scale;
}

int32_t RadiansToTenths(float x) {
    // Multiplies by 1800/π and drops the fraction: 1.0 radian becomes 572.
    return TruncateToInt(static_cast<double>(x) * 1800.0 * 0.31830988148145367);
}

}  // namespace

Fixed FixMul(Fixed a, Fixed b) {
    // The exact truncated magnitude (|a| × |b|) >> 16; for magnitudes up to 46340 this is the
    // 31-bit product, above it what the 16-bit split computes. Products a Fixed cannot hold
    // saturate.
    const bool negative = (a < 0) != (b < 0);
    // Widening first lets the magnitude of the lowest Fixed, 2^31, be represented. Shifting
    // magnitudes rather than signed values truncates toward zero: -1 times 0x8000 gives 0, not -1.
    const uint64_t ma = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(a)));
    const uint64_t mb = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(b)));
    const uint64_t p = (ma * mb) >> 16;
    if (negative) {
        if (p >= 0x80000000u) return std::numeric_limits<Fixed>::min();
        return -static_cast<Fixed>(p);
    }
    if (p > 0x7FFFFFFFu) return std::numeric_limits<Fixed>::max();
    return static_cast<Fixed>(p);
}

Fixed IntToFix(int32_t n) {
    // Shifting as unsigned keeps negative numbers well defined. The upper 16 bits are lost, so n
    // must lie in -32768 to 32767 to survive.
    return static_cast<Fixed>(static_cast<uint32_t>(n) << 16);
}

int32_t FixRound(Fixed v) {
    // Adding just under a half sends 0x8000 to 0 and 0x8001 to 1; the 64-bit sum cannot overflow
    // near the top of the range.
    return static_cast<int32_t>((static_cast<int64_t>(v) + 0x7FFF) >> 16);
}

int32_t RoundF(float x) {
    // Halves go away from zero, unlike FixRound: 2.5 gives 3 and -2.5 gives -3. NaN fails both
    // comparisons and gives 0.
    if (x > 0) return TruncateToInt(static_cast<double>(x) + 0.5);
    if (x < 0) return TruncateToInt(static_cast<double>(x) - 0.5);
    return 0;
}

int32_t FloorF(float x) {
    if (x > 0) return TruncateToInt(x);
    // Truncation alone would round negatives up. The offset takes -1.25 to -2.2499, hence -2,
    // while a whole -2.0 stays -2.
    if (x < 0) return TruncateToInt(static_cast<double>(x) - 0.9999);
    return 0;
}

int32_t CeilF(float x) {
    if (x > 0) return TruncateToInt(static_cast<double>(x) + 0.9999);
    if (x < 0) return TruncateToInt(x);
    return 0;
}

uint32_t PackPoint(int32_t x, int32_t y) {
    // Narrowing to 16 bits first keeps the sign bits of a negative x out of y: (-1, 2) packs to
    // 0x0002FFFF.
    return static_cast<uint32_t>(static_cast<uint16_t>(x)) |
           static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16;
}

Fixed FixSin(int32_t tenths) {
    if (tenths == 0) return 0;
    return SineOfReduced(ReduceAngle(tenths));
}

Fixed FixCos(int32_t tenths) {
    if (tenths == 0) return 65535;
    // Cosine is sine a quarter turn ahead; the sum is 64-bit so that angles near the int32_t limit
    // do not overflow.
    const int32_t a = ReduceAngle(static_cast<int64_t>(tenths) + kRightAngle);
    return a == 0 ? 0 : SineOfReduced(a);
}

Fixed FixTan(int32_t tenths) {
    if (tenths == 0) return 0;
    int32_t a = ReduceAngle(tenths);
    bool negative = false;
    if (a > 2700) {
        a = kFullTurn - a;
        negative = true;
    } else if (a > 1800) {
        // Tangent is positive in the third quadrant, so the sign flips in the second and fourth
        // alone.
        a -= 1800;
    } else if (a > kRightAngle) {
        a = 1800 - a;
        negative = true;
    }
    if (a == kRightAngle) return std::numeric_limits<Fixed>::max();
    if (a == 450) return negative ? -kFixedOne : kFixedOne;
    // The table holds 1/1024 units; 64 brings them to 1/65536.
    const int32_t v = Interpolate(kTangentTable, a) * 64;
    return negative ? -v : v;
}

float SinF(float radians) {
    return FromFixedTrig(FixSin(RadiansToTenths(radians)));
}

float CosF(float radians) {
    return FromFixedTrig(FixCos(RadiansToTenths(radians)));
}

}  // namespace ql
