// Two doubles side by side and a mask per lane, for the tests that run on two
// boxes or two triangles at once: SSE2 natively, 128-bit SIMD in
// WebAssembly, two plain doubles elsewhere. Every lane operation is the
// scalar operation of the same name, rounded alike and never contracted, so
// a lane holds exactly what the scalar code computes.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace tessel::lanes {

#if defined(__SSE2__)

// Three sets of the same types and operations, one of which the preprocessor picks, so a change to
// one belongs in all three. Values enter through splat or load, pass through lane arithmetic, and
// turn into a Mask2 when compared. Masks combine with &, | and and_not, then either choose between
// values in select or become an integer through bits, on which ordinary code can branch. In each
// set lane 0 pairs with bit 0 and lane 1 with bit 1, in bits and mask_of alike.
struct Double2 {
  __m128d v;
};
// All bits of a lane set, or clear.
struct Mask2 {
  __m128d v;
};

inline Double2 splat(double a) { return {_mm_set1_pd(a)}; }
// The unaligned load matters: a plain double[2] need not sit on a 16-byte boundary.
inline Double2 load(const double (&lanes)[2]) { return {_mm_loadu_pd(lanes)}; }
// Two floats, each widened to double exactly.
inline Double2 load(const float (&lanes)[2]) {
  // Reads just the eight bytes of the two floats; a full 16-byte load would run past the array.
  return {_mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lanes))))};
}
inline Double2 operator+(Double2 a, Double2 b) { return {_mm_add_pd(a.v, b.v)}; }
inline Double2 operator-(Double2 a, Double2 b) { return {_mm_sub_pd(a.v, b.v)}; }
inline Double2 operator*(Double2 a, Double2 b) { return {_mm_mul_pd(a.v, b.v)}; }
inline Double2 operator/(Double2 a, Double2 b) { return {_mm_div_pd(a.v, b.v)}; }
// A NaN in either operand clears the lane in all four comparisons, so the complement of a < b is
// not a >= b.
inline Mask2 operator<(Double2 a, Double2 b) { return {_mm_cmplt_pd(a.v, b.v)}; }
inline Mask2 operator>(Double2 a, Double2 b) { return {_mm_cmpgt_pd(a.v, b.v)}; }
inline Mask2 operator<=(Double2 a, Double2 b) { return {_mm_cmple_pd(a.v, b.v)}; }
inline Mask2 operator>=(Double2 a, Double2 b) { return {_mm_cmpge_pd(a.v, b.v)}; }
// A value is unordered with itself only when it is NaN.
inline Mask2 is_nan(Double2 a) { return {_mm_cmpunord_pd(a.v, a.v)}; }
inline Mask2 operator&(Mask2 a, Mask2 b) { return {_mm_and_pd(a.v, b.v)}; }
inline Mask2 operator|(Mask2 a, Mask2 b) { return {_mm_or_pd(a.v, b.v)}; }
// a and not b.
inline Mask2 and_not(Mask2 a, Mask2 b) { return {_mm_andnot_pd(b.v, a.v)}; }
// -0.0 is the sign bit alone, so this clears that bit and keeps the rest: -0.0 becomes 0.0.
inline Double2 absolute(Double2 a) { return {_mm_andnot_pd(_mm_set1_pd(-0.0), a.v)}; }
// Flipping the bit turns 0.0 into -0.0, which the subtraction 0.0 - a would not do.
inline Double2 negate(Double2 a) { return {_mm_xor_pd(_mm_set1_pd(-0.0), a.v)}; }
// a with its sign flipped where b's sign bit is set.
inline Double2 sign_of(Double2 a, Double2 b) { return {_mm_xor_pd(a.v, _mm_and_pd(_mm_set1_pd(-0.0), b.v))}; }
inline Double2 select(Mask2 m, Double2 a, Double2 b) {
  // Merges bit by bit, so it relies on each mask lane being all ones or all zeros. Both a and b
  // are computed beforehand, whichever is picked.
  return {_mm_or_pd(_mm_and_pd(m.v, a.v), _mm_andnot_pd(m.v, b.v))};
}
// std::max(a, b) and std::min(a, b): (a < b) ? b : a and (b < a) ? b : a.
inline Double2 max_of(Double2 a, Double2 b) { return {_mm_max_pd(b.v, a.v)}; }
// The operands are swapped because the instruction returns its second one on a tie or a NaN, and
// std::min returns a there. So min_of(NaN, 1) is NaN but min_of(1, NaN) is 1.
inline Double2 min_of(Double2 a, Double2 b) { return {_mm_min_pd(b.v, a.v)}; }
// Bit i set when lane i is.
inline int bits(Mask2 m) { return _mm_movemask_pd(m.v); }
// The mask of the lanes whose bits are set.
inline Mask2 mask_of(int lane_bits) {
  // The intrinsic takes the high lane first, hence bit 1 before bit 0: lane_bits = 2 sets lane 1
  // and clears lane 0.
  return {_mm_castsi128_pd(_mm_set_epi64x(lane_bits & 2 ? -1 : 0, lane_bits & 1 ? -1 : 0))};
}

