// The system sound and the synthesised completion tones, played through ALSA's default output.
#include "toolkit/sound.h"

#include <alsa/asoundlib.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>

namespace veltran::toolkit {

namespace {

constexpr int kSampleRate = 44100;
constexpr double kAmplitude = 0.25 * 32767.0;
constexpr int kFadeMs = 5;

SoundHandler& handlerSlot()
{
    static SoundHandler handler;
    return handler;
}

// ALSA reports problems (no card, no server) on stderr by default; the program stays quiet.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

struct PcmCloser {
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using PcmHandle = std::unique_ptr<snd_pcm_t, PcmCloser>;

}  // namespace

SoundHandler setSoundHandler(SoundHandler handler)
{
    SoundHandler previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

void playSystemSound()
{
    if (handlerSlot()) {
        handlerSlot()(Sound::System);
        return;
    }
    QApplication::beep();
}

void playCompletionSignal()
{
    if (handlerSlot()) {
        handlerSlot()(Sound::CompletionSignal);
        return;
    }
    QApplication::beep();
    static const std::vector<std::int16_t> samples = synthesiseTones(kCompletionTones, kSampleRate);
    playSamples(samples, kSampleRate);
}

std::vector<std::int16_t> synthesiseTones(std::span<const Tone> tones, int sample_rate)
{
    std::vector<std::int16_t> out;
    for (const Tone& tone : tones) {
        const int n = int(std::int64_t(tone.duration_ms) * sample_rate / 1000);
        const int fade = std::min(n / 2, kFadeMs * sample_rate / 1000);
        const double step = 2.0 * std::numbers::pi * tone.frequency_hz / sample_rate;
        for (int i = 0; i < n; ++i) {
            double gain = 1.0;
            if (fade > 0) gain = std::min({1.0, double(i) / fade, double(n - 1 - i) / fade});
            out.push_back(std::int16_t(std::lround(kAmplitude * gain * std::sin(step * i))));
        }
    }
    return out;
}

bool playSamples(const std::vector<std::int16_t>& samples, int sample_rate)
{
    using namespace std::chrono;
    if (samples.empty()) return true;
    snd_lib_error_set_handler(quietAlsa);

    // Opened without blocking so a busy or missing device answers at once.
    snd_pcm_t* raw = nullptr;
    if (snd_pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
    PcmHandle pcm(raw);
    if (snd_pcm_set_params(raw, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, unsigned(sample_rate), 1,
                           100000) < 0)
        return false;

    // A device that stalls must not hold the program: give up a little after the sound's length.
    const auto length = milliseconds(std::int64_t(samples.size()) * 1000 / sample_rate);
    const auto deadline = steady_clock::now() + length + seconds(2);

    std::size_t done = 0;
    while (done < samples.size()) {
        if (steady_clock::now() > deadline) return true;
        const snd_pcm_sframes_t n = snd_pcm_writei(raw, samples.data() + done, samples.size() - done);
        if (n == -EAGAIN) {
            snd_pcm_wait(raw, 50);
        } else if (n < 0) {
            if (snd_pcm_recover(raw, int(n), 1) < 0) return true;
        } else {
            done += std::size_t(n);
        }
    }
    // Short sounds may not have filled the buffer far enough to start on their own.
    if (snd_pcm_state(raw) == SND_PCM_STATE_PREPARED) snd_pcm_start(raw);
    while (steady_clock::now() < deadline && snd_pcm_state(raw) == SND_PCM_STATE_RUNNING) {
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(raw, &delay) < 0 || delay <= 0) break;
        std::this_thread::sleep_for(std::min(milliseconds(20), milliseconds(delay * 1000 / sample_rate + 1)));
    }
    return true;
}

}  // namespace veltran::toolkit
