#ifndef TARNWICK_VIEW_MATRIX4_H
#define TARNWICK_VIEW_MATRIX4_H

namespace Com {
namespace View {

// 4 x 4 matrices as OpenGL stores them: 16 doubles, column-major, so element
// (row r, column c) is m[c * 4 + r]. Plain math, no GL context needed.

// out = identity.
void SetIdentity4(double out[16]);

// out = a * b (the matrix glMultMatrixd(b) leaves when a is current). out may alias
// neither a nor b.
void Multiply4(const double a[16], const double b[16], double out[16]);

// out = m * v for a 4-component column vector. out may not alias v.
void Transform4(const double m[16], const double v[4], double out[4]);

// inv = m^-1 by Gauss-Jordan elimination with partial pivoting. Returns false and
// leaves inv unchanged when m is singular or not finite.
bool Invert4(const double m[16], double inv[16]);

}  // namespace View
}  // namespace Com

#endif
