/*
 * Checks the 16.16 fixed-point helpers: sine and tangent tables, trigonometry in tenths of a
 * degree and in float radians, multiplication, rounding and point packing. Most groups pair
 * hand-worked values with a reference function, named Ref..., that restates the rule in wider
 * arithmetic and is compared with the engine over sweeps or seeded random input. The trigonometric
 * references read the engine's own tables, so the table tests come first and compare the entries
 * with the standard maths functions. A deliberate change of a rule has to be made in the reference
 * and in the worked values too.
 */
#include "engine/foundation/fixed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace ql {
namespace {

// As 16.16 values these are just under 32768.0 and exactly -32768.0, the two ends to which results
// saturate.
constexpr Fixed kMax = std::numeric_limits<Fixed>::max();
constexpr Fixed kMin = std::numeric_limits<Fixed>::min();

// ---- Tables ----

TEST(TrigTableTest, SineEntriesAreRoundedSinesWithTheTopEntryCapped) {
    for (int k = 0; k < 90; ++k) {
        const long expected = std::lround(std::sin(k * std::numbers::pi / 180.0) * 65536.0);
        EXPECT_EQ(kSineTable[k], expected) << k;
    }
    // sin 90° × 65536 is 65536, one more than a 16-bit entry can hold, so the entry stops at 65535
    // and the lookup has to treat 90° separately.
    EXPECT_EQ(kSineTable[90], 65535);
    // Lies past entry 90, the last one that interpolation reads.
    EXPECT_EQ(kSineTable[91], 0);
    const int worked[][2] = {{0, 0}, {1, 1144}, {30, 32768}, {45, 46341}, {89, 65526}};
    for (const auto& w : worked) EXPECT_EQ(kSineTable[w[0]], w[1]) << w[0];
}

// Entries are tangents × 1024, rounded down: 89° gives 58664. The tangent of 90° has no finite
// value, so entry 90 holds the 16-bit maximum and serves as the upper end when interpolating
// between 89° and 90°.
TEST(TrigTableTest, TangentEntriesAreTruncatedTangentsWith45Exact) {
    for (int k = 0; k < 90; ++k) {
        if (k == 45) continue;  // tan(45°) × 1024 computes just below 1024
        const double expected = std::floor(std::tan(k * std::numbers::pi / 180.0) * 1024.0);
        EXPECT_EQ(kTangentTable[k], expected) << k;
    }
    const int worked[][2] = {{1, 17},     {30, 591},   {45, 1024}, {60, 1773},
                             {88, 29323}, {89, 58664}, {90, 65535}};
    for (const auto& w : worked) EXPECT_EQ(kTangentTable[w[0]], w[1]) << w[0];
}

// ---- The angle rules restated ----

int32_t RefInterpolate(const uint16_t* table, int32_t a) {
    // The angle is in tenths of a degree from 0 to 900: q is the whole degree and r the tenths.
    // Sine of 895 takes q = 89 and r = 5, so 65526 + (65535 - 65526) × 5 / 10 = 65530, the
    // division dropping the half.
    const int32_t q = a / 10, r = a % 10;
    int32_t v = table[q];
    if (r != 0) v += ((table[q + 1] - table[q]) * r) / 10;
    return v;
}

// Brings an angle into 0 to 3599. The % operator keeps the sign of its left side, so -900 stays
// -900 and needs the added turn to become 2700. The 64-bit parameter lets RefCos add 900 to the
// largest 32-bit angle without wrapping.
int32_t RefReduce(int64_t a) {
    int64_t m = a % 3600;
    if (m < 0) m += 3600;
    return static_cast<int32_t>(m);
}

// Folds the angle into the first quarter turn and remembers the sign. The comparisons are strict,
// so the quarter points fall into the lower branch: 2700 becomes 2700 - 1800 = 900 with a minus
// sign, which gives -65536.
Fixed RefSin(int64_t angle) {
    if (angle == 0) return 0;
    int32_t a = RefReduce(angle);
    bool negative = false;
    if (a > 2700) {
        a = 3600 - a;
        negative = true;
    } else if (a > 1800) {
        a = a - 1800;
        negative = true;
    } else if (a > 900) {
        a = 1800 - a;
    }
    // Exactly 90° yields a full 65536 instead of the table's capped 65535, while 899 still
    // interpolates to 65534.
    const int32_t v = a == 900 ? 65536 : RefInterpolate(kSineTable, a);
    return negative ? -v : v;
}

Fixed RefCos(int64_t angle) {
    // Only the literal angle 0 gives 65535. A full turn of 3600 goes through RefSin as 4500,
    // reduces to 900 and gives 65536.
    return angle == 0 ? 65535 : RefSin(angle + 900);
}

// Folds like RefSin, but with the tangent's signs: negative in the second and fourth quarters.
Fixed RefTan(int64_t angle) {
    if (angle == 0) return 0;
    int32_t a = RefReduce(angle);
    bool negative = false;
    if (a > 2700) {
        a = 3600 - a;
        negative = true;
    } else if (a > 1800) {
        a = a - 1800;
    } else if (a > 900) {
        a = 1800 - a;
        negative = true;
    }
    // Returned without looking at the sign, so 900, 2700 and -900 all give the positive maximum.
    if (a == 900) return 0x7FFFFFFF;
    if (a == 450) return negative ? -65536 : 65536;
    // The table is scaled by 1024, and × 64 brings it to 65536 to the unit: 30° gives 591 × 64 =
    // 37824. Interpolation happens before the scaling, so 0.1° gives 17 × 1 / 10 = 1 and then 64.
    const int32_t v = RefInterpolate(kTangentTable, a) * 64;
    return negative ? -v : v;
}

TEST(FixTrigTest, WorkedValues) {
    struct Case {
        Fixed (*fn)(int32_t);
        int32_t angle;
        Fixed expected;
    };
    const Case cases[] = {
        {FixSin, 1, 114},
        {FixSin, 5, 572},
        {FixSin, 895, 65530},
        {FixSin, 900, 65536},
        {FixSin, 1800, 0},
        {FixSin, 2700, -65536},
        {FixSin, -900, -65536},
        {FixSin, 3599, -114},
        {FixSin, -3600, 0},
        {FixSin, 3600, 0},
        {FixSin, -1, -114},
        {FixCos, 0, 65535},
        {FixCos, 3600, 65536},
        {FixCos, 450, 46341},
        {FixCos, -900, 0},
        {FixCos, 1800, -65536},
        {FixTan, 1, 64},
        {FixTan, 300, 37824},
        {FixTan, 450, 65536},
        {FixTan, -450, -65536},
        {FixTan, 1350, -65536},
        {FixTan, 2250, 65536},
        {FixTan, 900, 0x7FFFFFFF},
        {FixTan, 2700, 0x7FFFFFFF},
        {FixTan, -900, 0x7FFFFFFF},
        {FixTan, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fn(c.angle), c.expected) << c.angle;
}

// Covers four turns each way in steps of a tenth of a degree, so each fold boundary is met from
// both sides and with negative angles.
TEST(FixTrigTest, EveryAngleOfSeveralTurnsInBothDirections) {
    for (int32_t a = -4 * 3600; a <= 4 * 3600; ++a) {
        ASSERT_EQ(FixSin(a), RefSin(a)) << a;
        ASSERT_EQ(FixCos(a), RefCos(a)) << a;
        ASSERT_EQ(FixTan(a), RefTan(a)) << a;
    }
}

TEST(FixTrigTest, ExtremeAnglesReduceWithoutOverflow) {
    // kMax - 899 is the smallest angle for which adding 900 leaves the 32-bit range.
    for (const int32_t a : {kMax, kMax - 899, kMin, kMin + 1, 2000000000, -2000000000}) {
        EXPECT_EQ(FixSin(a), RefSin(a)) << a;
        EXPECT_EQ(FixCos(a), RefCos(a)) << a;  // a + 900 taken without 32-bit overflow
        EXPECT_EQ(FixTan(a), RefTan(a)) << a;
    }
}

// ---- Float angles ----

float ScaleConstant() {
    // The float is given by its bits so that no decimal rounding creeps in. It equals 65537 /
    // 2^32, slightly more than 1 / 65536.
    const uint32_t bits = 0x37800080;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

int32_t RefTenths(float x) {
    // Converts radians to tenths of a degree (× 1800 / π) in double and cuts toward zero, so tiny
    // angles of either sign become 0.
    return static_cast<int32_t>(std::trunc(static_cast<double>(x) * 1800.0 * 0.31830988148145367));
}

TEST(FloatTrigTest, WorkedValues) {
    EXPECT_EQ(ScaleConstant(), static_cast<float>(65537.0 / 4294967296.0));
    // The scale is a little above 1 / 65536, so a sine of 65536 comes out just over 1. A cosine of
    // 65535 makes up for it: 65535 × 65537 / 2^32 rounds to exactly 1.0f.
    EXPECT_EQ(SinF(static_cast<float>(std::numbers::pi / 2)), 1.0000152587890625f);
    EXPECT_EQ(CosF(0.0f), 1.0f);
    EXPECT_EQ(SinF(0.0f), 0.0f);
}

TEST(FloatTrigTest, MatchesTableLookupScaledByTheConstant) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> angle(-20.0f, 20.0f);
    const float scale = ScaleConstant();
    for (int i = 0; i < 100000; ++i) {
        const float x = angle(rng);
        const int32_t t = RefTenths(x);
        ASSERT_EQ(SinF(x), static_cast<float>(RefSin(t)) * scale) << x;
        ASSERT_EQ(CosF(x), static_cast<float>(RefCos(t)) * scale) << x;
    }
}

// ---- Multiplication ----

// The two paths of the multiply restated in 64 bits, where nothing wraps; a product beyond
// what a Fixed holds saturates to the nearest end of the range.
Fixed RefFixMul(Fixed a, Fixed b) {
    const bool negative = (a < 0) != (b < 0);
    // The magnitude is taken in unsigned 64 bits because negating kMin in 32 bits would overflow.
    const uint64_t ma = a < 0 ? uint64_t{0} - static_cast<uint64_t>(a) : static_cast<uint64_t>(a);
    const uint64_t mb = b < 0 ? uint64_t{0} - static_cast<uint64_t>(b) : static_cast<uint64_t>(b);
    uint64_t p;
    // 46340 is the largest value whose square still fits in 31 bits, so below it the product can
    // be formed directly.
    if (ma <= 46340 && mb <= 46340) {
        p = (ma * mb) >> 16;
    } else {
        const uint64_t ah = ma >> 16, al = ma & 0xFFFF, bh = mb >> 16, bl = mb & 0xFFFF;
        // Multiplies in 16-bit halves and drops only the fraction of the low product. For 200.0 ×
        // 100.0 both low halves are 0 and the result is 20000 << 16.
        p = ((al * bl) >> 16) + ah * bl + al * bh + ((ah * bh) << 16);
    }
    // The negative side reaches one further: a magnitude of 0x80000000 is exactly kMin, but as a
    // positive result it saturates to kMax. The sign is applied after the shift, hence truncation
    // toward zero.
    if (negative) return p > 0x80000000u ? kMin : static_cast<Fixed>(-static_cast<int64_t>(p));
    return p > 0x7FFFFFFFu ? kMax : static_cast<Fixed>(p);
}

TEST(FixMulTest, WorkedValues) {
    struct Case {
        Fixed a, b, expected;
    };
    const Case cases[] = {
        {0x18000, 0x20000, 0x30000},
        {200 * 65536, 100 * 65536, 20000 * 65536},  // split path
        {3, 0x8000, 1},
        {-3, 0x8000, -1},  // truncated toward zero, not down
        {3, -0x8000, -1},
        {-3, -0x8000, 1},
        {46340, 46340, (46340 * 46340) >> 16},
        {0, kMin, 0},
        {0x10000, kMin, kMin},  // -32768.0 fits exactly
        {-0x10000, kMin, kMax},
        {0x1FFFF, 0x7FFF0000, kMax},  // integer parts multiply to 32767, the sum does not fit
        {-0x1FFFF, 0x7FFF0000, kMin},
        {0x1000000, 0x1000000, kMax},  // 256.0 × 256.0
        {kMax, kMax, kMax},
        {kMin, kMin, kMax},
        {kMin, kMax, kMin},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FixMul(c.a, c.b), c.expected) << c.a << " * " << c.b;
        EXPECT_EQ(FixMul(c.b, c.a), c.expected) << c.b << " * " << c.a;
    }
}

TEST(FixMulTest, MatchesTheTwoPathRuleForRandomPairs) {
    std::mt19937 rng(22);
    // Purely random 32-bit pairs would nearly always saturate, so three of the four ranges are
    // small enough to reach the direct path, the split path and the border between them.
    auto operand = [&]() -> Fixed {
        switch (rng() % 4) {
            case 0:
                return static_cast<Fixed>(rng());  // anything
            case 1:
                return static_cast<Fixed>(rng() % 92681) - 46340;  // the direct path
            case 2:
                return static_cast<Fixed>(rng() % 0x2000000) - 0x1000000;  // ±256.0
            default:
                return static_cast<Fixed>(rng() % 0x40000) - 0x20000;  // ±2.0
        }
    };
    for (int i = 0; i < 1000000; ++i) {
        const Fixed a = operand(), b = operand();
        ASSERT_EQ(FixMul(a, b), RefFixMul(a, b)) << a << " * " << b;
    }
}

// ---- Integer conversions and rounding ----

TEST(FixedConversionTest, IntToFixShiftsWithWrapping) {
    const int32_t cases[][2] = {
        {1, 0x10000}, {-1, -0x10000}, {32767, 0x7FFF0000}, {0x8000, kMin}, {0x10001, 0x10000}};
    for (const auto& c : cases) EXPECT_EQ(IntToFix(c[0]), c[1]) << c[0];
}

TEST(FixedConversionTest, FixRoundRoundsHalvesDown) {
    // Ties go to the lower integer: 1.5 gives 1 and -1.5 gives -2, while one unit above the tie
    // (0x18001) already gives 2.
    const int32_t cases[][2] =
        {
            {0x18000, 1},   {0x28000, 2},  {-0x18000, -2}, {0x18001, 2}, {0x17FFF, 1},
            {0, 0},         {-1, 0},       {-0x8000, -1},  {0x8000, 0},  {0x8001, 1},
            {kMin, -32768}, {kMax, 32768},  // no 32-bit overflow near the top
        };
    for (const auto& c : cases) EXPECT_EQ(FixRound(c[0]), c[1]) << c[0];
}

// ---- Float rounding ----

int32_t RefRoundF(float x) {
    // Halves go away from zero. The sum is formed in double because 0.49999997f + 0.5f in float
    // would round up to 1.0 and give 1 instead of 0.
    if (x > 0) return static_cast<int32_t>(std::trunc(static_cast<double>(x) + 0.5));
    if (x < 0) return static_cast<int32_t>(std::trunc(static_cast<double>(x) - 0.5));
    return 0;
}
int32_t RefFloorF(float x) {
    if (x > 0) return static_cast<int32_t>(std::trunc(static_cast<double>(x)));
    // Adding 0.9999 instead of a full 1 leaves a small gap: -2.5 becomes -3.4999 and gives -3, but
    // -1.00005 becomes -1.99995 and gives -1. RefCeilF mirrors this for positive values.
    if (x < 0) return static_cast<int32_t>(std::trunc(static_cast<double>(x) - 0.9999));
    return 0;
}
int32_t RefCeilF(float x) {
    if (x > 0) return static_cast<int32_t>(std::trunc(static_cast<double>(x) + 0.9999));
    if (x < 0) return static_cast<int32_t>(std::trunc(static_cast<double>(x)));
    return 0;
}

TEST(FloatRoundingTest, WorkedValues) {
    struct Case {
        float x;
        int32_t round, floor, ceil;
    };
    const Case cases[] = {
        {2.5f, 3, 2, 3},        {-2.5f, -3, -3, -2},     {-1.5f, -2, -2, -1},
        {1.2f, 1, 1, 2},        {0.0f, 0, 0, 0},         {-0.0f, 0, 0, 0},
        {1.00005f, 1, 1, 1},    {-1.00005f, -1, -1, -1},  // within 0.0001 of an integer
        {0.49999997f, 0, 0, 1}, {-3.0f, -3, -3, -3},     {7.0f, 7, 7, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundF(c.x), c.round) << c.x;
        EXPECT_EQ(FloorF(c.x), c.floor) << c.x;
        EXPECT_EQ(CeilF(c.x), c.ceil) << c.x;
    }
}

TEST(FloatRoundingTest, MatchesTheRulesForRandomFloats) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> wide(-1.0e6f, 1.0e6f);
    std::uniform_int_distribution<int> whole(-100, 100);
    // The spread of 0.0002 straddles the 0.0001 gap, so values on both sides of it turn up.
    std::uniform_real_distribution<float> near(-0.0002f, 0.0002f);
    for (int i = 0; i < 200000; ++i) {
        // Half of the values sit just around integers, where the 0.9999 rule shows.
        const float x = i % 2 == 0 ? wide(rng) : static_cast<float>(whole(rng)) + near(rng);
        ASSERT_EQ(RoundF(x), RefRoundF(x)) << x;
        ASSERT_EQ(FloorF(x), RefFloorF(x)) << x;
        ASSERT_EQ(CeilF(x), RefCeilF(x)) << x;
    }
}

