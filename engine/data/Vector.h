// Geometry values of the engine: VECTOR and MATRIX in doubles, VECTORF and MATRIXF in floats (for
// callers outside the engine), VECTOR2D and MATRIX2D in floats for 2D stamping.
//
// Plain values, copied member by member; a default one is all zero (a matrix is not the identity).
// Matrices are stored row by row and act on column vectors, translation in the last column. The
// rotations are the transposes of the usual right-handed ones: applied to a vector, each turns it
// by minus the angle about its axis, which is what the renderer built on them expects. "%" is the
// cross product of two vectors, the rescaling of a vector to a length, and the product of two
// matrices or of a matrix and a point (an implied w of 1). The float classes compute in double
// and round when they store.
//
// STORE writes a version (1) and the components, matrices column by column; READ of another
// version reads nothing more and leaves the value as it was.
#pragma once

#include <cstdint>

namespace zrv::nerrix {

class QZFILE;

class VECTOR {
 public:
  double x = 0, y = 0, z = 0;

  VECTOR() = default;
  VECTOR(const VECTOR&) = default;
  VECTOR(double vx, double vy, double vz) : x(vx), y(vy), z(vz) {}
  const VECTOR& operator=(const VECTOR& b);

  VECTOR operator+(const VECTOR& b) const { return {x + b.x, y + b.y, z + b.z}; }
  VECTOR operator-(const VECTOR& b) const { return {x - b.x, y - b.y, z - b.z}; }
  VECTOR operator%(const VECTOR& b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
  double operator*(const VECTOR& b) const { return x * b.x + y * b.y + z * b.z; }
  VECTOR operator*(double s) const { return {s * x, s * y, s * z}; }
  VECTOR operator/(double s) const { return {x / s, y / s, z / s}; }
  VECTOR operator%(double s) const;
  VECTOR MULDIV(double a, double b) const { return {(a * x) / b, (a * y) / b, (a * z) / b}; }
  VECTOR operator*=(double s);
  const VECTOR& operator+=(const VECTOR& b);
  const VECTOR& operator-=(const VECTOR& b);
  const VECTOR& operator%=(const VECTOR& b);
  // Multiplies by s: unlike "%" with a number it does not rescale to a length.
  const VECTOR& operator%=(double s);
  const VECTOR& operator/=(double s);
  double LEN() const;
  void SET(double vx, double vy, double vz);
  void CLEAR() { SET(0, 0, 0); }
  void PRINT(const char*) const {}
  void STORE(QZFILE& file) const;
  void READ(QZFILE& file);
};

class VECTORF {
 public:
  float x = 0, y = 0, z = 0;

  VECTORF() = default;
  VECTORF(const VECTORF&) = default;
  VECTORF(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}
  const VECTORF& operator=(const VECTORF& b);

  VECTORF operator+(const VECTORF& b) const;
  VECTORF operator-(const VECTORF& b) const;
  VECTORF operator%(const VECTORF& b) const;
  float operator*(const VECTORF& b) const;
  VECTORF operator*(float s) const;
  VECTORF operator/(float s) const;
  VECTORF operator%(float s) const;
  VECTORF MULDIV(float a, float b) const;
  VECTORF operator*=(float s);
  const VECTORF& operator+=(const VECTORF& b);
  const VECTORF& operator-=(const VECTORF& b);
  const VECTORF& operator%=(const VECTORF& b);
  const VECTORF& operator%=(float s);
  const VECTORF& operator/=(float s);
  float LEN() const;
  void SET(float vx, float vy, float vz);
  void CLEAR() { SET(0, 0, 0); }
  void PRINT(const char*) const {}
  void STORE(QZFILE& file) const;
  void READ(QZFILE& file);
};

class VECTOR2D {
 public:
  float x = 0, y = 0;

  VECTOR2D() = default;
  VECTOR2D(const VECTOR2D&) = default;
  VECTOR2D(float vx, float vy) : x(vx), y(vy) {}
  const VECTOR2D& operator=(const VECTOR2D& b);

