// 16.16 fixed-point arithmetic, float rounding helpers and table-driven trigonometry on angles
// in tenths of a degree (3600 per turn). The tables' rounding is part of the behaviour.
#pragma once

#include <cstdint>

#include "engine/foundation/geometry.h"

namespace ql {

inline constexpr Fixed kFixedOne = 0x10000;

// sin(k°) × 65536 rounded, entry 90 being 65535; a 92nd zero word follows.
extern const uint16_t kSineTable[92];
// tan(k°) × 1024 truncated, entry 45 exactly 1024, entry 90 65535.
extern const uint16_t kTangentTable[91];

// Product truncated toward zero; a product a Fixed cannot hold saturates to the nearest end of
// the range (0x7FFFFFFF or -0x80000000).
Fixed FixMul(Fixed a, Fixed b);
Fixed IntToFix(int32_t n);
// Nearest integer, halves rounded down.
int32_t FixRound(Fixed v);

int32_t RoundF(float x);
int32_t FloorF(float x);
int32_t CeilF(float x);

// x in the low 16 bits, y in the high 16 bits.
uint32_t PackPoint(int32_t x, int32_t y);

Fixed FixSin(int32_t tenths);
Fixed FixCos(int32_t tenths);
Fixed FixTan(int32_t tenths);

float SinF(float radians);
float CosF(float radians);

}  // namespace ql
