/*
 * Builds, combines and inverts the 4×4 matrices behind the views and the mirror. Elements are
 * floats stored by column, while products and elimination run in double and are rounded to float
 * once, when a result is written. translation and scaling start from identityMatrix and overwrite
 * a few elements. Each function returns a new matrix and shares no state with the others.
 */
#include "lumivex/MatrixMath.h"

#include <cmath>
#include <utility>

namespace lumivex
{
Matrix identityMatrix() noexcept
{
    Matrix m {};
    // Index c·4 + r with r = c gives 0, 5, 10 and 15, the diagonal.
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    return m;
}

Matrix multiply (const Matrix& a, const Matrix& b) noexcept
{
    Matrix out {};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<double> (element (a, row, k)) * static_cast<double> (element (b, k, column));
            out[static_cast<std::size_t> (column * 4 + row)] = static_cast<float> (sum);
        }
    return out;
}

Matrix inverse (const Matrix& source) noexcept
{
    // Gauss-Jordan elimination with partial pivoting on [m | I], in double precision.
    double a[4][8] {};
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
            a[row][column] = element (source, row, column);
        a[row][4 + row] = 1.0;
    }

    for (int column = 0; column < 4; ++column)
    {
        int pivot = column;
        for (int row = column + 1; row < 4; ++row)
            if (std::abs (a[row][column]) > std::abs (a[pivot][column]))
                pivot = row;
        // The pivot has the largest magnitude left in its column, so a zero here means that no row
        // can supply one. The test is exact: a nearly singular matrix is still inverted, with
        // large elements.
        if (a[pivot][column] == 0.0)
            return Matrix {};
        if (pivot != column)
            for (int k = 0; k < 8; ++k)
                std::swap (a[pivot][k], a[column][k]);

        const double scale = 1.0 / a[column][column];
        for (int k = 0; k < 8; ++k)
            a[column][k] *= scale;
        for (int row = 0; row < 4; ++row)
        {
            if (row == column || a[row][column] == 0.0)
                continue;
            // Copied first, because the loop below overwrites a[row][column] when k reaches
            // column.
            const double factor = a[row][column];
            for (int k = 0; k < 8; ++k)
                a[row][k] -= factor * a[column][k];
        }
    }

    Matrix out {};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out[static_cast<std::size_t> (column * 4 + row)] = static_cast<float> (a[row][4 + column]);
    return out;
}

Vec3 transformPoint (const Matrix& m, Vec3 p) noexcept
{
    // The fourth row is not read and nothing is divided by w, so a projection matrix would not
    // give projected points here.
    const auto row = [&] (int r) {
        return static_cast<float> (static_cast<double> (element (m, r, 0)) * p.x + static_cast<double> (element (m, r, 1)) * p.y
                                   + static_cast<double> (element (m, r, 2)) * p.z + static_cast<double> (element (m, r, 3)));
    };
    return { row (0), row (1), row (2) };
}

Matrix translation (Vec3 t) noexcept
{
    Matrix m = identityMatrix();
    // Indices 12 to 14 are column 3, rows 0 to 2: the terms that transformPoint adds unmultiplied.
    m[12] = t.x;
    m[13] = t.y;
    m[14] = t.z;
    return m;
}

Matrix scaling (Vec3 s) noexcept
{
    Matrix m = identityMatrix();
    m[0] = s.x;
    m[5] = s.y;
    m[10] = s.z;
    return m;
}
} // namespace lumivex