  VECTOR2D operator+(const VECTOR2D& b) const;
  VECTOR2D operator-(const VECTOR2D& b) const;
  // The 2D cross value k = x * b.y - y * b.x, given as the vector (-k, k).
  VECTOR2D operator%(const VECTOR2D& b) const;
  float operator*(const VECTOR2D& b) const;
  VECTOR2D operator*(float s) const;
  VECTOR2D operator/(float s) const;
  VECTOR2D operator%(float s) const;
  VECTOR2D MULDIV(float a, float b) const;
  VECTOR2D operator*=(float s);
  const VECTOR2D& operator+=(const VECTOR2D& b);
  const VECTOR2D& operator-=(const VECTOR2D& b);
  const VECTOR2D& operator%=(const VECTOR2D& b);
  const VECTOR2D& operator%=(float s);
  const VECTOR2D& operator/=(float s);
  float LEN() const;
  void SET(float vx, float vy);
  void CLEAR() { SET(0, 0); }
  void PRINT(const char*) const {}
  void STORE(QZFILE& file) const;
  void READ(QZFILE& file);
};

class MATRIX {
 public:
  double m[16] = {};

  MATRIX() = default;
  MATRIX(const MATRIX&) = default;
  MATRIX(double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8, double a9,
         double a10, double a11, double a12, double a13, double a14, double a15);
  MATRIX(double a, double b, double c, double d, double e, double f, double g, double h, double i);
  const MATRIX& operator=(const MATRIX& b);

  MATRIX operator+(const MATRIX& b) const;
  MATRIX operator-(const MATRIX& b) const;
  MATRIX operator*(double s) const;
  MATRIX operator/(double s) const;
  MATRIX operator%(const MATRIX& b) const;
  VECTOR operator%(const VECTOR& v) const;
  void SET(double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8, double a9,
           double a10, double a11, double a12, double a13, double a14, double a15);
  void SET(double a, double b, double c, double d, double e, double f, double g, double h, double i);
  void CLEAR();
  void SET_TRANSLATE(const VECTOR& t);
  void SET_SCALE(const VECTOR& s);
  void SET_ROTATE_X(double angle);
  void SET_ROTATE_Y(double angle);
  void SET_ROTATE_Z(double angle);
  void PRINT(const char*) const {}
  void STORE(QZFILE& file) const;
  void READ(QZFILE& file);
};

class MATRIXF {
 public:
  float m[16] = {};

  MATRIXF() = default;
  MATRIXF(const MATRIXF&) = default;
  MATRIXF(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8, float a9, float a10,
          float a11, float a12, float a13, float a14, float a15);
  MATRIXF(float a, float b, float c, float d, float e, float f, float g, float h, float i);
  const MATRIXF& operator=(const MATRIXF& b);

  MATRIXF operator+(const MATRIXF& b) const;
  MATRIXF operator-(const MATRIXF& b) const;
  MATRIXF operator*(float s) const;
  MATRIXF operator/(float s) const;
  MATRIXF operator%(const MATRIXF& b) const;
  VECTORF operator%(const VECTORF& v) const;
  void SET(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8, float a9, float a10,
           float a11, float a12, float a13, float a14, float a15);
  void SET(float a, float b, float c, float d, float e, float f, float g, float h, float i);
  void CLEAR();
  void SET_TRANSLATE(const VECTORF& t);
  void SET_SCALE(const VECTORF& s);
  void SET_ROTATE_X(float angle);
  void SET_ROTATE_Y(float angle);
  void SET_ROTATE_Z(float angle);
  void PRINT(const char*) const {}
  void STORE(QZFILE& file) const;
  void READ(QZFILE& file);
};

class MATRIX2D {
 public:
  float m[9] = {};

  MATRIX2D() = default;
  MATRIX2D(const MATRIX2D&) = default;
  MATRIX2D(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8);
  MATRIX2D(float a, float b, float c, float d);
  const MATRIX2D& operator=(const MATRIX2D& b);

  MATRIX2D operator+(const MATRIX2D& b) const;
  MATRIX2D operator-(const MATRIX2D& b) const;
  MATRIX2D operator*(float s) const;
  MATRIX2D operator/(float s) const;
  MATRIX2D operator%(const MATRIX2D& b) const;
  VECTOR2D operator%(const VECTOR2D& v) const;
  void SET(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8);
  void SET(float a, float b, float c, float d);
  void CLEAR();
  void SET_TRANSLATE(const VECTOR2D& t);
  void SET_SCALE(const VECTOR2D& s);
  void SET_ROTATE(float angle);
  void PRINT(const char*) const {}
  void STORE(QZFILE& file) const;
  void READ(QZFILE& file);
};

}  // namespace zrv::nerrix
