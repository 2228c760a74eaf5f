// Animated GIF files: every frame reduced to 256 colours of its own (gif_palette.h), shown for
// a delay of its own, and the looping extension that repeats the sequence forever.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "app/io/codecs.h"

namespace veltran {

class AnimatedGif {
public:
    // The logical screen: every frame has this size.
    AnimatedGif(int width, int height);
    ~AnimatedGif();
    AnimatedGif(const AnimatedGif&) = delete;
    AnimatedGif& operator=(const AnimatedGif&) = delete;

    // Appends a frame shown for `delay` hundredths of a second; returns its number. Throws
    // UserError for a frame of another size.
    int addFrame(const Image& frame, int delay);
    // Appends frame `index` again (its encoded bytes are reused).
    void repeatFrame(int index);
    int frames() const { return int(order_.size()); }
    // The whole file, looping forever.
    Bytes finish();

private:
    struct Writer;
    Bytes out_;                  // declared first: the writer may still append as it closes
    std::unique_ptr<Writer> w_;
    int width_, height_;
    std::vector<std::pair<std::size_t, std::size_t>> blocks_;  // each encoded frame's bytes
    std::vector<int> order_;
};

}  // namespace veltran
