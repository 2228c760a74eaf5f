// The completion signal's tones and the sound seam.
#include <gtest/gtest.h>

#include "toolkit/sound.h"

using namespace veltran::toolkit;

namespace {

// Sign changes from negative to non-negative: one per period of a sine.
int rises(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to)
{
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++n;
    return n;
}

TEST(Sound, CompletionTonesHaveTheirPitchAndLength)
{
    constexpr int rate = 8000;
    const auto samples = synthesiseTones(kCompletionTones, rate);
    ASSERT_EQ(samples.size(), std::size_t(950 * rate / 1000));
    std::size_t start = 0;
    for (const Tone& t : kCompletionTones) {
        SCOPED_TRACE(t.frequency_hz);
        const std::size_t n = std::size_t(t.duration_ms) * rate / 1000;
        const int expected = t.frequency_hz * t.duration_ms / 1000;
        EXPECT_NEAR(rises(samples, start, start + n), expected, 1);
        // Faded in and out: the joins between tones are silent.
        EXPECT_EQ(samples[start], 0);
        EXPECT_LE(std::abs(samples[start + n - 1]), 1);
        start += n;
    }
    int peak = 0;
    for (auto v : samples) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 4000);
    EXPECT_LT(peak, 16000);
}

TEST(Sound, HandlerReceivesTheSoundsInsteadOfTheSpeakers)
{
    std::vector<Sound> played;
    const SoundHandler old = setSoundHandler([&](Sound s) { played.push_back(s); });
    playCompletionSignal();
    playSystemSound();
    setSoundHandler(old);
    EXPECT_EQ(played, (std::vector<Sound>{Sound::CompletionSignal, Sound::System}));
}

// On a machine without an audio device the samples are skipped, and nothing is printed.
TEST(Sound, PlayingWithoutADeviceIsQuiet)
{
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    playSamples(synthesiseTones(std::vector<Tone>{{440, 10}}, 8000), 8000);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
