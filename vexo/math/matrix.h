#pragma once
// 4 x 4 matrices and 2D affine transforms.
//
// Matrices are stored row by row: element (row r, column c) is m[4 r + c].
// They are applied to column vectors, so translation sits in the last column
// (m[3], m[7], m[11]).
#include "vexo/math/rect.h"
#include "vexo/math/vector.h"

namespace vexo::math {

struct Matrix {
    float m[16];

    // The identity.
    Matrix();
    // Elements in storage order (row by row).
    explicit Matrix(const float (&elements)[16]);

    // Sets the matrix to the identity.
    void Identity();
    // Replaces this matrix by the product this x other.
    void Multiply(const Matrix& other);
    // The inverse, by Gauss-Jordan elimination with partial pivoting. A
    // singular matrix is not detected: it gives non-finite elements.
    static Matrix Invert(const Matrix& matrix);

    float& operator()(int row, int column) { return m[4 * row + column]; }
    float operator()(int row, int column) const { return m[4 * row + column]; }
    bool operator==(const Matrix& other) const;
};

// this x other as a new matrix.
Matrix operator*(const Matrix& a, const Matrix& b);

// A 2D affine transform as a 3 x 3 matrix row by row, last row 0 0 1:
// x' = m[0] x + m[1] y + m[2], y' = m[3] x + m[4] y + m[5]. The identity flag
// promises that the elements are those of the identity.
struct Affine2D {
    float m[9];
    bool identity;

    // The identity, flagged as such.
    Affine2D();
    // The transform (a b tx / c d ty / 0 0 1), not flagged as the identity.
    Affine2D(float a, float b, float tx, float c, float d, float ty);
};

// The 2D transform of scene nodes and render models.
using Transform2D = Affine2D;

// The affine product a x b: a copy of b (flag included) when a carries the
// identity flag; otherwise the top two rows from the top two rows of a and b,
// the last row 0 0 1 and the flag cleared.
Affine2D operator*(const Affine2D& a, const Affine2D& b);
// The full 3 x 3 product a x b of all nine elements: a copy of b (flag
// included) when a carries the identity flag, otherwise flag cleared.
Affine2D FullProduct(const Affine2D& a, const Affine2D& b);
// The general 3 x 3 inverse (adjugate over the determinant of all nine
// elements), flag cleared. A singular transform is not detected: it gives
// non-finite elements.
Affine2D Inverse(const Affine2D& transform);
// The point mapped by the transform; unchanged when the identity flag is set.
Vector2<float> TransformPoint(const Affine2D& transform, const Vector2<float>& point);
// True when all nine elements are finite numbers.
bool IsFinite(const Affine2D& transform);

// The 4 x 4 form of a 2D transform: rows (a b 0 tx), (c d 0 ty), (0 0 1 0), (0 0 0 1).
Matrix Matrix4FromAffine2D(const Affine2D& transform);

// Bounding rectangle of the rectangle's corners (z = 0) taken as row vectors
// through the matrix: (m0 x + m4 y + m12, m1 x + m5 y + m13); no perspective
// division.
Rect<float> TransformRect(const Rect<float>& rect, const Matrix& matrix);

// Bounding rectangle of the rectangle's corners mapped by the 2D transform;
// the corners stay as they are when the identity flag is set.
Rect<float> TransformRect2D(const Rect<float>& rect, const Affine2D& transform);

} // namespace vexo::math
