// Brightness measure, brightness shift, the proposed background colour and white balance.
#include "engine/brightness.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/errors.h"

namespace veltran {

// splitmix64: small, fast and the same on every compiler and library, which the standard
// distributions are not.
std::uint64_t SampleRandom::next()
{
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int SampleRandom::below(int n)
{
    if (n <= 0) return 0;
    // The top 32 bits scaled to 0 .. n − 1 (Lemire's multiply-shift; the bias is below 2^-20
    // for pictures up to 65535 pixels wide).
    return int(((next() >> 32) * std::uint64_t(n)) >> 32);
}

int brightnessmeasure(const Image& picture, std::uint32_t seed)
{
    if (picture.empty()) return 0;
    SampleRandom random(seed);
    const int h = picture.height(), w = picture.width();
    std::uint64_t sum = 0;
    for (int i = 0; i < 1000; ++i) {
        const int y = random.below(h * 8 / 10) + h / 10;
        const int x = random.below(w * 8 / 10) + w / 10;
        const Image::Bgr p = picture.pixel(x, y);
        sum += 11u * p.b + 59u * p.g + 30u * p.r;
    }
    std::uint64_t q = sum / 300000, rest = sum % 300000;
    if (rest * 2 > 300000 || (rest * 2 == 300000 && (q & 1))) ++q;
    return int(q);
}

void shiftbrightness(Image& picture, int h)
{
    if (h == 0) return;
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) table[std::size_t(v)] = std::uint8_t(std::clamp(v + h, 0, 255));
    const std::size_t n = picture.rowBytes();
    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t* p = picture.row(y);
        for (std::size_t i = 0; i < n; ++i) p[i] = table[p[i]];
    }
}

Image::Bgr searchbgcolour(const Image& picture, std::uint32_t seed)
{
    if (picture.empty()) return {};
    SampleRandom random(seed);
    std::array<Image::Bgr, 199> samples;
    for (auto& s : samples) {
        const int y = random.below(picture.height());
        const int x = random.below(picture.width());
        s = picture.pixel(x, y);
    }
    // Equal keys keep their drawing order, as the repeated exchange of neighbours leaves them.
    const auto key = [](const Image::Bgr& p) { return p.b + 4 * p.g + 2 * p.r; };
    std::stable_sort(samples.begin(), samples.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    return samples[99];
}

WhiteBalanceGains whitebalancegains(Image::Bgr t)
{
    const int l0 = (28 * t.b + 150 * t.g + 77 * t.r) >> 8;
    if (l0 == 0)
        throw UserError("The target colour is black (or nearly), so it cannot be made neutral grey; choose a brighter "
                        "target colour.");
    return {(l0 - t.b) * 255 / l0, (l0 - t.g) * 255 / l0, (l0 - t.r) * 255 / l0};
}

void whitebalance(Image& picture, const WhiteBalanceGains& k)
{
    // The gain of each channel for every luma: L·k div 255 (C++ division truncates as the rule asks).
    std::array<std::array<int, 256>, 3> d{};
    for (int l = 0; l < 256; ++l) {
        d[0][std::size_t(l)] = l * k.b / 255;
        d[1][std::size_t(l)] = l * k.g / 255;
        d[2][std::size_t(l)] = l * k.r / 255;
    }
    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t* p = picture.row(y);
        for (int x = 0; x < picture.width(); ++x, p += 3) {
            const int l = (28 * p[0] + 150 * p[1] + 77 * p[2]) >> 8;
            for (int c = 0; c < 3; ++c) p[c] = std::uint8_t(std::clamp(p[c] + d[std::size_t(c)][std::size_t(l)], 0, 255));
        }
    }
}

}  // namespace veltran
