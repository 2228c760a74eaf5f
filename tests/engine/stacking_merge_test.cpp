// The vector row kernel of the scoring pass against the one-pixel kernel, on rows of random
// stacks, scores and contrasts (with the edge values 0, 1, 254 and 255 mixed in).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/stacking_rows.h"

using namespace veltran::detail;

namespace {

// Holds one row of every plane the merge and blend kernels read or write. A kernel's result is
// checked by copying a RowData, running two kernels on the two copies and comparing the copies
// with operator==.
struct RowData {
    // Colour rows of three bytes per pixel; scores, depth codes and contrasts of one.
    std::vector<std::uint8_t> stack[3], score[3], depth[3], weighted, weightedDepth, top3, pixels, contrast[3];

    // Every byte comes from value(). One draw in ten (pick gives 0) takes one of the edge bytes 0,
    // 1, 254 or 255; the rest are uniform over 0..255. Colour rows hold 3·width bytes; score,
    // depth, contrast and weightedDepth hold width bytes.
    RowData(int width, std::mt19937& rng)
    {
        std::uniform_int_distribution<int> byte(0, 255), pick(0, 9);
        auto value = [&] {
            const int edge[] = {0, 1, 254, 255};
            return std::uint8_t(pick(rng) == 0 ? edge[byte(rng) % 4] : byte(rng));
        };
        const std::size_t n = std::size_t(width) * 3;
        const std::size_t w = std::size_t(width);
        for (int s = 0; s < 3; ++s) {
            stack[s].resize(n);
            for (auto* plane : {&score[s], &depth[s], &contrast[s]}) {
                plane->resize(w);
                for (auto& b : *plane) b = value();
            }
            for (auto& b : stack[s]) b = value();
        }
        weighted.resize(n);
        weightedDepth.resize(w);
        top3.resize(n);
        pixels.resize(n);
        for (auto& b : weighted) b = value();
        for (auto& b : weightedDepth) b = value();
        // Each pixel's three top3 bytes are sorted, so the lowest comes first and the highest
        // last.
        for (std::size_t i = 0; i < n; i += 3) {
            std::uint8_t t[3] = {value(), value(), value()};
            std::sort(t, t + 3);
            top3[i] = t[0], top3[i + 1] = t[1], top3[i + 2] = t[2];
        }
        for (auto& b : pixels) b = value();
    }

    // Without the top three, their rows stay out of the merge.
    MergeRow row(std::uint8_t code, int noise, bool topthree = true)
    {
        // The braces zero the whole struct. When topthree is false, weighted, weighted_depth and
        // top3 therefore stay null.
        MergeRow r{};
        for (int s = 0; s < 3; ++s) {
            r.stack[s] = stack[s].data();
            r.score[s] = score[s].data();
            r.depth[s] = depth[s].data();
            r.contrast[s] = contrast[s].data();
        }
        if (topthree) {
            r.weighted = weighted.data();
            r.weighted_depth = weightedDepth.data();
            r.top3 = top3.data();
        }
        r.pixels = pixels.data();
        r.code = code;
        r.noise = noise;
        return r;
    }

    // Pixels and contrast are left out of the comparison, so kernels are compared only on the
    // stack, score, depth and top-three planes.
    bool operator==(const RowData& o) const
    {
        for (int s = 0; s < 3; ++s)
            if (stack[s] != o.stack[s] || score[s] != o.score[s] || depth[s] != o.depth[s]) return false;
        return weighted == o.weighted && weightedDepth == o.weightedDepth && top3 == o.top3;
    }
};

}  // namespace

// One copy runs mergepixels over [x0, x1). The other runs a block kernel, and then mergepixels on
// whatever the block kernel left. The two copies must end byte for byte equal.
TEST(MergeKernels, VectorRowsEqualOnePixelAtATime)
{
    if (!mergevectorsupported()) GTEST_SKIP() << "no vector kernel on this processor";
    std::mt19937 rng(7);
    const int noises[] = {-5, 0, 1, 6, 30, 251, 252, 300};
    for (int round = 0; round < 64; ++round) {
        // Widths run 21, 26, … 336, so x1 − x0 runs from 11 to 326. The first round has fewer than
        // 16 pixels, and the block kernel must then process none of them.
        const int width = 21 + round * 5;
        RowData plain(width, rng);
        RowData vector = plain;
        const std::uint8_t code = std::uint8_t(rng() % 256);
        const int noise = noises[round % 8];
        const int x0 = 5, x1 = width - 5;
        // The top-three planes take part in rounds 0 and 1 of every four and stay out in rounds 2
        // and 3.
        const bool topthree = round % 4 < 2;
        // This untouched copy shows whether a run without the top three wrote to those planes.
        const RowData before = plain;
        mergepixels(plain.row(code, noise, topthree), x0, x1);
        // Odd rounds take the kernel the scoring pass uses (32 pixels wide first where the
        // processor allows), even rounds the 16-pixel kernel alone.
        const MergeRow row = vector.row(code, noise, topthree);
        const int done = round % 2 ? mergevector(row, x0, x1) : mergenarrow(row, x0, x1);
        // Blocks are counted from x0 in whole 16-pixel steps. For width 26, x1 − x0 = 16, so done
        // is 21 = x1. For width 21 it is 11, so done stays at 5. The wide-first kernel must still
        // stop on a 16-pixel boundary.
        EXPECT_EQ(done, x0 + (x1 - x0) / 16 * 16);
        // The one-pixel kernel finishes the tail from done. This split is the one the scoring pass
        // relies on.
        mergepixels(vector.row(code, noise, topthree), done, x1);
        if (!topthree) {
            EXPECT_TRUE(plain.weighted == before.weighted && plain.weightedDepth == before.weightedDepth &&
                        plain.top3 == before.top3);
        }
        EXPECT_TRUE(plain == vector) << "width " << width << " code " << int(code) << " noise " << noise;
    }
}

