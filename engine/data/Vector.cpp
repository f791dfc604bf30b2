/*
 * Implements the arithmetic, the setters and the stream transfer of the vectors and matrices.
 * Compound operators build on the plain ones: the new value is computed into a temporary and then
 * assigned, so an operand may be the object itself. The matrices of both sizes share templates for
 * multiplying and streaming, and the two 4x4 classes also share those for filling and rotating, so
 * a change there reaches several classes. The float classes widen to double, calculate and narrow
 * the result. READ has to take the components in the order STORE wrote them, after versionOk has
 * accepted the version.
 */
#include "engine/data/Vector.h"

#include <cmath>

#include "engine/data/Stream.h"

namespace zrv::nerrix {

namespace {

// STORE writes this number first and READ accepts no other, so data stored under a changed number
// is no longer read by code that keeps this one.
constexpr int32_t kGeometryVersion = 1;

// Makes the narrowing explicit: a braced return such as {f(...), f(...)} does not compile with a
// plain double where a float is expected.
float f(double v) { return static_cast<float>(v); }

// Reads the version; true when the components follow.
bool versionOk(QZFILE& file) {
  // A refused version has still been taken from the stream, while the components behind it stay
  // unread. The caller's next read therefore starts at them.
  int32_t version = 0;
  file >> version;
  return version == kGeometryVersion;
}

}  // namespace

// ---- VECTOR ----

const VECTOR& VECTOR::operator=(const VECTOR& b) {
  x = b.x;
  y = b.y;
  z = b.z;
  return *this;
}

// Rescales to length s: (3, 4, 0) % 10 has len = 5 and gives (6, 8, 0). A zero vector has no
// direction and comes back as zero, which avoids 0 / 0. A negative s also reverses the direction.
VECTOR VECTOR::operator%(double s) const {
  double len = LEN();
  if (len == 0) return {};
  return {(s * x) / len, (s * y) / len, (s * z) / len};
}

// Returns a copy, unlike the other compound operators, so a further change chained onto the result
// does not reach this object.
VECTOR VECTOR::operator*=(double s) {
  *this = *this * s;
  return *this;
}
const VECTOR& VECTOR::operator+=(const VECTOR& b) { return *this = *this + b; }
const VECTOR& VECTOR::operator-=(const VECTOR& b) { return *this = *this - b; }
// The cross product mixes old components; the temporary made by % keeps them intact until all
// three new ones are known.
const VECTOR& VECTOR::operator%=(const VECTOR& b) { return *this = *this % b; }
const VECTOR& VECTOR::operator%=(double s) { return *this = *this * s; }
const VECTOR& VECTOR::operator/=(double s) { return *this = *this / s; }
double VECTOR::LEN() const { return std::sqrt(x * x + y * y + z * z); }
void VECTOR::SET(double vx, double vy, double vz) {
  x = vx;
  y = vy;
  z = vz;
}
void VECTOR::STORE(QZFILE& file) const { file << kGeometryVersion << x << y << z; }
void VECTOR::READ(QZFILE& file) {
  // On a refused version x, y and z keep their values, and the caller gets no sign of it.
  if (versionOk(file)) file >> x >> y >> z;
}

// ---- VECTORF ----

const VECTORF& VECTORF::operator=(const VECTORF& b) {
  x = b.x;
  y = b.y;
  z = b.z;
  return *this;
}
// The braces widen x without loss and so pull the whole sum into double; it is rounded to float
// just once.
VECTORF VECTORF::operator+(const VECTORF& b) const { return {f(double{x} + b.x), f(double{y} + b.y), f(double{z} + b.z)}; }
VECTORF VECTORF::operator-(const VECTORF& b) const { return {f(double{x} - b.x), f(double{y} - b.y), f(double{z} - b.z)}; }
// The order of the operands matters: (1, 0, 0) % (0, 1, 0) gives (0, 0, 1), and swapping them
// flips the sign.
VECTORF VECTORF::operator%(const VECTORF& b) const {
  return {f(double{y} * b.z - double{z} * b.y), f(double{z} * b.x - double{x} * b.z), f(double{x} * b.y - double{y} * b.x)};
}
float VECTORF::operator*(const VECTORF& b) const { return f(double{x} * b.x + double{y} * b.y + double{z} * b.z); }
VECTORF VECTORF::operator*(float s) const { return {f(double{s} * x), f(double{s} * y), f(double{s} * z)}; }
VECTORF VECTORF::operator/(float s) const { return {f(double{x} / s), f(double{y} / s), f(double{z} / s)}; }
VECTORF VECTORF::operator%(float s) const {
  // The squares are summed in double because they can leave the float range: a component of 1e30
  // has the square 1e60, which a float cannot hold.
  double len = std::sqrt(double{x} * x + double{y} * y + double{z} * z);
  if (len == 0) return {};
  return {f(double{s} * x / len), f(double{s} * y / len), f(double{s} * z / len)};
}
// Multiplies before dividing, with the intermediate value in double: a = 1e30 and x = 1e30 meet at
// 1e60 before b = 1e30 brings the result back to 1e30. A b of zero is not caught and gives
// infinities or not-a-number.
VECTORF VECTORF::MULDIV(float a, float b) const {
  return {f(double{a} * x / b), f(double{a} * y / b), f(double{a} * z / b)};
}
VECTORF VECTORF::operator*=(float s) {
  *this = *this * s;
  return *this;
}
const VECTORF& VECTORF::operator+=(const VECTORF& b) { return *this = *this + b; }
const VECTORF& VECTORF::operator-=(const VECTORF& b) { return *this = *this - b; }
const VECTORF& VECTORF::operator%=(const VECTORF& b) { return *this = *this % b; }
// Scales by s, where % with a number sets the length: (3, 4, 0) %= 2 gives (6, 8, 0), but (3, 4,
// 0) % 2 gives (1.2, 1.6, 0).
const VECTORF& VECTORF::operator%=(float s) { return *this = *this * s; }
const VECTORF& VECTORF::operator/=(float s) { return *this = *this / s; }
float VECTORF::LEN() const { return f(std::sqrt(double{x} * x + double{y} * y + double{z} * z)); }
void VECTORF::SET(float vx, float vy, float vz) {
  x = vx;
  y = vy;
  z = vz;
}
void VECTORF::STORE(QZFILE& file) const { file << kGeometryVersion << x << y << z; }
void VECTORF::READ(QZFILE& file) {
  if (versionOk(file)) file >> x >> y >> z;
}

// ---- VECTOR2D ----

const VECTOR2D& VECTOR2D::operator=(const VECTOR2D& b) {
  x = b.x;
  y = b.y;
  return *this;
}
VECTOR2D VECTOR2D::operator+(const VECTOR2D& b) const { return {f(double{x} + b.x), f(double{y} + b.y)}; }
VECTOR2D VECTOR2D::operator-(const VECTOR2D& b) const { return {f(double{x} - b.x), f(double{y} - b.y)}; }
// (1, 0) % (0, 1) has k = 1 and gives (-1, 1). Parallel vectors have k = 0, and swapping the
// operands swaps the signs.
VECTOR2D VECTOR2D::operator%(const VECTOR2D& b) const {
  double k = double{x} * b.y - double{y} * b.x;
  return {f(-k), f(k)};
}
float VECTOR2D::operator*(const VECTOR2D& b) const { return f(double{x} * b.x + double{y} * b.y); }
VECTOR2D VECTOR2D::operator*(float s) const { return {f(double{s} * x), f(double{s} * y)}; }
VECTOR2D VECTOR2D::operator/(float s) const { return {f(double{x} / s), f(double{y} / s)}; }
VECTOR2D VECTOR2D::operator%(float s) const {
  double len = std::sqrt(double{x} * x + double{y} * y);
  // A zero vector stays zero here as in the 3D classes, since there is no direction to rescale.
  if (len == 0) return {};
  return {f(double{s} * x / len), f(double{s} * y / len)};
}
VECTOR2D VECTOR2D::MULDIV(float a, float b) const { return {f(double{a} * x / b), f(double{a} * y / b)}; }
VECTOR2D VECTOR2D::operator*=(float s) {
  *this = *this * s;
  return *this;
}
const VECTOR2D& VECTOR2D::operator+=(const VECTOR2D& b) { return *this = *this + b; }
const VECTOR2D& VECTOR2D::operator-=(const VECTOR2D& b) { return *this = *this - b; }
const VECTOR2D& VECTOR2D::operator%=(const VECTOR2D& b) { return *this = *this % b; }
const VECTOR2D& VECTOR2D::operator%=(float s) { return *this = *this * s; }
const VECTOR2D& VECTOR2D::operator/=(float s) { return *this = *this / s; }
float VECTOR2D::LEN() const { return f(std::sqrt(double{x} * x + double{y} * y)); }
void VECTOR2D::SET(float vx, float vy) {
  x = vx;
  y = vy;
}
void VECTOR2D::STORE(QZFILE& file) const { file << kGeometryVersion << x << y; }
void VECTOR2D::READ(QZFILE& file) {
  if (versionOk(file)) file >> x >> y;
}

// ---- the square matrices, shared in double and float ----

namespace {

// Multiplies row r of a by column c of b, so in a % b the right operand acts on a vector first.
// out must not overlap a or b, because it is written while they are still being read; the callers
// pass a fresh matrix. The sum is kept in double, so a float element is rounded once.
template <typename T, int N>
void product(const T* a, const T* b, T* out) {
  for (int r = 0; r < N; ++r)
    for (int c = 0; c < N; ++c) {
      double sum = 0;
      for (int j = 0; j < N; ++j) sum += double{a[N * r + j]} * double{b[N * j + c]};
      out[N * r + c] = static_cast<T>(sum);
    }
}

// Puts nine values, row by row, into the upper left 3x3 block and completes the fourth row and
// column as in the identity. The fourth value, d, therefore lands in m[4] and not in m[3].
template <typename T>
void set9(T* m, T a, T b, T c, T d, T e, T g, T h, T i, T k) {
  const T v[16] = {a, b, c, 0, d, e, g, 0, h, i, k, 0, 0, 0, 0, 1};
  for (int n = 0; n < 16; ++n) m[n] = v[n];
}

template <typename T>
void identity4(T* m) {
  // In a 4x4 matrix stored by rows the diagonal is at 0, 5, 10 and 15, the multiples of 5.
  for (int n = 0; n < 16; ++n) m[n] = (n % 5 == 0) ? T(1) : T(0);
}

// Overwrites the whole matrix with a rotation by an angle in radians; axis 0 is X, 1 is Y and
// anything else Z. The sine above the diagonal is positive for X and Z but negative for Y. A
// quarter turn about Z has c = 0 and s = 1, apart from rounding, and takes (1, 0, 0) to (0, -1,
// 0).
template <typename T>
void rotation4(T* m, double angle, int axis) {
  const auto c = static_cast<T>(std::cos(angle));
  const auto s = static_cast<T>(std::sin(angle));
  identity4(m);
  if (axis == 0) {
    m[5] = c, m[6] = s, m[9] = -s, m[10] = c;
  } else if (axis == 1) {
    m[0] = c, m[2] = -s, m[8] = s, m[10] = c;
  } else {
    m[0] = c, m[1] = s, m[4] = -s, m[5] = c;
  }
}

// The outer loop walks the columns although memory holds rows: a 4x4 goes out as m[0], m[4], m[8],
// m[12], m[1] and so on, with the translation column last. readColumns mirrors these loops, so
// both have to change together.
template <typename T, int N>
void storeColumns(QZFILE& file, const T* m) {
  file << kGeometryVersion;
  for (int c = 0; c < N; ++c)
    for (int r = 0; r < N; ++r) file << m[N * r + c];
}

template <typename T, int N>
void readColumns(QZFILE& file, T* m) {
  // Leaves before the first element is touched, so a refused matrix keeps its old value as a
  // whole.
  if (!versionOk(file)) return;
  for (int c = 0; c < N; ++c)
    for (int r = 0; r < N; ++r) file >> m[N * r + c];
}

}  // namespace

// ---- MATRIX ----

MATRIX::MATRIX(double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8,
               double a9, double a10, double a11, double a12, double a13, double a14, double a15) {
  SET(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15);
}
MATRIX::MATRIX(double a, double b, double c, double d, double e, double g, double h, double i, double k) {
  SET(a, b, c, d, e, g, h, i, k);
}
const MATRIX& MATRIX::operator=(const MATRIX& b) {
  for (int n = 0; n < 16; ++n) m[n] = b.m[n];
  return *this;
}
// Adds all 16 elements, the fourth row included: the sum of two translations has 2 in its corner
// m[15], and a later matrix product carries that along.
MATRIX MATRIX::operator+(const MATRIX& b) const {
  MATRIX r;
  for (int n = 0; n < 16; ++n) r.m[n] = m[n] + b.m[n];
  return r;
}
MATRIX MATRIX::operator-(const MATRIX& b) const {
  MATRIX r;
  for (int n = 0; n < 16; ++n) r.m[n] = m[n] - b.m[n];
  return r;
}
MATRIX MATRIX::operator*(double s) const {
  MATRIX r;
  for (int n = 0; n < 16; ++n) r.m[n] = m[n] * s;
  return r;
}
MATRIX MATRIX::operator/(double s) const {
  MATRIX r;
  for (int n = 0; n < 16; ++n) r.m[n] = m[n] / s;
  return r;
}
// r is separate from both operands, as product requires, so a matrix can also be multiplied by
// itself.
MATRIX MATRIX::operator%(const MATRIX& b) const {
  MATRIX r;
  product<double, 4>(m, b.m, r.m);
  return r;
}
// The fourth row is not read and no division follows, so the result fits matrices whose last row
// is 0, 0, 0, 1. A projective matrix would lose its perspective here.
VECTOR MATRIX::operator%(const VECTOR& v) const {
  return {m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3], m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7],
          m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11]};
}
void MATRIX::SET(double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8,
                 double a9, double a10, double a11, double a12, double a13, double a14, double a15) {
  const double v[16] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15};
  for (int n = 0; n < 16; ++n) m[n] = v[n];
}
void MATRIX::SET(double a, double b, double c, double d, double e, double g, double h, double i, double k) {
  set9(m, a, b, c, d, e, g, h, i, k);
}
void MATRIX::CLEAR() {
  for (double& v : m) v = 0;
}
// Replaces the matrix and does not add to an earlier movement; movements are combined with %. With
// t = (5, 0, 0) the point (1, 2, 3) becomes (6, 2, 3).
void MATRIX::SET_TRANSLATE(const VECTOR& t) {
  identity4(m);
  m[3] = t.x;
  m[7] = t.y;
  m[11] = t.z;
}
void MATRIX::SET_SCALE(const VECTOR& s) {
  CLEAR();
  m[0] = s.x;
  m[5] = s.y;
  m[10] = s.z;
  // CLEAR has zeroed the corner too. Without this 1, a translation multiplied by this scale from
  // the right would lose its last column.
  m[15] = 1;
}
void MATRIX::SET_ROTATE_X(double angle) { rotation4(m, angle, 0); }
void MATRIX::SET_ROTATE_Y(double angle) { rotation4(m, angle, 1); }
void MATRIX::SET_ROTATE_Z(double angle) { rotation4(m, angle, 2); }
void MATRIX::STORE(QZFILE& file) const { storeColumns<double, 4>(file, m); }
void MATRIX::READ(QZFILE& file) { readColumns<double, 4>(file, m); }

