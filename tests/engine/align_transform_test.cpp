// The alignment's whole-frame transforms give exactly the bytes of the pixel primitives.
#include <gtest/gtest.h>

#include <random>

#include "engine/align_transform.h"
#include "engine/pixgraph.h"

using namespace veltran;

namespace {

// Every byte of each row is drawn from a Mersenne Twister with a fixed seed, so all channels get
// unrelated values and each call with the same arguments gives the same picture.
Image noise(int w, int h, PixelFormat format, unsigned seed)
{
    Image img(w, h, format);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (std::size_t i = 0; i < img.rowBytes(); ++i) img.row(y)[i] = std::uint8_t(rng());
    return img;
}

}  // namespace

TEST(Zoomframe, SameBytesAsZoombmp)
{
    // Factors near one (the alignment's), far from it, mirrored, and within the "no change" band.
    const double factors[][2] = {{1.0037, 1.0037}, {0.9962, 0.9962}, {1.5, 0.7}, {0.3, 2.5},
                                 {-1.2, 1.1},      {1.0005, 0.9995}, {1.0, 1.002}, {7.0, 7.0}};
    // Each factor pair runs on both pixel formats and four sizes, 64 cases in all, down to frames
    // of 2 × 3 and 1 × 1.
    for (const PixelFormat format : {PixelFormat::Bgr24, PixelFormat::Grey8})
        for (const auto& size : {std::pair{97, 61}, std::pair{64, 64}, std::pair{2, 3}, std::pair{1, 1}})
            for (const auto& f : factors) {
                const Image src = noise(size.first, size.second, format, 11);
                // Both copies come from one source, so any difference is the transform's own.
                Image expected = src, got = src;
                zoombmp(expected, f[0], f[1]);
                zoomframe(got, f[0], f[1]);
                EXPECT_EQ(got, expected) << size.first << "×" << size.second << " " << f[0] << " " << f[1];
            }
}

TEST(Rotateframe, SameBytesAsRotatebmp)
{
    const double angles[] = {0.0, 0.2, -0.37, 1.5, 3.0, 90.0, -135.0, 1e-9};
    // Each angle runs on both formats, three sizes and three centres, 144 cases; the centre (−5,
    // 80) lies outside every one of these frames.
    for (const PixelFormat format : {PixelFormat::Bgr24, PixelFormat::Grey8})
        for (const auto& size : {std::pair{97, 61}, std::pair{40, 70}, std::pair{2, 2}})
            for (const double a : angles)
                for (const auto& centre : {std::pair{size.first / 2, size.second / 2}, std::pair{0, 0}, std::pair{-5, 80}}) {
                    const Image src = noise(size.first, size.second, format, 5);
                    Image expected = src, got = src;
                    rotatebmp(expected, centre.first, centre.second, a);
                    rotateframe(got, centre.first, centre.second, a);
                    // The message names size, angle and centre so a failing case can be told
                    // apart.
                    EXPECT_EQ(got, expected) << size.first << "×" << size.second << " " << a << " about "
                                             << centre.first << "," << centre.second;
                }
}