#elif defined(__wasm_simd128__)

struct Double2 {
  v128_t v;
};
struct Mask2 {
  v128_t v;
};

inline Double2 splat(double a) { return {wasm_f64x2_splat(a)}; }
inline Double2 load(const double (&lanes)[2]) { return {wasm_v128_load(lanes)}; }
// Loads eight bytes and zeroes the upper half, which the promotion of the two low floats ignores.
inline Double2 load(const float (&lanes)[2]) { return {wasm_f64x2_promote_low_f32x4(wasm_v128_load64_zero(lanes))}; }
inline Double2 operator+(Double2 a, Double2 b) { return {wasm_f64x2_add(a.v, b.v)}; }
inline Double2 operator-(Double2 a, Double2 b) { return {wasm_f64x2_sub(a.v, b.v)}; }
inline Double2 operator*(Double2 a, Double2 b) { return {wasm_f64x2_mul(a.v, b.v)}; }
inline Double2 operator/(Double2 a, Double2 b) { return {wasm_f64x2_div(a.v, b.v)}; }
inline Mask2 operator<(Double2 a, Double2 b) { return {wasm_f64x2_lt(a.v, b.v)}; }
inline Mask2 operator>(Double2 a, Double2 b) { return {wasm_f64x2_gt(a.v, b.v)}; }
inline Mask2 operator<=(Double2 a, Double2 b) { return {wasm_f64x2_le(a.v, b.v)}; }
inline Mask2 operator>=(Double2 a, Double2 b) { return {wasm_f64x2_ge(a.v, b.v)}; }
inline Mask2 is_nan(Double2 a) { return {wasm_f64x2_ne(a.v, a.v)}; }
inline Mask2 operator&(Mask2 a, Mask2 b) { return {wasm_v128_and(a.v, b.v)}; }
inline Mask2 operator|(Mask2 a, Mask2 b) { return {wasm_v128_or(a.v, b.v)}; }
// Here the intrinsic complements its second operand, so a and b keep their order; the SSE2 one
// complements its first.
inline Mask2 and_not(Mask2 a, Mask2 b) { return {wasm_v128_andnot(a.v, b.v)}; }
inline Double2 absolute(Double2 a) { return {wasm_f64x2_abs(a.v)}; }
inline Double2 negate(Double2 a) { return {wasm_f64x2_neg(a.v)}; }
inline Double2 sign_of(Double2 a, Double2 b) {
  return {wasm_v128_xor(a.v, wasm_v128_and(wasm_f64x2_splat(-0.0), b.v))};
}
inline Double2 select(Mask2 m, Double2 a, Double2 b) { return {wasm_v128_bitselect(a.v, b.v, m.v)}; }
// pmax is defined as a < b ? b : a, matching std::max on ties and NaN. The plain wasm max would
// return NaN whenever either operand is NaN.
inline Double2 max_of(Double2 a, Double2 b) { return {wasm_f64x2_pmax(a.v, b.v)}; }
inline Double2 min_of(Double2 a, Double2 b) { return {wasm_f64x2_pmin(a.v, b.v)}; }
inline int bits(Mask2 m) { return static_cast<int>(wasm_i64x2_bitmask(m.v)); }
// Lane 0 comes first here, the reverse of the argument order in the SSE2 set.
inline Mask2 mask_of(int lane_bits) { return {wasm_i64x2_make(lane_bits & 1 ? -1 : 0, lane_bits & 2 ? -1 : 0)}; }

#else