// ---- MATRIXF ----

MATRIXF::MATRIXF(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8, float a9,
                 float a10, float a11, float a12, float a13, float a14, float a15) {
  SET(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15);
}
MATRIXF::MATRIXF(float a, float b, float c, float d, float e, float g, float h, float i, float k) {
  SET(a, b, c, d, e, g, h, i, k);
}
const MATRIXF& MATRIXF::operator=(const MATRIXF& b) {
  for (int n = 0; n < 16; ++n) m[n] = b.m[n];
  return *this;
}
MATRIXF MATRIXF::operator+(const MATRIXF& b) const {
  MATRIXF r;
  for (int n = 0; n < 16; ++n) r.m[n] = f(double{m[n]} + b.m[n]);
  return r;
}
MATRIXF MATRIXF::operator-(const MATRIXF& b) const {
  MATRIXF r;
  for (int n = 0; n < 16; ++n) r.m[n] = f(double{m[n]} - b.m[n]);
  return r;
}
MATRIXF MATRIXF::operator*(float s) const {
  MATRIXF r;
  for (int n = 0; n < 16; ++n) r.m[n] = f(double{m[n]} * s);
  return r;
}
MATRIXF MATRIXF::operator/(float s) const {
  MATRIXF r;
  for (int n = 0; n < 16; ++n) r.m[n] = f(double{m[n]} / s);
  return r;
}
MATRIXF MATRIXF::operator%(const MATRIXF& b) const {
  MATRIXF r;
  product<float, 4>(m, b.m, r.m);
  return r;
}
VECTORF MATRIXF::operator%(const VECTORF& v) const {
  // Widening the point is enough: each product with a double operand is computed in double, and so
  // is the sum with the translation.
  const double x = v.x, y = v.y, z = v.z;
  return {f(m[0] * x + m[1] * y + m[2] * z + m[3]), f(m[4] * x + m[5] * y + m[6] * z + m[7]),
          f(m[8] * x + m[9] * y + m[10] * z + m[11])};
}
void MATRIXF::SET(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8, float a9,
                  float a10, float a11, float a12, float a13, float a14, float a15) {
  const float v[16] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15};
  for (int n = 0; n < 16; ++n) m[n] = v[n];
}
void MATRIXF::SET(float a, float b, float c, float d, float e, float g, float h, float i, float k) {
  set9(m, a, b, c, d, e, g, h, i, k);
}
void MATRIXF::CLEAR() {
  for (float& v : m) v = 0;
}
void MATRIXF::SET_TRANSLATE(const VECTORF& t) {
  identity4(m);
  m[3] = t.x;
  m[7] = t.y;
  m[11] = t.z;
}
void MATRIXF::SET_SCALE(const VECTORF& s) {
  CLEAR();
  m[0] = s.x;
  m[5] = s.y;
  m[10] = s.z;
  m[15] = 1;
}
// The angle widens to double in the call, so sine and cosine are computed in double and narrowed
// afterwards.
void MATRIXF::SET_ROTATE_X(float angle) { rotation4(m, angle, 0); }
void MATRIXF::SET_ROTATE_Y(float angle) { rotation4(m, angle, 1); }
void MATRIXF::SET_ROTATE_Z(float angle) { rotation4(m, angle, 2); }
void MATRIXF::STORE(QZFILE& file) const { storeColumns<float, 4>(file, m); }
void MATRIXF::READ(QZFILE& file) { readColumns<float, 4>(file, m); }

