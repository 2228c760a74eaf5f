// The vector row kernel of the scoring pass against the one-pixel kernel, on rows of random
// stacks, scores and contrasts (with the edge values 0, 1, 254 and 255 mixed in).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/stacking_merge_rows.h"

using namespace veltran::detail;

namespace {

struct RowData {
    std::vector<std::uint8_t> stack[3], score[3], weighted, depth, top3, pixels, contrast[3];

    RowData(int width, std::mt19937& rng)
    {
        std::uniform_int_distribution<int> byte(0, 255), pick(0, 9);
        auto value = [&] {
            const int edge[] = {0, 1, 254, 255};
            return std::uint8_t(pick(rng) == 0 ? edge[byte(rng) % 4] : byte(rng));
        };
        const std::size_t n = std::size_t(width) * 3;
        for (int s = 0; s < 3; ++s) {
            stack[s].resize(n);
            score[s].resize(n);
            contrast[s].resize(std::size_t(width));
            for (auto& b : stack[s]) b = value();
            for (std::size_t i = 0; i < n; ++i) score[s][i] = i % 3 == 1 ? 0 : value();
            for (auto& b : contrast[s]) b = value();
        }
        weighted.resize(n);
        depth.resize(n);
        top3.resize(n);
        pixels.resize(n);
        for (auto& b : weighted) b = value();
        for (std::size_t i = 0; i < n; ++i) depth[i] = i % 3 == 2 ? value() : 0;
        for (std::size_t i = 0; i < n; i += 3) {
            std::uint8_t t[3] = {value(), value(), value()};
            std::sort(t, t + 3);
            top3[i] = t[0], top3[i + 1] = t[1], top3[i + 2] = t[2];
        }
        for (auto& b : pixels) b = value();
    }

    MergeRow row(std::uint8_t code, int noise)
    {
        MergeRow r{};
        for (int s = 0; s < 3; ++s) {
            r.stack[s] = stack[s].data();
            r.score[s] = score[s].data();
            r.contrast[s] = contrast[s].data();
        }
        r.weighted = weighted.data();
        r.weighted_depth = depth.data();
        r.top3 = top3.data();
        r.pixels = pixels.data();
        r.code = code;
        r.noise = noise;
        return r;
    }

    bool operator==(const RowData& o) const
    {
        for (int s = 0; s < 3; ++s)
            if (stack[s] != o.stack[s] || score[s] != o.score[s]) return false;
        return weighted == o.weighted && depth == o.depth && top3 == o.top3;
    }
};

}  // namespace

TEST(MergeKernels, VectorRowsEqualOnePixelAtATime)
{
    if (!mergevectorsupported()) GTEST_SKIP() << "no vector kernel on this processor";
    std::mt19937 rng(7);
    const int noises[] = {-5, 0, 1, 6, 30, 251, 252, 300};
    for (int round = 0; round < 64; ++round) {
        const int width = 21 + round * 5;
        RowData plain(width, rng);
        RowData vector = plain;
        const std::uint8_t code = std::uint8_t(rng() % 256);
        const int noise = noises[round % 8];
        const int x0 = 5, x1 = width - 5;
        mergepixels(plain.row(code, noise), x0, x1);
        const int done = mergevector(vector.row(code, noise), x0, x1);
        EXPECT_EQ(done, x0 + (x1 - x0) / 16 * 16);
        mergepixels(vector.row(code, noise), done, x1);
        EXPECT_TRUE(plain == vector) << "width " << width << " code " << int(code) << " noise " << noise;
    }
}