struct Double2 {
  double v[2];
};
// One bool per lane stands in for the full-width bit pattern, so masks must go through the
// functions below and not be treated as bits of a double.
struct Mask2 {
  bool v[2];
};

inline Double2 splat(double a) { return {{a, a}}; }
inline Double2 load(const double (&lanes)[2]) { return {{lanes[0], lanes[1]}}; }
inline Double2 load(const float (&lanes)[2]) { return {{lanes[0], lanes[1]}}; }
inline Double2 operator+(Double2 a, Double2 b) { return {{a.v[0] + b.v[0], a.v[1] + b.v[1]}}; }
inline Double2 operator-(Double2 a, Double2 b) { return {{a.v[0] - b.v[0], a.v[1] - b.v[1]}}; }
inline Double2 operator*(Double2 a, Double2 b) { return {{a.v[0] * b.v[0], a.v[1] * b.v[1]}}; }
inline Double2 operator/(Double2 a, Double2 b) { return {{a.v[0] / b.v[0], a.v[1] / b.v[1]}}; }
inline Mask2 operator<(Double2 a, Double2 b) { return {{a.v[0] < b.v[0], a.v[1] < b.v[1]}}; }
inline Mask2 operator>(Double2 a, Double2 b) { return {{a.v[0] > b.v[0], a.v[1] > b.v[1]}}; }
inline Mask2 operator<=(Double2 a, Double2 b) { return {{a.v[0] <= b.v[0], a.v[1] <= b.v[1]}}; }
inline Mask2 operator>=(Double2 a, Double2 b) { return {{a.v[0] >= b.v[0], a.v[1] >= b.v[1]}}; }
inline Mask2 is_nan(Double2 a) { return {{a.v[0] != a.v[0], a.v[1] != a.v[1]}}; }
inline Mask2 operator&(Mask2 a, Mask2 b) { return {{a.v[0] && b.v[0], a.v[1] && b.v[1]}}; }
inline Mask2 operator|(Mask2 a, Mask2 b) { return {{a.v[0] || b.v[0], a.v[1] || b.v[1]}}; }
inline Mask2 and_not(Mask2 a, Mask2 b) { return {{a.v[0] && !b.v[0], a.v[1] && !b.v[1]}}; }
inline Double2 absolute(Double2 a) {
  Double2 r = a;
  for (double& x : r.v) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // Clears bit 63, the sign, on an integer copy. A test such as x < 0 ? -x : x would leave -0.0
    // negative.
    bits &= ~(std::uint64_t{1} << 63);
    std::memcpy(&x, &bits, sizeof bits);
  }
  return r;
}
inline Double2 negate(Double2 a) { return {{-a.v[0], -a.v[1]}}; }
inline Double2 sign_of(Double2 a, Double2 b) {
  // signbit also sees the sign of -0.0 and of NaN, which b < 0 would miss, and so agrees with the
  // bitwise versions.
  return {{std::signbit(b.v[0]) ? -a.v[0] : a.v[0], std::signbit(b.v[1]) ? -a.v[1] : a.v[1]}};
}
inline Double2 select(Mask2 m, Double2 a, Double2 b) { return {{m.v[0] ? a.v[0] : b.v[0], m.v[1] ? a.v[1] : b.v[1]}}; }
inline Double2 max_of(Double2 a, Double2 b) {
  return {{a.v[0] < b.v[0] ? b.v[0] : a.v[0], a.v[1] < b.v[1] ? b.v[1] : a.v[1]}};
}
inline Double2 min_of(Double2 a, Double2 b) {
  return {{b.v[0] < a.v[0] ? b.v[0] : a.v[0], b.v[1] < a.v[1] ? b.v[1] : a.v[1]}};
}
// Lane 0 weighs 1 and lane 1 weighs 2, so 3 means both lanes are set and 0 neither.
inline int bits(Mask2 m) { return (m.v[0] ? 1 : 0) | (m.v[1] ? 2 : 0); }
inline Mask2 mask_of(int lane_bits) { return {{(lane_bits & 1) != 0, (lane_bits & 2) != 0}}; }

#endif

// std::fmin lane by lane: the other operand where one is NaN.
inline Double2 fmin_of(Double2 a, Double2 b) { return select(is_nan(a), b, select(b < a, b, a)); }

}  // namespace tessel::lanes
