/*
 * Pins down the arithmetic, transform and stream behaviour of the engine's 2D and 3D vectors and
 * matrices, in double and float form. Operators are checked first on small hand-computable values,
 * then matrices are applied to vectors through the % operator to fix rotation direction and
 * composition order. The last test stores values into a package, inspects raw bytes at chosen
 * offsets, reopens the package and reads it back. Each test builds its own objects, so no state
 * passes between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/data/Stream.h"
#include "engine/data/Vector.h"

using namespace zrv::nerrix;

namespace {

constexpr double kHalfPi = std::numbers::pi / 2;

void expectVector(const VECTOR& v, double x, double y, double z) {
  EXPECT_NEAR(v.x, x, 1e-12);
  EXPECT_NEAR(v.y, y, 1e-12);
  EXPECT_NEAR(v.z, z, 1e-12);
}

// The tolerance is wider than in the double overload because float carries only about seven
// significant digits.
void expectVector(const VECTORF& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-6);
  EXPECT_NEAR(v.y, y, 1e-6);
  EXPECT_NEAR(v.z, z, 1e-6);
}

// Copies bytes instead of casting the pointer, since a double behind the 4-byte version is not
// 8-byte aligned.
template <typename T>
T streamValue(const QZPACKAGE& p, size_t offset) {
  T v{};
  std::memcpy(&v, p.data + offset, sizeof(T));
  return v;
}

}  // namespace

TEST(EngineVector, Operators) {
  VECTOR a(1, 0, 0), b(0, 1, 0);
  expectVector(a % b, 0, 0, 1);
  expectVector(a + b, 1, 1, 0);
  expectVector(a - b, 1, -1, 0);
  EXPECT_EQ(VECTOR(1, 2, 3) * VECTOR(4, 5, 6), 32.0);
  expectVector(VECTOR(1, 2, 3) * 2.0, 2, 4, 6);
  expectVector(VECTOR(2, 4, 6) / 2.0, 1, 2, 3);
  // With a scalar on the right, % rescales to that length: (3, 4, 0) has length 5, so each
  // component doubles to reach 10. The zero vector has no direction and must stay zero rather than
  // become NaN.
  expectVector(VECTOR(3, 4, 0) % 10.0, 6, 8, 0);
  expectVector(VECTOR() % 10.0, 0, 0, 0);
  expectVector(VECTOR(1, 2, 3).MULDIV(3, 2), 1.5, 3, 4.5);
  EXPECT_EQ(VECTOR(3, 4, 12).LEN(), 13.0);
  // Only x is checked, because the other components would be 0 / 0, which is NaN and not infinity.
  EXPECT_TRUE(std::isinf((VECTOR(1, 0, 0) / 0.0).x));

  VECTOR v(3, 4, 0);
  v %= 2.0;  // multiplies; it does not rescale to a length
  expectVector(v, 6, 8, 0);
  VECTOR returned = (v *= 0.5);
  expectVector(v, 3, 4, 0);
  expectVector(returned, 3, 4, 0);
  v += VECTOR(1, 1, 1);
  expectVector(v, 4, 5, 1);
  v -= VECTOR(4, 5, 0);
  expectVector(v, 0, 0, 1);
  v %= VECTOR(1, 0, 0);
  expectVector(v, 0, 1, 0);
  v /= 2.0;
  expectVector(v, 0, 0.5, 0);
  v.PRINT("ignored");
  v.CLEAR();
  expectVector(v, 0, 0, 0);

  VECTORF f(3, 4, 0);
  EXPECT_EQ(f.LEN(), 5.0f);
  expectVector(f % 10.0f, 6, 8, 0);
  expectVector(VECTORF(1, 0, 0) % VECTORF(0, 1, 0), 0, 0, 1);

  VECTOR2D p(1, 0), q(0, 1);
  // In 2D the vector % vector form yields another vector, not a scalar.
  VECTOR2D cross = p % q;
  EXPECT_EQ(cross.x, -1.0f);
  EXPECT_EQ(cross.y, 1.0f);
  EXPECT_EQ(VECTOR2D(3, 4).LEN(), 5.0f);
  EXPECT_EQ(p * q, 0.0f);
}

TEST(EngineMatrix, TransformsAndRotations) {
  // A default matrix is not the identity: it maps a vector to zero until one of the setters fills
  // it.
  MATRIX zero;
  expectVector(zero % VECTOR(5, 6, 7), 0, 0, 0);
  MATRIX t;
  t.SET_TRANSLATE(VECTOR(1, 2, 3));
  expectVector(t % VECTOR(0, 0, 0), 1, 2, 3);
  MATRIX s;
  s.SET_SCALE(VECTOR(2, 3, 4));
  expectVector(s % VECTOR(1, 1, 1), 2, 3, 4);
  // The product applies the right-hand matrix first.
  expectVector((t % s) % VECTOR(1, 1, 1), 3, 5, 7);
  // Scaling first gives (2, 3, 4), and the translation then gives (3, 5, 7). The opposite order
  // would give (4, 9, 16), so this input tells the two apart.
  expectVector(t % (s % VECTOR(1, 1, 1)), 3, 5, 7);

  // Holding the setter as a member pointer lets one loop check all three axes. The expected
  // vectors fix the sign: a positive quarter turn about Z takes x to -y.
  struct Case {
    const char* what;
    void (MATRIX::*rotate)(double);
    VECTOR in;
    VECTOR out;
  } cases[] = {
      {"X turns y to -z", &MATRIX::SET_ROTATE_X, {0, 1, 0}, {0, 0, -1}},
      {"Y turns x to z", &MATRIX::SET_ROTATE_Y, {1, 0, 0}, {0, 0, 1}},
      {"Z turns x to -y", &MATRIX::SET_ROTATE_Z, {1, 0, 0}, {0, -1, 0}},
  };
  for (auto& c : cases) {
    MATRIX r;
    (r.*c.rotate)(kHalfPi);
    VECTOR got = r % c.in;
    EXPECT_NEAR(got.x, c.out.x, 1e-12) << c.what;
    EXPECT_NEAR(got.y, c.out.y, 1e-12) << c.what;
    EXPECT_NEAR(got.z, c.out.z, 1e-12) << c.what;
    EXPECT_EQ(r.m[15], 1.0) << c.what;
  }

  // Nine values fill the upper-left 3x3 block row by row, so the fourth value lands in m[4], while
  // m[3] is 0 and m[15] is 1.
  MATRIX nine(1, 2, 3, 4, 5, 6, 7, 8, 9);
  EXPECT_EQ(nine.m[3], 0.0);
  EXPECT_EQ(nine.m[4], 4.0);
  EXPECT_EQ(nine.m[15], 1.0);
  MATRIX sum = nine + nine;
  EXPECT_EQ(sum.m[8], 14.0);
  EXPECT_EQ((sum - nine).m[8], 7.0);
  EXPECT_EQ((nine * 2.0).m[0], 2.0);
  EXPECT_EQ((nine / 2.0).m[1], 1.0);

  MATRIXF rf;
  rf.SET_ROTATE_Z(static_cast<float>(kHalfPi));
  expectVector(rf % VECTORF(1, 0, 0), 0, -1, 0);
  MATRIXF nf(1, 2, 3, 4, 5, 6, 7, 8, 9);
  EXPECT_EQ(nf.m[15], 1.0f);

  MATRIX2D r2;
  r2.SET_ROTATE(static_cast<float>(kHalfPi));
  VECTOR2D turned = r2 % VECTOR2D(1, 0);
  EXPECT_NEAR(turned.x, 0, 1e-6);
  EXPECT_NEAR(turned.y, -1, 1e-6);
  MATRIX2D t2;
  t2.SET_TRANSLATE(VECTOR2D(5, 6));
  MATRIX2D s2(2, 0, 0, 3);
  // Scaling (1, 1) gives (2, 3), and the translation by (5, 6) then gives (7, 9).
  VECTOR2D moved = (t2 % s2) % VECTOR2D(1, 1);
  EXPECT_EQ(moved.x, 7.0f);
  EXPECT_EQ(moved.y, 9.0f);
  EXPECT_EQ(s2.m[8], 1.0f);
}

TEST(EngineMatrix, StoreWritesColumnByColumnAndReadsItBack) {
  // Sixteen distinct values make a transposed or shifted element show up.
  MATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  QZPACKAGE p;
  m.STORE(p);
  // A 4-byte version precedes sixteen 8-byte doubles, 132 bytes in total.
  EXPECT_EQ(p.length, 4 + 16 * 8);
  EXPECT_EQ(streamValue<int32_t>(p, 0), 1);
  EXPECT_EQ(streamValue<double>(p, 4), 1.0);   // e(0,0)
  EXPECT_EQ(streamValue<double>(p, 12), 5.0);  // e(1,0)
  p.OPEN();
  MATRIX back;
  back.READ(p);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(back.m[i], m.m[i]);

  struct Case {
    const char* what;
    int32_t bytes;
    void (*roundTrip)(QZPACKAGE&);
  } cases[] = {
      {"VECTOR", 4 + 24,
       [](QZPACKAGE& q) {
         VECTOR v(1, 2, 3), w;
         v.STORE(q);
         q.OPEN();
         w.READ(q);
         EXPECT_EQ(w.z, 3.0);
       }},
      {"VECTORF", 4 + 12,
       [](QZPACKAGE& q) {
         VECTORF v(1, 2, 3), w;
         v.STORE(q);
         q.OPEN();
         w.READ(q);
         EXPECT_EQ(w.z, 3.0f);
       }},
      {"VECTOR2D", 4 + 8,
       [](QZPACKAGE& q) {
         VECTOR2D v(1, 2), w;
         v.STORE(q);
         q.OPEN();
         w.READ(q);
         EXPECT_EQ(w.y, 2.0f);
       }},
      {"MATRIXF", 4 + 64,
       [](QZPACKAGE& q) {
         MATRIXF v(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16), w;
         v.STORE(q);
         EXPECT_EQ(streamValue<float>(q, 8), 5.0f);
         q.OPEN();
         w.READ(q);
         EXPECT_EQ(w.m[1], 2.0f);
       }},
      {"MATRIX2D", 4 + 36,
       [](QZPACKAGE& q) {
         MATRIX2D v(1, 2, 3, 4, 5, 6, 7, 8, 9), w;
         v.STORE(q);
         // Offset 8 is the second stored float, m[3], the next row of column 0. Offset 16 is the
         // fourth, m[1], where column 1 begins.
         EXPECT_EQ(streamValue<float>(q, 8), 4.0f);
         EXPECT_EQ(streamValue<float>(q, 16), 2.0f);
         q.OPEN();
         w.READ(q);
         EXPECT_EQ(w.m[5], 6.0f);
       }},
  };
  for (auto& c : cases) {
    QZPACKAGE q;
    c.roundTrip(q);
    // Checked after the round trip, so reopening and reading must leave the length unchanged.
    EXPECT_EQ(q.length, c.bytes) << c.what;
  }

  // Another version leaves the value and stops behind the version.
  QZPACKAGE other;
  // The payload has the full size of a VECTOR, so only the version number can cause the rejection.
  other << int32_t{2} << 9.0 << 9.0 << 9.0;
  other.OPEN();
  VECTOR v(1, 2, 3);
  v.READ(other);
  expectVector(v, 1, 2, 3);
  EXPECT_EQ(other.position, 4);
}