TEST(FloatRoundingTest, ValuesNoIntegerHoldsSaturateAndNanGivesZero) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Expected values are written out because the reference functions end in a plain cast, which
    // C++ leaves undefined for NaN and for values an int32_t can't hold.
    for (int32_t (*fn)(float) : {RoundF, FloorF, CeilF}) {
        EXPECT_EQ(fn(3.0e9f), kMax);
        EXPECT_EQ(fn(-3.0e9f), kMin);
        EXPECT_EQ(fn(inf), kMax);
        EXPECT_EQ(fn(-inf), kMin);
        EXPECT_EQ(fn(nan), 0);
    }
    EXPECT_EQ(SinF(nan), 0.0f);
}

// ---- Point packing ----

TEST(PackPointTest, XLowYHighEachTruncatedTo16Bits) {
    struct Case {
        int32_t x, y;
        uint32_t expected;
    };
    // In the last row x keeps only 0x2345 and the 1 above it comes from y, so it shows that the
    // upper bits of x don't leak into y.
    const Case cases[] = {
        {-1, 2, 0x0002FFFFu},
        {0, 0, 0u},
        {100, -5, 0xFFFB0064u},
        {-32768, 32767, 0x7FFF8000u},
        {0x12345, 0x10001, 0x00012345u},
    };
    for (const Case& c : cases) EXPECT_EQ(PackPoint(c.x, c.y), c.expected) << c.x << "," << c.y;
    std::mt19937 rng(24);
    for (int i = 0; i < 10000; ++i) {
        const int32_t x = static_cast<int32_t>(rng()), y = static_cast<int32_t>(rng());
        ASSERT_EQ(PackPoint(x, y), (static_cast<uint32_t>(x) & 0xFFFF) |
                                       ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
    }
}

}  // namespace
}  // namespace ql
