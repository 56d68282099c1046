/*
 * Builds, multiplies and inverts 4 x 4 matrices and 2D affine transforms, and maps points and
 * rectangles through them. In a product a x b the right factor acts first on a column vector. The
 * identity flag of Affine2D is a shortcut that the products test on the left factor and the
 * mappings on the transform, so code that writes to m must clear it too. TransformRect reads its
 * offsets from m[12] and m[13], whereas Matrix4FromAffine2D writes them to m[3] and m[7].
 */
#include "vexo/math/matrix.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

namespace vexo::math {

namespace {

struct Point {
    float x;
    float y;
};

// The smallest x and y must be settled over all four points before sizes are measured from them,
// hence the two passes. Corner order does not matter, so a negative width comes out positive: x 10
// with width -4 has corners at 10 and 6 and gives x 6, width 4.
Rect<float> BoundingRect(const Point (&points)[4])
{
    Rect<float> r(FLT_MAX, FLT_MAX, 0.0f, 0.0f);
    for (const Point& p : points) {
        if (p.x < r.x)
            r.x = p.x;
        if (p.y < r.y)
            r.y = p.y;
    }
    for (const Point& p : points) {
        if (p.x - r.x > r.width)
            r.width = p.x - r.x;
        if (p.y - r.y > r.height)
            r.height = p.y - r.y;
    }
    return r;
}

void Corners(const Rect<float>& rect, Point (&points)[4])
{
    points[0] = {rect.x, rect.y};
    points[1] = {rect.x + rect.width, rect.y};
    points[2] = {rect.x + rect.width, rect.y + rect.height};
    points[3] = {rect.x, rect.y + rect.height};
}

} // namespace

Matrix::Matrix()
{
    Identity();
}

Matrix::Matrix(const float (&elements)[16])
{
    std::memcpy(m, elements, sizeof m);
}

void Matrix::Identity()
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void Matrix::Multiply(const Matrix& other)
{
    // The old values are copied because each row of m is overwritten while its four sums still
    // read that row.
    const Matrix a = *this;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[4 * r + k] * other.m[4 * k + c];
            m[4 * r + c] = sum;
        }
    }
}

Matrix Matrix::Invert(const Matrix& matrix)
{
    Matrix work = matrix;
    Matrix result;
    for (int d = 0; d < 4; ++d) {
        if (d < 3) {
            // The entry of largest magnitude at or below the diagonal becomes the pivot, so a zero
            // on the diagonal does not stop an invertible matrix. Both matrices swap the same
            // rows, since result must undergo every step that turns work into the identity.
            int best = d;
            for (int i = d + 1; i < 4; ++i) {
                if (std::fabs(work(i, d)) > std::fabs(work(best, d)))
                    best = i;
            }
            if (best != d) {
                for (int c = 0; c < 4; ++c) {
                    std::swap(work(d, c), work(best, c));
                    std::swap(result(d, c), result(best, c));
                }
            }
        }
        for (int i = 0; i < 4; ++i) {
            // Read again for each row, because the pivot row is scaled midway. With a pivot of 4,
            // rows above subtract a quarter of their entry times the unscaled row; once the row is
            // scaled the pivot reads 1, and rows below subtract their whole entry times the scaled
            // row.
            const float pivot = work(d, d);
            if (i == d) {
                const float scale = 1.0f / pivot;
                for (int c = 0; c < 4; ++c) {
                    work(d, c) *= scale;
                    result(d, c) *= scale;
                }
            } else {
                const float factor = work(i, d) / pivot;
                for (int c = 0; c < 4; ++c) {
                    work(i, c) -= factor * work(d, c);
                    result(i, c) -= factor * result(d, c);
                }
            }
        }
    }
    return result;
}

bool Matrix::operator==(const Matrix& other) const
{
    for (int i = 0; i < 16; ++i) {
        if (m[i] != other.m[i])
            return false;
    }
    return true;
}

Matrix operator*(const Matrix& a, const Matrix& b)
{
    Matrix r = a;
    r.Multiply(b);
    return r;
}

Affine2D::Affine2D() : m{1, 0, 0, 0, 1, 0, 0, 0, 1}, identity(true) {}

Affine2D::Affine2D(float a, float b, float tx, float c, float d, float ty)
    : m{a, b, tx, c, d, ty, 0, 0, 1}, identity(false)
{
}

