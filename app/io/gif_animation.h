// Animated GIF files: every frame reduced to 256 colours of its own (gif_palette.h), shown for
// a delay of its own, and the looping extension that repeats the sequence forever.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "app/io/codecs.h"

namespace veltran {

class AnimatedGif {
public:
    // The logical screen: every frame has this size.
    AnimatedGif(int width, int height);

    // One frame as the file holds it: its graphic control extension with the delay (in
    // hundredths of a second), its image descriptor, its colour table and its picture data.
    // Needs nothing but its arguments, so frames can be encoded on several threads.
    static Bytes encodeFrame(const Image& frame, int delay);

    // Appends a frame; returns its number. Throws UserError for a frame of another size.
    int addFrame(const Image& frame, int delay);
    // Appends a frame encoded by encodeFrame for a picture of the screen's size.
    int addEncoded(const Bytes& frame);
    // Appends frame `index` again (its encoded bytes are reused).
    void repeatFrame(int index);
    int frames() const { return frames_; }
    // The whole file, looping forever.
    Bytes finish();

private:
    Bytes out_;
    int width_, height_;
    int frames_ = 0;
    std::vector<std::pair<std::size_t, std::size_t>> blocks_;  // each encoded frame's bytes
};

}  // namespace veltran
