// The still pictures and the splash sky the program embeds: seven 2000 × 1000 WebP files,
// each a rendered picture rather than a flat or blank one, and the three looks of a model
// seen from cameras far enough apart to tell them from each other.

#include "tests/tools/StillPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace
{
using verdell::test::RgbPicture;

struct Levels
{
    int range = 0;        ///< brightest sample − darkest sample
    double spread = 0.0;  ///< standard deviation of the samples
    double detail = 0.0;  ///< mean absolute difference of horizontally neighbouring samples
};

Levels levelsOf (const RgbPicture& p)
{
    Levels levels;
    int lo = 255, hi = 0;
    double sum = 0.0, squares = 0.0, steps = 0.0;
    const std::size_t row = static_cast<std::size_t> (p.width) * 3;
    for (std::size_t i = 0; i < p.rgb.size(); ++i)
    {
        const int v = p.rgb[i];
        lo = std::min (lo, v);
        hi = std::max (hi, v);
        sum += v;
        squares += double (v) * v;
        if (i % row + 3 < row)
            steps += std::abs (v - int { p.rgb[i + 3] });
    }
    const double n = static_cast<double> (std::max<std::size_t> (1, p.rgb.size()));
    levels.range = hi - lo;
    levels.spread = std::sqrt (std::max (0.0, squares / n - (sum / n) * (sum / n)));
    levels.detail = steps / n;
    return levels;
}
} // namespace

// A flat fill or a gradient (what stood here before the renderer drew them) has almost no
// detail between neighbouring pixels; a rendered room has edges, texture and noise
// everywhere, highlights near white and shadows near black.
TEST (StillPictures, SevenDecodeAt2000By1000AndAreRenderedPictures)
{
    for (const auto& file : verdell::test::stillPictureFiles())
    {
        SCOPED_TRACE (file);
        const auto picture = verdell::test::embeddedPicture (file);
        ASSERT_EQ (picture.width, 2000);
        ASSERT_EQ (picture.height, 1000);
        const auto levels = levelsOf (picture);
        std::printf ("%s: range %d, spread %.1f, detail %.2f\n", file.c_str(), levels.range, levels.spread, levels.detail);
        EXPECT_GE (levels.range, 160);
        EXPECT_GE (levels.spread, 6.0);
        EXPECT_GE (levels.detail, 0.15);
    }
}

TEST (StillPictures, TheThreeLooksOfAModelDiffer)
{
    const auto files = verdell::test::stillPictureFiles();
    for (std::size_t model = 0; model < 2; ++model)
        for (std::size_t a = 0; a < 3; ++a)
            for (std::size_t b = a + 1; b < 3; ++b)
            {
                const auto& fileA = files[model * 3 + a];
                const auto& fileB = files[model * 3 + b];
                SCOPED_TRACE (fileA + " against " + fileB);
                const auto pictureA = verdell::test::embeddedPicture (fileA);
                const auto pictureB = verdell::test::embeddedPicture (fileB);
                ASSERT_FALSE (pictureA.rgb.empty());
                ASSERT_EQ (pictureA.rgb.size(), pictureB.rgb.size());
                const auto d = verdell::test::differenceOf (pictureA, pictureB);
                std::printf ("%s / %s: mean difference %.2f, %.2f %% of the samples more than 32 apart\n", fileA.c_str(),
                             fileB.c_str(), d.mean, d.farShare * 100.0);
                EXPECT_GE (d.mean, 5.0);
            }
}