// ---- MATRIX2D ----

MATRIX2D::MATRIX2D(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8) {
  SET(a0, a1, a2, a3, a4, a5, a6, a7, a8);
}
MATRIX2D::MATRIX2D(float a, float b, float c, float d) { SET(a, b, c, d); }
const MATRIX2D& MATRIX2D::operator=(const MATRIX2D& b) {
  for (int n = 0; n < 9; ++n) m[n] = b.m[n];
  return *this;
}
MATRIX2D MATRIX2D::operator+(const MATRIX2D& b) const {
  MATRIX2D r;
  for (int n = 0; n < 9; ++n) r.m[n] = f(double{m[n]} + b.m[n]);
  return r;
}
MATRIX2D MATRIX2D::operator-(const MATRIX2D& b) const {
  MATRIX2D r;
  for (int n = 0; n < 9; ++n) r.m[n] = f(double{m[n]} - b.m[n]);
  return r;
}
MATRIX2D MATRIX2D::operator*(float s) const {
  MATRIX2D r;
  for (int n = 0; n < 9; ++n) r.m[n] = f(double{m[n]} * s);
  return r;
}
MATRIX2D MATRIX2D::operator/(float s) const {
  MATRIX2D r;
  for (int n = 0; n < 9; ++n) r.m[n] = f(double{m[n]} / s);
  return r;
}
MATRIX2D MATRIX2D::operator%(const MATRIX2D& b) const {
  MATRIX2D r;
  product<float, 3>(m, b.m, r.m);
  return r;
}
// m[2] and m[5] hold the translation. The third row is not read, like the fourth row of the 4x4
// classes.
VECTOR2D MATRIX2D::operator%(const VECTOR2D& v) const {
  const double x = v.x, y = v.y;
  return {f(m[0] * x + m[1] * y + m[2]), f(m[3] * x + m[4] * y + m[5])};
}
void MATRIX2D::SET(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8) {
  const float v[9] = {a0, a1, a2, a3, a4, a5, a6, a7, a8};
  for (int n = 0; n < 9; ++n) m[n] = v[n];
}
// Takes the upper left 2x2 block by rows: (1, 2, 3, 4) becomes the rows 1 2 0, 3 4 0 and 0 0 1, a
// map without translation.
void MATRIX2D::SET(float a, float b, float c, float d) { SET(a, b, 0, c, d, 0, 0, 0, 1); }
void MATRIX2D::CLEAR() {
  for (float& v : m) v = 0;
}
// With t = (5, 7) the point (1, 1) moves to (6, 8).
void MATRIX2D::SET_TRANSLATE(const VECTOR2D& t) { SET(1, 0, t.x, 0, 1, t.y, 0, 0, 1); }
void MATRIX2D::SET_SCALE(const VECTOR2D& s) { SET(s.x, 0, 0, 0, s.y, 0, 0, 0, 1); }
// Turns the same way as the 4x4 rotation about Z: a quarter turn takes (1, 0) to (0, -1), apart
// from rounding.
void MATRIX2D::SET_ROTATE(float angle) {
  const float c = f(std::cos(double{angle}));
  const float s = f(std::sin(double{angle}));
  SET(c, s, 0, -s, c, 0, 0, 0, 1);
}
// Writes nine elements where the 4x4 classes write sixteen, under the same version number. The
// version does not tell them apart, so the reader has to know which class was stored.
void MATRIX2D::STORE(QZFILE& file) const { storeColumns<float, 3>(file, m); }
void MATRIX2D::READ(QZFILE& file) { readColumns<float, 3>(file, m); }

}  // namespace zrv::nerrix
