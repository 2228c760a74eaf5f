// Sounds of the program: the system's default sound and the completion signal of long
// operations (the system sound, then four rising tones synthesised and played on the default
// audio output). Without an audio device the tones are skipped silently. Tests install a
// handler that records what would have been played.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace veltran::toolkit {

struct Tone {
    int frequency_hz;
    int duration_ms;
};

// 440, 550, 660 Hz for 150 ms each, then 880 Hz for 500 ms.
inline constexpr std::array<Tone, 4> kCompletionTones{{{440, 150}, {550, 150}, {660, 150}, {880, 500}}};

enum class Sound { System, CompletionSignal };

using SoundHandler = std::function<void(Sound)>;
// Installs a handler that receives every following sound instead of the speakers; returns the
// previous one. An empty handler restores the real output.
SoundHandler setSoundHandler(SoundHandler handler);

// The system's default (warning) sound.
void playSystemSound();
// The system sound, then the four tones one after the other. Blocks while the tones play
// (about one second) and never longer than a short safety limit.
void playCompletionSignal();

// 16-bit mono samples of the tones one after the other, each a sine with a few milliseconds of
// fade at both ends so the joins do not click.
std::vector<std::int16_t> synthesiseTones(std::span<const Tone> tones, int sample_rate);

// Plays mono 16-bit samples on the default audio output and waits until they have been heard.
// Returns false (printing nothing) when no audio output could be opened.
bool playSamples(const std::vector<std::int16_t>& samples, int sample_rate);

}  // namespace veltran::toolkit