// Same check for the 32-pixel kernel alone. Widths step by 7, up to 462, so the row holds zero to
// fourteen 32-pixel blocks.
TEST(MergeKernels, WideRowsEqualOnePixelAtATime)
{
    if (!mergewidesupported()) GTEST_SKIP() << "no 32-pixel kernel on this processor";
    std::mt19937 rng(13);
    const int noises[] = {-5, 0, 1, 6, 30, 251, 252, 300};
    for (int round = 0; round < 64; ++round) {
        const int width = 21 + round * 7;
        RowData plain(width, rng);
        RowData wide = plain;
        const std::uint8_t code = std::uint8_t(rng() % 256);
        const int noise = noises[round % 8];
        const int x0 = 5, x1 = width - 5;
        const bool topthree = round % 4 < 2;
        mergepixels(plain.row(code, noise, topthree), x0, x1);
        const int done = mergewide(wide.row(code, noise, topthree), x0, x1);
        // For example width 77 gives x1 − x0 = 67, which is two blocks, so done = 5 + 64 = 69.
        EXPECT_EQ(done, x0 + (x1 - x0) / 32 * 32);
        mergepixels(wide.row(code, noise, topthree), done, x1);
        EXPECT_TRUE(plain == wide) << "width " << width << " code " << int(code) << " noise " << noise;
    }
}

// The blend kernels write into result and depthindex buffers of their own. Pass v = 0 blends the
// whole row one pixel at a time; pass v = 1 runs blendvector first and finishes with blendpixels.
// Both buffers must match.
TEST(BlendKernels, VectorRowsEqualOnePixelAtATime)
{
    if (!blendvectorsupported()) GTEST_SKIP() << "no vector kernel on this processor";
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        const int width = 16 + round * 7;
        RowData in(width, rng);
        // Scores small enough to reach the coarse branch of the Smart filter now and then.
        if (round % 2)
            for (int s = 0; s < 3; ++s)
                for (auto& b : in.score[s]) b = std::uint8_t(b % 12);
        // f cycles through 1..13 and selects the row of fixed that supplies cf, cm and cc.
        const int f = 1 + round % 13;
        const int fixed[13][3] = {{220, 35, 0}, {165, 90, 0}, {110, 145, 0}, {55, 200, 0}, {0, 255, 0},
                                  {60, 155, 40}, {40, 135, 80}, {20, 115, 120}, {0, 95, 160}, {0, 0, 255},
                                  {0, 0, 255}, {0, 0, 255}, {0, 0, 255}};
        std::vector<std::uint8_t> result[2], index[2];
        for (int v = 0; v < 2; ++v) {
            result[v].assign(in.pixels.size(), 0);
            index[v].assign(in.pixels.size(), 0);
            BlendRow row{};
            for (int s = 0; s < 3; ++s) {
                row.stack[s] = in.stack[s].data();
                row.score[s] = in.score[s].data();
                row.depth[s] = in.depth[s].data();
            }
            row.result = result[v].data();
            row.depthindex = index[v].data();
            // The Smart filter is off in every third round, starting with round 0.
            row.smart = round % 3 != 0;
            row.cf = fixed[f - 1][0], row.cm = fixed[f - 1][1], row.cc = fixed[f - 1][2];
            // The vector kernel starts at 0 here, so it stops at the last multiple of 16. Width 23
            // gives 16.
            const int done = v ? blendvector(row, 0, width) : 0;
            EXPECT_EQ(done, v ? width / 16 * 16 : 0);
            blendpixels(row, done, width);
        }
        EXPECT_EQ(result[0], result[1]) << "round " << round;
        EXPECT_EQ(index[0], index[1]) << "round " << round;
    }
}