// The order counts: a moving by 10 in x times b scaling by 2 gives m[2] = 10, so x becomes 2x +
// 10; b x a gives m[2] = 20.
Affine2D operator*(const Affine2D& a, const Affine2D& b)
{
    if (a.identity)
        return b;
    const float* x = a.m;
    const float* y = b.m;
    Affine2D r;
    r.m[0] = x[0] * y[0] + x[1] * y[3];
    r.m[1] = x[0] * y[1] + x[1] * y[4];
    r.m[2] = x[0] * y[2] + x[1] * y[5] + x[2];
    r.m[3] = x[3] * y[0] + x[4] * y[3];
    r.m[4] = x[3] * y[1] + x[4] * y[4];
    r.m[5] = x[3] * y[2] + x[4] * y[5] + x[5];
    r.m[6] = 0.0f;
    r.m[7] = 0.0f;
    r.m[8] = 1.0f;
    r.identity = false;
    return r;
}

Affine2D FullProduct(const Affine2D& a, const Affine2D& b)
{
    if (a.identity)
        return b;
    Affine2D r;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            r.m[3 * row + column] = a.m[3 * row] * b.m[column] + a.m[3 * row + 1] * b.m[3 + column] +
                                    a.m[3 * row + 2] * b.m[6 + column];
    r.identity = false;
    return r;
}

Affine2D Inverse(const Affine2D& t)
{
    const float* m = t.m;
    // The cofactors of the first row serve twice, for the determinant and as the first column of
    // the inverse. Scaling by 2 with tx 6 has c00 = 2 and determinant 4, which gives a scale of
    // 0.5 and a tx of -12 / 4 = -3.
    const float c00 = m[4] * m[8] - m[5] * m[7];
    const float c01 = m[5] * m[6] - m[3] * m[8];
    const float c02 = m[3] * m[7] - m[4] * m[6];
    const float determinant = m[0] * c00 + m[1] * c01 + m[2] * c02;
    Affine2D r;
    r.m[0] = c00 / determinant;
    r.m[1] = (m[2] * m[7] - m[1] * m[8]) / determinant;
    r.m[2] = (m[1] * m[5] - m[2] * m[4]) / determinant;
    r.m[3] = c01 / determinant;
    r.m[4] = (m[0] * m[8] - m[2] * m[6]) / determinant;
    r.m[5] = (m[2] * m[3] - m[0] * m[5]) / determinant;
    r.m[6] = c02 / determinant;
    r.m[7] = (m[1] * m[6] - m[0] * m[7]) / determinant;
    r.m[8] = (m[0] * m[4] - m[1] * m[3]) / determinant;
    r.identity = false;
    return r;
}

Vector2<float> TransformPoint(const Affine2D& t, const Vector2<float>& p)
{
    if (t.identity)
        return p;
    return {t.m[0] * p.x + t.m[1] * p.y + t.m[2], t.m[3] * p.x + t.m[4] * p.y + t.m[5]};
}

bool IsFinite(const Affine2D& t)
{
    for (float e : t.m)
        if (!std::isfinite(e))
            return false;
    return true;
}

Matrix Matrix4FromAffine2D(const Affine2D& t)
{
    Matrix r;
    for (float& e : r.m)
        e = 0.0f;
    r.m[0] = t.m[0];
    r.m[1] = t.m[1];
    r.m[3] = t.m[2];
    r.m[4] = t.m[3];
    r.m[5] = t.m[4];
    r.m[7] = t.m[5];
    r.m[10] = 1.0f;
    r.m[15] = 1.0f;
    return r;
}

Rect<float> TransformRect(const Rect<float>& rect, const Matrix& matrix)
{
    const float* m = matrix.m;
    Point points[4];
    Corners(rect, points);
    for (Point& p : points) {
        const float pz = 0.0f;
        const Point q{m[0] * p.x + m[4] * p.y + m[8] * pz + m[12],
                      m[1] * p.x + m[5] * p.y + m[9] * pz + m[13]};
        p = q;
    }
    return BoundingRect(points);
}

// A quarter turn (x' = -y, y' = x) takes the rectangle 0, 0, 4, 2 to corners from (-2, 0) to (0,
// 4), so the result is -2, 0, 2, 4.
Rect<float> TransformRect2D(const Rect<float>& rect, const Affine2D& transform)
{
    Point points[4];
    Corners(rect, points);
    if (!transform.identity) {
        const float* m = transform.m;
        for (Point& p : points) {
            const Point q{m[0] * p.x + m[1] * p.y + m[2], m[3] * p.x + m[4] * p.y + m[5]};
            p = q;
        }
    }
    return BoundingRect(points);
}

} // namespace vexo::math
